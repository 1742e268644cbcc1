// What each command of the transfer and the stock-taking does with a
// document of a closed period (bit_jz = 1): which ones the editor refuses
// with the closed-period box, which ones the database refuses, and which
// ones go through. The operator clicks the tool buttons.
#include "DocTestSupport.h"

using namespace familytest;
using namespace whstest;

namespace {

const QString kClosed = QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");

} // namespace

class TestDocStockClosedPeriod : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void commandsOnAClosedDocument_data();
    void commandsOnAClosedDocument();

private:
    // A stored document of one line of A001 (approved when asked), shown in its editor.
    StockDocEditor *storedDocument(const QString &cls, bool approved);
    DocCase m_case;
};

void TestDocStockClosedPeriod::initTestCase()
{
    m_case.start(100);
}

void TestDocStockClosedPeriod::cleanupTestCase()
{
    m_case.stop();
}

void TestDocStockClosedPeriod::cleanup()
{
    close_windows();
}

StockDocEditor *TestDocStockClosedPeriod::storedDocument(const QString &cls, bool approved)
{
    const DocWindow dw = document_window(cls);
    auto *e = open_from_menu<StockDocEditor>(QLatin1String(dw.menu), cls);
    if (!e)
        return nullptr;
    if (cls == QLatin1String("Tfrm_jxc_kc_db_zhu")) {
        transfer_header(e);
        add_transfer_line(e, QStringLiteral("A001"), 2, 5);
    } else {
        e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
        e->combox_ckid->setEditText(QStringLiteral("总仓"));
        count_line(e, QStringLiteral("A001"), 100, 98, 5);
    }
    if (!e->Action_saveExecute())
        return nullptr;
    if (approved) {
        m_case.log->setAnswers(QStringLiteral("yes"));
        if (!e->Action_enExecute())
            return nullptr;
    }
    return e;
}

void TestDocStockClosedPeriod::commandsOnAClosedDocument_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("approved"); // the document is approved before its period closes
    QTest::addColumn<QString>("command"); // the tool button clicked
    QTest::addColumn<QStringList>("messages"); // boxes shown, in order (questions answered Yes)
    QTest::addColumn<QString>("status"); // Panel_err afterwards (null: not looked at)
    QTest::addColumn<int>("storedLines"); // lines of the document in the database afterwards
    QTest::addColumn<int>("shownLines"); // lines in the grid afterwards
    QTest::addColumn<int>("approvedAfter"); // bit_en in the database afterwards

    const QString db = QStringLiteral("Tfrm_jxc_kc_db_zhu"), pd = QStringLiteral("Tfrm_jxc_kc_pd_zhu");
    const QString del = QStringLiteral("真的要删除吗？删除数据将不能恢复");
    // The window's failure text, then the database's reason.
    const QString failed = QStringLiteral("保存失败（原因：") + kClosed + QStringLiteral("）");
    // The transfer: approval and deletion are refused by the editor; the
    // save reaches the database, which refuses it; row commands are free.
    QTest::newRow("transfer save") << db << false << "tb_save" << QStringList() << failed << 1 << 1 << 0;
    QTest::newRow("transfer approve") << db << false << "tb_bit_en" << QStringList { kClosed } << QString() << 1 << 1 << 0;
    QTest::newRow("transfer delete") << db << false << "tb_del" << QStringList { kClosed } << QString() << 1 << 1 << 0;
    QTest::newRow("transfer add row") << db << false << "tb_addrow" << QStringList() << QString() << 1 << 2 << 0;
    QTest::newRow("transfer delete row") << db << false << "tb_delrow" << QStringList() << QString() << 1 << 0 << 0;
    // The stock-taking: approval and unapproval are refused by the editor;
    // deletion asks, and the database refuses it; the save as the transfer's.
    QTest::newRow("stock-taking save") << pd << false << "tb_save" << QStringList() << failed << 1 << 1 << 0;
    QTest::newRow("stock-taking approve") << pd << false << "tb_bit_en" << QStringList { kClosed } << QString() << 1 << 1 << 0;
    QTest::newRow("stock-taking unapprove") << pd << true << "tb_bit_shf" << QStringList { kClosed } << QString() << 1 << 1 << 1;
    QTest::newRow("stock-taking delete") << pd << false << "tb_del" << QStringList { del, kClosed } << QString() << 1 << 1 << 0;
    QTest::newRow("stock-taking add row") << pd << false << "tb_addrow" << QStringList() << QString() << 1 << 2 << 0;
    QTest::newRow("stock-taking delete row") << pd << false << "tb_delrow" << QStringList() << QString() << 1 << 0 << 0;
}

void TestDocStockClosedPeriod::commandsOnAClosedDocument()
{
    QFETCH(QString, cls);
    QFETCH(bool, approved);
    QFETCH(QString, command);
    QFETCH(QStringList, messages);
    QFETCH(QString, status);
    QFETCH(int, storedLines);
    QFETCH(int, shownLines);
    QFETCH(int, approvedAfter);
    StockDocEditor *e = storedDocument(cls, approved);
    QVERIFY(e);
    const QString dh = e->edit_dh->text();
    QVERIFY(!dh.isEmpty());
    const QString header = e->desc().header();
    m_case.p->c().execute(QStringLiteral("update %1 set bit_jz=1 where dh=?").arg(header), { dh });

    e->Panel_err->clear();
    click_cell(e->DBGridEh1, 0, 1);
    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    auto *b = e->findChild<QToolButton *>(command);
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);

    QCOMPARE(m_case.log->texts(), messages);
    if (!status.isNull())
        QCOMPARE(e->Panel_err->text(), status);
    QCOMPARE(e->edit_dh->text(), dh);
    QCOMPARE(e->lines()->rowCount(), shownLines);
    QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(e->desc().lines()), { dh }).toInt(),
        storedLines);
    QCOMPARE(m_case.p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(header), { dh }).toInt(), approvedAfter);
    QCOMPARE(e->bit_en, approvedAfter);
}

QTEST_MAIN(TestDocStockClosedPeriod)
#include "tst_doc_stock_closed_period.moc"
