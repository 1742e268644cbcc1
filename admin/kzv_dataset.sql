-- System database kzv_dataset: the list of account sets.
-- One text for both engines (IDENTITY becomes the engine's identity key).
create table work_db_sys (
  id IDENTITY,
  zt_name varchar(20) not null,
  db_name varchar(100) not null,
  db_server varchar(20),
  db_createdate varchar(19),
  db_current integer not null default 0
);
-- Set names are unique; at most one set is current.
create unique index ix_work_db_sys_zt_name on work_db_sys(zt_name);
create unique index ix_work_db_sys_current on work_db_sys(db_current) where db_current = 1;
