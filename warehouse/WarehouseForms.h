#pragma once

// Registers the warehouse windows (transfers, stock-taking, opening stock,
// opening balances) with the form registry.
void register_warehouse_forms();
