#pragma once

// Registers the inline-grid lists and the code-tree master data.
void register_masterdata_lists_forms();
