// Posting procedures of the account set, on every test server.
#include "AccountFixture.h"

#include "database/procedures/GoodsDocuments.h"

#include <QtTest>

using namespace accttest;

// Checks the posting procedures of an account set by driving them with whole documents and reading
// the tables back. A test builds its own AccountSet on the server of its data row, so nothing
// carries over from one test to the next. Documents are numbered and saved with make_document,
// approved with approve, and then unapproved, settled or deleted through procedures whose names
// are the document type plus a suffix. Two helpers judge the result: ledger_snapshot shows that a
// refused or reversed step left the stock and accounts as they were, and verify_ledger shows that
// the totals still agree with the batches.
class TestAccountProcedures : public QObject
{
    Q_OBJECT

private slots:
    void roundTripRestoresEverything_data();
    void roundTripRestoresEverything();
    // Qt Test pairs a test with the slot of the same name plus _data, calls that first and then
    // runs the test once per row it added. Renaming one without the other breaks the pair, and
    // QFETCH would find no server.
    void fifoDrawsOldestBatchAndBlocksUnapproval_data() { testdb::add_server_rows(); }
    void fifoDrawsOldestBatchAndBlocksUnapproval();
    void failedLineSaveInsideTransactionChangesNothing_data() { testdb::add_server_rows(); }
    void failedLineSaveInsideTransactionChangesNothing();
    void guardsRefuseWhatTheStateForbids_data() { testdb::add_server_rows(); }
    void guardsRefuseWhatTheStateForbids();
    void shortStockIsRefusedAndLeavesStock_data() { testdb::add_server_rows(); }
    void shortStockIsRefusedAndLeavesStock();
    void transferAndStockTakingMoveBatches_data() { testdb::add_server_rows(); }
    void transferAndStockTakingMoveBatches();
    void cashSettlementApprovesAndOpensNothing_data() { testdb::add_server_rows(); }
    void cashSettlementApprovesAndOpensNothing();
    void openingStockCanBeChangedUntilDrawn_data() { testdb::add_server_rows(); }
    void openingStockCanBeChangedUntilDrawn();
    void inventoryMethodsValueDraws_data() { testdb::add_server_rows(); }
    void inventoryMethodsValueDraws();
    void drawsReachPastTheOldestBatches_data() { testdb::add_server_rows(); }
    void drawsReachPastTheOldestBatches();
    void textsAreStoredAsTyped_data() { testdb::add_server_rows(); }
    void textsAreStoredAsTyped();
    void masterDataInUseCannotBeDeleted_data() { testdb::add_server_rows(); }
    void masterDataInUseCannotBeDeleted();
    void goodsUnitsProcedures_data() { testdb::add_server_rows(); }
    void goodsUnitsProcedures();
    void baseRowsAndCaptions_data() { testdb::add_server_rows(); }
    void baseRowsAndCaptions();
    void returnsNeverExceedTheirSource_data() { testdb::add_server_rows(); }
    void returnsNeverExceedTheirSource();
    void returnsNameOnlyApprovedSourcesThatStayWhole_data() { testdb::add_server_rows(); }
    void returnsNameOnlyApprovedSourcesThatStayWhole();
};

// Crosses the servers with the document types, one row for each pair, named by the server's label
// and the type, so a failure tells which procedure family broke on which server.
void TestAccountProcedures::roundTripRestoresEverything_data()
{
    // The server column has to be added before "base": a row's values are streamed in column
    // order, and the rows below give the server first.
    testdb::add_server_column();
    QTest::addColumn<QString>("base");
    // The values are prefixes, not table names. The test appends _zhu and _mx for the tables and
    // _save, _zhu_en, _zhu_en_f and _zhu_del for the procedures, so a type added here needs all of
    // them.
    const char *bases[] = {"jxc_cg_yd", "jxc_cg_rk", "jxc_cg_th", "jxc_xs_bj", "jxc_xs_yd", "jxc_xs_ck", "jxc_xs_th", "jxc_kc_db", "jxc_kc_pd"};
    for (const testdb::Server &s : testdb::servers())
        for (const char *b : bases)
            QTest::addRow("%s-%s", qPrintable(s.label), b) << s << QString::fromLatin1(b);
}

