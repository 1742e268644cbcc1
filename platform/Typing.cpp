/*
 * Ends the typing in a window in a fixed order: grid cells, date boxes, the focused box's rule,
 * then the steps registered for that window. The first refusal stops the rest and reaches the
 * caller as false. The steps sit in a child object of the window, where on_finish adds them and
 * finish finds them.
 */
#include "platform/Typing.h"

#include "platform/CellInput.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// The steps of a window, held as its child so that they go with it.
class Steps : public QObject
{
public:
    using QObject::QObject;
    QList<std::function<bool()>> steps;
};

// With make false a window without steps gives null, so finish creates no holder. Steps has no
// Q_OBJECT, hence dynamic_cast instead of qobject_cast.
Steps *steps_of(QWidget *window, bool make)
{
    for (QObject *o : window->children())
        if (auto *s = dynamic_cast<Steps *>(o))
            return s;
    return make ? new Steps(window) : nullptr;
}

// The focused box outside any grid: its rule, checked the way leaving it checks.
bool focused_box_passes(QWidget *window)
{
    auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!box || !window->isAncestorOf(box) || !cell_input::rule_of(box))
        return true;
    QString error;
    if (cell_input::box_text_valid(box, &error))
        return true;
    // The box may be gone once the message returns; the pointer is then null and the focus stays
    // put.
    QPointer<QLineEdit> back = box;
    msg::information(window, QStringLiteral("提示"), error);
    if (back) {
        back->setFocus();
        back->selectAll();
    }
    return false;
}

} // namespace

namespace typing {

bool finish(QWidget *window)
{
    if (!window)
        return true;
    for (DataGrid *g : window->findChildren<DataGrid *>())
        if (!g->commitTyping())
            return false;
    if (!DateEdit::confirmAll(window) || !focused_box_passes(window))
        return false;
    // Steps run in the order they were added, after the typed values passed.
    if (Steps *s = steps_of(window, false))
        for (const auto &step : std::as_const(s->steps))
            if (!step())
                return false;
    return true;
}

void on_finish(QWidget *window, std::function<bool()> step)
{
    steps_of(window, true)->steps << std::move(step);
}

} // namespace typing
