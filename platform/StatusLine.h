#pragma once

#include <QLabel>

// The status line of an editor (Panel_err): a command's result or refusal,
// red. A long text (a lost connection's advice, a refusal with its reason)
// wraps onto more lines instead of being cut at the window's edge, can be
// selected and copied, and its pointer tip shows it whole.
class StatusLine : public QLabel
{
public:
    explicit StatusLine(QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
};
