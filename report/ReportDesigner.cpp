/*
 * Lets a user edit a report template on a canvas with a property panel and a toolbar. Mouse drags,
 * arrow keys, panel fields and toolbar actions each change a copy of m_tpl and hand it to
 * pushTemplate, which puts a before/after pair on the undo stack. The stack's redo or undo then
 * calls applyTemplate, which swaps m_tpl and rebuilds scene, panel and title, so pointers into
 * m_tpl and scene items do not outlive an edit. Template geometry is in millimetres relative to
 * the band, and kScale turns it into scene units. The m_updating flag keeps the panel from
 * committing values while it is being filled.
 */
#include "report/ReportDesigner.h"

#include "platform/MessageService.h"
#include "report/ReportPreview.h"
#include "report/ReportRunner.h"
#include "report/Renderer.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace report {

namespace {

constexpr double kCaptionH = 6.0; // mm: the strip above each band with its name
constexpr double kGrid = 0.5;     // mm: moves and sizes snap to this
constexpr double kHandle = 2.0;   // mm: the resize corner

// Rounds to the nearest grid step: 3.3 / 0.5 = 6.6 rounds to 7, giving 3.5. Halfway values go away
// from zero, so 0.25 becomes 0.5 and -0.25 becomes -0.5.
double snap(double v)
{
    return std::round(v / kGrid) * kGrid;
}

// One undo step that holds the whole template before and after the edit, so a single class serves
// every kind of change. QUndoStack::push calls redo at once, and that call is what first puts the
// edit into effect.
class TemplateCommand : public QUndoCommand
{
public:
    TemplateCommand(ReportDesigner *d, ReportTemplate before, ReportTemplate after, const QString &text)
        : QUndoCommand(text), m_d(d), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_d->applyTemplate(m_before); }
    void redo() override { m_d->applyTemplate(m_after); }

private:
    ReportDesigner *m_d;
    ReportTemplate m_before, m_after;
};

// A band's area; a click selects the band for new objects and its height.
class BandItem : public QGraphicsRectItem
{
public:
    BandItem(ReportDesigner *d, BandKind kind, const QRectF &r) : QGraphicsRectItem(r), m_d(d), m_kind(kind)
    {
        // A pen width of 0 is cosmetic in Qt: the outline stays one pixel wide whatever the view's
        // scale.
        setPen(QPen(QColor(0x9a, 0xb0, 0xd0), 0, Qt::DashLine));
        setBrush(Qt::white);
    }

protected:
    // Clicking empty band space makes the band current and clears the object selection. Neither
    // call rebuilds the scene, which matters because a rebuild would delete this item inside its
    // own handler.
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        m_d->setCurrentBand(m_kind);
        m_d->selectObject(QString());
        e->accept();
    }

private:
    ReportDesigner *m_d;
    BandKind m_kind;
};

} // namespace

// One object of the template on the design surface.
class DesignObjectItem : public QGraphicsItem
{
public:
    // The item works on copies of the object and of its band's top, so it is valid only until the
    // next rebuildScene. A drag changes m_rect alone; the template learns of it on release.
    DesignObjectItem(ReportDesigner *d, const ReportObject &o, BandKind band, double bandTop)
        : m_d(d), m_obj(o), m_band(band), m_bandTop(bandTop), m_rect(o.rect)
    {
        // The position stays at the origin and the geometry lives in m_rect, so item coordinates
        // equal scene coordinates in boundingRect, paint and the mouse handlers.
        setPos(0, 0);
        setData(0, o.name); // lets tests and tools find an object's item
        setAcceptedMouseButtons(Qt::LeftButton);
        setCursor(Qt::SizeAllCursor);
        setZValue(1);
    }
    QString name() const { return m_obj.name; }

    QRectF boundingRect() const override
    {
        const double k = ReportDesigner::kScale;
        QRectF r(m_rect.x() * k, (m_bandTop + m_rect.y()) * k, m_rect.width() * k, m_rect.height() * k);
        // The default shape of a QGraphicsItem is its bounding rectangle, so the margin of 3 also
        // gives a line of zero height an area that can be clicked. normalized() keeps the
        // rectangle valid if a size is negative.
        return r.normalized().adjusted(-3, -3, 3, 3);
    }

