#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A Windows-style initialisation file: [section] headers and key=value
// lines. Section and key names compare without regard to case; the order of
// sections and keys is kept as read or first written. Files are written in
// UTF-8; a file that is not valid UTF-8 is read as GBK, the code page that
// older installations wrote.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    bool load(const QString &path);
    bool save(QString *error = nullptr) const;
    bool saveAs(const QString &path, QString *error = nullptr);

    QString path() const { return m_path; }
    bool existed() const { return m_existed; }
    // Why a file that is there could not be read (empty when it was read or
    // is not there).
    QString readError() const { return m_readError; }
    // The line (from 1) the key's value was read from; 0 when it was not read
    // from the file.
    int line(const QString &section, const QString &key) const;

    QString value(const QString &section, const QString &key, const QString &def = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeSection(const QString &section);
    void clear();

    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Decodes file bytes: UTF-8 when valid (a BOM is dropped), else GBK.
    static QString decodeText(const QByteArray &bytes);

private:
    struct Entry { QString key; QString value; int line = 0; };
    struct Section { QString name; QList<Entry> entries; };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    bool m_existed = false;
    QString m_readError;
    QList<Section> m_sections;
};
