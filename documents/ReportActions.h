#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class DataGrid;
class QPrinter;
class QWidget;
namespace db {
class Dataset;
}
namespace report {
class ReportRunner;
}

// The print set of a document window or list: 打印, 预览, 设计, a PDF of the
// same printout, and 导出 of its grids. A ReportRunner reads the templates
// of <install>/rep with the amount-in-words function SmallTOBig.
//
// Before each printout the window's `prepare` names the rows to print: it
// (re)opens the print dataset (an editor: the header joined with its lines
// for the number shown) or returns the list's own dataset. A window without
// rows to print returns nullptr and the command does nothing.
class ReportActions
{
public:
    using Prepare = std::function<db::Dataset *()>;

    ReportActions(QWidget *window, Prepare prepare, bool amountInWords = true);

    report::ReportRunner *runner() const { return m_runner; }
    bool loadTemplate(const QString &name);

    // Prints on `printer` (the default printer's dialog when nullptr).
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);
    void print() { printTo(nullptr); }
    void preview();
    void design();

    // A `prepare` for an editor: reopens `print` on `sql` with `binds`
    // computed at each printout.
    static Prepare reopen(db::Dataset *print, std::function<QString()> sql, std::function<QVariantList()> binds);

private:
    db::Dataset *prepared();

    QWidget *m_window;
    Prepare m_prepare;
    report::ReportRunner *m_runner;
};

// 导出: the grids to a spreadsheet (the file chosen by the operator); the
// file written, or an empty text.
QString export_grids(const QList<DataGrid *> &grids, QWidget *window);
