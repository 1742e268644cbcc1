/*
 * Lays a report template out into finished pages of positioned items, in millimetres, with every
 * expression already turned into text. The engine parses the texts once, then lets a Run walk the
 * data rows: each row is evaluated aside, measured, and either appended to the current page or
 * moved to a new one. Run is at the same time the context the expressions are evaluated in, so its
 * current row, page list and scope decide what a field, a page number or a total yields, and the
 * layout must set them before it places a band. Texts that mention the page count need a complete
 * first layout to learn it.
 */
#include "report/ReportEngine.h"

#include "report/Renderer.h"

#include "common/Decimal.h"

#include <QDate>
#include <QHash>
#include <QTime>

namespace report {

namespace {

struct CompiledObject
{
    // Borrowed from the template, which must stay alive and unchanged as long as the run uses it.
    const ReportObject *obj = nullptr;
    QList<TextPart> parts;
    QImage image;
};

struct CompiledBand
{
    const Band *band = nullptr;
    QList<CompiledObject> objects;
    // A height of zero switches a band off: it prints nothing and takes no room in the page
    // calculation.
    bool active() const { return band && band->height > 0; }
};

// Which rows SUM and COUNT cover: the whole data set, or the rows on the page being closed. Column
// and page footers are placed in Page scope, other bands in Report scope.
enum class Scope { Report, Page };

// Raised to stop a run at the first failing expression.
struct RunError
{
    // Already names the object and the expression, so run() can hand it to the errors as it is.
    QString text;
};

class Run : public EvalContext
{
public:
    Run(const ReportTemplate &tpl, DataSource *src, const UserFunction &uf, int pageCount)
        : tpl(tpl), src(src), uf(uf), pageCount(pageCount)
    {
    }

    const ReportTemplate &tpl;
    DataSource *src;
    const UserFunction &uf;
    int pageCount;

    QList<CompiledBand> bands;
    QList<PreparedPage> pages;
    // Millimetres from the top of the printable area; the margins are added when an item is
    // placed.
    double y = 0;
    double printableH = 0;
    int rows = 0;
    int row = -1;       // row the fields are read from
    int pageFirst = -1; // data rows on the current page
    int pageLast = -1;
    Scope scope = Scope::Report;
    bool inAggregate = false;
    QHash<const Node *, QVariant> reportAggregates;
    const ReportObject *currentObject = nullptr;
    QString currentExpr;

    // The list is indexed by the enum value, so it must hold the bands in the order of BandKind.
    const CompiledBand &cb(BandKind k) const { return bands[int(k)]; }

