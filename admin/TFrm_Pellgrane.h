#pragma once

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QUrl;

// The administration program's main window: a multiple-document frame whose
// commands open modal dialogs. The operator, permission, data-clearing and
// carry-forward actions (tag 2) exist but are disabled and bound to nothing.
class TFrm_Pellgrane : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_Pellgrane(QWidget *parent = nullptr);
    ~TFrm_Pellgrane() override;

    QLabel *statusPanel(int i) const;
    QMdiArea *mdiArea() const { return m_mdi; }

    // Opening the vendor's page; tests replace it.
    std::function<void(const QUrl &)> urlOpener;

    QAction *Action_setup = nullptr;
    QAction *Action_caozuo = nullptr;
    QAction *Action_quanxian = nullptr;
    QAction *Action_qingchu = nullptr;
    QAction *Action_jiezhuan = nullptr;
    QAction *Action_beifen = nullptr;
    QAction *Action_huifu = nullptr;

public slots:
    void openAccountSets();
    void openServerSettings();
    void openBackup();
    void openAbout();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenu();
    void layoutStatus();

    QMdiArea *m_mdi = nullptr;
    QLabel *m_status1 = nullptr;
    QLabel *m_status2 = nullptr;
    bool m_shownOnce = false;
};
