#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Starting companion programs and handing files and web pages to the
// desktop. Under tests (QT_QPA_PLATFORM=offscreen, or ZQ_NO_OPEN set) the
// requests are recorded instead of carried out, so a test can check what a
// command asked for without a browser or a second program appearing.
namespace desktop {

// Starts the program `fileName` from the running program's own folder
// (install_dir()), without arguments, without waiting for it. A trailing
// ".exe" is ignored. Returns false with a reason when the file is missing or
// could not be started.
bool start_program(const QString &fileName, QString *error = nullptr);

// Opens a file with the desktop's default handler. Returns false with a
// reason when the file does not exist or no handler took it.
bool open_file(const QString &path, QString *error = nullptr);

// Opens a web address in the default browser.
bool open_url(const QUrl &url, QString *error = nullptr);

// True when requests are recorded instead of carried out.
bool recording();
// What was requested while recording: "start <path>", "open <path>", "url <address>".
QStringList recorded_requests();
void clear_recorded_requests();

} // namespace desktop