// Takes one document through save, approve, unapprove and delete, and requires each backward step
// to restore exactly what was there before the matching forward step. The ledger, the header
// amounts and the lines are compared as text, so a leftover batch or draw shows up as well as a
// wrong total.
void TestAccountProcedures::roundTripRestoresEverything()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, base);
    AccountSet set(server);
    db::Connection &c = set.conn();
    // The types that draw stock would be refused on an empty warehouse. 20 of G1 and 8 of G3 cover
    // the 3 and 2 drawn below, and they are posted before the snapshot so that they belong to the
    // state to return to.
    opening_stock(c, "G1", 20, 5);
    opening_stock(c, "G3", 8, 4);
    const QString before = ledger_snapshot(c);

    Line a;
    a.qty = 3;
    Line b;
    b.code = "G3";
    b.qty = -2;   // stock-taking deficit (8 on the books, 6 counted); made positive for the others below
    b.bookQty = 8;
    if (base != QLatin1String("jxc_kc_pd"))
        b.qty = 2;
    // G2 is the goods the fixture keeps out of stock. Its 50 × 10 = 500 counts in the document's
    // total but must make no batch and need no stock, though none was ever brought in.
    Line nonStock;
    nonStock.code = "G2";
    nonStock.qty = 50;
    const QString dh = make_document(c, base, {a, b, nonStock});
    const QString header = base + "_zhu";
    // 3 × 10 = 30 for G1, 2 × 10 = 20 for G3 and 500 for G2. Stock-taking enters G3 as a deficit
    // of 2, so its amount is subtracted: 510 there, 550 for the other types.
    QCOMPARE(c.scalar(QStringLiteral("select h_je from %1 where dh = ?").arg(header), {dh}).toDouble(),
             base == QLatin1String("jxc_kc_pd") ? 30.0 - 20.0 + 500.0 : 30.0 + 20.0 + 500.0);
    // The document's own totals and open amounts, and its lines.
    const QString headerSql = QStringLiteral("select h_je, t_je, zk_je, ys_je, ss_je, ws_je, dhzk_je from %1 where dh = ?").arg(header);
    // Ordered by autoid so that the two readings can be compared as text. picino is among the
    // columns, so an approval that writes a batch number into a line has to have it taken out
    // again by the unapproval.
    const QString linesSql = QStringLiteral("select hid, ckid, hkid, h_sl, h_je, picino from %1_mx where dh = ? order by autoid").arg(base);
    // Flattens the rows a query returns for this document into one string, fields separated by
    // bars. It reads the database afresh at each call, which is what lets the same two queries
    // serve before and after.
    auto rows = [&](const QString &sql) {
        QString out;
        QSqlQuery q = c.exec(sql, {dh});
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
        q.finish();
        return out;
    };
    const QString headerBefore = rows(headerSql), linesBefore = rows(linesSql);

    approve(c, base, dh);   // sends 1999-01-01 as the time (orders and quotations send a delivery date there)
    QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1 where dh = ?").arg(header), {dh}).toInt(), 1);
    const QString shrq = c.scalar(QStringLiteral("select shrq from %1 where dh = ?").arg(header), {dh}).toString();
    const QString dbNow = c.scalar("select getdate()").toString();
    // 19 characters is a full date with its time. Only the date part is compared with the
    // database's clock, since the seconds may move on between the approval and this query; a
    // stored 1999-01-01 fails here.
    QVERIFY2(shrq.size() == 19 && shrq.left(10) == dbNow.left(10), qPrintable(shrq + " / " + dbNow));
    verify_ledger(c);
    // A line names the batch it made; the goods kept out of stock made none.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1_mx M where dh = ? and picino is not null "
                                     "and not exists (select 1 from jxc_kucun K where K.picino = M.picino)").arg(base),
                      {dh}).toInt(),
             0);
    QVERIFY(c.scalar(QStringLiteral("select picino from %1_mx where dh = ? and hid = ?").arg(base), {dh, set.goods("G2")}).isNull());
    // Orders (_yd) and quotations (_bj) must leave the ledger untouched when approved, while the
    // other types must change it. Comparing the inequality with this flag checks both directions,
    // so an approval that posts nothing is caught too.
    const bool moves = !base.endsWith(QLatin1String("_yd")) && !base.endsWith(QLatin1String("_bj"));
    QCOMPARE(ledger_snapshot(c) != before, moves);

    c.call(base + "_zhu_en_f", {dh, 1, "1999-01-01 00:00:00"});
    QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1 where dh = ?").arg(header), {dh}).toInt(), 0);
    verify_ledger(c);
    // The snapshot lists batches and counts draws, so equality means the unapproval removed the
    // batches the document made and gave back what it drew, not merely that the sums came out
    // right.
    QCOMPARE(ledger_snapshot(c), before);
    QCOMPARE(rows(headerSql), headerBefore);
    QCOMPARE(rows(linesSql), linesBefore);

    // Deleting works here because the document is unapproved again; an approved one is refused, as
    // guardsRefuseWhatTheStateForbids checks. The lines must go with the header.
    c.call(base + "_zhu_del", {dh});
    QVERIFY(!c.hasRows(QStringLiteral("select 1 from %1 where dh = ?").arg(header), {dh}));
    QVERIFY(!c.hasRows(QStringLiteral("select 1 from %1_mx where dh = ?").arg(base), {dh}));
    QCOMPARE(ledger_snapshot(c), before);
}

// Two receipts of the same goods at different prices, approved in the reverse order of their
// dates, then a shipment. The draw must follow the document date, and a receipt whose batch was
// drawn from must stay approved until the shipment is taken back.
void TestAccountProcedures::fifoDrawsOldestBatchAndBlocksUnapproval()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    Line in;
    in.qty = 10;
    in.price = 5;
    const QString older = make_document(c, "jxc_cg_rk", {in}, "2026-01-05 10:00:00");
    in.price = 7;
    const QString newer = make_document(c, "jxc_cg_rk", {in}, "2026-01-06 10:00:00");
    approve(c, "jxc_cg_rk", newer);   // approved first, but dated later
    approve(c, "jxc_cg_rk", older);
    Line out;
    out.qty = 4;
    out.price = 12;
    const QString ship = make_document(c, "jxc_xs_ck", {out}, "2026-01-07 10:00:00");
    approve(c, "jxc_xs_ck", ship);

    // h_sl_c is the quantity drawn out of a batch. All 4 pieces come from the receipt of 5
    // January, though the later-dated one was approved before it.
    QCOMPARE(c.scalar("select h_sl_c from jxc_kucun where dh = ?", {older}).toDouble(), 4.0);
    QCOMPARE(c.scalar("select h_sl_c from jxc_kucun where dh = ?", {newer}).toDouble(), 0.0);
    QCOMPARE(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {ship}).toDouble(), 20.0);
    QCOMPARE(stock(c, "G1"), 16.0);
    verify_ledger(c);

    try {
        c.call("jxc_cg_rk_zhu_en_f", {older, 1, "2026-01-08 00:00:00"});
        QFAIL("unapproving a receipt already drawn from was accepted");
    } catch (const db::ProcedureError &e) {
        QCOMPARE(e.text(), QStringLiteral("本数据已经被销售，无法反审核。"));
    }
    // The guard the window runs first sees the same thing.
    QCOMPARE(c.scalar("select count(1) as zhi from jxc_kucun where h_sl_c<>0 and exists (select 1 from jxc_cg_rk_mx where "
                      "picino=jxc_kucun.picino and dh=?)",
                      {older})
                 .toInt(),
             1);
    c.call("jxc_cg_rk_zhu_en_f", {newer, 1, ""});   // untouched batch: fine
    // Taking the shipment back returns its 4 pieces to the older batch. Only then does the next
    // call, refused a moment ago, go through; swapping the two would fail.
    c.call("jxc_xs_ck_zhu_en_f", {ship, 1, ""});
    c.call("jxc_cg_rk_zhu_en_f", {older, 1, ""});
    QCOMPARE(stock(c, "G1"), 0.0);
    verify_ledger(c);
}

