/*
 * Ties the receipt's editor, list, column settings, cash settlement and order picker to the shared
 * document classes. Each class adds a constructor, and two add a static descriptor that other
 * purchase documents start from.
 */
#pragma once

#include "documents/goods/CashSettleDialog.h"
#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/DocQueryList.h"
#include "documents/goods/GoodsDocEditor.h"
#include "documents/goods/PickSourceDialog.h"

// The purchase receipt (采购入库) and its companion windows: the goods
// document family's canonical member.

class Tfrm_jxc_cg_rk_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_zhu(QWidget *owner);
    // Static because the constructor calls it for the base class's argument, before the object
    // exists. The return calls it as well.
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_cg_rk_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_select(GoodsDocEditor *editor);
    // Gives the receipt's own values; callers change their copy, not this one.
    static DocListDesc listDesc();
};

class Tfrm_jxc_cg_rk_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_cg_rk_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_select_set(DocQueryList *list);
};

class Tfrm_jxc_cg_rk_xk : public CashSettleDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_xk(GoodsDocEditor *editor);
};

// Orders offered to a receipt.
class Tfrm_jxc_cg_rk_yddh : public PickSourceDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_yddh(GoodsDocEditor *editor);
};
