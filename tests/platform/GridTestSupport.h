#pragma once
// Small helpers of the platform tests: a message log in a temporary file,
// an installation folder of its own, and in-memory datasets.

#include "database/Dataset.h"
#include "platform/MessageService.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace gridtest {

// Points ZQ_MESSAGE_LOG and ZQ_INSTALL_DIR at a fresh temporary folder.
class Sandbox
{
public:
    explicit Sandbox(const QString &answers = QString())
    {
        qputenv("ZQ_MESSAGE_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("messages.log"))));
        qputenv("ZQ_INSTALL_DIR", QFile::encodeName(m_dir.path()));
        qputenv("ZQ_MESSAGE_ANSWERS", answers.toUtf8());
        msg::reset_scripted_answers();
    }
    ~Sandbox()
    {
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_INSTALL_DIR");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Each box as [program, caption, icon, text, answer].
    QList<QStringList> messages() const
    {
        QList<QStringList> out;
        QFile f(m_dir.filePath(QStringLiteral("messages.log")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out << QString::fromUtf8(line).split(QLatin1Char('\t'));
        return out;
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const QStringList &m : messages())
            out << m.value(3);
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// A line buffer with the given fields and rows, every row saved.
inline std::unique_ptr<db::Dataset> buffer(const QStringList &fields, const QList<QVariantList> &rows,
                                           const QString &name = QStringLiteral("ADOQ_test"))
{
    auto ds = std::make_unique<db::Dataset>(name);
    ds->setFieldNames(fields);
    for (const QVariantList &r : rows) {
        const int row = ds->appendRow();
        for (int f = 0; f < r.size(); ++f)
            ds->setValue(row, f, r.at(f));
        ds->post();
    }
    ds->markSaved();
    return ds;
}

} // namespace gridtest