// Rewrites a saved document inside a transaction in which the last line fails, and requires the
// old header and lines to be back afterwards, column for column.
void TestAccountProcedures::failedLineSaveInsideTransactionChangesNothing()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    Line l1, l2;
    l2.qty = 2;
    const QString dh = make_document(c, "jxc_cg_rk", {l1, l2});
    QCOMPARE(c.scalar("select h_je from jxc_cg_rk_zhu where dh = ?", {dh}).toDouble(), 30.0);
    // Reads every column of the header and the lines, ids included, so lines that were deleted and
    // saved again would differ even if their amounts were the same.
    auto stored = [&] {
        QString out;
        for (const char *sql : {"select * from jxc_cg_rk_zhu where dh = ?", "select * from jxc_cg_rk_mx where dh = ? order by autoid"}) {
            QSqlQuery q = c.exec(QString::fromLatin1(sql), {dh});
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
            q.finish();
        }
        return out;
    };
    const QString before = stored();

    // The third line fails: refused by the procedure (no goods), or by the
    // database itself (a warehouse that does not exist).
    Line noGoods;
    noGoods.code = "NO-SUCH-GOODS";
    Line noWarehouse;
    noWarehouse.ckid = 999;
    for (const Line &bad : {noGoods, noWarehouse}) {
        // Fresh copies for each round, so the second failure starts from the same edits as the
        // first. The changed quantity, price and date would all be visible in the stored rows if
        // any of them survived.
        Line changed1 = l1, changed2 = l2;
        changed1.qty = 7;
        changed2.price = 99;
        try {
            // The transaction lives inside the try block, so a failing line destroys it before the
            // handler is entered. What stored() reads afterwards is therefore the state after the
            // uncommitted work has gone.
            db::Transaction t(c);
            // The old lines are removed first, as in make_document. This is the most harmful point
            // to stop at: without the rollback the document would keep neither its old lines nor
            // all of its new ones.
            c.execute("delete from jxc_cg_rk_mx where dh = ?", {dh});
            c.call("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", dh, changed1, "2026-02-11 09:00:00", "采购入库"));
            c.call("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", dh, changed2, "2026-02-11 09:00:00", "采购入库"));
            c.call("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", dh, bad, "2026-02-11 09:00:00", "采购入库"));
            t.commit();
            QFAIL("a bad third line was saved");
        } catch (const db::DbError &) {
        }
        QCOMPARE(stored(), before);
    }
}

// Walks one receipt through the states that forbid an operation: approved, closed, with a voucher,
// with a settlement. It compares the refusal texts where the wording matters. The state flags and
// foreign rows are written straight into the tables, so each guard is met without running the
// windows or procedures that normally set them.
void TestAccountProcedures::guardsRefuseWhatTheStateForbids()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    // Gives the text of the refusal, or an empty string when the call went through. Comparing with
    // QString() below therefore means that the call was accepted.
    auto refused = [&](const QString &proc, const QVariantList &args) {
        try {
            c.call(proc, args);
        } catch (const db::DbError &e) {
            return e.text();
        }
        return QString();
    };
    Line l;
    const QString dh = make_document(c, "jxc_cg_rk", {l});
    approve(c, "jxc_cg_rk", dh);
    // The approval time is the database's, not the one sent.
    QVERIFY(!c.scalar("select shrq from jxc_cg_rk_zhu where dh = ?", {dh}).toString().startsWith("1999"));
    QVERIFY(!c.scalar("select shrq from jxc_cg_rk_zhu where dh = ?", {dh}).toString().isEmpty());

    QCOMPARE(refused("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", dh, l, "", "采购入库")), QStringLiteral("已审核单据,不能修改,请反审核后再修改！"));
    QCOMPARE(refused("jxc_cg_rk_zhu_del", {dh}), QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
    // Approving twice, and approving or unapproving a number that does not exist, must be refused,
    // whatever the wording.
    QVERIFY(!refused("jxc_cg_rk_zhu_en", {dh, 1, "", 0}).isEmpty());
    QVERIFY(!refused("jxc_cg_rk_zhu_en", {"CR000000000", 1, "", 0}).isEmpty());
    QVERIFY(!refused("jxc_cg_rk_zhu_en_f", {"CR000000000", 1, ""}).isEmpty());
    QCOMPARE(refused("jxc_cg_rk_zhu_del", {""}), QString());   // nothing to delete: nothing happens
    QCOMPARE(refused("jxc_cg_rk_zhu_del", {"CR000000000"}), QString());
    // Neither delete call may have touched the real receipt. The count has to be taken here,
    // because the next line makes a second document.
    QCOMPARE(c.scalar("select count(*) from jxc_cg_rk_zhu").toInt(), 1);
    QVERIFY(!refused("jxc_cg_rk_zhu_en_f", {make_document(c, "jxc_cg_rk", {l}), 1, ""}).isEmpty());   // never approved

    // Closes the document by its flag. The delete and the save that were refused as approved a
    // moment ago must now give the closing message instead, so the check for closing has to come
    // before the check for approval.
    c.execute("update jxc_cg_rk_zhu set bit_jz = 1 where dh = ?", {dh});
    const QString closed = QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");
    QCOMPARE(refused("jxc_cg_rk_zhu_en_f", {dh, 1, ""}), closed);
    QCOMPARE(refused("jxc_cg_rk_zhu_del", {dh}), closed);
    QCOMPARE(refused("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", dh, l, "", "采购入库")), closed);
    QCOMPARE(c.scalar("select bit_en from jxc_cg_rk_zhu where dh = ?", {dh}).toInt(), 1);
    // A closed draft can be neither approved nor deleted nor added to.
    const QString draft = make_document(c, "jxc_cg_rk", {l});
    c.execute("update jxc_cg_rk_zhu set bit_jz = 1 where dh = ?", {draft});
    const QString ledger = ledger_snapshot(c);
    QCOMPARE(refused("jxc_cg_rk_zhu_en", {draft, 1, "", 0}), closed);
    QCOMPARE(refused("jxc_cg_rk_zhu_xk", {draft, "", "202601", 1, 1, 1, 1, 1, 1, 1, "0", "10", "10", "0"}), closed);
    QCOMPARE(refused("jxc_cg_rk_zhu_del", {draft}), closed);
    QCOMPARE(refused("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", draft, l, "", "采购入库")), closed);
    // Still the single line the draft was made with: the refused save added none, and the refused
    // delete removed none.
    QCOMPARE(c.scalar("select count(*) from jxc_cg_rk_mx where dh = ?", {draft}).toInt(), 1);
    QCOMPARE(ledger_snapshot(c), ledger);

    // Vouchers and settlements block unapproval.
    c.execute("update jxc_cg_rk_zhu set bit_jz = 0 where dh = ?", {dh});
    // A voucher that merely names the document in yw_dh is enough to block it. The closing flag
    // was cleared just before, as its message would otherwise come first.
    c.execute("insert into cpz_zhu(dh, yw_dh) values ('PZ1', ?)", {dh});
    QCOMPARE(refused("jxc_cg_rk_zhu_en_f", {dh, 1, ""}), QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。"));
    // The voucher goes before the settlement is tried, so that the next refusal can only come from
    // the settlement line.
    c.execute("delete from cpz_zhu");
    c.execute("insert into jxc_cg_yy_zhu(dh, rq, kid) values ('YY1', '2026-01-01', 1)");
    c.execute("insert into jxc_cg_yy_mx(dh, yw_dh, fk_je) values ('YY1', ?, 1)", {dh});
    QCOMPARE(refused("jxc_cg_rk_zhu_en_f", {dh, 1, ""}), QStringLiteral("本数据存在应付冲款中使用，请删除应付后才能操作。"));

    // Numbered, saved and approved in one unit of work, as 审核 of a new
    // document does: a line saved after the approval is still refused.
    {
        // The approval is not committed when the late line is sent, so the guard has to see the
        // state within the same transaction. The block ends without a commit, and nothing after it
        // relies on this document.
        db::Transaction unit(c);
        const QString fresh = c.call("jxc_cg_rk_zhu_dh", {1, "2026-03-04 09:00:00", 1, 1, ""}).value(0).toString();
        c.call("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", fresh, l, "2026-03-04 09:00:00", "采购入库"));
        approve(c, "jxc_cg_rk", fresh);
        QCOMPARE(refused("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", fresh, l, "", "采购入库")), QStringLiteral("已审核单据,不能修改,请反审核后再修改！"));
    }

    // Numbers start with the prefix and never repeat.
    const QString a = c.call("jxc_cg_rk_zhu_dh", {1, "2026-03-04 10:00:00", 1, 1, "CR"}).value(0).toString();
    const QString b = c.call("jxc_cg_rk_zhu_dh", {1, "2026-03-04 11:00:00", 1, 1, "CR"}).value(0).toString();
    // The date in the number comes from the time passed in, 2026-03-04, following the prefix given
    // as the last argument. Both calls use the same day, so only the running part can tell the two
    // numbers apart.
    QVERIFY(a.startsWith("CR20260304"));
    QVERIFY(a != b);
}

