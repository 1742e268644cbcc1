#pragma once

// Registers the report windows: the table-driven report forms, the fixed
// reports, the report-definition editor and the FIFO placeholder.
void register_reports_forms();