    // Builds a PageItem from the object and draws it with the same paintItem the finished pages
    // use. Text is shown as written in the template, with its bracketed expressions not evaluated.
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const double k = ReportDesigner::kScale;
        PageItem it;
        it.kind = m_obj.kind;
        // The object's rectangle is relative to its band, so the band's top is added to place it
        // on the surface, still in millimetres.
        it.rect = m_rect.translated(0, m_bandTop);
        it.text = m_obj.text;
        it.font = m_obj.font;
        it.alignment = m_obj.alignment;
        it.wordWrap = m_obj.wordWrap;
        it.frame = m_obj.kind == ObjectKind::Frame ? FrameNone : m_obj.frame;
        it.lineWidth = m_obj.lineWidth;
        it.color = m_obj.color;
        if (m_obj.kind == ObjectKind::Picture)
            it.image = QImage::fromData(m_obj.picture);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // paintItem expects millimetres, so the painter is scaled for the object itself. The
        // selection marks further down are drawn after restore(), in scene units; otherwise their
        // pen of width 1 would be a millimetre thick.
        p->scale(k, k);
        if (m_obj.kind == ObjectKind::Text && !m_obj.frame) {
            // Unframed text still shows where it is.
            p->setPen(QPen(QColor(0xc8, 0xc8, 0xc8), 0, Qt::DotLine));
            p->drawRect(it.rect);
        }
        // A picture whose data is empty or cannot be decoded gives a null image, which paintItem
        // skips; the dashed box keeps the object visible.
        if (m_obj.kind == ObjectKind::Picture && it.image.isNull()) {
            p->setPen(QPen(Qt::gray, 0, Qt::DashLine));
            p->drawRect(it.rect);
        }
        paintItem(*p, it);
        p->restore();
        if (m_d->selectedObject() == m_obj.name) {
            const QRectF r(m_rect.x() * k, (m_bandTop + m_rect.y()) * k, m_rect.width() * k, m_rect.height() * k);
            p->setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.normalized());
            // The handle is centred on the bottom right corner, so half of it lies outside the
            // object.
            p->fillRect(QRectF(r.right() - kHandle * k / 2, r.bottom() - kHandle * k / 2, kHandle * k, kHandle * k),
                        QColor(0, 90, 220));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        m_d->setCurrentBand(m_band);
        m_d->selectObject(m_obj.name);
        const QPointF mm = e->scenePos() / ReportDesigner::kScale;
        const QPointF corner(m_rect.right(), m_bandTop + m_rect.bottom());
        // Decides once per press between resizing and moving: both axes must be within kHandle of
        // the bottom right corner. With the corner at (40, 12), a press at (39, 13) resizes and a
        // press at (37, 12) moves.
        m_resize = std::abs(mm.x() - corner.x()) <= kHandle && std::abs(mm.y() - corner.y()) <= kHandle;
        m_pressMm = mm;
        m_startRect = m_rect;
        e->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        // The offset is taken from the press point and applied to the starting rectangle, not
        // added up from event to event, so rounding to the grid does not accumulate.
        const QPointF d = e->scenePos() / ReportDesigner::kScale - m_pressMm;
        // Must come before m_rect changes, because boundingRect depends on it and the scene has to
        // drop the old area from its index first.
        prepareGeometryChange();
        if (m_resize) {
            m_rect.setWidth(qMax(1.0, snap(m_startRect.width() + d.x())));
            // Only a line may become flat; other objects keep at least 1 mm of height so they can
            // still be seen and grabbed.
            m_rect.setHeight(qMax(m_obj.kind == ObjectKind::Line ? 0.0 : 1.0, snap(m_startRect.height() + d.y())));
        } else {
            // The resulting position is snapped, not the offset: an object at 10.2 moved by 0.4
            // lands on 10.5, and one at 10.2 goes to 10.0 at the first tiny movement.
            m_rect.moveTopLeft(QPointF(snap(m_startRect.x() + d.x()), snap(m_startRect.y() + d.y())));
        }
        update();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override
    {
        QGraphicsItem::mouseReleaseEvent(e);
        // A plain click leaves the rectangle as it was and adds no undo step. After a real drag
        // the name and rectangle are captured by value, since this item is gone once the scene is
        // rebuilt, and the designer as context object cancels the call if it is destroyed first.
        if (m_rect == m_startRect)
            return;
        // The scene is rebuilt by the command: leave this handler first.
        QTimer::singleShot(0, m_d, [d = m_d, name = m_obj.name, r = m_rect] { d->moveObject(name, r); });
    }

private:
    ReportDesigner *m_d;
    ReportObject m_obj;
    BandKind m_band;
    // In millimetres from the top of the design surface, as computed by rebuildScene.
    double m_bandTop;
    // The live rectangle during a drag, in millimetres relative to the band; m_startRect keeps the
    // one from the press.
    QRectF m_rect;
    QRectF m_startRect;
    QPointF m_pressMm;
    bool m_resize = false;
};

// The order matters: buildUi asks m_undo for its undo and redo actions, and rebuildScene and
// updatePanel use the scene and widgets that buildUi creates.
ReportDesigner::ReportDesigner(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    m_undo = new QUndoStack(this);
    m_undo->setObjectName(QStringLiteral("undo_stack"));
    buildUi();
    // QUndoStack runs a command before it moves its index, so the updateTitle call in
    // applyTemplate still sees the old clean state. This signal arrives after the move and sets or
    // removes the asterisk.
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    rebuildScene();
    updatePanel();
    updateTitle();
    resize(1200, 800);
}

