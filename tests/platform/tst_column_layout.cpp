// Column-layout files set/<name>.ini and the column-settings dialog: the
// file is written from the grid when missing and applied by index after
// each query; the dialog is filled from the file (or the grid), refuses a
// width that is not a whole number, rewrites the file and re-runs the owner.
#include "common/IniFile.h"
#include "platform/ColumnLayout.h"
#include "platform/ColumnSettingsDialog.h"
#include "platform/DataGrid.h"
#include "GridTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

std::unique_ptr<db::Dataset> staff()
{
    return gridtest::buffer({QStringLiteral("y_code"), QStringLiteral("y_name"), QStringLiteral("y_tel")},
                            {{QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("123")}},
                            QStringLiteral("adoq_zl_yg"));
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The owner of the sample: a staff list whose show step re-runs its query
// and applies the layout.
struct StaffList
{
    std::unique_ptr<db::Dataset> ds = staff();
    DataGrid grid;
    int shows = 0;
    StaffList() { grid.setDataset(ds.get()); }
    void Action_showExecute()
    {
        ++shows;
        ds->setFieldNames(ds->fieldNames()); // the same query again
        column_layout::apply(&grid, QStringLiteral("zl_yg"));
    }
};

} // namespace

// A member of the dialog family: its differences only.
class Tfrm_zl_yg_set : public ColumnSettingsDialog
{
public:
    explicit Tfrm_zl_yg_set(StaffList *owner, int forced = -1)
        : ColumnSettingsDialog(nullptr), m_owner(owner), m_forced(forced) {}

protected:
    DataGrid *ownerGrid() const override { return &m_owner->grid; }
    QString layoutName() const override { return QStringLiteral("zl_yg"); }
    void rerunOwner() override { m_owner->Action_showExecute(); }
    int forcedVisibleColumn() const override { return m_forced; }

private:
    StaffList *m_owner;
    int m_forced;
};

class TstColumnLayout : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_sandbox = std::make_unique<gridtest::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void writtenWhenMissing();
    void appliedByIndex_data();
    void appliedByIndex();
    void faultyFileKeepsWhatItCannotRead();
    void dialogFilledFromGridWhenFileMissing();
    void dialogSaveRewritesAndReruns();
    void dialogRefusesWidthThatIsNotWhole();
    void dialogSavesCellBeingTyped();

private:
    std::unique_ptr<gridtest::Sandbox> m_sandbox;
};

void TstColumnLayout::writtenWhenMissing()
{
    StaffList list;
    list.grid.setColumnTitle(1, QStringLiteral("姓名"));
    list.grid.setColumnWidth(1, 120);
    // The set folder does not exist yet: it is made.
    QCOMPARE(column_layout::apply(&list.grid, QStringLiteral("zl_yg")), column_layout::Result::Written);
    const QString path = m_sandbox->filePath(QStringLiteral("set/zl_yg.ini"));
    QCOMPARE(column_layout::path(QStringLiteral("set\\zl_yg.ini")), path);
    IniFile ini(path);
    QCOMPARE(ini.sections(), (QStringList{QStringLiteral("columns0"), QStringLiteral("columns1"), QStringLiteral("columns2")}));
    QCOMPARE(ini.value(QStringLiteral("columns1"), QStringLiteral("FieldName")), QStringLiteral("y_name"));
    QCOMPARE(ini.value(QStringLiteral("columns1"), QStringLiteral("Title")), QStringLiteral("y_name"));
    QCOMPARE(ini.value(QStringLiteral("columns1"), QStringLiteral("Width")), QStringLiteral("120"));
    QCOMPARE(ini.value(QStringLiteral("columns1"), QStringLiteral("Visible")), QStringLiteral("是"));
    // The grid keeps its own titles on that first showing.
    QCOMPARE(list.grid.columnTitle(1), QStringLiteral("姓名"));
    // From the next showing on, the file's.
    QCOMPARE(column_layout::apply(&list.grid, QStringLiteral("zl_yg")), column_layout::Result::Applied);
    QCOMPARE(list.grid.columnTitle(1), QStringLiteral("y_name"));
}

