/*
 * Turns the clerk's stored print settings into a print job, from config.ini to the CUPS queue.
 * PrinterChoice reads and writes the settings, pageFor and fitToPaper adapt a laid-out report to
 * the chosen page, and sendToPrinter writes the report as a PDF and submits it to the queue
 * resolvePrinter picked. Problems travel as PrintFailure values, filled in where they occur and
 * turned into Chinese text only by printFailureText and printerSetupFailureText. No connection is
 * kept between calls: each function that talks to CUPS opens its own Http and closes it on return.
 * sendToPrinter takes the pages as they are, so any fitting to the paper has to happen before it.
 */
#include "report/PrinterChoice.h"

#include "common/ConfigIni.h"
#include "common/IniFile.h"
#include "report/Renderer.h"

#include <QTemporaryDir>

#include <cups/cups.h>

#include <memory>

namespace report {

namespace {

const QString kSection = QStringLiteral("printer");

// A connection to the print service (the one CUPS_SERVER or the client
// configuration names); nullptr when it does not answer.
struct Http
{
    http_t *http = nullptr;
    // Blocking connect with a limit of 5000 ms, so an unreachable server delays the caller by
    // seconds at most and then leaves http null. Users have to test http before passing it on.
    Http() { http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr); }
    ~Http()
    {
        if (http)
            httpClose(http);
    }
    // A copy would hold the same connection and close it a second time in its destructor.
    Http(const Http &) = delete;
    Http &operator=(const Http &) = delete;
};

// Owns one destination from cupsGetNamedDest, so the early returns in resolvePrinter need no
// cleanup of their own. The count of 1 in the destructor fits only a single destination, not an
// array from cupsGetDests2.
struct Dest
{
    cups_dest_t *dest = nullptr;
    ~Dest()
    {
        if (dest)
            cupsFreeDests(1, dest);
    }
};

// CUPS keeps only the outcome of the latest request, so this has to be read before another CUPS
// call replaces it.
QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString()).trimmed();
}

PrintFailure failure(PrintFailure::Kind kind, const QString &printer = QString(), const QString &reason = QString())
{
    PrintFailure f;
    f.kind = kind;
    f.printer = printer;
    f.reason = reason;
    return f;
}

// The print server when it is another machine ("printhost:631"); a local
// service (a socket path, localhost) is named by nothing the clerk could use.
QString serviceName()
{
    // An empty result makes the bracketed reason disappear from the message: with a socket path
    // such as "/run/cups/cups.sock" the clerk reads only that the service is not running, with a
    // remote host its name is added.
    const QString server = QString::fromUtf8(cupsServer());
    if (server.startsWith(QLatin1Char('/')) || server.startsWith(QLatin1String("localhost"))
        || server.startsWith(QLatin1String("127.")) || server.startsWith(QLatin1String("::1")))
        return QString();
    return QStringLiteral("打印服务器 %1").arg(server);
}

// The queue's reason as an administrator gave it; the service's own
// English stand-ins for none ("Paused", "Rejecting Jobs.") say nothing more
// than the state does.
QString ownReason(const QString &message)
{
    const QString m = message.trimmed();
    static const QStringList standIns = { QStringLiteral("Paused"), QStringLiteral("Paused."),
        QStringLiteral("Rejecting Jobs"), QStringLiteral("Rejecting Jobs."), QStringLiteral("Ready to print.") };
    // The whole trimmed text has to match, in any letter case: "paused" becomes empty, while a
    // longer sentence that merely contains the word is kept.
    return standIns.contains(m, Qt::CaseInsensitive) ? QString() : m;
}

} // namespace