ReportDesigner::~ReportDesigner()
{
    // The child widgets outlive this body (QWidget deletes them later): a
    // focus-out then must not reach the editing slots of a half-destroyed window.
    m_updating = true;
    // The search is recursive, and a lambda connected with this window as its context counts as a
    // connection to it, so those are cut together with the member slots.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void ReportDesigner::buildUi()
{
    QToolBar *bar = addToolBar(QStringLiteral("设计"));
    bar->setObjectName(QStringLiteral("toolbar_design"));
    // Creates an action, wires it to the slot and adds it to the toolbar. The object name gives
    // the action a stable identifier independent of its caption.
    auto act = [this, bar](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
        return a;
    };
    // maybeSave returns false on cancel or a failed save, and the current template then stays. The
    // empty path makes the next save ask for a file name.
    act("act_new", QStringLiteral("新建"), QKeySequence::New, [this] {
        if (maybeSave()) {
            setTemplate(ReportTemplate(), QString());
        }
    });
    act("act_open", QStringLiteral("打开"), QKeySequence::Open, [this] {
        if (!maybeSave())
            return;
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("打开报表模板"), m_file,
                                                       QStringLiteral("报表模板 (*.frf);;所有文件 (*)"));
        if (!f.isEmpty())
            openFile(f);
    });
    act("act_save", QStringLiteral("保存"), QKeySequence::Save, [this] { save(); });
    act("act_save_as", QStringLiteral("另存为"), QKeySequence::SaveAs, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存报表模板"), m_file,
                                                       QStringLiteral("报表模板 (*.frf)"));
        if (!f.isEmpty())
            saveAs(f);
    });
    bar->addSeparator();
    QAction *undo = m_undo->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("act_undo"));
    undo->setShortcut(QKeySequence::Undo);
    bar->addAction(undo);
    QAction *redo = m_undo->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("act_redo"));
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(redo);
    bar->addSeparator();
    act("act_add_text", QStringLiteral("文本"), QKeySequence(), [this] { addObject(ObjectKind::Text); });
    act("act_add_line", QStringLiteral("直线"), QKeySequence(), [this] { addObject(ObjectKind::Line); });
    act("act_add_frame", QStringLiteral("方框"), QKeySequence(), [this] { addObject(ObjectKind::Frame); });
    act("act_add_picture", QStringLiteral("图片"), QKeySequence(), [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                       QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        if (f.isEmpty())
            return;
        QImage img(f);
        if (img.isNull()) {
            msg::error(this, QStringLiteral("提示"), QStringLiteral("无法读取图片：%1").arg(f));
            return;
        }
        // The picture is stored as PNG whatever format was chosen. It travels as Base64 because
        // addObject takes a string, and addObject decodes it again.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        addObject(ObjectKind::Picture, QString::fromLatin1(png.toBase64()));
    });
    act("act_delete", QStringLiteral("删除"), QKeySequence(), [this] { deleteSelected(); });
    bar->addSeparator();
    act("act_preview", QStringLiteral("预览"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { preview(); });
    // Escape leaves the designer as it leaves every window (asking to save a change first).
    act("act_close", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape), [this] { close(); });

    // Fields of the window's dataset.
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("list_fields"));
    m_fields->setToolTip(QStringLiteral("双击字段在当前栏中加入它"));
    // A field becomes a caption in the column header and an expression elsewhere: double-clicking
    // je adds the text "je" to the header but "[je]" to another band.
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) {
        if (m_band == BandKind::ColumnHeader)
            addObject(ObjectKind::Text, it->text());
        else
            addObject(ObjectKind::Text, QStringLiteral("[%1]").arg(it->text()));
    });

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("view_design"));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setBackgroundBrush(QColor(0xe4, 0xe4, 0xe4));
    m_view->setRenderHint(QPainter::Antialiasing);
    // The filter sees key presses before the view does, so eventFilter can use the arrow keys for
    // the selected object where QGraphicsView would scroll.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);

    // Properties.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel_properties"));
    auto *form = new QFormLayout(panel);
    auto spin = [panel](const char *name, double min, double max, double step) {
        auto *s = new QDoubleSpinBox(panel);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSingleStep(step);
        // Without keyboard tracking valueChanged waits until typing is finished, so entering 12.5
        // makes one undo step and not one for each digit.
        s->setKeyboardTracking(false);
        return s;
    };
    m_paperBox = new QComboBox(panel);
    m_paperBox->setObjectName(QStringLiteral("combo_paper"));
    // The entries carry the enum value as item data. Reading and selecting go through that data,
    // so the display order can change freely; the other combo boxes with fixed choices work the
    // same way.
    for (auto id : {QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter})
        m_paperBox->addItem(QPageSize::name(id), int(id));
    m_orientationBox = new QComboBox(panel);
    m_orientationBox->setObjectName(QStringLiteral("combo_orientation"));
    m_orientationBox->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    m_orientationBox->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    form->addRow(QStringLiteral("纸张"), m_paperBox);
    form->addRow(QStringLiteral("方向"), m_orientationBox);
    // Starts from the current page setup and replaces just the size and orientation, so whatever
    // else it holds is kept. The guard is needed because currentIndexChanged also fires when
    // updatePanel sets the index.
    auto pageChanged = [this] {
        if (m_updating)
            return;
        PageSetup p = m_tpl.page;
        p.size = QPageSize::PageSizeId(m_paperBox->currentData().toInt());
        p.orientation = QPageLayout::Orientation(m_orientationBox->currentData().toInt());
        setPageSetup(p);
    };
    connect(m_paperBox, &QComboBox::currentIndexChanged, this, pageChanged);
    connect(m_orientationBox, &QComboBox::currentIndexChanged, this, pageChanged);

    m_bandBox = new QComboBox(panel);
    m_bandBox->setObjectName(QStringLiteral("combo_band"));
    for (BandKind k : allBandKinds())
        m_bandBox->addItem(bandCaption(k), int(k));
    m_bandHeight = spin("spin_band_height", 0, 400, 1);
    form->addRow(QStringLiteral("栏"), m_bandBox);
    form->addRow(QStringLiteral("栏高(mm)"), m_bandHeight);
    connect(m_bandBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            setCurrentBand(BandKind(m_bandBox->currentData().toInt()));
    });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_updating)
            setBandHeight(m_band, v);
    });

    m_objectLabel = new QLabel(panel);
    m_objectLabel->setObjectName(QStringLiteral("label_object"));
    form->addRow(QStringLiteral("对象"), m_objectLabel);
    m_text = new QLineEdit(panel);
    m_text->setObjectName(QStringLiteral("edit_text"));
    m_text->setToolTip(QStringLiteral("文字与 [表达式]，如 [je]、[SUM([je])]、第[PAGE]页"));
    form->addRow(QStringLiteral("内容"), m_text);
    m_x = spin("spin_x", -50, 1000, kGrid);
    m_y = spin("spin_y", -50, 1000, kGrid);
    m_w = spin("spin_w", 0, 1000, kGrid);
    m_h = spin("spin_h", 0, 1000, kGrid);
    form->addRow(QStringLiteral("左(mm)"), m_x);
    form->addRow(QStringLiteral("上(mm)"), m_y);
    form->addRow(QStringLiteral("宽(mm)"), m_w);
    form->addRow(QStringLiteral("高(mm)"), m_h);
    m_font = new QFontComboBox(panel);
    m_font->setObjectName(QStringLiteral("combo_font"));
    m_fontSize = spin("spin_font_size", 4, 72, 0.5);
    form->addRow(QStringLiteral("字体"), m_font);
    form->addRow(QStringLiteral("字号"), m_fontSize);
    m_bold = new QCheckBox(QStringLiteral("粗体"), panel);
    m_bold->setObjectName(QStringLiteral("check_bold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), panel);
    m_italic->setObjectName(QStringLiteral("check_italic"));
    m_underline = new QCheckBox(QStringLiteral("下划线"), panel);
    m_underline->setObjectName(QStringLiteral("check_underline"));
    auto *styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    form->addRow(QString(), styles);
    m_hAlign = new QComboBox(panel);
    m_hAlign->setObjectName(QStringLiteral("combo_halign"));
    m_hAlign->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_hAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_hAlign->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_vAlign = new QComboBox(panel);
    m_vAlign->setObjectName(QStringLiteral("combo_valign"));
    m_vAlign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    m_vAlign->addItem(QStringLiteral("中间"), int(Qt::AlignVCenter));
    m_vAlign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    form->addRow(QStringLiteral("水平"), m_hAlign);
    form->addRow(QStringLiteral("垂直"), m_vAlign);
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), panel);
    m_wrap->setObjectName(QStringLiteral("check_wrap"));
    m_stretch = new QCheckBox(QStringLiteral("随内容增高"), panel);
    m_stretch->setObjectName(QStringLiteral("check_stretch"));
    m_frame = new QCheckBox(QStringLiteral("边框"), panel);
    m_frame->setObjectName(QStringLiteral("check_frame"));
    form->addRow(QString(), m_wrap);
    form->addRow(QString(), m_stretch);
    form->addRow(QString(), m_frame);
    m_format = new QLineEdit(panel);
    m_format->setObjectName(QStringLiteral("edit_format"));
    m_format->setToolTip(QStringLiteral("数字：#,##0.00、0.00 或 0.####（最多四位小数）；日期：yyyy-MM-dd"));
    form->addRow(QStringLiteral("格式"), m_format);
    m_lineWidth = spin("spin_line_width", 0.05, 5, 0.1);
    // spin() sets one decimal, which could not show the 0.05 mm minimum of this range.
    m_lineWidth->setDecimals(2);
    form->addRow(QStringLiteral("线宽(mm)"), m_lineWidth);

    // One handler serves nearly all object fields, because commitFromPanel reads every one of them
    // and compares the result with the stored object. Line edits call it on Enter or loss of
    // focus, so a text edit is one undo step.
    auto commit = [this] { commitFromPanel(); };
    connect(m_text, &QLineEdit::editingFinished, this, commit);
    connect(m_format, &QLineEdit::editingFinished, this, commit);
    for (QDoubleSpinBox *s : {m_x, m_y, m_w, m_h, m_fontSize, m_lineWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, commit);
    // The family changes only when the operator picks one: the combo may
    // show a substitute for a family it does not list.
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (m_updating || m_selected.isEmpty())
            return;
        if (const ReportObject *cur = m_tpl.findObject(m_selected)) {
            // Only the family is altered here; commitFromPanel leaves it out, so editing another
            // field cannot replace a family the combo is unable to show.
            ReportObject o = *cur;
            o.font.family = f.family();
            changeObject(m_selected, o, QStringLiteral("字体 %1").arg(o.name));
        }
    });
    for (QCheckBox *c : {m_bold, m_italic, m_underline, m_wrap, m_stretch, m_frame})
        connect(c, &QCheckBox::toggled, this, commit);
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, commit);
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, commit);

    auto *split = new QSplitter(this);
    split->addWidget(m_fields);
    split->addWidget(m_view);
    split->addWidget(panel);
    // The design view takes the extra width when the window grows; the field list and the panel
    // keep theirs.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 760, 280});
    setCentralWidget(split);
}

