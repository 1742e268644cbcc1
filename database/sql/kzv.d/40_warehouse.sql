-- Warehouse: one opening-stock line per goods, warehouse and attribute (a
-- second line for the same three is refused by the database).
create unique index ux_jxc_kucun_csh_goods on jxc_kucun_csh(hid, ckid, hkid);
