#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QToolButton;
class QUrl;

// The launcher's one window: starts the other programs of the installation
// from its own folder, lives in the notification area, and keeps the
// start-with-session entries (platform/Autostart).
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The folder the programs are started from: the launcher's own folder,
    // with a trailing separator.
    QString programFolder() const;
    // The process's working folder with exactly one trailing separator; the
    // start-with-session entries point into it.
    static QString currentFolder();

    // True when the program file is in the program folder; otherwise shows
    // "找不到执行程序 <name> 。" and returns false.
    bool check_program_file(const QString &fileName);
    // Starts a program of the program folder without waiting for it.
    void start_program(const QString &fileName);

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *popupMenu() const { return m_popup; }

    // How programs are started and web pages opened; tests replace them.
    std::function<bool(const QString &program, const QString &workDir)> launcher;
    std::function<void(const QUrl &url)> urlOpener;

    static QString webAddress();

    // Whether the desktop has a notification area; tests replace it. Without
    // one the window keeps a taskbar button and minimises instead of hiding,
    // since a hidden window could not be brought back.
    static std::function<bool()> trayAvailable;

public slots:
    void minimizeToTray();
    void restoreWindow();
    void closeSystem();

signals:
    void systemClosed();

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void buildTray();
    void registerRunValues();
    void checkBoxChanged(bool ticked);
    QToolButton *addProgramButton(const QString &objectName, const QString &caption, const QString &program,
                                  const QColor &bar, int y);

    QLabel *m_labelMin = nullptr;
    QLabel *m_labelEmail = nullptr;
    QCheckBox *m_checkWindows = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_popup = nullptr;
    mutable QString m_programFolder;
};
