#pragma once

#include "report/PreparedReport.h"

#include <QFont>
#include <QHash>

class QPainter;
class QPrinter;

namespace report {

// Text is laid out and drawn in hundredths of a millimetre with fonts of a
// fixed pixel size, so measurements do not depend on the device: the
// preview, the printer and a PDF file break lines at the same places.
inline constexpr double kTextPadX = 0.6; // mm inside a text object
inline constexpr double kTextPadY = 0.3;

QFont makeFont(const FontDesc &desc);
// Height in mm that the text needs in a box of the given width (padding included).
double textHeightMm(const QString &text, const FontDesc &font, double widthMm, bool wordWrap);
int textFlags(Qt::Alignment alignment, bool wordWrap);
// The font a text is drawn with in its box: its own, or a smaller size of it
// when the text would not fit otherwise (a line or a word wider than the box,
// lines taller than it), so no figure is ever cut off.
FontDesc fittedFont(const QString &text, const FontDesc &font, const QSizeF &boxMm, bool wordWrap);

// Paints one page; the painter's coordinates must be millimetres from the
// paper's top-left corner (see paintPageScaled).
void paintItem(QPainter &p, const PageItem &item);
void paintPage(QPainter &p, const PreparedPage &page);
// Scales the painter so the page fills a device of pxPerMm pixels per millimetre.
void paintPageScaled(QPainter &p, const PreparedPage &page, double pxPerMm);

bool writePdf(const PreparedReport &report, const QString &path, QString *error = nullptr);
// The ToUnicode corrections writePdf applies: code the PDF writer files a
// drawn character's glyph under -> the character drawn (four upper-case hex
// digits each). Empty when every drawn character keeps its own code.
QHash<QByteArray, QByteArray> pdfTextFixes(const PreparedReport &report);
// Prints every page on the printer as it is set up (no dialog).
bool printReport(const PreparedReport &report, QPrinter &printer, QString *error = nullptr);

} // namespace report
