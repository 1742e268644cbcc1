#pragma once

#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <QObject>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;
#include <QWidget>

namespace db {
class Dataset;
}

namespace report {

class ReportPreview;
struct PrinterChoice;
class ReportDesigner;

// What a window holds to print: the template loaded by name from rep/, the
// rows to print and the answer to user functions, and the three commands.
//
//   ReportRunner rep(this);
//   rep.loadTemplate(QStringLiteral("JXC_CG_RK.frf"));   // result may be ignored
//   rep.setDataset(DM_JXC_CG->adoq_print);
//   rep.setUserFunction(smallToBigFunction());
//   rep.print();  /  rep.preview();  /  rep.design();
class ReportRunner : public QObject
{
    Q_OBJECT
public:
    explicit ReportRunner(QWidget *owner = nullptr);
    ~ReportRunner() override;

    void setRepDir(const QString &dir);
    QString repDir() const { return m_repDir; }

    // Loads rep/<name>, found without regard to case. When the file is
    // missing or unreadable nothing is shown and the template loaded before
    // stays (an empty template before the first load, which prints no page
    // and opens the designer on an empty report); returns false then.
    bool loadTemplate(const QString &name);
    QString templateName() const { return m_name; }
    // The file the designer saves to: the loaded file, or rep/<name> when it was missing.
    QString templateFile() const { return m_file; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setTemplate(const ReportTemplate &tpl, const QString &file = QString());

    void setSource(std::shared_ptr<DataSource> source);
    void setDataset(db::Dataset *dataset); // shorthand for a DatasetSource
    DataSource *source() const { return m_source.get(); }
    std::shared_ptr<DataSource> sharedSource() const { return m_source; }

    // Column titles by field name (case-insensitive). A column-header text
    // that is only a field name of the rows prints its title instead, so a
    // template that names a field without a title prints the heading the
    // window shows. Unset, the titles are those of the owner's grids (their
    // column layouts), read at each printout.
    void setFieldTitles(const QHash<QString, QString> &titles) { m_titles = titles; m_titlesSet = true; }
    QHash<QString, QString> fieldTitles() const;
    // The template as it prints: field-name headings replaced by their titles.
    ReportTemplate printable(const ReportTemplate &tpl) const;

    void setUserFunction(UserFunction f) { m_userFunction = std::move(f); }
    const UserFunction &userFunction() const { return m_userFunction; }

    // Lays the pages out. An expression that cannot be evaluated is shown
    // to the operator (caption "提示", error icon) and the result has no pages.
    PreparedReport prepare();
    PreparedReport prepare(const ReportTemplate &tpl);
    // As printed: on the paper and orientation chosen in 打印机设置 (the
    // template's where none was chosen), shrunk to the paper's width.
    PreparedReport prepareForPrinter(const ReportTemplate &tpl, const PrinterChoice &choice);

    // All pages, one copy, collated, without a dialog, on the printer
    // chosen in 打印机设置 (PrinterChoice; else the system's default). When
    // the print system cannot take it the operator is told why
    // (printFailureText). A printer may be given instead (a PDF printer).
    bool print(QPrinter *printer = nullptr);
    // The preview window (non-modal, freed on close); none when an
    // expression cannot be evaluated (the operator is told which).
    ReportPreview *preview();
    // The designer on the current template over the current rows (non-modal,
    // freed on close); saving writes templateFile() and reloads it here.
    ReportDesigner *design();
    bool exportPdf(const QString &path);

    QWidget *owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
    QString m_repDir;
    QString m_name;
    QString m_file;
    ReportTemplate m_template;
    std::shared_ptr<DataSource> m_source;
    UserFunction m_userFunction;
    QHash<QString, QString> m_titles;
    bool m_titlesSet = false;
};

// The titles of the grids' columns by field name (the first grid naming a
// field wins; sort marks and two-level separators left out).
QHash<QString, QString> gridTitles(const QList<QWidget *> &grids);

// The standard answer to the report function SmallTOBig (name compared
// without regard to case): its first argument is evaluated with the
// report's parser, converted to a number and written in capital numerals
// (money_to_capital). An amount too large for it shows the too-large
// message and prints empty. Other names are left unanswered.
UserFunction smallToBigFunction();
// The same with another conversion (an empty result prints empty).
UserFunction smallToBigFunction(std::function<QString(double)> toCapital);

} // namespace report
