/*
 * Turns a password into hexadecimal text and back. Each byte is added to the previous stored value
 * and combined with one key byte, so both directions must walk the key and the chain in step. The
 * QString functions only convert the text around the byte functions, which do the work.
 */
#include "common/PasswordCipher.h"

#include <QRandomGenerator>

namespace {

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexPair(const QByteArray &hex, qsizetype pos)
{
    const QByteArray pair = hex.mid(pos, 2);
    // toInt alone would take a sign or a blank ("+1", " 1").
    if (pair.size() != 2 || !is_hex_digit(pair.at(0)) || !is_hex_digit(pair.at(1)))
        throw CipherError(QStringLiteral("“%1”不是两位十六进制数字（0-9、A-F）").arg(QString::fromLatin1(pair)));
    return pair.toInt(nullptr, 16);
}

} // namespace

QByteArray encode_password_bytes(const QByteArray &plain, const QByteArray &keyIn, int seed)
{
    if (plain.isEmpty())
        return {};
    const QByteArray key = keyIn.isEmpty() ? QByteArray(kPasswordDefaultKey) : keyIn;
    if (seed < 0 || seed > 255)
        seed = int(QRandomGenerator::global()->bounded(256));
    QByteArray out = QByteArray::number(seed, 16).rightJustified(2, '0').toUpper();
    int prev = seed;
    qsizetype k = 0;
    for (char c : plain) {
        // Read as unsigned, because UTF-8 bytes above 127 may be negative as char.
        const int b = static_cast<unsigned char>(c);
        // k counts from 1 and returns to 1 after the last key byte.
        k = (k < key.size()) ? k + 1 : 1;
        // With prev 10, byte 65 and key byte 32, this is 75 ^ 32 = 107, stored as 6B.
        const int v = ((prev + b) % 255) ^ static_cast<unsigned char>(key.at(k - 1));
        out += QByteArray::number(v, 16).rightJustified(2, '0').toUpper();
        prev = v;
    }
    return out;
}

QByteArray decode_password_bytes(const QByteArray &hex, const QByteArray &keyIn)
{
    if (hex.isEmpty())
        return {};
    const QByteArray key = keyIn.isEmpty() ? QByteArray(kPasswordDefaultKey) : keyIn;
    // Every byte is two digits: an odd count is a damaged value, not a
    // password whose last digit could be dropped.
    if (hex.size() % 2 != 0)
        throw CipherError(QStringLiteral("共 %1 位数字，是奇数，而每个字节应为两位十六进制数字").arg(hex.size()));
    // A seed without enciphered bytes is the empty password.
    int seed = hexPair(hex, 0);
    QByteArray out;
    qsizetype k = 0;
    // Pairs start at 0-based positions 2, 4, ...
    for (qsizetype pos = 2; pos + 1 < hex.size(); pos += 2) {
        const int v = hexPair(hex, pos);
        k = (k < key.size()) ? k + 1 : 1;
        const int t = static_cast<unsigned char>(key.at(k - 1)) ^ v;
        // Undoes the remainder by 255: previous value 200 and byte 100 gave 300 % 255 = 45; as 45
        // is not above 200, the byte is 45 + 255 - 200 = 100.
        const int b = (t > seed) ? t - seed : t + 255 - seed;
        out += char(b & 0xFF);
        // The chain runs on the stored value, not on the plain byte, just as in enciphering.
        seed = v;
    }
    return out;
}

QString encode_password(const QString &plain, const QString &key, int seed)
{
    return QString::fromLatin1(encode_password_bytes(plain.toUtf8(), key.toUtf8(), seed));
}

QString decode_password(const QString &hex, const QString &key)
{
    return QString::fromUtf8(decode_password_bytes(hex.toLatin1(), key.toUtf8()));
}
