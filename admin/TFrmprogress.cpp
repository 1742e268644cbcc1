/*
 * Shows a small fixed-size window as soon as it is constructed, centred when there is a primary
 * screen. Painting is forced directly, so the window and its bar stay current while the caller
 * works without returning to the event loop.
 */
#include "admin/TFrmprogress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFrmprogress::TFrmprogress(const QString &text, int maximum, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFrmprogress"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *l = new QVBoxLayout(this);
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    l->addWidget(m_label);
    l->addWidget(m_bar);
    setFixedSize(360, 80);
    setStyleSheet(QStringLiteral("TFrmprogress{background:#f4f7fc;border:1px solid #7090c0;}"));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    repaint();
}

void TFrmprogress::stepIt(int times)
{
    // QProgressBar ignores values above its maximum, so an overshoot is capped: at 8 of 10,
    // stepIt(5) sets 10 instead of leaving 8.
    m_bar->setValue(qMin(m_bar->maximum(), m_bar->value() + times));
    m_bar->repaint();
}

int TFrmprogress::position() const
{
    return m_bar->value();
}
