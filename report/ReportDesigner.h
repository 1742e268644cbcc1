#pragma once

#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/ReportTemplate.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QUndoStack;

namespace report {

class DesignObjectItem;
class ReportRunner;

// The report designer: the template's bands one under the other, their
// objects drawn as they print (with the [expressions] unevaluated), the
// dataset's fields on the left and the selected object's properties on the
// right. Objects are added from the toolbar or by a double-click on a field,
// moved and resized with the mouse (bottom-right corner) or the arrow keys
// (Shift+arrow resizes), deleted with Del. Every change is one step on the
// undo stack. Saving writes the template file; saved() tells the window.
class ReportDesigner : public QMainWindow
{
    Q_OBJECT
public:
    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    void setTemplate(const ReportTemplate &tpl, const QString &file);
    const ReportTemplate &reportTemplate() const { return m_tpl; }
    QString fileName() const { return m_file; }
    void setSource(std::shared_ptr<DataSource> source);
    void setUserFunction(UserFunction f) { m_userFunction = std::move(f); }

    QUndoStack *undoStack() const { return m_undo; }
    bool isModified() const;

    // Selection (object name; empty for none) and the band new objects go to.
    QString selectedObject() const { return m_selected; }
    void selectObject(const QString &name);
    BandKind currentBand() const { return m_band; }
    void setCurrentBand(BandKind kind);

    // Editing steps, each one undoable; the widgets call these too.
    QString addObject(ObjectKind kind, const QString &text = QString());
    void changeObject(const QString &name, const ReportObject &changed, const QString &what);
    void moveObject(const QString &name, const QRectF &rect); // mm within its band
    void deleteSelected();
    void setBandHeight(BandKind kind, double height);
    void setPageSetup(const PageSetup &page);

    bool save();
    bool saveAs(const QString &file);
    bool openFile(const QString &file);
    void preview();

    // Scene scale: pixels per millimetre at 100%.
    static constexpr double kScale = 4.0;

    // Called by the undo commands.
    void applyTemplate(const ReportTemplate &tpl);

signals:
    void saved(const QString &file, const report::ReportTemplate &tpl);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DesignObjectItem;
    void buildUi();
    void rebuildScene();
    void updatePanel();
    void pushTemplate(const ReportTemplate &after, const QString &what);
    void commitFromPanel();
    void updateTitle();
    bool maybeSave();
    QRectF bandSceneRect(BandKind kind) const; // mm

    ReportTemplate m_tpl;
    QString m_file;
    std::shared_ptr<DataSource> m_source;
    UserFunction m_userFunction;
    QString m_selected;
    BandKind m_band = BandKind::MasterData;
    QHash<int, double> m_bandTop; // band kind -> scene y (mm) of the band's top
    QHash<int, QGraphicsRectItem *> m_captions;
    bool m_updating = false;
    ReportRunner *m_previewRunner = nullptr;

    QUndoStack *m_undo = nullptr;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QListWidget *m_fields = nullptr;
    QComboBox *m_bandBox = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_paperBox = nullptr;
    QComboBox *m_orientationBox = nullptr;
    QLabel *m_objectLabel = nullptr;
    QLineEdit *m_text = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_w = nullptr, *m_h = nullptr;
    QFontComboBox *m_font = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QComboBox *m_hAlign = nullptr, *m_vAlign = nullptr;
    QCheckBox *m_wrap = nullptr, *m_stretch = nullptr, *m_frame = nullptr;
    QLineEdit *m_format = nullptr;
    QDoubleSpinBox *m_lineWidth = nullptr;
};

} // namespace report
