#pragma once

#include <QString>

// The login context: who is working, in which outlet and account set, with
// which rights. Written by the login dialog (Tfrm_denglu) and by the main
// window's first showing; read by every window; fixed for the run.

extern QString login_db_name; // database of the chosen account set
extern QString cur_wid; // the operator's outlet id, as text
extern QString cur_wcode; // outlet code
extern QString cur_wd; // outlet name
extern QString cur_userid; // operator id, as text
extern QString cur_usercode; // operator code
extern QString cur_username; // operator name
extern QString cur_roleid; // the operator's role id, as text ("1": the system role)
extern QString cur_role_jxc; // the role's menu codes: the menu items and navigation buttons shown
extern QString cur_period; // accounting period, e.g. "2026年12月"

extern bool right_add;
extern bool right_edit;
extern bool right_del;
extern bool right_select;
extern bool right_excel;
extern bool right_print;
extern bool right_qz;
extern bool right_sh;
extern bool right_shf;
extern bool right_gly;
extern bool right_sheji;
extern bool right_colset;

// Completed by the main window's first showing.
extern bool use_server_date;
extern bool auto_voucher;
extern QString default_cg_hkid, default_cg_hkname;
extern QString default_xs_hkid, default_xs_hkname;
extern QString default_cg_ckid, default_cg_ckname;
extern QString default_xs_ckid, default_xs_ckname;

// Switches of the goods hint grid; nothing sets them.
extern bool hint_show_color;
extern bool hint_show_stock;

// Empties the whole context (start of a login; tests between cases).
void clear_login_context();
