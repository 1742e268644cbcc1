#pragma once

#include <QDialog>

class QToolButton;

// The about box 关于...: a picture, 确定, and the licence agreement.
class Tfrm_abort : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_abort(QWidget *parent = nullptr);
    ~Tfrm_abort() override;

    QToolButton *SpeedButton1 = nullptr; // 确定
    QToolButton *SpeedButton2 = nullptr; // 查看最终用户许可协议

    void SpeedButton1Click();
    // Shows the licence viewer modally; a missing readme.txt is reported
    // first and the viewer opens empty.
    void SpeedButton2Click();
};

extern Tfrm_abort *frm_abort;
