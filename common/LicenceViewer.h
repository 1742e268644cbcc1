#pragma once

#include <QDialog>

class QPlainTextEdit;

// The licence-agreement viewer 最终用户许可协议: shows readme.txt of the
// installation folder, read fresh each time the viewer is made. Both the
// trading and the administration program use it.
//
// A missing or unreadable file leaves the text empty; loadError() then says
// why and the caller shows it in its error box before showing the viewer.
class Tfrm_readme : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_readme(QWidget *parent = nullptr, const QString &path = QString());

    QString loadError() const { return m_error; }
    static QString defaultPath();

private:
    void load(const QString &path);

    QPlainTextEdit *Memo1 = nullptr;
    QString m_error;
};
