/*
 * Holds a report template in memory, turns it into XML and back, and saves or loads that XML. The
 * constructor lays down one band per kind and band() then finds a band by position, so the band
 * list has to keep its length and order. toXml and fromXml are a pair: the helpers in the unnamed
 * namespace write and read alignment words, frame sides and numbers in matching forms, so a change
 * on one side needs the same change on the other. save and load add only the file handling around
 * them.
 */
#include "report/ReportTemplate.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

QString defaultFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

// The order here must equal the declaration order of BandKind: the constructor appends bands in
// this order and band() indexes them by int(kind). Swapping two entries would make band() return
// the wrong band.
QList<BandKind> allBandKinds()
{
    return {BandKind::ReportTitle, BandKind::PageHeader,   BandKind::ColumnHeader, BandKind::MasterData,
            BandKind::ColumnFooter, BandKind::Summary, BandKind::PageFooter};
}

// toXml writes these names and fromXml compares against them, so changing one makes templates
// already saved with the old name fail as an unknown band kind.
QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
    case BandKind::MasterData: return QStringLiteral("MasterData");
    case BandKind::ColumnFooter: return QStringLiteral("ColumnFooter");
    case BandKind::Summary: return QStringLiteral("Summary");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    }
    return {};
}

// Text for display only; unlike bandKindName it never reaches the XML, so a caption can change
// without affecting saved templates.
QString bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::ColumnHeader: return QStringLiteral("栏标题");
    case BandKind::MasterData: return QStringLiteral("主数据");
    case BandKind::ColumnFooter: return QStringLiteral("栏脚");
    case BandKind::Summary: return QStringLiteral("报表合计");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    }
    return {};
}

QSizeF PageSetup::paperSizeMm() const
{
    QSizeF s = QPageSize(size).size(QPageSize::Millimeter);
    // The size from QPageSize is taken as upright, so landscape swaps its sides: A4 at 210 x 297
    // mm becomes 297 x 210 mm.
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

QSizeF PageSetup::printableSizeMm() const
{
    const QSizeF p = paperSizeMm();
    // With the default margins, upright A4 leaves 210 - 15 - 15 = 180 mm by 297 - 12 - 12 = 273
    // mm. Margins larger than the paper would give zero or a negative size; the floor of 1 mm
    // keeps both sides positive.
    return {qMax(1.0, p.width() - marginLeft - marginRight), qMax(1.0, p.height() - marginTop - marginBottom)};
}

// Every band starts with height 0 and no objects. fromXml also begins from this state, so a band
// the XML leaves out still exists and is simply not printed.
ReportTemplate::ReportTemplate()
{
    for (BandKind k : allBandKinds()) {
        Band b;
        b.kind = k;
        m_bands << b;
    }
}

// The kind's number is the index, with no search. This holds while nobody adds, removes or
// reorders entries through the mutable list that bands() hands out.
Band &ReportTemplate::band(BandKind kind)
{
    return m_bands[int(kind)];
}

const Band &ReportTemplate::band(BandKind kind) const
{
    return m_bands[int(kind)];
}

bool ReportTemplate::isEmpty() const
{
    // A band counts only when it has both a height and an object. Objects in a band of height 0 do
    // not make the template non-empty, because such a band is not printed.
    for (const Band &b : m_bands)
        if (b.height > 0 && !b.objects.isEmpty())
            return false;
    return true;
}

// Searches in band order, so with a duplicated name the first one wins. The pointer leads into the
// band's own list and goes stale once objects are added to or removed from it. When nothing
// matches, *kind is left unchanged.
ReportObject *ReportTemplate::findObject(const QString &name, BandKind *kind)
{
    for (Band &b : m_bands)
        for (ReportObject &o : b.objects)
            if (o.name == name) {
                if (kind)
                    *kind = b.kind;
                return &o;
            }
    return nullptr;
}

// Tries 1, 2, 3 and so on against the objects of all bands, comparing with case. If Object1 and
// Object3 are taken, the result is Object2. The loop ends because the number of objects is finite.
QString ReportTemplate::uniqueName(const QString &prefix) const
{
    for (int i = 1;; ++i) {
        const QString n = prefix + QString::number(i);
        bool used = false;
        for (const Band &b : m_bands)
            for (const ReportObject &o : b.objects)
                used = used || o.name == n;
        if (!used)
            return n;
    }
}

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

QString kindTag(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Text: return QStringLiteral("text");
    case ObjectKind::Line: return QStringLiteral("line");
    case ObjectKind::Frame: return QStringLiteral("frame");
    case ObjectKind::Picture: return QStringLiteral("picture");
    }
    return {};
}

