// The shipped column layouts (set/*.ini of the installation folder) against
// the demonstration set: every shown column whose field holds one of the
// kinds below is at least as wide as the widest value of that field in the
// demonstration data, measured in the grid's font with the cell's margins.
// So a window shows a document number whole ("XC202612130001"), a date with
// its time, an automatic batch number, a partner's, goods' or operator's name.
#include "support/TestInstall.h"

#include "platform/DataGrid.h"

#include <QDir>
#include <QFontMetrics>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTest>

namespace {

// The kinds of value the layouts must show whole, and the fields holding them.
struct Kind
{
    const char *what;
    QStringList fields;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> k {
        { "单号", { "dh", "old_dh", "yw_dh" } },
        { "日期（有时间的带时间）", { "rq", "shrq", "fk_rq", "jh_rq", "old_rq" } },
        { "自动批号", { "picino" } },
        { "往来单位", { "k_name" } },
        { "货品名称", { "h_name" } },
        { "操作员", { "username", "shname" } },
        { "仓库", { "ck_name", "ckm_name", "ck_name_m" } },
    };
    return k;
}

struct Column
{
    QString file, field, title, visible;
    int width = -1;
};

// set/<name>.ini: one section per grid column (FieldName, Title, Width, Visible).
QList<Column> readLayout(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Column> out;
    Column c;
    auto flush = [&] {
        if (!c.field.isEmpty())
            out << c;
        c = Column { QFileInfo(path).fileName() };
    };
    flush();
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            flush();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("FieldName"))
            c.field = value.toLower();
        else if (key == QLatin1String("Title"))
            c.title = value;
        else if (key == QLatin1String("Width"))
            c.width = value.toInt();
        else if (key == QLatin1String("Visible"))
            c.visible = value;
    }
    flush();
    return out;
}

} // namespace

class TstShippedLayouts : public QObject
{
    Q_OBJECT
private slots:
    void columnsHoldTheirWidestValues();
};

void TstShippedLayouts::columnsHoldTheirWidestValues()
{
    zqsetup::InstallOptions o;
    o.demoData = true;
    testdb::Installation inst(o);
    auto c = inst.connect(inst.options().dbName);

    // The widest value of each field over every table and view of the set
    // that has a column of that name, in the grid's font.
    DataGrid grid;
    const QFontMetrics fm(grid.font());
    // The cell's text margins (the style's focus-frame margin and one pixel,
    // each side) and the grid line.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    QHash<QString, QString> kindOf; // field -> what it holds
    for (const Kind &k : kinds())
        for (const QString &f : k.fields)
            kindOf.insert(f, QString::fromUtf8(k.what));
    QHash<QString, QString> widest;
    QHash<QString, QString> where;
    QStringList sources;
    {
        QSqlQuery q = c->exec(QStringLiteral(
            "select name from sqlite_master where type in ('table','view') and name not like 'sqlite%' order by name"));
        while (q.next())
            sources << q.value(0).toString();
    }
    for (const QString &t : sources) {
        QStringList columns;
        {
            QSqlQuery q = c->exec(QStringLiteral("select * from %1 limit 0").arg(t));
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                if (kindOf.contains(r.fieldName(i).toLower()))
                    columns << r.fieldName(i);
        }
        for (const QString &col : columns) {
            QSqlQuery q = c->exec(QStringLiteral("select distinct %1 from %2 where %1 is not null").arg(col, t));
            while (q.next()) {
                const QString v = q.value(0).toString();
                const QString key = col.toLower();
                if (fm.horizontalAdvance(v) > fm.horizontalAdvance(widest.value(key))) {
                    widest[key] = v;
                    where[key] = t;
                }
            }
        }
    }
    // The demonstration set holds each kind (else the check would prove nothing).
    for (const char *f : { "dh", "rq", "picino", "k_name", "h_name", "username", "ck_name" })
        QVERIFY2(!widest.value(QString::fromLatin1(f)).isEmpty(), f);
    QVERIFY2(widest.value(QStringLiteral("rq")).contains(QLatin1Char(':')), qPrintable(widest.value(QStringLiteral("rq"))));

    const QString setDir = QDir(inst.dir()).filePath(QStringLiteral("set"));
    const QStringList files = QDir(setDir).entryList({ QStringLiteral("*.ini") }, QDir::Files, QDir::Name);
    QVERIFY(files.size() > 50);
    QStringList narrow;
    int checked = 0;
    for (const QString &file : files)
        for (const Column &col : readLayout(QDir(setDir).filePath(file))) {
            if (col.visible != QStringLiteral("是") || !widest.contains(col.field))
                continue;
            const QString value = widest.value(col.field);
            const int need = fm.horizontalAdvance(value) + margins;
            ++checked;
            if (col.width < need)
                narrow << QStringLiteral("%1 %2（%3，%8）: %4 < %5 for \"%6\" (%7)")
                              .arg(file, col.title, col.field)
                              .arg(col.width)
                              .arg(need)
                              .arg(value, where.value(col.field), kindOf.value(col.field));
        }
    QVERIFY(checked > 100);
    for (const QString &n : std::as_const(narrow))
        qWarning("narrow: %s", qPrintable(n)); // each one: a test message is cut at its length limit
    QVERIFY2(narrow.isEmpty(), qPrintable(QStringLiteral("%1 columns too narrow, first: %2").arg(narrow.size()).arg(narrow.value(0))));
}

QTEST_MAIN(TstShippedLayouts)
#include "tst_shipped_layouts.moc"
