-- Account-set database: tables, indexes, views and base rows.
-- One text for both engines: the word IDENTITY (upper case) becomes the
-- engine's identity primary key; dates and times are ISO text; flags are
-- integers; amounts are numeric(18,2) (cents), quantities, prices and ratios
-- numeric(18,4). SQLite keeps them as doubles rounded to that scale on every
-- write (see SqliteEngine::scriptEpilogue), PostgreSQL as decimals.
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
  values ('系统管理员', 1,
          ';9101;910101;910102;910103;910104;910105;910106;910107;9102;910201;910202;910203;910204;910205;910206;910207;91020701;91020702;91020703;91020704;910208;910209;910210;910211;910212;910213;910214;910215;9103;910301;910302;910303;9104;910401;910402;910403;910404;9105;910501;910502;9106;910601;910602;910603;910604;910605;910606;910607;910608;9107;910701;910702;910703;910704;910705;910706;910707;910708;9108;910801;910802;910803;9109;910901;910902;910903;910904;9201;920101;920102;920103;920104;9202;920201;920202;920203;920204;920205;920206;9203;920301;920302;920303',
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);

create table csys_user (
  autoid IDENTITY,
  usercode varchar(30) not null,
  username varchar(50),
  password varchar(50) default '',
  wid integer not null references csys_wd(autoid),
  roleid integer not null references csys_role(autoid),
  bit_en integer not null default 1
);
create unique index ix_csys_user_code on csys_user(usercode);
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
-- The catalogue of menu items a role may be given (the role window's tick
-- list): an operator sees the items his role has ticked (role 1 every item).
-- 退出 is no right and not listed: every operator can end the program.
insert into csys_menu(m_code, name, code, kind, bit_en, bit_check) values
  ('9101', '系统设置', '9101', 'jxc', 1, 0),
  ('910101', '新增帐套', '910101', 'jxc', 1, 0),
  ('910102', '系统设置', '910102', 'jxc', 1, 0),
  ('910103', '角色管理', '910103', 'jxc', 1, 0),
  ('910104', '操作人员', '910104', 'jxc', 1, 0),
  ('910105', '修改口令', '910105', 'jxc', 1, 0),
  ('910106', '打印机设置', '910106', 'jxc', 1, 0),
  ('910107', '系统日志', '910107', 'jxc', 1, 0),
  ('9102', '资料', '9102', 'jxc', 1, 0),
  ('910201', '网点资料', '910201', 'jxc', 1, 0),
  ('910202', '部门资料', '910202', 'jxc', 1, 0),
  ('910203', '人员资料', '910203', 'jxc', 1, 0),
  ('910204', '计量单位', '910204', 'jxc', 1, 0),
  ('910205', '辅助属性', '910205', 'jxc', 1, 0),
  ('910206', '仓库资料', '910206', 'jxc', 1, 0),
  ('910207', '货品设置', '910207', 'jxc', 1, 0),
  ('91020701', '货品类别', '91020701', 'jxc', 1, 0),
  ('91020702', '品牌资料', '91020702', 'jxc', 1, 0),
  ('91020703', '存货核算', '91020703', 'jxc', 1, 0),
  ('91020704', '货品资料', '91020704', 'jxc', 1, 0),
  ('910208', '区域资料', '910208', 'jxc', 1, 0),
  ('910209', '供应商资料', '910209', 'jxc', 1, 0),
  ('910210', '客户资料', '910210', 'jxc', 1, 0),
  ('910211', '收付款账户', '910211', 'jxc', 1, 0),
  ('910212', '收付款方式', '910212', 'jxc', 1, 0),
  ('910213', '收入支出类别', '910213', 'jxc', 1, 0),
  ('910214', '税率设置', '910214', 'jxc', 1, 0),
  ('910215', '辅助业务科目', '910215', 'jxc', 1, 0),
  ('9103', '采购管理', '9103', 'jxc', 1, 0),
  ('910301', '采购订单', '910301', 'jxc', 1, 0),
  ('910302', '采购入库', '910302', 'jxc', 1, 0),
  ('910303', '采购退货', '910303', 'jxc', 1, 0),
  ('9104', '销售管理', '9104', 'jxc', 1, 0),
  ('910401', '销售报价', '910401', 'jxc', 1, 0),
  ('910402', '销售订单', '910402', 'jxc', 1, 0),
  ('910403', '销售出库', '910403', 'jxc', 1, 0),
  ('910404', '销售退货', '910404', 'jxc', 1, 0),
  ('9105', '仓库管理', '9105', 'jxc', 1, 0),
  ('910501', '库存调拨', '910501', 'jxc', 1, 0),
  ('910502', '库存盘点', '910502', 'jxc', 1, 0),
  ('9106', '应收应付', '9106', 'jxc', 1, 0),
  ('910601', '预付管理', '910601', 'jxc', 1, 0),
  ('910602', '应付管理', '910602', 'jxc', 1, 0),
  ('910603', '预收管理', '910603', 'jxc', 1, 0),
  ('910604', '应收管理', '910604', 'jxc', 1, 0),
  ('910605', '应付报表', '910605', 'jxc', 1, 0),
  ('910606', '应收报表', '910606', 'jxc', 1, 0),
  ('910607', '采购单据表', '910607', 'jxc', 1, 0),
  ('910608', '销售单据表', '910608', 'jxc', 1, 0),
  ('9107', '现金银行', '9107', 'jxc', 1, 0),
  ('910701', '银行存取款', '910701', 'jxc', 1, 0),
  ('910702', '其他收入', '910702', 'jxc', 1, 0),
  ('910703', '费用开支', '910703', 'jxc', 1, 0),
  ('910704', '银行存取款报表', '910704', 'jxc', 1, 0),
  ('910705', '其他收入报表', '910705', 'jxc', 1, 0),
  ('910706', '费用开支报表', '910706', 'jxc', 1, 0),
  ('910707', '现金银行日记账', '910707', 'jxc', 1, 0),
  ('910708', '账户余额表', '910708', 'jxc', 1, 0),
  ('9108', '采购报表', '9108', 'jxc', 1, 0),
  ('910801', '采购订单报表', '910801', 'jxc', 1, 0),
  ('910802', '采购入库报表', '910802', 'jxc', 1, 0),
  ('910803', '采购退货报表', '910803', 'jxc', 1, 0),
  ('9109', '销售报表', '9109', 'jxc', 1, 0),
  ('910901', '销售订单报表', '910901', 'jxc', 1, 0),
  ('910902', '销售出库报表', '910902', 'jxc', 1, 0),
  ('910903', '销售退货报表', '910903', 'jxc', 1, 0),
  ('910904', '销售利润报表', '910904', 'jxc', 1, 0),
  ('9201', '初始化', '9201', 'jxc', 1, 0),
  ('920101', '存货初始', '920101', 'jxc', 1, 0),
  ('920102', '账户初始', '920102', 'jxc', 1, 0),
  ('920103', '供应商应付初始', '920103', 'jxc', 1, 0),
  ('920104', '客户应收初始', '920104', 'jxc', 1, 0),
  ('9202', '库存报表', '9202', 'jxc', 1, 0),
  ('920201', '当前库存数量', '920201', 'jxc', 1, 0),
  ('920202', '当前库存金额', '920202', 'jxc', 1, 0),
  ('920203', '历史库存金额', '920203', 'jxc', 1, 0),
  ('920204', '库存进销存表', '920204', 'jxc', 1, 0),
  ('920205', '调拨报表', '920205', 'jxc', 1, 0),
  ('920206', '盘点报表', '920206', 'jxc', 1, 0),
  ('9203', '帮助', '9203', 'jxc', 1, 0),
  ('920301', '帮助主题', '920301', 'jxc', 1, 0),
  ('920302', 'Dunvik官网', '920302', 'jxc', 1, 0),
  ('920303', '关于..', '920303', 'jxc', 1, 0);

