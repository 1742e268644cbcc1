/*
 * Overwrites the current account set with the content of a backup file, once the operator has
 * confirmed. Button_beifenClick() takes the file name, looks up the set's name for the question
 * and calls restore_current_set(), which finds the set's database and runs the restore on the
 * shared connection. m_errorShown links the two: it tells the click handler that the database's
 * error text has been shown, so the general failure message does not follow it. The dialog closes,
 * and thereby frees itself, only after success or at the operator's wish.
 */
#include "admin/TFrm_Data_HuiFu.h"

#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrmprogress.h"
#include "platform/MessageService.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QToolButton>

TFrm_Data_HuiFu::TFrm_Data_HuiFu(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TFrm_Data_HuiFu"));
    setWindowTitle(QStringLiteral("数据恢复"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QGridLayout(this);
    l->addWidget(new QLabel(QStringLiteral("请选择您要恢复的备份文件，本帐套数据将被覆盖："), this), 0, 0, 1, 3);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Unlike the name box of the backup dialog this one can be typed in. The path is not checked
    // here; if the database layer refuses the file, restore_current_set() shows the reason.
    Edit1->setMinimumWidth(320);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("Ctrl+O|选择一个要恢复的备份文件。"));
    l->addWidget(Edit1, 1, 0, 1, 2);
    l->addWidget(SpeedButton1, 1, 2);
    Button_beifen = new QPushButton(QStringLiteral("开始恢复(&H)"), this);
    Button_beifen->setObjectName(QStringLiteral("Button_beifen"));
    Button_beifen->setToolTip(QStringLiteral("|◇系统将按照您输入的文件路径和文件名更新原库."));
    BitBtn_CLOSE = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BitBtn_CLOSE->setObjectName(QStringLiteral("BitBtn_CLOSE"));
    BitBtn_CLOSE->setToolTip(QStringLiteral(" |◇关闭数据恢复"));
    Button_beifen->setAutoDefault(false);
    BitBtn_CLOSE->setAutoDefault(false);
    l->addWidget(Button_beifen, 2, 1);
    l->addWidget(BitBtn_CLOSE, 2, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile = [this] {
        QFileDialog d(this, QStringLiteral("数据恢复"));
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setDefaultSuffix(QStringLiteral("DAT"));
        // The backup dialog suggests names ending in .VRX: list those too.
        d.setNameFilter(QStringLiteral("Ostrel数据备份文件(*.DAT *.VRX)"));
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
    };
    // Shared by the button and Ctrl+O. Cancelling leaves the present name in the box.
    auto choose = [this] {
        const QString f = chooseFile();
        if (!f.isEmpty())
            Edit1->setText(f);
    };
    connect(SpeedButton1, &QToolButton::clicked, this, choose);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+O")), this), &QShortcut::activated, this, choose);
    connect(Button_beifen, &QPushButton::clicked, this, &TFrm_Data_HuiFu::Button_beifenClick);
    connect(BitBtn_CLOSE, &QPushButton::clicked, this, &QDialog::close);
}

void TFrm_Data_HuiFu::Button_beifenClick()
{
    const QString file = Edit1->text().trimmed();
    if (file.isEmpty())
        return;
    // The question names the set that will be overwritten.
    QString setName;
    // This lookup serves the wording of the question only, so its failure does not stop the
    // action.
    try {
        DM_zhtao()->ensureSystemDb();
        admin::g().systemDbConnected = true;
        setName = DM_zhtao()->ADOC_zhtao
                      .scalar(QStringLiteral("select zt_name from work_db_sys where db_current = 1 order by id limit 1"))
                      .toString();
    } catch (const db::DbError &) {
        setName.clear(); // the routine below reports the failure
    }
    // The name is empty when the lookup failed and also when no set is marked; both get the
    // general question, and restore_current_set() then reports the cause.
    const QString question = setName.isEmpty()
                                 ? QStringLiteral("确认将当前选中的帐套进行数据恢复吗？")
                                 : QStringLiteral("确认将当前帐套“") + setName + QStringLiteral("”进行数据恢复吗？");
    // Any answer other than Yes ends here, before anything has been changed.
    if (msg::show(this, admin::caption(), question, msg::Icon::Question, msg::Buttons::YesNo) != msg::Answer::Yes)
        return;
    if (restore_current_set(file)) {
        msg::show(this, admin::caption(), QStringLiteral("数据恢复成功！"), msg::Icon::Information);
        close();
    } else if (!m_errorShown) {
        msg::show(this, admin::caption(), QStringLiteral("数据恢复没有成功，请关闭已经连接的用户！"), msg::Icon::Error);
    }
}

// Works in two calls: wx_restore_logical reads the logical file names from the backup, then
// wx_restore writes the set's database with them. True means that both ran without a db::DbError.
bool TFrm_Data_HuiFu::restore_current_set(const QString &fileName)
{
    TDM_zhtao *dm = DM_zhtao();
    // The flag describes the latest run, so an error shown in an earlier try must not silence the
    // message of this one.
    m_errorShown = false;
    Button_beifen->setEnabled(false);
    BitBtn_CLOSE->setEnabled(false);
    struct Enable
    {
        TFrm_Data_HuiFu *d;
        ~Enable()
        {
            d->Button_beifen->setEnabled(true);
            d->BitBtn_CLOSE->setEnabled(true);
        }
    } enable{this};
    // Declared after the guard and so destroyed before it: the progress display goes first, then
    // the buttons come back.
    TFrmprogress progress(QStringLiteral("系统正在恢复数据，请稍侯...."), 10);
    try {
        dm->ensureSystemDb();
        admin::g().systemDbConnected = true;
        // The caller read the display name zt_name; the restore needs db_name. Both queries choose
        // the marked row with the lowest id.
        const QVariant dbName =
            dm->ADOC_zhtao.scalar(QStringLiteral("select db_name from work_db_sys where db_current = 1 order by id limit 1"));
        if (dbName.isNull()) {
            msg::show(this, admin::caption(), QStringLiteral("没有选中有效的帐套!，不能恢复。"), msg::Icon::Error);
            return false;
        }
        const QString n = dbName.toString().trimmed();
        // The path of the set's present data file is the target of the restore. Without it there
        // is nothing to overwrite, so an empty path ends the action before the backup file is
        // opened.
        const QString dataPath = dm->database_file(n);
        if (dataPath.isEmpty()) {
            msg::show(this, admin::caption(), QStringLiteral("系统找不到此数据库文件。"), msg::Icon::Information);
            return false;
        }
        progress.stepIt(9);
        const QVariantList logical = dm->ADOC_zhtao.call(QStringLiteral("wx_restore_logical"), {fileName});
        // The first entry is the data file's logical name, the second the log's. A list of "a" and
        // "a_log" gives those two; a list of "a" alone gives "a" for both. An empty list gives two
        // empty names.
        const QString dataName = logical.value(0).toString();
        const QString logName = logical.size() > 1 ? logical.value(1).toString() : dataName;
        // The order matters: database, backup file, then logical name and target path of the data
        // file, then the same pair for the log. The logical names come from the backup, the paths
        // from the set's present files, so the set stays where it is on disk.
        dm->ADOC_zhtao.call(QStringLiteral("wx_restore"),
                            {n, fileName, dataName, dataPath, logName, TDM_zhtao::log_file(dataPath)});
        return true;
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        m_errorShown = true;
        return false;
    }
}
