#pragma once

// Registers the system-administration windows of the trading program
// (settings, roles, operators, password change, system log, outlets).
void register_core_forms();
