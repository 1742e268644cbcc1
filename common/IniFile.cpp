/*
 * Parses an initialisation file into a list of sections, each holding its entries, and writes that
 * list back as UTF-8. load() decodes the bytes and walks the lines, adding each key to the section
 * last opened. Look-ups and setValue() work on the lists in memory until save() writes them out.
 * Comments and lines without a key are dropped on loading, so a saved file no longer has them.
 */
#include "common/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(const QString &path)
{
    load(path);
}

QString IniFile::decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // A Qt build may lack this codec. Latin-1 below accepts every byte, so some text is returned
    // in any case.
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) {
        text = gbk.decode(data);
        if (!gbk.hasError())
            return text;
    }
    return QString::fromLatin1(data);
}

bool IniFile::load(const QString &path)
{
    m_path = path;
    // Emptied before the file is opened, so a failed load leaves no sections from the previous
    // file.
    m_sections.clear();
    QFile f(path);
    m_existed = f.exists();
    m_readError.clear();
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing file also returns false but leaves the reason empty, which is how callers tell
        // the two cases apart.
        if (m_existed)
            m_readError = f.errorString();
        return false;
    }
    const QString text = decodeText(f.readAll());
    // Points into m_sections, whose elements may move on append; it is set again at each header,
    // the only place here that appends a section.
    Section *current = nullptr;
    const auto lines = text.split(QLatin1Char('\n'));
    int number = 0;
    for (QString line : lines) {
        // Counted before blank and comment lines are skipped, so the number matches the line in
        // the file.
        ++number;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A header that occurs twice continues the first section, which keeps section names
            // unique.
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        // Blanks around the '=' and at the end of the line are not part of
        // the value, as the Windows INI functions read it ("user = sa").
        const QString value = line.mid(eq + 1).trimmed();
        bool found = false;
        for (Entry &e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true; // the first occurrence wins, as Windows reads it
                break;
            }
        }
        if (!found)
            current->entries.append(Entry{key, value, number});
    }
    return true;
}

bool IniFile::save(QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit(), which also reports
    // an earlier write error; on failure the old file stays.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QString out;
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    f.write(out.toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool IniFile::saveAs(const QString &path, QString *error)
{
    m_path = path;
    return save(error);
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    // A key present with an empty value returns that empty text, not def.
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

int IniFile::line(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.line;
    return 0;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    // A match keeps its position and spelling: setting "server" where the file has [Server] leaves
    // the header written as [Server].
    for (Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            // The value no longer comes from the file, so line() must report 0.
            e.line = 0;
            return;
        }
    }
    s->entries.append(Entry{key, value});
}

void IniFile::removeSection(const QString &section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            // One removal is enough, since neither load() nor setValue() adds a section name
            // twice.
            return;
        }
    }
}

void IniFile::clear()
{
    // The path and the read status are kept, so a save() after this writes an empty file to the
    // same place.
    m_sections.clear();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}
