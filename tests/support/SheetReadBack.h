#pragma once
// Written workbooks read back through Debian's python3-openpyxl.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace sheetreadback {

// The JSON object that `script` (given the file as sys.argv[1]) writes to
// its standard output; empty when it fails.
inline QJsonObject run(const QString &script, const QString &path)
{
    QProcess p;
    // Debian's interpreter, where the packaged openpyxl lives (another python3 may come first on PATH).
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The workbook as {sheet: [[cell, ...], ...]}.
inline QJsonObject workbook(const QString &path)
{
    return run(QStringLiteral("import json, sys, openpyxl\n"
                              "wb = openpyxl.load_workbook(sys.argv[1])\n"
                              "out = {ws.title: [[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in wb.worksheets}\n"
                              "sys.stdout.write(json.dumps(out, ensure_ascii=False))\n"),
               path);
}

} // namespace sheetreadback