    // --- EvalContext
    QVariant identifier(const QString &name, bool) override
    {
        // Data fields are looked up first, so a column named DATE or PAGE hides the built-in name.
        const int idx = src ? src->fieldIndex(name) : -1;
        // With no current row, as in a report without data, a known field gives an invalid value
        // instead of an error.
        if (idx >= 0)
            return row >= 0 && row < rows ? src->value(row, idx) : QVariant();
        const QString u = name.toUpper();
        // The page is appended to the list before its bands are placed, so the list size is the
        // number of the page being laid out, starting at 1.
        if (u == QLatin1String("PAGE") || u == QLatin1String("PAGE#"))
            return int(pages.size());
        // Zero during the first of two passes; the second pass gets the count the first one
        // arrived at.
        if (u == QLatin1String("PAGES") || u == QLatin1String("TOTALPAGES"))
            return pageCount;
        if (u == QLatin1String("DATE"))
            return QDate::currentDate();
        if (u == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        if (u == QLatin1String("LINE") || u == QLatin1String("LINE#"))
            return row + 1;
        throw ExpressionError(QStringLiteral("字段不存在：%1").arg(name));
    }

    // Folds the argument over a range of rows by moving the shared current row through it, so that
    // fields inside the argument read each row in turn. Any name other than SUM counts: all rows
    // without an argument, otherwise those whose value is not empty.
    QVariant aggregate(const Node &call) override
    {
        if (inAggregate)
            throw ExpressionError(QStringLiteral("%1 不能嵌套在合计函数里").arg(call.name));
        const bool isSum = call.name.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        if (scope == Scope::Report) {
            // A report total is the same wherever it prints, so it is worked out once per call
            // node. Page totals are left out of the cache, because the same node covers other rows
            // on the next page.
            auto it = reportAggregates.constFind(&call);
            if (it != reportAggregates.constEnd())
                return *it;
        }
        int first = 0, last = rows - 1;
        if (scope == Scope::Page) {
            first = pageFirst;
            last = pageFirst < 0 ? -1 : pageLast;
        }
        const int savedRow = row;
        inAggregate = true;
        double sum = 0;
        int count = 0;
        try {
            for (int r = first; r <= last; ++r) {
                row = r;
                if (isSum) {
                    sum += toNumber(evaluate(*call.args[0], *this));
                } else if (call.args.isEmpty()) {
                    ++count;
                } else {
                    const QVariant v = evaluate(*call.args[0], *this);
                    if (!v.isNull() && v.isValid() && !v.toString().isEmpty())
                        ++count;
                }
            }
        } catch (...) {
            // The row and the flag must be put back on failure too: userFunction() catches an
            // ExpressionError from its arguments and goes on with this same Run.
            row = savedRow;
            inAggregate = false;
            throw;
        }
        row = savedRow;
        inAggregate = false;
        const QVariant result = isSum ? QVariant(sum) : QVariant(count);
        if (scope == Scope::Report)
            reportAggregates.insert(&call, result);
        return result;
    }

    // The window's answers, kept for the whole run: a template that counts
    // its pages is laid out twice and a band that moves to the next page is
    // evaluated again, and an answer may show a message (an amount too large
    // for capitals) that the operator should see once per printout. Keyed by
    // the name and the argument values; a call whose arguments do not
    // evaluate here goes to the window as it is.
    QHash<QString, QVariant> *answers = nullptr;

    std::optional<QVariant> userFunction(const UserFunctionCall &call) override
    {
        if (!uf)
            return std::nullopt;
        QVariantList args;
        try {
            for (int i = 0; i < call.argumentTexts.size(); ++i)
                args << call.evaluate(i);
        } catch (const ExpressionError &) {
            // Neither looked up nor stored, since without the argument values there is no key.
            return uf(call);
        }
        QString key = call.name.toUpper();
        // The type id keeps the text 1 and the number 1 apart, and 17 significant digits keep any
        // two different doubles apart. The separator character stops neighbouring arguments from
        // running together, so "a", "bc" differs from "ab", "c".
        for (const QVariant &v : args)
            key += QChar(0x1f) + QString::number(v.typeId()) + QLatin1Char(':')
                   + (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
        if (answers) {
            const auto it = answers->constFind(key);
            if (it != answers->constEnd())
                return *it;
        }
        UserFunctionCall known = call;
        // Hands over the values computed for the key, so arguments are not evaluated twice. It
        // captures local variables by reference and is therefore valid only while uf runs.
        known.evaluate = [&args, &call](int i) { return i >= 0 && i < args.size() ? args[i] : call.evaluate(i); };
        std::optional<QVariant> r = uf(known);
        if (r && answers)
            answers->insert(key, *r);
        return r;
    }

    // --- layout
    // A field (or the SUM of one) printed without a format of its own prints
    // as the grids show it: amounts with two decimals, quantities and prices
    // with the decimals they carry.
    static const QString &implicitFormat(const Node &expr)
    {
        static const QString none, money = QStringLiteral("0.00"), quantity = QStringLiteral("0.####");
        // SUM(d.Amount) is judged by its argument, and only the part after the last dot is looked
        // up, here Amount. Anything composed, such as a product of two fields, gets no implicit
        // format.
        const Node *n = &expr;
        if (n->kind == Node::Kind::Call && n->args.size() == 1 && n->name.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0)
            n = n->args.first().get();
        if (n->kind != Node::Kind::Field && n->kind != Node::Kind::Identifier)
            return none;
        const int scale = field_number_scale(n->name.section(QLatin1Char('.'), -1));
        return scale == kMoneyScale ? money : scale == kQuantityScale ? quantity : none;
    }

    QString evalText(const CompiledObject &co)
    {
        // Plain captions skip the evaluation; the object's format is applied to expressions only,
        // never to literal text.
        if (co.parts.size() == 1 && !co.parts[0].expr)
            return co.parts[0].literal;
        QString out;
        for (const TextPart &p : co.parts) {
            if (!p.expr) {
                out += p.literal;
                continue;
            }
            try {
                const QString &format = co.obj->format.isEmpty() ? implicitFormat(*p.expr) : co.obj->format;
                out += formatValue(evaluate(*p.expr, *this), format);
            } catch (const ExpressionError &e) {
                throw RunError{QStringLiteral("%1 [%2]：%3").arg(co.obj->name, p.exprText, e.message())};
            }
        }
        return out;
    }

    // Evaluates a band for the current row. Without a target the band is
    // placed on the current page at y (or atY) and y moves on; with one, its
    // items go there at band-relative y = 0 and y stays.
    double placeBand(BandKind kind, double atY = -1, double maxHeight = -1, QList<PageItem> *target = nullptr)
    {
        const CompiledBand &b = cb(kind);
        if (!b.active())
            return 0;
        // Items wait here until every object has been measured, because the final band height
        // decides how far the objects at the bottom edge are extended.
        struct Pending
        {
            PageItem item;
            double needed;
            bool touchesBottom;
        };
        QList<Pending> items;
        items.reserve(b.objects.size());
        const double bandH = b.band->height;
        double height = bandH;
        for (const CompiledObject &co : b.objects) {
            const ReportObject &o = *co.obj;
            Pending pd;
            pd.item.kind = o.kind;
            pd.item.rect = o.rect;
            pd.item.font = o.font;
            pd.item.alignment = o.alignment;
            pd.item.wordWrap = o.wordWrap;
            pd.item.frame = o.kind == ObjectKind::Frame ? FrameNone : o.frame;
            pd.item.lineWidth = o.lineWidth;
            pd.item.color = o.color;
            pd.item.image = co.image;
            pd.needed = o.rect.height();
            // The 0.01 mm tolerance lets an object count as reaching the band's bottom despite
            // rounding in its coordinates.
            pd.touchesBottom = o.rect.bottom() >= bandH - 0.01;
            if (o.kind == ObjectKind::Text) {
                pd.item.text = evalText(co);
                if (o.stretch && o.wordWrap && !pd.item.text.isEmpty()) {
                    pd.needed = qMax(o.rect.height(), textHeightMm(pd.item.text, o.font, o.rect.width(), true));
                    // Keeps the gap below the text. In a 6 mm band, a text at top 1 with height 4
                    // leaves 1 mm below; if it needs 9 mm, the band becomes 1 + 9 + 1 = 11 mm.
                    height = qMax(height, o.rect.top() + pd.needed + qMax(0.0, bandH - o.rect.bottom()));
                }
            }
            items << pd;
        }
        if (maxHeight > 0 && height > maxHeight)
            height = maxHeight; // a row taller than a page is cut, not looped over
        const double top = target ? 0 : atY >= 0 ? atY : y;
        const double grow = height - bandH;
        QList<PageItem> &out = target ? *target : pages.last().items;
        for (Pending &pd : items) {
            QRectF r = pd.item.rect;
            if (pd.needed > r.height())
                r.setHeight(pd.needed);
            // Objects that reach the bottom edge grow with the band, so borders and vertical lines
            // stay closed. When a 6 mm band grows to 10, a cell from 0 to 6 ends at 10 even if its
            // own text is short.
            if (pd.touchesBottom && grow > 0)
                r.setBottom(qMax(r.bottom(), pd.item.rect.bottom() + grow));
            // Cuts whatever sticks out below the band. An object that starts below the cut ends up
            // with zero height, not a negative one.
            if (r.bottom() > height)
                r.setBottom(qMax(r.top(), height));
            // The margins are included even for items laid out aside, so appendAt() has to add
            // only the vertical position.
            pd.item.rect = r.translated(tpl.page.marginLeft, tpl.page.marginTop + top);
            out << std::move(pd.item);
        }
        if (!target && atY < 0)
            y += height;
        return height;
    }

    // Moves the items out of the list, so the caller must clear or drop it afterwards.
    void appendAt(QList<PageItem> &items, double dy)
    {
        for (PageItem &it : items) {
            it.rect.translate(0, dy);
            pages.last().items << std::move(it);
        }
    }

    double measureBand(BandKind kind)
    {
        // Fixed-height estimate for bands laid out later on the page (footers).
        return cb(kind).active() ? cb(kind).band->height : 0;
    }

    // Fields in the header bands read the current row, so the caller sets row to the first row of
    // the new page beforehand. The title follows the page header on the first page only.
    void startPage(bool columnHeader)
    {
        pages.append(PreparedPage());
        y = 0;
        pageFirst = pageLast = -1;
        scope = Scope::Report;
        placeBand(BandKind::PageHeader);
        if (pages.size() == 1)
            placeBand(BandKind::ReportTitle);
        if (columnHeader)
            placeBand(BandKind::ColumnHeader);
    }

    // Prints directly below the last row, not at the page bottom. Page scope applies for this one
    // band, and its totals cover pageFirst to pageLast, so it must run before startPage() resets
    // them.
    void placeColumnFooter()
    {
        const int saved = row;
        scope = Scope::Page;
        placeBand(BandKind::ColumnFooter);
        scope = Scope::Report;
        row = saved;
    }

    // The page footer has a fixed place at the bottom of the printable area and leaves y alone.
    // Its fields read lastRow, the last row printed so far, not the row that is about to open the
    // next page.
    void finishPage(int lastRow)
    {
        const CompiledBand &pf = cb(BandKind::PageFooter);
        if (pf.active()) {
            const int saved = row;
            row = lastRow;
            scope = Scope::Page;
            placeBand(BandKind::PageFooter, printableH - pf.band->height);
            scope = Scope::Report;
            row = saved;
        }
    }

    // Runs the whole report from the first page header to the last page footer. Without rows it
    // still produces a page with its headers and footers, whose fields are read with no current
    // row.
    void layout()
    {
        printableH = tpl.page.printableSizeMm().height();
        const double footerH = measureBand(BandKind::PageFooter);
        const double colFooterH = measureBand(BandKind::ColumnFooter);
        const double bottom = printableH - footerH;
        const bool data = cb(BandKind::MasterData).active();

        row = rows > 0 ? 0 : -1;
        startPage(true);
        int lastPrinted = rows > 0 ? 0 : -1;
        if (data) {
            // Rows must leave room for both footers. With 277 mm printable, a 10 mm page footer
            // and a 7 mm column footer, rows end at 260: a 6 mm row at y = 255 would reach 261 and
            // moves on.
            const double limit = bottom - colFooterH;
            for (int r = 0; r < rows; ++r) {
                // Lay the row out aside first, so a row that does not fit
                // moves whole to the next page.
                row = r;
                QList<PageItem> items;
                double h = placeBand(BandKind::MasterData, -1, -1, &items);
                // The small tolerance keeps accumulated rounding from pushing out a row that fits
                // exactly. A page without a row yet is not closed, otherwise a row that is too
                // tall would open new pages forever.
                if (y + h > limit + 1e-6 && pageFirst >= 0) {
                    // The old page's footers show its last printed row; row returns to r before
                    // startPage() so the new headers show the row that comes next.
                    row = lastPrinted;
                    placeColumnFooter();
                    finishPage(lastPrinted);
                    row = r;
                    startPage(true);
                    items.clear();
                    h = placeBand(BandKind::MasterData, -1, -1, &items); // PAGE has changed
                }
                if (y + h > limit + 1e-6) {
                    // Taller than a whole page: print what fits.
                    items.clear();
                    // The minimum of 1 mm matters because placeBand() takes a limit of zero or
                    // less as no limit at all.
                    h = placeBand(BandKind::MasterData, -1, qMax(1.0, limit - y), &items);
                }
                appendAt(items, y);
                y += h;
                // Set only after the row is placed, so a value of 0 or more means the page already
                // holds a row.
                if (pageFirst < 0)
                    pageFirst = r;
                pageLast = r;
                lastPrinted = r;
            }
        }
        row = lastPrinted;
        placeColumnFooter();
        if (cb(BandKind::Summary).active()) {
            QList<PageItem> items;
            double h = placeBand(BandKind::Summary, -1, -1, &items);
            // The summary may use the space down to the page footer, as the column footer is
            // already printed. If it does not fit, it moves whole to a new page without column
            // headers and is cut there if still too tall.
            if (y + h > bottom + 1e-6) {
                finishPage(lastPrinted);
                startPage(false);
                items.clear();
                h = placeBand(BandKind::Summary, -1, bottom - y, &items);
            }
            appendAt(items, y);
            y += h;
        }
        finishPage(lastPrinted);
    }
};

// Looks at the raw text, so the word in a plain caption counts too; that costs a second pass but
// does not change the result.
bool mentionsPageCount(const ReportTemplate &tpl)
{
    for (const Band &b : tpl.bands())
        for (const ReportObject &o : b.objects)
            if (o.kind == ObjectKind::Text
                && (o.text.contains(QLatin1String("PAGES"), Qt::CaseInsensitive)
                    || o.text.contains(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive)))
                return true;
    return false;
}

} // namespace

// The source is not owned and may be null. The report then has no rows, and an expression can use
// only the built-in names, since any other identifier raises an error.
ReportEngine::ReportEngine(const ReportTemplate &tpl, DataSource *source, UserFunction userFunction)
    : m_tpl(tpl), m_source(source), m_userFunction(std::move(userFunction))
{
}

// Returns either a complete set of pages or errors and no pages. Syntax errors are collected from
// all objects, so they can be corrected together, while an evaluation error ends the run at the
// first one.
PreparedReport ReportEngine::run()
{
    PreparedReport out;
    out.title = m_tpl.title;
    out.paperSizeMm = m_tpl.page.paperSizeMm();
    if (m_tpl.isEmpty())
        return out;
    if (m_source)
        m_source->prepare();

    // Parse every text once; a syntax error stops the run before any page.
    QList<CompiledBand> bands;
    for (const Band &b : m_tpl.bands()) {
        CompiledBand c;
        c.band = &b;
        for (const ReportObject &o : b.objects) {
            CompiledObject co;
            co.obj = &o;
            if (o.kind == ObjectKind::Text) {
                try {
                    co.parts = parseText(o.text);
                } catch (const ExpressionError &e) {
                    out.errors << QStringLiteral("%1：%2").arg(o.name, e.message());
                }
            } else if (o.kind == ObjectKind::Picture && !o.picture.isEmpty()) {
                // Decoded once here; the copies on each page share the pixel data, as QImage is
                // implicitly shared.
                co.image = QImage::fromData(o.picture);
            }
            c.objects << co;
        }
        bands << c;
    }
    if (!out.errors.isEmpty())
        return out;

    const int rows = m_source ? m_source->rowCount() : 0;
    int pageCount = 0;
    const int passes = mentionsPageCount(m_tpl) ? 2 : 1;
    // Lives outside the loop so both passes share the answers, while each pass gets a fresh Run
    // with its own pages and totals.
    QHash<QString, QVariant> answers;
    for (int pass = 0; pass < passes; ++pass) {
        Run run(m_tpl, m_source, m_userFunction, pageCount);
        run.bands = bands;
        run.rows = rows;
        run.answers = &answers;
        try {
            run.layout();
        } catch (const RunError &e) {
            out.errors << e.text;
            return out;
        }
        // If the first pass ends with 3 pages, PAGES prints 3 in the second. Only the last pass's
        // pages are kept.
        pageCount = int(run.pages.size());
        if (pass == passes - 1)
            out.pages = std::move(run.pages);
    }
    return out;
}

} // namespace report
