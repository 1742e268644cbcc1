#include "platform/QtTranslations.h"

#include "common/ConfigIni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace {

const QLocale &chinese()
{
    static const QLocale l(QLocale::Chinese, QLocale::China);
    return l;
}

// Our own wording, looked up before Qt's translation (the translator
// installed last is asked first); anything not here falls through to it.
class OwnWording : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const QHash<QByteArray, QString> words{
            // The file dialog's columns: Qt's file calls the size "体积" (a volume).
            {"QFileSystemModel|Name", QStringLiteral("名称")},
            {"QFileSystemModel|Size", QStringLiteral("大小")},
            {"QFileSystemModel|Type", QStringLiteral("类型")},
            {"QFileSystemModel|Kind", QStringLiteral("类型")},
            {"QFileSystemModel|Date Modified", QStringLiteral("修改日期")},
            // The type column's words, missing from Qt's file.
            {"QAbstractFileIconProvider|Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|Drive", QStringLiteral("驱动器")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("未知")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("快捷方式")},
            {"QAbstractFileIconProvider|Alias", QStringLiteral("快捷方式")},
            {"QAbstractFileIconProvider|File Folder", QStringLiteral("文件夹")},
        };
        if (!context || !sourceText)
            return QString();
        return words.value(QByteArray(context) + '|' + sourceText);
    }
};

// The file dialog's model writes a file's size and date in the
// workstation's locale (QLocale::system()); this proxy writes them the
// Chinese way, the rest is the model's.
class ChineseFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            if (auto *fs = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                const QFileInfo info = fs->fileInfo(source);
                if (index.column() == 3)
                    return chinese().toString(fs->lastModified(source), QLocale::ShortFormat);
                if (info.isDir())
                    return QString();
                return chinese().formattedDataSize(fs->size(source));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

bool within(const QString &dir, const QString &root)
{
    const QString r = QDir(root).canonicalPath();
    return !r.isEmpty() && (dir == r || dir.startsWith(r + QLatin1Char('/')));
}

// A file is saved where the clerk keeps his own files: a save dialog that
// would open in the installation folder (a template's `rep`, the programs'
// own folder) or in the working directory (no folder given) opens in the
// documents folder instead, or the home folder when there is none. The
// proposed name stays. Open dialogs keep the folder they are given.
void startInOwnFolder(QFileDialog *d)
{
    const QString dir = QDir(d->directory().absolutePath()).canonicalPath();
    const bool unset = dir == QDir::current().canonicalPath();
    const bool programs = within(dir, install_dir()) || within(dir, QCoreApplication::applicationDirPath());
    if (d->acceptMode() != QFileDialog::AcceptSave || (!unset && !programs))
        return;
    QString to = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (to.isEmpty() || !QDir(to).exists())
        to = QDir::homePath();
    if (QDir(to).canonicalPath() == dir)
        return;
    auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString proposed = name ? name->text() : QString();
    d->setDirectory(to);
    if (!proposed.isEmpty())
        d->selectFile(proposed);
}

// Gives every file dialog the proxy as it is shown (its widgets exist by
// then; the window is not on the screen yet), also those that
// QFileDialog's static functions make.
class FileDialogs : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *d = qobject_cast<QFileDialog *>(o);
            if (d && !d->proxyModel()) {
                startInOwnFolder(d);
                d->setProxyModel(new ChineseFileColumns(d));
                // Room for a date and a file type in full: the toolkit's
                // first size cut both short ("2026/1… 12:17").
                d->resize(qMax(d->width(), 760), qMax(d->height(), 460));
                for (auto *h : d->findChildren<QHeaderView *>())
                    for (int c = 1; c < h->count(); ++c)
                        h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
            }
        }
        return false;
    }
};

} // namespace

bool install_qt_translations()
{
    static bool installed = false;
    static bool found = false;
    if (installed)
        return found;
    installed = true;
    QLocale::setDefault(chinese());
    // The desktop's own file and colour dialogs speak the desktop's language:
    // the toolkit's, translated here, are used instead.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto *qt = new QTranslator(QCoreApplication::instance());
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    found = qt->load(chinese(), QStringLiteral("qt"), QStringLiteral("_"), dir)
            || qt->load(chinese(), QStringLiteral("qtbase"), QStringLiteral("_"), dir);
    if (found)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    QCoreApplication::installTranslator(new OwnWording(QCoreApplication::instance()));
    QCoreApplication::instance()->installEventFilter(new FileDialogs(QCoreApplication::instance()));
    return found;
}
