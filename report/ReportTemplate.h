#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <optional>

namespace report {

// The font family every new object gets: it resolves to a CJK font on the
// workstations we install (fonts-noto-cjk), so Chinese text never falls back
// to boxes, and the PDF writer embeds it.
QString defaultFontFamily();

enum class BandKind { ReportTitle, PageHeader, ColumnHeader, MasterData, ColumnFooter, Summary, PageFooter };
enum class ObjectKind { Text, Line, Frame, Picture };

// Sides of a text or picture object's frame (a Frame object always draws all four).
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontDesc
{
    QString family = defaultFontFamily();
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontDesc &) const = default;
};

// One printable object of a band. Geometry is in millimetres relative to the
// band's top-left corner (inside the page margins). A Line runs from the
// rectangle's top-left to its bottom-right corner (a zero height or width
// makes it horizontal or vertical).
struct ReportObject
{
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    // Text: literal text mixed with [expressions].
    QString text;
    FontDesc font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    // The object (and with it the band) grows when its wrapped text needs more height.
    bool stretch = true;
    int frame = FrameNone;
    double lineWidth = 0.2; // mm
    QColor color = Qt::black;
    // Number format ("#,##0.00", "0.00", "0") or date format ("yyyy-MM-dd"),
    // applied to the values of the text's expressions.
    QString format;
    // Picture: PNG bytes kept inside the template so a copied file stays whole.
    QByteArray picture;
    bool operator==(const ReportObject &) const = default;
};

struct Band
{
    BandKind kind = BandKind::MasterData;
    double height = 0; // mm; 0 means the band is not printed
    QList<ReportObject> objects;
    bool operator==(const Band &) const = default;
};

struct PageSetup
{
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 15, marginTop = 12, marginRight = 15, marginBottom = 12; // mm
    QSizeF paperSizeMm() const;
    QSizeF printableSizeMm() const;
    bool operator==(const PageSetup &) const = default;
};

// A report template: page set-up and the seven bands, always present in a
// fixed order (an unused band has height 0), so code and designer can
// address a band by its kind.
class ReportTemplate
{
public:
    ReportTemplate();

    PageSetup page;
    QString title; // shown in the preview window's caption

    QList<Band> &bands() { return m_bands; }
    const QList<Band> &bands() const { return m_bands; }
    Band &band(BandKind kind);
    const Band &band(BandKind kind) const;

    // No band with any object: printing it gives no pages.
    bool isEmpty() const;
    // Object by name in any band; nullptr when absent.
    ReportObject *findObject(const QString &name, BandKind *kind = nullptr);
    // A name not used yet: prefix + the lowest free number.
    QString uniqueName(const QString &prefix) const;

    // Our own XML format, UTF-8 (see report/README.md).
    QByteArray toXml() const;
    static std::optional<ReportTemplate> fromXml(const QByteArray &xml, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;
    static std::optional<ReportTemplate> load(const QString &path, QString *error = nullptr);

    bool operator==(const ReportTemplate &) const = default;

private:
    QList<Band> m_bands;
};

QString bandKindName(BandKind kind);    // "MasterData" ... (file format)
QString bandCaption(BandKind kind);     // "主数据" ... (designer)
QList<BandKind> allBandKinds();

} // namespace report