// Replaces the template outright, not as an undoable edit: the history is cleared, which also
// makes the stack clean. Unsaved changes are dropped without a question, so the toolbar actions
// call maybeSave first.
void ReportDesigner::setTemplate(const ReportTemplate &tpl, const QString &file)
{
    m_tpl = tpl;
    m_file = file;
    m_selected.clear();
    m_undo->clear();
    rebuildScene();
    updatePanel();
    updateTitle();
}

// The designer shares ownership of the source and passes it on to the preview. A null source is
// allowed and leaves the field list empty.
void ReportDesigner::setSource(std::shared_ptr<DataSource> source)
{
    m_source = std::move(source);
    m_fields->clear();
    if (m_source)
        m_fields->addItems(m_source->fieldNames());
}

// The undo stack remembers the position of the last save, so undoing back to that point counts as
// unmodified again.
bool ReportDesigner::isModified() const
{
    return !m_undo->isClean();
}

void ReportDesigner::updateTitle()
{
    QString t = QStringLiteral("报表设计");
    if (!m_file.isEmpty())
        t += QStringLiteral(" - ") + m_file;
    if (isModified())
        t += QLatin1Char('*');
    setWindowTitle(t);
}

// The result is in millimetres, not scaled by kScale, and the top is the one found by the last
// rebuildScene.
QRectF ReportDesigner::bandSceneRect(BandKind kind) const
{
    return QRectF(0, m_bandTop.value(int(kind)), m_tpl.page.printableSizeMm().width(), m_tpl.band(kind).height);
}

