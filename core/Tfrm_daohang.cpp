/*
 * Builds a panel of buttons from static tables and ties each command button to a main-menu action
 * by the action's name. The constructor creates the widgets section by section, then syncEnabled()
 * copies the state of the menu's actions onto the buttons and subscribes to later changes. A click
 * goes through runButton(), which looks the item up again and lets the main window run it. When a
 * button appears or disappears, syncSections() works out which headings and sections still have
 * something to show and may move the view through chooseSection(). The widgets find one another by
 * object name, so the names in the tables and the prefixes bt_, Panel_ and lb_ must stay in step.
 */
#include "core/Tfrm_daohang.h"

#include "core/FormRegistry.h"
#include "core/Tfrm_main.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared when that same panel is destroyed, so it is null while no
// panel exists.
Tfrm_daohang *frm_daohang = nullptr;

namespace {

struct Section
{
    // Plain ASCII, compared with NavButton::section and used to build object names. A button whose
    // section matches no key here is not created.
    const char *key; // cg -> bt_cg, Panel_cg, lb_cg
    // Text of the section button. It is copied with its spaces into the section's heading when the
    // section is chosen.
    const char *caption;
};

// The order matters twice: it is the order of the buttons down the left side, and syncSections()
// takes the first entry with a shown button when the current section has none left.
const Section kSections[] = {
    { "cg", "  采购管理    " },
    { "xs", "  销售管理    " },
    { "ck", "  仓库管理    " },
    { "yy", "  应收应付   " },
    { "xj", "  现金银行    " },
    { "rep", "  报表分析    " },
    { "cs", "  初始管理    " },
    { "zl", "  基础资料   " },
    { "sys", "  系统设置    " },
};

// row: picture rows 0..2, text buttons in row 9; column: a titled column of
// text buttons (the report section).
struct NavButton
{
    const char *section;
    // Object name of the button and the key for runButton() and menuItemOf(). It must be unique in
    // the whole table, not just in its section, because findChild() and menuItemOf() stop at the
    // first match.
    const char *name;
    const char *caption;
    // Name of the menu action. Several buttons may share one: m_910801 is run by SpeedButton3 in
    // cg and by SpeedButton32 in rep, and both follow the same action.
    const char *item;
    bool picture;
    // Used as an index into an array of three for picture buttons, so those must stay within 0..2.
    // For text buttons it is not read; their 9 is only a mark.
    int row;
    // An empty string puts a text button in the section's single text row. Otherwise the text must
    // equal a column in kColumnHeadings byte for byte.
    const char *column;
};

// The order within a section is the order on screen, since rows and columns are created when their
// first button turns up. Text buttons therefore stand after the picture buttons of their section;
// listing one earlier would put the text row above the pictures.
const NavButton kButtons[] = {
    { "cg", "SpeedButton17", "采购订单", "m_910301", true, 0, "" },
    { "cg", "SpeedButton1", "采购入库", "m_910302", true, 0, "" },
    { "cg", "SpeedButton2", "采购退货", "m_910303", true, 0, "" },
    { "cg", "SpeedButton3", "采购订单报表", "m_910801", false, 9, "" },
    { "cg", "SpeedButton5", "采购入库报表", "m_910802", false, 9, "" },
    { "cg", "SpeedButton6", "采购退货报表", "m_910803", false, 9, "" },

    { "xs", "SpeedButton14", "销售报价", "m_910401", true, 0, "" },
    { "xs", "SpeedButton7", "销售订单", "m_910402", true, 0, "" },
    { "xs", "SpeedButton8", "销售出库", "m_910403", true, 0, "" },
    { "xs", "SpeedButton9", "销售退货", "m_910404", true, 0, "" },
    { "xs", "SpeedButton10", "销售订单报表", "m_910901", false, 9, "" },
    { "xs", "SpeedButton11", "销售出库报表", "m_910902", false, 9, "" },
    { "xs", "SpeedButton12", "销售退货报表", "m_910903", false, 9, "" },
    { "xs", "SpeedButton13", "销售利润报表", "m_910904", false, 9, "" },

    { "ck", "SpeedButton15", "仓库调拨", "m_910501", true, 0, "" },
    { "ck", "SpeedButton18", "仓库盘点", "m_910502", true, 0, "" },
    { "ck", "SpeedButton19", "调拨报表", "m_920205", false, 9, "" },
    { "ck", "SpeedButton20", "盘点报表", "m_920206", false, 9, "" },
    { "ck", "SpeedButton21", "当前库存数量", "m_920201", false, 9, "" },

    { "yy", "SpeedButton27", "预付管理", "m_910601", true, 0, "" },
    { "yy", "SpeedButton4", "应付管理", "m_910602", true, 0, "" },
    { "yy", "SpeedButton16", "预收管理", "m_910603", true, 0, "" },
    { "yy", "SpeedButton22", "应收管理", "m_910604", true, 0, "" },
    { "yy", "SpeedButton23", "应付报表", "m_910605", false, 9, "" },
    { "yy", "SpeedButton24", "应收报表", "m_910606", false, 9, "" },

    { "xj", "SpeedButton25", "银行存取款", "m_910701", true, 0, "" },
    { "xj", "SpeedButton31", "其他收入", "m_910702", true, 0, "" },
    { "xj", "SpeedButton26", "费用开支", "m_910703", true, 0, "" },
    { "xj", "SpeedButton28", "银行存取款表", "m_910704", false, 9, "" },
    { "xj", "SpeedButton29", "其他收入报表", "m_910705", false, 9, "" },
    { "xj", "SpeedButton30", "费用开支报表", "m_910706", false, 9, "" },

    { "rep", "SpeedButton32", "采购订单报表", "m_910801", false, 9, "采购报表" },
    { "rep", "SpeedButton33", "采购入库报表", "m_910802", false, 9, "采购报表" },
    { "rep", "SpeedButton37", "采购退货报表", "m_910803", false, 9, "采购报表" },
    { "rep", "SpeedButton38", "销售订单报表", "m_910901", false, 9, "销售报表" },
    { "rep", "SpeedButton39", "销售出库报表", "m_910902", false, 9, "销售报表" },
    { "rep", "SpeedButton40", "销售退货报表", "m_910903", false, 9, "销售报表" },
    { "rep", "SpeedButton44", "销售利润报表", "m_910904", false, 9, "销售报表" },
    { "rep", "SpeedButton41", "当前库存数量", "m_920201", false, 9, "库存报表" },
    { "rep", "SpeedButton42", "当前库存金额", "m_920202", false, 9, "库存报表" },
    { "rep", "SpeedButton43", "库存历史报表", "m_920203", false, 9, "库存报表" },
    { "rep", "SpeedButton45", "库存进销存报表", "m_920204", false, 9, "库存报表" },
    { "rep", "SpeedButton46", "库存调拨报表", "m_920205", false, 9, "库存报表" },
    { "rep", "SpeedButton47", "库存盘点报表", "m_920206", false, 9, "库存报表" },
    { "rep", "SpeedButton34", "银行存取款表", "m_910704", false, 9, "款项报表" },
    { "rep", "SpeedButton35", "其他收入报表", "m_910705", false, 9, "款项报表" },
    { "rep", "SpeedButton36", "费用开支报表", "m_910706", false, 9, "款项报表" },
    { "rep", "SpeedButton48", "应付报表", "m_910605", false, 9, "款项报表" },
    { "rep", "SpeedButton49", "应收报表", "m_910606", false, 9, "款项报表" },

    { "cs", "SpeedButton50", "库存初始化", "m_920101", true, 0, "" },
    { "cs", "SpeedButton51", "账户初始", "m_920102", true, 0, "" },
    { "cs", "SpeedButton52", "供应商初始", "m_920103", true, 0, "" },
    { "cs", "SpeedButton53", "客户初始", "m_920104", true, 0, "" },

    { "zl", "SpeedButton54", "网点资料", "m_910201", true, 0, "" },
    { "zl", "SpeedButton55", "部门资料", "m_910202", true, 0, "" },
    { "zl", "SpeedButton56", "人员资料", "m_910203", true, 0, "" },
    { "zl", "SpeedButton57", "计量单位", "m_910204", true, 0, "" },
    { "zl", "SpeedButton61", "辅助属性", "m_910205", true, 0, "" },
    { "zl", "SpeedButton62", "仓库资料", "m_910206", true, 0, "" },
    { "zl", "SpeedButton63", "货品类别", "m_91020701", true, 1, "" },
    { "zl", "SpeedButton64", "品牌资料", "m_91020702", true, 1, "" },
    { "zl", "SpeedButton65", "存货核算", "m_91020703", true, 1, "" },
    { "zl", "SpeedButton66", "货品资料", "m_91020704", true, 1, "" },
    { "zl", "SpeedButton67", "区域资料", "m_910208", true, 1, "" },
    { "zl", "SpeedButton68", "供应商资料", "m_910209", true, 1, "" },
    { "zl", "SpeedButton69", "客户资料", "m_910210", true, 2, "" },
    { "zl", "SpeedButton70", "收付款账户", "m_910211", true, 2, "" },
    { "zl", "SpeedButton71", "收付款方式", "m_910212", true, 2, "" },
    { "zl", "SpeedButton72", "收支类别", "m_910213", true, 2, "" },
    { "zl", "SpeedButton73", "税率设置", "m_910214", true, 2, "" },

    { "sys", "SpeedButton74", "角色管理", "m_910103", true, 0, "" },
    { "sys", "SpeedButton75", "操作人员", "m_910104", true, 0, "" },
    { "sys", "SpeedButton76", "查看日志", "m_910107", true, 0, "" },
    { "sys", "SpeedButton77", "打印设置", "m_910106", true, 0, "" },
};

// The titled columns of text buttons and the object names of their headings.
struct ColumnHeading
{
    const char *column;
    // Object name given to the heading label, by which syncSections() finds it again to show or
    // hide it.
    const char *label;
};

// A new titled column needs an entry here as well as in kButtons. Without one its heading gets an
// empty object name and is not hidden when its last button goes.
const ColumnHeading kColumnHeadings[] = {
    { "采购报表", "lb_rep_cg" },
    { "销售报表", "lb_rep_xs" },
    { "库存报表", "lb_rep_kc" },
    { "款项报表", "lb_rep_kx" },
};

// For table strings with Chinese text, which have to be decoded as UTF-8. Keys, object names and
// item names are ASCII and go through QLatin1String instead.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Compares the contents with qstrcmp, since equal literals in two tables need not share one
// address. An unknown column gives an empty string.
QString heading_name(const char *column)
{
    for (const ColumnHeading &h : kColumnHeadings)
        if (qstrcmp(h.column, column) == 0)
            return QLatin1String(h.label);
    return QString();
}

// The picture depends on the section alone, so all picture buttons of a section look the same.
// Keys not tested here fall through to the computer icon; among the sections with picture buttons
// that is just sys.
QStyle::StandardPixmap pictureFor(const char *section)
{
    const QString s = QLatin1String(section);
    if (s == QLatin1String("cg"))
        return QStyle::SP_FileDialogNewFolder;
    if (s == QLatin1String("xs"))
        return QStyle::SP_DialogApplyButton;
    if (s == QLatin1String("ck"))
        return QStyle::SP_DriveHDIcon;
    if (s == QLatin1String("yy") || s == QLatin1String("xj"))
        return QStyle::SP_DialogSaveButton;
    if (s == QLatin1String("cs"))
        return QStyle::SP_BrowserReload;
    if (s == QLatin1String("zl"))
        return QStyle::SP_FileDialogContentsView;
    return QStyle::SP_ComputerIcon;
}

} // namespace

