// message_box_window: shows the short box with a long caption and the box
// of a long message (a lost connection naming a long file path) one after
// the other, each answered by Enter from the person or after 8 seconds, so
// that message-box.sh can grab the screen while each is up.
#include "platform/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString caption = QStringLiteral("ZantrelQ7 进销存管理软件 — 提示信息与确认");
    const QString path = QStringLiteral("/home/store/ZantrelQ7/db/") + QString(40, QLatin1Char('a')) + QStringLiteral(".db");
    const QString texts[] = {
        QStringLiteral("保存成功！"),
        QStringLiteral("与数据库文件 ") + path
            + QStringLiteral(" 的连接已断开（文件已被移走、改名或删除），刚才的操作没有完成。"
                             "请把文件放回原处，然后重新执行该操作（系统将自动重新打开文件）；也可以退出系统。"
                             "（disk I/O error）"),
    };
    for (const QString &t : texts) {
        QTimer::singleShot(500, [] {
            std::printf("box shown\n");
            std::fflush(stdout);
        });
        QTimer::singleShot(8000, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        msg::show(nullptr, caption, t, msg::Icon::Error);
    }
    return 0;
}
