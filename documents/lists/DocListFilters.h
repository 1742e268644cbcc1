#pragma once

#include "documents/goods/GoodsDocDesc.h"

#include <QGroupBox>

class DateEdit;
class QComboBox;
class QLineEdit;

// The filter group "过滤条件" of the query lists and the pick dialogs: number,
// contact, date range, partner, goods, people and memo.
class DocListFilters : public QGroupBox
{
    Q_OBJECT
public:
    DocListFilters(const QString &partnerLabel, QWidget *parent);

    QLineEdit *Edit_dh = nullptr;
    QLineEdit *Edit_lx_info = nullptr;
    DateEdit *dtp_begrq = nullptr;
    DateEdit *dtp_endrq = nullptr;
    QComboBox *combox_kid = nullptr;
    QLineEdit *Edit_hp_info = nullptr;
    QLineEdit *Edit_ry_info = nullptr;
    QLineEdit *Edit_zy_info = nullptr;

    ListFilters values() const;
    // Both dates today, every text box empty.
    void reset();
};
