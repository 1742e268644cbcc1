#pragma once

#include "settlement/family/CashDocEditor.h"

class HintPanel;
class QFrame;
class QKeyEvent;

// The income and expense editor: a header with an account, a payment
// method (and, for expenses, a customer) and lines of income or expense
// categories (zl_shzhi by bit_sh), each with an amount and a remark.
class CategoryDocEditor : public CashDocEditor
{
    Q_OBJECT
public:
    CategoryDocEditor(const CategoryDocDesc &desc, QWidget *owner);
    ~CategoryDocEditor() override;

    const CategoryDocDesc &desc() const { return m_desc; }
    db::Dataset *lines() const { return m_lines; }

    QComboBox *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;
    QToolButton *tb_excel = nullptr, *tb_addrow = nullptr, *tb_delrow = nullptr;

public slots:
    QString Action_excelExecute();
    void Action_rowaddExecute();
    void Action_rowdelExecute();
    // Categories of the lines.
    void lookUp();
    void Action_zl_kind_tishiExecute();
    void Action_zl_kind_fillExecute();

protected:
    QWidget *buildHeader(QVBoxLayout *v) override;
    void addOwnCommands() override;
    void openLines(const QString &number) override;
    void fillLists() override;
    void readHeader(const std::function<QString(const char *)> &f) override;
    bool validate() override;
    void write(db::Connection &c) override;
    bool linesChanged() const override;
    void linesSaved() override;
    void enterGrid() override;
    RightsTargets rightsTargets() override;

private:
    void buildHintPanel();
    bool lineKey(QKeyEvent *e);
    bool ensureLine();
    void loadHints(const QString &text);
    void kindMissing();

    CategoryDocDesc m_desc;
    db::Dataset *m_lines = nullptr;
    HintPanel *m_hint = nullptr;
};
