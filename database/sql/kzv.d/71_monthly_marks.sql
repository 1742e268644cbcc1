-- 月均加权法: the stock rows whose months postings changed and left to be
-- charged again (from month rq, "yyyy-MM-01"; null: nothing left). On the
-- server every posting of such goods stamps its rows: the session (pid), the
-- time (at) and the last time sessions took turns on the row (shared), in
-- seconds of the server's clock; see settle_monthly in
-- database/procedures/StockLedger.h.
create table jxc_kucun_yj (
  hid integer not null,
  ckid integer not null,
  hkid integer not null,
  rq varchar(10),
  pid integer not null default 0,
  shared integer not null default 0,
  at integer not null default 0,
  primary key (hid, ckid, hkid)
);
