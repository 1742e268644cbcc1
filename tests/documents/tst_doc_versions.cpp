// Two windows on one account set, every document kind: the window that
// writes second, still showing the document as it was read, is refused with
// the reason, nothing of the first write is lost, and the refused window
// then shows what is stored (an empty window for a deleted document).
// Commands are clicked on the tool bars; the stored rows are read by the
// test's own statements.
#include "DocTestSupport.h"

#include "database/RecordVersion.h"
#include "documents/goods/CashSettleDialog.h"
#include "settlement/PrepaymentLists.h"
#include "settlement/family/PrepaymentDialog.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>

using namespace familytest;

namespace {

QString header_of(const QString &cls)
{
    return cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
}

QString lines_of(const QString &cls)
{
    return cls.mid(5, cls.size() - 9) + QStringLiteral("_mx");
}

DocumentEditor *editor_of(QWidget *w)
{
    return qobject_cast<DocumentEditor *>(w);
}

// A memo typed at the end of 摘要, as a clerk corrects it.
void type_memo(DocumentEditor *e, const QString &keys)
{
    QTest::mouseClick(e->Edit_zhaiyao, Qt::LeftButton);
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_End);
    QTest::keyClicks(e->Edit_zhaiyao, keys);
}

} // namespace

class TestDocVersions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void secondWriteRefused_data();
    void secondWriteRefused();
    void prepaymentSaveRefused_data();
    void prepaymentSaveRefused();
    void cashRefused_data();
    void cashRefused();

private:
    // The window of `cls` open now becomes a window of its own, and the
    // menu item opens a second one on the next click.
    QWidget *detach(const QString &cls);
    QString stored(const QString &cls, const QString &dh, const QString &column)
    {
        return m_case.p->scalar(QStringLiteral("select %1 from %2 where dh=?").arg(column, header_of(cls)), { dh })
            .toString();
    }
    int lineCount(const QString &cls, const QString &dh)
    {
        if (document_window(cls).header) // the bank document has no lines
            return 0;
        return m_case.p->scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(lines_of(cls)), { dh }).toInt();
    }

    DocCase m_case;
    QList<QPointer<QWidget>> m_detached;
};

void TestDocVersions::initTestCase()
{
    m_case.start(1000);
}

void TestDocVersions::cleanupTestCase()
{
    m_case.stop();
}

void TestDocVersions::cleanup()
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
    close_windows();
}

QWidget *TestDocVersions::detach(const QString &cls)
{
    QWidget *w = FormRegistry::instance().instanceOf(cls);
    m_detached << w;
    FormRegistry::instance().remove(cls);
    register_purchasing_forms();
    register_sales_forms();
    register_warehouse_forms();
    register_settlement_forms();
    return w;
}

void TestDocVersions::secondWriteRefused_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("first"); // what the first window does
    QTest::addColumn<QString>("second"); // what the second one then tries
    const QList<QPair<const char *, const char *>> cases = {
        { "save", "save" },
        { "save", "approve" },
        { "approve", "save" },
        { "unapprove", "unapprove" },
        { "delete", "save" },
        { "save", "delete" },
    };
    for (const DocWindow &w : document_windows()) {
        if (w.family == Family::OpeningStock) // a list with an entry dialog, no document editor
            continue;
        for (const auto &c : cases)
            QTest::addRow("%s %s/%s", w.name, c.first, c.second)
                << QString::fromLatin1(w.cls) << QString::fromLatin1(c.first) << QString::fromLatin1(c.second);
    }
}

