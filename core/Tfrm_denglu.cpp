/*
 * Asks for an account set, a user code and a password, connects to the database of that set and
 * fills the global variables describing the operator and the rights. The first show fills the list
 * of sets; OK and Enter in the password field both trigger Action_ok, which runs login(). There
 * the set name is turned into a database name, connect_login_db() opens it, and the user is
 * checked before any operator variable is written. A refused set or user leaves the dialog open
 * for another try, while cancelling or having no server configured asks the program to terminate.
 * The data module's datasets are shared, so each use closes them first.
 */
#include "core/Tfrm_denglu.h"

#include "common/ConfigIni.h"
#include "platform/FocusPlaces.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_main.h"
#include "database/RecordVersion.h"
#include "database/procedures/StockLedger.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_denglu *frm_denglu = nullptr;

namespace {

const QString kInfo = QStringLiteral("提示信息");

// Reads row 0, so the caller must have ruled out an empty result. Any value other than 1 counts as
// no right.
bool flag(const db::Dataset &q, const char *column)
{
    return q.value(0, QString::fromLatin1(column)).toInt() == 1;
}

} // namespace

// With CustomizeWindowHint only the hints listed are used, so the title bar carries no close
// button. Esc still reaches reject().
Tfrm_denglu::Tfrm_denglu(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    frm_denglu = this;
    setObjectName(QStringLiteral("frm_denglu"));
    setWindowTitle(QStringLiteral("系统登录"));
    setModal(true);

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("ZantrelQ7 进销存管理系统"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumHeight(64);
    Image1->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-size: 20px; font-weight: bold;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #4a8fd4); }"));

    auto *Image2 = new QWidget(this);
    Image2->setObjectName(QStringLiteral("Image2"));

    auto *Label3 = new QLabel(QStringLiteral("帐套："), Image2);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto *Label1 = new QLabel(QStringLiteral("用户："), Image2);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *Label2 = new QLabel(QStringLiteral("密码："), Image2);
    Label2->setObjectName(QStringLiteral("Label2"));

    combox_dbname = new QComboBox(Image2);
    combox_dbname->setObjectName(QStringLiteral("combox_dbname"));
    combox_dbname->setEditable(true);
    // By default an editable combo box adds typed text to its list on Enter. Here the list must
    // hold only names read from the database.
    combox_dbname->setInsertPolicy(QComboBox::NoInsert);
    Edit_usercode = new QLineEdit(QStringLiteral("admin"), Image2);
    Edit_usercode->setObjectName(QStringLiteral("Edit_usercode"));
    Edit_password = new QLineEdit(Image2);
    Edit_password->setObjectName(QStringLiteral("Edit_password"));
    Edit_password->setEchoMode(QLineEdit::Password);
    Label3->setBuddy(combox_dbname);
    Label1->setBuddy(Edit_usercode);
    Label2->setBuddy(Edit_password);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter belongs to the edits (next field, then OK), not to a default button.
    for (QPushButton *b : { BitBtn1, BitBtn2 }) {
        // Push buttons in a QDialog start as auto-default, so Enter in the first field would click
        // one of them besides moving the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    Action_ok = new QAction(QStringLiteral("确定"), this);
    Action_ok->setObjectName(QStringLiteral("Action_ok"));
    Action_canel = new QAction(QStringLiteral("取消"), this);
    Action_canel->setObjectName(QStringLiteral("Action_canel"));
    connect(Action_ok, &QAction::triggered, this, &Tfrm_denglu::Action_okExecute);
    connect(Action_canel, &QAction::triggered, this, &Tfrm_denglu::Action_canelExecute);
    // The buttons trigger the actions instead of calling the handlers, so a click and Enter take
    // the same path.
    connect(BitBtn1, &QPushButton::clicked, Action_ok, &QAction::trigger);
    connect(BitBtn2, &QPushButton::clicked, Action_canel, &QAction::trigger);
    // Enter moves 帐套 → 用户 → 密码, and there logs in.
    connect(combox_dbname->lineEdit(), &QLineEdit::returnPressed, Edit_usercode,
        [this] { Edit_usercode->setFocus(Qt::TabFocusReason); });
    connect(Edit_usercode, &QLineEdit::returnPressed, Edit_password,
        [this] { Edit_password->setFocus(Qt::TabFocusReason); });
    connect(Edit_password, &QLineEdit::returnPressed, Action_ok, &QAction::trigger);

    auto *grid = new QGridLayout(Image2);
    grid->setContentsMargins(40, 16, 40, 8);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(combox_dbname, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit_usercode, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit_password, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->addWidget(Image1);
    layout->addWidget(Image2);
    layout->addLayout(buttons);
    setFixedSize(380, 250);
}

Tfrm_denglu::~Tfrm_denglu()
{
    // Clears the pointer only if it still refers to this dialog, not to one created later.
    if (frm_denglu == this)
        frm_denglu = nullptr;
}

void Tfrm_denglu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again. The mark keeps a later one from
    // refilling the list and wiping what the user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_denglu::FormShow()
{
    combox_dbname->setFocus();
    combox_dbname->clear();
    combox_dbname->setEditText(QString());
    run_action(this, [this] {
        db::Dataset &q = DM->adoq_dataset;
        q.close();
        q.open(QStringLiteral("select zt_name from work_db_sys "));
        q.fetchAll();
        for (int r = 0; r < q.rowCount(); ++r)
            combox_dbname->addItem(q.value(r, QStringLiteral("zt_name")).toString());
        // Adding the first item to an empty combo box selects it. Index -1 and the empty text undo
        // that, so the user has to name the set and login() can detect that none was chosen.
        combox_dbname->setCurrentIndex(-1);
        combox_dbname->setEditText(QString());
    });
}

void Tfrm_denglu::Action_okExecute()
{
    // A DbError rethrown by connect_login_db() leaves login() at that point, before accept().
    run_action(this, [this] { login(); });
}

void Tfrm_denglu::Action_canelExecute()
{
    // Termination is requested before the dialog closes.
    request_terminate();
    // The qualified call is required: this class's reject() calls this method, so a plain reject()
    // would recurse without end.
    QDialog::reject();
}

void Tfrm_denglu::reject()
{
    // Esc and the close request mean cancel.
    Action_canelExecute();
}

// Uses login_db_name, which must be set beforehand. It returns false only when no server is
// configured; a failed connection is reported and then thrown, so the two cases reach login()
// differently.
bool Tfrm_denglu::connect_login_db()
{
    bool serverEmpty = false;
    const db::ConnectionParams p = config_connection_params(login_db_name, &serverEmpty);
    if (serverEmpty) {
        msg::information(this, kInfo, QStringLiteral("请创建帐套数据。"));
        request_terminate();
        return false;
    }
    // A previous attempt may have left the connection open, for instance after a wrong password,
    // and the user may have picked another set since.
    DM->adoc_main.close();
    try {
        DM->adoc_main.openConnectionString(db::build_connection_string(p), install_dir());
        // A set made before record versions (and the marks of months to charge) gets them now.
        db::upgrade_record_versions(DM->adoc_main);
        accountdb::upgrade_monthly_marks(DM->adoc_main);
        // Reached only when opening and both upgrades went through. A DbError in an upgrade is
        // handled like a failed connection.
        db_connected = true;
    } catch (const db::DbError &) {
        db_connected = false;
        msg::information(this, kInfo, QStringLiteral("连接帐套数据库失败!"));
        throw;
    }
    return true;
}

// Each check returns early, so nothing about the operator is stored until all have passed. Only
// the last line accepts the dialog.
void Tfrm_denglu::login()
{
    const QString setName = combox_dbname->currentText().trimmed();
    if (setName.isEmpty()) {
        msg::information(this, kInfo, QStringLiteral("请选择帐套信息!"));
        focus_places::atFault(combox_dbname);
        return;
    }
    db::Dataset &ds = DM->adoq_dataset;
    ds.close();
    ds.open(QStringLiteral("select db_name from work_db_sys where zt_name=?"), { setName });
    // An unknown name and a set with an empty db_name both end as an empty string and are refused
    // below.
    const QString dbName = ds.isEmpty() ? QString() : ds.value(0, QStringLiteral("db_name")).toString();
    // A name that matches no account set is no choice at all: connecting
    // without a database would log in against whatever the login defaults to.
    if (dbName.isEmpty()) {
        msg::information(this, kInfo, QStringLiteral("请选择帐套信息!"));
        focus_places::atFault(combox_dbname);
        return;
    }
    // Must precede connect_login_db(), which builds its parameters from it.
    login_db_name = dbName;

    if (!connect_login_db()) {
        // The base version is enough here, as connect_login_db() has already asked for
        // termination.
        QDialog::reject();
        return;
    }

    const QString code = Edit_usercode->text();
    const QString password = Edit_password->text();
    // The same user is looked up in three steps to give each failure its own message: first code
    // and password, then bit_en, then role and outlet. The last query repeats all the conditions,
    // so it has the final say.
    if (query_value(
            QStringLiteral("select count(1) as zhi from csys_user where usercode=? and password=?"), { code, password })
        == QLatin1String("0")) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("此用户编码或密码错误，请重新录入"));
        focus_places::atFault(Edit_password);
        return;
    }
    if (query_value(
            QStringLiteral("select count(1) as zhi from csys_user where usercode=? and password=? and bit_en=1"),
            { code, password })
        == QLatin1String("0")) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("此操作员已停用，不能登录！"));
        focus_places::atFault(Edit_usercode);
        return;
    }

    db::Dataset &q = DM->adoq_pub;
    q.close();
    // Both joins are inner joins. A user whose roleid is 5 passes the two counts, but if csys_role
    // has no row 5 this query returns nothing.
    q.open(QStringLiteral("select U.*,W.name wd,W.code wcode,R.role_jxc,R.bit_add,R.bit_edit,R.bit_select,R.bit_excel,"
                          "R.bit_print,R.bit_qz,R.bit_sh,R.bit_gly,R.bit_shf,R.bit_sheji,R.bit_colset,R.bit_del "
                          "from csys_user U,csys_wd W,csys_role R where U.roleid=R.autoid and U.wid=W.autoid "
                          "and U.usercode=? and U.password=? and U.bit_en=1"),
        { code, password });
    if (q.isEmpty()) {
        // Without its role or outlet the operator would work with no rights
        // in no outlet: refuse instead.
        msg::error(this, QStringLiteral("提示"),
            QStringLiteral("此操作员没有有效的角色或网点，不能登录！请在操作人员中设置其角色和网点。"));
        return;
    }
    // Copied into globals because adoq_pub is shared and its rows last only until its next use.
    cur_wid = q.value(0, QStringLiteral("wid")).toString();
    cur_wcode = q.value(0, QStringLiteral("wcode")).toString();
    cur_userid = q.value(0, QStringLiteral("autoid")).toString();
    cur_wd = q.value(0, QStringLiteral("wd")).toString();
    cur_usercode = q.value(0, QStringLiteral("usercode")).toString();
    cur_username = q.value(0, QStringLiteral("username")).toString();
    cur_roleid = q.value(0, QStringLiteral("roleid")).toString();
    cur_role_jxc = q.value(0, QStringLiteral("role_jxc")).toString();
    right_add = flag(q, "bit_add");
    right_edit = flag(q, "bit_edit");
    right_del = flag(q, "bit_del");
    right_select = flag(q, "bit_select");
    right_excel = flag(q, "bit_excel");
    right_print = flag(q, "bit_print");
    right_qz = flag(q, "bit_qz");
    right_sh = flag(q, "bit_sh");
    right_shf = flag(q, "bit_shf");
    right_gly = flag(q, "bit_gly");
    right_sheji = flag(q, "bit_sheji");
    right_colset = flag(q, "bit_colset");

    // Plain joining of two strings: year 2024 and month 05 give 2024年05月. It runs after the
    // connection to the chosen set is open.
    cur_period = period_year() + QStringLiteral("年") + period_month() + QStringLiteral("月");

    // The main window may not exist yet; the login then succeeds without a status bar or rights
    // being applied.
    if (frm_main) {
        frm_main->setStatusPanel(
            0, QStringLiteral("操作员：") + cur_username + QLatin1Char('[') + cur_wd + QLatin1Char(']'));
        frm_main->setStatusPanel(1, QStringLiteral("会计期间：") + cur_period);
        frm_main->setStatusPanel(2, QStringLiteral("业务日期：") + QDate::currentDate().toString(Qt::ISODate));
        // Shows the database name, not the set name the user picked from the list.
        frm_main->setStatusPanel(3, QStringLiteral("帐套信息：") + login_db_name);
        // Only what the operator's role has is shown from now on.
        frm_main->applyRights();
    }

    // Written once the operator variables are filled, so the log row names the new operator.
    // Refused attempts return earlier and leave no row here.
    write_log(cur_usercode, cur_username, local_host_name(), local_host_ip(), QStringLiteral("系统登录"));
    accept();
}
