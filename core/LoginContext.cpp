/*
 * Holds the login context as plain globals shared by the whole process, and empties it again in
 * one call. Nothing here guards or announces a change, so readers see whatever was written last.
 */
#include "core/LoginContext.h"

QString login_db_name;
QString cur_wid;
QString cur_wcode;
QString cur_wd;
QString cur_userid;
QString cur_usercode;
QString cur_username;
QString cur_roleid;
QString cur_role_jxc;
QString cur_period;

// All rights start as false, so an operator has none until the login grants them.
bool right_add = false;
bool right_edit = false;
bool right_del = false;
bool right_select = false;
bool right_excel = false;
bool right_print = false;
bool right_qz = false;
bool right_sh = false;
bool right_shf = false;
bool right_gly = false;
bool right_sheji = false;
bool right_colset = false;

bool use_server_date = false;
bool auto_voucher = false;
QString default_cg_hkid, default_cg_hkname;
QString default_xs_hkid, default_xs_hkname;
QString default_cg_ckid, default_cg_ckname;
QString default_xs_ckid, default_xs_ckname;

bool hint_show_color = false;
bool hint_show_stock = false;

void clear_login_context()
{
    // The lists are kept by hand: a global added above must be added here as well, or its value
    // would carry over from one login to the next.
    for (QString *s : { &login_db_name, &cur_wid, &cur_wcode, &cur_wd, &cur_userid, &cur_usercode, &cur_username,
             &cur_roleid, &cur_role_jxc, &cur_period, &default_cg_hkid, &default_cg_hkname, &default_xs_hkid, &default_xs_hkname,
             &default_cg_ckid, &default_cg_ckname, &default_xs_ckid, &default_xs_ckname })
        s->clear();
    for (bool *b : { &right_add, &right_edit, &right_del, &right_select, &right_excel, &right_print, &right_qz,
             &right_sh, &right_shf, &right_gly, &right_sheji, &right_colset, &use_server_date, &auto_voucher,
             &hint_show_color, &hint_show_stock })
        *b = false;
}
