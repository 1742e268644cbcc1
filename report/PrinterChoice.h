#pragma once

#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <optional>

class QWidget;

namespace report {

struct PrintFailure;

// The printer the clerk chose in 打印机设置 with its settings, kept in
// config.ini (section [printer]) so the choice survives a restart. Every
// 打印 (a window's and the preview's) goes to this printer with these
// settings; an empty name means the print system's default printer. Paper
// and orientation left unset print on the template's own page.
struct PrinterChoice
{
    QString printer;
    std::optional<QPageSize::PageSizeId> paper;
    std::optional<QPageLayout::Orientation> orientation;
    int copies = 1;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode color = QPrinter::Color;

    // Read from / written to <install>/config.ini.
    static PrinterChoice load(const QString &installDir);
    bool save(const QString &installDir, QString *error = nullptr) const;

    // The template's page with the chosen paper and orientation put over it.
    PageSetup pageFor(const PageSetup &templatePage) const;
    void applyTo(QPrinter &printer) const;
};

// The papers 打印机设置 offers, in its order.
QList<QPageSize::PageSizeId> offeredPapers();

// A printer queue as the print service lists it.
struct PrinterQueue
{
    enum State { Idle, Printing, Stopped };
    QString name;
    State state = Idle;
    bool accepting = true;
    QString message; // the queue's own reason (printer-state-message), e.g. "卡纸"
    bool isDefault = false;
};
// "就绪", "正在打印", "暂停", "拒绝打印任务" (a stopped queue refusing jobs: both).
QString queueStateText(const PrinterQueue &queue);
// The queues (empty with `failure` set when the service does not answer or has none).
QList<PrinterQueue> printerQueues(PrintFailure *failure = nullptr);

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
// Why 打印机设置 has no printer to offer (the service down, none installed).
QString printerSetupFailureText(const PrintFailure &failure);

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

// Lays the report out for the print: the template's page with the choice's
// paper and orientation over it, the pages shrunk to the paper's width when
// the template's objects are wider than it.
PreparedReport fitToPaper(PreparedReport report, const PageSetup &page);

// 打印机设置 (PrinterSetupDialog.cpp): the system's printers with their state
// and the settings every print applies; the choice is kept in config.ini
// when the clerk confirms. Opens the dialog (object name PrinterSetupDialog1,
// window-modal) and returns it, or shows why there is no printer to choose
// and returns nullptr.
QWidget *openPrinterSetup(QWidget *parent, const QString &installDir);

} // namespace report
