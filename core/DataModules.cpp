/*
 * Owns the global data modules and their order of life. TDM holds the connection adoc_main and the
 * others receive its address, so DM is made first and freed last.
 */
#include "core/DataModules.h"

TDM *DM = nullptr;
TDM_ZL *DM_ZL = nullptr;
TDM_JXC_CG *DM_JXC_CG = nullptr;
TDM_JXC_XS *DM_JXC_XS = nullptr;
TDM_JXC_KC *DM_JXC_KC = nullptr;
TDM_A *DM_A = nullptr;

TDM_ZL::TDM_ZL(db::Connection *main, QObject *parent)
    : DataModule(parent)
{
    setObjectName(QStringLiteral("DM_ZL"));
    // Must run in the constructor's body: the dataset members exist by then, whereas the base
    // constructor would find no children yet.
    attachAll(main);
}

TDM_JXC_CG::TDM_JXC_CG(db::Connection *main, QObject *parent)
    : DataModule(parent)
{
    setObjectName(QStringLiteral("DM_JXC_CG"));
    attachAll(main);
}

TDM_JXC_XS::TDM_JXC_XS(db::Connection *main, QObject *parent)
    : DataModule(parent)
{
    setObjectName(QStringLiteral("DM_JXC_XS"));
    attachAll(main);
}

TDM_JXC_KC::TDM_JXC_KC(db::Connection *main, QObject *parent)
    : DataModule(parent)
{
    setObjectName(QStringLiteral("DM_JXC_KC"));
    attachAll(main);
}

TDM_A::TDM_A(db::Connection *main, QObject *parent)
    : DataModule(parent)
{
    setObjectName(QStringLiteral("DM_A"));
    attachAll(main);
}

void create_data_modules()
{
    // Makes a repeated call start afresh instead of leaking the earlier modules; deleting null
    // pointers at the first call does nothing.
    destroy_data_modules();
    DM = new TDM;
    DM_ZL = new TDM_ZL(&DM->adoc_main);
    DM_JXC_CG = new TDM_JXC_CG(&DM->adoc_main);
    DM_JXC_XS = new TDM_JXC_XS(&DM->adoc_main);
    DM_JXC_KC = new TDM_JXC_KC(&DM->adoc_main);
    DM_A = new TDM_A(&DM->adoc_main);
}

void destroy_data_modules()
{
    // Queries first, the module with the connections last.
    delete DM_A;
    delete DM_JXC_KC;
    delete DM_JXC_XS;
    delete DM_JXC_CG;
    delete DM_ZL;
    delete DM;
    // Null again, so that tests such as if (!DM) hold after the modules are gone.
    DM_A = nullptr;
    DM_JXC_KC = nullptr;
    DM_JXC_XS = nullptr;
    DM_JXC_CG = nullptr;
    DM_ZL = nullptr;
    DM = nullptr;
}
