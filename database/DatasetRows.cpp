/*
 * Holds a table of variants as packed byte records in large chunks, with one small Ref per row
 * giving the chunk, the position and an edit state. A row goes in through pack(), which writes a
 * tag and a payload per field in field order; a read starts at the record and skips the earlier
 * fields to reach the one asked for. Short texts are stored once in a dictionary shared by all
 * rows, and records carry their ids. Inserting, removing and reordering move only Refs, so bytes
 * of dropped or replaced records stay in their chunks until clear(). Call clear() with the field
 * count before filling.
 */
#include "database/DatasetRows.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace db {

namespace {

constexpr quint32 kChunkSize = 1u << 20;
constexpr quint32 kDictionaryLimit = 4u << 20; // distinct texts; more go inline
constexpr int kInlineLength = 48;              // longer texts are rarely repeated

// First byte of each packed value. pack() and putText() write the payload, while skip() and
// value() read it, so a new tag or a changed payload must be handled in all of them; otherwise
// every later field of the record is read from the wrong place.
enum Tag : uchar {
    Invalid,
    Null,
    Int,
    LongLong,
    False,
    True,
    Double,
    Decimal4,
    Text,
    InlineText,
    Date,
    DateTime,
    Other,
    IsoText, // a text "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss": a varint and a form byte
};

// Seven bits per byte, lowest first, with the high bit set on all but the last byte. 300 becomes
// 0xAC 0x02.
inline void put_varint(QByteArray &out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(uchar(v) | 0x80));
        v >>= 7;
    }
    out.append(char(uchar(v)));
}

// Folds the sign into the lowest bit so that small negative numbers also make short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3.
inline quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
inline qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// Leaves p just past the number, which is how callers find the payload that follows. The loop ends
// only at a byte with a clear high bit, so p must stand at the start of something put_varint()
// wrote.
inline quint64 get_varint(const uchar *&p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const uchar b = *p++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

// Skips one packed value.
inline void skip(const uchar *&p)
{
    switch (*p++) {
    case Invalid: case False: case True:
        return;
    case Null: case Int: case LongLong: case Decimal4: case Text: case Date:
        get_varint(p);
        return;
    case Double:
        p += 8;
        return;
    case DateTime: case IsoText:
        get_varint(p);
        ++p;
        return;
    case InlineText: case Other: {
        const quint64 n = get_varint(p);
        p += n;
        return;
    }
    default:
        return;
    }
}

// A double that is exactly a decimal of at most four places (amounts,
// quantities, prices as the engines give them back) packs as a whole number.
inline bool as_decimal4(double v, qint64 *n)
{
    // Below this bound the value times 10,000 stays under 9.0e18 and fits a qint64. The negated
    // comparison also turns NaN away.
    if (!(std::fabs(v) < 9.0e14))
        return false;
    // Negative zero would come back from a whole number as plain zero, so it is kept as a raw
    // double.
    if (v == 0 && std::signbit(v))
        return false;
    // The division here is the one value() does when reading, so a match proves the exact double
    // returns. 12.34 gives 123400 and passes; a third gives 3333, reads back as 0.3333 and is
    // refused.
    const qint64 m = std::llround(v * 10000.0);
    if (double(m) / 10000.0 != v)
        return false;
    *n = m;
    return true;
}

// Dates and times as the statements give them (ISO text; every movement of a
// year has its own time) pack as one number instead of a dictionary text
// each. Only a text that the number writes back exactly is packed so.
QString iso_text(quint64 n, uchar form)
{
    // Takes the parts off in the reverse order of as_iso(), with the same radixes 60, 60, 24, 32
    // and 13; change them only together.
    const int sec = int(n % 60);
    n /= 60;
    const int min = int(n % 60);
    n /= 60;
    const int hour = int(n % 24);
    n /= 24;
    const int day = int(n % 32);
    n /= 32;
    const int month = int(n % 13);
    const int year = int(n / 13);
    char buf[24];
    if (form == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, min, sec);
    return QString::fromLatin1(buf);
}

// Reads the fixed positions of the two text forms into one mixed-radix number. "2024-03-15" gives
// 2024 * 13 + 3 = 26315, then * 32 + 15 = 842095, and with a zero time 72757008000; form 0 records
// that no time was written.
bool as_iso(const QString &s, quint64 *n, uchar *form)
{
    const qsizetype len = s.size();
    if (len != 10 && len != 19)
        return false;
    auto digits = [&s](int from, int count, int *out) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!digits(0, 4, &y) || s.at(4) != u'-' || !digits(5, 2, &mo) || s.at(7) != u'-' || !digits(8, 2, &d))
        return false;
    if (len == 19
        && (s.at(10) != u' ' || !digits(11, 2, &h) || s.at(13) != u':' || !digits(14, 2, &mi) || s.at(16) != u':'
            || !digits(17, 2, &se)))
        return false;
    // Each part must stay below its radix or it would carry into the next one. Month 00 and day 00
    // fit and are accepted, since only the text has to come back, not a real calendar date.
    if (mo > 12 || d > 31 || h > 23 || mi > 59 || se > 59)
        return false;
    *n = ((((quint64(y) * 13 + quint64(mo)) * 32 + quint64(d)) * 24 + quint64(h)) * 60 + quint64(mi)) * 60 + quint64(se);
    *form = len == 10 ? 0 : 1;
    return true;
}

} // namespace

