/*
 * Builds the about box in code: a coloured title panel above two buttons, one closing the box and
 * one opening the licence viewer. The constructor publishes the dialog in the global frm_abort and
 * the destructor withdraws it.
 */
#include "core/Tfrm_abort.h"

#include "common/LicenceViewer.h"
#include "platform/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_abort *frm_abort = nullptr;

Tfrm_abort::Tfrm_abort(QWidget *parent)
    : QDialog(parent)
{
    frm_abort = this;
    setObjectName(QStringLiteral("frm_abort"));
    setWindowTitle(QStringLiteral("关于..."));
    setFixedSize(491, 319);

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setTextFormat(Qt::RichText);
    Image1->setText(QStringLiteral("<div style='color:white'><p style='font-size:26px'><b>ZantrelQ7</b></p>"
                                   "<p style='font-size:15px'>进销存管理系统</p>"
                                   "<p style='font-size:12px'>采购 · 销售 · 库存 · 往来款项 · 现金银行</p></div>"));
    // The rule selects by object name, so it applies only while the label is called "Image1".
    Image1->setStyleSheet(QStringLiteral(
        "QLabel#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e8c, stop:1 #5b9bd5); }"));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("确定"));
    SpeedButton1->setMinimumWidth(80);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("查看最终用户许可协议"));
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrm_abort::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrm_abort::SpeedButton2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    // Stretch 1 gives the panel all height the button row does not need.
    layout->addWidget(Image1, 1);
    layout->addLayout(buttons);
    buttons->setContentsMargins(10, 0, 10, 0);
}

Tfrm_abort::~Tfrm_abort()
{
    // If a second dialog has been created meanwhile, the pointer belongs to that one and must
    // stay.
    if (frm_abort == this)
        frm_abort = nullptr;
}

void Tfrm_abort::SpeedButton1Click()
{
    // Closing hides the dialog; frm_abort stays set until the object is destroyed.
    close();
}

void Tfrm_abort::SpeedButton2Click()
{
    Tfrm_readme viewer(this);
    // A load error is shown first, and the viewer opens afterwards in either case.
    if (!viewer.loadError().isEmpty())
        msg::standard_error(this, viewer.loadError());
    viewer.exec();
}
