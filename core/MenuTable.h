#pragma once

#include <QList>
#include <QString>

// The main window's menu as one table: groups, then items in menu order.
// An item opens its window class through show_form after writing its log
// text, unless its command says otherwise.
enum class MenuCommand {
    Open, // write_log, then show_form
    OpenLogAfter, // show_form, then write_log (系统日志)
    OpenNoLog, // show_form only (hidden 自定义报表)
    NewAccountSet,
    PrinterSetup,
    Exit,
    Help,
    WebPage,
    About,
    None, // hidden items without a command
};

struct MenuGroup
{
    const char *name; // object name, e.g. "m_9103"
    const char *parent; // "" for a top-level group
    const char *caption;
    bool visible;
};

struct MenuItem
{
    const char *name; // object name, e.g. "m_910301"
    const char *group; // object name of its group
    const char *caption;
    const char *logText; // "" when the item writes no log row
    const char *formClass; // "" for the special commands
    MenuCommand command;
    bool visible;
};

const QList<MenuGroup> &menu_groups();
const QList<MenuItem> &menu_items();
const MenuItem *find_menu_item(const QString &name);

// The text an item shows as its status tip while its window is not available.
QString menu_unavailable_tip();