-- ---------------------------------------------------------------------------
-- Master data needed by the login: attributes and warehouses
-- ---------------------------------------------------------------------------
create table zl_hk (
  autoid IDENTITY,
  name varchar(50),
  bit_en integer not null default 1,
  bit_cg integer not null default 0,
  bit_xs integer not null default 0,
  bit_check integer not null default 0
);
create unique index ix_zl_hk_name on zl_hk(name);
insert into zl_hk(name, bit_en, bit_cg, bit_xs) values ('无', 1, 1, 1);

create table zl_ck (
  autoid IDENTITY,
  name varchar(100),
  wid integer not null default 1,
  bit_en integer not null default 1,
  bit_cg integer not null default 0,
  bit_xs integer not null default 0
);
create index ix_zl_ck_name on zl_ck(name);
create index ix_zl_ck_wid on zl_ck(wid);
insert into zl_ck(name, wid, bit_en, bit_cg, bit_xs) values ('总仓', 1, 1, 1, 1);

-- ---------------------------------------------------------------------------
-- Master data
-- ---------------------------------------------------------------------------
create table czl_km (
  autoid IDENTITY,
  code varchar(40) not null,
  name varchar(100),
  caption varchar(150) generated always as (code || '-' || coalesce(name, '')) stored,
  allname varchar(200),
  bit_en integer not null default 1
);
create unique index ix_czl_km_code on czl_km(code);
insert into czl_km(code, name, allname) values ('1001', '库存现金', '1001 库存现金');
insert into czl_km(code, name, allname) values ('1002', '银行存款', '1002 银行存款');
insert into czl_km(code, name, allname) values ('1122', '应收账款', '1122 应收账款');
insert into czl_km(code, name, allname) values ('1123', '预付账款', '1123 预付账款');
insert into czl_km(code, name, allname) values ('1405', '库存商品', '1405 库存商品');
insert into czl_km(code, name, allname) values ('2202', '应付账款', '2202 应付账款');
insert into czl_km(code, name, allname) values ('2203', '预收账款', '2203 预收账款');
insert into czl_km(code, name, allname) values ('2221', '应交税费', '2221 应交税费');
insert into czl_km(code, name, allname) values ('6001', '主营业务收入', '6001 主营业务收入');
insert into czl_km(code, name, allname) values ('6051', '其他业务收入', '6051 其他业务收入');
insert into czl_km(code, name, allname) values ('6401', '主营业务成本', '6401 主营业务成本');
insert into czl_km(code, name, allname) values ('6601', '销售费用', '6601 销售费用');
insert into czl_km(code, name, allname) values ('6602', '管理费用', '6602 管理费用');

create table zl_bumen (
  autoid IDENTITY,
  name varchar(100),
  bit_en integer not null default 1
);
create unique index ix_zl_bumen_name on zl_bumen(name);
insert into zl_bumen(name) values ('综合部');

create table zl_h_jldw (
  autoid IDENTITY,
  name varchar(50),
  bit_en integer not null default 1
);
create unique index ix_zl_h_jldw_name on zl_h_jldw(name);
insert into zl_h_jldw(name) values ('个');
insert into zl_h_jldw(name) values ('件');
insert into zl_h_jldw(name) values ('箱');
insert into zl_h_jldw(name) values ('包');
insert into zl_h_jldw(name) values ('千克');
insert into zl_h_jldw(name) values ('米');

create table zl_h_pinpai (
  autoid IDENTITY,
  name varchar(100),
  bit_en integer not null default 1
);
create unique index ix_zl_h_pinpai_name on zl_h_pinpai(name);
insert into zl_h_pinpai(name) values ('无品牌');

create table zl_fangshi (
  autoid IDENTITY,
  name varchar(50),
  bit_en integer not null default 1,
  bit_mrxk integer not null default 0
);
create unique index ix_zl_fangshi_name on zl_fangshi(name);
insert into zl_fangshi(name, bit_mrxk) values ('现金', 1);
insert into zl_fangshi(name, bit_mrxk) values ('转账', 0);
insert into zl_fangshi(name, bit_mrxk) values ('支票', 0);

-- Code trees: 4 digits for a root, 3 more per level.
create table zl_h_kind (
  autoid IDENTITY,
  id integer generated always as (autoid) stored,
  pid integer not null default 0,
  code varchar(40) not null,
  name varchar(100),
  caption varchar(150) generated always as (code || '-' || coalesce(name, '')) stored,
  pym varchar(50),
  bit_en integer not null default 1
);
create unique index ix_zl_h_kind_code on zl_h_kind(code);
create index ix_zl_h_kind_caption on zl_h_kind(caption);
insert into zl_h_kind(pid, code, name, pym) values (0, '1001', '默认类别', 'MRLB');

create table zl_qy (
  autoid IDENTITY,
  id integer generated always as (autoid) stored,
  pid integer not null default 0,
  code varchar(40) not null,
  name varchar(100),
  caption varchar(150) generated always as (code || '-' || coalesce(name, '')) stored,
  pym varchar(50),
  bit_en integer not null default 1
);
create unique index ix_zl_qy_code on zl_qy(code);
create index ix_zl_qy_caption on zl_qy(caption);
insert into zl_qy(pid, code, name, pym) values (0, '1001', '本地', 'BD');

