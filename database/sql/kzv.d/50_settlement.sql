-- Settlements and cash documents: the expense document may name a customer.
alter table a_fykz_zhu add column kid integer references zl_qy_kehu(autoid);
