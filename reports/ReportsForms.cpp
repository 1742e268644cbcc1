/*
 * Fills the form registry with a factory for each report window, keyed by class name. Nothing is
 * built here: a window comes into being when its factory is called with an owner.
 */
#include "reports/ReportsForms.h"

#include "core/FormRegistry.h"
#include "reports/FixedRep.h"
#include "reports/RepForm.h"
#include "reports/RepMembers.h"
#include "reports/Tfrm_rep_set.h"

void register_reports_forms()
{
    for (const RepDesc &s : rep_members()) {
        // The factory captures its own copy of the description, so it needs nothing from this
        // loop.
        const RepDesc desc = s;
        register_form(s.className, [desc](QWidget *owner) -> QWidget * { return new RepForm(desc, owner); });
    }
    for (FixedRep::Kind k : { FixedRep::Kind::Bank, FixedRep::Kind::Journal, FixedRep::Kind::Balance,
             FixedRep::Kind::PurchaseDocs, FixedRep::Kind::SalesDocs })
        register_form(FixedRep::className(k), [k](QWidget *owner) -> QWidget * { return new FixedRep(k, owner); });
    // The editor has no close handler: closing it only minimises it.
    FormOptions keep;
    keep.closeMinimises = true;
    register_form<Tfrm_rep_set>(QStringLiteral("Tfrm_rep_set"), keep);
    register_form<Tfrm_rep_lirun_pici_mx>(QStringLiteral("Tfrm_rep_lirun_pici_mx"));
}
