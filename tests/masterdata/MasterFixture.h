#pragma once
// Shared by the master-data tests: a temporary installation with the
// demonstration account set, the program started against it, the operator
// logged in with every right, the master-data windows registered, scripted
// message boxes and export paths.

#include "../core/CoreTestSupport.h"

#include "core/FormRegistry.h"
#include "masterdata/MasterdataForms.h"
#include "platform/SpreadsheetExport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace mdtest {

using coretest::MessageLog;

inline void set_all_rights(bool on)
{
    right_add = right_edit = right_del = right_select = right_excel = right_print = right_sheji = right_colset = on;
}

class Program
{
public:
    Program()
    {
        zqsetup::InstallOptions o; // with the demonstration data
        inst = std::make_unique<testdb::Installation>(o);
        qputenv("ZQ_INSTALL_DIR", inst->dir().toUtf8());
        qputenv("ZQ_NO_OPEN", "1");
        clear_login_context();
        ok = start_application().offerLogin();
        coretest::set_admin_context();
        set_all_rights(true);
        register_masterdata_forms();
        // Windows open in the main window's area; they load when shown.
        frm_main->show();
        ok = ok && QTest::qWaitForWindowExposed(frm_main);
        spreadsheet::set_path_chooser([this](QWidget *, const QString &) { return exportPath; });
    }
    ~Program()
    {
        FormRegistry::instance().closeAll();
        finish_application();
        clear_login_context();
        qunsetenv("ZQ_INSTALL_DIR");
    }
    QString dir() const { return inst->dir(); }
    db::Connection &db() const { return DM->adoc_main; }
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const { return db().scalar(sql, binds); }

    std::unique_ptr<testdb::Installation> inst;
    bool ok = false;
    QString exportPath;
};

template<class T>
T *find(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

inline QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace mdtest
