#pragma once

// The programs speak Chinese whatever the workstation's language:
// - Qt's own Chinese translations (qt_zh_CN, else qtbase_zh_CN, from Qt's
//   translations folder, Debian package qt6-translations-l10n) for the
//   standard dialogs and buttons (file, colour and print dialogs,
//   OK/Cancel, the edit boxes' menus);
// - above them a small translator of our own for the words that Qt's file
//   leaves out or gets wrong (the file dialog's 大小 instead of "体积",
//   文件夹 instead of "Folder");
// - the toolkit's dialogs rather than the desktop's (which speak the
//   desktop's language);
// - Chinese as the default locale (month and day names, file types);
// - the file dialogs' dates and sizes written the Chinese way (the toolkit
//   writes them in the workstation's locale, so a workstation set to
//   English showed English dates).
// - a save dialog opens in the clerk's documents folder (his home folder
//   when there is none) where it would open in the installation folder or
//   in no folder given, so nothing is saved among the programs' own files.
// Returns false when Qt's translation file is missing (the rest is
// installed all the same).
bool install_qt_translations();