// Lays the bands out from top to bottom, with y in millimetres. A first band 10 mm high has its
// caption at 0 to 6 and its area at 6 to 16; after a gap of 2 the next caption starts at 18 and
// its area at 24.
void ReportDesigner::rebuildScene()
{
    m_scene->clear();
    // clear() has just deleted the caption items, so the pointers kept for recolouring must go
    // before anything can use them.
    m_captions.clear();
    const double k = kScale;
    const double width = m_tpl.page.printableSizeMm().width();
    double y = 0;
    QFont captionFont(defaultFontFamily());
    captionFont.setPixelSize(int(3.2 * k));
    for (const Band &b : m_tpl.bands()) {
        auto *cap = m_scene->addRect(QRectF(0, y * k, width * k, kCaptionH * k), Qt::NoPen,
                                     b.kind == m_band ? QColor(0xb8, 0xcc, 0xea) : QColor(0xd0, 0xd0, 0xd0));
        m_captions.insert(int(b.kind), cap);
        auto *label = m_scene->addSimpleText(
            QStringLiteral("%1  (%2 mm)").arg(bandCaption(b.kind)).arg(b.height, 0, 'f', 1), captionFont);
        label->setPos(1.5 * k, y * k + 0.8 * k);
        y += kCaptionH;
        // Recorded after the caption height is added, so it is the top of the band's own area,
        // from which object positions count.
        m_bandTop[int(b.kind)] = y;
        m_scene->addItem(new BandItem(this, b.kind, QRectF(0, y * k, width * k, b.height * k)));
        for (const ReportObject &o : b.objects)
            m_scene->addItem(new DesignObjectItem(this, o, b.kind, y));
        y += b.height + 2;
    }
    m_scene->setSceneRect(QRectF(-10, -10, width * k + 20, y * k + 20));
}

// Selects by name and makes the object's band current. An empty or unknown name clears the
// selection. Items are not rebuilt, so mouse handlers may call this.
void ReportDesigner::selectObject(const QString &name)
{
    m_selected = name;
    BandKind kind;
    if (!name.isEmpty() && m_tpl.findObject(name, &kind))
        setCurrentBand(kind);
    else
        m_selected.clear();
    // Each item compares its name with selectedObject() while painting, so a repaint is enough to
    // move the selection marks.
    m_scene->update();
    updatePanel();
}