void TestDocVersions::secondWriteRefused()
{
    QFETCH(QString, cls);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString menu = QLatin1String(document_window(cls).menu);
    QWidget *w1 = open_from_menu(menu, cls);
    QVERIFY(w1);
    DocumentEditor *e1 = editor_of(w1);
    const QString dh = save_document(*m_case.p, w1, cls, 1);
    QVERIFY(!dh.isEmpty());
    if (first == QLatin1String("unapprove")) {
        if (!e1->isCommandVisible(e1->tb_bit_shf))
            QSKIP("the window offers no 反审核");
        m_case.log->setAnswers(QStringLiteral("yes"));
        QTest::mouseClick(e1->tb_bit_en, Qt::LeftButton);
        QTRY_COMPARE(stored(cls, dh, QStringLiteral("bit_en")), QStringLiteral("1"));
    }

    // The second window reads the document as it is now.
    detach(cls);
    QWidget *w2 = open_from_menu(menu, cls);
    QVERIFY(w2 && w2 != w1);
    DocumentEditor *e2 = editor_of(w2);
    e2->edit_dh->setText(dh);
    e2->Action_showExecute();
    QCOMPARE(e2->bit_en, first == QLatin1String("unapprove") ? 1 : 0);

    // The first window writes.
    m_case.log->setAnswers(QStringLiteral("yes"));
    QApplication::setActiveWindow(w1->window());
    if (first == QLatin1String("save")) {
        type_memo(e1, QStringLiteral("A"));
        QTest::mouseClick(e1->tb_save, Qt::LeftButton);
        QTRY_COMPARE(e1->Panel_err->text(), QStringLiteral("保存成功"));
    } else if (first == QLatin1String("approve")) {
        QTest::mouseClick(e1->tb_bit_en, Qt::LeftButton);
        QTRY_COMPARE(stored(cls, dh, QStringLiteral("bit_en")), QStringLiteral("1"));
    } else if (first == QLatin1String("unapprove")) {
        QTest::mouseClick(e1->tb_bit_shf, Qt::LeftButton);
        QTRY_COMPARE(stored(cls, dh, QStringLiteral("bit_en")), QStringLiteral("0"));
    } else if (first == QLatin1String("delete")) {
        // Another workstation deletes it through the same layer (both
        // windows here would share the data module's line set).
        auto other = m_case.p->prog->connect(DM->adoc_main.databaseName());
        other->runUnit([&] {
            db::claim_version(*other, header_of(cls), QStringLiteral("dh"), dh, 0, QString(), QString());
            other->call(header_of(cls) + QStringLiteral("_del"), { dh });
        });
        QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(header_of(cls)), { dh }).toInt(), 0);
    }
    const QString memo = first == QLatin1String("delete") ? QString() : stored(cls, dh, QStringLiteral("zhaiyao"));
    const QString approved = first == QLatin1String("delete") ? QString() : stored(cls, dh, QStringLiteral("bit_en"));
    const int lines = lineCount(cls, dh);

    // The second window, still showing the document as it read it.
    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    QApplication::setActiveWindow(w2->window());
    if (second == QLatin1String("save")) {
        type_memo(e2, QStringLiteral("B"));
        QTest::mouseClick(e2->tb_save, Qt::LeftButton);
    } else if (second == QLatin1String("approve")) {
        QTest::mouseClick(e2->tb_bit_en, Qt::LeftButton);
    } else if (second == QLatin1String("unapprove")) {
        QTest::mouseClick(e2->tb_bit_shf, Qt::LeftButton);
    } else if (second == QLatin1String("delete")) {
        QTest::mouseClick(e2->tb_del, Qt::LeftButton);
    }
    const bool deleted = first == QLatin1String("delete");
    const QString told = deleted ? QStringLiteral("另一操作员已删除了这张单据") : QStringLiteral("另一操作员已修改了这张单据");
    QTRY_VERIFY2(m_case.log->texts().join(QLatin1Char('\n')).contains(told),
        qPrintable(m_case.log->texts().join(QLatin1Char('\n')) + QStringLiteral(" / ") + e2->Panel_err->text()));

    // Nothing of the first write is lost, nothing of the second is stored.
    QCOMPARE(lineCount(cls, dh), lines);
    if (deleted) {
        QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(header_of(cls)), { dh }).toInt(), 0);
        // The refused window is empty, ready for a new document.
        QCOMPARE(e2->edit_dh->text(), QString());
        if (e2->lines())
            QCOMPARE(e2->lines()->rowCount(), 0);
        return;
    }
    QCOMPARE(stored(cls, dh, QStringLiteral("zhaiyao")), memo);
    QCOMPARE(stored(cls, dh, QStringLiteral("bit_en")), approved);
    // The refused window shows what is stored.
    QCOMPARE(e2->edit_dh->text(), dh);
    QCOMPARE(e2->Edit_zhaiyao->text(), memo);
    QCOMPARE(QString::number(e2->bit_en), approved);
    if (e2->lines())
        QCOMPARE(e2->lines()->rowCount(), lines);
    QVERIFY(!e2->hasUnsavedChanges());
    QVERIFY(e2->Panel_err->text().contains(told));

    // Now it shows the stored document, the window's next write goes through.
    if (approved == QLatin1String("0")) {
        type_memo(e2, QStringLiteral("C"));
        QTest::mouseClick(e2->tb_save, Qt::LeftButton);
        QTRY_COMPARE(e2->Panel_err->text(), QStringLiteral("保存成功"));
        QCOMPARE(stored(cls, dh, QStringLiteral("zhaiyao")), memo + QStringLiteral("C"));
    }
}

void TestDocVersions::prepaymentSaveRefused_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("partner");
    QTest::newRow("prepayment") << "Tfrm_jxc_cg_yf_zhu" << "S01-华东五金";
    QTest::newRow("advance receipt") << "Tfrm_jxc_xs_ys_zhu" << "C01-城东商店";
}