// Gives exactly one horizontal and one vertical word, such as "right|top". With no matching flag
// the words are "left" and "vcenter", the same defaults parseAlign starts from. Here "center" is
// the horizontal middle and "vcenter" the vertical one.
QString alignText(Qt::Alignment a)
{
    QStringList parts;
    parts << (a & Qt::AlignHCenter ? QStringLiteral("center") : a & Qt::AlignRight ? QStringLiteral("right")
                                                                                    : QStringLiteral("left"));
    parts << (a & Qt::AlignTop ? QStringLiteral("top") : a & Qt::AlignBottom ? QStringLiteral("bottom")
                                                                             : QStringLiteral("vcenter"));
    return parts.join(QLatin1Char('|'));
}

Qt::Alignment parseAlign(const QString &s)
{
    // Starting values for whatever the text leaves out: an empty text gives left and vertically
    // centred, as in a new ReportObject. Unknown words are ignored, and of two words for the same
    // direction the later one wins.
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    for (const QString &p : s.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed().toLower();
        if (t == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (t == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (t == QLatin1String("left"))
            h = Qt::AlignLeft;
        else if (t == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (t == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        else if (t == QLatin1String("vcenter"))
            v = Qt::AlignVCenter;
    }
    return h | v;
}

// Left and bottom, 1 + 8 = 9, become "left|bottom", and parseFrame turns that back into 9. No
// sides give an empty text. All four are spelled out one by one; the short word "all" is accepted
// on reading but not written.
QString frameText(int f)
{
    QStringList parts;
    if (f & FrameLeft)
        parts << QStringLiteral("left");
    if (f & FrameTop)
        parts << QStringLiteral("top");
    if (f & FrameRight)
        parts << QStringLiteral("right");
    if (f & FrameBottom)
        parts << QStringLiteral("bottom");
    return parts.join(QLatin1Char('|'));
}

int parseFrame(const QString &s)
{
    int f = 0;
    for (const QString &p : s.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed().toLower();
        if (t == QLatin1String("left"))
            f |= FrameLeft;
        else if (t == QLatin1String("top"))
            f |= FrameTop;
        else if (t == QLatin1String("right"))
            f |= FrameRight;
        else if (t == QLatin1String("bottom"))
            f |= FrameBottom;
        else if (t == QLatin1String("all"))
            f |= FrameAll;
    }
    return f;
}

// Goes through the QPageSize ids until one has this key, ignoring case. A key that matches none
// gives nullopt, and fromXml then keeps the page size it already has.
std::optional<QPageSize::PageSizeId> pageSizeFromKey(const QString &key)
{
    for (int i = 0; i <= int(QPageSize::LastPageSize); ++i) {
        const auto id = QPageSize::PageSizeId(i);
        if (QPageSize::key(id).compare(key, Qt::CaseInsensitive) == 0)
            return id;
    }
    return std::nullopt;
}

bool boolAttr(const QXmlStreamAttributes &a, const char *name, bool def)
{
    const QString v = a.value(QLatin1String(name)).toString();
    if (v.isEmpty())
        return def;
    // Only "1" and "true" in any case count as true. Any other non-empty text is false, even where
    // the default is true.
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A missing or empty attribute gives the default and is no error. Text that is not a number also
// gives the default but clears *ok. The flag is never set back to true here, so one flag can
// gather the failures of a whole document; it must not be null.
double numAttr(const QXmlStreamAttributes &a, const char *name, double def, bool *ok)
{
    const QString v = a.value(QLatin1String(name)).toString();
    if (v.isEmpty())
        return def;
    bool good = false;
    const double d = v.toDouble(&good);
    if (!good)
        *ok = false;
    return good ? d : def;
}

} // namespace

QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    // The title is left out when empty, and reading a missing attribute gives an empty text again,
    // so nothing changes on a round trip. The format attribute below works the same way.
    if (!title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), title);
    // The attributes that follow belong to this empty element; the writer closes it when the next
    // element starts. They must therefore come before the first band.
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("size"), QPageSize::key(page.size));
    w.writeAttribute(QStringLiteral("orientation"), page.orientation == QPageLayout::Landscape
                                                        ? QStringLiteral("landscape")
                                                        : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(page.marginLeft));
    w.writeAttribute(QStringLiteral("top"), num(page.marginTop));
    w.writeAttribute(QStringLiteral("right"), num(page.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), num(page.marginBottom));
    // All bands are written, those of height 0 included, so objects kept in a band that is not
    // printed survive saving.
    for (const Band &b : m_bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(b.kind));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        for (const ReportObject &o : b.objects) {
            w.writeStartElement(kindTag(o.kind));
            w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
            w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
            w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
            w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
            w.writeAttribute(QStringLiteral("lineWidth"), num(o.lineWidth));
            w.writeAttribute(QStringLiteral("color"), o.color.name());
            // Lines and frame objects get no frame attribute, since the side flags concern texts
            // and pictures only. On reading, the missing attribute becomes FrameNone.
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Picture)
                w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
            if (o.kind == ObjectKind::Text) {
                w.writeAttribute(QStringLiteral("align"), alignText(o.alignment));
                w.writeAttribute(QStringLiteral("wrap"), o.wordWrap ? QStringLiteral("1") : QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("stretch"), o.stretch ? QStringLiteral("1") : QStringLiteral("0"));
                if (!o.format.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), o.format);
                // All attributes of the text element have to be written before this point, because
                // a child element ends the parent's start tag.
                w.writeEmptyElement(QStringLiteral("font"));
                w.writeAttribute(QStringLiteral("family"), o.font.family);
                w.writeAttribute(QStringLiteral("size"), num(o.font.pointSize));
                w.writeAttribute(QStringLiteral("bold"), o.font.bold ? QStringLiteral("1") : QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("italic"), o.font.italic ? QStringLiteral("1") : QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("underline"),
                                 o.font.underline ? QStringLiteral("1") : QStringLiteral("0"));
                w.writeTextElement(QStringLiteral("content"), o.text);
            } else if (o.kind == ObjectKind::Picture && !o.picture.isEmpty()) {
                // XML cannot carry raw bytes, so the picture goes in as Base64, which is plain
                // Latin-1 text. A picture without data gets no png element and reads back empty.
                w.writeTextElement(QStringLiteral("png"), QString::fromLatin1(o.picture.toBase64()));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

std::optional<ReportTemplate> ReportTemplate::fromXml(const QByteArray &xml, QString *error)
{
    ReportTemplate t;
    QXmlStreamReader r(xml);
    // Lets each refusal store its reason and leave in one return statement. The caller may pass no
    // error text.
    auto fail = [&](const QString &why) -> std::optional<ReportTemplate> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!r.readNextStartElement() || r.name() != QLatin1String("report"))
        return fail(r.hasError() ? r.errorString() : QStringLiteral("not a report template"));
    t.title = r.attributes().value(QLatin1String("title")).toString();
    bool ok = true;
    while (r.readNextStartElement()) {
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("page")) {
            // An unknown size keeps the default paper instead of refusing the template, unlike an
            // unknown band kind or object further down.
            if (auto id = pageSizeFromKey(a.value(QLatin1String("size")).toString()))
                t.page.size = *id;
            t.page.orientation = a.value(QLatin1String("orientation")) == QLatin1String("landscape")
                                     ? QPageLayout::Landscape
                                     : QPageLayout::Portrait;
            t.page.marginLeft = numAttr(a, "left", t.page.marginLeft, &ok);
            t.page.marginTop = numAttr(a, "top", t.page.marginTop, &ok);
            t.page.marginRight = numAttr(a, "right", t.page.marginRight, &ok);
            t.page.marginBottom = numAttr(a, "bottom", t.page.marginBottom, &ok);
            // Moves the reader past the end of the page element. Without it the next
            // readNextStartElement would meet that end tag, return false and end the outer loop
            // before any band was read.
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("band")) {
            const QString kindName = a.value(QLatin1String("kind")).toString();
            Band *band = nullptr;
            for (BandKind k : allBandKinds())
                if (bandKindName(k).compare(kindName, Qt::CaseInsensitive) == 0)
                    band = &t.band(k);
            if (!band)
                return fail(QStringLiteral("unknown band kind \"%1\"").arg(kindName));
            // A negative height is raised to 0, which means not printed. If a kind occurs twice,
            // the later height replaces the earlier one, while the objects are added to those
            // already there.
            band->height = qMax(0.0, numAttr(a, "height", 0, &ok));
            while (r.readNextStartElement()) {
                const QXmlStreamAttributes oa = r.attributes();
                ReportObject o;
                // This is a view of the reader's current name, so it is used only before the
                // reader moves on to the child elements.
                const QStringView tag = r.name();
                if (tag == QLatin1String("text"))
                    o.kind = ObjectKind::Text;
                else if (tag == QLatin1String("line"))
                    o.kind = ObjectKind::Line;
                else if (tag == QLatin1String("frame"))
                    o.kind = ObjectKind::Frame;
                else if (tag == QLatin1String("picture"))
                    o.kind = ObjectKind::Picture;
                else
                    return fail(QStringLiteral("unknown object \"%1\"").arg(tag.toString()));
                o.name = oa.value(QLatin1String("name")).toString();
                o.rect = QRectF(numAttr(oa, "x", 0, &ok), numAttr(oa, "y", 0, &ok), numAttr(oa, "width", 0, &ok),
                                numAttr(oa, "height", 0, &ok));
                // The object's own preset serves as the default, so a missing lineWidth stays at
                // 0.2 mm.
                o.lineWidth = numAttr(oa, "lineWidth", o.lineWidth, &ok);
                if (oa.hasAttribute(QLatin1String("color")))
                    o.color = QColor(oa.value(QLatin1String("color")).toString());
                o.frame = parseFrame(oa.value(QLatin1String("frame")).toString());
                o.alignment = parseAlign(oa.value(QLatin1String("align")).toString());
                o.wordWrap = boolAttr(oa, "wrap", true);
                o.stretch = boolAttr(oa, "stretch", true);
                o.format = oa.value(QLatin1String("format")).toString();
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("font")) {
                        const QXmlStreamAttributes fa = r.attributes();
                        o.font.family = fa.value(QLatin1String("family")).toString();
                        // An empty family is replaced by the default one. A text without any font
                        // element keeps the FontDesc presets, which name the same family.
                        if (o.font.family.isEmpty())
                            o.font.family = defaultFontFamily();
                        o.font.pointSize = numAttr(fa, "size", o.font.pointSize, &ok);
                        o.font.bold = boolAttr(fa, "bold", false);
                        o.font.italic = boolAttr(fa, "italic", false);
                        o.font.underline = boolAttr(fa, "underline", false);
                        r.skipCurrentElement();
                    } else if (r.name() == QLatin1String("content")) {
                        // readElementText also consumes the end tag, so no skipCurrentElement is
                        // needed in this branch or in the png branch.
                        o.text = r.readElementText();
                    } else if (r.name() == QLatin1String("png")) {
                        o.picture = QByteArray::fromBase64(r.readElementText().toLatin1());
                    } else {
                        r.skipCurrentElement();
                    }
                }
                if (o.name.isEmpty())
                    o.name = t.uniqueName(QStringLiteral("Object"));
                band->objects << o;
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // readNextStartElement returns false at an end tag and on broken XML alike, so the loops above
    // end quietly in both cases. Only this check tells a truncated file from a complete one.
    if (r.hasError())
        return fail(QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString()));
    // Checked once at the end: a single unreadable number anywhere refuses the whole template, so
    // no object is silently moved to a default position.
    if (!ok)
        return fail(QStringLiteral("a number attribute is not a number"));
    return t;
}

bool ReportTemplate::save(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the previous template intact. The chain stops at the first failing step, and
    // errorString then describes that step.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

std::optional<ReportTemplate> ReportTemplate::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    // From here on the error text comes from fromXml and tells of the content, not of the file.
    return fromXml(f.readAll(), error);
}

} // namespace report
