#include "platform/TreeLoader.h"

#include "database/Dataset.h"
#include "database/DbError.h"

#include <QHash>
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

QTreeWidgetItem *node_for_id(const QString &id) { return nodeIndex().value(id); }

} // namespace tree_loader

void load_tree(db::Dataset *query, const QString &sql, QTreeWidget *tree, const QVariantList &binds)
{
    using namespace tree_loader;
    auto &index = nodeIndex();
    index.clear();
    tree->setUpdatesEnabled(false);
    QSignalBlocker block(tree);
    tree->clear();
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
        QTreeWidgetItem *parent = pidText.toLongLong() != 0 ? index.value(pidText) : nullptr;
        auto *node = new QTreeWidgetItem;
        int image = 40;
        if (parent) {
            parent->insertChild(0, node);
            image = inUse ? 47 : 57;
        } else {
            tree->addTopLevelItem(node);
            image = inUse ? 40 : 57;
        }
        node->setText(0, query->value(r, fCaption).toString());
        node->setData(0, RowRole, r);
        node->setData(0, IdRole, id);
        node->setData(0, ImageRole, image);
        node->setData(0, SelectedImageRole, 33);
        if (images().contains(image))
            node->setIcon(0, images().value(image));
        index.insert(id, node);
    }
    tree->setUpdatesEnabled(true);
    block.unblock();
    if (tree->topLevelItemCount() > 0) {
        // Selecting the first node must reach the caller's change handler.
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->setFocus();
    }
}