// Missing or unreadable entries never fail the load; each falls back to the same default a fresh
// PrinterChoice has. The keys and words read here have to stay in step with those save writes.
PrinterChoice PrinterChoice::load(const QString &installDir)
{
    const IniFile ini(ConfigIni::path(installDir));
    PrinterChoice c;
    c.printer = ini.value(kSection, QStringLiteral("name")).trimmed();
    const QString paper = ini.value(kSection, QStringLiteral("paper")).trimmed();
    // The paper is stored by its QPageSize key rather than by number, so it is found again by
    // comparing the key of every id. An empty or unknown key matches nothing and leaves paper
    // unset, which means the template's own paper.
    for (int id = 0; !paper.isEmpty() && id <= int(QPageSize::LastPageSize); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == paper)
            c.paper = QPageSize::PageSizeId(id);
    const QString orientation = ini.value(kSection, QStringLiteral("orientation")).trimmed();
    if (orientation == QLatin1String("landscape"))
        c.orientation = QPageLayout::Landscape;
    else if (orientation == QLatin1String("portrait"))
        c.orientation = QPageLayout::Portrait;
    bool ok = false;
    const int copies = ini.value(kSection, QStringLiteral("copies")).trimmed().toInt(&ok);
    // Text that is no number gives 1 copy; numbers are forced into 1 to 99, so "0" becomes 1 and
    // "250" becomes 99.
    c.copies = ok ? qBound(1, copies, 99) : 1;
    const QString duplex = ini.value(kSection, QStringLiteral("duplex"));
    c.duplex = duplex == QLatin1String("long") ? QPrinter::DuplexLongSide
        : duplex == QLatin1String("short")     ? QPrinter::DuplexShortSide
                                               : QPrinter::DuplexNone;
    c.color = ini.value(kSection, QStringLiteral("color")) == QLatin1String("gray") ? QPrinter::GrayScale : QPrinter::Color;
    return c;
}

// Replaces this section's values in the ini read from disk and writes it back. The result and the
// error text are those of IniFile::save.
bool PrinterChoice::save(const QString &installDir, QString *error) const
{
    IniFile ini(ConfigIni::path(installDir));
    ini.setValue(kSection, QStringLiteral("name"), printer);
    // Empty: the template's own paper and orientation.
    ini.setValue(kSection, QStringLiteral("paper"), paper ? QPageSize::key(*paper) : QString());
    // Unset is written as an empty string, which load matches with neither word and so reads back
    // as unset.
    ini.setValue(kSection, QStringLiteral("orientation"),
        !orientation ? QString()
            : *orientation == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                     : QStringLiteral("portrait"));
    ini.setValue(kSection, QStringLiteral("copies"), QString::number(copies));
    ini.setValue(kSection, QStringLiteral("duplex"),
        duplex == QPrinter::DuplexLongSide    ? QStringLiteral("long")
            : duplex == QPrinter::DuplexShortSide ? QStringLiteral("short")
                                                  : QStringLiteral("none"));
    ini.setValue(kSection, QStringLiteral("color"), color == QPrinter::GrayScale ? QStringLiteral("gray") : QStringLiteral("color"));
    return ini.save(error);
}

// Only size and orientation can change; the margins stay the template's, and fitToPaper later
// measures against them.
PageSetup PrinterChoice::pageFor(const PageSetup &templatePage) const
{
    PageSetup page = templatePage;
    if (paper)
        page.size = *paper;
    if (orientation)
        page.orientation = *orientation;
    return page;
}

// Paper and orientation are touched only when the clerk chose them, so a page already set on the
// printer object survives otherwise. Copies, duplex and colour are always overwritten.
// sendToPrinter does not come through here; it hands the last three to CUPS as job options.
void PrinterChoice::applyTo(QPrinter &printer) const
{
    if (!printer.printerName().isEmpty() || !this->printer.isEmpty())
        printer.setPrinterName(this->printer);
    if (paper)
        printer.setPageSize(QPageSize(*paper));
    if (orientation)
        printer.setPageOrientation(*orientation);
    printer.setCopyCount(copies);
    printer.setDuplex(duplex);
    printer.setColorMode(color);
}

QList<QPageSize::PageSizeId> offeredPapers()
{
    return { QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::JisB5, QPageSize::B5, QPageSize::Letter,
        QPageSize::Legal };
}

