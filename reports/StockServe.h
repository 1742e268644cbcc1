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
// view is replaced by the stock totals less what moved after the day, read by
// date through the header and batch indexes; otherwise nothing changes.
// `asOf` is the day's end ('yyyy-MM-dd HH:mm:ss'); its values go in front of
// `binds`. Returns whether the statement was replaced.
bool serve_stock_history(QString &sql, QVariantList &binds, const QString &asOf);

// The movements between two days (库存进销存表, both bounds strict as the
// report's own condition): when the range holds a small part of the stock's
// batches (under a third), the movement view `vjxc_kucun_liushui K` is
// replaced by the same rows of that range read through the headers' and
// batches' date indexes; a wider range keeps the view, which the embedded
// engine streams. Values go in front of `binds`. Returns whether replaced.
bool serve_stock_movements(db::Connection &c, QString &sql, QVariantList &binds, const QString &begin, const QString &end);

// The order of the stock reports' rows on every engine: by goods code, then
// warehouse and attribute (and for movements and batches their date,
// document and batch), so that rows the stored order leaves tied come in the
// same order everywhere. `movements`: the in/out report, ordered by goods
// code and date.
QString stock_order_by(const QString &sql, bool movements);