void TstColumnLayout::appliedByIndex_data()
{
    QTest::addColumn<QString>("visible");
    QTest::addColumn<bool>("shown");
    QTest::newRow("是") << QStringLiteral("是") << true;
    QTest::newRow("否") << QStringLiteral("否") << false;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("是 with blanks") << QStringLiteral(" 是 ") << true; // blanks around a value are not part of it
}

void TstColumnLayout::appliedByIndex()
{
    QFETCH(QString, visible);
    QFETCH(bool, shown);
    StaffList list;
    QDir().mkpath(m_sandbox->filePath(QStringLiteral("set")));
    // Key names in any case; a section beyond the grid's columns is ignored;
    // column 2 is rebound to another field.
    const QString text = QStringLiteral("[COLUMNS0]\r\nfieldname=y_code\r\ntitle=编码\r\nwidth=50\r\nvisible=是\r\n"
                                        "[columns1]\r\nFieldName=y_name\r\nTitle=姓名|全名\r\nWidth=99\r\nVisible=%1\r\n"
                                        "[columns2]\r\nFieldName=y_code\r\nTitle=再显编码\r\nWidth=30\r\nVisible=是\r\n"
                                        "[columns7]\r\nFieldName=x\r\nTitle=x\r\nWidth=1\r\nVisible=是\r\n")
                             .arg(visible);
    writeFile(m_sandbox->filePath(QStringLiteral("set/zl_yg.ini")), text.toUtf8());
    QCOMPARE(column_layout::apply(&list.grid, QStringLiteral("zl_yg")), column_layout::Result::Applied);
    QCOMPARE(list.grid.columnTitle(0), QStringLiteral("编码"));
    QCOMPARE(list.grid.columnWidth(0), 50);
    QCOMPARE(list.grid.columnTitle(1), QStringLiteral("姓名|全名"));
    QCOMPARE(list.grid.layoutWidth(1), 99);
    QCOMPARE(list.grid.isColumnVisible(1), shown);
    QCOMPARE(list.grid.columnFieldName(2), QStringLiteral("y_code"));
    QCOMPARE(list.grid.gridModel()->text(0, 2), QStringLiteral("001"));
    QCOMPARE(list.grid.columnCount(), 3);
}

void TstColumnLayout::faultyFileKeepsWhatItCannotRead()
{
    StaffList list;
    list.grid.setColumnWidth(0, 77);
    list.grid.setColumnWidth(2, 66);
    QDir().mkpath(m_sandbox->filePath(QStringLiteral("set")));
    // A width that is no whole number, a missing width, a missing section;
    // the file is in the older GBK code page.
    const QString text = QStringLiteral("[columns0]\r\nFieldName=y_code\r\nTitle=编码\r\nWidth=12.5\r\nVisible=是\r\n"
                                        "[columns1]\r\nFieldName=\r\nTitle=姓名\r\nVisible=是\r\n");
    QStringEncoder gbk("GB18030");
    writeFile(m_sandbox->filePath(QStringLiteral("set/zl_yg.ini")), QByteArray(gbk.encode(text)));
    QCOMPARE(column_layout::apply(&list.grid, QStringLiteral("zl_yg")), column_layout::Result::Applied);
    QCOMPARE(list.grid.columnWidth(0), 77);
    QCOMPARE(list.grid.columnTitle(0), QStringLiteral("编码"));
    QCOMPARE(list.grid.columnTitle(1), QStringLiteral("姓名"));
    QCOMPARE(list.grid.columnFieldName(1), QStringLiteral("y_name"));
    // Column 2 has no section: left as it was.
    QCOMPARE(list.grid.columnTitle(2), QStringLiteral("y_tel"));
    QCOMPARE(list.grid.columnWidth(2), 66);
    QVERIFY(list.grid.isColumnVisible(2));
}

void TstColumnLayout::dialogFilledFromGridWhenFileMissing()
{
    StaffList list;
    list.grid.setColumnTitle(1, QStringLiteral("\u2191姓名"));
    list.grid.setColumnWidth(1, 140);
    list.grid.setColumnVisible(2, false);
    Tfrm_zl_yg_set dlg(&list);
    dlg.show();
    QTableWidget *sg = dlg.findChild<QTableWidget *>(QStringLiteral("StringGrid1"));
    QVERIFY(sg);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("列设置"));
    QCOMPARE(sg->rowCount(), 3);
    QCOMPARE(sg->horizontalHeaderItem(1)->text(), QStringLiteral("标题名称"));
    QCOMPARE(sg->item(1, 0)->text(), QStringLiteral("y_name"));
    QCOMPARE(sg->item(1, 1)->text(), QStringLiteral("姓名"));
    QCOMPARE(sg->item(1, 2)->text(), QStringLiteral("140"));
    QCOMPARE(sg->item(1, 3)->text(), QStringLiteral("是"));
    QCOMPARE(sg->item(2, 3)->text(), QStringLiteral("否"));
    QVERIFY(sg->isColumnHidden(0)); // field names travel unseen
}

