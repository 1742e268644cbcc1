#pragma once

#include <QString>
#include <QVariantList>

namespace db {
class Connection;
}

// How the stock reports' stored statements are served (the stored texts stay
// as they are; see README.md "Serving the stock reports").

// The stock as of a day (历史库存金额): where the statement reads the movement
// view `vjxc_kucun_liushui K` for its quantities and amounts only (no
// condition on a movement's own columns such as K.h_memo or K.picino), the
// view is replaced by the stock totals less what moved after the day, read
// through the movements' date index; otherwise nothing changes.
// `asOf` is the day's end ('yyyy-MM-dd HH:mm:ss'); its values go in front of
// `binds`. Returns whether the statement was replaced.
bool serve_stock_history(QString &sql, QVariantList &binds, const QString &asOf);

// The stock reports in goods code and date order (库存进销存表 over the
// movements, 批次库存明细 over the batches), and the current stock (当前库存数量,
// 当前库存金额 over the stock totals) in goods code, warehouse and attribute
// order: the goods come first in the join,
// in the engine's written-order join, so the rows stream out goods by goods
// instead of being sorted as a whole. Returns whether the statement was
// changed (a statement of another shape stays as it is).
bool serve_goods_first(db::Connection &c, QString &sql);

// The order of the stock reports' rows on every engine: by goods code, then
// warehouse and attribute (and for movements and batches their date,
// document and batch), so that rows the stored order leaves tied come in the
// same order everywhere. `movements`: the in/out report, ordered by goods
// code and date.
QString stock_order_by(const QString &sql, bool movements);
