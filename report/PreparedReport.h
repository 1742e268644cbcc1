#pragma once

#include "report/ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QStringList>

namespace report {

// One drawn object of a finished page, in millimetres from the paper's
// top-left corner, with its text already evaluated and formatted.
struct PageItem
{
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text;
    FontDesc font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    int frame = FrameNone;
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QImage image;
    bool operator==(const PageItem &) const = default;
};

struct PreparedPage
{
    QList<PageItem> items;
    bool operator==(const PreparedPage &) const = default;
};

// The pages of a run, ready for the preview, the printer or a PDF file.
// errors holds what stopped the run (an expression that cannot be
// evaluated); such a report has no pages.
struct PreparedReport
{
    QString title;
    QSizeF paperSizeMm;
    QList<PreparedPage> pages;
    QStringList errors;
    bool ok() const { return errors.isEmpty(); }
};

} // namespace report