Tfrm_daohang::Tfrm_daohang(QWidget *owner)
    : QWidget(owner)
{
    // Set before anything else is built, so code reached from the constructor already sees the
    // panel. With two panels the later one holds the pointer.
    frm_daohang = this;
    // The comparison keeps the end of an older panel from clearing the pointer of a newer one.
    // Only the address is used, which is all that may be relied on this late in destruction.
    connect(this, &QObject::destroyed, [this] {
        if (frm_daohang == this)
            frm_daohang = nullptr;
    });
    setObjectName(QStringLiteral("frm_daohang"));
    setWindowTitle(QStringLiteral("导航"));
    // Its picture buttons are the menu's items, more than there are keys: the menu's keys reach them.
    setProperty("zq_keys_own", true);

    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(81);
    Panel1->setAttribute(Qt::WA_StyledBackground);
    // The selector names the widget, so the gradient stays on the panel and is not inherited by
    // the labels inside it. Panel2 and Panel3 do the same.
    Panel1->setStyleSheet(QStringLiteral(
        "QWidget#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #4a8fd4); }"));
    auto *Image1 = new QLabel(QStringLiteral("ZantrelQ7 进销存管理系统"), Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: bold;"));
    auto *Label1 = new QLabel(Tfrm_main::webAddress(), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(20, 0, 20, 0);
    top->addWidget(Image1);
    top->addStretch();
    top->addWidget(Label1, 0, Qt::AlignBottom);

    auto *Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAttribute(Qt::WA_StyledBackground);
    Panel2->setStyleSheet(QStringLiteral("QWidget#Panel2 { background: #fff0ca; }"));
    auto *Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(184);
    Panel3->setAttribute(Qt::WA_StyledBackground);
    Panel3->setStyleSheet(QStringLiteral(
        "QWidget#Panel3 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b5f9e, stop:1 #163a66); }"));
    auto *Image2 = new QLabel(Panel3);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedHeight(24);
    auto *left = new QVBoxLayout(Panel3);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addWidget(Image2);

    auto *sectionsArea = new QWidget(Panel2);
    // All section panels go into cell 0,0 of this grid and lie on top of one another; visibility
    // alone decides which one is seen.
    auto *stack = new QGridLayout(sectionsArea);
    stack->setContentsMargins(24, 12, 24, 12);

    for (const Section &s : kSections) {
        const QString key = QLatin1String(s.key);
        auto *bt = new QToolButton(Panel3);
        bt->setObjectName(QStringLiteral("bt_") + key);
        bt->setText(u8(s.caption));
        bt->setAutoRaise(true);
        bt->setCursor(Qt::PointingHandCursor);
        bt->setMinimumSize(184, 40);
        bt->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 16px; border: none; }"
                                         "QToolButton:hover { background: rgba(255,255,255,40); }"));
        left->addWidget(bt);
        // The key is captured by value because the local variable is gone when the click comes.
        // The handler receives the full object name, as chooseSection() strips the prefix itself.
        connect(bt, &QToolButton::clicked, this, [this, key] { chooseSection(QStringLiteral("bt_") + key); });

        auto *panel = new QWidget(sectionsArea);
        panel->setObjectName(QStringLiteral("Panel_") + key);
        auto *lb = new QLabel(panel);
        lb->setObjectName(QStringLiteral("lb_") + key);
        lb->setStyleSheet(QStringLiteral("color: #1f4e8c; font-size: 18px; font-weight: bold;"));
        auto *v = new QVBoxLayout(panel);
        v->addWidget(lb);
        v->addSpacing(16);

        // Layouts are created on first use, so a section without picture buttons, such as rep,
        // gets no empty rows. The pointers also tell the code after the loop which rows need a
        // stretch.
        QHBoxLayout *rows[3] = { nullptr, nullptr, nullptr };
        QHBoxLayout *textRow = nullptr;
        QHBoxLayout *columns = nullptr;
        QHash<QString, QVBoxLayout *> columnLayouts;
        for (const NavButton &b : kButtons) {
            if (key != QLatin1String(b.section))
                continue;
            auto *button = new QToolButton(panel);
            button->setObjectName(QLatin1String(b.name));
            button->setText(u8(b.caption));
            button->setCursor(Qt::PointingHandCursor);
            button->setAutoRaise(true);
            button->setProperty("menu_item", QLatin1String(b.item));
            const QString name = QLatin1String(b.name);
            // Passes on the name, not the action, so the lookup and the enabled test happen at the
            // time of the click.
            connect(button, &QToolButton::clicked, this, [this, name] { runButton(name); });
            if (b.picture) {
                button->setIcon(style()->standardIcon(pictureFor(b.section)));
                button->setIconSize(QSize(40, 40));
                button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                // The widest rows, in zl, hold six buttons: 6 x 96 plus 5 gaps of 18 is 666. Of
                // the 926 set in open(), 184 go to the left panel and 48 to the margins, leaving
                // at most 694, so a seventh button would not fit.
                button->setFixedSize(96, 78);
                button->setStyleSheet(
                    QStringLiteral("QToolButton { color: navy; } QToolButton:disabled { color: #9a9a9a; }"));
                if (!rows[b.row]) {
                    rows[b.row] = new QHBoxLayout;
                    rows[b.row]->setSpacing(18);
                    v->addLayout(rows[b.row]);
                }
                rows[b.row]->addWidget(button);
            } else {
                button->setFixedSize(110, 24);
                button->setStyleSheet(
                    QStringLiteral("QToolButton { color: #1f4e8c; text-decoration: underline; }"
                                   "QToolButton:disabled { color: #9a9a9a; text-decoration: none; }"));
                // Tests for a non-empty string: the first character of "" is the terminating zero.
                if (*b.column) {
                    const QString col = u8(b.column);
                    if (!columns) {
                        columns = new QHBoxLayout;
                        columns->setSpacing(24);
                        v->addLayout(columns);
                    }
                    // The first button of a column creates the layout and its heading; later ones
                    // with the same text are added below. For example SpeedButton32 creates 采购报表,
                    // and SpeedButton33 and SpeedButton37 join it.
                    if (!columnLayouts.contains(col)) {
                        auto *cv = new QVBoxLayout;
                        auto *title = new QLabel(col, panel);
                        // The name comes from kColumnHeadings, so syncSections() can find the
                        // label by the same table.
                        title->setObjectName(heading_name(b.column));
                        title->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
                        cv->addWidget(title);
                        columns->addLayout(cv);
                        columnLayouts.insert(col, cv);
                    }
                    columnLayouts[col]->addWidget(button);
                } else {
                    if (!textRow) {
                        v->addSpacing(20);
                        textRow = new QHBoxLayout;
                        v->addLayout(textRow);
                    }
                    textRow->addWidget(button);
                }
            }
        }
        // The stretches can be added only after the last button; they take up the spare width and
        // keep the buttons to the left.
        for (QHBoxLayout *r : rows)
            if (r)
                r->addStretch();
        if (textRow)
            textRow->addStretch();
        if (columns) {
            // Columns differ in length, 采购报表 having three buttons and 库存报表 six. The stretch below
            // the last button keeps the shorter ones at the top instead of spreading them over the
            // height.
            for (QVBoxLayout *cv : std::as_const(columnLayouts))
                cv->addStretch();
            columns->addStretch();
        }
        v->addStretch();
        stack->addWidget(panel, 0, 0);
        // Must agree with the starting value of m_section, also cg, because syncSections() leaves
        // the panels alone while the current section has buttons.
        panel->setVisible(key == QLatin1String("cg"));
        // Only the section on view gets its heading text here. The others are filled by
        // chooseSection() when they are first shown.
        if (key == QLatin1String("cg"))
            lb->setText(u8(s.caption));
    }
    left->addStretch();

    auto *middle = new QHBoxLayout(Panel2);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(Panel3);
    middle->addWidget(sectionsArea, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);

    // Has to come last: it looks up the buttons, headings and panels by name, and whatever does
    // not exist yet would be skipped.
    syncEnabled();
}

