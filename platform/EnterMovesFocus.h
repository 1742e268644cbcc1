#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Enter moves the focus to the next control of a window in reading order,
// the way Tab takes (platform/FocusWay); Enter in the last box of a window
// with a default button (确定, 保存) presses that button. A window creates one with itself as the argument, once. Not
// touched: grids and their cell editors (they give Enter their own
// meaning), multi-line text boxes, buttons (Enter presses them), and every
// widget a window marks with EnterMovesFocus::exclude() because it handles
// Enter (or an arrow key) itself.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    explicit EnterMovesFocus(QWidget *window);
    ~EnterMovesFocus() override;

    static void exclude(QWidget *w, bool excluded = true);
    // Enter passes over `w` and everything in it (a group of option buttons
    // that is not part of a window's Enter order); Tab still stops there.
    static void skip(QWidget *w, bool skipped = true);
    // Moves the focus from `from` to the next stop of the window (or presses
    // its default button after the last box); what it went to, or null.
    static QWidget *focusNext(QWidget *window, QWidget *from);
    // Enter in `box` (the last box of a dialog) clicks `button` (its default
    // button, 保存 or 确定) instead of moving on; a disabled button is not
    // clicked. `box` is excluded from the window's Enter moves.
    static void clickOnEnter(QWidget *box, QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
