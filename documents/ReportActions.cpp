/*
 * Runs the print, PDF, preview and design commands of a window through one ReportRunner. Each of
 * them first calls prepared(), which asks for the rows anew and hands them to the runner; without
 * a dataset the command ends there.
 */
#include "documents/ReportActions.h"

#include "common/ConfigIni.h"
#include "database/Dataset.h"
#include "platform/SpreadsheetExport.h"
#include "report/ReportRunner.h"

ReportActions::ReportActions(QWidget *window, Prepare prepare, bool amountInWords)
    : m_window(window)
    , m_prepare(std::move(prepare))
    , m_runner(new report::ReportRunner(window))
{
    m_runner->setRepDir(install_dir() + QStringLiteral("/rep"));
    if (amountInWords)
        m_runner->setUserFunction(report::smallToBigFunction());
}

bool ReportActions::loadTemplate(const QString &name)
{
    return m_runner->loadTemplate(name);
}

db::Dataset *ReportActions::prepared()
{
    db::Dataset *ds = m_prepare ? m_prepare() : nullptr;
    if (ds)
        m_runner->setDataset(ds);
    return ds;
}

bool ReportActions::printTo(QPrinter *printer)
{
    return prepared() && m_runner->print(printer);
}

bool ReportActions::exportPdf(const QString &path)
{
    return prepared() && m_runner->exportPdf(path);
}

void ReportActions::preview()
{
    if (prepared())
        m_runner->preview();
}

void ReportActions::design()
{
    if (prepared())
        m_runner->design();
}

ReportActions::Prepare ReportActions::reopen(
    db::Dataset *print, std::function<QString()> sql, std::function<QVariantList()> binds)
{
    // The statement and its values are computed at each call, not when this function is made, so
    // the printout follows the document shown at that moment. The dataset is held as a plain
    // pointer and must outlive the function.
    return [print, sql = std::move(sql), binds = std::move(binds)]() -> db::Dataset * {
        if (!print)
            return nullptr;
        print->close();
        print->open(sql(), binds());
        return print;
    };
}

QString export_grids(const QList<DataGrid *> &grids, QWidget *window)
{
    return grideh_to_excel(grids, window);
}
