#pragma once
// Every stock movement by the tests' own statement, from the batches, the
// draws and their documents' headers (not from the movements the posting
// keeps): columns rq, dh, yw_kind, picino, hid, ckid, hkid, sl_r, je_r, sl_c,
// je_c, h_memo, wid, uid. Used as "(...) M".
#include <QString>

namespace testdb {

inline QString movements_from_batches()
{
    const QString headers = QStringLiteral("(select dh, rq, zhaiyao, wid, uid from %1 union all select dh, rq, zhaiyao, wid, uid from %2 "
                                           "union all select dh, rq, zhaiyao, wid, uid from jxc_kc_db_zhu "
                                           "union all select dh, rq, zhaiyao, wid, uid from jxc_kc_pd_zhu) D");
    return QStringLiteral("select coalesce(D.rq, B.rq) rq, B.dh, B.yw_kind, B.picino, B.hid, B.ckid, B.hkid, B.h_sl sl_r, B.h_je je_r, "
                          "0.0 sl_c, 0.0 je_c, D.zhaiyao h_memo, coalesce(D.wid, B.wid) wid, D.uid from jxc_kucun B left join %1 on D.dh = B.dh "
                          "union all select coalesce(D.rq, B.rq), Q.dh, Q.yw_kind, Q.picino, Q.hid, Q.ckid, Q.hkid, 0.0, 0.0, Q.h_sl, Q.h_je, "
                          "D.zhaiyao, coalesce(D.wid, B.wid), D.uid from jxc_kucun_qu Q join jxc_kucun B on B.picino = Q.picino "
                          "left join %2 on D.dh = Q.dh")
        .arg(headers.arg(QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("jxc_xs_th_zhu")),
             headers.arg(QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("jxc_cg_th_zhu")));
}

} // namespace testdb
