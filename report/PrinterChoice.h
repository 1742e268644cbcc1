#pragma once

#include "report/PreparedReport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>

class QWidget;

namespace report {

// The printer the clerk chose in 打印机设置 with its page settings, kept in
// config.ini (section [printer]) so the choice survives a restart. Every
// 打印 (a window's and the preview's) goes to this printer; an empty name
// means the print system's default printer.
struct PrinterChoice
{
    QString printer;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode color = QPrinter::Color;

    // Read from / written to <install>/config.ini.
    static PrinterChoice load(const QString &installDir);
    bool save(const QString &installDir, QString *error = nullptr) const;

    static PrinterChoice fromPrinter(const QPrinter &printer);
    void applyTo(QPrinter &printer) const;
};

// Why a print did not reach a printer. One wording for 打印, the preview's
// 打印 and 打印机设置 (printFailureText).
struct PrintFailure
{
    enum Kind {
        None,
        ServiceDown,    // the print service does not answer
        NoPrinter,      // no printer installed
        NoneChosen,     // several printers, no default and none chosen
        ChosenMissing,  // the chosen printer is no longer installed
        Refusing,       // the queue is set to refuse jobs
        Stopped,        // the queue is stopped
        Refused,        // the print service refused the job
    };
    Kind kind = None;
    QString printer;
    QString reason; // the print service's own words, when it gave some
    explicit operator bool() const { return kind != None; }
};
QString printFailureText(const PrintFailure &failure);

// The printer a print goes to now: the kept choice, else the system's
// default, else the only printer there is. Sets `failure` when there is none
// or it cannot take a job (service down, refusing, stopped).
QString resolvePrinter(const PrinterChoice &choice, PrintFailure *failure);

// Sends the laid-out pages to the chosen printer through the print service
// (the same PDF as 预览 and the PDF export, with the choice's duplex and
// colour). False with the failure when the print system refuses it.
bool sendToPrinter(const PreparedReport &report, const PrinterChoice &choice, PrintFailure *failure);

// The installed printers' names as the print service lists them (empty when
// the service is down: then `failure` says so).
QStringList installedPrinters(PrintFailure *failure = nullptr);

// 打印机设置: the system's printers with their page settings (a print
// dialog without a page range); the choice is kept in config.ini when the
// clerk confirms. Opens the dialog (object name PrinterSetupDialog1,
// window-modal) and returns it, or shows why there is no printer to choose
// and returns nullptr.
QWidget *openPrinterSetup(QWidget *parent, const QString &installDir);

} // namespace report
