/*
 * Tests the password cipher, the INI and config.ini readers and writers, and the decimal
 * arithmetic for amounts, with no window. Tests that need a file write it byte by byte or through
 * the class under test into a temporary directory of their own, then read it back through a fresh
 * object, so no test relies on another. Broken input is expected to surface as a CipherError whose
 * text is compared with the expected wording. Rounding is checked twice: against tables of chosen
 * cases, and against a second implementation that works on text, over many generated values.
 */
#include "common/Decimal.h"
#include "common/ConfigIni.h"
#include "common/IniFile.h"
#include "common/PasswordCipher.h"
#include "support/FileFaults.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>

// Qt Test finds the tests through the private slots; a slot ending in _data is not a test but
// fills the rows for the slot of the same name, which then runs once per row.
class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void cipherRoundTrip_data();
    void cipherRoundTrip();
    void cipherKnownValues();
    void cipherMalformed_data();
    void cipherMalformed();
    void iniCaseInsensitiveAndGbk();
    void configWriteOrder();
    void decimalRounding();
    void decimalRoundingAgainstText();
    void moneyShares();
    void iniBlanksAroundNamesAndValues();
    void configQuotedValues_data();
    void configQuotedValues();
    void configQuotesInsideValues();
    void configUnreadable_data();
    void configUnreadable();
};

void TestCommon::cipherRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("secret");
    // These bytes are not valid UTF-8, so this row tests the byte functions alone; cipherRoundTrip
    // skips its text half for it.
    QTest::newRow("high bytes") << QByteArray("\x80\xA9\xFE\xFF\x01", 5);
    QTest::newRow("longer than key") << QByteArray("abcdefghijklmnopqrstuvwxyz0123");
    QTest::newRow("chinese utf8") << QStringLiteral("密码;'x").toUtf8();
}

void TestCommon::cipherRoundTrip()
{
    QFETCH(QByteArray, plain);
    const QByteArray key(kPasswordKey);
    // 0 and 255 are the ends of a byte. -1 lies outside it, so no particular first byte is
    // expected, only that size, case and round trip hold.
    for (int seed : {0, 7, 200, 255, -1}) {
        const QByteArray hex = encode_password_bytes(plain, key, seed);
        // Two digits for the seed and two for each byte: "secret" gives 2 + 2 × 6 = 14. An empty
        // password gives empty text, without even a seed.
        QCOMPARE(hex.size(), plain.isEmpty() ? 0 : 2 + 2 * plain.size());
        QCOMPARE(decode_password_bytes(hex, key), plain);
        QCOMPARE(hex, hex.toUpper());
    }
    // The text form that config.ini's writers and readers call.
    const QString text = QString::fromUtf8(plain);
    // fromUtf8 puts replacement characters in place of invalid bytes, so plain bytes that do not
    // survive the conversion have no text form to test.
    if (text.toUtf8() == plain) {
        for (const QString &key : {QString::fromLatin1(kPasswordKey), QStringLiteral("k"), QString()})
            QCOMPARE(decode_password(encode_password(text, key), key), text);
    }
}

void TestCommon::cipherKnownValues()
{
    // seed 0x0A keeps its leading zero; first byte uses the first key byte.
    const QByteArray hex = encode_password_bytes("abc", "pelvawrumt", 10);
    QVERIFY(hex.startsWith("0A"));
    // Two seed digits and three enciphered bytes of two digits each.
    QCOMPARE(hex.size(), 8);
    // ((10 + 'a') mod 255) ^ 'p' = 107 ^ 112 = 27 = 0x1B
    QCOMPARE(hex.mid(2, 2), QByteArray("1B"));
    // byte 11 reuses key byte 1: compare with a 1-byte password after 10 bytes.
    QCOMPARE(decode_password_bytes("0a1b", "pelvawrumt"), QByteArray("a")); // lower case accepted
    // Two encipherings with different seeds differ but both decipher.
    const QByteArray a = encode_password_bytes("pw", "k", 1), b = encode_password_bytes("pw", "k", 2);
    // The seed goes into every value: for 'p' (112) and key 'k' (107), seed 1 gives 113 ^ 107 =
    // 0x1A and seed 2 gives 114 ^ 107 = 0x19.
    QVERIFY(a != b);
    QCOMPARE(decode_password_bytes(a, "k"), decode_password_bytes(b, "k"));
    // A seed without enciphered bytes is the empty password.
    QCOMPARE(decode_password_bytes("5A", "pelvawrumt"), QByteArray());
}

