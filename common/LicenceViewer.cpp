/*
 * Builds the read-only licence dialog and fills it once, from the given file or from readme.txt in
 * the install_dir() folder; a file that cannot be opened leaves an error text for the caller
 * instead.
 */
#include "common/LicenceViewer.h"

#include "common/ConfigIni.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Tfrm_readme::Tfrm_readme(QWidget *parent, const QString &path)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_readme"));
    setWindowTitle(QStringLiteral("最终用户许可协议"));
    resize(444, 439);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Memo1);
    // Comes last because load() writes into Memo1, which must exist by then.
    load(path.isEmpty() ? defaultPath() : path);
}

QString Tfrm_readme::defaultPath()
{
    return QDir(install_dir()).filePath(QStringLiteral("readme.txt"));
}

void Tfrm_readme::load(const QString &path)
{
    QFile f(path);
    // The reason is only recorded here; no message box opens from the constructor.
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("无法打开文件 \"%1\"：%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return;
    }
    // UTF-8 as we write it, GBK as older installations wrote it.
    Memo1->setPlainText(IniFile::decodeText(f.readAll()));
}
