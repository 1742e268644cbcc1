#include "database/RecordVersion.h"

#include "database/Connection.h"
#include "database/Engine.h"

#include <QSqlQuery>

namespace db {

const QStringList &versioned_tables()
{
    static const QStringList tables = {
        // document headers
        QStringLiteral("jxc_cg_yd_zhu"), QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("jxc_cg_th_zhu"),
        QStringLiteral("jxc_xs_bj_zhu"), QStringLiteral("jxc_xs_yd_zhu"), QStringLiteral("jxc_xs_ck_zhu"),
        QStringLiteral("jxc_xs_th_zhu"), QStringLiteral("jxc_kc_db_zhu"), QStringLiteral("jxc_kc_pd_zhu"),
        QStringLiteral("jxc_cg_yy_zhu"), QStringLiteral("jxc_xs_ss_zhu"), QStringLiteral("jxc_cg_yf_zhu"),
        QStringLiteral("jxc_xs_ys_zhu"), QStringLiteral("a_bank_zhu"), QStringLiteral("a_qtsr_zhu"),
        QStringLiteral("a_fykz_zhu"),
        // master records
        QStringLiteral("zl_hp"), QStringLiteral("zl_qy_gys"), QStringLiteral("zl_qy_kehu"), QStringLiteral("zl_yg"),
        QStringLiteral("zl_ck"), QStringLiteral("zl_zhanghu"), QStringLiteral("zl_tv"), QStringLiteral("zl_qt_km"),
        QStringLiteral("zl_h_km"),
    };
    return tables;
}

namespace {

bool has_version(Connection &c, const QString &table)
{
    QSqlQuery q = c.exec(c.engine().columnTypesSql(), {table});
    while (q.next())
        if (q.value(0).toString().compare(QLatin1String("ver"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void upgrade_record_versions(Connection &c)
{
    // The last table of the list is the marker: the columns are added in one
    // unit, in list order, so a set that has it has them all.
    const QStringList &tables = versioned_tables();
    if (has_version(c, tables.last()))
        return;
    try {
        c.runUnit([&] {
            for (const QString &t : tables)
                if (!has_version(c, t))
                    c.execute(QStringLiteral("alter table %1 add column ver integer not null default 0").arg(t));
        });
    } catch (const DbError &) {
        // Another workstation upgrading the same set at the same moment
        // wins; the set is as it should be then.
        if (!has_version(c, tables.last()))
            throw;
    }
}

qint64 read_version(Connection &c, const QString &table, const QString &keyColumn, const QVariant &key)
{
    const QVariant v = c.scalar(QStringLiteral("select ver from %1 where %2=?").arg(table, keyColumn), {key});
    return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

qint64 claim_version(Connection &c, const QString &table, const QString &keyColumn, const QVariant &key,
                     qint64 version, const QString &changedText, const QString &deletedText)
{
    const int n = c.execute(QStringLiteral("update %1 set ver=ver+1 where %2=? and ver=?").arg(table, keyColumn),
                            {key, version});
    if (n == 1)
        return version + 1;
    const bool deleted = !c.hasRows(QStringLiteral("select 1 from %1 where %2=?").arg(table, keyColumn), {key});
    throw StaleRecord(deleted ? deletedText : changedText, deleted);
}

} // namespace db
