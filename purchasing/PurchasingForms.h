#pragma once

// Registers the purchasing windows with the form registry: the purchase
// order, receipt and return editors.
void register_purchasing_forms();