// A shortage that shows only when the lines are added up: 5 in stock, two lines of 3. Either line
// alone would pass, so a check of each line against the untouched stock would let 6 go out.
void TestAccountProcedures::shortStockIsRefusedAndLeavesStock()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 5, 3);
    Line a;
    a.qty = 3;
    Line b = a;   // two lines of the same goods: together more than the stock
    // The three types that take goods out of a warehouse. A refused approval leaves the 5 pieces
    // in place, so each type meets the same shortage.
    for (const QString base : {"jxc_xs_ck", "jxc_cg_th", "jxc_kc_db"}) {
        const QString dh = make_document(c, base, {a, b});
        const QString before = ledger_snapshot(c);
        try {
            approve(c, base, dh);
            QFAIL(qPrintable(base + " approved beyond the stock"));
        } catch (const db::ProcedureError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("库存数量不够")), qPrintable(e.text()));
        }
        // No transaction is opened around approve here, so the procedure itself has to undo the
        // first line's draw of 3 when the second line fails.
        QCOMPARE(ledger_snapshot(c), before);
        QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(base), {dh}).toInt(), 0);
    }
    // Goods that are not stock-tracked are never short.
    Line free;
    free.code = "G2";
    free.qty = 1000;
    approve(c, "jxc_cg_th", make_document(c, "jxc_cg_th", {free}));
    verify_ledger(c);
}

// Moves part of two batches to another warehouse, counts both warehouses and then takes everything
// back. It checks that cost travels with the goods and that the documents can be undone only in
// reverse order.
void TestAccountProcedures::transferAndStockTakingMoveBatches()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 6, 2, 1, 1, "2026-01-01 08:00:00");
    opening_stock(c, "G1", 6, 4, 1, 1, "2026-01-02 08:00:00");
    Line t;
    t.qty = 8;
    // This variable shares its name with the namespace db. Lookup of a name before :: ignores
    // variables, so db::ProcedureError further down still finds the type.
    const QString db = make_document(c, "jxc_kc_db", {t});
    approve(c, "jxc_kc_db", db);
    QCOMPARE(stock(c, "G1", 1), 4.0);
    QCOMPARE(stock(c, "G1", 2), 8.0);
    // The transfer of 8 takes all 6 of the older batch at 2 and 2 of the newer at 4, so the second
    // warehouse holds them at 12 + 8 = 20, not at the price on the line.
    QCOMPARE(c.scalar("select kc_je from vjxc_kucun_zhu where h_code = 'G1' and ckid = 2").toDouble(), 6 * 2.0 + 2 * 4.0);
    verify_ledger(c);

    // Counted 3 fewer in warehouse 2, 1 more in warehouse 1.
    Line loss;
    loss.ckid = 2;
    loss.qty = -3;
    loss.bookQty = 8;
    Line gain;
    gain.qty = 1;
    gain.price = 9;
    gain.bookQty = 4;
    // The sign of qty decides the direction: -3 against 8 on the books draws from warehouse 2, and
    // +1 against 4 makes a new batch in warehouse 1. Both end at 5.
    const QString pd = make_document(c, "jxc_kc_pd", {loss, gain});
    approve(c, "jxc_kc_pd", pd);
    QCOMPARE(stock(c, "G1", 2), 5.0);
    QCOMPARE(stock(c, "G1", 1), 5.0);
    verify_ledger(c);

    // What the transfer brought in has been drawn: it cannot be taken back.
    try {
        c.call("jxc_kc_db_zhu_en_f", {db, 1, ""});
        QFAIL("transfer unapproved after its goods were drawn");
    } catch (const db::ProcedureError &) {
    }
    // The stock-taking goes first, since it drew 3 of the pieces the transfer brought in. After
    // that the transfer can be undone, and all 12 are back in the first warehouse.
    c.call("jxc_kc_pd_zhu_en_f", {pd, 1, ""});
    c.call("jxc_kc_db_zhu_en_f", {db, 1, ""});
    QCOMPARE(stock(c, "G1", 1), 12.0);
    QCOMPARE(stock(c, "G1", 2), 0.0);
    verify_ledger(c);
}

