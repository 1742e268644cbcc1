#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The borderless progress window of the long operations. Its steps are a
// sign of life, not a measure of the work.
class TFrmprogress : public QWidget
{
    Q_OBJECT
public:
    TFrmprogress(const QString &text, int maximum, QWidget *parent = nullptr);

    void stepIt(int times = 1);
    int position() const;

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};