create table zl_shzhi (
  autoid IDENTITY,
  id integer generated always as (autoid) stored,
  pid integer not null default 0,
  code varchar(40) not null,
  name varchar(100),
  caption varchar(150) generated always as (code || '-' || coalesce(name, '')) stored,
  pym varchar(50),
  kmid integer not null default 0,
  bit_sh integer not null default 0,
  bit_en integer not null default 1
);
create unique index ix_zl_shzhi_code on zl_shzhi(code);
insert into zl_shzhi(pid, code, name, kmid, bit_sh) values (0, '1001', '其他收入', 10, 1);
insert into zl_shzhi(pid, code, name, kmid, bit_sh) values (0, '1002', '日常费用', 13, 0);

create table zl_zhanghu (
  autoid IDENTITY,
  name varchar(100),
  kind varchar(20),
  bank varchar(100),
  bankno varchar(50),
  kmid integer not null default 0,
  je numeric(18,2) not null default 0,
  qc_rq varchar(19),
  qc_je numeric(18,2) not null default 0,
  wid integer not null default 1,
  bit_en integer not null default 1,
  bit_mrxk integer not null default 0
);
create index ix_zl_zhanghu_name on zl_zhanghu(name);
insert into zl_zhanghu(name, kind, kmid, wid, bit_en, bit_mrxk) values ('现金', '现金类', 1, 1, 1, 1);

create table zl_tv (
  autoid IDENTITY,
  t_name varchar(50),
  t_lv numeric(18,4) not null default 0,
  kmid integer not null default 0,
  wid integer not null default 1,
  bit_ru integer not null default 1,
  bit_en integer not null default 1,
  bit_moren integer not null default 0
);
create index ix_zl_tv_name on zl_tv(t_name);
insert into zl_tv(t_name, t_lv, kmid, bit_ru, bit_moren) values ('收据', 0, 8, 1, 1);
insert into zl_tv(t_name, t_lv, kmid, bit_ru, bit_moren) values ('增值税专用发票', 0.13, 8, 1, 0);
insert into zl_tv(t_name, t_lv, kmid, bit_ru, bit_moren) values ('普通发票', 0.03, 8, 1, 0);
insert into zl_tv(t_name, t_lv, kmid, bit_ru, bit_moren) values ('销售收据', 0, 8, 0, 1);
insert into zl_tv(t_name, t_lv, kmid, bit_ru, bit_moren) values ('销项增值税发票', 0.13, 8, 0, 0);

create table zl_qt_km (
  autoid IDENTITY,
  name varchar(100),
  kind varchar(20),
  kmid integer not null default 0,
  wid integer not null default 1,
  bit_en integer not null default 1
);

-- Inventory accounting methods (subjects of stock movements).
create table zl_h_km (
  autoid IDENTITY,
  name varchar(100),
  kmid_ru integer not null default 0,
  kmid_chu integer not null default 0,
  kmid_cun integer not null default 0,
  kmid_tiao integer not null default 0,
  kmid_zeng integer not null default 0,
  kmid_zk integer not null default 0,
  bit_en integer not null default 1
);
insert into zl_h_km(name, kmid_ru, kmid_chu, kmid_cun, kmid_tiao, kmid_zeng, kmid_zk) values ('库存商品', 5, 11, 5, 5, 12, 12);

create table zl_qy_gys (
  autoid IDENTITY,
  qyid integer not null default 1 references zl_qy(autoid),
  k_code varchar(50),
  k_name varchar(100),
  caption varchar(160) generated always as (coalesce(k_code, '') || '-' || coalesce(k_name, '')) stored,
  k_lxr varchar(50),
  k_tel varchar(50),
  k_shouji varchar(50),
  k_taxno varchar(50),
  k_bank varchar(100),
  k_bankno varchar(50),
  k_dizhi varchar(200),
  memo varchar(200),
  kmid integer not null default 0,
  kmid_yf integer not null default 0,
  wid integer not null default 1,
  qc_rq varchar(19),
  qc_je numeric(18,2) not null default 0,
  bit_en integer not null default 1
);
create unique index ix_zl_qy_gys_code on zl_qy_gys(k_code);
create index ix_zl_qy_gys_caption on zl_qy_gys(caption);
create index ix_zl_qy_gys_name on zl_qy_gys(k_name);
create index ix_zl_qy_gys_qyid on zl_qy_gys(qyid);
insert into zl_qy_gys(qyid, k_code, k_name, kmid, kmid_yf, wid) values (1, 'LSGYS', '零散供应商', 6, 4, 1);

create table zl_qy_kehu (
  autoid IDENTITY,
  qyid integer not null default 1 references zl_qy(autoid),
  k_code varchar(50),
  k_name varchar(100),
  caption varchar(160) generated always as (coalesce(k_code, '') || '-' || coalesce(k_name, '')) stored,
  k_lxr varchar(50),
  k_tel varchar(50),
  k_shouji varchar(50),
  k_taxno varchar(50),
  k_bank varchar(100),
  k_bankno varchar(50),
  k_dizhi varchar(200),
  memo varchar(200),
  kmid integer not null default 0,
  kmid_yf integer not null default 0,
  wid integer not null default 1,
  qc_rq varchar(19),
  qc_je numeric(18,2) not null default 0,
  h_code varchar(50),
  h_sfz varchar(50),
  h_begrq varchar(19),
  h_endrq varchar(19),
  h_kind varchar(20),
  bit_en integer not null default 1
);
create unique index ix_zl_qy_kehu_code on zl_qy_kehu(k_code);
create index ix_zl_qy_kehu_caption on zl_qy_kehu(caption);
create index ix_zl_qy_kehu_name on zl_qy_kehu(k_name);
create index ix_zl_qy_kehu_qyid on zl_qy_kehu(qyid);
insert into zl_qy_kehu(qyid, k_code, k_name, kmid, kmid_yf, wid) values (1, 'LSKH', '零散客户', 3, 7, 1);

