#pragma once

// Installs Qt's own Chinese translations (qtbase_zh_CN from Qt's
// translations folder, Debian package qt6-translations-l10n), so that the
// standard dialogs and buttons (file dialogs, OK/Cancel, ...) speak the
// programs' language. Returns false when the file is missing; the programs
// then run with Qt's English texts.
bool install_qt_translations();
