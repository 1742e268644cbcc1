/*
 * Declares a list window and an edit dialog for four kinds of master record, and column-settings
 * classes for three of them. The constructors of lists and dialogs take just an optional owner,
 * since the shared behaviour sits in MasterListForm and RecordDialog. A settings object needs the
 * list it belongs to, and the three lists that have such a class override createColumnSettings.
 */
#pragma once

#include "masterdata/MasterListForm.h"
#include "masterdata/RecordDialog.h"

// Suppliers, customers, staff and warehouses: members of the searchable list
// and of the record dialog, stated as tables of values.

class Tfrm_zl_qy_gys : public MasterListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_gys(QWidget *owner = nullptr);
    ColumnSettingsDialog *createColumnSettings() override;
};

class Tfrm_zl_qy_gys_edit : public RecordDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_gys_edit(QWidget *owner = nullptr);
};

class Tfrm_zl_qy_gys_set : public ListColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_gys_set(MasterListForm *owner) : ListColumnSettings(owner) {}
};

class Tfrm_zl_qy_kehu : public MasterListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_kehu(QWidget *owner = nullptr);
    ColumnSettingsDialog *createColumnSettings() override;
};

class Tfrm_zl_qy_kehu_edit : public RecordDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_kehu_edit(QWidget *owner = nullptr);
};

class Tfrm_zl_qy_kehu_set : public ListColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_kehu_set(MasterListForm *owner) : ListColumnSettings(owner) {}
};

class Tfrm_zl_yg : public MasterListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_yg(QWidget *owner = nullptr);
    ColumnSettingsDialog *createColumnSettings() override;
};

class Tfrm_zl_yg_edit : public RecordDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_yg_edit(QWidget *owner = nullptr);
};

class Tfrm_zl_yg_set : public ListColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_zl_yg_set(MasterListForm *owner) : ListColumnSettings(owner) {}
};

// Has no settings class and does not override createColumnSettings, unlike the three lists above,
// so whatever MasterListForm does there applies.
class Tfrm_zl_ck : public MasterListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_ck(QWidget *owner = nullptr);
};

class Tfrm_zl_ck_edit : public RecordDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_ck_edit(QWidget *owner = nullptr);
};