DatasetRows::DatasetRows() = default;
DatasetRows::~DatasetRows() = default;
DatasetRows::DatasetRows(DatasetRows &&) noexcept = default;
DatasetRows &DatasetRows::operator=(DatasetRows &&) noexcept = default;

void DatasetRows::clear(int fieldCount)
{
    m_fields = fieldCount;
    // Swapping with an empty vector gives the memory back; a plain clear() would keep the
    // capacity, which bytes() counts.
    std::vector<Ref>().swap(m_rows);
    m_chunks.clear();
    m_used = 0;
    m_dict.clear();
    m_dictIndex.clear();
    m_scratch.clear();
}

// Tries the date form first, then the dictionary, then UTF-8 in the record itself. Dictionary
// entries are only added until clear(), so an id stays good for every record holding it. Once the
// dictionary is full, texts already in it still get their id and new ones go inline.
void DatasetRows::putText(QByteArray &out, const QString &s)
{
    quint64 n = 0;
    uchar form = 0;
    if (as_iso(s, &n, &form)) {
        out.append(char(IsoText));
        put_varint(out, n);
        out.append(char(form));
        return;
    }
    if (s.size() <= kInlineLength) {
        auto it = m_dictIndex.constFind(s);
        if (it != m_dictIndex.cend()) {
            out.append(char(Text));
            put_varint(out, *it);
            return;
        }
        if (quint32(m_dict.size()) < kDictionaryLimit) {
            const quint32 id = quint32(m_dict.size());
            m_dict.append(s);
            m_dictIndex.insert(s, id);
            out.append(char(Text));
            put_varint(out, id);
            return;
        }
    }
    const QByteArray u = s.toUtf8();
    out.append(char(InlineText));
    put_varint(out, quint64(u.size()));
    out.append(u);
}

