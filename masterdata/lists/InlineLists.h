#pragma once

#include "masterdata/lists/InlineGridList.h"

// The inline-grid lists: departments, units of measure, auxiliary
// attributes, brands and payment methods. Each states only its table.

#define ZQ_INLINE_LIST(Class)                                                                                          \
    class Class : public InlineGridList                                                                                \
    {                                                                                                                  \
        Q_OBJECT                                                                                                       \
    public:                                                                                                            \
        explicit Class(QWidget *owner = nullptr) : InlineGridList(owner, listDesc()) {}                              \
        static const InlineListDesc &listDesc();                                                                       \
    };

ZQ_INLINE_LIST(Tfrm_zl_bumen)    // 部门资料
ZQ_INLINE_LIST(Tfrm_zl_h_jldw)   // 计量单位
ZQ_INLINE_LIST(Tfrm_zl_hk)       // 辅助属性
ZQ_INLINE_LIST(Tfrm_zl_h_pinpai) // 品牌资料
ZQ_INLINE_LIST(Tfrm_zl_fangshi)  // 收付款方式

#undef ZQ_INLINE_LIST