// Works on its own copy of the report and returns it. The paper size is replaced even when nothing
// needs shrinking. Only the width is tested: content that reaches below the sheet does not cause
// scaling by itself.
PreparedReport fitToPaper(PreparedReport report, const PageSetup &page)
{
    const QSizeF paper = page.paperSizeMm();
    report.paperSizeMm = paper;
    // The widest item of the whole report sets one scale for all pages, so the columns line up
    // from page to page.
    double right = 0;
    for (const PreparedPage &p : std::as_const(report.pages))
        for (const PageItem &item : p.items)
            right = qMax(right, item.rect.right());
    const double limit = paper.width() - page.marginRight;
    // The 0.01 mm absorbs rounding in the item positions, so a report that just fits is not
    // rescaled. The second test keeps the divisor below from being zero or negative.
    if (right <= limit + 0.01 || right <= page.marginLeft)
        return report;
    // Everything shrinks alike about the top-left margin corner, so a row's
    // frames stay together and no column falls off the sheet.
    const double s = (limit - page.marginLeft) / (right - page.marginLeft);
    const QPointF o(page.marginLeft, page.marginTop);
    for (PreparedPage &p : report.pages)
        for (PageItem &item : p.items) {
            const QPointF tl = o + (item.rect.topLeft() - o) * s;
            item.rect = QRectF(tl, item.rect.size() * s);
            // Font and line width take the same factor, otherwise text would outgrow its shrunken
            // cell.
            item.font.pointSize *= s;
            item.lineWidth *= s;
        }
    return report;
}

// Refusing jobs outranks the activity: a queue that is still printing but accepts nothing new
// shows only the refusal.
QString queueStateText(const PrinterQueue &q)
{
    if (!q.accepting)
        return q.state == PrinterQueue::Stopped ? QStringLiteral("暂停，拒绝打印任务") : QStringLiteral("拒绝打印任务");
    return q.state == PrinterQueue::Stopped ? QStringLiteral("暂停")
        : q.state == PrinterQueue::Printing ? QStringLiteral("正在打印")
                                            : QStringLiteral("就绪");
}

