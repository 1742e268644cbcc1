#pragma once

#include <QIcon>
#include <QMap>
#include <QString>
#include <QVariantList>

namespace db { class Dataset; }
class QTreeWidget;
class QTreeWidgetItem;

// Code trees (outlets, goods categories, areas, income and expense
// categories) shown as a tree view. Rows supply ID (text), PID (0 for a
// root), caption and bit_en; ordered by code, every parent comes before its
// children. Children are inserted as the first child of their parent, so
// siblings show in the reverse order of the rows; roots keep the row order.
namespace tree_loader {

// Item data of each node.
enum Role {
    RowRole = Qt::UserRole + 1,   // row of the query the node came from (its bookmark)
    IdRole,                       // text of ID
    ImageRole,                    // image index: 40 root in use, 47 child in use, 57 not in use
    SelectedImageRole,            // 33
};

// Icons of the image indexes (the main window's image list); nodes get the
// icon of their image index when one is set, with the icon of index 33
// shown while the node is selected.
void set_image_list(const QMap<int, QIcon> &images);

// The trees' small image list, drawn: 40 folder (a root in use), 47
// document (a child in use), 57 greyed document (not in use), 33 open
// folder (the selected node).
QMap<int, QIcon> default_image_list();

// The node index of the tree loaded last: ID text -> node.
QTreeWidgetItem *node_for_id(const QString &id);

} // namespace tree_loader

// Replaces the tree's content by the rows of sql run on query; selects and
// focuses the first node (which sends the tree's current-item signal).
// A row whose parent was not loaded before it becomes a root rather than
// being lost. A failing statement throws db::DbError; a missing field too.
void load_tree(db::Dataset *query, const QString &sql, QTreeWidget *tree, const QVariantList &binds = {});
