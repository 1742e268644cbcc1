// The status line of every document window shows a long refusal whole (a
// lost connection's sentence with its advice and the engine's text): it
// wraps within the window instead of being cut at its edge.
#include "DocTestSupport.h"

#include "core/Action.h"
#include "database/DbError.h"

#include <QLabel>

using namespace familytest;

class TestDocStatusLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_case.start(); }
    void cleanupTestCase() { m_case.stop(); }
    void cleanup() { close_windows(); }

    void longRefusalShownWhole_data();
    void longRefusalShownWhole();

private:
    DocCase m_case;
};

void TestDocStatusLine::longRefusalShownWhole_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family != Family::OpeningStock)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

void TestDocStatusLine::longRefusalShownWhole()
{
    QFETCH(QString, cls);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *e = qobject_cast<DocumentEditor *>(w);
    QVERIFY(e && QTest::qWaitForWindowExposed(e));
    // What a save that met a server restart writes there.
    const db::DbError lost = db::DbError::fault(db::DbError::Kind::ConnectionLost,
        QStringLiteral("FATAL: terminating connection due to administrator command"), QStringLiteral("192.168.1.20"), false);
    const QString text = failure_with_reason(QStringLiteral("保存失败"), lost);
    QVERIFY(text.contains(QStringLiteral("然后重新执行该操作")));
    e->Panel_err->setText(text);
    QLabel *line = e->Panel_err;
    // Every line of the wrapped text lies inside the label, and the label
    // inside the window.
    QTRY_VERIFY([&] {
        const QRect r = line->contentsRect();
        const QRect need = line->fontMetrics().boundingRect(QRect(0, 0, r.width(), 10000), Qt::TextWordWrap, text);
        return need.height() <= r.height() && need.width() <= r.width();
    }());
    QVERIFY(QRect(QPoint(0, 0), w->size()).contains(QRect(line->mapTo(w, QPoint(0, 0)), line->size())));
    QVERIFY(line->width() <= w->width());
}

QTEST_MAIN(TestDocStatusLine)
#include "tst_doc_status_line.moc"