// Returns null when show_form() gives no panel. The class name is the key for registering, showing
// and finding the frame, so the three calls must use the same string.
Tfrm_daohang *Tfrm_daohang::open(QWidget *owner)
{
    const QString cls = QStringLiteral("Tfrm_daohang");
    // The test lets open() be called repeatedly while the class is registered once.
    if (!form_registered(cls))
        register_form<Tfrm_daohang>(cls);
    auto *panel = show_form<Tfrm_daohang>(cls, owner);
    if (!panel)
        return nullptr;
    QWidget *frame = FormRegistry::instance().subWindowOf(cls);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame)) {
        // The list of hints has no maximize button. Changing window flags hides a widget in Qt,
        // hence the show() that follows; without it the panel would vanish on opening.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        sub->show();
    } else {
        // Without an MDI frame the panel itself takes the position and size.
        frame = panel;
    }
    // Applied on each call, so opening the panel again also undoes a move or resize by the user.
    frame->setGeometry(0, 0, 926, 587);
    return panel;
}

void Tfrm_daohang::chooseSection(const QString &sectionButton)
{
    // Cuts off the three characters of "bt_": "bt_cg" becomes "cg". A name with an unknown key
    // matches no panel, and all sections end up hidden.
    const QString key = sectionButton.mid(3);
    auto *bt = findChild<QToolButton *>(sectionButton);
    // Stored so that syncSections() can tell later whether the section on view still has a shown
    // button.
    m_section = key;
    for (const Section &s : kSections) {
        const QString k = QLatin1String(s.key);
        if (auto *p = findChild<QWidget *>(QStringLiteral("Panel_") + k))
            p->setVisible(k == key);
    }
    if (auto *lb = findChild<QLabel *>(QStringLiteral("lb_") + key); lb && bt)
        lb->setText(bt->text());
}

