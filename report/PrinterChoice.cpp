#include "report/PrinterChoice.h"

#include "common/ConfigIni.h"
#include "common/IniFile.h"
#include "platform/MessageService.h"
#include "report/Renderer.h"

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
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
    Http() { http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr); }
    ~Http()
    {
        if (http)
            httpClose(http);
    }
    Http(const Http &) = delete;
    Http &operator=(const Http &) = delete;
};

struct Dest
{
    cups_dest_t *dest = nullptr;
    ~Dest()
    {
        if (dest)
            cupsFreeDests(1, dest);
    }
    QString option(const char *name) const
    {
        return dest ? QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options)) : QString();
    }
};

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

QString serviceName()
{
    return QString::fromUtf8(cupsServer());
}

} // namespace

PrinterChoice PrinterChoice::load(const QString &installDir)
{
    const IniFile ini(ConfigIni::path(installDir));
    PrinterChoice c;
    c.printer = ini.value(kSection, QStringLiteral("name")).trimmed();
    const QString paper = ini.value(kSection, QStringLiteral("paper"));
    for (int id = 0; !paper.isEmpty() && id <= int(QPageSize::LastPageSize); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == paper)
            c.paper = QPageSize::PageSizeId(id);
    c.orientation = ini.value(kSection, QStringLiteral("orientation")) == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                                        : QPageLayout::Portrait;
    const QString duplex = ini.value(kSection, QStringLiteral("duplex"));
    c.duplex = duplex == QLatin1String("long") ? QPrinter::DuplexLongSide
        : duplex == QLatin1String("short")     ? QPrinter::DuplexShortSide
                                               : QPrinter::DuplexNone;
    c.color = ini.value(kSection, QStringLiteral("color")) == QLatin1String("gray") ? QPrinter::GrayScale : QPrinter::Color;
    return c;
}

bool PrinterChoice::save(const QString &installDir, QString *error) const
{
    IniFile ini(ConfigIni::path(installDir));
    ini.setValue(kSection, QStringLiteral("name"), printer);
    ini.setValue(kSection, QStringLiteral("paper"), QPageSize::key(paper));
    ini.setValue(kSection, QStringLiteral("orientation"),
        orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    ini.setValue(kSection, QStringLiteral("duplex"),
        duplex == QPrinter::DuplexLongSide    ? QStringLiteral("long")
            : duplex == QPrinter::DuplexShortSide ? QStringLiteral("short")
                                                  : QStringLiteral("none"));
    ini.setValue(kSection, QStringLiteral("color"), color == QPrinter::GrayScale ? QStringLiteral("gray") : QStringLiteral("color"));
    return ini.save(error);
}

PrinterChoice PrinterChoice::fromPrinter(const QPrinter &printer)
{
    PrinterChoice c;
    c.printer = printer.printerName();
    const QPageLayout layout = printer.pageLayout();
    if (layout.pageSize().isValid() && layout.pageSize().id() != QPageSize::Custom)
        c.paper = layout.pageSize().id();
    c.orientation = layout.orientation();
    c.duplex = printer.duplex() == QPrinter::DuplexAuto ? QPrinter::DuplexLongSide : printer.duplex();
    c.color = printer.colorMode();
    return c;
}

void PrinterChoice::applyTo(QPrinter &printer) const
{
    if (!printer.printerName().isEmpty() || !this->printer.isEmpty())
        printer.setPrinterName(this->printer);
    printer.setPageSize(QPageSize(paper));
    printer.setPageOrientation(orientation);
    printer.setDuplex(duplex);
    printer.setColorMode(color);
}

QString printFailureText(const PrintFailure &f)
{
    const QString choose = QStringLiteral("请检查打印机，或在“系统设置—打印机设置”中选择其他打印机。");
    const QString why = f.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(f.reason);
    switch (f.kind) {
    case PrintFailure::None:
        return QString();
    case PrintFailure::ServiceDown:
        return QStringLiteral("无法打印：打印服务没有运行%1。请启动打印服务后再打印。").arg(why);
    case PrintFailure::NoPrinter:
        return QStringLiteral("没有找到打印机，请检查打印机是否已安装或联机！");
    case PrintFailure::NoneChosen:
        return QStringLiteral("无法打印：有多台打印机但没有默认打印机。请在“系统设置—打印机设置”中选择打印机。");
    case PrintFailure::ChosenMissing:
        return QStringLiteral("无法打印：打印机设置中选择的打印机“%1”已不存在。请在“系统设置—打印机设置”中重新选择打印机。")
            .arg(f.printer);
    case PrintFailure::Refusing:
        return QStringLiteral("无法打印：打印机“%1”拒绝接收打印任务%2，没有打印。").arg(f.printer, why) + choose;
    case PrintFailure::Stopped:
        return QStringLiteral("无法打印：打印机“%1”已停止%2，没有打印。").arg(f.printer, why) + choose;
    case PrintFailure::Refused:
        return QStringLiteral("无法打印：打印服务没有接收打印任务%2，打印机“%1”没有打印。").arg(f.printer, why) + choose;
    }
    return QString();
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
        name = QString::fromUtf8(d.dest->name);
    }
    const QString stateMessage = d.option("printer-state-message");
    if (d.option("printer-is-accepting-jobs") == QLatin1String("false")) {
        f = failure(PrintFailure::Refusing, name, stateMessage);
        return QString();
    }
    if (d.option("printer-state") == QLatin1String("5")) {
        f = failure(PrintFailure::Stopped, name, stateMessage);
        return QString();
    }
    return name;
}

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
    n = cupsAddOption("sides",
        choice.duplex == QPrinter::DuplexLongSide    ? "two-sided-long-edge"
            : choice.duplex == QPrinter::DuplexShortSide ? "two-sided-short-edge"
                                                         : "one-sided",
        n, &options);
    n = cupsAddOption("print-color-mode", choice.color == QPrinter::GrayScale ? "monochrome" : "color", n, &options);
    Http h;
    const QByteArray title = (report.title.isEmpty() ? QStringLiteral("report") : report.title).toUtf8();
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

QWidget *openPrinterSetup(QWidget *parent, const QString &installDir)
{
    PrintFailure f;
    const QStringList printers = installedPrinters(&f);
    if (f) {
        msg::error(parent, QStringLiteral("提示"), printFailureText(f));
        return nullptr;
    }
    // The dialog edits a printer of its own: the choice is written only when confirmed.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const PrinterChoice kept = PrinterChoice::load(installDir);
    PrinterChoice start = kept;
    if (start.printer.isEmpty() || !printers.contains(start.printer)) {
        PrintFailure ignored;
        start.printer = resolvePrinter(PrinterChoice(), &ignored);
        if (start.printer.isEmpty())
            start.printer = printers.first();
    }
    start.applyTo(*printer);
    auto *dlg = new QPrintDialog(printer.get(), parent);
    dlg->setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dlg->setWindowTitle(QStringLiteral("打印机设置"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setOption(QAbstractPrintDialog::PrintToFile, false);
    dlg->setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dlg->setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    if (auto *box = dlg->findChild<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("确定"));
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, printer, installDir, parent] {
        const PrinterChoice chosen = PrinterChoice::fromPrinter(*printer);
        QString error;
        if (!chosen.save(installDir, &error))
            msg::error(parent, QStringLiteral("提示"), QStringLiteral("无法保存打印机设置：%1").arg(error));
        Q_UNUSED(dlg);
    });
    dlg->open();
    return dlg;
}

} // namespace report
