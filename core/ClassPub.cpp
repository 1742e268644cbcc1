/*
 * Runs short SQL statements for the windows and turns their results into text, codes, dates, list
 * items or messages. A look-up takes the dataset from pub(), closes it, opens its statement and
 * reads the first row; firstRowField() and asText() settle what a missing row, a null or a
 * whole-number double becomes. The data modules must exist first, since pub() reaches the dataset
 * through DM. charge_marked_months(), confirm_exec() and toggle_bit_en() deal with a db::DbError
 * of their statements themselves instead of passing it on.
 */
#include "core/ClassPub.h"

#include "common/ChineseText.h"
#include "core/Action.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/RecordVersion.h"
#include "database/procedures/StockLedger.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace {

// A call made while the data modules do not exist ends in a db::DbError here instead of a null
// dereference.
db::Dataset &pub()
{
    if (!DM)
        throw db::DbError(QStringLiteral("数据模块尚未创建"));
    return DM->adoq_pub;
}

// No row gives a null value, while a field the result lacks throws. The row test comes first, so
// an empty result never reaches the field check.
QVariant firstRowField(db::Dataset &ds, const QString &field)
{
    if (ds.isEmpty())
        return QVariant();
    if (ds.fieldIndex(field) < 0)
        throw db::DbError(QStringLiteral("%1: 找不到字段 '%2'").arg(ds.objectName(), field));
    return ds.value(0, field);
}

QString asText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    // Whole doubles are written as integers: 12.0 becomes "12" and 1e15 becomes
    // "1000000000000000", where the 'g' format would give "1e+15". Other doubles keep up to 15
    // significant digits, so 0.1 + 0.2 reads "0.3".
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

struct HostInfo
{
    QString name;
    QString ip;
};

// Looked up once per run: a name resolution may take its time.
const HostInfo &hostInfo()
{
    // The lambda runs at the first call and its result stays for the run, so a later change of
    // address is not seen. The address comes from the resolved name, else from an interface that
    // is not loopback, else it is the fixed one, which ends up as "127.0.0.1.".
    static const HostInfo info = [] {
        HostInfo h;
        h.name = QHostInfo::localHostName();
        if (h.name.isEmpty())
            h.name = QStringLiteral("localhost");
        QString address;
        const QHostInfo resolved = QHostInfo::fromName(h.name);
        for (const QHostAddress &a : resolved.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a.toString();
                break;
            }
        }
        if (address.isEmpty()) {
            for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
                if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                    address = a.toString();
                    break;
                }
            }
        }
        if (address.isEmpty())
            address = QStringLiteral("127.0.0.1");
        // The log has always kept the address with a trailing period.
        h.ip = address + QLatin1Char('.');
        return h;
    }();
    return info;
}

} // namespace

QString query_value(const QString &sql, const QVariantList &binds)
{
    db::Dataset &q = pub();
    q.close();
    q.open(sql, binds);
    return asText(firstRowField(q, QStringLiteral("zhi")));
}

void charge_marked_months()
{
    if (!DM)
        return;
    // A failed charge must not stop the window's own read, so a db::DbError ends here in the
    // program's log.
    try {
        accountdb::settle_monthly(DM->adoc_main);
    } catch (const db::DbError &e) {
        qWarning("months of monthly-average goods left marked, not charged before a read: %s", qPrintable(e.text()));
    }
}

// Tests the value of the field, not the presence of a row: a count that comes back as 0 gives
// false, and so do a null and an empty result.
bool has_rows(const QString &sql, const QVariantList &binds)
{
    db::Dataset &q = pub();
    q.close();
    q.open(sql, binds);
    return firstRowField(q, QStringLiteral("rows")).toInt() > 0;
}

