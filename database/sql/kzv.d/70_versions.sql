-- Record versions: every window write of a document header or a master record
-- raises ver, and refuses when it is no longer the one the window read
-- (database/RecordVersion.h keeps the same list and adds it to older sets).
alter table jxc_cg_yd_zhu add column ver integer not null default 0;
alter table jxc_cg_rk_zhu add column ver integer not null default 0;
alter table jxc_cg_th_zhu add column ver integer not null default 0;
alter table jxc_xs_bj_zhu add column ver integer not null default 0;
alter table jxc_xs_yd_zhu add column ver integer not null default 0;
alter table jxc_xs_ck_zhu add column ver integer not null default 0;
alter table jxc_xs_th_zhu add column ver integer not null default 0;
alter table jxc_kc_db_zhu add column ver integer not null default 0;
alter table jxc_kc_pd_zhu add column ver integer not null default 0;
alter table jxc_cg_yy_zhu add column ver integer not null default 0;
alter table jxc_xs_ss_zhu add column ver integer not null default 0;
alter table jxc_cg_yf_zhu add column ver integer not null default 0;
alter table jxc_xs_ys_zhu add column ver integer not null default 0;
alter table a_bank_zhu add column ver integer not null default 0;
alter table a_qtsr_zhu add column ver integer not null default 0;
alter table a_fykz_zhu add column ver integer not null default 0;
alter table zl_hp add column ver integer not null default 0;
alter table zl_qy_gys add column ver integer not null default 0;
alter table zl_qy_kehu add column ver integer not null default 0;
alter table zl_yg add column ver integer not null default 0;
alter table zl_ck add column ver integer not null default 0;
alter table zl_zhanghu add column ver integer not null default 0;
alter table zl_tv add column ver integer not null default 0;
alter table zl_qt_km add column ver integer not null default 0;
alter table zl_h_km add column ver integer not null default 0;
