#include "platform/StatusLine.h"

#include <QHelpEvent>
#include <QToolTip>

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("Panel_err"));
    setStyleSheet(QStringLiteral("color:red;font-weight:bold;padding:3px"));
    setMinimumHeight(22);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The editor keeps its width; the text takes the lines it needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

bool StatusLine::event(QEvent *e)
{
    // The tip is the text as it is now (set without a signal to follow).
    if (e->type() == QEvent::ToolTip) {
        if (text().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(e);
}
