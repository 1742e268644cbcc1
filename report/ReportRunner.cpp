#include "report/ReportRunner.h"

#include "common/ChineseText.h"
#include "platform/MessageService.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "report/Renderer.h"
#include "report/TemplateFiles.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace report {

ReportRunner::ReportRunner(QWidget *owner) : QObject(owner), m_owner(owner), m_repDir(defaultRepDir()) {}

ReportRunner::~ReportRunner() = default;

void ReportRunner::setRepDir(const QString &dir)
{
    m_repDir = dir;
}

bool ReportRunner::loadTemplate(const QString &name)
{
    m_name = name;
    const QString path = findTemplateFile(m_repDir, name);
    m_file = path.isEmpty() ? templatePath(m_repDir, name) : path;
    if (path.isEmpty())
        return false;
    auto tpl = ReportTemplate::load(path);
    if (!tpl)
        return false;
    m_template = *tpl;
    return true;
}

void ReportRunner::setTemplate(const ReportTemplate &tpl, const QString &file)
{
    m_template = tpl;
    if (!file.isEmpty())
        m_file = file;
}

void ReportRunner::setSource(std::shared_ptr<DataSource> source)
{
    m_source = std::move(source);
}

PreparedReport ReportRunner::prepare()
{
    PreparedReport r = ReportEngine(m_template, m_source.get(), m_userFunction).run();
    if (!r.ok())
        msg::error(m_owner, QStringLiteral("提示"),
                   QStringLiteral("报表表达式无法计算：\n%1").arg(r.errors.join(QLatin1Char('\n'))));
    return r;
}

QString ReportRunner::noPrinterText()
{
    return QStringLiteral("没有找到打印机，无法打印。请先安装打印机并设为默认打印机。");
}

bool ReportRunner::print(QPrinter *printer)
{
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            msg::warning(m_owner, QStringLiteral("提示"), noPrinterText());
            return false;
        }
        own = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer = own.get();
    }
    const PreparedReport r = prepare();
    if (!r.ok())
        return false;
    if (r.pages.isEmpty())
        return true; // an empty template prints nothing rather than a blank sheet
    printer->setCopyCount(1);
    printer->setCollateCopies(true);
    printer->setPrintRange(QPrinter::AllPages);
    QString error;
    if (!printReport(r, *printer, &error)) {
        msg::error(m_owner, QStringLiteral("提示"), error);
        return false;
    }
    return true;
}

ReportPreview *ReportRunner::preview()
{
    auto *w = new ReportPreview(this, m_owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->refresh();
    if (!w->prepared().ok()) {
        // The operator has been told which expression failed; an empty
        // preview would add nothing.
        delete w;
        return nullptr;
    }
    w->show();
    return w;
}

ReportDesigner *ReportRunner::design()
{
    auto *w = new ReportDesigner(m_owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setSource(m_source);
    w->setUserFunction(m_userFunction);
    w->setTemplate(m_template, m_file);
    QPointer<ReportRunner> self(this);
    connect(w, &ReportDesigner::saved, this, [self](const QString &file, const ReportTemplate &tpl) {
        if (self && (file == self->m_file || self->m_file.isEmpty()))
            self->setTemplate(tpl, file);
    });
    w->show();
    return w;
}

bool ReportRunner::exportPdf(const QString &path)
{
    const PreparedReport r = prepare();
    if (!r.ok())
        return false;
    QString error;
    if (!writePdf(r, path, &error)) {
        msg::error(m_owner, QStringLiteral("提示"), error);
        return false;
    }
    return true;
}

UserFunction smallToBigFunction(std::function<QString(double)> toCapital)
{
    return [toCapital = std::move(toCapital)](const UserFunctionCall &call) -> std::optional<QVariant> {
        if (call.name.compare(QLatin1String("SmallTOBig"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QVariant(toCapital(toNumber(call.evaluate(0))));
    };
}

UserFunction smallToBigFunction()
{
    return smallToBigFunction([](double amount) {
        bool tooLarge = false;
        const QString text = money_to_capital(amount, &tooLarge);
        if (tooLarge) {
            msg::information(nullptr, money_too_large_caption(), money_too_large_text());
            return QString();
        }
        return text;
    });
}

} // namespace report
