#pragma once

#include <QString>

// config.ini of the installation folder: four sections of one key each
// (server, user, pass, mdb). The password is stored enciphered.
struct ConfigIni
{
    QString server;
    QString user;
    QString pass;   // enciphered text as stored
    QString mdb = QStringLiteral("caiwu");
    bool exists = false;
    QString file;        // the path read
    QString readError;   // why a file that is there could not be read
    int passLine = 0;    // the line of the pass key (0: not in the file)

    static QString path(const QString &installDir);
    static ConfigIni read(const QString &installDir);
    // Writes the four keys in the order server, user, pass, mdb.
    bool write(const QString &installDir, QString *error = nullptr) const;

    // The deciphered password. Throws CipherError, its text naming the file
    // (and the line of pass) and saying what to do, when the file could not
    // be read or pass is not the cipher's text. Nobody deletes such a file:
    // it is told and kept.
    QString password() const;
    void setPassword(const QString &plain);
};

// The folder of the running executable: config.ini, set/, rep/ and data/ live there.
// ZQ_INSTALL_DIR overrides it (tests run the programs against a temporary folder).
QString install_dir();