// Settles documents in cash through _zhu_xk, which approves and pays in one call, and follows the
// balance of account 1 through a purchase, a sale and both kinds of return: -28, 4, 7, -1. Nothing
// may stay open on a settled document.
void TestAccountProcedures::cashSettlementApprovesAndOpensNothing()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    Line l;
    l.qty = 10;
    l.price = 3;
    const QString rk = make_document(c, "jxc_cg_rk", {l});
    // The receipt is not approved yet, and the view already shows its full 10 × 3 as open.
    QCOMPARE(c.scalar("select ws_je from vjxc_cg_rkth_zhu where dh = ?", {rk}).toDouble(), 30.0);
    // Of the four amounts at the end, 28 is what is booked to the settlement line and taken from
    // the account. Together with the 2 before it, it clears the 30 owed, which is why the open
    // amount drops to 0.
    c.call("jxc_cg_rk_zhu_xk", {rk, "2026-01-10 12:00:00", "202601", 1, 1, 1, 1, 1, 1, 1, "2", "28", "30", "2"});
    QCOMPARE(c.scalar("select bit_en from jxc_cg_rk_zhu where dh = ?", {rk}).toInt(), 1);
    QCOMPARE(c.scalar("select ws_je from jxc_cg_rk_zhu where dh = ?", {rk}).toDouble(), 0.0);
    QCOMPARE(c.scalar("select ws_je from vjxc_cg_rkth_zhu where dh = ?", {rk}).toDouble(), 0.0);
    QCOMPARE(c.scalar("select count(*) from vjxc_cg_rkth_zhu").toInt(), 1);   // fully settled ones are listed too
    QCOMPARE(c.scalar("select fk_je from jxc_cg_yy_mx where bit_xk = 1 and yw_dh = ?", {rk}).toDouble(), 28.0);
    QCOMPARE(c.scalar("select je from zl_zhanghu where autoid = 1").toDouble(), -28.0);
    QCOMPARE(stock(c, "G1"), 10.0);

    // A shipment settled in cash; a return settled the other way.
    Line out;
    out.qty = 4;
    out.price = 8;
    const QString ck = make_document(c, "jxc_xs_ck", {out});
    c.call("jxc_xs_ck_zhu_xk", {ck, "", "202601", 1, 1, 1, 1, 1, 1, 1, "0", "32", "50", "18"});
    // -28 + 32 = 4. The account moves by the 32 settled, not by the 50 that follows it in the
    // arguments.
    QCOMPARE(c.scalar("select je from zl_zhanghu where autoid = 1").toDouble(), 4.0);
    QCOMPARE(c.scalar("select ws_je from vjxc_xs_ckth_zhu where dh = ?", {ck}).toDouble(), 0.0);
    QCOMPARE(stock(c, "G1"), 6.0);
    Line back;
    back.qty = 1;
    back.price = 8;
    const QString th = make_document(c, "jxc_xs_th", {back});
    QCOMPARE(c.scalar("select ys_je from vjxc_xs_ckth_zhu where dh = ?", {th}).toDouble(), -8.0);
    // Approved without a settlement: the piece comes back into stock, and the account stays at 4
    // for the sums below. The view shows this return as -8, so it reduces what is owed.
    approve(c, "jxc_xs_th", th);
    QCOMPARE(stock(c, "G1"), 7.0);
    verify_ledger(c);
    // An approved document is not settled again.
    try {
        c.call("jxc_xs_ck_zhu_xk", {ck, "", "202601", 1, 1, 1, 1, 1, 1, 1, "0", "1", "1", "0"});
        QFAIL("settled twice");
    } catch (const db::ProcedureError &) {
    }
    // Returns settled in cash: a purchase return brings money in, a sales return pays it out.
    Line ret;
    ret.qty = 1;
    ret.price = 3;
    const QString cgTh = make_document(c, "jxc_cg_th", {ret});
    c.call("jxc_cg_th_zhu_xk", {cgTh, "", "202601", 1, 1, 1, 1, 1, 1, 1, "0", "3", "3", "0"});
    // 4 + 3 = 7: money for a purchase return comes in, opposite to a purchase.
    QCOMPARE(c.scalar("select je from zl_zhanghu where autoid = 1").toDouble(), 7.0);
    QCOMPARE(c.scalar("select ws_je from vjxc_cg_rkth_zhu where dh = ?", {cgTh}).toDouble(), 0.0);
    ret.price = 8;
    const QString xsTh = make_document(c, "jxc_xs_th", {ret});
    c.call("jxc_xs_th_zhu_xk", {xsTh, "", "202601", 1, 1, 1, 1, 1, 1, 1, "0", "8", "8", "0"});
    // 7 - 8 = -1: a sales return pays out.
    QCOMPARE(c.scalar("select je from zl_zhanghu where autoid = 1").toDouble(), -1.0);
    QCOMPARE(c.scalar("select ws_je from vjxc_xs_ckth_zhu where dh = ?", {xsTh}).toDouble(), 0.0);
    QCOMPARE(c.scalar("select bit_en from jxc_xs_th_zhu where dh = ?", {xsTh}).toInt(), 1);
    QCOMPARE(stock(c, "G1"), 7.0);   // one out, one back
    // The sign depends on where a return is read: -8 in the settlement line, but +8 as the settled
    // amount in the return's own header, checked next.
    QCOMPARE(c.scalar("select fk_je from jxc_xs_ss_mx where bit_xk = 1 and yw_dh = ?", {xsTh}).toDouble(), -8.0);   // as the settlement window enters a return
    QCOMPARE(c.scalar("select ss_je from jxc_xs_th_zhu where dh = ?", {xsTh}).toDouble(), 8.0);
    // The cash journal tells the account's story.
    QCOMPARE(c.scalar("select sum(je_r - je_c) from va_rijirep where zhname = (select name from zl_zhanghu where autoid = 1)").toDouble(),
             c.scalar("select qc_je + je from zl_zhanghu where autoid = 1").toDouble());
    verify_ledger(c);
}

// An opening stock line may be rewritten as long as nothing has been drawn from its batch. Saving
// with an empty number makes a line and hands back its number; saving with that number changes the
// line.
void TestAccountProcedures::openingStockCanBeChangedUntilDrawn()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const QString dh = opening_stock(c, "G1", 5, 2);
    QVERIFY(dh.startsWith("CS"));
    const int hid = set.goods("G1");
    c.call("jxc_kucun_csh_save", {dh, "2026-01-01 08:00:00", hid, 1, 1, 1, 7, 3, 21, "P1", "", "", 1, 1, "CS", "1", 3, 7});
    QCOMPARE(stock(c, "G1"), 7.0);
    // Still one row: the second save replaced 5 at 2 with 7 at 3 and did not add to it, which is
    // also why the stock is 7 and not 12.
    QCOMPARE(c.scalar("select count(*) from jxc_kucun_csh").toInt(), 1);
    verify_ledger(c);
    Line out;
    out.qty = 1;
    approve(c, "jxc_xs_ck", make_document(c, "jxc_xs_ck", {out}));
    try {
        c.call("jxc_kucun_csh_save", {dh, "2026-01-01 08:00:00", hid, 1, 1, 1, 9, 3, 27, "", "", "", 1, 1, "CS", "1", 3, 9});
        QFAIL("changed an opening line that was drawn from");
    } catch (const db::ProcedureError &) {
    }
    // 7 less the 1 shipped. Had the refused change to 9 been stored, this would be 8.
    QCOMPARE(stock(c, "G1"), 6.0);
}

