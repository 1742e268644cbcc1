#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

// The restore dialog: restores a backup file over the account set marked current.
class TFrm_Data_HuiFu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Data_HuiFu(QWidget *parent = nullptr);

    // True when the restore ran; false after one of its own messages.
    bool restore_current_set(const QString &fileName);

    // The open dialog (tests replace it): the chosen file, empty when cancelled.
    std::function<QString()> chooseFile;

    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPushButton *Button_beifen = nullptr;
    QPushButton *BitBtn_CLOSE = nullptr;

private:
    void Button_beifenClick();
    bool m_errorShown = false; // a driver error already ended the restore
};
