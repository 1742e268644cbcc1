/*
 * Manages the account sets: a grid over work_db_sys, a dialog that collects the values of a new
 * row, and handlers that create, delete, restore and mark sets. The manager's constructor connects
 * to the system database, creating it when it is missing, and records success in the global
 * systemDbConnected flag; the show handler opens the list only when that flag is set. The model
 * holds no rows of its own and reads the data module's dataset directly, so after the dataset is
 * reopened refresh() must reset the model and select a row again by id. Creating a set stores its
 * row before building the database, while deleting one drops the database before the row.
 */
#include "admin/TFrm_setup_data.h"

#include "admin/AccountSets.h"
#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_Data_HuiFu.h"
#include "admin/TFrmprogress.h"
#include "common/ConfigIni.h"
#include "database/ColumnSizes.h"
#include "database/Engine.h"
#include "platform/FocusPlaces.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kSystemDb = QStringLiteral("kzv_dataset");

// Ties the wait cursor to a scope, so an early return or an exception restores it too. Qt stacks
// override cursors, so each guard removes just the one it pushed.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void info(QWidget *parent, const QString &text)
{
    msg::show(parent, admin::caption(), text, msg::Icon::Information);
}

// One entry per grid column, in display order. The column count, titles, widths and field lookups
// all index this table, so a new column needs only a new entry, unless it moves db_current, whose
// position headerData() has fixed.
const struct
{
    const char *field;
    const char *title;
    int width;
} kColumns[] = {
    {"zt_name", "帐套名称", 150}, {"db_name", "数据库", 100}, {"db_server", "服务器", 100},
    {"db_createdate", "建立时间", 164}, {"db_current", "当前帐套", 60},
};

} // namespace

// ---------------------------------------------------------------------------

AccountSetModel::AccountSetModel(db::Dataset *list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
}

int AccountSetModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children. A closed dataset counts as zero rows,
    // which leaves the grid empty before the list is opened or after a failed connection.
    return parent.isValid() || !m_list->isOpen() ? 0 : m_list->rowCount();
}

int AccountSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant AccountSetModel::data(const QModelIndex &index, int role) const
{
    // The dataset can be closed or reopened with fewer rows before the model is reset; the check
    // against the present row count keeps an old index from reading past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const QString field = QString::fromLatin1(kColumns[index.column()].field);
    // The flag is read for the row, not for the cell, so the colour and font roles below mark
    // every cell of the current set. A value other than 1, a null included, counts as not current.
    const bool current = m_list->value(index.row(), QStringLiteral("db_current")).toInt() == 1;
    switch (role) {
    case Qt::DisplayRole:
        if (field == QLatin1String("db_current"))
            return current ? QStringLiteral("是") : QStringLiteral("否");
        return m_list->value(index.row(), field).toString();
    case Qt::TextAlignmentRole:
        if (field == QLatin1String("db_current"))
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (current)
            return QColor(Qt::red);
        break;
    case Qt::FontRole:
        if (current) {
            QFont f;
            f.setBold(true);
            return f;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant AccountSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(std::size(kColumns)))
        return QString::fromUtf8(kColumns[section].title);
    // Section 4 is db_current in kColumns; its title is centred to match its cells. Reordering the
    // table means changing this number.
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole && section == 4)
        return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, o, role);
}