// The prepayment dialog saved, the prepayment changed by another
// workstation (through the same layer), then 保存 and 审核 in the dialog:
// both refused, the stored memo shown, nothing of the dialog stored.
void TestDocVersions::prepaymentSaveRefused()
{
    QFETCH(QString, cls);
    QFETCH(QString, partner);
    auto *list = purchtest::open_editor<PrepaymentList>(cls);
    QVERIFY(list);
    const QString table = cls.mid(5);
    QString dh, afterSave, afterApprove, memoShown, approved;
    list->beforeDialog = [&](QDialog *dlg) {
        auto *d = static_cast<PrepaymentDialog *>(dlg);
        QTimer::singleShot(0, d, [&, d] {
            d->combox_kid->setEditText(partner);
            d->combox_zhid->setEditText(QStringLiteral("工行"));
            d->combox_fsid->setEditText(QStringLiteral("转账"));
            d->Edit_je->setText(QStringLiteral("300"));
            d->Edit_zhaiyao->setText(QStringLiteral("mine"));
            QTest::mouseClick(d->btn_save, Qt::LeftButton);
            dh = d->Edit_dh->text();
            auto other = m_case.p->prog->connect(DM->adoc_main.databaseName());
            other->runUnit([&] {
                db::claim_version(*other, table, QStringLiteral("dh"), dh, 0, QString(), QString());
                other->execute(QStringLiteral("update %1 set zhaiyao='theirs' where dh=?").arg(table), { dh });
            });
            m_case.log->clear();
            d->Edit_zhaiyao->setText(QStringLiteral("mine again"));
            QTest::mouseClick(d->btn_save, Qt::LeftButton);
            afterSave = m_case.log->texts().join(QLatin1Char('\n'));
            memoShown = d->Edit_zhaiyao->text();
            // Showing the stored one now, it is approved as shown.
            m_case.log->setAnswers(QStringLiteral("yes"));
            QTest::mouseClick(d->btn_en, Qt::LeftButton);
            approved = m_case.p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(table), { dh }).toString();
            d->reject();
        });
    };
    list->Action_addExecute();
    QVERIFY(!dh.isEmpty());
    QVERIFY2(afterSave.contains(QStringLiteral("另一操作员已修改了这张单据")), qPrintable(afterSave));
    QCOMPARE(memoShown, QStringLiteral("theirs"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select zhaiyao from %1 where dh=?").arg(table), { dh }).toString(),
        QStringLiteral("theirs"));
    QCOMPARE(approved, QStringLiteral("1"));
}

void TestDocVersions::cashRefused_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family == Family::Goods)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

// 现款 of a saved document that another workstation changed meanwhile: the
// dialog's 确定 is refused, nothing is settled or approved, and the editor
// shows the stored document.
void TestDocVersions::cashRefused()
{
    QFETCH(QString, cls);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    auto *e = qobject_cast<GoodsDocEditor *>(w);
    QVERIFY(e);
    if (!e->isCommandVisible(e->tb_xk))
        QSKIP("no 现款 here");
    const QString dh = save_document(*m_case.p, w, cls, 1);
    QVERIFY(!dh.isEmpty());
    auto other = m_case.p->prog->connect(DM->adoc_main.databaseName());
    other->runUnit([&] {
        db::claim_version(*other, header_of(cls), QStringLiteral("dh"), dh, 0, QString(), QString());
        other->execute(QStringLiteral("update %1 set zhaiyao='theirs' where dh=?").arg(header_of(cls)), { dh });
    });

    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes,ok,ok"));
    bool ran = false;
    purchtest::on_modal([&](QDialog *d) {
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(x);
        ran = true;
        QTest::mouseClick(x->BitBtn1, Qt::LeftButton);
        QTRY_VERIFY(!d->isVisible());
    });
    QTest::mouseClick(e->tb_xk, Qt::LeftButton);
    QVERIFY(ran);
    QTRY_VERIFY2(m_case.log->texts().join(QLatin1Char('\n')).contains(QStringLiteral("另一操作员已修改了这张单据")),
        qPrintable(m_case.log->texts().join(QLatin1Char('\n'))));
    QCOMPARE(stored(cls, dh, QStringLiteral("bit_en")), QStringLiteral("0"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from jxc_cg_yy_mx where yw_dh=?"), { dh }).toInt()
            + m_case.p->scalar(QStringLiteral("select count(*) from jxc_xs_ss_mx where yw_dh=?"), { dh }).toInt(),
        0);
    QCOMPARE(e->Edit_zhaiyao->text(), QStringLiteral("theirs"));
    QCOMPARE(e->bit_en, 0);
}

QTEST_MAIN(TestDocVersions)
#include "tst_doc_versions.moc"
