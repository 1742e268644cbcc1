/*
 * Builds the about box: a banner with the product text, and below it a button that opens the
 * licence viewer and a default button that closes the box. Everything is set up in the
 * constructor; afterwards only the two click connections do any work.
 */
#include "admin/TFrm_system_About.h"

#include "common/LicenceViewer.h"
#include "platform/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_system_About::TFrm_system_About(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_system_About"));
    setWindowTitle(QStringLiteral("关于..."));
    // The box deletes itself once closed, so it must be created with new; one on the stack would
    // be destroyed twice.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QVBoxLayout(this);
    auto *picture = new QLabel(QStringLiteral("<div style='font-size:22px;font-weight:bold'>ZantrelQ7Merxon</div>"
                                              "<div>系统设置 Pellgrane　Ver 6.0</div><br>"
                                              "<div>Zantrel软件各地销售服务中心</div>"),
                               this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(360, 160);
    picture->setStyleSheet(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #1f4e9c,stop:1 #0b2555);"
                                          "color:white;"));
    l->addWidget(picture);
    auto *buttons = new QHBoxLayout;
    auto *licence = new QPushButton(QStringLiteral("查看最终用户许可协议"), this);
    licence->setObjectName(QStringLiteral("BitBtn_readme"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn_ok"));
    ok->setDefault(true);
    buttons->addWidget(licence);
    buttons->addStretch();
    buttons->addWidget(ok);
    l->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(licence, &QPushButton::clicked, this, [this] {
        Tfrm_readme viewer(this);
        // A load error is reported first, but it does not keep the viewer from opening.
        if (!viewer.loadError().isEmpty())
            msg::standard_error(this, viewer.loadError());
        viewer.exec();
    });
}