void TestCommon::cipherMalformed_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not hex") << QByteArray("0AZZ") << QStringLiteral("“ZZ”不是两位十六进制数字");
    // The seed is held to the same rule as the bytes after it.
    QTest::newRow("bad seed") << QByteArray("G0") << QStringLiteral("“G0”不是两位十六进制数字");
    // Number parsers in the manner of strtol take "+1" and " 1" as 1; this row and the next demand
    // two real hexadecimal digits.
    QTest::newRow("sign") << QByteArray("0A+1") << QStringLiteral("“+1”不是两位十六进制数字");
    QTest::newRow("blank") << QByteArray("0A 1") << QStringLiteral("“ 1”不是两位十六进制数字");
    // A digit short: the last byte cannot be told, so nothing is guessed.
    QTest::newRow("odd, seed and a digit") << QByteArray("0a1") << QStringLiteral("共 3 位数字，是奇数");
    // "secret" enciphers to 14 digits, so cutting one off leaves the 13 named in the reason.
    QTest::newRow("odd, a digit cut off") << encode_password_bytes("secret", kPasswordKey, 9).chopped(1)
                                          << QStringLiteral("共 13 位数字，是奇数");
    QTest::newRow("odd, one digit") << QByteArray("5") << QStringLiteral("共 1 位数字，是奇数");
}

void TestCommon::cipherMalformed()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, reason);
    try {
        decode_password_bytes(hex, "pelvawrumt");
        QFAIL("accepted");
    } catch (const CipherError &e) {
        // Only the start is compared, so the message may go on after the reason.
        QVERIFY2(e.text().startsWith(reason), qPrintable(e.text()));
    }
}

void TestCommon::iniCaseInsensitiveAndGbk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // "是" in GBK is B7 C7: not valid UTF-8, so the file is read as GBK.
    f.write("[Columns0]\r\nFieldName=h_code\r\nVisible=\xCA\xC7\r\n");
    f.close();
    IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("columns0"), QStringLiteral("fieldname")), QStringLiteral("h_code"));
    QCOMPARE(ini.value(QStringLiteral("COLUMNS0"), QStringLiteral("visible")), QStringLiteral("是"));
    // The section is named in another case than in the file; the value must join the existing
    // [Columns0], which the list of sections at the end proves by holding one name.
    ini.setValue(QStringLiteral("columns0"), QStringLiteral("title"), QStringLiteral("货品编码"));
    QVERIFY(ini.save());
    // A second object reads the saved file, so the check does not see values merely held in memory
    // by the first.
    IniFile again(path);
    QCOMPARE(again.value(QStringLiteral("Columns0"), QStringLiteral("Title")), QStringLiteral("货品编码"));
    QCOMPARE(again.sections(), QStringList{QStringLiteral("Columns0")});
}