// Sets the band that receives new objects and whose height the panel shows. The object selection
// is left alone, so choosing a band in the combo box can leave an object of another band selected.
void ReportDesigner::setCurrentBand(BandKind kind)
{
    if (m_band == kind)
        return;
    m_band = kind;
    // Recolour the captions only: this runs inside the items' mouse handlers,
    // which must not delete their own item.
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        it.value()->setBrush(it.key() == int(m_band) ? QColor(0xb8, 0xcc, 0xea) : QColor(0xd0, 0xd0, 0xd0));
    updatePanel();
}

// Copies the template's state into the widgets. m_updating is a plain flag, not a counter, so a
// nested call would clear it too early and let the remaining setters commit half-filled values.
void ReportDesigner::updatePanel()
{
    m_updating = true;
    // A paper size the box does not list gives index -1 and is displayed as the first entry.
    m_paperBox->setCurrentIndex(qMax(0, m_paperBox->findData(int(m_tpl.page.size))));
    m_orientationBox->setCurrentIndex(m_orientationBox->findData(int(m_tpl.page.orientation)));
    m_bandBox->setCurrentIndex(m_bandBox->findData(int(m_band)));
    m_bandHeight->setValue(m_tpl.band(m_band).height);
    const ReportObject *o = m_selected.isEmpty() ? nullptr : m_tpl.findObject(m_selected);
    const QList<QWidget *> objectWidgets{m_text, m_x, m_y, m_w, m_h, m_font, m_fontSize, m_bold, m_italic,
                                         m_underline, m_hAlign, m_vAlign, m_wrap, m_stretch, m_frame, m_format,
                                         m_lineWidth};
    for (QWidget *w : objectWidgets)
        w->setEnabled(o != nullptr);
    if (o) {
        m_objectLabel->setText(o->name);
        m_text->setText(o->kind == ObjectKind::Text ? o->text : QString());
        // Must follow the loop above, which has just enabled every object field; only text objects
        // have content to type.
        m_text->setEnabled(o->kind == ObjectKind::Text);
        m_x->setValue(o->rect.x());
        m_y->setValue(o->rect.y());
        m_w->setValue(o->rect.width());
        m_h->setValue(o->rect.height());
        m_font->setCurrentFont(QFont(o->font.family));
        m_fontSize->setValue(o->font.pointSize);
        m_bold->setChecked(o->font.bold);
        m_italic->setChecked(o->font.italic);
        m_underline->setChecked(o->font.underline);
        m_hAlign->setCurrentIndex(m_hAlign->findData(int(o->alignment & Qt::AlignHorizontal_Mask)));
        m_vAlign->setCurrentIndex(m_vAlign->findData(int(o->alignment & Qt::AlignVertical_Mask)));
        m_wrap->setChecked(o->wordWrap);
        m_stretch->setChecked(o->stretch);
        // Ticked only for a full border. An object with some of its edges framed shows as
        // unticked, which commitFromPanel takes into account.
        m_frame->setChecked(o->frame == FrameAll || o->kind == ObjectKind::Frame);
        m_format->setText(o->format);
        m_lineWidth->setValue(o->lineWidth);
    } else {
        m_objectLabel->setText(QStringLiteral("（无）"));
        m_text->clear();
        m_format->clear();
    }
    m_updating = false;
}

// Rebuilds the selected object from the widgets, starting from a copy so that fields the panel
// lacks, such as the picture data, survive. It does nothing while the panel is being filled or
// when no object is selected.
void ReportDesigner::commitFromPanel()
{
    if (m_updating || m_selected.isEmpty())
        return;
    const ReportObject *cur = m_tpl.findObject(m_selected);
    if (!cur)
        return;
    ReportObject o = *cur;
    if (o.kind == ObjectKind::Text)
        o.text = m_text->text();
    o.rect = QRectF(m_x->value(), m_y->value(), m_w->value(), m_h->value());
    o.font.pointSize = m_fontSize->value();
    o.font.bold = m_bold->isChecked();
    o.font.italic = m_italic->isChecked();
    o.font.underline = m_underline->isChecked();
    const Qt::Alignment align = Qt::Alignment(m_hAlign->currentData().toInt() | m_vAlign->currentData().toInt());
    o.alignment = align;
    o.wordWrap = m_wrap->isChecked();
    o.stretch = m_stretch->isChecked();
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Picture) {
        // Touches the frame only when the box was really toggled. An object with just left and
        // bottom edges shows unticked; false equals false, so those edges survive a change of its
        // font size. Ticking the box sets all four.
        const bool wasAll = cur->frame == FrameAll;
        if (m_frame->isChecked() != wasAll)
            o.frame = m_frame->isChecked() ? FrameAll : FrameNone;
    }
    o.format = m_format->text().trimmed();
    o.lineWidth = m_lineWidth->value();
    // Leaving a line edit without changing anything also ends up here and must not add an undo
    // step. After changeObject the pointer cur is no longer valid.
    if (o == *cur)
        return;
    changeObject(m_selected, o, QStringLiteral("修改 %1").arg(o.name));
}

