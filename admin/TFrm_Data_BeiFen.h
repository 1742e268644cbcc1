#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The backup dialog: backs the current account set up into a file.
class TFrm_Data_BeiFen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Data_BeiFen(QWidget *parent = nullptr);

    // "备份" followed by the program's start date without separators.
    static QString defaultFileName();
    // Backs the set marked current up; true when the backup ran.
    bool backup_current_set(const QString &fileName);

    // The save dialog (tests replace it): the suggested name in, the chosen
    // file out (empty when cancelled).
    std::function<QString(const QString &suggested)> chooseFile;

    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPushButton *Button_beifen = nullptr;
    QPushButton *bitbtn_close = nullptr;
    QPushButton *Button1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;

private:
    void SpeedButton1Click();
    void Button1Click();
    void Button_beifenClick();
};
