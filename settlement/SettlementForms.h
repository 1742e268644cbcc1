#pragma once

// Registers the settlement and cash windows with the form registry.
void register_settlement_forms();
