/*
 * Reaches a module's queries as its direct QObject children, which ZQ_DATASET makes them by
 * passing this as parent.
 */
#include "core/DataModule.h"

db::Dataset *DataModule::dataset(const QString &name) const
{
    return findChild<db::Dataset *>(name, Qt::FindDirectChildrenOnly);
}

void DataModule::attachAll(db::Connection *c)
{
    const auto sets = findChildren<db::Dataset *>(QString(), Qt::FindDirectChildrenOnly);
    for (db::Dataset *ds : sets)
        ds->setConnection(c);
}
