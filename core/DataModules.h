#pragma once

#include "core/TDM.h"
#include "core/TDM_A.h"
#include "core/TDM_JXC_CG.h"
#include "core/TDM_JXC_KC.h"
#include "core/TDM_JXC_XS.h"
#include "core/TDM_ZL.h"

// The data modules, created once at start-up in this order and living until
// the program ends.
extern TDM *DM;
extern TDM_ZL *DM_ZL;
extern TDM_JXC_CG *DM_JXC_CG;
extern TDM_JXC_XS *DM_JXC_XS;
extern TDM_JXC_KC *DM_JXC_KC;
extern TDM_A *DM_A;

// Creates the six modules (without connecting: see TDM::DataModuleCreate).
void create_data_modules();
// Frees them (end of the program; tests between cases).
void destroy_data_modules();
