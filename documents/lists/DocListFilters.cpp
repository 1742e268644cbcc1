/*
 * Builds a two-row group of labelled filter boxes and turns their contents into one ListFilters
 * value. The constructor creates the boxes, lays them out as four label-box pairs a row and sets
 * the tab order; after that, values() takes a fresh snapshot whenever it is called, and reset()
 * puts the boxes back to their starting state. The boxes are public members, so an owning list
 * also reaches them directly, for instance to fill the partner combo or to set the focus.
 */
#include "documents/lists/DocListFilters.h"

#include "core/ClassPub.h"
#include "platform/DateEdit.h"
#include "platform/LookupBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

DocListFilters::DocListFilters(const QString &partnerLabel, QWidget *parent)
    : QGroupBox(QStringLiteral("过滤条件"), parent)
{
    setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(this);
    auto edit = [this](const char *name, const QString &hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The tool tip keeps the hint's padding blanks, while the placeholder shows it trimmed.
        e->setToolTip(hint);
        e->setPlaceholderText(hint.trimmed());
        return e;
    };
    auto date = [this](const char *name) {
        auto *d = new DateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    Edit_dh = edit("Edit_dh", QString());
    Edit_lx_info = edit("Edit_lx_info", QStringLiteral("联系人、电话、交货地址   此处录入 "));
    dtp_begrq = date("dtp_begrq");
    dtp_endrq = date("dtp_endrq");
    combox_kid = new QComboBox(this);
    combox_kid->setObjectName(QStringLiteral("combox_kid"));
    combox_kid->setMinimumWidth(180);
    lookup::attachCondition(combox_kid); // a part of a partner's caption lists all who hold it
    Edit_hp_info = edit("Edit_hp_info", QStringLiteral("货品编码、名称、型号等  在此录入"));
    Edit_ry_info = edit("Edit_ry_info", QStringLiteral("制单人、审核人、部门、办理人员、仓库   在此录入"));
    Edit_zy_info = edit("Edit_zy_info", QStringLiteral("备注、摘要  在此录入"));
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    g->addWidget(label(QStringLiteral("单据编号：")), 0, 0);
    g->addWidget(Edit_dh, 0, 1);
    g->addWidget(label(QStringLiteral(" 联系信息：")), 0, 2);
    g->addWidget(Edit_lx_info, 0, 3);
    g->addWidget(label(QStringLiteral("起始日期：")), 0, 4);
    g->addWidget(dtp_begrq, 0, 5);
    g->addWidget(label(QStringLiteral("终止日期：")), 0, 6);
    g->addWidget(dtp_endrq, 0, 7);
    g->addWidget(label(partnerLabel), 1, 0);
    g->addWidget(combox_kid, 1, 1);
    g->addWidget(label(QStringLiteral("货品信息：")), 1, 2);
    g->addWidget(Edit_hp_info, 1, 3);
    g->addWidget(label(QStringLiteral("人员信息：")), 1, 4);
    g->addWidget(Edit_ry_info, 1, 5);
    g->addWidget(label(QStringLiteral("备注摘要：")), 1, 6);
    g->addWidget(Edit_zy_info, 1, 7);
    // Follows the reading order of the grid: the first row from number to end date, then the
    // second from partner to memo.
    setTabOrder(Edit_dh, Edit_lx_info);
    setTabOrder(Edit_lx_info, dtp_begrq);
    setTabOrder(dtp_begrq, dtp_endrq);
    setTabOrder(dtp_endrq, combox_kid);
    setTabOrder(combox_kid, Edit_hp_info);
    setTabOrder(Edit_hp_info, Edit_ry_info);
    setTabOrder(Edit_ry_info, Edit_zy_info);
}

ListFilters DocListFilters::values() const
{
    ListFilters f;
    f.dh = Edit_dh->text();
    f.contact = Edit_lx_info->text();
    // The text is taken, not the chosen item, so a typed part of a caption counts as well.
    f.partner = combox_kid->currentText();
    f.goods = Edit_hp_info->text();
    f.people = Edit_ry_info->text();
    f.memo = Edit_zy_info->text();
    f.begin = dtp_begrq->isoText();
    f.end = dtp_endrq->isoText();
    return f;
}

void DocListFilters::reset()
{
    // Read once, so both dates agree even when midnight passes between the two calls.
    const QDate today = local_now().date();
    dtp_begrq->setDate(today);
    dtp_endrq->setDate(today);
    for (QLineEdit *e : { Edit_dh, Edit_lx_info, Edit_hp_info, Edit_ry_info, Edit_zy_info })
        e->clear();
    // Empties only the text; clear() would also drop the partner captions loaded into the list.
    combox_kid->setEditText(QString());
}
