/*
 * Turns a template, a data source and a user function into pages, and sends them to a printer, a
 * PDF file, the preview or the designer. Layout goes through prepare(), which replaces field-name
 * headings by titles, runs ReportEngine and shows the operator any expression error, so its
 * callers just test ok(). Printing without a given printer also applies the stored PrinterChoice
 * to the paper; a given printer and exportPdf() use the template's own page. The template, source
 * and user function must be set before a command that needs them. The end of the code supplies the
 * function that writes amounts in capital numerals.
 */
#include "report/ReportRunner.h"

#include "common/ChineseText.h"
#include "common/ConfigIni.h"
#include "platform/DataGrid.h"
#include "platform/MessageService.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "report/PrinterChoice.h"
#include "report/ReportPreview.h"
#include "report/Renderer.h"
#include "report/TemplateFiles.h"

#include <QFileInfo>
#include <QSet>
#include <QPrinter>
#include <QWidget>

namespace report {

// The owner is also the QObject parent, so the runner is deleted with that widget. It serves as
// parent for the messages and as the place to look for grids.
ReportRunner::ReportRunner(QWidget *owner) : QObject(owner), m_owner(owner), m_repDir(defaultRepDir()) {}

ReportRunner::~ReportRunner() = default;

void ReportRunner::setRepDir(const QString &dir)
{
    m_repDir = dir;
}

bool ReportRunner::loadTemplate(const QString &name)
{
    // Name and file are recorded before anything can fail, so after a missing template the
    // designer still knows where to save it. m_template changes only once the file has been read.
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
    // An empty file means that just the template is exchanged, as ReportPreview::print() does for
    // the length of one printout.
    if (!file.isEmpty())
        m_file = file;
}

void ReportRunner::setSource(std::shared_ptr<DataSource> source)
{
    m_source = std::move(source);
}

QHash<QString, QString> gridTitles(const QList<QWidget *> &widgets)
{
    QHash<QString, QString> titles;
    for (QWidget *w : widgets) {
        auto *grid = qobject_cast<DataGrid *>(w);
        if (!grid)
            continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Keys are lower case, as printable() looks them up. A caption that merely repeats the
            // field name is skipped, leaving the field open to a later grid: for field QTY the
            // caption "Qty" is passed over, while "数量" is stored under "qty".
            const QString field = grid->columnFieldName(c).toLower();
            const QString title = grid->columnCaption(c).trimmed();
            if (!field.isEmpty() && !title.isEmpty() && title.compare(field, Qt::CaseInsensitive) != 0
                && !titles.contains(field))
                titles.insert(field, title);
        }
    }
    return titles;
}

QHash<QString, QString> ReportRunner::fieldTitles() const
{
    // The flag, not the content, decides: an empty table given through setFieldTitles() also turns
    // the grid lookup off.
    if (m_titlesSet || !m_owner)
        return m_titles;
    QList<QWidget *> grids;
    for (DataGrid *g : m_owner->findChildren<DataGrid *>())
        grids << g;
    return gridTitles(grids);
}

// Works on a copy and leaves the given template alone. It returns the template unchanged when
// there is no source to supply field names or there are no titles.
ReportTemplate ReportRunner::printable(const ReportTemplate &tpl) const
{
    if (!m_source)
        return tpl;
    QSet<QString> fields;
    for (const QString &f : m_source->fieldNames())
        fields.insert(f.toLower());
    const QHash<QString, QString> titles = fieldTitles();
    if (titles.isEmpty())
        return tpl;
    ReportTemplate out = tpl;
    for (Band &band : out.bands()) {
        if (band.kind != BandKind::ColumnHeader && band.kind != BandKind::PageHeader)
            continue;
        for (ReportObject &o : band.objects) {
            // The whole trimmed text has to be a field name of the source. "QTY" can be replaced,
            // but "Total QTY" stays as written.
            const QString name = o.text.trimmed().toLower();
            if (o.kind == ObjectKind::Text && fields.contains(name) && titles.contains(name))
                o.text = titles.value(name);
        }
    }
    return out;
}

PreparedReport ReportRunner::prepare()
{
    return prepare(m_template);
}

PreparedReport ReportRunner::prepare(const ReportTemplate &tpl)
{
    PreparedReport r = ReportEngine(printable(tpl), m_source.get(), m_userFunction).run();
    if (!r.ok())
        msg::error(m_owner, QStringLiteral("提示"),
                   QStringLiteral("报表表达式无法计算：\n%1").arg(r.errors.join(QLatin1Char('\n'))));
    return r;
}

PreparedReport ReportRunner::prepareForPrinter(const ReportTemplate &tpl, const PrinterChoice &choice)
{
    ReportTemplate onPaper = tpl;
    // Set before prepare() because the engine breaks pages by this paper. A failed result is
    // returned as it came, without fitting.
    onPaper.page = choice.pageFor(tpl.page);
    PreparedReport r = prepare(onPaper);
    return r.ok() ? fitToPaper(std::move(r), onPaper.page) : r;
}

bool ReportRunner::print(QPrinter *printer)
{
    if (!printer) {
        // The printer chosen in 打印机设置 (else the system's default), through the print service.
        const PrinterChoice choice = PrinterChoice::load(install_dir());
        PrintFailure f;
        // Checked before the layout, so a missing printer is reported without running the report.
        // An empty result means that no printer was found, and f holds the reason.
        if (resolvePrinter(choice, &f).isEmpty()) {
            msg::error(m_owner, QStringLiteral("提示"), printFailureText(f));
            return false;
        }
        // On the chosen paper and orientation, when the clerk chose them.
        const PreparedReport r = prepareForPrinter(m_template, choice);
        if (!r.ok())
            return false;
        if (r.pages.isEmpty())
            return true; // an empty template prints nothing rather than a blank sheet
        if (!sendToPrinter(r, choice, &f)) {
            msg::error(m_owner, QStringLiteral("提示"), printFailureText(f));
            return false;
        }
        return true;
    }
    const PreparedReport r = prepare();
    if (!r.ok())
        return false;
    if (r.pages.isEmpty())
        return true;
    // Overrides whatever the given printer was set to, so one call yields one complete set of
    // pages.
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
    // The window frees itself when closed, so a caller that keeps the returned pointer should hold
    // it in a QPointer.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Lays out before the window is shown, which lets a failed report be dropped without a window
    // appearing.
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
    // Takes over a saved template when it went to the runner's own file, or when the runner has
    // none yet. Saving under another file name leaves the runner's template as it is.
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
        msg::error(m_owner, QStringLiteral("提示"), QStringLiteral("导出失败。") + error);
        return false;
    }
    return true;
}

UserFunction smallToBigFunction(std::function<QString(double)> toCapital)
{
    // Returning nullopt marks the call as not answered here, which differs from an empty string, a
    // valid result that prints nothing. The argument is evaluated after the name has matched.
    return [toCapital = std::move(toCapital)](const UserFunctionCall &call) -> std::optional<QVariant> {
        if (call.name.compare(QLatin1String("SmallTOBig"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QVariant(toCapital(toNumber(call.evaluate(0))));
    };
}

UserFunction smallToBigFunction()
{
    // The message has no parent because this function knows no window. The null string returned
    // after it leaves the amount empty on paper, and the run goes on.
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