// The common way for edits into the undo stack. An identical template is dropped, so callers need
// not check for changes. The push runs applyTemplate before it returns, so pointers into m_tpl
// obtained earlier must not be used afterwards.
void ReportDesigner::pushTemplate(const ReportTemplate &after, const QString &what)
{
    if (after == m_tpl)
        return;
    m_undo->push(new TemplateCommand(this, m_tpl, after, what));
}

// Called by the undo commands in both directions. Undoing an insertion or redoing a deletion can
// remove the selected object, so a name that no longer exists is cleared before the panel reads
// it.
void ReportDesigner::applyTemplate(const ReportTemplate &tpl)
{
    m_tpl = tpl;
    if (!m_selected.isEmpty() && !m_tpl.findObject(m_selected))
        m_selected.clear();
    rebuildScene();
    updatePanel();
    updateTitle();
}

// Adds an object to the current band, selects it and returns its generated name. The text argument
// is the content for a text object and Base64 image data for a picture; lines and frames ignore
// it.
QString ReportDesigner::addObject(ObjectKind kind, const QString &text)
{
    ReportTemplate t = m_tpl;
    // A reference into the copy t, so enlarging the band and adding the object reach the undo
    // stack as one step.
    Band &band = t.band(m_band);
    if (band.height <= 0)
        band.height = 8; // a band in use needs room for its first object
    ReportObject o;
    o.kind = kind;
    static const QHash<int, QString> prefixes{{int(ObjectKind::Text), QStringLiteral("Text")},
                                              {int(ObjectKind::Line), QStringLiteral("Line")},
                                              {int(ObjectKind::Frame), QStringLiteral("Frame")},
                                              {int(ObjectKind::Picture), QStringLiteral("Picture")}};
    o.name = t.uniqueName(prefixes.value(int(kind)));
    // Place it right of the band's last object when there is room, so added
    // fields line up like columns.
    double x = 0;
    for (const ReportObject &other : band.objects)
        x = qMax(x, other.rect.right());
    const double width = kind == ObjectKind::Line ? 40 : kind == ObjectKind::Picture ? 20 : 30;
    // With a printable width of 190 mm, a 30 mm text after an object ending at 60 goes to 60;
    // after one ending at 170 it would reach 200, so it starts at 0 instead.
    if (x + width > m_tpl.page.printableSizeMm().width())
        x = 0;
    switch (kind) {
    case ObjectKind::Text:
        o.text = text.isEmpty() ? QStringLiteral("文本") : text;
        // Leaves 1 mm above the text and caps its height at 6 mm: a band of 8 mm gives 6, one of 5
        // mm gives 4.
        o.rect = QRectF(x, 1, width, qMin(6.0, band.height - 1));
        // Text in the column header and the data rows gets a full border, so neighbouring objects
        // look like table cells.
        o.frame = m_band == BandKind::ColumnHeader || m_band == BandKind::MasterData ? FrameAll : FrameNone;
        break;
    case ObjectKind::Line: o.rect = QRectF(x, band.height / 2, width, 0); break;
    case ObjectKind::Frame: o.rect = QRectF(x, 1, width, qMax(2.0, band.height - 2)); break;
    case ObjectKind::Picture:
        o.picture = QByteArray::fromBase64(text.toLatin1());
        o.rect = QRectF(x, 1, width, qMax(2.0, band.height - 2));
        break;
    }
    band.objects << o;
    // Set before the push, because applyTemplate refreshes the panel during it and should already
    // show the new object.
    m_selected = o.name;
    pushTemplate(t, QStringLiteral("加入 %1").arg(o.name));
    selectObject(o.name);
    return o.name;
}

// Replaces the named object in a copy of the template and pushes that as one undo step. An unknown
// name is ignored.
void ReportDesigner::changeObject(const QString &name, const ReportObject &changed, const QString &what)
{
    ReportTemplate t = m_tpl;
    ReportObject *o = t.findObject(name);
    if (!o)
        return;
    *o = changed;
    // The name is the key for selection and lookup, so an edit cannot change it even if the passed
    // object carries another one.
    o->name = name;
    pushTemplate(t, what);
}

// The rectangle is relative to the object's band, and the object stays in that band even when
// dragged over another. A drag calls this with a delay, so the object may be gone by then and the
// call does nothing.
void ReportDesigner::moveObject(const QString &name, const QRectF &rect)
{
    const ReportObject *cur = m_tpl.findObject(name);
    if (!cur)
        return;
    ReportObject o = *cur;
    o.rect = rect;
    changeObject(name, o, QStringLiteral("移动 %1").arg(name));
}