create table zl_yg (
  autoid IDENTITY,
  y_code varchar(50),
  y_wid integer not null default 1 references csys_wd(autoid),
  y_bid integer not null default 1 references zl_bumen(autoid),
  y_name varchar(50),
  y_sex varchar(4),
  y_brith varchar(19),
  y_sfz varchar(30),
  y_zhiwu varchar(50),
  y_tel varchar(50),
  y_shouji varchar(50),
  y_dizhi varchar(200),
  y_xuexiao varchar(100),
  y_xueli varchar(50),
  memo varchar(200),
  y_gz numeric(18,2) not null default 0,
  bit_en integer not null default 1
);
create index ix_zl_yg_name on zl_yg(y_name);
create index ix_zl_yg_wid on zl_yg(y_wid);
create index ix_zl_yg_bid on zl_yg(y_bid);
insert into zl_yg(y_code, y_wid, y_bid, y_name) values ('MR', 1, 1, '默认人员');

create table zl_hp (
  autoid IDENTITY,
  h_code varchar(50) not null,
  h_tm varchar(50),
  h_pym varchar(50),
  h_name varchar(100),
  h_xh varchar(100),
  h_color varchar(50),
  h_chima varchar(50),
  h_kindid integer not null default 1 references zl_h_kind(autoid),
  h_pid integer not null default 1 references zl_h_pinpai(autoid),
  h_jid integer not null default 1 references zl_h_jldw(autoid),
  h_kjid integer,
  h_bv numeric(18,4) not null default 1,
  h_kmid integer not null default 1 references zl_h_km(autoid),
  h_gid integer,
  h_cbname varchar(20) default '先进先出法',
  h_jia_cg_can numeric(18,4) not null default 0,
  h_jia_ls_can numeric(18,4) not null default 0,
  h_jia_ls_zd numeric(18,4) not null default 0,
  h_jia_pf_can numeric(18,4) not null default 0,
  h_jia_pf_zd numeric(18,4) not null default 0,
  h_jia_hy numeric(18,4) not null default 0,
  kc_dj numeric(18,4) not null default 0,
  kc_sl numeric(18,4) not null default 0,
  kc_je numeric(18,2) not null default 0,
  h_kc_sh numeric(18,4) not null default 0,
  h_kc_xia numeric(18,4) not null default 0,
  memo varchar(200),
  bit_sell integer not null default 0,
  bit_en integer not null default 1
);
create unique index ix_zl_hp_code on zl_hp(h_code);
create index ix_zl_hp_name on zl_hp(h_name);
create index ix_zl_hp_tm on zl_hp(h_tm);
create index ix_zl_hp_pym on zl_hp(h_pym);
create index ix_zl_hp_kind on zl_hp(h_kindid);
create index ix_zl_hp_pid on zl_hp(h_pid);
create index ix_zl_hp_jid on zl_hp(h_jid);
create index ix_zl_hp_kmid on zl_hp(h_kmid);

create table zl_hp_hj (
  autoid IDENTITY,
  hid integer not null references zl_hp(autoid),
  hjid integer not null references zl_h_jldw(autoid),
  bv numeric(18,4) not null default 1,
  kind varchar(20) not null default '固定比例',
  bit_en integer not null default 1,
  bit_cg integer not null default 0,
  bit_xs integer not null default 0,
  bit_kc integer not null default 0
);
create unique index ix_zl_hp_hj on zl_hp_hj(hid, hjid);
create index ix_zl_hp_hj_hjid on zl_hp_hj(hjid);

create table zl_hp_hk (
  autoid IDENTITY,
  hid integer not null references zl_hp(autoid),
  hkid integer not null references zl_hk(autoid),
  bit_en integer not null default 1,
  bit_cg integer not null default 0,
  bit_xs integer not null default 0,
  bit_check integer not null default 0
);
create index ix_zl_hp_hk_hid on zl_hp_hk(hid);
create index ix_zl_hp_hk_hkid on zl_hp_hk(hkid);

-- Unit kinds offered by the goods dialog.
create table czl_hj_kind (
  autoid IDENTITY,
  name varchar(20) not null
);
insert into czl_hj_kind(name) values ('固定比例');
insert into czl_hj_kind(name) values ('浮动比例');
insert into czl_hj_kind(name) values ('无比例关系');

-- Numbering counters: one row per prefix and day, raised under a row lock.
create table sys_dh (
  prefix varchar(10) not null,
  ymd varchar(8) not null,
  last_no integer not null default 0,
  primary key (prefix, ymd)
);


-- ---------------------------------------------------------------------------
-- Goods documents: headers (_zhu) and lines (_mx)
-- ---------------------------------------------------------------------------
create table jxc_cg_yd_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_cg_yd_zhu_dh on jxc_cg_yd_zhu(dh);
create index ix_jxc_cg_yd_zhu_rq on jxc_cg_yd_zhu(rq);
create index ix_jxc_cg_yd_zhu_kid on jxc_cg_yd_zhu(kid);

-- A document line's goods reference is checked when its unit of work commits:
-- an approval in the same unit then holds no share lock on a goods row while
-- it waits for that row's posting lock (the lock order in ARCHITECTURE.md),
-- and postings that update the row meanwhile have no such lock to carry along.
create table jxc_cg_yd_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_cg_yd_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_cg_yd_mx_dh on jxc_cg_yd_mx(dh);
create index ix_jxc_cg_yd_mx_hid on jxc_cg_yd_mx(hid);
create index ix_jxc_cg_yd_mx_ckid on jxc_cg_yd_mx(ckid);
create index ix_jxc_cg_yd_mx_hkid on jxc_cg_yd_mx(hkid);
create index ix_jxc_cg_yd_mx_picino on jxc_cg_yd_mx(picino);
create index ix_jxc_cg_yd_mx_old_dh on jxc_cg_yd_mx(old_dh);

create table jxc_cg_rk_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_cg_rk_zhu_dh on jxc_cg_rk_zhu(dh);
create index ix_jxc_cg_rk_zhu_rq on jxc_cg_rk_zhu(rq);
create index ix_jxc_cg_rk_zhu_kid on jxc_cg_rk_zhu(kid);

create table jxc_cg_rk_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_cg_rk_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_cg_rk_mx_dh on jxc_cg_rk_mx(dh);
create index ix_jxc_cg_rk_mx_hid on jxc_cg_rk_mx(hid);
create index ix_jxc_cg_rk_mx_ckid on jxc_cg_rk_mx(ckid);
create index ix_jxc_cg_rk_mx_hkid on jxc_cg_rk_mx(hkid);
create index ix_jxc_cg_rk_mx_picino on jxc_cg_rk_mx(picino);
create index ix_jxc_cg_rk_mx_old_dh on jxc_cg_rk_mx(old_dh);