// Values a draw under the moving average and under specific identification, with two batches at
// different prices in each case so that drawing the oldest first would give another amount.
void TestAccountProcedures::inventoryMethodsValueDraws()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    // Moving average: the draw is valued at the average of what is in stock.
    opening_stock(c, "G3", 2, 10, 1, 1, "2026-01-01 08:00:00");
    opening_stock(c, "G3", 2, 20, 1, 1, "2026-01-02 08:00:00");
    Line l;
    l.code = "G3";
    l.qty = 1;
    const QString a = make_document(c, "jxc_xs_ck", {l});
    approve(c, "jxc_xs_ck", a);
    // (2 × 10 + 2 × 20) / 4 = 15. The oldest batch alone would give 10.
    QCOMPARE(c.scalar("select h_dj from jxc_kucun_qu where dh = ?", {a}).toDouble(), 15.0);
    // Specific identification: the batch named on the line goes first.
    c.call("jxc_kucun_csh_save", {"", "2026-01-01 08:00:00", set.goods("G4"), 1, 1, 1, 3, 5, 15, "OLD", "", "", 1, 1, "CS", "1", 5, 3});
    c.call("jxc_kucun_csh_save", {"", "2026-01-02 08:00:00", set.goods("G4"), 1, 1, 1, 3, 8, 24, "NEW", "", "", 1, 1, "CS", "1", 8, 3});
    l.code = "G4";
    l.qty = 2;
    l.pihao = "NEW";
    const QString b = make_document(c, "jxc_xs_ck", {l});
    approve(c, "jxc_xs_ck", b);
    // 2 pieces from the batch NEW at 8 make 16. OLD has the earlier date and enough stock, and
    // would give 10 if the batch named on the line were ignored.
    QCOMPARE(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {b}).toDouble(), 16.0);
    verify_ledger(c);
}

// A row with a dozen open batches: the draws of one shipment go on past the
// first few oldest ones, and a named batch is found wherever it lies.
void TestAccountProcedures::drawsReachPastTheOldestBatches()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    Line in;
    in.qty = 1;
    QStringList receipts;
    // The price equals the day, so the amount drawn tells which batches were used. Receipts are
    // made from day 12 down to day 1 and prepended, which leaves day n at index n - 1 and the one
    // just made in front.
    for (int day = 12; day >= 1; --day) {   // stored newest first
        in.price = day;
        receipts.prepend(make_document(c, "jxc_cg_rk", {in}, QStringLiteral("2026-01-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0'))));
        approve(c, "jxc_cg_rk", receipts.first());
    }
    Line out;
    // Two lines of 4 and 6 in one shipment: the second has to carry on at day 5, where the first
    // stopped, and not start again at the oldest batch.
    out.qty = 4;
    Line more = out;
    more.qty = 6;
    const QString ship = make_document(c, "jxc_xs_ck", {out, more}, "2026-01-20 10:00:00");
    approve(c, "jxc_xs_ck", ship);
    // Days 1 to 10 are drawn: 1 + 2 + ... + 10.
    QCOMPARE(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {ship}).toDouble(), 55.0);
    for (int day = 1; day <= 12; ++day)
        QCOMPARE(c.scalar("select h_sl_c from jxc_kucun where dh = ?", {receipts.at(day - 1)}).toDouble(), day <= 10 ? 1.0 : 0.0);
    QCOMPARE(stock(c, "G1"), 2.0);

    // Specific identification, the named batch the eleventh of eleven.
    for (int i = 1; i <= 11; ++i)
        c.call("jxc_kucun_csh_save", {"", QStringLiteral("2026-01-%1 08:00:00").arg(i, 2, 10, QLatin1Char('0')), set.goods("G4"), 1, 1, 1, 1,
                                      i, i, QStringLiteral("P%1").arg(i), "", "", 1, 1, "CS", "1", i, 1});
    Line named;
    named.code = "G4";
    named.pihao = "P11";
    // One piece of P11, whose price is 11. The amount equals the batch's own number, so a draw
    // from any of the ten older batches would show.
    const QString pick = make_document(c, "jxc_xs_ck", {named}, "2026-01-20 11:00:00");
    approve(c, "jxc_xs_ck", pick);
    QCOMPARE(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {pick}).toDouble(), 11.0);
    verify_ledger(c);
    c.call("jxc_xs_ck_zhu_en_f", {ship, 1, ""});
    QCOMPARE(stock(c, "G1"), 12.0);
    verify_ledger(c);
}

// Sends quotes and a piece of SQL as ordinary text and expects to read them back unchanged. This
// guards the places where a value might be put into a statement as text instead of being bound.
void TestAccountProcedures::textsAreStoredAsTyped()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("insert into zl_qy_gys(k_code, k_name) values (?, ?)", {"O'B", "O'Brien 供应"});
    // The caption is not inserted but made by the database from code and name, so the quotes have
    // to survive there too.
    QCOMPARE(c.scalar("select caption from zl_qy_gys where k_name = ?", {"O'Brien 供应"}).toString(), QStringLiteral("O'B-O'Brien 供应"));
    Line l;
    l.memo = "it's '; drop table zl_hp; --";
    const QString dh = make_document(c, "jxc_cg_rk", {l});
    QCOMPARE(c.scalar("select h_memo from jxc_cg_rk_mx where dh = ?", {dh}).toString(), l.memo);
    QVERIFY(c.hasRows("select 1 from zl_hp"));
}

