#include "report/DefaultTemplate.h"

#include <QFontMetricsF>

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

} // namespace

ReportTemplate makeDefaultTemplate(const DefaultTemplateDesc &desc)
{
    ReportTemplate t;
    t.title = desc.title;

    // Column widths: from the description, else from the caption; then fit the page
    // (landscape when portrait is too narrow, shrinking beyond that).
    QList<double> widths;
    double total = 0;
    for (const DefaultColumn &c : desc.columns) {
        double w = c.width;
        if (w <= 0)
            w = qMax(c.numeric ? 20.0 : 24.0, c.caption.size() * 4.0 + 3);
        widths << w;
        total += w;
    }
    if (total > t.page.printableSizeMm().width())
        t.page.orientation = QPageLayout::Landscape;
    const double avail = t.page.printableSizeMm().width();
    const double factor = total > avail ? avail / total : 1.0;
    for (double &w : widths)
        w *= factor;
    const double fontSize = factor < 0.8 ? 8 : 9;
    int n = 0;
    auto name = [&n] { return QStringLiteral("Text%1").arg(++n); };

    // Title and header fields.
    Band &title = t.band(BandKind::ReportTitle);
    title.objects << text(name(), QRectF(0, 0, avail, 11), desc.title, 16, true, Qt::AlignCenter);
    const double fieldW = avail / 3;
    double y = 13;
    for (int i = 0; i < desc.header.size(); ++i) {
        const DefaultField &f = desc.header[i];
        ReportObject o = text(name(), QRectF((i % 3) * fieldW, y + (i / 3) * 6, fieldW, 6),
                              QStringLiteral("%1：[%2]").arg(f.caption, f.field), 10);
        o.format = f.format;
        o.stretch = false;
        o.wordWrap = false;
        title.objects << o;
    }
    title.height = y + ((int(desc.header.size()) + 2) / 3) * 6 + 2;

    // The table.
    Band &head = t.band(BandKind::ColumnHeader);
    Band &data = t.band(BandKind::MasterData);
    head.height = 7;
    data.height = 6.5;
    double x = 0;
    bool anySum = false;
    for (int i = 0; i < desc.columns.size(); ++i) {
        const DefaultColumn &c = desc.columns[i];
        head.objects << text(name(), QRectF(x, 0, widths[i], head.height), c.caption, fontSize, true, Qt::AlignCenter,
                             FrameAll);
        ReportObject cell = text(name(), QRectF(x, 0, widths[i], data.height), QStringLiteral("[%1]").arg(c.field),
                                 fontSize, false,
                                 (c.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, FrameAll);
        cell.format = c.format.isEmpty() && c.numeric ? QStringLiteral("0.00") : c.format;
        data.objects << cell;
        x += widths[i];
        anySum = anySum || c.sum;
    }

    // Totals, capital numerals, closing fields.
    Band &sum = t.band(BandKind::Summary);
    y = 0;
    if (anySum && !desc.columns.isEmpty()) {
        x = 0;
        double labelW = 0;
        int firstSum = 0;
        while (firstSum < desc.columns.size() && !desc.columns[firstSum].sum)
            labelW += widths[firstSum++];
        if (labelW > 0)
            sum.objects << text(name(), QRectF(0, 0, labelW, 6.5), QStringLiteral("合计"), fontSize, true,
                                Qt::AlignCenter, FrameAll);
        x = labelW;
        for (int i = firstSum; i < desc.columns.size(); ++i) {
            const DefaultColumn &c = desc.columns[i];
            ReportObject cell = text(name(), QRectF(x, 0, widths[i], 6.5),
                                     c.sum ? QStringLiteral("[SUM([%1])]").arg(c.field) : QString(), fontSize, c.sum,
                                     Qt::AlignRight | Qt::AlignVCenter, FrameAll);
            cell.format = c.format.isEmpty() ? QStringLiteral("0.00") : c.format;
            cell.stretch = false;
            sum.objects << cell;
            x += widths[i];
        }
        y = 6.5;
    }
    if (!desc.capitalField.isEmpty()) {
        sum.objects << text(name(), QRectF(0, y + 1, avail, 7),
                            QStringLiteral("合计金额（大写）：[SmallTOBig(SUM([%1]))]").arg(desc.capitalField), 10);
        y += 8;
    }
    for (int i = 0; i < desc.footer.size(); ++i) {
        const DefaultField &f = desc.footer[i];
        ReportObject o = text(name(), QRectF((i % 3) * fieldW, y + 1 + (i / 3) * 6, fieldW, 6),
                              QStringLiteral("%1：[%2]").arg(f.caption, f.field), 10);
        o.format = f.format;
        o.stretch = false;
        o.wordWrap = false;
        sum.objects << o;
    }
    y += ((int(desc.footer.size()) + 2) / 3) * 6;
    sum.height = sum.objects.isEmpty() ? 0 : y + 2;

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
    for (int i = 0; i < names.size(); ++i) {
        DefaultColumn c;
        c.field = names[i];
        c.caption = names[i];
        if (source.rowCount() > 0) {
            const QVariant v = source.value(0, i);
            const int t = v.typeId();
            c.numeric = t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Int
                        || t == QMetaType::LongLong;
        }
        c.sum = c.numeric;
        desc.columns << c;
    }
    return desc;
}

} // namespace report