void fill_combo(QComboBox *box, const QString &sql, const QVariantList &binds)
{
    db::Dataset &q = pub();
    q.close();
    q.open(sql, binds);
    // Cleared only after the statement has opened: a failing one throws with the old items still
    // in the box.
    box->clear();
    box->setEditText(QString());
    q.fetchAll();
    if (q.rowCount() > 0 && q.fieldIndex(QStringLiteral("name")) < 0)
        throw db::DbError(QStringLiteral("%1: 找不到字段 'name'").arg(q.objectName()));
    // A "code" field is the record's code where the name shows none: a look-up box finds the item by it.
    const int code = q.fieldIndex(QStringLiteral("code"));
    // The box was emptied above, so item r belongs to row r and setItemData() can use the row's
    // index.
    for (int r = 0; r < q.rowCount(); ++r) {
        box->addItem(q.value(r, QStringLiteral("name")).toString());
        if (code >= 0)
            box->setItemData(r, q.value(r, code).toString(), lookup::CodeRole);
    }
    // Qt makes the first item added to an empty box the current one; this leaves nothing chosen.
    box->setCurrentIndex(-1);
}

// A "No" and a success both return normally, so the caller cannot tell them apart. The statement
// runs on ADOQ_pub1, which leaves the rows a caller still reads in adoq_pub alone.
void confirm_exec(const QString &sql, const QVariantList &binds)
{
    if (msg::show(nullptr, QStringLiteral("提示信息"), QStringLiteral("真的要执行此操作吗？"), msg::Icon::Question,
            msg::Buttons::YesNo, msg::Answer::Yes)
        != msg::Answer::Yes)
        return;
    try {
        DM->ADOQ_pub1.close();
        DM->ADOQ_pub1.exec(sql, binds);
    } catch (const db::DbError &e) {
        msg::error(nullptr, QStringLiteral("提示"), msg::with_reason(QStringLiteral("执行失败！"), e.text()));
        throw SilentAbort();
    }
    msg::information(nullptr, QStringLiteral("提示"), QStringLiteral("执行成功！"));
}

void toggle_bit_en(db::Dataset &ds, const QString &table, db::RowVersions *versions)
{
    // The table name is part of the statement's structure, never input.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(table).hasMatch())
        throw db::DbError(QStringLiteral("无效的表名: %1").arg(table));
    // Key and name are copied before the question and before the scratch dataset is reused; the
    // update then works on this row's autoid.
    const QVariant autoid = ds.field(QStringLiteral("autoid"));
    const QString name = ds.field(QStringLiteral("name")).toString();
    // Null and "0" both count as off, so such a row is switched on.
    const bool switchOn = asText(ds.field(QStringLiteral("bit_en"))) != QLatin1String("1");
    const QString question = switchOn ? QStringLiteral("确定要使用:") + name + QStringLiteral("吗?")
                                      : QStringLiteral("确定要停用:") + name + QStringLiteral("吗?");
    if (msg::show(
            nullptr, QStringLiteral("提示信息"), question, msg::Icon::Question, msg::Buttons::YesNo, msg::Answer::Yes)
        != msg::Answer::Yes)
        return;
    const QString sql = QStringLiteral("update ") + table + QStringLiteral(" set bit_en=")
        + (switchOn ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(" where autoid=?");
    try {
        db::Transaction t(DM->adoc_main);
        // The claim and the update share one transaction: if either throws, commit() is not
        // reached. Without versions the 0 is only a filler and is not used.
        const qint64 claimed = versions ? versions->claim(DM->adoc_main, autoid) : 0;
        db::Dataset &q = pub();
        q.close();
        q.exec(sql, { autoid });
        t.commit();
        // The claimed version is kept only after the commit, so the list does not take over a
        // version from an update that failed.
        if (versions)
            versions->keep(autoid, claimed);
    } catch (const db::StaleRecord &e) {
        // A stale row is reported with its own reason and without the failure caption; the update
        // has not run.
        msg::information(nullptr, QStringLiteral("提示"), e.text());
        return;
    } catch (const db::DbError &e) {
        msg::error(nullptr, QStringLiteral("提示"), msg::with_reason(QStringLiteral("设置失败！"), e.text()));
        return;
    }
    msg::information(nullptr, QStringLiteral("提示"), QStringLiteral("设置成功！"));
}

QString next_code(const QString &sql, const QString &kind, const QVariantList &binds)
{
    db::Dataset &q = pub();
    q.close();
    q.open(sql, binds);
    // No row, a null and blank text all come out empty here and start the numbering.
    const QString maxcode = asText(firstRowField(q, QStringLiteral("maxcode"))).trimmed();
    if (maxcode.isEmpty())
        return kind == QLatin1String("4") ? QStringLiteral("1001") : QStringLiteral("001");
    bool ok = false;
    qlonglong n = maxcode.toLongLong(&ok);
    if (!ok) {
        // Text such as "12.0" is no integer but still a number: it is read as a double, cut to 12
        // and gives "013". Text that is no number at all throws.
        const double d = maxcode.toDouble(&ok);
        if (!ok)
            throw db::DbError(QStringLiteral("'%1' 不是有效的整数值").arg(maxcode));
        n = qlonglong(d);
    }
    // Leading zeros are lost in the number and put back up to three digits: "007" gives 8 and then
    // "008", "099" gives "100", and "1001" gives "1002".
    QString code = QString::number(n + 1);
    if (code.size() == 1)
        code.prepend(QStringLiteral("00"));
    else if (code.size() == 2)
        code.prepend(QLatin1Char('0'));
    return code;
}

QDateTime server_date_minus(const QString &days)
{
    bool ok = false;
    // Checked before the query, so text that is no number throws without touching adoq_pub.
    const double d = days.trimmed().toDouble(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("'%1' 不是有效的数值").arg(days));
    db::Dataset &q = pub();
    q.close();
    // The server's clock, the arithmetic here: getdate() is text on both engines.
    q.open(QStringLiteral("select getdate()"));
    const QVariant v = q.isEmpty() ? QVariant() : q.value(0, 0);
    // The variant's own conversion is tried first, then the explicit pattern. An empty result
    // fails both and throws.
    QDateTime now = v.toDateTime();
    if (!now.isValid())
        now = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!now.isValid())
        throw db::DbError(QStringLiteral("'%1' 不是有效的日期时间").arg(v.toString()));
    // Days may have a fraction or a sign: "1.5" goes back 129600 seconds, "-1" goes forward one
    // day.
    return now.addSecs(qint64(-d * 86400.0));
}

