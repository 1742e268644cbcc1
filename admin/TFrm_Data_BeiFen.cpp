/*
 * Lets the operator pick a file and backs the account set marked current in work_db_sys up into
 * it. The name comes into Edit1 through chooseFile; Button_beifenClick() checks it and passes it
 * to backup_current_set(), which works through the shared data module. That method shows its own
 * message for a missing set or a refusal of the database, so the click handler adds only the
 * success message and closes the dialog. Whether the two mode buttons are visible is kept in
 * admin::g(), so the choice outlives the dialog.
 */
#include "admin/TFrm_Data_BeiFen.h"

#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrmprogress.h"
#include "platform/MessageService.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>

TFrm_Data_BeiFen::TFrm_Data_BeiFen(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TFrm_Data_BeiFen"));
    setWindowTitle(QStringLiteral("数据备份"));
    // close() frees the dialog, so it must be created with new and its pointer not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QGridLayout(this);
    l->addWidget(new QLabel(QStringLiteral("请选择路径和文件名："), this), 0, 0, 1, 3);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The name can come only from the file dialog, not from typing.
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(320);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("Ctrl+O | ◇选择一个备份文件名。"));
    l->addWidget(Edit1, 1, 0, 1, 2);
    l->addWidget(SpeedButton1, 1, 2);
    RadioButton1 = new QRadioButton(QStringLiteral("[&1]全部内容(覆盖)"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Stays checked while the options are hidden, and backup_current_set() reads it either way:
    // without a choice by the operator, the backup overwrites.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("[&2]部分内容(追加)"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setVisible(admin::g().backupOptionsShown);
    RadioButton2->setVisible(admin::g().backupOptionsShown);
    l->addWidget(RadioButton1, 2, 0);
    l->addWidget(RadioButton2, 2, 1);
    Button1 = new QPushButton(QStringLiteral("参数设定(&S)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button_beifen = new QPushButton(QStringLiteral("开始备份(&K)"), this);
    Button_beifen->setObjectName(QStringLiteral("Button_beifen"));
    Button_beifen->setToolTip(QStringLiteral("|◇系统将按照您输入的文件路径,和文件名备份."));
    bitbtn_close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    bitbtn_close->setObjectName(QStringLiteral("bitbtn_close"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them, even
    // the one that starts the backup.
    for (QPushButton *b : {Button1, Button_beifen, bitbtn_close})
        b->setAutoDefault(false);
    l->addWidget(Button1, 3, 0);
    l->addWidget(Button_beifen, 3, 1);
    l->addWidget(bitbtn_close, 3, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile = [this](const QString &suggested) {
        QFileDialog d(this, QStringLiteral("数据备份"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        // Added only to a name without an extension: "备份20240305" becomes "备份20240305.VRX", while
        // "set.DAT" stays as it is.
        d.setDefaultSuffix(QStringLiteral("VRX"));
        d.setNameFilter(QStringLiteral("Ostrel数据备份文件(*.DAT)"));
        d.selectFile(suggested);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
    };
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrm_Data_BeiFen::SpeedButton1Click);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+O")), this), &QShortcut::activated, this,
            &TFrm_Data_BeiFen::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TFrm_Data_BeiFen::Button1Click);
    connect(Button_beifen, &QPushButton::clicked, this, &TFrm_Data_BeiFen::Button_beifenClick);
    connect(bitbtn_close, &QPushButton::clicked, this, &QDialog::close);
}

QString TFrm_Data_BeiFen::defaultFileName()
{
    QDate d = admin::g().start_date;
    // Without a valid start date the current date is used, so 5 March 2024 gives "备份20240305".
    if (!d.isValid())
        d = QDate::currentDate();
    return QStringLiteral("备份") + d.toString(QStringLiteral("yyyyMMdd"));
}

void TFrm_Data_BeiFen::SpeedButton1Click()
{
    const QString chosen = chooseFile(defaultFileName());
    // A cancelled file dialog gives an empty name; the one chosen before then stays.
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void TFrm_Data_BeiFen::Button1Click()
{
    admin::g().backupOptionsShown = !admin::g().backupOptionsShown;
    RadioButton1->setVisible(admin::g().backupOptionsShown);
    RadioButton2->setVisible(admin::g().backupOptionsShown);
}

void TFrm_Data_BeiFen::Button_beifenClick()
{
    const QString file = Edit1->text().trimmed();
    if (file.isEmpty()) {
        msg::show(this, admin::caption(), QStringLiteral("请选择要备份的文件名！"), msg::Icon::Question);
        return;
    }
    // On failure the dialog stays open with the file name kept, ready for another try.
    if (backup_current_set(file)) {
        msg::show(this, admin::caption(), QStringLiteral("备份成功,请保存好您的备份文件."), msg::Icon::Information);
        close();
    }
}

// Needs a data module registered with set_DM_zhtao(), as the pointer is used unchecked. A set that
// is not marked and a refusal of the database both give false, after their message has been shown.
bool TFrm_Data_BeiFen::backup_current_set(const QString &fileName)
{
    TDM_zhtao *dm = DM_zhtao();
    TFrmprogress progress(QStringLiteral("系统正在备份数据，请稍候...."), 100);
    // Draws the dialog at once instead of waiting for the message loop.
    repaint();
    Button_beifen->setEnabled(false);
    bitbtn_close->setEnabled(false);
    // The buttons come back however the backup ends.
    struct Enable
    {
        TFrm_Data_BeiFen *d;
        ~Enable()
        {
            d->Button_beifen->setEnabled(true);
            d->bitbtn_close->setEnabled(true);
        }
    } enable{this};
    try {
        dm->ensureSystemDb();
        // Reached only when ensureSystemDb() did not throw, so the flag is not set after a failed
        // connection.
        admin::g().systemDbConnected = true;
        // Should several rows be marked, the lowest id wins: of ids 2 and 7, set 2 is backed up.
        const QVariant dbName =
            dm->ADOC_zhtao.scalar(QStringLiteral("select db_name from work_db_sys where db_current = 1 order by id limit 1"));
        if (dbName.isNull()) {
            msg::show(this, admin::caption(), QStringLiteral("没有选中有效的帐套。"), msg::Icon::Information);
            return false;
        }
        // The backup is a single call that gives the bar nothing to follow, so the bar moves by 99
        // before it and takes its last step after it.
        progress.stepIt(99);
        // The last argument is true for 全部内容(覆盖) and false for 部分内容(追加). The database name is
        // passed without surrounding spaces.
        dm->ADOC_zhtao.call(QStringLiteral("wx_backup"), {dbName.toString().trimmed(), fileName, RadioButton1->isChecked()});
        progress.stepIt();
        return true;
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        return false;
    }
}
