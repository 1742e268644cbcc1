#pragma once

#include <QString>

namespace db {

// The connection values the programs take from config.ini (plus the
// database). The programs build a connection string of the familiar
// "Provider=...;password=...;User ID=...;Initial Catalog=...;Data Source=..."
// shape; values are quoted so that a ';' or a quote in them cannot change
// the string's meaning, and the layer parses the string back.
struct ConnectionParams
{
    QString server;
    QString user;
    QString password;
    QString database;
};

QString build_connection_string(const ConnectionParams &p);
ConnectionParams parse_connection_string(const QString &text);

// Where config.ini's server value points:
//   "(local)" or "."      -> the embedded engine, files in <installDir>/db
//   "sqlite:<folder>"     -> the embedded engine in that folder
//   "host", "host:port", "host,port" -> a PostgreSQL server
//   A host starting with '/' is a Unix-socket folder.
struct ServerAddress
{
    enum class Kind { Embedded, Postgres };
    Kind kind = Kind::Embedded;
    QString folder; // embedded
    QString host;   // postgres
    int port = 5432;

    static ServerAddress parse(const QString &server, const QString &installDir);
};

} // namespace db