// Takes the fields from q when given, otherwise from values, where missing trailing fields become
// invalid variants and surplus ones are ignored. The returned Ref has state 0; callers set another
// state themselves.
DatasetRows::Ref DatasetRows::pack(const QVariantList &values, const QSqlQuery *q)
{
    QByteArray &out = m_scratch;
    out.clear();
    for (int f = 0; f < m_fields; ++f) {
        const QVariant v = q ? q->value(f) : (f < values.size() ? values.at(f) : QVariant());
        if (!v.isValid()) {
            out.append(char(Invalid));
            continue;
        }
        const int type = v.typeId();
        // A null keeps its type id, so value() gives back a null of the same type rather than an
        // invalid variant.
        if (v.isNull()) {
            out.append(char(Null));
            put_varint(out, quint64(type));
            continue;
        }
        switch (type) {
        case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::SChar: case QMetaType::UChar:
            // Only int itself takes the compact form. The narrower integers go to the stream form
            // below, because the Int tag would return them as int.
            if (type == QMetaType::Int) {
                out.append(char(Int));
                put_varint(out, zigzag(v.toInt()));
                continue;
            }
            break;
        case QMetaType::LongLong:
            out.append(char(LongLong));
            put_varint(out, zigzag(v.toLongLong()));
            continue;
        case QMetaType::Bool:
            out.append(char(v.toBool() ? True : False));
            continue;
        case QMetaType::Double: {
            const double d = v.toDouble();
            qint64 n = 0;
            if (as_decimal4(d, &n)) {
                out.append(char(Decimal4));
                put_varint(out, zigzag(n));
            } else {
                out.append(char(Double));
                out.append(reinterpret_cast<const char *>(&d), 8);
            }
            continue;
        }
        case QMetaType::QString:
            putText(out, v.toString());
            continue;
        case QMetaType::QDate:
            out.append(char(Date));
            put_varint(out, zigzag(v.toDate().toJulianDay()));
            continue;
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            // Milliseconds and one byte can restore only local time and UTC. Other time specs, and
            // invalid values, use the stream form.
            if (t.isValid() && (t.timeSpec() == Qt::LocalTime || t.timeSpec() == Qt::UTC)) {
                out.append(char(DateTime));
                put_varint(out, zigzag(t.toMSecsSinceEpoch()));
                out.append(char(t.timeSpec() == Qt::UTC ? 1 : 0));
                continue;
            }
            break;
        }
        default:
            break;
        }
        // Anything else as the variant's own stream form.
        QByteArray bytes;
        {
            QDataStream s(&bytes, QIODevice::WriteOnly);
            s << v;
        }
        out.append(char(Other));
        put_varint(out, quint64(bytes.size()));
        out.append(bytes);
    }

    const quint32 n = quint32(out.size());
    // A record lies whole within one chunk, so when it does not fit in the rest, that rest is left
    // unused and a new chunk begins.
    if (m_chunks.empty() || m_used + n > kChunkSize) {
        m_chunks.push_back(std::make_unique<uchar[]>(std::max(n, kChunkSize)));
        m_used = 0;
    }
    std::memcpy(m_chunks.back().get() + m_used, out.constData(), n);
    Ref r{quint32(m_chunks.size() - 1), m_used, 0};
    m_used += n;
    if (n > kChunkSize)
        m_used = kChunkSize; // an oversized record has its chunk to itself
    return r;
}

const uchar *DatasetRows::record(int row) const
{
    const Ref &r = m_rows[size_t(row)];
    return m_chunks[r.chunk].get() + r.pos;
}

void DatasetRows::append(const QVariantList &values, quint8 state)
{
    Ref r = pack(values, nullptr);
    r.state = state;
    m_rows.push_back(r);
}

void DatasetRows::appendFrom(const QSqlQuery &q)
{
    m_rows.push_back(pack({}, &q));
}

void DatasetRows::insert(int row, const QVariantList &values, quint8 state)
{
    // The record's bytes go to the end of the chunks wherever the row is inserted; only the Ref
    // takes the place at row.
    Ref r = pack(values, nullptr);
    r.state = state;
    m_rows.insert(m_rows.begin() + row, r);
}

void DatasetRows::remove(int row)
{
    m_rows.erase(m_rows.begin() + row);
}

void DatasetRows::truncate(int row)
{
    if (row < size())
        m_rows.resize(size_t(row));
}

