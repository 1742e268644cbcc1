-- The system database: one row per account set. db_current marks the set
-- that the trading program opens; db_createdate is 'yyyy-MM-dd HH:mm:ss'.
-- Statements end with ';' and each batch with a line "go", so that the
-- script runs statement by statement or batch by batch.
create table work_db_sys (
  id IDENTITY,
  zt_name varchar(20) not null,
  db_name varchar(100) not null,
  db_server varchar(200),
  db_createdate varchar(19),
  db_current integer not null default 0
);
go
create unique index work_db_sys_zt_name on work_db_sys (zt_name);
go
-- At most one set is current.
create unique index work_db_sys_current on work_db_sys (db_current) where db_current = 1;
go