// Returns an empty string for a name not in the table, which runButton() takes as nothing to do.
QString Tfrm_daohang::menuItemOf(const QString &buttonName)
{
    for (const NavButton &b : kButtons)
        if (buttonName == QLatin1String(b.name))
            return QLatin1String(b.item);
    return QString();
}

void Tfrm_daohang::runButton(const QString &buttonName)
{
    const QString item = menuItemOf(buttonName);
    if (!frm_main || item.isEmpty())
        return;
    // The action is asked again at the click instead of trusting the button's look, which also
    // covers calls that do not come from a click. A missing or disabled action makes this a silent
    // no-op.
    QAction *a = frm_main->menuAction(item);
    if (a && a->isEnabled())
        frm_main->menu_click(item);
}

void Tfrm_daohang::syncEnabled()
{
    // Without a main window nothing is copied or connected, and the buttons keep the state they
    // were built with. The main window must therefore exist before the panel is created.
    if (!frm_main)
        return;
    for (const NavButton &b : kButtons) {
        auto *button = findChild<QToolButton *>(QLatin1String(b.name));
        QAction *a = frm_main->menuAction(QLatin1String(b.item));
        // A button whose action the menu lacks keeps its built state; a click on it ends in
        // runButton() without effect.
        if (!button || !a)
            continue;
        auto apply = [this, button, a] {
            button->setEnabled(a->isEnabled());
            // The tooltip is there only while the button is disabled, and then shows the action's
            // status tip.
            button->setToolTip(a->isEnabled() ? QString() : a->statusTip());
            button->setStatusTip(a->statusTip());
            // True when the two disagree: button hidden but action visible, or the reverse.
            // isHidden() reports the button's own flag, whereas isVisible() would also be false
            // for a button in a section that is not on view.
            if (button->isHidden() == a->isVisible()) {
                button->setVisible(a->isVisible());
                // Runs only on a change of visibility. The action's signal also comes for changes
                // of text or enabled state, which cannot alter the set of sections.
                syncSections();
            }
        };
        apply();
        // The button as context ends the connection with the button. Each call of syncEnabled()
        // would connect again, so it is called once, from the constructor.
        connect(a, &QAction::changed, button, apply);
    }
    // Needed even if no button changed above, and it settles the view once all buttons have their
    // final state; calls made during the loop saw a mixture.
    syncSections();
}

