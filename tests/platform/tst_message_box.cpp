// The message boxes as a person meets them (no scripted answers here):
// 是/否 answered by the keys Y and N as well as Enter and Escape, the
// buttons keeping their captions; a short box as wide as its caption needs
// and a long text wrapped inside the box, not cut at its edge.
#include "platform/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `onBox` on the box once it is shown (bounded wait), while `open`
// shows it and waits for its answer. `seen`: the box showed and `onBox`'s
// keys answered it (a box they left open is closed after a while, and
// `seen` is false).
void with_box(const std::function<void(QMessageBox *)> &onBox, const std::function<void()> &open, bool *seen)
{
    *seen = false;
    QTimer timer;
    timer.setInterval(20);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            // Bounded: a box that never shows does not hang the test.
            if (++ticks > 500) {
                timer.stop();
                if (auto *w = QApplication::activeModalWidget())
                    w->close();
            }
            return;
        }
        timer.stop();
        *seen = true;
        QPointer<QMessageBox> guard(box);
        onBox(box);
        // A key the box did not take leaves it open: close it so the test ends.
        QTimer::singleShot(3000, box, [guard, seen] {
            if (guard) {
                *seen = false;
                guard->done(QMessageBox::Cancel);
            }
        });
    });
    timer.start();
    open();
}

} // namespace

class TstMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
    }
    void cleanup() { msg::reset_scripted_answers(); }

    void yesNoTakeTheirKeys_data();
    void yesNoTakeTheirKeys();
    void boxFitsItsCaptionAndWrapsItsText();
};

void TstMessageBox::yesNoTakeTheirKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("answer");
    using A = msg::Answer;
    QTest::newRow("N, default 是") << int(Qt::Key_N) << int(A::Yes) << int(A::No);
    QTest::newRow("Y, default 否") << int(Qt::Key_Y) << int(A::No) << int(A::Yes);
    QTest::newRow("Enter takes the default") << int(Qt::Key_Return) << int(A::No) << int(A::No);
    QTest::newRow("Escape is 否") << int(Qt::Key_Escape) << int(A::Yes) << int(A::No);
}

void TstMessageBox::yesNoTakeTheirKeys()
{
    QFETCH(int, key);
    QFETCH(int, defaultAnswer);
    QFETCH(int, answer);
    QStringList captions;
    bool seen = false;
    msg::Answer got = msg::Answer::Cancel;
    with_box(
        [&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                captions << b->text();
            box->activateWindow();
            QTest::keyClick(box, Qt::Key(key));
        },
        [&] {
            got = msg::show(nullptr, QStringLiteral("提示信息"), QStringLiteral("真的要删除:螺丝 吗?"), msg::Icon::Question,
                msg::Buttons::YesNo, msg::Answer(defaultAnswer));
        },
        &seen);
    QVERIFY(seen);
    QCOMPARE(int(got), answer);
    captions.sort();
    QCOMPARE(captions, QStringList({ QStringLiteral("否"), QStringLiteral("是") }));
}

void TstMessageBox::boxFitsItsCaptionAndWrapsItsText()
{
    struct Case
    {
        QString caption, text;
    };
    const QString path = QStringLiteral("/home/store/ZantrelQ7/db/") + QString(60, QLatin1Char('a')) + QStringLiteral(".db");
    const QList<Case> cases = {
        // A short text under a long caption.
        { QStringLiteral("ZantrelQ7 进销存管理软件 — 提示信息与确认"), QStringLiteral("保存成功！") },
        // A long text (a file path that has no spaces among them) under a long caption.
        { QStringLiteral("ZantrelQ7 进销存管理软件 — 提示信息与确认"),
            QStringLiteral("与数据库文件 ") + path
                + QStringLiteral(" 的连接已断开（文件已被移走、改名或删除），刚才的操作没有完成。"
                                 "请把文件放回原处，然后重新执行该操作（系统将自动重新打开文件）；也可以退出系统。") },
    };
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    for (const Case &k : cases) {
        bool seen = false;
        with_box(
            [&](QMessageBox *box) {
                const QRect inside = box->rect();
                // The caption and the title bar's icon and buttons.
                QVERIFY2(box->width() >= title.horizontalAdvance(k.caption) + 6 * title.height(),
                    qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(title.horizontalAdvance(k.caption))));
                QVERIFY(box->width() <= box->screen()->availableGeometry().width());
                auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                QVERIFY(label);
                QVERIFY2(inside.contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())),
                    qPrintable(QStringLiteral("label %1x%2 in box %3x%4")
                                   .arg(label->width())
                                   .arg(label->height())
                                   .arg(box->width())
                                   .arg(box->height())));
                // Every line of the text is inside the label.
                QVERIFY(label->height() >= label->heightForWidth(label->width()));
                QTest::keyClick(box, Qt::Key_Return);
            },
            [&] { msg::show(nullptr, k.caption, k.text, msg::Icon::Error); }, &seen);
        QVERIFY(seen);
    }
}

QTEST_MAIN(TstMessageBox)
#include "tst_message_box.moc"
