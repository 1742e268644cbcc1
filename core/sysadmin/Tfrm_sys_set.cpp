/*
 * Shows three flags of the table sys_set as check boxes and stores them again. The first show
 * reads the row's version and then the row into a shared dataset. Saving claims that version,
 * updates the row by its autoid and brings the dataset into line; if the row was changed
 * meanwhile, the stored flags are shown instead.
 */
#include "core/sysadmin/Tfrm_sys_set.h"

#include "core/Action.h"
#include "core/DataModules.h"
#include "core/sysadmin/AdminKit.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QToolBar>
#include <QVBoxLayout>

using adminkit::make_action;

Tfrm_sys_set::Tfrm_sys_set(QWidget *owner)
    : QWidget(owner)
{
    setWindowTitle(QStringLiteral("系统设置"));
    auto *lay = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(ToolBar1);
    Action_refresh = make_action(this, ToolBar1, QStringLiteral("Action_refresh"), QStringLiteral("刷新[R]"),
                                 [this] { update(); });
    Action_ok = make_action(this, ToolBar1, QStringLiteral("Action_ok"), QStringLiteral("确定[&O]"),
                            [this] { Action_okExecute(); });
    Action_close = make_action(this, ToolBar1, QStringLiteral("Action_close"), QStringLiteral("退出[&C]"),
                               [this] { close(); });
    // Creates a check box with its object name and adds it to the layout, so the order of the
    // calls is the order on screen.
    auto box = [&](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setObjectName(QLatin1String(name));
        lay->addWidget(c);
        return c;
    };
    chk_bit_server_dt = box("chk_bit_server_dt", "使用服务器日期");
    chk_bit_autopz = box("chk_bit_autopz", "是否自动生成凭证");
    chk_rep_jd = box("chk_rep_jd", "按正负数显示财务数据（不打勾则按借贷方）");
    lay->addStretch(1);
    resize(420, 200);
}

void Tfrm_sys_set::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show loads the row; hiding and showing the window again keeps ticks not yet
    // saved.
    if (!m_shown) {
        m_shown = true;
        run_action(this, [this] { Action_activeExecute(); });
    }
}

void Tfrm_sys_set::Action_activeExecute()
{
    db::Dataset &q = DM->adoq_sys_set;
    q.close();
    // The version is read before the row. A change landing between the two reads then leaves an
    // old version here, and saving is refused; the other way round it would be overwritten
    // unnoticed.
    m_version.read(DM->adoc_main);
    q.open(QStringLiteral("select * from sys_set"));
    // With no row all three boxes are cleared; a stored value other than 0 counts as ticked.
    const bool has = !q.isEmpty();
    q.first();
    chk_bit_server_dt->setChecked(has && q.field(QStringLiteral("bit_server_dt")).toInt() != 0);
    chk_bit_autopz->setChecked(has && q.field(QStringLiteral("bit_autopz")).toInt() != 0);
    chk_rep_jd->setChecked(has && q.field(QStringLiteral("rep_jd")).toInt() != 0);
}

void Tfrm_sys_set::Action_okExecute()
{
    db::Dataset &q = DM->adoq_sys_set;
    if (!q.isOpen())
        Action_activeExecute();
    // The update needs the autoid of an existing row; none is inserted here.
    if (q.isEmpty())
        throw db::DbError(QStringLiteral("sys_set 没有数据"));
    // The order must match the placeholders of the update, with the id appended last: first and
    // third box ticked gives 1, 0, 1, id.
    const QVariantList values{chk_bit_server_dt->isChecked() ? 1 : 0, chk_bit_autopz->isChecked() ? 1 : 0,
                              chk_rep_jd->isChecked() ? 1 : 0};
    // The row is posted even when nothing changed; another administrator's
    // change stored since it was read is refused and shown instead.
    const QVariant id = q.value(0, QStringLiteral("autoid"));
    try {
        m_version.write(DM->adoc_main, id, [&] {
            DM->adoc_main.execute(QStringLiteral("update sys_set set bit_server_dt=?,bit_autopz=?,rep_jd=? where autoid=?"),
                                  values + QVariantList{id});
        });
    } catch (const db::StaleRecord &e) {
        msg::information(this, QStringLiteral("提示"), e.text());
        // Reloading replaces the operator's ticks with the stored flags and takes the new version,
        // so a second save can succeed.
        Action_activeExecute();
        return;
    }
    // The shared dataset takes the stored values without another query, and only after the write
    // succeeded.
    q.setValue(0, QStringLiteral("bit_server_dt"), values[0]);
    q.setValue(0, QStringLiteral("bit_autopz"), values[1]);
    q.setValue(0, QStringLiteral("rep_jd"), values[2]);
    q.markSaved();
    msg::information(this, QStringLiteral("提示"), QStringLiteral("设置成功！设置后请重新登录后生效"));
}
