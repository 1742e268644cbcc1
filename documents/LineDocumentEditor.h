#pragma once

#include "documents/DocumentEditor.h"

#include <QHash>
#include <QStringList>

class HintPanel;
class QKeyEvent;

// A document editor with a line grid (DBGridEh1) over the type's line
// buffer: row commands (增加行 / 删除行 in the tool bar and the pop-up menu
// PopupMenu_main), the Enter path through the columns stated as data, the
// down-arrow rule, the hint panels that follow a column, and the line
// helpers lineText / setLineValue / ensureLine.
class LineDocumentEditor : public DocumentEditor
{
    Q_OBJECT
public:
    LineDocumentEditor(const DocumentDesc &desc, const EditorRules &rules, QWidget *owner);
    ~LineDocumentEditor() override;

    DataGrid *DBGridEh1 = nullptr;
    QToolButton *tb_addrow = nullptr, *tb_delrow = nullptr;
    QMenu *PopupMenu_main = nullptr;
    QAction *N_addrow = nullptr, *N_delrow = nullptr, *N_save = nullptr, *N12 = nullptr, *N13 = nullptr,
            *N_printz = nullptr;

    // The current line's field as text ("" without a line or field).
    QString lineText(const QString &field) const;
    void setLineValue(const QString &field, const QVariant &value);
    // An open buffer with at least one line (a first line on an empty grid,
    // with initNewLine's values when the rules say so).
    bool ensureLine();

public slots:
    virtual void Action_rowaddExecute();
    virtual void Action_rowdelExecute();
    // The line arithmetic of the family (Enter and a press recalculate).
    virtual void Action_mouse_clickExecute() { }
    // 查看库存 (N13): the stock report.
    virtual void Action_lk_kcExecute();

protected:
    // One step of the Enter path: from a column to `next` (or to
    // `whenHidden` while `next` is hidden), recalculating first when `recalc`.
    struct EnterStep
    {
        int next = 0;
        bool recalc = false;
        int whenHidden = -1;
    };
    struct LineRules
    {
        QHash<int, EnterStep> enterPath;
        int lastColumn = -1; // Enter here appends a line
        bool skipHidden = false; // a step onto a hidden column goes on to the next shown one
        bool downArrowAppends = false; // else the down arrow outside column 0 selects column 0
        bool downArrowMoves = false; // ... or hides the column-0 hint and the grid moves down
        bool enterOffPathConsumed = false; // Enter in a column off the path does nothing
        bool firstLineInitialised = false; // ensureLine gives a first line initNewLine's values
        QString n12Text = QStringLiteral("查看货品");
    };
    void setLineRules(const LineRules &r) { m_lineRules = r; }
    const LineRules &lineRules() const { return m_lineRules; }

    // The goods hint of column 0, hidden once the cursor leaves the column.
    void setFirstColumnHint(HintPanel *panel);
    // A hint panel that follows a column while the cursor is in it.
    void followColumn(int column, HintPanel *panel, std::function<void()> refresh);

    void lineButtons(DocumentCommands &c) override;
    void buildBody(QVBoxLayout *v) override;
    void enterBody() override;
    RightsTargets rightsTargets() override;
    QList<DataGrid *> exportGrids() override;
    void showLines() override;
    void showLayout() override;
    // An approved document's lines take no typing and no new or removed line.
    void lockStoredBoxes() override;

    // --- Line hooks.
    // The line statement (one bound number: headerNumber()).
    virtual QString linesSql() const = 0;
    // The items of PopupMenu_main between 查看库存 and 打印.
    virtual void extraMenuItems(DocumentCommands &) { }
    // A new line's starting values (增加行).
    virtual void initNewLine() { }
    // A press on a cell: starts a line on an empty grid, then the family's reaction.
    virtual void linePressed();
    // A double click: the hints of the cell (the goods list in column 0).
    virtual void lineDoubleClicked();
    // Enter in column 0 (the goods look-up), the down arrow there (the
    // column-0 hint as it is, with the focus) and a double click there (the
    // goods list queried again).
    virtual void lookUp() { }
    virtual void downInFirstColumn();
    virtual void listInFirstColumn() { }
    // A key in the grid before the Enter path: true when consumed.
    virtual bool lineKey(QKeyEvent *e);
    virtual void Action_lk_hpExecute() { }

    // What the document a line names owes, for the typed numbers whose sign
    // follows it (a settlement line's): +1, -1 (a return), 0 not known.
    virtual int owedSign(int /*row*/) const { return 0; }

    void moveToColumn(int column);

    // Whether Enter passes over `column` of the current line (the ratio of
    // a unit whose ratio is fixed: nothing typed there would be kept).
    virtual bool passedOnEnter(int column) const;

private:
    bool enterPathKey(int col);
    // The line just added (增加行, the first line): its row and values.
    void noteNewLine();
    // Escape on the new line while nothing was typed into it takes it back.
    bool dropUntouchedNewLine();
    int m_newRow = -1;
    QVariantList m_newValues;
    struct ColumnHint;
    void showColumnHint(const ColumnHint &h);
    void currentLineChanged();

    LineRules m_lineRules;
    HintPanel *m_firstColumnHint = nullptr;
    struct ColumnHint
    {
        int column;
        HintPanel *panel;
        std::function<void()> refresh;
    };
    QList<ColumnHint> m_columnHints;
};
