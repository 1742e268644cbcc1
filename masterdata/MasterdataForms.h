#pragma once

// Registers the master-data windows (goods, goods picker, suppliers,
// customers, staff, warehouses, the subject-mapped tables and, when built,
// the inline lists and code trees) with the form registry.
void register_masterdata_forms();