create table jxc_cg_th_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_cg_th_zhu_dh on jxc_cg_th_zhu(dh);
create index ix_jxc_cg_th_zhu_rq on jxc_cg_th_zhu(rq);
create index ix_jxc_cg_th_zhu_kid on jxc_cg_th_zhu(kid);

create table jxc_cg_th_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_cg_th_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_cg_th_mx_dh on jxc_cg_th_mx(dh);
create index ix_jxc_cg_th_mx_hid on jxc_cg_th_mx(hid);
create index ix_jxc_cg_th_mx_ckid on jxc_cg_th_mx(ckid);
create index ix_jxc_cg_th_mx_hkid on jxc_cg_th_mx(hkid);
create index ix_jxc_cg_th_mx_picino on jxc_cg_th_mx(picino);
create index ix_jxc_cg_th_mx_old_dh on jxc_cg_th_mx(old_dh);

create table jxc_xs_bj_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_kehu(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_xs_bj_zhu_dh on jxc_xs_bj_zhu(dh);
create index ix_jxc_xs_bj_zhu_rq on jxc_xs_bj_zhu(rq);
create index ix_jxc_xs_bj_zhu_kid on jxc_xs_bj_zhu(kid);

create table jxc_xs_bj_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_xs_bj_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_xs_bj_mx_dh on jxc_xs_bj_mx(dh);
create index ix_jxc_xs_bj_mx_hid on jxc_xs_bj_mx(hid);
create index ix_jxc_xs_bj_mx_ckid on jxc_xs_bj_mx(ckid);
create index ix_jxc_xs_bj_mx_hkid on jxc_xs_bj_mx(hkid);
create index ix_jxc_xs_bj_mx_picino on jxc_xs_bj_mx(picino);
create index ix_jxc_xs_bj_mx_old_dh on jxc_xs_bj_mx(old_dh);

create table jxc_xs_yd_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_kehu(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_xs_yd_zhu_dh on jxc_xs_yd_zhu(dh);
create index ix_jxc_xs_yd_zhu_rq on jxc_xs_yd_zhu(rq);
create index ix_jxc_xs_yd_zhu_kid on jxc_xs_yd_zhu(kid);

create table jxc_xs_yd_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_xs_yd_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_xs_yd_mx_dh on jxc_xs_yd_mx(dh);
create index ix_jxc_xs_yd_mx_hid on jxc_xs_yd_mx(hid);
create index ix_jxc_xs_yd_mx_ckid on jxc_xs_yd_mx(ckid);
create index ix_jxc_xs_yd_mx_hkid on jxc_xs_yd_mx(hkid);
create index ix_jxc_xs_yd_mx_picino on jxc_xs_yd_mx(picino);
create index ix_jxc_xs_yd_mx_old_dh on jxc_xs_yd_mx(old_dh);

create table jxc_xs_ck_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_kehu(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_xs_ck_zhu_dh on jxc_xs_ck_zhu(dh);
create index ix_jxc_xs_ck_zhu_rq on jxc_xs_ck_zhu(rq);
create index ix_jxc_xs_ck_zhu_kid on jxc_xs_ck_zhu(kid);

create table jxc_xs_ck_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_xs_ck_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_xs_ck_mx_dh on jxc_xs_ck_mx(dh);
create index ix_jxc_xs_ck_mx_hid on jxc_xs_ck_mx(hid);
create index ix_jxc_xs_ck_mx_ckid on jxc_xs_ck_mx(ckid);
create index ix_jxc_xs_ck_mx_hkid on jxc_xs_ck_mx(hkid);
create index ix_jxc_xs_ck_mx_picino on jxc_xs_ck_mx(picino);
create index ix_jxc_xs_ck_mx_old_dh on jxc_xs_ck_mx(old_dh);

create table jxc_xs_th_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_kehu(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_xs_th_zhu_dh on jxc_xs_th_zhu(dh);
create index ix_jxc_xs_th_zhu_rq on jxc_xs_th_zhu(rq);
create index ix_jxc_xs_th_zhu_kid on jxc_xs_th_zhu(kid);

create table jxc_xs_th_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_xs_th_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_xs_th_mx_dh on jxc_xs_th_mx(dh);
create index ix_jxc_xs_th_mx_hid on jxc_xs_th_mx(hid);
create index ix_jxc_xs_th_mx_ckid on jxc_xs_th_mx(ckid);
create index ix_jxc_xs_th_mx_hkid on jxc_xs_th_mx(hkid);
create index ix_jxc_xs_th_mx_picino on jxc_xs_th_mx(picino);
create index ix_jxc_xs_th_mx_old_dh on jxc_xs_th_mx(old_dh);

create table jxc_kc_db_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_kc_db_zhu_dh on jxc_kc_db_zhu(dh);
create index ix_jxc_kc_db_zhu_rq on jxc_kc_db_zhu(rq);
create index ix_jxc_kc_db_zhu_kid on jxc_kc_db_zhu(kid);

create table jxc_kc_db_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_kc_db_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  ckid_m integer references zl_ck(autoid),
  hkid_m integer references zl_hk(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_kc_db_mx_dh on jxc_kc_db_mx(dh);
create index ix_jxc_kc_db_mx_hid on jxc_kc_db_mx(hid);
create index ix_jxc_kc_db_mx_ckid on jxc_kc_db_mx(ckid);
create index ix_jxc_kc_db_mx_hkid on jxc_kc_db_mx(hkid);
create index ix_jxc_kc_db_mx_picino on jxc_kc_db_mx(picino);
create index ix_jxc_kc_db_mx_old_dh on jxc_kc_db_mx(old_dh);

create table jxc_kc_pd_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  wid integer not null,
  uid integer not null references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  tid integer references zl_tv(autoid),
  lxr varchar(50),
  tel varchar(50),
  fp_no varchar(50),
  fk_rq varchar(19),
  jh_rq varchar(19),
  jh_dz varchar(200),
  zhaiyao varchar(200),
  yw_kind varchar(20),
  fsid integer,
  zhid integer,
  h_je numeric(18,2) not null default 0,
  t_je numeric(18,2) not null default 0,
  zk_je numeric(18,2) not null default 0,
  ys_je numeric(18,2) not null default 0,
  ss_je numeric(18,2) not null default 0,
  ws_je numeric(18,2) not null default 0,
  dhzk_je numeric(18,2) not null default 0,
  shifukuan numeric(18,2) not null default 0,
  zhaoling numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_kc_pd_zhu_dh on jxc_kc_pd_zhu(dh);
create index ix_jxc_kc_pd_zhu_rq on jxc_kc_pd_zhu(rq);
create index ix_jxc_kc_pd_zhu_kid on jxc_kc_pd_zhu(kid);

create table jxc_kc_pd_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_kc_pd_zhu(dh),
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  kc_sl numeric(18,4) not null default 0,
  pd_sl numeric(18,4) not null default 0,
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_dj_zl numeric(18,4) not null default 0,
  zk_bl numeric(18,4) not null default 100,
  zk_dj numeric(18,4) not null default 0,
  zk_je numeric(18,2) not null default 0,
  h_je numeric(18,2) not null default 0,
  t_lv numeric(18,4) not null default 0,
  t_dj numeric(18,4) not null default 0,
  t_je numeric(18,2) not null default 0,
  ht_je numeric(18,2) not null default 0,
  fy_je numeric(18,2) not null default 0,
  bit_zp varchar(10) default '0',
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  h_memo varchar(200),
  old_sl numeric(18,4) not null default 0,
  old_dh varchar(30),
  old_rq varchar(19),
  picino varchar(40)
);
create index ix_jxc_kc_pd_mx_dh on jxc_kc_pd_mx(dh);
create index ix_jxc_kc_pd_mx_hid on jxc_kc_pd_mx(hid);
create index ix_jxc_kc_pd_mx_ckid on jxc_kc_pd_mx(ckid);
create index ix_jxc_kc_pd_mx_hkid on jxc_kc_pd_mx(hkid);
create index ix_jxc_kc_pd_mx_picino on jxc_kc_pd_mx(picino);
create index ix_jxc_kc_pd_mx_old_dh on jxc_kc_pd_mx(old_dh);

-- ---------------------------------------------------------------------------
-- Stock: batches, draws from batches, per goods/warehouse/attribute totals
-- ---------------------------------------------------------------------------
-- A batch is created by a receipt line, an opening-stock line, a sales-return
-- line, a stock-taking surplus or the receiving side of a transfer. h_sl is
-- what came in, h_sl_c what has been drawn from it since; h_je the amount it
-- came in with, h_je_c the value gone out of it since (its draws, and for the
-- average methods the moves that hold it at the average). h_dj is derived
-- (what is left of its value over what is left of it), for display.
create table jxc_kucun (
  autoid IDENTITY,
  picino varchar(40) not null,
  dh varchar(30) not null,
  yw_kind varchar(20),
  rq varchar(19) not null,
  -- Checked at the commit: a purchase receipt writes its batches before it
  -- locks their goods rows, and a key-share lock held from then on would be
  -- one more locker of rows that other postings update (see the lines').
  hid integer not null references zl_hp(autoid) deferrable initially deferred,
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  h_sl numeric(18,4) not null default 0,
  h_sl_c numeric(18,4) not null default 0,
  h_je numeric(18,2) not null default 0,
  h_je_c numeric(18,2) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  wid integer,
  sellid integer references zl_yg(autoid)
);
create unique index ix_jxc_kucun_picino on jxc_kucun(picino);
create index ix_jxc_kucun_dh on jxc_kucun(dh);
create index ix_jxc_kucun_stock on jxc_kucun(hid, ckid, hkid, rq);
-- The open batches of a stock row in first-in-first-out order: a draw reads
-- these, however many batches of the row were used up before. The index holds
-- every column a draw and the batch stock report read, so neither visits the
-- table's rows (a year's open batches are scattered all over it).
create index ix_jxc_kucun_onhand on jxc_kucun(hid, ckid, hkid, rq, autoid, h_sl, h_sl_c, h_je, h_je_c, picino, dh, h_pihao)
  where h_sl - h_sl_c > 0.0000001;
create index ix_jxc_kucun_ckid on jxc_kucun(ckid);
create index ix_jxc_kucun_hkid on jxc_kucun(hkid);

-- Every quantity an approval drew from a batch and what it was charged
-- (h_je; h_dj is derived from it), so that unapproval gives back exactly
-- what approval took. rq is the drawing document's date.
create table jxc_kucun_qu (
  autoid IDENTITY,
  dh varchar(30) not null,
  yw_kind varchar(20),
  mxid integer,
  picino varchar(40) not null references jxc_kucun(picino),
  rq varchar(19),
  hid integer not null references zl_hp(autoid),
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_je numeric(18,2) not null default 0
);
create index ix_jxc_kucun_qu_dh on jxc_kucun_qu(dh);
create index ix_jxc_kucun_qu_picino on jxc_kucun_qu(picino);
-- The month's draws of a stock row (monthly weighted average).
create index ix_jxc_kucun_qu_stock on jxc_kucun_qu(hid, ckid, hkid, rq);

-- Every movement of stock as the stock reports read it (vjxc_kucun_liushui):
-- a batch made (qid null) or a draw taken (qid = the draw's autoid), dated at
-- the document that moved it and carrying its outlet, maker and summary.
-- Written and removed with the batches and draws (StockPosting), so a report
-- reads one table in goods and date order instead of joining every batch and
-- draw to its header. No foreign keys: the batches and draws it copies hold
-- the same references.
create table jxc_kucun_ls (
  autoid IDENTITY,
  rq varchar(19) not null,
  dh varchar(30) not null,
  yw_kind varchar(20),
  picino varchar(40) not null,
  qid integer,
  hid integer not null,
  ckid integer not null,
  hkid integer not null,
  sl_r numeric(18,4) not null default 0,
  je_r numeric(18,2) not null default 0,
  sl_c numeric(18,4) not null default 0,
  je_c numeric(18,2) not null default 0,
  h_pihao varchar(50),
  h_yxrq varchar(19),
  zhaiyao varchar(200),
  wid integer,
  uid integer,
  sellid integer
);
-- The movements in goods and date order with every column the movements
-- report reads, and in date order with the quantities and amounts (stock as
-- of a day): both reports read an index alone, in its order, instead of
-- visiting rows scattered over the table.
create index ix_jxc_kucun_ls_hid on jxc_kucun_ls(hid, rq, ckid, hkid, dh, picino, yw_kind, sl_r, je_r, sl_c, je_c, wid, uid, sellid);
create index ix_jxc_kucun_ls_rq on jxc_kucun_ls(rq, hid, ckid, hkid, sl_r, je_r, sl_c, je_c);
create index ix_jxc_kucun_ls_dh on jxc_kucun_ls(dh);

-- Current stock per goods, warehouse and attribute: the sum of the batches'
-- remaining quantities and values, kept in the same transaction as every
-- batch change (and locked there on PostgreSQL).
create table jxc_kucun_hz (
  hid integer not null references zl_hp(autoid),
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  kc_sl numeric(18,4) not null default 0,
  kc_je numeric(18,2) not null default 0,
  primary key (hid, ckid, hkid)
);
create index ix_jxc_kucun_hz_ckid on jxc_kucun_hz(ckid);
create index ix_jxc_kucun_hz_hkid on jxc_kucun_hz(hkid);

create table jxc_kucun_csh (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  hid integer not null references zl_hp(autoid),
  ckid integer not null references zl_ck(autoid),
  hkid integer not null references zl_hk(autoid),
  jy_hjid integer references zl_h_jldw(autoid),
  jy_h_bv numeric(18,4) not null default 1,
  jy_h_sl numeric(18,4) not null default 0,
  jy_h_dj numeric(18,4) not null default 0,
  h_sl numeric(18,4) not null default 0,
  h_dj numeric(18,4) not null default 0,
  h_je numeric(18,2) not null default 0,
  h_pihao varchar(50),
  h_scrq varchar(19),
  h_yxrq varchar(19),
  wid integer,
  uid integer references csys_user(autoid),
  picino varchar(40)
);
create unique index ix_jxc_kucun_csh_dh on jxc_kucun_csh(dh);
create index ix_jxc_kucun_csh_hid on jxc_kucun_csh(hid);

-- ---------------------------------------------------------------------------
-- Payable and receivable settlements, prepayments, advance receipts
-- ---------------------------------------------------------------------------
create table jxc_cg_yy_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  bit_yf integer not null default 0,
  zhid integer not null default 0,
  fsid integer not null default 0,
  rq_ym varchar(6),
  fp_no varchar(50),
  zhaiyao varchar(200),
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  je numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_cg_yy_zhu_dh on jxc_cg_yy_zhu(dh);
create index ix_jxc_cg_yy_zhu_kid on jxc_cg_yy_zhu(kid);

create table jxc_cg_yy_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_cg_yy_zhu(dh),
  yw_dh varchar(30),
  zk_je numeric(18,2) not null default 0,
  fk_je numeric(18,2) not null default 0,
  memo varchar(200),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  bit_xk integer not null default 0
);
create index ix_jxc_cg_yy_mx_dh on jxc_cg_yy_mx(dh);
create index ix_jxc_cg_yy_mx_yw_dh on jxc_cg_yy_mx(yw_dh);

create table jxc_xs_ss_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_kehu(autoid),
  bit_yf integer not null default 0,
  zhid integer not null default 0,
  fsid integer not null default 0,
  rq_ym varchar(6),
  fp_no varchar(50),
  zhaiyao varchar(200),
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  je numeric(18,2) not null default 0,
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_xs_ss_zhu_dh on jxc_xs_ss_zhu(dh);
create index ix_jxc_xs_ss_zhu_kid on jxc_xs_ss_zhu(kid);

create table jxc_xs_ss_mx (
  autoid IDENTITY,
  dh varchar(30) not null references jxc_xs_ss_zhu(dh),
  yw_dh varchar(30),
  zk_je numeric(18,2) not null default 0,
  fk_je numeric(18,2) not null default 0,
  memo varchar(200),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid),
  bit_xk integer not null default 0
);
create index ix_jxc_xs_ss_mx_dh on jxc_xs_ss_mx(dh);
create index ix_jxc_xs_ss_mx_yw_dh on jxc_xs_ss_mx(yw_dh);

create table jxc_cg_yf_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_gys(autoid),
  zhid integer not null default 0,
  fsid integer not null default 0,
  je numeric(18,2) not null default 0,
  rq_ym varchar(6),
  fp_no varchar(50),
  zhaiyao varchar(200),
  bmid integer,
  sellid integer,
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_cg_yf_zhu_dh on jxc_cg_yf_zhu(dh);
create index ix_jxc_cg_yf_zhu_kid on jxc_cg_yf_zhu(kid);

create table jxc_xs_ys_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  kid integer references zl_qy_kehu(autoid),
  zhid integer not null default 0,
  fsid integer not null default 0,
  je numeric(18,2) not null default 0,
  rq_ym varchar(6),
  fp_no varchar(50),
  zhaiyao varchar(200),
  bmid integer,
  sellid integer,
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_jxc_xs_ys_zhu_dh on jxc_xs_ys_zhu(dh);
create index ix_jxc_xs_ys_zhu_kid on jxc_xs_ys_zhu(kid);

-- ---------------------------------------------------------------------------
-- Cash and bank: transfers between accounts, other income, expenses
-- ---------------------------------------------------------------------------
create table a_bank_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  fp_no varchar(50),
  zhaiyao varchar(200),
  je numeric(18,2) not null default 0,
  zhid_c integer references zl_zhanghu(autoid),
  zhid_r integer references zl_zhanghu(autoid),
  bmid integer,
  sellid integer,
  rq_ym varchar(6),
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_a_bank_zhu_dh on a_bank_zhu(dh);

create table a_qtsr_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  fp_no varchar(50),
  zhaiyao varchar(200),
  zhid integer,
  fsid integer,
  je numeric(18,2) not null default 0,
  rq_ym varchar(6),
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_a_qtsr_zhu_dh on a_qtsr_zhu(dh);

create table a_qtsr_mx (
  autoid IDENTITY,
  dh varchar(30) not null references a_qtsr_zhu(dh),
  kindid integer not null references zl_shzhi(autoid),
  je numeric(18,2) not null default 0,
  memo varchar(200),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid)
);
create index ix_a_qtsr_mx_dh on a_qtsr_mx(dh);
create index ix_a_qtsr_mx_kindid on a_qtsr_mx(kindid);

create table a_fykz_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19) not null,
  fp_no varchar(50),
  zhaiyao varchar(200),
  zhid integer,
  fsid integer,
  je numeric(18,2) not null default 0,
  rq_ym varchar(6),
  wid integer,
  uid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  shrq varchar(19),
  bit_en integer not null default 0,
  bit_jz integer not null default 0
);
create unique index ix_a_fykz_zhu_dh on a_fykz_zhu(dh);

