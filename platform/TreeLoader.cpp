/*
 * Fills a tree widget from a query's rows and draws the small icons its nodes can use. load_tree()
 * makes one pass over the rows, finding each parent in a shared ID index that it fills as it goes,
 * so a parent's row has to come before its children's. The same index answers node_for_id()
 * afterwards. Icons come from the shared image list, so set_image_list() has to run before a load
 * for its nodes to show them.
 */
#include "platform/TreeLoader.h"

#include "database/Dataset.h"
#include "database/DbError.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTreeWidget>

namespace tree_loader {
namespace {
QMap<int, QIcon> &images()
{
    static QMap<int, QIcon> m;
    return m;
}
// Shared by every tree: it describes the tree loaded last.
QHash<QString, QTreeWidgetItem *> &nodeIndex()
{
    static QHash<QString, QTreeWidgetItem *> h;
    return h;
}
} // namespace

void set_image_list(const QMap<int, QIcon> &m) { images() = m; }

namespace {

QPixmap canvas()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap folder(bool open)
{
    // The half-pixel coordinates centre the one-pixel pen on whole pixels, which keeps straight
    // edges sharp under antialiasing.
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(0x9a, 0x6b, 0x12);
    p.setPen(QPen(edge, 1));
    // Tab and back.
    p.setBrush(QColor(0xe8, 0xb8, 0x3a));
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5), QPointF(14.5, 13.5),
                             QPointF(1.5, 13.5)}));
    p.setBrush(QColor(0xf7, 0xd3, 0x6b));
    if (open)
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13, 13.5), QPointF(1.5, 13.5)}));
    else
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    return pm;
}

QPixmap document(bool inUse)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = inUse ? QColor(0x3c, 0x5a, 0x8c) : QColor(0x9a, 0x9a, 0x9a);
    p.setPen(QPen(edge, 1));
    p.setBrush(inUse ? QColor(Qt::white) : QColor(0xe6, 0xe6, 0xe6));
    p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)}));
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
    p.setPen(QPen(inUse ? QColor(0x6f, 0x8f, 0xc4) : QColor(0xb4, 0xb4, 0xb4), 1));
    for (double y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(5, y), QPointF(11, y));
    return pm;
}

} // namespace

QMap<int, QIcon> default_image_list()
{
    return {{40, QIcon(folder(false))}, {47, QIcon(document(true))}, {57, QIcon(document(false))}, {33, QIcon(folder(true))}};
}

// Gives null for an ID that the last load did not meet.
QTreeWidgetItem *node_for_id(const QString &id) { return nodeIndex().value(id); }

} // namespace tree_loader

void load_tree(db::Dataset *query, const QString &sql, QTreeWidget *tree, const QVariantList &binds)
{
    using namespace tree_loader;
    auto &index = nodeIndex();
    // The index goes before the tree is cleared, because clearing deletes the nodes it points to.
    index.clear();
    tree->setUpdatesEnabled(false);
    QSignalBlocker block(tree);
    tree->clear();
    // On failure, updates are switched back on by hand and signals by the blocker's destructor;
    // the tree and the index are left empty.
    try {
        query->close();
        query->open(sql, binds);
        query->fetchAll();
    } catch (...) {
        tree->setUpdatesEnabled(true);
        throw;
    }
    const int fId = query->fieldIndex(QStringLiteral("ID"));
    const int fPid = query->fieldIndex(QStringLiteral("PID"));
    const int fCaption = query->fieldIndex(QStringLiteral("caption"));
    const int fEn = query->fieldIndex(QStringLiteral("bit_en"));
    for (const auto &[f, name] : {std::pair{fId, "ID"}, {fPid, "PID"}, {fCaption, "caption"}, {fEn, "bit_en"}})
        if (f < 0) {
            tree->setUpdatesEnabled(true);
            throw db::DbError(QStringLiteral("%1: field '%2' not found").arg(query->objectName(), QLatin1String(name)), sql);
        }
    for (int r = 0; r < query->rowCount(); ++r) {
        const QString id = query->value(r, fId).toString();
        const QString pidText = query->value(r, fPid).toString();
        const bool inUse = query->value(r, fEn).toInt() == 1;
        // A PID of 0, empty or not a number makes a root. Otherwise the lookup uses the PID's
        // text, so it must be spelled exactly like the parent's ID: "07" does not find "7", and
        // the row becomes a root.
        QTreeWidgetItem *parent = pidText.toLongLong() != 0 ? index.value(pidText) : nullptr;
        auto *node = new QTreeWidgetItem;
        int image = 40;
        if (parent) {
            // Inserting at 0 reverses siblings: rows A, B, C under one parent show as C, B, A.
            parent->insertChild(0, node);
            image = inUse ? 47 : 57;
        } else {
            tree->addTopLevelItem(node);
            image = inUse ? 40 : 57;
        }
        node->setText(0, query->value(r, fCaption).toString());
        // This is a row number in query, so it holds only as long as query keeps this result.
        node->setData(0, RowRole, r);
        node->setData(0, IdRole, id);
        node->setData(0, ImageRole, image);
        node->setData(0, SelectedImageRole, 33);
        // Without an icon for this index the node shows none, but its image roles are set all the
        // same.
        if (images().contains(image)) {
            QIcon icon = images().value(image);
            // The selected image replaces the node's own while selected.
            if (images().contains(33) && image != 33) {
                // Qt picks the pixmap by the item's state, so one icon carrying both modes changes
                // with the selection and needs no handler.
                QIcon both;
                for (const QSize &size : icon.availableSizes())
                    both.addPixmap(icon.pixmap(size), QIcon::Normal);
                for (const QSize &size : images().value(33).availableSizes())
                    both.addPixmap(images().value(33).pixmap(size), QIcon::Selected);
                // If neither icon lists any sizes nothing was added, and the node keeps its plain
                // icon.
                if (!both.isNull())
                    icon = both;
            }
            node->setIcon(0, icon);
        }
        // Should an ID come twice, both nodes stay in the tree, but later children and
        // node_for_id() go to the newer one.
        index.insert(id, node);
    }
    tree->setUpdatesEnabled(true);
    // Signals were held back while clearing and filling; they must be on again before the first
    // node is selected. An empty result selects nothing and leaves the focus where it was.
    block.unblock();
    if (tree->topLevelItemCount() > 0) {
        // Selecting the first node must reach the caller's change handler.
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->setFocus();
    }
}
