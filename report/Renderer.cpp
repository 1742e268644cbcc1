#include "report/Renderer.h"

#include "platform/SpreadsheetExport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

namespace report {

namespace {

// The CJK fonts' own Latin letters make digits after a letter take glyphs
// that have no character code (contextual forms), so a PDF's text layer
// loses them ("HP000001" reads back as "HP"). Latin text therefore comes
// from a Latin companion family; Chinese falls through to the CJK family.
QStringList familiesFor(const QString &family)
{
    const QString f = family.isEmpty() ? defaultFontFamily() : family;
    if (!f.contains(QLatin1String("CJK"), Qt::CaseInsensitive))
        return {f};
    const QString companion = f.contains(QLatin1String("Mono"), Qt::CaseInsensitive)
                                  ? QStringLiteral("DejaVu Sans Mono")
                                  : f.contains(QLatin1String("Serif"), Qt::CaseInsensitive) ? QStringLiteral("DejaVu Serif")
                                                                                             : QStringLiteral("DejaVu Sans");
    return {companion, f};
}

} // namespace

QFont makeFont(const FontDesc &desc)
{
    QFont f;
    f.setFamilies(familiesFor(desc.family));
    f.setPixelSize(qMax(1, int(std::lround(desc.pointSize * 25.4 / 72.0 * 100.0))));
    f.setBold(desc.bold);
    f.setItalic(desc.italic);
    f.setUnderline(desc.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

int textFlags(Qt::Alignment alignment, bool wordWrap)
{
    int flags = int(alignment & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

namespace {

// Metrics per font, reused across rows: building QFontMetricsF is not
// free, and neither is shaping a text to learn its width, so the advance of
// each character is kept too (kerning is off, so widths add up).
struct FontMeasure
{
    QFontMetricsF fm;
    QHash<char16_t, double> advances;
    explicit FontMeasure(const QFont &f) : fm(f) {}
    double width(const QString &text)
    {
        double w = 0;
        for (QChar c : text) {
            if (c.isSurrogate())
                return fm.horizontalAdvance(text);
            auto it = advances.constFind(c.unicode());
            if (it == advances.constEnd())
                it = advances.insert(c.unicode(), fm.horizontalAdvance(c));
            w += *it;
        }
        return w;
    }
};

FontMeasure &measure(const FontDesc &desc)
{
    static QHash<QString, FontMeasure *> cache;
    const QString key = desc.family + QLatin1Char('|') + QString::number(desc.pointSize) + QLatin1Char('|')
                        + QString::number(int(desc.bold) | int(desc.italic) << 1 | int(desc.underline) << 2);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, new FontMeasure(makeFont(desc)));
    return **it;
}

} // namespace

double textHeightMm(const QString &text, const FontDesc &font, double widthMm, bool wordWrap)
{
    FontMeasure &m = measure(font);
    const QFontMetricsF &fm = m.fm;
    const double innerW = qMax(0.1, widthMm - 2 * kTextPadX) * 100.0;
    double h;
    if (text.isEmpty()) {
        h = fm.height();
    } else if (!text.contains(QLatin1Char('\n')) && (!wordWrap || m.width(text) <= innerW * 0.995)) {
        h = fm.height(); // one line: no layout needed
    } else {
        const QRectF r = fm.boundingRect(QRectF(0, 0, innerW, 1e9), textFlags(Qt::AlignLeft | Qt::AlignTop, wordWrap),
                                         text);
        h = r.height();
    }
    return h / 100.0 + 2 * kTextPadY;
}

namespace {

// Whether the text fits the inner box (1/100 mm) in the font: every line
// (and, when wrapped, every word) as wide as the box at most, and the lines
// no taller than the box.
bool textFits(const QString &text, const FontDesc &font, double innerW, double innerH, bool wordWrap)
{
    FontMeasure &m = measure(font);
    const double slackW = innerW * 1.002 + 1, slackH = innerH * 1.03 + 1;
    if (!text.contains(QLatin1Char('\n')) && m.width(text) <= slackW)
        return m.fm.height() <= slackH;
    const QRectF r = m.fm.boundingRect(QRectF(0, 0, innerW, 1e9), textFlags(Qt::AlignLeft | Qt::AlignTop, wordWrap),
                                       text);
    return r.width() <= slackW && r.height() <= slackH;
}

} // namespace

FontDesc fittedFont(const QString &text, const FontDesc &font, const QSizeF &boxMm, bool wordWrap)
{
    const double innerW = qMax(0.1, boxMm.width() - 2 * kTextPadX) * 100.0;
    const double innerH = qMax(0.1, boxMm.height() - 2 * kTextPadY) * 100.0;
    if (text.isEmpty() || textFits(text, font, innerW, innerH, wordWrap))
        return font;
    FontDesc f = font;
    // A first guess from the widest line, then smaller steps until it fits.
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, measure(font).width(line));
    double scale = widest > innerW ? innerW / widest * 0.99 : 0.95;
    for (int i = 0; i < 40; ++i) {
        f.pointSize = font.pointSize * scale;
        if (f.pointSize < 1.0 || textFits(text, f, innerW, innerH, wordWrap))
            break;
        scale *= 0.94;
    }
    f.pointSize = qMax(1.0, f.pointSize);
    return f;
}

void paintItem(QPainter &p, const PageItem &item)
{
    const QRectF r = item.rect;
    QPen pen(item.color, qMax(0.05, item.lineWidth));
    pen.setCapStyle(Qt::SquareCap);
    switch (item.kind) {
    case ObjectKind::Line:
        p.setPen(pen);
        p.drawLine(r.topLeft(), r.bottomRight());
        return;
    case ObjectKind::Frame:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    case ObjectKind::Picture:
        if (!item.image.isNull()) {
            // Keep the picture's proportions inside its box.
            QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                        item.image);
        }
        break;
    case ObjectKind::Text:
        if (!item.text.isEmpty()) {
            p.save();
            p.translate(r.topLeft());
            p.scale(0.01, 0.01);
            // A text that does not fit its box is drawn smaller rather than cut.
            p.setFont(makeFont(fittedFont(item.text, item.font, r.size(), item.wordWrap)));
            p.setPen(item.color);
            const QRectF inner(kTextPadX * 100, kTextPadY * 100, (r.width() - 2 * kTextPadX) * 100,
                               (r.height() - 2 * kTextPadY) * 100);
            p.drawText(inner, textFlags(item.alignment, item.wordWrap), item.text);
            p.restore();
        }
        break;
    }
    if (item.frame) {
        p.setPen(pen);
        if (item.frame & FrameLeft)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (item.frame & FrameTop)
            p.drawLine(r.topLeft(), r.topRight());
        if (item.frame & FrameRight)
            p.drawLine(r.topRight(), r.bottomRight());
        if (item.frame & FrameBottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

void paintPage(QPainter &p, const PreparedPage &page)
{
    for (const PageItem &item : page.items)
        paintItem(p, item);
}

void paintPageScaled(QPainter &p, const PreparedPage &page, double pxPerMm)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(pxPerMm, pxPerMm);
    paintPage(p, page);
    p.restore();
}

namespace {

// The PDF writer maps each embedded glyph back to the first (lowest) BMP
// code the font draws with that glyph. CJK fonts share one glyph between a
// character and its look-alikes of lower codes (radicals U+2E80..U+2FDF,
// extension A U+3400..U+4DBF, ...): 户 would read back as the radical ⼾,
// 胶 as 㬵. The text layer (copy, search, text extraction) is corrected by
// comparing the map against the text actually drawn: every drawn character
// whose glyph the writer files under another code gets that code back,
// rewritten in the ToUnicode maps, which the writer leaves uncompressed;
// codes have the same length, so no offset moves.

// A font's glyph -> lowest BMP code using it (what the writer puts in the map).
struct GlyphOwners
{
    QRawFont raw;
    QHash<quint32, char16_t> first;
};

const GlyphOwners &glyphOwners(const QString &family, bool bold)
{
    static QHash<QString, GlyphOwners *> cache;
    const QString key = family + (bold ? QStringLiteral("\x01b") : QString());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return **it;
    auto *o = new GlyphOwners;
    QFont font(family);
    font.setBold(bold);
    o->raw = QRawFont::fromFont(font);
    if (o->raw.isValid()) {
        QString all;
        all.reserve(0xFFFF);
        for (char16_t c = 0x20; c < 0xFFFE; ++c)
            if (!QChar::isSurrogate(c))
                all += QChar(c);
        const QList<quint32> g = o->raw.glyphIndexesForString(all);
        for (int i = int(g.size()) - 1; i >= 0; --i)
            if (g[i])
                o->first.insert(g[i], all.at(i).unicode());
    }
    cache.insert(key, o);
    return *o;
}

QByteArray hex4(char16_t c)
{
    return QByteArray::number(int(c), 16).toUpper().rightJustified(4, '0');
}

bool unifiedIdeograph(char16_t c)
{
    return c >= 0x4E00 && c <= 0x9FFF;
}

} // namespace

QHash<QByteArray, QByteArray> pdfTextFixes(const PreparedReport &report)
{
    // Drawn characters per family and weight, as makeFont resolves them.
    QHash<QPair<QString, bool>, QSet<char16_t>> drawn;
    QSet<char16_t> all;
    for (const PreparedPage &page : report.pages)
        for (const PageItem &item : page.items) {
            if (item.kind != ObjectKind::Text || item.text.isEmpty())
                continue;
            QSet<char16_t> &set = drawn[qMakePair(item.font.family, item.font.bold)];
            for (const QChar ch : item.text)
                if (ch.unicode() >= 0x2E80 && !ch.isSurrogate()) {
                    set.insert(ch.unicode());
                    all.insert(ch.unicode());
                }
        }
    QHash<QByteArray, QByteArray> fixes;
    for (auto it = drawn.constBegin(); it != drawn.constEnd(); ++it) {
        QStringList families = familiesFor(it.key().first);
        if (!families.contains(defaultFontFamily()))
            families << defaultFontFamily();
        for (const char16_t c : it.value()) {
            // The first family that has the character draws it.
            for (const QString &family : families) {
                const GlyphOwners &o = glyphOwners(family, it.key().second);
                if (!o.raw.isValid() || !o.raw.supportsCharacter(QChar(c)))
                    continue;
                const QList<quint32> g = o.raw.glyphIndexesForString(QString(QChar(c)));
                const char16_t owner = g.isEmpty() ? c : o.first.value(g.first(), c);
                // When the look-alike was drawn as well, the one map entry
                // can name only one of them: the common ideograph wins.
                if (owner != c && (!all.contains(owner) || (unifiedIdeograph(c) && !unifiedIdeograph(owner))))
                    fixes.insert(hex4(owner), hex4(c));
                break;
            }
        }
    }
    return fixes;
}

namespace {

void fixToUnicode(QByteArray &pdf, const QHash<QByteArray, QByteArray> &fixes)
{
    if (fixes.isEmpty())
        return;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype begin = pdf.indexOf("beginbfrange", pos);
        if (begin < 0)
            return;
        const qsizetype end = pdf.indexOf("endbfrange", begin);
        if (end < 0)
            return;
        // Only the array form "<from> <to> [<u1> <u2> ...]" names each code.
        for (qsizetype open = pdf.indexOf('[', begin); open >= 0 && open < end; open = pdf.indexOf('[', open + 1)) {
            const qsizetype close = pdf.indexOf(']', open);
            for (qsizetype i = open; i + 5 < close; ++i) {
                if (pdf[i] == '<' && pdf[i + 5] == '>') {
                    auto it = fixes.constFind(pdf.mid(i + 1, 4).toUpper());
                    if (it != fixes.constEnd())
                        pdf.replace(i + 1, 4, *it);
                }
            }
        }
        pos = end;
    }
}

} // namespace

bool writePdf(const PreparedReport &report, const QString &path, QString *error)
{
    QPdfWriter w(path);
    const QSizeF paper = report.paperSizeMm.isValid() ? report.paperSizeMm : QSizeF(210, 297);
    w.setPageSize(QPageSize(paper, QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    w.setResolution(600);
    w.setTitle(report.title);
    w.setCreator(QStringLiteral("Zantrel"));
    QPainter p;
    if (!p.begin(&w)) {
        if (error)
            *error = spreadsheet::unwritable_text(path);
        return false;
    }
    const double pxPerMm = w.width() / paper.width();
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            w.newPage();
        paintPageScaled(p, report.pages[i], pxPerMm);
    }
    if (!p.end()) {
        if (error)
            *error = spreadsheet::unwritable_text(path);
        return false;
    }
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) {
        QByteArray bytes = f.readAll();
        const QByteArray before = bytes;
        fixToUnicode(bytes, pdfTextFixes(report));
        if (bytes != before && bytes.size() == before.size()) {
            f.seek(0);
            f.write(bytes);
        }
    }
    return true;
}

bool printReport(const PreparedReport &report, QPrinter &printer, QString *error)
{
    const QSizeF paper = report.paperSizeMm.isValid() ? report.paperSizeMm : QSizeF(210, 297);
    const bool landscape = paper.width() > paper.height();
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    printer.setDocName(report.title.isEmpty() ? QStringLiteral("report") : report.title);
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("打印机无法打印");
        return false;
    }
    const QRectF paperPx = printer.paperRect(QPrinter::DevicePixel);
    const double pxPerMm = paperPx.width() / paper.width();
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        paintPageScaled(p, report.pages[i], pxPerMm);
    }
    return p.end();
}

} // namespace report
