#pragma once

#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

namespace report {

// Lays a template out over a data source into pages.
//
// Order on a page: page header; on the first page the report title; the
// column header (on every page that prints rows of the data band); the
// rows of the data band, one per source row in the source's order, never
// split across pages; the column footer after the page's last row; after
// the last row the summary; the page footer at the bottom of every page.
// A band grows when a stretching text object's wrapped text needs more
// height; the band's other objects that reach its bottom grow with it, so
// frames of a row stay aligned.
//
// Expressions see the fields of the current row (for the title and headers
// the first row of the page, for footers and the summary the last printed
// row), PAGE, PAGES (or TOTALPAGES), DATE, TIME and LINE (the data row's
// number from 1), SUM(x) and COUNT() — over the rows of the current page in
// the column and page footers, over all rows elsewhere — and the window's
// user functions. The first expression that cannot be evaluated stops the
// run: PreparedReport::errors names the object and expression, and no page
// is produced.
class ReportEngine
{
public:
    ReportEngine(const ReportTemplate &tpl, DataSource *source, UserFunction userFunction = {});
    PreparedReport run();

private:
    const ReportTemplate &m_tpl;
    DataSource *m_source;
    UserFunction m_userFunction;
};

} // namespace report