create table a_fykz_mx (
  autoid IDENTITY,
  dh varchar(30) not null references a_fykz_zhu(dh),
  kindid integer not null references zl_shzhi(autoid),
  je numeric(18,2) not null default 0,
  memo varchar(200),
  bmid integer references zl_bumen(autoid),
  sellid integer references zl_yg(autoid)
);
create index ix_a_fykz_mx_dh on a_fykz_mx(dh);
create index ix_a_fykz_mx_kindid on a_fykz_mx(kindid);

-- Vouchers (written only by the database).
create table cpz_zhu (
  autoid IDENTITY,
  dh varchar(30) not null,
  rq varchar(19),
  yw_dh varchar(30),
  zhaiyao varchar(200),
  zdrid integer references csys_user(autoid),
  shid integer references csys_user(autoid),
  bit_en integer not null default 0
);
create unique index ix_cpz_zhu_dh on cpz_zhu(dh);
create index ix_cpz_zhu_yw_dh on cpz_zhu(yw_dh);
create index ix_cpz_zhu_zdrid on cpz_zhu(zdrid);

create table cpz_mx (
  autoid IDENTITY,
  dh varchar(30) not null references cpz_zhu(dh),
  kmid integer,
  zhaiyao varchar(200),
  j_je numeric(18,2) not null default 0,
  d_je numeric(18,2) not null default 0
);
create index ix_cpz_mx_dh on cpz_mx(dh);
create index ix_cpz_mx_kmid on cpz_mx(kmid);