void TstColumnLayout::dialogSaveRewritesAndReruns()
{
    StaffList list;
    list.Action_showExecute(); // writes the file
    QCOMPARE(list.shows, 1);
    Tfrm_zl_yg_set dlg(&list, 2);
    dlg.show();
    QTableWidget *sg = dlg.stringGrid();
    QCOMPARE(sg->item(0, 1)->text(), QStringLiteral("y_code"));
    sg->item(0, 1)->setText(QStringLiteral("编码"));
    sg->item(0, 2)->setText(QStringLiteral(" 60 "));
    sg->item(1, 3)->setText(QStringLiteral("否"));
    sg->item(2, 3)->setText(QStringLiteral("否")); // the forced column stays shown
    auto *saveButton = dlg.findChild<QToolButton *>(QStringLiteral("ToolButton3"));
    QVERIFY(saveButton);
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QCOMPARE(m_sandbox->messageTexts(), QStringList{QStringLiteral("设置成功。")});
    QCOMPARE(list.shows, 2);
    QCOMPARE(list.grid.columnTitle(0), QStringLiteral("编码"));
    QCOMPARE(list.grid.layoutWidth(0), 60);
    QVERIFY(!list.grid.isColumnVisible(1));
    QVERIFY(list.grid.isColumnVisible(2));
    IniFile ini(column_layout::path(QStringLiteral("zl_yg")));
    QCOMPARE(ini.value(QStringLiteral("columns1"), QStringLiteral("FieldName")), QStringLiteral("y_name"));
    QCOMPARE(ini.value(QStringLiteral("columns2"), QStringLiteral("Visible")), QStringLiteral("是"));
    // The dialog stays open and can save again.
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.save());
    QCOMPARE(list.shows, 3);
    QTest::mouseClick(dlg.findChild<QToolButton *>(QStringLiteral("ToolButton4")), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
}

void TstColumnLayout::dialogRefusesWidthThatIsNotWhole()
{
    StaffList list;
    list.Action_showExecute();
    const QString path = column_layout::path(QStringLiteral("zl_yg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Tfrm_zl_yg_set dlg(&list);
    dlg.show();
    for (const QString &bad : {QStringLiteral("12.5"), QString(), QStringLiteral("宽"), QStringLiteral("-3")}) {
        dlg.stringGrid()->item(1, 2)->setText(bad);
        QVERIFY(!dlg.save());
    }
    const QStringList texts = m_sandbox->messageTexts();
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.first(), QStringLiteral("第2行的宽度“12.5”不是整数，请重新录入。"));
    QCOMPARE(dlg.stringGrid()->currentRow(), 1);
    QCOMPARE(list.shows, 1);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstColumnLayout::dialogSavesCellBeingTyped()
{
    StaffList list;
    list.Action_showExecute();
    Tfrm_zl_yg_set dlg(&list);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableWidget *sg = dlg.stringGrid();
    // The operator types a width and clicks 保存 without leaving the cell.
    sg->setFocus();
    sg->setCurrentCell(1, 2); // arriving in the cell opens no editor: the arrows move on
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::keyClick(sg, Qt::Key_7); // the first key typed opens it over the cell
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_5);
    QCOMPARE(editor->text(), QStringLiteral("75"));
    QTest::mouseClick(dlg.findChild<QToolButton *>(QStringLiteral("ToolButton3")), Qt::LeftButton);
    QCOMPARE(IniFile(column_layout::path(QStringLiteral("zl_yg"))).value(QStringLiteral("columns1"), QStringLiteral("Width")), QStringLiteral("75"));
    QCOMPARE(list.grid.layoutWidth(1), 75);
}

QTEST_MAIN(TstColumnLayout)
#include "tst_column_layout.moc"
