#include "report/DefaultTemplate.h"

#include "common/Decimal.h"
#include "report/Expression.h"
#include "report/Renderer.h"

#include <QFontMetricsF>
#include <functional>
#include <QRegularExpression>

namespace report {

namespace {

ReportObject text(const QString &name, const QRectF &r, const QString &content, double size = 10, bool bold = false,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int frame = FrameNone)
{
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Text;
    o.rect = r;
    o.text = content;
    o.font.pointSize = size;
    o.font.bold = bold;
    o.alignment = align;
    o.frame = frame;
    return o;
}

// Width in mm of a text on one line, padding included.
double textWidthMm(const QString &s, double size, bool bold)
{
    FontDesc f;
    f.pointSize = size;
    f.bold = bold;
    return QFontMetricsF(makeFont(f)).horizontalAdvance(s) / 100.0 + 2 * kTextPadX + 0.4;
}

bool figure(ColumnKind k)
{
    return k == ColumnKind::Quantity || k == ColumnKind::Amount || k == ColumnKind::Rate;
}

// Amounts print with two decimals; quantities, prices and ratios with the
// decimals they carry, up to four and without binary noise (12.3456, 2.5,
// 3), as the grids show them. The field's name decides, else the kind.
QString numberFormat(const DefaultColumn &c)
{
    if (!c.format.isEmpty() || !c.numeric)
        return c.format;
    const int scale = field_number_scale(c.field);
    const bool money = scale == kMoneyScale || (scale < 0 && columnKind(c) == ColumnKind::Amount);
    return money ? QStringLiteral("0.00") : QStringLiteral("0.####");
}

// The widest value a column of the kind prints, as the column prints it.
QString widestOfKind(const DefaultColumn &c, ColumnKind k)
{
    switch (k) {
    case ColumnKind::Amount:
        return formatValue(-9999999.99, numberFormat(c));
    case ColumnKind::Quantity:
        return formatValue(-99999.99, numberFormat(c));
    case ColumnKind::Rate:
        return formatValue(100.0, numberFormat(c));
    case ColumnKind::Date:
        return QStringLiteral("2026-12-31");
    case ColumnKind::DateTime:
        return QStringLiteral("2026-12-31 23:59:59");
    case ColumnKind::Code:
        return c.field.compare(QLatin1String("dh"), Qt::CaseInsensitive) == 0
                       || c.field.endsWith(QLatin1String("_dh"), Qt::CaseInsensitive)
                   ? QStringLiteral("CR202612310000")
                   : QStringLiteral("H000000");
    case ColumnKind::Text:
    case ColumnKind::Auto:
        break;
    }
    return QString();
}

bool wideField(const DefaultField &f)
{
    const QString n = f.field.toLower();
    return f.wide || n == QLatin1String("caption") || n == QLatin1String("k_name") || n.endsWith(QLatin1String("_dz"))
           || n == QLatin1String("zhaiyao");
}

// Places header or closing fields: three to a line, a wide field on a line
// of its own. Returns the height used.
double placeFields(QList<ReportObject> &out, const QList<DefaultField> &fields, double y, double avail,
                   const std::function<QString()> &name)
{
    const double fieldW = avail / 3;
    int col = 0;
    double line = y;
    for (const DefaultField &f : fields) {
        const bool wide = wideField(f);
        if (wide && col > 0)
            col = 0, line += 6;
        ReportObject o = text(name(), QRectF(col * fieldW, line, wide ? avail : fieldW, 6),
                              QStringLiteral("%1：[%2]").arg(f.caption, f.field), 10);
        o.format = f.format;
        o.stretch = false;
        o.wordWrap = false;
        out << o;
        col = wide ? 3 : col + 1;
        if (col == 3)
            col = 0, line += 6;
    }
    if (col > 0)
        line += 6;
    return line - y;
}

struct Layout
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double fontSize = 9;
    QList<double> widths;
};

} // namespace

ColumnKind columnKind(const DefaultColumn &c)
{
    if (c.kind != ColumnKind::Auto)
        return c.kind;
    const QString f = c.field.toLower();
    if (c.numeric) {
        if (f.endsWith(QLatin1String("sl")))
            return ColumnKind::Quantity;
        if (f.endsWith(QLatin1String("bl")) || f.endsWith(QLatin1String("lv")))
            return ColumnKind::Rate;
        return ColumnKind::Amount;
    }
    if (f == QLatin1String("rq") || f.endsWith(QLatin1String("_rq")) || f.endsWith(QLatin1String("yxrq"))
        || f.endsWith(QLatin1String("scrq")))
        return c.format.isEmpty() || c.format.contains(QLatin1Char('h'), Qt::CaseInsensitive) ? ColumnKind::DateTime
                                                                                            : ColumnKind::Date;
    if (f == QLatin1String("dh") || f.endsWith(QLatin1String("_dh")) || f.endsWith(QLatin1String("code"))
        || f == QLatin1String("picino") || f.endsWith(QLatin1String("pihao")) || f == QLatin1String("fp_no")
        || f.endsWith(QLatin1String("_tm")))
        return ColumnKind::Code;
    return ColumnKind::Text;
}