void AccountSetModel::reload()
{
    // The empty reset makes attached views ask for all counts and cells again. It also clears the
    // selection, so callers that want to keep a row must read its id beforehand.
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------------------

TFrm_newzt::TFrm_newzt(TDM_zhtao *dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TFrm_newzt"));
    setWindowTitle(QStringLiteral("新建帐套"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each box takes what its column of work_db_sys stores.
    const QHash<QString, int> sizes = db::text_column_sizes(dm->ADOC_zhtao, QStringLiteral("work_db_sys"));
    auto edit = [this, form, &sizes](const QString &name, const QString &label, const QString &column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        // The text after the first dot becomes the field's name: "&A.帐套名称：" is passed on as
        // "帐套名称：". A label without a dot would be passed whole, since indexOf() returns -1 and the
        // cut then starts at 0.
        textlimit::limit(e, sizes.value(column), label.mid(label.indexOf(QLatin1Char('.')) + 1));
        e->setMinimumWidth(220);
        e->installEventFilter(this);
        auto *l = new QLabel(label, this);
        // The buddy makes the label's mnemonic work: Alt+A moves to the set name box.
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    Edit_zt_name = edit(QStringLiteral("Edit_zt_name"), QStringLiteral("&A.帐套名称："), QStringLiteral("zt_name"));
    Edit_db_name = edit(QStringLiteral("Edit_db_name"), QStringLiteral("&B.数据库名称："), QStringLiteral("db_name"));
    Edit_db_server = edit(QStringLiteral("Edit_db_server"), QStringLiteral("&C.服务器名称："), QStringLiteral("db_server"));
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn_ok->setObjectName(QStringLiteral("BitBtn_ok"));
    BitBtn_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn_cancel->setObjectName(QStringLiteral("BitBtn_cancel"));
    // Enter on a focused button presses it (the boxes move on with Enter).
    BitBtn_ok->setAutoDefault(true);
    BitBtn_cancel->setAutoDefault(true);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_cancel);
    outer->addLayout(buttons);
    connect(BitBtn_ok, &QPushButton::clicked, this, &TFrm_newzt::okClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The appended row's defaults.
    // From config.ini: shown whole, so that a longer value is refused at 确定 rather than cut.
    textlimit::setText(Edit_db_server, admin::g().default_server);
    // The date is taken when the dialog opens, not when it is accepted, and the manager stores it
    // with the row.
    createDate = dm->get_server_date();
}

bool TFrm_newzt::eventFilter(QObject *o, QEvent *e)
{
    // Handles both the main and the keypad Enter key. Returning true consumes the key, which would
    // otherwise reach the dialog and press its default button. From the last box the focus moves
    // to BitBtn_ok, so a further Enter there confirms.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Runs the local checks first and the server queries last. Each failed check returns without
// closing the dialog, so what was typed stays; accept() is reached only when all have passed. The
// server name may be empty, as only its length is checked.
void TFrm_newzt::okClick()
{
    const QString n = Edit_db_name->text().trimmed();
    const QString zt = Edit_zt_name->text().trimmed();
    // A refusal names its box; the clerk types the right value there at once.
    auto refuse = [this](const QString &text) {
        info(this, text);
        focus_places::atFault(this, text);
    };
    // The empty test must come first, because at(0) needs at least one character. A name such as
    // "1abc" gets this specific message instead of the general one further down.
    if (!n.isEmpty() && n.at(0) >= QLatin1Char('0') && n.at(0) <= QLatin1Char('9')) {
        refuse(QStringLiteral("数据库名称不能以数字开头。"));
        return;
    }
    // When both are empty, the set name box is chosen.
    if (zt.isEmpty() || n.isEmpty()) {
        focus_places::atFault(zt.isEmpty() ? Edit_zt_name : Edit_db_name);
        return;
    }
    for (QLineEdit *e : {Edit_zt_name, Edit_db_name, Edit_db_server})
        if (!textlimit::fits(this, e))
            return;
    // The name reaches the server as a database name: only letters, digits
    // and '_', in a length both engines accept.
    if (!db::valid_database_name(n)) {
        refuse(QStringLiteral("数据库名称只能由字母、数字和下划线组成，且不能超过63个字节。"));
        return;
    }
    try {
        // Asks the server rather than the list, so a database that belongs to no account set is
        // refused as well.
        if (m_dm->ADOC_zhtao.engine().databaseExists(n)) {
            refuse(QStringLiteral("该数据库已存在。"));
            return;
        }
        if (m_dm->ADOC_zhtao.hasRows(QStringLiteral("select 1 from work_db_sys where zt_name = ?"), {zt})) {
            refuse(QStringLiteral("该帐套名称已存在。"));
            return;
        }
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TFrm_setup_data::TFrm_setup_data(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_dm(DM_zhtao())
{
    setObjectName(QStringLiteral("TFrm_setup_data"));
    setWindowTitle(QStringLiteral("Pellgrane"));
    // The data module must exist before this window is constructed. The model keeps a pointer to
    // the module's own dataset, so reopening that dataset needs a model reset but no new model.
    m_model = new AccountSetModel(&m_dm->ADOQuery_zhtao, this);

    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("帐套管理"), this);
    heading->setObjectName(QStringLiteral("Label_heading"));
    heading->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:#1f4e9c;padding:6px;"));
    outer->addWidget(heading);
    auto *body = new QHBoxLayout;
    DBGrid_zhtao = new QTableView(this);
    DBGrid_zhtao->setObjectName(QStringLiteral("DBGrid_zhtao"));
    DBGrid_zhtao->setModel(m_model);
    DBGrid_zhtao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_zhtao->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_zhtao->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_zhtao->verticalHeader()->setDefaultSectionSize(22);
    DBGrid_zhtao->setStyleSheet(QStringLiteral("QTableView::item:selected{color:white;background:#1f4e9c;}"));
    // The header has sections only once the model is set, so the widths come after setModel().
    // They add up to 574, which fits the minimum grid width of 620.
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        DBGrid_zhtao->setColumnWidth(c, kColumns[c].width);
    DBGrid_zhtao->setMinimumSize(620, 300);
    body->addWidget(DBGrid_zhtao);

    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the grid
        // could then press one of them, such as the delete button.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
        return b;
    };
    Button_new = button(QStringLiteral("Button_new"), QStringLiteral("新建(&N)"), QStringLiteral("新建一个空帐套"));
    Button_del = button(QStringLiteral("Button_del"), QStringLiteral("删除(&D)"), QStringLiteral("删除一个帐套"));
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("恢复演示数据"), QString());
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("数据恢复"), QString());
    BitBtn_yes = button(QStringLiteral("BitBtn_yes"), QStringLiteral("默认帐套"), QStringLiteral("默认帐套"));
    buttons->addStretch();
    BitBtn_close = button(QStringLiteral("BitBtn_close"), QStringLiteral("退出(&E)"), QString());
    body->addLayout(buttons);
    outer->addLayout(body);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button_new, &QPushButton::clicked, this, &TFrm_setup_data::Button_newClick);
    connect(Button_del, &QPushButton::clicked, this, &TFrm_setup_data::Button_delClick);
    connect(Button1, &QPushButton::clicked, this, &TFrm_setup_data::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrm_setup_data::Button2Click);
    connect(BitBtn_yes, &QPushButton::clicked, this, &TFrm_setup_data::BitBtn_yesClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::reject);

    // The flag outlives this window: once connected, later openings skip this step, while a failed
    // attempt leaves it false and the next opening tries again.
    if (!admin::g().systemDbConnected)
        openSystemDb();
}

void TFrm_setup_data::openSystemDb()
{
    bool exists = false;
    // The lookup has its own try block, so a failed query returns here and is not taken for a
    // missing database that has to be created.
    try {
        exists = m_dm->ADOC_zhtao.engine().databaseExists(kSystemDb);
    } catch (const db::DbError &e) {
        info(this, QStringLiteral("联接失败!请重试。"));
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    if (!exists) {
        createSystemDb();
        return;
    }
    try {
        // Declared inside the try block, so the cursor is restored before the catch block shows
        // its messages.
        WaitCursor wait;
        m_dm->connectSystemDb();
        admin::g().systemDbConnected = true;
    } catch (const db::DbError &e) {
        info(this, QStringLiteral("联接失败!请重试。"));
        msg::standard_error(this, admin::refusal_text(e));
    }
}

void TFrm_setup_data::createSystemDb()
{
    TFrmprogress progress(QStringLiteral("正在处理，请稍候..."), 10);
    WaitCursor wait;
    progress.stepIt();
    try {
        admin::sets::create_system_database(m_dm->ADOC_zhtao, m_dm->installDir(), [&progress](int n) { progress.stepIt(n); });
        // The flag is set only after both the creation and the connection succeed; a failure in
        // either goes through the same recovery below.
        m_dm->connectSystemDb();
        admin::g().systemDbConnected = true;
    } catch (const db::DbError &e) {
        // Back to the server's default database; the next opening tries again.
        try {
            // An error while reopening is swallowed, so the messages below report the failure that
            // stopped the creation and not this later one.
            m_dm->ADOC_zhtao.close();
            m_dm->ADOC_zhtao.open(m_dm->params(QString()), m_dm->installDir());
        } catch (const db::DbError &) {
        }
        info(this, QStringLiteral("新建帐套失败，请与管理员联系。"));
        msg::standard_error(this, admin::refusal_text(e));
    }
}

void TFrm_setup_data::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Without a connection the list stays closed and the grid shows no rows.
    if (!admin::g().systemDbConnected)
        return;
    try {
        m_dm->openList();
    } catch (const db::DbError &err) {
        msg::standard_error(this, admin::refusal_text(err));
    }
    // selectedId() is evaluated before refresh() resets the model, so a selection survives hiding
    // and showing the window. On the first show it yields 0, which selects the first row.
    refresh(selectedId());
}

// Resets the grid and then selects the row with this id. An id of 0, or one no longer in the list,
// falls back to the first row; an empty list selects nothing. If id 7 now sits in row 2, row 2 is
// selected; once 7 has been deleted, row 0 is.
void TFrm_setup_data::refresh(int id)
{
    m_model->reload();
    const int row = id > 0 ? m_dm->rowOfId(id) : -1;
    if (row >= 0)
        DBGrid_zhtao->selectRow(row);
    else if (m_model->rowCount() > 0)
        DBGrid_zhtao->selectRow(0);
}

int TFrm_setup_data::selectedId() const
{
    const QModelIndex i = DBGrid_zhtao->currentIndex();
    // The view's index can be older than the dataset, so it is checked against the rows now open.
    // The result 0 means no selection, and callers accept only ids above 0.
    if (!i.isValid() || !m_dm->ADOQuery_zhtao.isOpen() || i.row() >= m_dm->ADOQuery_zhtao.rowCount())
        return 0;
    return m_dm->ADOQuery_zhtao.value(i.row(), QStringLiteral("id")).toInt();
}

void TFrm_setup_data::selectId(int id)
{
    // Unlike refresh(), this leaves the selection as it is when the id is not found, and does not
    // reset the model.
    const int row = m_dm->rowOfId(id);
    if (row >= 0)
        DBGrid_zhtao->selectRow(row);
}

// Fills the three outputs only when it returns true; otherwise the caller's values are untouched.
bool TFrm_setup_data::selectedRow(int *id, QString *ztName, QString *dbName) const
{
    const int i = selectedId();
    const int row = i > 0 ? m_dm->rowOfId(i) : -1;
    if (row < 0)
        return false;
    *id = i;
    *ztName = m_dm->ADOQuery_zhtao.value(row, QStringLiteral("zt_name")).toString();
    *dbName = m_dm->ADOQuery_zhtao.value(row, QStringLiteral("db_name")).toString();
    return true;
}

void TFrm_setup_data::Button_newClick()
{
    int id = 0;
    QString n;
    try {
        // The dialog is built inside the try block because its constructor already works through
        // the data module, for the column sizes and the server date.
        TFrm_newzt dlg(m_dm, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        // Paints the window at once where the dialog covered it, as the work that follows keeps
        // the event loop from doing so.
        repaint();
        n = dlg.Edit_db_name->text().trimmed();
        id = admin::sets::add_set_row(m_dm->ADOC_zhtao, dlg.Edit_zt_name->text(), n, dlg.Edit_db_server->text(),
                                      dlg.createDate);
    } catch (const db::DbError &e) {
        m_dm->showStoreError(this, e);
        return;
    }
    // The result is not needed: createAccountSet() has shown its own message and, on failure,
    // tried to delete the row. The list is reopened either way, and refresh() falls back to the
    // first row if the new id is gone.
    createAccountSet(n, id);
    try {
        m_dm->ADOQuery_zhtao.close();
        m_dm->openList();
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
    refresh(id);
}

bool TFrm_setup_data::createAccountSet(const QString &n, int rowId)
{
    TFrmprogress progress(QStringLiteral("正在创建帐套，请稍候..."), 50);
    WaitCursor wait;
    progress.stepIt();
    // Lives outside the try block so that the catch block can tell a template failure from other
    // errors and show the extra message.
    bool templateFailed = false;
    try {
        const admin::sets::NewSet r = admin::sets::create_set_database(
            m_dm->ADOC_zhtao, m_dm->installDir(), n, [&progress](int s) { progress.stepIt(s); }, &templateFailed);
        // A missing data file is not treated as a failure: only the message differs, the row stays
        // and true is returned.
        if (r == admin::sets::NewSet::NoDataFile)
            info(this, QStringLiteral("该数据库文件不存在。"));
        else
            info(this, QStringLiteral("创建成功。"));
        return true;
    } catch (const db::DbError &e) {
        // Nothing half-made stays: the database went with the failure, the row goes here.
        if (templateFailed)
            info(this, QStringLiteral("创建不成功，请断开联接再试。"));
        // A failed row deletion is swallowed, so the original error is the one shown.
        try {
            m_dm->ADOC_zhtao.execute(QStringLiteral("delete from work_db_sys where id = ?"), {rowId});
        } catch (const db::DbError &) {
        }
        info(this, QStringLiteral("新建没有成功，请重试。"));
        msg::standard_error(this, admin::refusal_text(e));
        return false;
    }
}

void TFrm_setup_data::Button_delClick()
{
    // The id is taken before the list is read again, since the reset clears the selection.
    const int id = selectedId();
    try {
        m_dm->reopenList();
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        m_model->reload();
        return;
    }
    refresh(id);
    int rowId = 0;
    QString zt, dbName;
    // If the chosen set has vanished from the reread list, refresh() has selected the first row
    // instead. Comparing ids stops the question from being asked about that other set: with 7 gone
    // and 3 selected, 3 differs from 7 and nothing happens. With no selection at the start, id is
    // 0 and matches no row.
    if (!selectedRow(&rowId, &zt, &dbName) || rowId != id || zt.isEmpty())
        return;
    const QString question = QStringLiteral("此操作会删除帐套数据，无法恢复!\n\n您真要删除帐套“") + zt + QStringLiteral("”吗?");
    if (msg::show(this, admin::caption(), question, msg::Icon::Error, msg::Buttons::YesNo, msg::Answer::No) != msg::Answer::Yes)
        return;
    // A name that is not a valid database name, or that the server does not know, skips the drop.
    // The row is still deleted below, so an entry without a database can be removed from the list.
    const QString n = dbName.trimmed();
    try {
        WaitCursor wait;
        db::Engine &engine = m_dm->ADOC_zhtao.engine();
        // The database goes first: a set that a program has open is refused
        // and its row stays.
        if (db::valid_database_name(n) && engine.databaseExists(n))
            engine.dropDatabase(n);
    } catch (const db::DbError &e) {
        info(this, QStringLiteral("刚创建的帐套无法删除,你可以重新登陆后在删除!"));
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    // By now the database is gone. If deleting the row fails, the entry stays listed, and another
    // attempt skips the drop and deletes only the row.
    try {
        m_dm->ADOC_zhtao.execute(QStringLiteral("delete from work_db_sys where id = ?"), {id});
        m_dm->ADOQuery_zhtao.close();
        m_dm->openList();
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
    refresh(0);
}

void TFrm_setup_data::BitBtn_yesClick()
{
    const int id = selectedId();
    try {
        m_dm->reopenList();
        // The list has just been read again, so a set removed in the meantime is not marked; the
        // grid is then only refreshed.
        if (id > 0 && m_dm->rowOfId(id) >= 0) {
            admin::sets::mark_current(m_dm->ADOC_zhtao, id);
            // The grid reads this dataset, so it must be reopened before the new mark can show.
            m_dm->ADOQuery_zhtao.close();
            m_dm->openList();
        }
    } catch (const db::DbError &e) {
        msg::standard_error(this, msg::with_reason(QStringLiteral("设置默认帐套失败！默认帐套没有改变，请重试。"),
                                                   admin::refusal_text(e)));
    }
    refresh(id);
}

void TFrm_setup_data::Button1Click()
{
    int id = 0;
    QString zt, dbName;
    if (!selectedRow(&id, &zt, &dbName) || zt.isEmpty())
        return;
    const QString mdb = ConfigIni::read(m_dm->installDir()).mdb;
    const QString question = QStringLiteral("此操作将使本帐套的数据恢复成演示数据，\n\n原有的数据将全部丢失，且不可恢复!\n\n您确认要将帐套“")
                             + zt + QStringLiteral("”恢复为演示数据吗?");
    if (msg::show(this, admin::caption(), question, msg::Icon::Error, msg::Buttons::YesNo, msg::Answer::No) != msg::Answer::Yes)
        return;
    const QString n = dbName.trimmed();
    QString dataPath;
    try {
        dataPath = m_dm->database_file(n);
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    // Without a file path there is nothing to restore over, so the handler stops before any data
    // is changed.
    if (dataPath.isEmpty()) {
        info(this, QStringLiteral("没有该数据库文件。"));
        return;
    }
    TFrmprogress progress(QStringLiteral("系统正在恢复演示数据，请稍候..."), 10);
    // Nine of the ten steps are shown before the restore and the last one only after it succeeds,
    // so a failed restore never completes the bar.
    progress.stepIt(9);
    WaitCursor wait;
    try {
        admin::sets::restore_container(m_dm->ADOC_zhtao, n, m_dm->dataFile(QStringLiteral("yanshi.dat")), mdb, dataPath);
    } catch (const db::DbError &e) {
        info(this, QStringLiteral("恢复没有成功，请断开联接再试。"));
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    progress.stepIt();
    info(this, QStringLiteral("恢复成功。"));
}

void TFrm_setup_data::Button2Click()
{
    // The dialog gets no id, so the row selected in this grid does not decide which set it
    // restores.
    auto *dlg = new TFrm_Data_HuiFu(nullptr);
    dlg->exec();
}

void TFrm_setup_data::BitBtn1Click()
{
    if (msg::show(this, admin::caption(), QStringLiteral("联接后将不能实现数据恢复，是否联接？"), msg::Icon::Question,
                  msg::Buttons::OkCancel)
        != msg::Answer::Ok)
        return;
    const int id = selectedId();
    const int row = id > 0 ? m_dm->rowOfId(id) : -1;
    // The selected row must also be the one marked current; selecting another set, or none, ends
    // here with the existing connection untouched.
    if (row < 0 || m_dm->ADOQuery_zhtao.value(row, QStringLiteral("db_current")).toInt() != 1) {
        msg::show(this, admin::caption(), QStringLiteral("当前帐套没有被选中!"), msg::Icon::None);
        return;
    }
    try {
        // The old connection is closed before the new one is opened, so a failed open does not
        // leave ADOC_SYS on the previous set.
        m_dm->ADOC_SYS.close();
        m_dm->ADOC_SYS.open(m_dm->params(m_dm->ADOQuery_zhtao.value(row, QStringLiteral("db_name")).toString().trimmed()),
                            m_dm->installDir());
    } catch (const db::DbError &e) {
        msg::show(this, admin::caption(), QStringLiteral("服务器没有联接成功，请重试！"), msg::Icon::Information);
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    msg::show(this, admin::caption(), QStringLiteral("联接成功!"), msg::Icon::None);
}