// Deleting a master record that a document or a stock row refers to must fail on a foreign key.
// The two documents made here stay drafts: being named by an unapproved one is enough.
void TestAccountProcedures::masterDataInUseCannotBeDeleted()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    // G1 lies in warehouse 1 in the second colour, which is what ties up zl_hk row 2; the
    // documents below use colour 1.
    opening_stock(c, "G1", 1, 1, 1, 2);
    opening_stock(c, "G3", 1, 1, 2, 1);   // G3 and warehouse 2: used by a stock row only
    make_document(c, "jxc_cg_rk", {Line{}});
    make_document(c, "jxc_xs_bj", {Line{}});
    const char *deletes[] = {"delete from zl_hp where h_code = 'G1'", "delete from zl_hk where autoid = 2", "delete from zl_ck where autoid = 1",
                             "delete from zl_qy_gys where autoid = 1", "delete from zl_qy_kehu where autoid = 1",
                             "delete from zl_bumen where autoid = 1", "delete from zl_h_jldw where autoid = 1", "delete from zl_yg where autoid = 1",
                             "delete from zl_hp where h_code = 'G3'", "delete from zl_ck where autoid = 2"};
    for (const char *sql : deletes) {
        bool refusedDelete = false;
        try {
            c.execute(QString::fromUtf8(sql));
        } catch (const db::DbError &e) {
            // Only a foreign key violation counts. Any other error leaves the flag false, and so
            // does a delete that succeeds or finds no row, so the list must name rows that exist
            // and are in use.
            refusedDelete = e.isForeignKeyViolation();
        }
        QVERIFY2(refusedDelete, sql);
    }
    c.execute("delete from zl_hp where h_code = 'G2'");   // unused goods can go
}

// Saves further units for one goods item. The pair of goods and unit is the key: the third call
// names unit 3 again, so it must overwrite the first row and leave two.
void TestAccountProcedures::goodsUnitsProcedures()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int hid = set.goods("G1");
    c.call("zl_hp_hj_save", {hid, 3, "12", true, false, false, "固定比例"});
    c.call("zl_hp_hj_save", {hid, 4, "6", true, true, false, "浮动比例"});
    c.call("zl_hp_hj_save", {hid, 3, "10", false, false, true, "固定比例"});   // same unit again: updated
    QCOMPARE(c.scalar("select count(*) from zl_hp_hj where hid = ?", {hid}).toInt(), 2);
    QCOMPARE(c.scalar("select bv from zl_hp_hj where hid = ? and hjid = 3", {hid}).toDouble(), 10.0);
    // As sent, unit 3 ends with false, false, true and unit 4 with true, true, false. Each flag is
    // then set in one of the two rows; an update that left the flags of unit 3 alone would not
    // give that.
    QCOMPARE(c.scalar("select sum(bit_cg) from zl_hp_hj where hid = ?", {hid}).toInt(), 1);
    try {
        c.call("zl_hp_hj_save", {hid, 5, "1", false, false, false, "任意"});
        // Only the two kinds used above are known to be accepted; another text has to be refused
        // by the procedure itself, as a ProcedureError.
        QFAIL("unknown unit kind accepted");
    } catch (const db::ProcedureError &) {
    }
    const int row = c.scalar("select autoid from zl_hp_hj where hid = ? and hjid = 4", {hid}).toInt();
    c.call("zl_hp_hj_del", {row, hid});
    QCOMPARE(c.scalar("select count(*) from zl_hp_hj where hid = ?", {hid}).toInt(), 1);
}

// Checks the rows a new account set starts with, and the columns the database fills in by itself
// when rows are added.
void TestAccountProcedures::baseRowsAndCaptions()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    QCOMPARE(c.scalar("select count(1) as zhi from csys_user where usercode='admin' and password='123'").toInt(), 1);
    // The join drops the user if the role or the branch it points to is missing, so this proves
    // that the three starting rows fit together.
    QVERIFY(c.hasRows("select U.*,W.name wd,W.code wcode,R.role_jxc,R.bit_add from csys_user U,csys_wd W,csys_role R "
                      "where U.roleid=R.autoid and U.wid=W.autoid and U.usercode='admin'"));
    QCOMPARE(c.scalar("select autoid from csys_user where usercode = 'system'").toInt(), 0);
    c.execute("insert into csys_wd(pid,code,name,pym,bit_en) values (1,'1001001','分店','FD',1)");
    QCOMPARE(c.scalar("select caption from csys_wd where code = '1001001'").toString(), QStringLiteral("1001001-分店"));
    // The caption has to follow a change of name as well as an insert; a value set only on insert
    // would still read 分店.
    c.execute("update csys_wd set name = '一分店' where code = '1001001'");
    QCOMPARE(c.scalar("select caption from csys_wd where code = '1001001'").toString(), QStringLiteral("1001001-一分店"));
    // The insert gave no id, so the database must have copied the new row's autoid into it.
    QCOMPARE(c.scalar("select id from csys_wd where code = '1001001'").toInt(), c.scalar("select autoid from csys_wd where code = '1001001'").toInt());
    c.execute("insert into csys_log(usercode,username,ip,computer,neirong) values ('admin','a','127.0.0.1','pc','系统登录')");
    // The log row was inserted without a time; 19 characters means that the database stamped it
    // with date and time.
    QCOMPARE(c.scalar("select rq from csys_log").toString().size(), 19);
    QCOMPARE(c.scalar("select count(*) from zl_bit where kind in ('应付冲款','应收冲款','审核')").toInt(), 6);
    QCOMPARE(c.scalar("select count(*) from czl_bit_en").toInt(), 2);
}

// A return picked from a receipt or shipment gives back at most what that
// document held of the goods, less what approved returns of it took back;
// a refused approval stores nothing.
void TestAccountProcedures::returnsNeverExceedTheirSource()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 100, 5);
    // Looks up the position of old_dh by name in the parameter list, so the argument can be
    // replaced in what save_args built. It holds only while save_args lists its values in the
    // order of the Full layout.
    const int oldDhAt = int(accountdb::save_parameters(accountdb::DocType::Layout::Full).indexOf(QStringLiteral("old_dh")));
    for (const auto &[source, ret] : {std::pair{QStringLiteral("jxc_xs_ck"), QStringLiteral("jxc_xs_th")},
                                      std::pair{QStringLiteral("jxc_cg_rk"), QStringLiteral("jxc_cg_th")}}) {
        Line l;
        l.qty = 3;
        l.price = 175;
        const QString src = make_document(c, source, {l});
        approve(c, source, src);
        // Makes a draft return that names src as its source. Saving does not look at the quantity,
        // so even the return of 10 is stored; the limit is applied at approval.
        auto make_return = [&](double qty) {
            db::Transaction t(c);
            const QString dh = c.call(ret + "_zhu_dh", {1, "2026-01-11 09:00:00", 1, 1, ""}).value(0).toString();
            Line r;
            r.qty = qty;
            r.price = 175;
            QVariantList args = save_args(c, ret, dh, r, "2026-01-11 09:00:00", QString());
            args[oldDhAt] = src;
            c.call(ret + "_save", args);
            t.commit();
            return dh;
        };
        const QString before = ledger_snapshot(c);
        const QString ten = make_return(10);
        QString refused;
        try {
            approve(c, ret, ten);
        } catch (const db::DbError &e) {
            refused = e.text();
        }
        // The opening 100 pieces rule out a stock shortage as the reason. The text must name the
        // source and the 3 that can still be returned.
        QVERIFY2(refused.contains(src) && refused.contains(QStringLiteral("可退数量 3")), qPrintable(refused));
        QCOMPARE(ledger_snapshot(c), before);
        QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(ret), {ten}).toInt(), 0);

        const QString two = make_return(2);
        approve(c, ret, two);
        const QString again = make_return(1.0001);   // 2 + 1.0001 > 3
        QVERIFY_THROWS_EXCEPTION(db::DbError, approve(c, ret, again));
        // 2 + 1 = 3 is accepted, though the drafts of 10 and 1.0001 still name the same source:
        // only approved returns use up the quantity.
        const QString last = make_return(1);         // exactly what is left
        approve(c, ret, last);
        // Unapproving a return frees what it took back.
        c.call(ret + "_zhu_en_f", {last, 1, "2026-01-11 09:00:00"});
        // If the unapproval had not freed its piece, this would count 3 + 1 against 3 and be
        // refused.
        approve(c, ret, last);
    }
}