// The workstation's clock, which may differ from the server's that server_date_minus() reads.
QDateTime local_now()
{
    return QDateTime::currentDateTime();
}

QString period_year()
{
    db::Dataset &q = pub();
    q.close();
    q.open(QStringLiteral("select nian from csys_qijian where bit_en=1 "));
    // Read by position, so the column's name does not matter. An open period whose year is null
    // also falls through to the server's year.
    const QString v = q.isEmpty() ? QString() : asText(q.value(0, 0));
    if (!v.isEmpty())
        return v;
    q.close();
    q.open(QStringLiteral("select year(getdate()) nian "));
    return q.isEmpty() ? QString() : asText(q.value(0, 0));
}

// Works like period_year() but asks on its own, so year and month come from two separate reads.
QString period_month()
{
    db::Dataset &q = pub();
    q.close();
    q.open(QStringLiteral("select yue from csys_qijian where bit_en=1 "));
    const QString v = q.isEmpty() ? QString() : asText(q.value(0, 0));
    if (!v.isEmpty())
        return v;
    q.close();
    q.open(QStringLiteral("select month(getdate())"));
    return q.isEmpty() ? QString() : asText(q.value(0, 0));
}

QString local_host_name()
{
    return hostInfo().name;
}

QString local_host_ip()
{
    return hostInfo().ip;
}

void write_log(
    const QString &usercode, const QString &username, const QString &host, const QString &ip, const QString &text)
{
    db::Dataset &q = pub();
    q.close();
    // The values follow the column list, where ip stands before computer, although the parameters
    // take host before ip.
    q.exec(QStringLiteral("insert into csys_log(usercode,username,ip,computer,neirong) values(?,?,?,?,?)"),
        { usercode, username, ip, host, text });
}

void write_log(const QString &text)
{
    // Uses the login globals as they are now; before a login the operator's code and name are
    // empty. Like the other helpers it reuses adoq_pub.
    write_log(cur_usercode, cur_username, local_host_name(), local_host_ip(), text);
}

QString money_to_capital_checked(double amount, QWidget *parent)
{
    bool tooLarge = false;
    // The flag, not the text, decides whether the message appears.
    const QString text = money_to_capital(amount, &tooLarge);
    if (tooLarge)
        msg::information(parent, money_too_large_caption(), money_too_large_text());
    return text;
}