QString printFailureText(const PrintFailure &f)
{
    const QString choose = QStringLiteral("请检查打印机，或在“系统设置—打印机设置”中选择其他打印机。");
    // Holds its own brackets, so a failure without a reason leaves no empty pair in the sentence.
    const QString why = f.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(f.reason);
    switch (f.kind) {
    case PrintFailure::None:
        return QString();
    case PrintFailure::ServiceDown:
        return QStringLiteral("无法打印：打印服务没有运行或无法连接%1。请启动打印服务后再打印。").arg(why);
    case PrintFailure::NoPrinter:
        return QStringLiteral("没有找到打印机，请检查打印机是否已安装或联机！");
    case PrintFailure::NoneChosen:
        return QStringLiteral("无法打印：有多台打印机但没有默认打印机。请在“系统设置—打印机设置”中选择打印机。");
    case PrintFailure::ChosenMissing:
        return QStringLiteral("无法打印：打印机设置中选择的打印机“%1”已不存在。请在“系统设置—打印机设置”中重新选择打印机。")
            .arg(f.printer);
    case PrintFailure::Refusing:
        // Both values go into one arg call, which fills the markers in a single pass; a printer
        // name that itself contains "%2" is not substituted again, as it would be with chained
        // calls.
        return QStringLiteral("无法打印：打印机“%1”拒绝接收打印任务%2，没有打印。").arg(f.printer, why) + choose;
    case PrintFailure::Stopped:
        return QStringLiteral("无法打印：打印机“%1”已停止%2，没有打印。").arg(f.printer, why) + choose;
    case PrintFailure::Refused:
        return QStringLiteral("无法打印：打印服务没有接收打印任务%2，打印机“%1”没有打印。").arg(f.printer, why) + choose;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is left out.
    return QString();
}

// Only the service failure is worded differently, because the clerk was opening the settings and
// not printing.
QString printerSetupFailureText(const PrintFailure &f)
{
    if (f.kind != PrintFailure::ServiceDown)
        return printFailureText(f);
    const QString why = f.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(f.reason);
    return QStringLiteral("打印服务没有运行或无法连接%1，无法列出打印机。请启动打印服务后再进行打印机设置。").arg(why);
}

// Reports only whether queues could be listed: ServiceDown or NoPrinter. A stopped or refusing
// queue is not a failure here but shows in the entry's state and accepting.
QList<PrinterQueue> printerQueues(PrintFailure *out)
{
    if (out)
        *out = PrintFailure();
    Http h;
    if (!h.http) {
        if (out)
            *out = failure(PrintFailure::ServiceDown, QString(), serviceName());
        return {};
    }
    QString defaultName;
    // A null name asks for the default destination. Without one, defaultName stays empty and no
    // queue is marked, since flush drops entries without a name.
    if (cups_dest_t *d = cupsGetNamedDest(h.http, nullptr, nullptr)) {
        defaultName = QString::fromUtf8(d->name);
        cupsFreeDests(1, d);
    }
    // The queues' state and their own reason, asked for by name: the list
    // of destinations does not carry the state message.
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = { "printer-name", "printer-state", "printer-state-message",
        "printer-is-accepting-jobs" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr,
        wanted);
    // cupsDoRequest frees the request itself; only the response is left to delete.
    ipp_t *response = cupsDoRequest(h.http, request, "/");
    QList<PrinterQueue> queues;
    PrinterQueue q;
    // The answer is one flat run of attributes, so q collects them until the printer ends, and is
    // then stored and reset. Resetting matters: an attribute the next printer lacks would
    // otherwise keep the previous printer's value.
    auto flush = [&] {
        if (!q.name.isEmpty()) {
            q.isDefault = q.name == defaultName;
            queues << q;
        }
        q = PrinterQueue();
    };
    for (ipp_attribute_t *a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (!name) { // the next printer's attributes follow
            flush();
            continue;
        }
        // Skips the operation attributes at the start of the response, such as charset and
        // language.
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER)
            continue;
        const QByteArray n(name);
        if (n == "printer-name")
            q.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (n == "printer-state")
            q.state = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED ? PrinterQueue::Stopped
                : ippGetInteger(a, 0) == IPP_PSTATE_PROCESSING  ? PrinterQueue::Printing
                                                                : PrinterQueue::Idle;
        else if (n == "printer-state-message")
            q.message = ownReason(QString::fromUtf8(ippGetString(a, 0, nullptr)));
        else if (n == "printer-is-accepting-jobs")
            q.accepting = ippGetBoolean(a, 0);
    }
    // No separator follows the last printer, so it has to be stored here.
    flush();
    // "Not found" is how the service says it has no printers, so it counts as an answer and leads
    // to NoPrinter instead of ServiceDown.
    const bool answered = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    if (!answered && out)
        *out = failure(PrintFailure::ServiceDown, QString(), serviceName());
    else if (queues.isEmpty() && out)
        *out = failure(PrintFailure::NoPrinter);
    return queues;
}

QStringList installedPrinters(PrintFailure *out)
{
    Http h;
    if (!h.http) {
        if (out)
            *out = failure(PrintFailure::ServiceDown, QString(), serviceName());
        return {};
    }
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(h.http, &dests);
    QStringList names;
    // An instance is the same queue under a second set of saved options. Counting it would make
    // one printer look like two and defeat the single-printer case in resolvePrinter.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    if (out)
        *out = names.isEmpty() ? failure(PrintFailure::NoPrinter) : PrintFailure();
    return names;
}