// A return names only an approved receipt (shipment): one that was never
// approved, or is unknown, is refused at the line save and at approval. The
// source cannot be unapproved or deleted while an approved return names it.
// Every refusal leaves the stock, the documents and their states as they were.
void TestAccountProcedures::returnsNameOnlyApprovedSourcesThatStayWhole()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 100, 5);
    const int oldDhAt = int(accountdb::save_parameters(accountdb::DocType::Layout::Full).indexOf(QStringLiteral("old_dh")));
    // Like the refusal helper in the guards test, but it takes a callable, so a whole save with
    // its own transaction can be tried. An empty result means that nothing was refused.
    auto refusal = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const db::DbError &e) {
            return e.text();
        }
        return QString();
    };
    auto bit_en = [&](const QString &base, const QString &dh) {
        return c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(base), {dh}).toInt();
    };
    for (const auto &[source, ret, kind] : {std::tuple{QStringLiteral("jxc_xs_ck"), QStringLiteral("jxc_xs_th"), QStringLiteral("出库单")},
                                            std::tuple{QStringLiteral("jxc_cg_rk"), QStringLiteral("jxc_cg_th"), QStringLiteral("入库单")}}) {
        Line l;
        l.qty = 5;
        const QString src = make_document(c, source, {l});
        // Number and line in one unit, as the window saves.
        auto make_return = [&](const QString &oldDh) {
            // Numbering already stores a header, so a refused line must take it away again. The
            // exception leaves before the commit, and the count of returns below shows that no
            // empty return stays behind.
            db::Transaction t(c);
            const QString dh = c.call(ret + "_zhu_dh", {1, "2026-01-11 09:00:00", 1, 1, ""}).value(0).toString();
            QVariantList args = save_args(c, ret, dh, l, "2026-01-11 09:00:00", QString());
            args[oldDhAt] = oldDh;
            c.call(ret + "_save", args);
            t.commit();
            return dh;
        };
        const int returns = c.scalar(QStringLiteral("select count(*) from %1_zhu").arg(ret)).toInt();
        const QString before = ledger_snapshot(c);

        // Never approved, unknown: the save is refused, no return is stored.
        QCOMPARE(refusal([&] { make_return(src); }), QStringLiteral("退货引用的原%1%2尚未审核，无法保存，请先审核原单。").arg(kind, src));
        QCOMPARE(refusal([&] { make_return(QStringLiteral("NOPE1")); }),
                 QStringLiteral("退货引用的原%1NOPE1不存在，无法保存，请重新选择原单。").arg(kind));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1_zhu").arg(ret)).toInt(), returns);
        QCOMPARE(ledger_snapshot(c), before);

        approve(c, source, src);
        const QString r = make_return(src);
        approve(c, ret, r);
        const QString approvedState = ledger_snapshot(c);

        // The source stays approved and stored while the approved return names it.
        const QString names = QStringLiteral("本数据已被已审核的退货单%1引用，请反审核该退货单后才能操作。").arg(r);
        QCOMPARE(refusal([&] { c.call(source + "_zhu_en_f", {src, 1, "2026-01-11"}); }), names);
        // The source is approved too, yet the answer names the return and not the approval: the
        // reference is checked first, so the user learns which document to take back.
        QCOMPARE(refusal([&] { c.call(source + "_zhu_del", {src}); }), names);
        QCOMPARE(bit_en(source, src), 1);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1_mx where dh = ?").arg(source), {src}).toInt(), 1);
        QCOMPARE(ledger_snapshot(c), approvedState);

        // Once the return is unapproved the source may be; then the return
        // names an unapproved source and its approval is refused.
        c.call(ret + "_zhu_en_f", {r, 1, "2026-01-11"});
        // The return has to be unapproved before its source, the reverse of how they were
        // approved. Both are drafts afterwards, which is the state in which the first snapshot was
        // taken.
        c.call(source + "_zhu_en_f", {src, 1, "2026-01-11"});
        const QString unapprovedState = ledger_snapshot(c);
        QCOMPARE(unapprovedState, before);
        // The return was saved while its source was approved, so the check made at the save is out
        // of date. Approval has to look at the source again.
        QCOMPARE(refusal([&] { approve(c, ret, r); }), QStringLiteral("退货引用的原%1%2尚未审核，无法审核，请先审核原单。").arg(kind, src));
        QCOMPARE(bit_en(ret, r), 0);
        QCOMPARE(ledger_snapshot(c), unapprovedState);
        // A deleted source: the draft return's approval is refused the same way.
        c.call(source + "_zhu_del", {src});
        // A draft return does not protect its source from deletion; it is stopped here instead,
        // with the wording for a source that does not exist.
        QCOMPARE(refusal([&] { approve(c, ret, r); }), QStringLiteral("退货引用的原%1%2不存在，无法审核，请重新选择原单。").arg(kind, src));
        QCOMPARE(bit_en(ret, r), 0);
        c.call(ret + "_zhu_del", {r});
    }
    verify_ledger(c);
}

// Runs the tests under QCoreApplication, so no display is needed. The include after it brings in
// the generated meta-object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestAccountProcedures)
#include "tst_account_procedures.moc"
