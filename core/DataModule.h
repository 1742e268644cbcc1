#pragma once

#include "database/Connection.h"
#include "database/Dataset.h"

#include <QObject>

// Declares a named query of a data module: a db::Dataset member whose
// object name is the member's name, owned by the module.
#define ZQ_DATASET(name)                                                                                               \
    db::Dataset name                                                                                                   \
    {                                                                                                                  \
        QStringLiteral(#name), this                                                                                    \
    }

// Base of the data modules: a container of named queries that all work on
// the account-set connection DM->adoc_main (except TDM::adoq_dataset).
class DataModule : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A query of this module by its name (for generic code such as families
    // that name their datasets in a table), or nullptr.
    db::Dataset *dataset(const QString &name) const;

protected:
    // Points every query of the module at the connection.
    void attachAll(db::Connection *c);
};
