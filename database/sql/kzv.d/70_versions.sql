-- Record versions: every window write of a document or a master record raises
-- its row here (none yet: version 0), and is refused when it is no longer the
-- version the window read (database/RecordVersion.h). A table of its own, so
-- the record tables and every statement that reads them stay as they are.
create table zq_ver (
  tbl varchar(30) not null,
  id varchar(30) not null,
  ver integer not null,
  primary key (tbl, id)
);