ReportTemplate makeDefaultTemplate(const DefaultTemplateDesc &desc)
{
    ReportTemplate t;
    t.title = desc.title;

    // Column widths at a font size: what the title (bold) and the widest
    // value need; a text column may give width down to its title's.
    auto need = [&](double size, QList<double> *minimum) {
        QList<double> widths;
        for (const DefaultColumn &c : desc.columns) {
            const ColumnKind k = columnKind(c);
            const double title = textWidthMm(c.caption, size, true);
            double value = textWidthMm(widestOfKind(c, k), size, c.sum);
            for (const QString &s : c.samples)
                value = qMax(value, textWidthMm(s, size, false));
            double w;
            if (k == ColumnKind::Text) {
                // Names keep one line: up to 50 mm; on a full page they give
                // width down to their title or eight characters (the
                // renderer draws a longer name smaller, never on two lines).
                const double floor
                    = qMax(title, qMin(value, textWidthMm(QStringLiteral("八个汉字八个汉字"), size, false)));
                w = qMax(floor, qMin(value, 50.0));
                if (c.width > 0)
                    w = qMax(c.width * size / 9, floor);
                if (minimum)
                    *minimum << floor;
            } else {
                w = qMax(qMax(title, value), c.width * size / 9);
                if (minimum)
                    *minimum << w;
            }
            widths << w;
        }
        return widths;
    };
    auto sum = [](const QList<double> &l) {
        double s = 0;
        for (double v : l)
            s += v;
        return s;
    };
    // Portrait at 9 points, then landscape, then a smaller font: at each
    // step text columns first give width down to their minimum.
    Layout layout;
    bool fits = false;
    const struct
    {
        QPageLayout::Orientation o;
        double size;
    } steps[] = { { QPageLayout::Portrait, 9 }, { QPageLayout::Landscape, 9 }, { QPageLayout::Landscape, 8 },
                  { QPageLayout::Landscape, 7 } };
    for (const auto &step : steps) {
        t.page.orientation = step.o;
        const double avail = t.page.printableSizeMm().width();
        QList<double> minimum;
        QList<double> widths = need(step.size, &minimum);
        layout = { step.o, step.size, widths };
        const double total = sum(widths);
        if (total <= avail) {
            fits = true;
            break;
        }
        const double floor = sum(minimum);
        if (floor <= avail) {
            // Text columns share what is left in proportion to their wish.
            double extraWish = 0;
            for (int i = 0; i < widths.size(); ++i)
                extraWish += widths[i] - minimum[i];
            const double share = extraWish > 0 ? (avail - floor) / extraWish : 0;
            for (int i = 0; i < widths.size(); ++i)
                layout.widths[i] = minimum[i] + (widths[i] - minimum[i]) * share;
            fits = true;
            break;
        }
    }
    const double avail = t.page.printableSizeMm().width();
    if (!fits) {
        // Everything narrows alike; the renderer shrinks what does not fit.
        const double factor = avail / sum(layout.widths);
        for (double &w : layout.widths)
            w *= factor;
    }
    // Room left over goes to the text columns, so names print at full size.
    double textWidth = 0;
    for (int i = 0; i < desc.columns.size(); ++i)
        if (columnKind(desc.columns[i]) == ColumnKind::Text)
            textWidth += layout.widths[i];
    const double spare = avail - sum(layout.widths);
    if (fits && spare > 0.01 && textWidth > 0)
        for (int i = 0; i < desc.columns.size(); ++i)
            if (columnKind(desc.columns[i]) == ColumnKind::Text)
                layout.widths[i] += spare * layout.widths[i] / textWidth;
    const QList<double> &widths = layout.widths;
    const double fontSize = layout.fontSize;
    int n = 0;
    const std::function<QString()> name = [&n] { return QStringLiteral("Text%1").arg(++n); };

    // Title and header fields.
    Band &title = t.band(BandKind::ReportTitle);
    title.objects << text(name(), QRectF(0, 0, avail, 11), desc.title, 16, true, Qt::AlignCenter);
    const double y0 = 13;
    title.height = y0 + placeFields(title.objects, desc.header, y0, avail, name) + 2;

    // The table: titles wrap; every cell stays on one line (a name wider
    // than its column is drawn smaller, see fittedFont).
    Band &head = t.band(BandKind::ColumnHeader);
    Band &data = t.band(BandKind::MasterData);
    head.height = 7;
    data.height = 6.5;
    double x = 0;
    bool anySum = false;
    for (int i = 0; i < desc.columns.size(); ++i) {
        const DefaultColumn &c = desc.columns[i];
        const ColumnKind k = columnKind(c);
        head.objects << text(name(), QRectF(x, 0, widths[i], head.height), c.caption, fontSize, true, Qt::AlignCenter,
                             FrameAll);
        ReportObject cell = text(name(), QRectF(x, 0, widths[i], data.height), QStringLiteral("[%1]").arg(c.field),
                                 fontSize, false,
                                 (c.numeric || figure(k) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                                 FrameAll);
        cell.format = numberFormat(c);
        cell.wordWrap = false;
        cell.stretch = false;
        data.objects << cell;
        x += widths[i];
        anySum = anySum || c.sum;
    }

    // Totals, capital numerals, closing fields.
    Band &total = t.band(BandKind::Summary);
    double y = 0;
    if (anySum && !desc.columns.isEmpty()) {
        double labelW = 0;
        int firstSum = 0;
        while (firstSum < desc.columns.size() && !desc.columns[firstSum].sum)
            labelW += widths[firstSum++];
        if (labelW > 0)
            total.objects << text(name(), QRectF(0, 0, labelW, 6.5), QStringLiteral("合计"), fontSize, true,
                                  Qt::AlignCenter, FrameAll);
        x = labelW;
        for (int i = firstSum; i < desc.columns.size(); ++i) {
            const DefaultColumn &c = desc.columns[i];
            ReportObject cell = text(name(), QRectF(x, 0, widths[i], 6.5),
                                     c.sum ? QStringLiteral("[SUM([%1])]").arg(c.field) : QString(), fontSize, c.sum,
                                     Qt::AlignRight | Qt::AlignVCenter, FrameAll);
            DefaultColumn summed = c;
            summed.numeric = true; // a total is a figure, also of a column whose sample had no rows
            cell.format = c.sum ? numberFormat(summed) : QString();
            cell.stretch = false;
            cell.wordWrap = false;
            total.objects << cell;
            x += widths[i];
        }
        y = 6.5;
    }
    if (!desc.capitalField.isEmpty()) {
        total.objects << text(name(), QRectF(0, y + 1, avail, 7),
                              QStringLiteral("合计金额（大写）：[SmallTOBig(SUM([%1]))]").arg(desc.capitalField), 10);
        y += 8;
    }
    y += placeFields(total.objects, desc.footer, y + 1, avail, name);
    total.height = total.objects.isEmpty() ? 0 : y + 2;

    Band &foot = t.band(BandKind::PageFooter);
    foot.height = 7;
    foot.objects << text(name(), QRectF(0, 1, avail, 6), QStringLiteral("第[PAGE]页  共[PAGES]页"), 9, false,
                         Qt::AlignCenter);
    ReportObject date = text(name(), QRectF(avail - 60, 1, 60, 6), QStringLiteral("打印日期：[DATE]"), 9, false,
                             Qt::AlignRight | Qt::AlignVCenter);
    date.format = QStringLiteral("yyyy-MM-dd");
    foot.objects << date;
    return t;
}

DefaultTemplateDesc descFromSource(DataSource &source, const QString &title)
{
    source.prepare();
    DefaultTemplateDesc desc;
    desc.title = title;
    const QStringList names = source.fieldNames();
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"));
    for (int i = 0; i < names.size(); ++i) {
        DefaultColumn c;
        c.field = names[i];
        c.caption = names[i];
        if (source.rowCount() > 0) {
            const QVariant v = source.value(0, i);
            const int t = v.typeId();
            c.numeric = t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int
                        || t == QMetaType::LongLong;
            if (!c.numeric && dateTime.match(v.toString()).hasMatch())
                c.kind = ColumnKind::DateTime;
        }
        c.sum = c.numeric;
        // The widest value printed, measured later at the printed font.
        // (a Chinese character counts as two Latin ones).
        QString widest;
        qsizetype widestWeight = 0;
        for (int r = 0; r < source.rowCount(); ++r) {
            const QString s = formatValue(source.value(r, i), numberFormat(c));
            qsizetype weight = s.size();
            for (QChar ch : s)
                weight += ch.unicode() >= 0x2E80 ? 1 : 0;
            if (weight > widestWeight)
                widest = s, widestWeight = weight;
        }
        if (!widest.isEmpty())
            c.samples << widest;
        desc.columns << c;
    }
    return desc;
}

} // namespace report
