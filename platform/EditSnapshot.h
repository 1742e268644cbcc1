#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The texts of a window's header boxes as they were loaded or saved: a
// command that saves first (approval, cash settlement, printing) asks
// `changed()` to know whether the header shown differs from the one stored.
// Watches every line edit, combo box and date box inside the containers
// given, except read-only ones (numbers, names the database fills in).
class EditSnapshot
{
public:
    void watch(const QList<QWidget *> &containers);
    void take();   // the present texts are the stored ones
    bool changed() const;

private:
    QStringList texts() const;
    QList<QPointer<QWidget>> m_boxes;
    QStringList m_taken;
};
