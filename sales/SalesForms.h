#pragma once

// Registers the sales windows (menu 910401-910404) with the form registry.
void register_sales_forms();
