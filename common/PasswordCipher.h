#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The hex cipher with which config.ini keeps the database password.
// The first hex pair is a random seed; each following pair enciphers one
// byte of the password, chained on the previous stored pair. Passwords are
// handled as UTF-8 bytes.

inline constexpr char kPasswordKey[] = "pelvawrumt";
inline constexpr char kPasswordDefaultKey[] = "Vlorp   Gandu";

class CipherError : public std::runtime_error
{
public:
    explicit CipherError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Enciphers; an empty password gives the empty text (never a lone seed pair).
// The seed is drawn at random unless one is given (tests use that).
QString encode_password(const QString &plain, const QString &key = QString::fromLatin1(kPasswordKey), int seed = -1);
QByteArray encode_password_bytes(const QByteArray &plain, const QByteArray &key, int seed = -1);

// Deciphers; the empty text, or a seed pair alone, gives the empty password.
// Throws CipherError when a pair is not hexadecimal or the digits are odd in
// number; its text says which, in Chinese (the reader of config.ini names the
// file and line before it).
QString decode_password(const QString &hex, const QString &key = QString::fromLatin1(kPasswordKey));
QByteArray decode_password_bytes(const QByteArray &hex, const QByteArray &key);
