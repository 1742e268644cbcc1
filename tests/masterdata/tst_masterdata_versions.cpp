// Two dialogs on one master record (or a record deleted by another
// workstation): the second save is refused with the reason, the first
// one's change stays, and the refused dialog shows what is stored (empty
// for a deleted record). A sample of the record dialogs and the subject
// editors, on the demonstration set; names typed, 保存 clicked.
#include "MasterFixture.h"

#include "masterdata/RecordDialog.h"
#include "masterdata/SubjectForms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace mdtest;

namespace {

struct Member
{
    const char *editor;
    const char *table;
    const char *nameColumn;
    const char *insert; // a record of the test's own, '?' = its name, %1 a serial for its code
};

const Member kMembers[] = {
    { "Tfrm_zl_qy_gys_edit", "zl_qy_gys", "k_name", "insert into zl_qy_gys(k_code, k_name) values ('V%1', ?)" },
    { "Tfrm_zl_qy_kehu_edit", "zl_qy_kehu", "k_name", "insert into zl_qy_kehu(k_code, k_name) values ('W%1', ?)" },
    { "Tfrm_zl_zhanghu_edit", "zl_zhanghu", "name", "insert into zl_zhanghu(name, kind, je) values (?, '银行类', 0)" },
};

// The dialog's name box, its save button, and the record it shows.
QLineEdit *name_box(QWidget *d, const Member &m)
{
    const QString column = QString::fromLatin1(m.nameColumn);
    if (auto *r = qobject_cast<RecordDialog *>(d))
        return qobject_cast<QLineEdit *>(r->field(column));
    return qobject_cast<QLineEdit *>(static_cast<SubjectEditForm *>(d)->fieldWidget(column));
}

QPushButton *save_button(QWidget *d)
{
    if (auto *r = qobject_cast<RecordDialog *>(d))
        return r->BitBtn1;
    return static_cast<SubjectEditForm *>(d)->btn_save;
}

QString record_of(QWidget *d)
{
    if (auto *r = qobject_cast<RecordDialog *>(d))
        return r->recordId();
    return static_cast<SubjectEditForm *>(d)->recordId();
}

void open_record(QWidget *d, const QString &id)
{
    if (auto *r = qobject_cast<RecordDialog *>(d))
        r->openRecord(id);
    else
        static_cast<SubjectEditForm *>(d)->openRecord(id);
    // Look-up boxes a record of the test's own leaves empty take their first entry.
    for (QComboBox *b : d->findChildren<QComboBox *>())
        if (b->objectName().startsWith(QLatin1String("combox_")) && b->currentText().isEmpty() && b->count() > 0)
            b->setCurrentIndex(0);
}

void type_name(QLineEdit *box, const QString &keys)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, keys);
}

} // namespace

class TestMasterdataVersions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void secondSaveRefused_data();
    void secondSaveRefused();

private:
    QWidget *openEditor(const QString &cls)
    {
        auto *w = show_form<QWidget>(cls, nullptr);
        if (w)
            QApplication::setActiveWindow(w->window());
        return w;
    }
    QString storedName(const Member &m, const QString &id)
    {
        return m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(QLatin1String(m.nameColumn), QLatin1String(m.table)),
                              { id.toLongLong() })
            .toString();
    }

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
    QList<QPointer<QWidget>> m_detached;
};

void TestMasterdataVersions::initTestCase()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    QVERIFY(m_prog->ok);
}

void TestMasterdataVersions::cleanupTestCase()
{
    m_prog.reset();
    m_log.reset();
}

void TestMasterdataVersions::cleanup()
{
    for (const QPointer<QWidget> &w : std::as_const(m_detached)) {
        if (!w)
            continue;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            delete sub;
        else
            delete w.data();
    }
    m_detached.clear();
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMasterdataVersions::secondSaveRefused_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("deleteFirst"); // another workstation deletes it instead
    for (int i = 0; i < int(std::size(kMembers)); ++i) {
        QTest::addRow("%s save/save", kMembers[i].table) << i << false;
        QTest::addRow("%s delete/save", kMembers[i].table) << i << true;
    }
}

void TestMasterdataVersions::secondSaveRefused()
{
    QFETCH(int, member);
    QFETCH(bool, deleteFirst);
    const Member &m = kMembers[member];
    const QString cls = QString::fromLatin1(m.editor);
    static int serial = 0;
    m_prog->db().execute(QString::fromUtf8(m.insert).arg(++serial), { QStringLiteral("版本记录") });
    const QString id = m_prog->scalar(QStringLiteral("select max(autoid) from %1").arg(QLatin1String(m.table))).toString();

    // Two dialogs read the record.
    QWidget *d1 = openEditor(cls);
    QVERIFY(d1);
    open_record(d1, id);
    m_detached << d1;
    FormRegistry::instance().remove(cls);
    register_masterdata_forms();
    QWidget *d2 = openEditor(cls);
    QVERIFY(d2 && d2 != d1);
    open_record(d2, id);
    QCOMPARE(name_box(d2, m)->text(), QStringLiteral("版本记录"));

    // The first one saves, or another workstation deletes the record.
    m_log->setAnswers(QStringLiteral("yes"));
    if (deleteFirst) {
        auto other = m_prog->inst->connect(m_prog->db().databaseName());
        other->execute(QStringLiteral("delete from %1 where autoid=?").arg(QLatin1String(m.table)), { id.toLongLong() });
    } else {
        QApplication::setActiveWindow(d1->window());
        type_name(name_box(d1, m), QStringLiteral("A"));
        QTest::mouseClick(save_button(d1), Qt::LeftButton);
        QTRY_COMPARE(storedName(m, id), QStringLiteral("版本记录A"));
    }

    // The second one, still showing the record as it read it.
    m_log->clear();
    QApplication::setActiveWindow(d2->window());
    type_name(name_box(d2, m), QStringLiteral("B"));
    QTest::mouseClick(save_button(d2), Qt::LeftButton);
    const QString told = deleteFirst ? QStringLiteral("另一操作员已删除了这条资料") : QStringLiteral("另一操作员已修改了这条资料");
    QTRY_VERIFY2(m_log->texts().join(QLatin1Char('\n')).contains(told), qPrintable(m_log->texts().join(QLatin1Char('\n'))));
    QVERIFY(!m_log->texts().join(QLatin1Char('\n')).contains(QStringLiteral("保存成功")));

    if (deleteFirst) {
        // Not made again under another id; the dialog is empty.
        QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from %1 where autoid=? or %2=?")
                                    .arg(QLatin1String(m.table), QLatin1String(m.nameColumn)),
                                { id.toLongLong(), QStringLiteral("版本记录B") })
                     .toInt(),
                 0);
        QCOMPARE(record_of(d2), QStringLiteral("0"));
        QCOMPARE(name_box(d2, m)->text(), QString());
        return;
    }
    QCOMPARE(storedName(m, id), QStringLiteral("版本记录A"));
    QCOMPARE(record_of(d2), id);
    QCOMPARE(name_box(d2, m)->text(), QStringLiteral("版本记录A"));

    // Showing the stored record, the dialog saves again.
    m_log->clear();
    type_name(name_box(d2, m), QStringLiteral("C"));
    QTest::mouseClick(save_button(d2), Qt::LeftButton);
    QTRY_COMPARE(storedName(m, id), QStringLiteral("版本记录AC"));
}

QTEST_MAIN(TestMasterdataVersions)
#include "tst_masterdata_versions.moc"