QVariant DatasetRows::value(int row, int field) const
{
    if (row < 0 || row >= size() || field < 0 || field >= m_fields)
        return {};
    const uchar *p = record(row);
    // Records have no table of field offsets, so the cost of a read grows with the field's
    // position.
    for (int f = 0; f < field; ++f)
        skip(p);
    switch (*p++) {
    case Invalid:
        return {};
    case Null:
        return QVariant(QMetaType(int(get_varint(p))));
    case Int:
        return QVariant(int(unzigzag(get_varint(p))));
    case LongLong:
        return QVariant(qlonglong(unzigzag(get_varint(p))));
    case False:
        return QVariant(false);
    case True:
        return QVariant(true);
    case Double: {
        double d;
        // Records are packed without alignment, so the eight bytes are copied out rather than read
        // through a double pointer.
        std::memcpy(&d, p, 8);
        return QVariant(d);
    }
    case Decimal4:
        return QVariant(double(unzigzag(get_varint(p))) / 10000.0);
    case Text:
        return QVariant(m_dict.at(qsizetype(get_varint(p))));
    case InlineText: {
        const quint64 n = get_varint(p);
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(n)));
    }
    case Date:
        return QVariant(QDate::fromJulianDay(unzigzag(get_varint(p))));
    case DateTime: {
        const qint64 ms = unzigzag(get_varint(p));
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, *p ? Qt::UTC : Qt::LocalTime));
    }
    case IsoText: {
        const quint64 n = get_varint(p);
        return QVariant(iso_text(n, *p));
    }
    case Other: {
        const quint64 n = get_varint(p);
        // Wraps the record's bytes without copying them; they need to last only until the stream
        // has been read below.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(p), qsizetype(n));
        QDataStream s(bytes);
        QVariant v;
        s >> v;
        return v;
    }
    default:
        return {};
    }
}

// Within one fill, two rows with equal ids hold equal texts, so ids can be compared instead of
// strings. -1 means that no id exists: out of range, not a text, or a text stored as a date or
// inline.
qint64 DatasetRows::textId(int row, int field) const
{
    if (row < 0 || row >= size() || field < 0 || field >= m_fields)
        return -1;
    const uchar *p = record(row);
    for (int f = 0; f < field; ++f)
        skip(p);
    if (*p++ != Text)
        return -1;
    return qint64(get_varint(p));
}

qint64 DatasetRows::isoKey(int row, int field) const
{
    if (row < 0 || row >= size() || field < 0 || field >= m_fields)
        return -1;
    const uchar *p = record(row);
    for (int f = 0; f < field; ++f)
        skip(p);
    if (*p++ != IsoText)
        return -1;
    const quint64 n = get_varint(p);
    // Keys sort as the texts do: the form is the lowest bit, so "2024-03-15" (145514016000) comes
    // just before "2024-03-15 00:00:00" (145514016001). Keys are not negative, which leaves -1
    // free for "no key".
    return qint64(n * 2 + *p);
}

QVariantList DatasetRows::row(int r) const
{
    QVariantList out;
    out.reserve(m_fields);
    for (int f = 0; f < m_fields; ++f)
        out << value(r, f);
    return out;
}

void DatasetRows::setRow(int row, const QVariantList &values)
{
    // The state is read before the Ref is replaced, since pack() returns state 0 and the row would
    // lose its edit mark. The new values get a fresh record because their length may differ.
    const quint8 s = state(row);
    Ref r = pack(values, nullptr);
    r.state = s;
    m_rows[size_t(row)] = r;
}

void DatasetRows::setAllStates(quint8 s)
{
    for (Ref &r : m_rows)
        r.state = s;
}

bool DatasetRows::anyState() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Ref &r) { return r.state != 0; });
}

// order[i] is the present index of the row that moves to place i: {2, 0, 1} puts the third row
// first. It must name each row once, as a row left out is dropped.
void DatasetRows::reorder(const std::vector<quint32> &order)
{
    std::vector<Ref> next;
    next.reserve(order.size());
    for (quint32 i : order)
        next.push_back(m_rows[i]);
    m_rows.swap(next);
}

size_t DatasetRows::bytes() const
{
    // Counts chunks and Refs only; the dictionary's texts are not included.
    return m_chunks.size() * kChunkSize + m_rows.capacity() * sizeof(Ref);
}

} // namespace db