void ReportDesigner::deleteSelected()
{
    if (m_selected.isEmpty())
        return;
    ReportTemplate t = m_tpl;
    // The index steps back after each removal, since the next object slides into the freed place
    // and would otherwise be skipped.
    for (Band &b : t.bands())
        for (int i = 0; i < b.objects.size(); ++i)
            if (b.objects[i].name == m_selected)
                b.objects.removeAt(i--);
    const QString name = m_selected;
    // Cleared before the push, with the name kept for the undo text. Undoing the deletion brings
    // the object back but does not select it again.
    m_selected.clear();
    pushTemplate(t, QStringLiteral("删除 %1").arg(name));
}

// Negative heights become 0. The objects in the band keep their positions and sizes.
void ReportDesigner::setBandHeight(BandKind kind, double height)
{
    ReportTemplate t = m_tpl;
    t.band(kind).height = qMax(0.0, height);
    pushTemplate(t, QStringLiteral("%1栏高").arg(bandCaption(kind)));
}

void ReportDesigner::setPageSetup(const PageSetup &page)
{
    ReportTemplate t = m_tpl;
    t.page = page;
    pushTemplate(t, QStringLiteral("纸张"));
}

// Returns false when the file dialog is cancelled as well as when writing fails; maybeSave relies
// on this to stop a close or a new template.
bool ReportDesigner::save()
{
    if (m_file.isEmpty()) {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存报表模板"), QString(),
                                                       QStringLiteral("报表模板 (*.frf)"));
        if (f.isEmpty())
            return false;
        return saveAs(f);
    }
    return saveAs(m_file);
}

// The path and the clean mark change only after the write succeeds, so a failed save keeps the old
// file name and the modified state.
bool ReportDesigner::saveAs(const QString &file)
{
    QString error;
    if (!m_tpl.save(file, &error)) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("无法保存报表模板 %1：%2").arg(file, error));
        return false;
    }
    m_file = file;
    m_undo->setClean();
    // Needed besides cleanChanged, which stays silent when an unmodified template is saved under a
    // new name.
    updateTitle();
    emit saved(m_file, m_tpl);
    return true;
}

// Unsaved changes are not asked about here; the toolbar action does that beforehand. If loading
// fails, the current template and its history stay untouched.
bool ReportDesigner::openFile(const QString &file)
{
    QString error;
    auto tpl = ReportTemplate::load(file, &error);
    if (!tpl) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("无法打开报表模板 %1：%2").arg(file, error));
        return false;
    }
    setTemplate(*tpl, file);
    return true;
}

// The runner is created on first use and kept as a child of the window. It gets the template,
// source and user function anew each time, so the preview shows edits that are not saved yet.
void ReportDesigner::preview()
{
    if (!m_previewRunner)
        m_previewRunner = new ReportRunner(this);
    m_previewRunner->setTemplate(m_tpl);
    m_previewRunner->setSource(m_source);
    m_previewRunner->setUserFunction(m_userFunction);
    m_previewRunner->preview();
}

// Returns true when the caller may discard the current template: it is unmodified, was saved, or
// the user chose No. Cancel and a failed save return false.
bool ReportDesigner::maybeSave()
{
    if (!isModified())
        return true;
    const msg::Answer a = msg::show(this, QStringLiteral("提示"), QStringLiteral("报表模板已修改，是否保存？"),
                                    msg::Icon::Question, msg::Buttons::YesNoCancel, msg::Answer::Yes);
    if (a == msg::Answer::Cancel)
        return false;
    if (a == msg::Answer::Yes)
        return save();
    return true;
}

void ReportDesigner::closeEvent(QCloseEvent *e)
{
    if (maybeSave())
        e->accept();
    else
        e->ignore();
}

// Handles Delete and the arrow keys for the design view only, so the same keys keep their usual
// meaning in the panel's fields. Returning true stops the view from seeing the key.
bool ReportDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_view || watched == m_view->viewport()) && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Delete) {
            // The key is consumed even with nothing selected; deleteSelected then does nothing.
            deleteSelected();
            return true;
        }
        const ReportObject *o = m_selected.isEmpty() ? nullptr : m_tpl.findObject(m_selected);
        if (o) {
            double dx = 0, dy = 0;
            switch (ke->key()) {
            case Qt::Key_Left: dx = -kGrid; break;
            case Qt::Key_Right: dx = kGrid; break;
            case Qt::Key_Up: dy = -kGrid; break;
            case Qt::Key_Down: dy = kGrid; break;
            default: break;
            }
            if (dx != 0 || dy != 0) {
                QRectF r = o->rect;
                // Arrows move by one grid step and Shift with an arrow resizes: a width of 30
                // becomes 30.5. The step is added without snapping, so an object at 10.2 goes to
                // 10.7. Each key press, including auto-repeat, is its own undo step.
                if (ke->modifiers() & Qt::ShiftModifier) {
                    r.setWidth(qMax(1.0, r.width() + dx));
                    r.setHeight(qMax(0.0, r.height() + dy));
                } else {
                    r.translate(dx, dy);
                }
                // Works from the copied rectangle r, because the edit replaces m_tpl and leaves
                // the pointer o invalid.
                moveObject(m_selected, r);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace report
