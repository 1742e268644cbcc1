-- 月均加权法: the stock rows whose months postings changed and left to be
-- charged again (from month rq, "yyyy-MM-01"; null: nothing left), with the
-- session that marked last (pid, on the server) and when another session
-- last marked the row (shared: the server's clock in seconds); see
-- settle_monthly in database/procedures/StockLedger.h.
create table jxc_kucun_yj (
  hid integer not null,
  ckid integer not null,
  hkid integer not null,
  rq varchar(10),
  pid integer not null default 0,
  shared integer not null default 0,
  primary key (hid, ckid, hkid)
);