void TestCommon::configWriteOrder()
{
    QTemporaryDir dir;
    ConfigIni c;
    // A semicolon begins a comment line in this format, as configUnreadable's file shows, but
    // inside a value it must survive writing and reading.
    c.server = QStringLiteral("db;host");
    c.user = QStringLiteral("u");
    c.setPassword(QStringLiteral("p;w"));
    QVERIFY(c.write(dir.path()));
    QFile f(ConfigIni::path(dir.path()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.indexOf(QLatin1String("[server]")) < text.indexOf(QLatin1String("[user]")));
    QVERIFY(text.indexOf(QLatin1String("[pass]")) < text.indexOf(QLatin1String("[mdb]")));
    const ConfigIni r = ConfigIni::read(dir.path());
    QCOMPARE(r.server, QStringLiteral("db;host"));
    QCOMPARE(r.password(), QStringLiteral("p;w"));
    // mdb was never assigned above, so this is the name ConfigIni supplies by itself.
    QCOMPARE(r.mdb, QStringLiteral("caiwu"));
    // A directory that is not there is no error: read returns an object with exists false.
    QVERIFY(!ConfigIni::read(dir.filePath(QStringLiteral("none"))).exists);
}

// Rounding works on the decimal a double prints as, half away from zero,
// and gives the double of that decimal, so equal amounts compare equal.
void TestCommon::decimalRounding()
{
    struct Row { double v; int scale; double rounded; const char *fixed; const char *trimmed; };
    // 1.005 is stored slightly below its printed value, yet must go up because it prints as 1.005;
    // 5.084999999999999 prints below the half and stays 5.08. The fixed text keeps all decimals of
    // the scale, the trimmed text drops trailing zeros.
    const Row rows[] = {
        {0.1 + 0.2, 2, 0.3, "0.30", "0.3"},
        {1.005, 2, 1.01, "1.01", "1.01"},
        {2.675, 2, 2.68, "2.68", "2.68"},
        {-0.005, 2, -0.01, "-0.01", "-0.01"},
        {0.004, 2, 0, "0.00", "0"},
        {-0.004, 2, 0, "0.00", "0"},      // never "-0.00"
        {1.8e-12, 2, 0, "0.00", "0"},
        {999.995, 2, 1000, "1000.00", "1000"},
        {-124953.99800000004, 2, -124954, "-124954.00", "-124954"},
        {5.084999999999999, 2, 5.08, "5.08", "5.08"},
        {7036.23095, 4, 7036.231, "7036.2310", "7036.231"},
        {0.00005, 4, 0.0001, "0.0001", "0.0001"},
        {5000, 2, 5000, "5000.00", "5000"},
        {123456789012.345, 2, 123456789012.35, "123456789012.35", "123456789012.35"},
    };
    for (const Row &r : rows) {
        // QCOMPARE lets doubles differ by a tiny relative amount; equality to the bit is the
        // business of decimalRoundingAgainstText.
        QCOMPARE(round_decimal(r.v, r.scale), r.rounded);
        QCOMPARE(fixed_text(r.v, r.scale), QString::fromLatin1(r.fixed));
        QCOMPARE(trimmed_text(r.v, r.scale), QString::fromLatin1(r.trimmed));
    }
    QCOMPARE(field_number_scale(QStringLiteral("ws_je")), kMoneyScale);
    QCOMPARE(field_number_scale(QStringLiteral("je_r")), kMoneyScale);
    QCOMPARE(field_number_scale(QStringLiteral("shifukuan")), kMoneyScale);
    QCOMPARE(field_number_scale(QStringLiteral("h_sl")), kQuantityScale);
    QCOMPARE(field_number_scale(QStringLiteral("jy_h_dj")), kQuantityScale);
    // -1 answers for a field that takes no number scale, so it must not be passed on as a count of
    // decimals.
    QCOMPARE(field_number_scale(QStringLiteral("h_name")), -1);
}

namespace {

// The rule written out on text: the shortest decimal that reads back as v,
// cut to `scale` decimals, half away from zero, read back.
double rounded_by_text(double v, int scale)
{
    // Minus zero also equals 0 and comes back as plain zero, which matters because the results are
    // compared bit by bit.
    if (v == 0)
        return 0;
    // The sign is left off here and put back at the end, so rounding up the digits is always
    // rounding away from zero. The 'f' format keeps exponents out of the text.
    const QString text = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // With no more decimals than the scale there is nothing to cut, and v itself is the answer, as
    // for 2.5 at two decimals.
    if (point < 0 || text.size() - point - 1 <= scale)
        return v;
    // The digits are kept without their point: 1.005 at scale 2 gives "100", and the first dropped
    // digit, 5, makes it "101", read back as 101e-2 = 1.01. That one digit decides, since a half
    // goes up whatever follows.
    QString kept = text.left(point) + text.mid(point + 1, scale);
    const bool up = text.at(point + 1 + scale) >= QLatin1Char('5');
    qsizetype i = kept.size() - 1;
    // Carries through trailing nines: 999.995 at scale 2 keeps "99999", which turns to "00000"
    // with i at -1; the 1 put in front makes "100000", or 1000.
    for (; up && i >= 0 && kept.at(i) == QLatin1Char('9'); --i)
        kept[i] = QLatin1Char('0');
    if (up) {
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
        else
            kept[i] = QChar(kept.at(i).unicode() + 1);
    }
    // Parsing the digits with an exponent gives the double nearest to that decimal; multiplying by
    // a power of ten in binary could land on a neighbour.
    const double out = QString(kept + QStringLiteral("e-%1").arg(scale)).toDouble();
    // A negative value that rounds to nothing, such as -0.004, must not return minus zero.
    return out == 0 ? 0.0 : (v < 0 ? -out : out);
}

} // namespace

// Amounts and quantities of every shape a document makes (typed decimals,
// exact halves, products and quotients, values a hair off a half, large and
// tiny ones), rounded as the text rule says, to the bit.
void TestCommon::decimalRoundingAgainstText()
{
    // The fixed seed makes a failure repeatable within one build. Another standard library may
    // draw other values, since the distributions' algorithms are not prescribed.
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<qint64> whole(-999999999, 999999999);
    std::uniform_int_distribution<int> places(0, 6);
    const int scales[] = {0, 2, 4};
    // QFAIL returns from the lambda only, so the loop goes on after a mismatch and may report
    // several.
    auto check = [&](double v) {
        for (int scale : scales) {
            const double expected = rounded_by_text(v, scale);
            const double got = round_decimal(v, scale);
            // Comparing memory tells minus zero from zero, which == would not.
            if (std::memcmp(&expected, &got, sizeof got) != 0)
                QFAIL(qPrintable(QStringLiteral("%1 to %2 decimals: %3, the text rule gives %4")
                                     .arg(QString::number(v, 'g', 17)).arg(scale).arg(QString::number(got, 'g', 17), QString::number(expected, 'g', 17))));
        }
    };
    for (int n = 0; n < 60000; ++n) {
        const double typed = double(whole(random)) / std::pow(10.0, places(random));
        check(typed);
        // The integer division drops the last digit and a 5 takes its place, so the value is a
        // tie: 1234 with two places becomes 1235 / 1000 = 1.235. It is never zero, so the two
        // nextafter calls below step towards and away from zero for either sign.
        const double half = (double(whole(random) / 10) * 10 + 5) / std::pow(10.0, places(random) + 1);
        check(half);
        check(std::nextafter(half, 0.0));
        check(std::nextafter(half, half * 2));
        // Prices reach 9999.99 in cents and quantities 99.999 in thousandths, both with either
        // sign.
        const double price = double(whole(random) % 1000000) / 100, qty = double(whole(random) % 100000) / 1000;
        check(price * qty);
        // A zero quantity would give infinity or NaN, which have no decimal to round.
        if (qty != 0)
            check(price / qty);
        check(typed * 1e4);
        check(typed / 1e9);
    }
}

// Shares of amounts come from the exact decimal product and quotient, half
// away from zero: no binary remainder turns a tie down or a cent away.
void TestCommon::moneyShares()
{
    struct Share { double value, part, whole, share; };
    const Share shares[] = {
        {3.33, 1, 2, 1.67},            // 1.665 exactly
        {-3.33, 1, 2, -1.67},
        {1.00, 1000, 3, 333.33},       // not 1000 × 0.3333
        {2.00, 1, 3, 0.67},
        {0.10, 1, 2, 0.05},
        {0.01, 1, 2, 0.01},            // half a cent up
        {10.00, 3, 3, 10.00},
        {24.46, 0.1, 7, 0.35},         // 0.349428... down
        {12345.67, 40000, 100000, 4938.27},   // 4938.268
        {100.00, 1, 0, 0},             // nothing held: no share
        {99999999.99, 33333.3333, 99999.9999, 33333333.33},
    };
    // Plain == is meant here, as QCOMPARE would accept a double that is nearly the share.
    for (const Share &s : shares)
        QVERIFY2(money_share(s.value, s.part, s.whole) == s.share,
                 qPrintable(QStringLiteral("%1 × %2 ÷ %3 = %4").arg(s.value).arg(s.part).arg(s.whole).arg(money_share(s.value, s.part, s.whole))));
    struct Product { double qty, price, amount; };
    // The product is rounded once, from its exact decimal: 1.5 × 1.11 is the tie 1.665 and goes
    // up, although 1.665 has no exact double.
    const Product products[] = {
        {1.5, 1.11, 1.67},             // 1.665
        {3, 0.555, 1.67},              // 1.665
        {0.0001, 0.0001, 0},
        {1.0005, 1.0001, 1.00},        // 1.00060005
        {-2, 0.125, -0.25},
        {1.5, -1.11, -1.67},
        {7, 1.2345, 8.64},             // 8.6415
    };
    for (const Product &p : products)
        QVERIFY2(money_product(p.qty, p.price) == p.amount,
                 qPrintable(QStringLiteral("%1 × %2 = %3").arg(p.qty).arg(p.price).arg(money_product(p.qty, p.price))));
}

void TestCommon::iniBlanksAroundNamesAndValues()
{
    QTemporaryDir dir;
    QFile f(ConfigIni::path(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Blanks stand inside the section brackets, around the equals signs (a tab too) and at line
    // ends. The value of Visible is UTF-8 here, where iniCaseInsensitiveAndGbk has GBK. The empty
    // pass must read as an empty password, not as an error.
    f.write("[ server ]\r\n server = (local) \r\n[user]\r\nuser\t=\tsa\r\n[pass]\r\npass =\r\n[mdb]\r\nmdb = caiwu\r\n"
            "[Columns0]\r\n  Visible = \xE6\x98\xAF  \r\n");
    f.close();
    const ConfigIni c = ConfigIni::read(dir.path());
    QCOMPARE(c.server, QStringLiteral("(local)"));
    QCOMPARE(c.user, QStringLiteral("sa"));
    QCOMPARE(c.password(), QString());
    QCOMPARE(c.mdb, QStringLiteral("caiwu"));
    IniFile ini(ConfigIni::path(dir.path()));
    QCOMPARE(ini.value(QStringLiteral("columns0"), QStringLiteral("visible")), QStringLiteral("是"));
    QCOMPARE(ini.sections().first(), QStringLiteral("server"));
}

// config.ini as people write it: one pair of enclosing double or single
// quotes is dropped from a value, as the older programs' readers did;
// quotes inside a value, or that do not pair, stay.
void TestCommon::configQuotedValues_data()
{
    QTest::addColumn<QByteArray>("quote");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("double") << QByteArray("\"");
    QTest::newRow("single") << QByteArray("'");
}

void TestCommon::configQuotedValues()
{
    QFETCH(QByteArray, quote);
    QTemporaryDir dir;
    QFile f(ConfigIni::path(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray pass = encode_password_bytes("zan'trel", kPasswordKey, 0x27);
    const QByteArray q = quote;
    // user has a blank after its closing quote, so blanks must go before the quotes are looked
    // for.
    f.write("[server]\r\nserver=" + q + "(local)" + q + "\r\n[user]\r\nuser = " + q + "sa" + q + " \r\n[pass]\r\npass="
            + q + pass + q + "\r\n[mdb]\r\nmdb=" + q + "caiwu" + q + "\r\n");
    f.close();
    const ConfigIni c = ConfigIni::read(dir.path());
    QCOMPARE(c.server, QStringLiteral("(local)"));
    QCOMPARE(c.user, QStringLiteral("sa"));
    // pass holds the enciphered digits without their quotes; password() deciphers them.
    QCOMPARE(c.pass, QString::fromLatin1(pass));
    QCOMPARE(c.password(), QStringLiteral("zan'trel"));
    QCOMPARE(c.mdb, QStringLiteral("caiwu"));
    // Lines count from 1, section headers included: pass is the sixth line written above.
    QCOMPARE(c.passLine, 6);
}

void TestCommon::configQuotesInsideValues()
{
    QTemporaryDir dir;
    QFile f(ConfigIni::path(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray pass = encode_password_bytes("zantrel", kPasswordKey, 0x49);
    f.write("[server]\r\nserver=\"(local)\"\r\n[user]\r\nuser = \"\"sa\"\" \r\n[pass]\r\npass=\"" + pass
            + "\"\r\n[mdb]\r\nmdb=ca\"iwu\"\r\n");
    f.close();
    const ConfigIni c = ConfigIni::read(dir.path());
    QCOMPARE(c.server, QStringLiteral("(local)"));
    // Only the outer of the two pairs is dropped.
    QCOMPARE(c.user, QStringLiteral("\"sa\""));
    QCOMPARE(c.pass, QString::fromLatin1(pass));
    QCOMPARE(c.password(), QStringLiteral("zantrel"));
    // The value ends with a quote but does not begin with one, so both stay.
    QCOMPARE(c.mdb, QStringLiteral("ca\"iwu\""));
    // Quotes that do not pair are part of the value.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[server]\r\nserver='(local)\"\r\n[user]\r\nuser='\r\n");
    f.close();
    const ConfigIni odd = ConfigIni::read(dir.path());
    QCOMPARE(odd.server, QStringLiteral("'(local)\""));
    // A lone quote is both first and last character, yet it is no pair; dropping two characters
    // needs a length of at least two.
    QCOMPARE(odd.user, QStringLiteral("'"));
}

// A config.ini that cannot be read says so, naming the file and the line of
// pass; the reader never changes the file.
void TestCommon::configUnreadable_data()
{
    QTest::addColumn<QByteArray>("pass");
    QTest::addColumn<QString>("reason");
    QTest::newRow("odd") << QByteArray("'5A1B3'") << QStringLiteral("共 5 位数字，是奇数");
    QTest::newRow("not hex") << QByteArray("\"5A1BXY\"") << QStringLiteral("“XY”不是两位十六进制数字");
    // The empty pass is the mark by which configUnreadable takes the file's read permission away
    // instead of testing bad digits.
    QTest::newRow("unreadable file") << QByteArray() << QString();
}

void TestCommon::configUnreadable()
{
    QFETCH(QByteArray, pass);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = ConfigIni::path(dir.path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray bytes = "; written by hand\r\n[server]\r\nserver=(local)\r\n\r\n[user]\r\nuser=sa\r\n[pass]\r\npass="
                             + pass + "\r\n[mdb]\r\nmdb=caiwu\r\n";
    f.write(bytes);
    f.close();
    QString text;
    {
        // Root on Unix reads a file whatever its permission bits, so the write-only case depends
        // on this object living until the read is done.
        faults::WithoutRootOverride asUser;
        if (pass.isEmpty())
            QFile::setPermissions(path, QFile::WriteOwner);
        // The read stands outside the try: a file that cannot be opened or deciphered must not
        // throw here, only when password() is called.
        const ConfigIni c = ConfigIni::read(dir.path());
        try {
            c.password();
            QFAIL("read");
        } catch (const CipherError &e) {
            text = e.text();
        }
        // Gives the read permission back, without which the final comparison could not open the
        // file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (pass.isEmpty()) {
        QVERIFY2(text.startsWith(QStringLiteral("无法读取 ") + path + QStringLiteral("：")), qPrintable(text));
    } else {
        // The message quotes the value without its enclosing quotes, so mid() strips them: '5A1B3'
        // in the file is shown as 5A1B3.
        const QString start = QStringLiteral("无法读出 %1 第 8 行的数据库密码 pass=%2：%3")
                                  .arg(path, QString::fromLatin1(pass.mid(1, pass.size() - 2)), reason);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("请在帐套管理程序中用“服务器设置”重新输入数据库密码（config.ini 未作改动）。")),
                 qPrintable(text));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes must be exactly those written, comment line, quotes and line ends included.
    QCOMPARE(f.readAll(), bytes);
}

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