-- ---------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------
create view v_zl_h_km as
select Z.*, R.caption r_km, S.caption s_km, C.caption c_km, T.caption t_km, G.caption z_km, K.caption zk_km
  from zl_h_km Z
  left join czl_km R on R.autoid = Z.kmid_ru
  left join czl_km S on S.autoid = Z.kmid_chu
  left join czl_km C on C.autoid = Z.kmid_cun
  left join czl_km T on T.autoid = Z.kmid_tiao
  left join czl_km G on G.autoid = Z.kmid_zeng
  left join czl_km K on K.autoid = Z.kmid_zk;

-- Current stock in base units; no row means no stock.
create view vjxc_kucun_zhu as
select H.h_code, C.name ck_name, HK.name hk_name, S.kc_sl, S.kc_je,
       S.hid, S.ckid, S.hkid, H.h_name, H.h_xh, C.wid
  from jxc_kucun_hz S
  join zl_hp H on H.autoid = S.hid
  join zl_ck C on C.autoid = S.ckid
  join zl_hk HK on HK.autoid = S.hkid
 where S.kc_sl > 0.0000001 or S.kc_sl < -0.0000001;

-- Purchase receipts and returns with what is due, settled and open (returns
-- with negative amounts: they reduce what is owed to the supplier). Settled
-- = payments and write-offs of approved settlements that name the document,
-- rounded to the cent so that a settled document is open by exactly 0.
create view vjxc_cg_rkth_zhu as
select R.dh, R.rq, R.fp_no, K.k_name, K.caption, R.kid, R.wid, '采购入库' yw_kind, R.bit_en,
       R.ys_je, coalesce(P.je, 0) ss_je, round(R.ys_je - coalesce(P.je, 0), 2) ws_je
  from jxc_cg_rk_zhu R
  join zl_qy_gys K on K.autoid = R.kid
  left join (select M.yw_dh, round(sum(M.fk_je + M.zk_je), 2) je from jxc_cg_yy_mx M
               join jxc_cg_yy_zhu Z on Z.dh = M.dh where Z.bit_en = 1 group by M.yw_dh) P on P.yw_dh = R.dh
