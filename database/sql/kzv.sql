-- Account-set database: tables, indexes, views and base rows.
-- One text for both engines: the word IDENTITY (upper case) becomes the
-- engine's identity primary key; dates and times are ISO text; flags are
-- integers; amounts, prices and quantities are double precision.
-- Tree captions and ids are generated columns (same syntax on both engines),
-- so whatever writes a tree row never sets them itself.

-- ---------------------------------------------------------------------------
-- Display names of flag values
-- ---------------------------------------------------------------------------
create table czl_bit_en (
  bit_en integer not null primary key,
  bit_name varchar(20) not null
);
insert into czl_bit_en(bit_en, bit_name) values (0, '否');
insert into czl_bit_en(bit_en, bit_name) values (1, '是');

create table zl_bit (
  autoid IDENTITY,
  kind varchar(40) not null,
  bitid integer not null,
  name varchar(40) not null
);
create unique index ix_zl_bit_kind on zl_bit(kind, bitid);
insert into zl_bit(kind, bitid, name) values ('应付冲款', 0, '应付冲款');
insert into zl_bit(kind, bitid, name) values ('应付冲款', 1, '预付冲应付');
insert into zl_bit(kind, bitid, name) values ('应收冲款', 0, '应收冲款');
insert into zl_bit(kind, bitid, name) values ('应收冲款', 1, '预收冲应收');
insert into zl_bit(kind, bitid, name) values ('审核', 0, '未审核');
insert into zl_bit(kind, bitid, name) values ('审核', 1, '已审核');
insert into zl_bit(kind, bitid, name) values ('使用', 0, '停用');
insert into zl_bit(kind, bitid, name) values ('使用', 1, '使用');
insert into zl_bit(kind, bitid, name) values ('结帐', 0, '未结帐');
insert into zl_bit(kind, bitid, name) values ('结帐', 1, '已结帐');
insert into zl_bit(kind, bitid, name) values ('存取', 0, '存款');
insert into zl_bit(kind, bitid, name) values ('存取', 1, '取款');

-- ---------------------------------------------------------------------------
-- System tables: outlets, roles, operators, log, periods, settings, menu
-- ---------------------------------------------------------------------------
create table csys_wd (
  autoid IDENTITY,
  id integer generated always as (autoid) stored,
  pid integer not null default 0,
  code varchar(40) not null,
  name varchar(100),
  caption varchar(150) generated always as (code || '-' || coalesce(name, '')) stored,
  pym varchar(50),
  bit_en integer not null default 1,
  faren varchar(50),
  bank varchar(100),
  taxno varchar(50),
  jgdm varchar(50),
  post varchar(20),
  tel varchar(50),
  dizhi varchar(200),
  memo varchar(200)
);
create unique index ix_csys_wd_code on csys_wd(code);
create index ix_csys_wd_name on csys_wd(name);
create index ix_csys_wd_pid on csys_wd(pid);
insert into csys_wd(pid, code, name, pym, bit_en) values (0, '1001', '总部', 'ZB', 1);

create table csys_role (
  autoid IDENTITY,
  name varchar(50) not null,
  bit_en integer not null default 1,
  role_jxc text default '',
  bit_add integer not null default 0,
  bit_edit integer not null default 0,
  bit_del integer not null default 0,
  bit_select integer not null default 0,
  bit_excel integer not null default 0,
  bit_print integer not null default 0,
  bit_qz integer not null default 0,
  bit_sh integer not null default 0,
  bit_shf integer not null default 0,
  bit_gly integer not null default 0,
  bit_sheji integer not null default 0,
  bit_colset integer not null default 0
);
create index ix_csys_role_name on csys_role(name);
insert into csys_role(name, bit_en, role_jxc, bit_add, bit_edit, bit_del, bit_select, bit_excel, bit_print,
                      bit_qz, bit_sh, bit_shf, bit_gly, bit_sheji, bit_colset)
  values ('系统管理员', 1, '', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);

create table csys_user (
  autoid IDENTITY,
  usercode varchar(30) not null,
  username varchar(50),
  password varchar(50) default '',
  wid integer not null references csys_wd(autoid),
  roleid integer not null references csys_role(autoid),
  bit_en integer not null default 1
);
create index ix_csys_user_code on csys_user(usercode);
create index ix_csys_user_wid on csys_user(wid);
create index ix_csys_user_role on csys_user(roleid);
-- Operator 0 is the system operator (documents made by the system); the
-- administrator "admin" / "123" is the first login of a new account set.
insert into csys_user(autoid, usercode, username, password, wid, roleid, bit_en) values (0, 'system', '系统', '', 1, 1, 0);
insert into csys_user(usercode, username, password, wid, roleid, bit_en) values ('admin', '系统管理员', '123', 1, 1, 1);

create table csys_log (
  autoid IDENTITY,
  rq varchar(19) default (getdate()),
  usercode varchar(30),
  username varchar(50),
  ip varchar(50),
  computer varchar(100),
  neirong varchar(200)
);
create index ix_csys_log_rq on csys_log(rq);

create table csys_qijian (
  autoid IDENTITY,
  nian integer not null,
  yue integer not null,
  bit_en integer not null default 0
);
create unique index ix_csys_qijian on csys_qijian(nian, yue);

create table sys_set (
  autoid IDENTITY,
  bit_server_dt integer not null default 0,
  bit_autopz integer not null default 0,
  rep_jd integer not null default 0
);
insert into sys_set(bit_server_dt, bit_autopz, rep_jd) values (0, 0, 0);

create table csys_menu (
  autoid IDENTITY,
  m_code varchar(40) not null,
  name varchar(100),
  code varchar(40),
  kind varchar(20) default 'jxc',
  bit_en integer not null default 1,
  bit_check integer not null default 0
);
create index ix_csys_menu_code on csys_menu(code);

-- ---------------------------------------------------------------------------
-- Master data needed by the login: attributes and warehouses
-- ---------------------------------------------------------------------------
create table zl_hk (
  autoid IDENTITY,
  name varchar(50),
  bit_en integer not null default 1,
  bit_cg integer not null default 0,
  bit_xs integer not null default 0
);
create unique index ix_zl_hk_name on zl_hk(name);
insert into zl_hk(name, bit_en, bit_cg, bit_xs) values ('无', 1, 1, 1);

create table zl_ck (
  autoid IDENTITY,
  name varchar(100),
  wid integer not null default 1 references csys_wd(autoid),
  bit_en integer not null default 1,
  bit_cg integer not null default 0,
  bit_xs integer not null default 0
);
create index ix_zl_ck_name on zl_ck(name);
create index ix_zl_ck_wid on zl_ck(wid);
insert into zl_ck(name, wid, bit_en, bit_cg, bit_xs) values ('总仓', 1, 1, 1, 1);