void Tfrm_daohang::syncSections()
{
    // A heading goes with the last of its buttons.
    for (const ColumnHeading &h : kColumnHeadings) {
        bool has = false;
        for (const NavButton &b : kButtons)
            if (qstrcmp(b.column, h.column) == 0)
                if (auto *button = findChild<QToolButton *>(QLatin1String(b.name)); button && !button->isHidden())
                    has = true;
        if (auto *title = findChild<QLabel *>(QLatin1String(h.label)))
            title->setVisible(has);
    }
    QString first;
    bool currentHas = false;
    for (const Section &s : kSections) {
        const QString key = QLatin1String(s.key);
        bool has = false;
        for (const NavButton &b : kButtons)
            if (key == QLatin1String(b.section))
                if (auto *button = findChild<QToolButton *>(QLatin1String(b.name)); button && !button->isHidden())
                    has = true;
        if (auto *bt = findChild<QToolButton *>(QStringLiteral("bt_") + key))
            bt->setVisible(has);
        // Keeps the earliest section in table order as the fallback.
        if (has && first.isEmpty())
            first = key;
        // Stays false when m_section is empty, so after a time with nothing to show, the first
        // button to return brings its section into view.
        if (key == m_section)
            currentHas = has;
    }
    // A section that still has a button stays on view, even when an earlier one becomes available
    // again.
    if (currentHas)
        return;
    if (!first.isEmpty()) {
        chooseSection(QStringLiteral("bt_") + first);
        return;
    }
    // Nothing at all to offer: no section on view.
    m_section.clear();
    for (const Section &s : kSections)
        if (auto *p = findChild<QWidget *>(QStringLiteral("Panel_") + QLatin1String(s.key)))
            p->setVisible(false);
}