union all
select R.dh, R.rq, R.fp_no, K.k_name, K.caption, R.kid, R.wid, '采购退货' yw_kind, R.bit_en,
       -R.ys_je, coalesce(P.je, 0) ss_je, round(-R.ys_je - coalesce(P.je, 0), 2) ws_je
  from jxc_cg_th_zhu R
  join zl_qy_gys K on K.autoid = R.kid
  left join (select M.yw_dh, round(sum(M.fk_je + M.zk_je), 2) je from jxc_cg_yy_mx M
               join jxc_cg_yy_zhu Z on Z.dh = M.dh where Z.bit_en = 1 group by M.yw_dh) P on P.yw_dh = R.dh;

create view vjxc_xs_ckth_zhu as
select R.dh, R.rq, R.fp_no, K.k_name, K.caption, R.kid, R.wid, '销售出库' yw_kind, R.bit_en,
       R.ys_je, coalesce(P.je, 0) ss_je, round(R.ys_je - coalesce(P.je, 0), 2) ws_je
  from jxc_xs_ck_zhu R
  join zl_qy_kehu K on K.autoid = R.kid
  left join (select M.yw_dh, round(sum(M.fk_je + M.zk_je), 2) je from jxc_xs_ss_mx M
               join jxc_xs_ss_zhu Z on Z.dh = M.dh where Z.bit_en = 1 group by M.yw_dh) P on P.yw_dh = R.dh
union all
select R.dh, R.rq, R.fp_no, K.k_name, K.caption, R.kid, R.wid, '销售退货' yw_kind, R.bit_en,
       -R.ys_je, coalesce(P.je, 0) ss_je, round(-R.ys_je - coalesce(P.je, 0), 2) ws_je
  from jxc_xs_th_zhu R
  join zl_qy_kehu K on K.autoid = R.kid
  left join (select M.yw_dh, round(sum(M.fk_je + M.zk_je), 2) je from jxc_xs_ss_mx M
               join jxc_xs_ss_zhu Z on Z.dh = M.dh where Z.bit_en = 1 group by M.yw_dh) P on P.yw_dh = R.dh;

-- ---------------------------------------------------------------------------
-- Report definitions (rows are data of the account set)
-- ---------------------------------------------------------------------------
create table jxc_cg_ydrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_cg_rkrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_cg_threp_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_xs_ydrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_xs_ckrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_xs_threp_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_xs_lrrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  sqlstr_th text,
  baifen1 integer not null default 0,
  baifen2 integer not null default 0,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_kucunrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  kind varchar(40),
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_kcqtrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  kind varchar(40),
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_cg_yyrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table jxc_xs_ssrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table a_qtsrrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);

create table a_fykzrep_set (
  autoid IDENTITY,
  rep varchar(100),
  sqlstr text,
  sqlstr_zh text,
  groupstr text,
  frf varchar(200),
  ini varchar(200),
  sum1 integer not null default 0, sum2 integer not null default 0, sum3 integer not null default 0, sum4 integer not null default 0,
  sum5 integer not null default 0, sum6 integer not null default 0, sum7 integer not null default 0, sum8 integer not null default 0,
  bit_en integer not null default 1
);