QString resolvePrinter(const PrinterChoice &choice, PrintFailure *out)
{
    PrintFailure none;
    // Lets the code below write f unconditionally when the caller passed no failure.
    PrintFailure &f = out ? *out : none;
    f = PrintFailure();
    Http h;
    if (!h.http) {
        f = failure(PrintFailure::ServiceDown, choice.printer, serviceName());
        return QString();
    }
    Dest d;
    QString name = choice.printer;
    if (!name.isEmpty()) {
        d.dest = cupsGetNamedDest(h.http, name.toUtf8().constData(), nullptr);
        if (!d.dest) {
            f = failure(PrintFailure::ChosenMissing, name);
            return QString();
        }
    } else {
        d.dest = cupsGetNamedDest(h.http, nullptr, nullptr);
        if (!d.dest) {
            // With no default, the number of printers decides. None: f already holds what
            // installedPrinters reported. Several: NoneChosen, since guessing could print in the
            // wrong room. Exactly one: it is used.
            const QStringList all = installedPrinters(&f);
            if (all.size() > 1)
                f = failure(PrintFailure::NoneChosen);
            if (all.size() != 1)
                return QString();
            name = all.first();
            d.dest = cupsGetNamedDest(h.http, name.toUtf8().constData(), nullptr);
            if (!d.dest) {
                f = failure(PrintFailure::NoPrinter);
                return QString();
            }
        }
        // From here on the name is the service's own spelling, which the comparison with the queue
        // list needs.
        name = QString::fromUtf8(d.dest->name);
    }
    // The queue's state with its own reason (the destination's options lack the reason).
    for (const PrinterQueue &q : printerQueues()) {
        if (q.name != name)
            continue;
        if (!q.accepting) {
            f = failure(PrintFailure::Refusing, name, q.message);
            return QString();
        }
        if (q.state == PrinterQueue::Stopped) {
            f = failure(PrintFailure::Stopped, name, q.message);
            return QString();
        }
    }
    return name;
}

// Returning true means CUPS took the job and gave it an id, not that paper came out.
bool sendToPrinter(const PreparedReport &report, const PrinterChoice &choice, PrintFailure *out)
{
    PrintFailure none;
    PrintFailure &f = out ? *out : none;
    const QString name = resolvePrinter(choice, &f);
    if (name.isEmpty())
        return false;
    // The pages as the preview and the PDF export show them: the print
    // service prints the PDF on the page size of each page.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("print.pdf"));
    QString error;
    if (!dir.isValid() || !writePdf(report, file, &error)) {
        f = failure(PrintFailure::Refused, name, error.isEmpty() ? QStringLiteral("无法写入临时文件") : error);
        return false;
    }
    cups_option_t *options = nullptr;
    int n = 0;
    // cupsAddOption returns the new number of options and may move the array, hence n and options
    // are passed through each call: n goes 0, 1, 2, 3.
    n = cupsAddOption("sides",
        choice.duplex == QPrinter::DuplexLongSide    ? "two-sided-long-edge"
            : choice.duplex == QPrinter::DuplexShortSide ? "two-sided-short-edge"
                                                         : "one-sided",
        n, &options);
    // Clamped again because a choice built in code has not passed through the limits in load.
    n = cupsAddOption("copies", QByteArray::number(qBound(1, choice.copies, 99)).constData(), n, &options);
    n = cupsAddOption("print-color-mode", choice.color == QPrinter::GrayScale ? "monochrome" : "color", n, &options);
    Http h;
    const QByteArray title = (report.title.isEmpty() ? QStringLiteral("report") : report.title).toUtf8();
    // Job ids start at 1; 0 stands for failure, also when there is no connection.
    const int job = h.http ? cupsPrintFile2(h.http, name.toUtf8().constData(), QFile::encodeName(file).constData(),
                                 title.constData(), n, options)
                           : 0;
    cupsFreeOptions(n, options);
    if (job <= 0) {
        if (!h.http)
            f = failure(PrintFailure::ServiceDown, name, serviceName());
        else if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
            f = failure(PrintFailure::Refusing, name, lastError());
        else
            f = failure(PrintFailure::Refused, name, lastError());
        return false;
    }
    return true;
}

} // namespace report
