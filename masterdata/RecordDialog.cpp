/*
 * Turns a table of field descriptions into an edit window, loads one row into it by autoid and
 * writes the row back. The widgets are kept by column name, and reading, filling, checking and
 * saving all walk the same field table and reach the widget through it. openRecord sets the id and
 * the version that a later save hands to md::saveRecord, so the two must always change together.
 * Look-up boxes show names on screen and are turned into ids only at the save.
 */
#include "masterdata/RecordDialog.h"

#include "common/ChineseText.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/FocusPlaces.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"
#include "database/ColumnSizes.h"
#include "database/RecordVersion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QColor kRequiredTint(0xFC, 0xDA, 0x9A);

// A date box that can be empty: its lowest date stands for "no date".
const QDate kNoDate(1900, 1, 1);

} // namespace

// Only stores the description. The widgets wait for build(), because createPages is virtual and a
// call from this constructor would reach the base version, not the member's.
RecordDialog::RecordDialog(const RecordDialogDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window), m_desc(desc)
{
    setWindowTitle(desc.caption);
    // A dialog belongs to the list that opened it and goes with it.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
}

void RecordDialog::createPages(QWidget *firstPage)
{
    // Two columns of boxes; members place a field in column 1 by its page.
    auto *cols = new QHBoxLayout;
    // The cast needs firstPage to carry a QVBoxLayout already; build() creates one on the dialog
    // just before it calls this.
    static_cast<QVBoxLayout *>(firstPage->layout())->addLayout(cols);
    for (int page = 0; page < 2; ++page) {
        auto *form = new QFormLayout;
        cols->addLayout(form);
        setPageLayout(page, form);
    }
}

void RecordDialog::build()
{
    // Both the member's constructor and openRecord call build(); without the guard the second call
    // would create all the boxes again.
    if (m_built)
        return;
    m_built = true;
    auto *outer = new QVBoxLayout(this);
    createPages(this);
    for (const EditField &f : m_desc.fields) {
        QWidget *w = nullptr;
        switch (f.kind) {
        case EditKind::Text:
        case EditKind::Number: {
            auto *e = new QLineEdit(this);
            if (f.kind == EditKind::Number)
                e->setValidator(new QDoubleValidator(e));
            e->setReadOnly(f.readOnly);
            w = e;
            break;
        }
        case EditKind::Date: {
            auto *d = new DateEdit(this);
            d->setMinimumDate(kNoDate);
            // Qt shows this text when the date equals the minimum. It is a blank and not an empty
            // string, because an empty one switches the feature off.
            d->setSpecialValueText(QStringLiteral(" "));
            w = d;
            break;
        }
        case EditKind::Choice:
        case EditKind::Lookup: {
            auto *b = new QComboBox(this);
            b->setEditable(true);
            // Typed text must not become a list item when Enter is pressed; the items stay those
            // given by the field table or the list statement.
            b->setInsertPolicy(QComboBox::NoInsert);
            b->addItems(f.items);
            b->setMinimumWidth(200);
            // A record is found by its code, a part of its name or its pinyin
            // code, and a text naming none is refused where it is typed;
            // Enter still moves on: the typed key has selected the item.
            if (f.kind == EditKind::Lookup)
                md::attachFindNext(b);
            w = b;
            break;
        }
        case EditKind::Check:
            w = new QCheckBox(f.label, this);
            break;
        }
        w->setObjectName(f.objectName);
        if (f.required || f.grey) {
            QPalette p = w->palette();
            // The required tint wins when a field is both required and grey.
            p.setColor(QPalette::Base, f.required ? kRequiredTint : QColor(0xE0, 0xE0, 0xE0));
            w->setPalette(p);
        }
        QFormLayout *form = pageLayout(f.page);
        // A check box carries its own label, so the label cell of its row stays blank.
        if (f.kind == EditKind::Check)
            form->addRow(QString(), w);
        else
            form->addRow(f.label, w);
        // The column is the key, so a column may appear only once in a field table: a second entry
        // would replace the first widget here and leave it unread.
        m_widgets.insert(f.column, w);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // BitBtn3 stays null in a dialog without addText, so code using it has to test it.
    if (!m_desc.addText.isEmpty()) {
        BitBtn3 = new QPushButton(m_desc.addText, this);
        BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
        buttons->addWidget(BitBtn3);
        connect(BitBtn3, &QPushButton::clicked, this, [this] { Action_okExecute(true); });
    }
    BitBtn1 = new QPushButton(m_desc.okText, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true); // Enter in the last box presses it (EnterMovesFocus)
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);
    // The lambda fixes addMode; connected directly, the button's checked flag would arrive as that
    // argument.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Action_okExecute(false); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    new EnterMovesFocus(this);
}

// The casts have no run-time check and rely on build() having made the widget for the same kind.
// Choice and Lookup give the visible text, so a look-up yields a name here and not an id.
QString RecordDialog::widgetText(const EditField &f) const
{
    QWidget *w = m_widgets.value(f.column);
    switch (f.kind) {
    case EditKind::Text:
    case EditKind::Number:
        return static_cast<QLineEdit *>(w)->text();
    case EditKind::Date: {
        auto *d = static_cast<DateEdit *>(w);
        // The lowest date reads back as empty text and is then saved as null, so 1900-01-01 itself
        // cannot be stored as a date.
        return d->date() == kNoDate ? QString() : d->isoText();
    }
    case EditKind::Check:
        return static_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return static_cast<QComboBox *>(w)->currentText();
    }
}

void RecordDialog::setWidgetText(const EditField &f, const QString &text)
{
    QWidget *w = m_widgets.value(f.column);
    switch (f.kind) {
    case EditKind::Text:
    case EditKind::Number:
        textlimit::setText(static_cast<QLineEdit *>(w), text); // a longer stored text is refused at the save, not cut
        break;
    case EditKind::Date: {
        auto *d = static_cast<DateEdit *>(w);
        // Text that is no date is treated like an empty one; otherwise the box would keep the date
        // of the record shown before.
        if (text.isEmpty() || !d->setIsoText(text))
            d->setDate(kNoDate);
        break;
    }
    case EditKind::Check:
        static_cast<QCheckBox *>(w)->setChecked(text == QStringLiteral("1"));
        break;
    default: {
        auto *b = static_cast<QComboBox *>(w);
        // findText gives -1 for text outside the list, which clears the selection. The text is
        // then set on its own, so a stored value that is no longer offered still shows.
        b->setCurrentIndex(b->findText(text));
        textlimit::setText(b, text);
        break;
    }
    }
}

// Gives what is on screen: a name for a look-up box, "1" or "0" for a check box, and empty text
// for a column the dialog does not have.
QString RecordDialog::fieldText(const QString &column) const
{
    for (const EditField &f : m_desc.fields)
        if (f.column == column)
            return widgetText(f);
    return QString();
}

void RecordDialog::setFieldText(const QString &column, const QString &text)
{
    for (const EditField &f : m_desc.fields)
        if (f.column == column)
            setWidgetText(f, text);
}

// Runs at each opening, so the lists follow records added meanwhile. It has to come before the
// values are set, because setWidgetText searches the items.
void RecordDialog::fillLookups()
{
    for (const EditField &f : m_desc.fields) {
        if (f.kind != EditKind::Lookup || f.itemsSql.isEmpty())
            continue;
        auto *b = static_cast<QComboBox *>(m_widgets.value(f.column));
        fill_combo(b, f.itemsSql);
    }
}

void RecordDialog::limitTextBoxes()
{
    if (m_limited)
        return;
    m_limited = true;
    m_sizes = db::text_column_sizes(DM->adoc_main, m_desc.table);
    for (const EditField &f : m_desc.fields) {
        // The sizes are kept under lower-case column names, hence toLower here and in the other
        // look-ups. A column that is not in the table gives 0.
        const int max = m_sizes.value(f.column.toLower());
        if (f.kind == EditKind::Text)
            textlimit::limit(static_cast<QLineEdit *>(m_widgets.value(f.column)), max, f.label);
        else if (f.kind == EditKind::Choice)
            textlimit::limit(static_cast<QComboBox *>(m_widgets.value(f.column)), max, f.label);
    }
}

// With a column size of 4, six initials are cut to the first four. A size of 0 means the size is
// not known, and the code stays whole.
QString RecordDialog::generatedCode(const QString &column, const QString &name) const
{
    // A proposal of the system, not the operator's input: it takes what the column holds.
    const int max = m_sizes.value(column.toLower());
    const QString code = pinyin_initials(name);
    return max > 0 ? code.left(max) : code;
}

// Works on the values about to be written, not on the boxes, so texts added by beforeWrite are
// tested too. The first text that does not fit stops the save and takes the focus if it has a box.
bool RecordDialog::textsFit(const md::Values &values)
{
    for (const auto &v : values) {
        // Numbers, ids and nulls are passed over. Dates travel as strings and therefore do go
        // through the check.
        if (v.second.typeId() != QMetaType::QString)
            continue;
        QString field = v.first;
        for (const EditField &f : m_desc.fields)
            if (f.column.compare(v.first, Qt::CaseInsensitive) == 0)
                field = f.label;
        if (!textlimit::fits(this, field, v.second.toString(), m_sizes.value(v.first.toLower()))) {
            if (QWidget *w = m_widgets.value(v.first))
                w->setFocus();
            return false;
        }
    }
    return true;
}

void RecordDialog::openRecord(const QString &id)
{
    build();
    // The id "0" stands for a new record throughout this class, and an empty id is treated the
    // same way.
    m_id = id.isEmpty() ? QStringLiteral("0") : id;
    run_action(this, [this] {
        limitTextBoxes();
        fillLookups();
        // The version first: a change stored while the record is read makes
        // the next save refuse, never pass over what the dialog does not show.
        if (m_desc.stockValues)
            charge_marked_months();
        m_version = db::read_version(DM->adoc_main, m_desc.table, m_id);
        db::Dataset &q = DM->adoq_pub;
        q.close();
        q.open(QStringLiteral("select * from ") + m_desc.table + QStringLiteral(" where autoid=?"), {m_id.toLongLong()});
        m_row.clear();
        if (!q.isEmpty()) {
            // Keys are lower case so that a column is found however the engine spells its name.
            for (const QString &name : q.fieldNames())
                m_row.insert(name.toLower(), q.field(name));
        } else {
            // The asked record does not exist, so the dialog turns into an empty one for a new
            // record and the defaults below apply.
            m_id = QStringLiteral("0");
        }
        // The dataset is shared. It is released before the look-up queries below, which need only
        // the copy in m_row.
        q.close();
        const bool isNew = m_id == QStringLiteral("0");
        for (const EditField &f : m_desc.fields) {
            const QString stored = md::text(m_row.value(f.column.toLower()));
            QString shown = stored;
            if (f.kind == EditKind::Lookup) {
                // With showByValue a stored 7 runs showSql with 7; without it showSql gets the id
                // of the record itself and finds the related name from there.
                const QString key = f.showByValue ? md::idOrZero(stored) : m_id;
                shown = query_value(f.showSql, {key.toLongLong()});
            } else if (f.kind == EditKind::Check && isNew) {
                shown = f.checkedForNew ? QStringLiteral("1") : QStringLiteral("0");
            } else if (isNew && !f.defaultValue.isEmpty()) {
                shown = f.defaultValue;
            }
            setWidgetText(f, shown);
        }
    });
    recordOpened();
}

// The look-up lists are not filled again. The save passes false for keepChoices, so choice boxes
// go back to their default as well.
void RecordDialog::startNew(bool keepChoices)
{
    // The next record starts blank; look-up boxes and check boxes keep what
    // they show so a series of similar records is quick to enter.
    m_id = QStringLiteral("0");
    // No stored row stands behind the dialog now, so the version of the record just saved must not
    // go along with the next one.
    m_version = -1;
    m_row.clear();
    for (const EditField &f : m_desc.fields) {
        if (f.kind == EditKind::Lookup || f.kind == EditKind::Check)
            continue;
        if (f.kind == EditKind::Choice && keepChoices)
            continue;
        setWidgetText(f, f.defaultValue);
    }
    recordOpened();
}

// The work runs in a lambda, so each return inside it ends only the lambda. The flags saved and
// stale carry the outcome out, and the steps after run_action act on them.
bool RecordDialog::Action_okExecute(bool addMode)
{
    bool saved = false;
    QString stale; // the record to show again after a refused save
    run_action(this, [&] {
        QHash<QString, QString> value;
        for (const EditField &f : m_desc.fields) {
            QString t = widgetText(f);
            if (f.kind == EditKind::Lookup) {
                // The typed name becomes an id. A name matching nothing gives "0" with
                // zeroWhenNone, and otherwise empty text that is written as null.
                t = query_value(f.resolveSql, {t});
                if (f.zeroWhenNone && t.isEmpty())
                    t = QStringLiteral("0");
            }
            value.insert(f.column, t);
        }
        const QString name = value.value(m_desc.nameColumn);
        // The order of checkOrder decides which refusal the operator sees first, whatever the
        // order of the boxes on screen.
        for (const QString &column : m_desc.checkOrder) {
            for (const EditField &f : m_desc.fields) {
                if (f.column != column)
                    continue;
                const QString v = value.value(column);
                bool refused = v.trimmed().isEmpty() || (f.zeroWhenNone && v == QStringLiteral("0"));
                // A list of allowed values replaces the empty test altogether: only membership
                // counts, so even empty text passes if it is listed.
                if (!f.allowed.isEmpty())
                    refused = !f.allowed.contains(v);
                if (refused) {
                    msg::information(this, QStringLiteral("提示"), f.refusal);
                    focus_places::atFault(m_widgets.value(f.column));
                    return;
                }
            }
            // Codes made from the name right after the check they follow, so
            // a later refusal already shows them.
            for (const EditField &g : m_desc.fields) {
                // Both the value and the box are updated, so when the code column is itself
                // checked later in checkOrder, the generated code is what gets tested.
                if (g.generateAfter == column && value.value(g.column).trimmed().isEmpty()) {
                    value[g.column] = generatedCode(g.column, name);
                    setWidgetText(g, value[g.column]);
                }
            }
        }
        // A field that waits for a column missing from checkOrder was not reached by the loop
        // above and gets its code here.
        for (const EditField &g : m_desc.fields) {
            if (!g.generateAfter.isEmpty() && !m_desc.checkOrder.contains(g.generateAfter)
                && value.value(g.column).trimmed().isEmpty()) {
                value[g.column] = generatedCode(g.column, name);
                setWidgetText(g, value[g.column]);
            }
        }
        md::Values values;
        for (const EditField &f : m_desc.fields) {
            if (f.readOnly)
                continue;
            const QString v = value.value(f.column);
            switch (f.kind) {
            case EditKind::Number:
                // An empty box is stored as 0.0. The C locale reads "12.5" with a point whatever
                // the system settings are.
                values.append({f.column, v.trimmed().isEmpty() ? 0.0 : QLocale::c().toDouble(v.trimmed())});
                break;
            case EditKind::Check:
                values.append({f.column, v.toInt()});
                break;
            case EditKind::Lookup:
                values.append({f.column, v.isEmpty() ? QVariant() : QVariant(v.toLongLong())});
                break;
            case EditKind::Date:
                values.append({f.column, v.isEmpty() ? QVariant() : QVariant(v)});
                break;
            default:
                values.append({f.column, v});
                break;
            }
        }
        // The member's extra values come before the size check, so that they are checked as well.
        beforeWrite(values);
        // Text the columns cannot hold is refused here, on both engines.
        if (!textsFit(values))
            return;
        try {
            // When this throws, m_id is not assigned and still names the record that was opened;
            // the stale branch below depends on that.
            m_id = md::saveRecord(m_desc.table, m_id, values, &m_version);
        } catch (const db::StaleRecord &e) {
            // Another operator changed or deleted the record: what is stored
            // is shown again (a deleted one leaves an empty dialog).
            msg::information(this, QStringLiteral("提示"), e.text());
            stale = e.deleted() ? QStringLiteral("0") : m_id;
            return;
        } catch (const db::DbError &e) {
            // A duplicate code is what the operator can mend here; any other
            // refusal is reported as what it is.
            msg::information(this, QStringLiteral("提示"),
                             e.isUniqueViolation() ? m_desc.failureText : QStringLiteral("保存失败！\n") + e.text());
            return;
        }
        msg::information(this, QStringLiteral("提示"), QStringLiteral("保存成功！"));
        saved = true;
        // From here m_row holds only the values just written, under lower-case names. Read-only
        // columns are absent until the record is opened again.
        m_row.clear();
        for (const auto &v : values)
            m_row.insert(v.first.toLower(), v.second);
        if (auto *list = form_variable<MasterListForm>(m_desc.listClass))
            list->Action_selectExecute();
    });
    // Done after run_action has returned, because openRecord starts a run_action of its own.
    if (!stale.isEmpty())
        openRecord(stale);
    if (!saved)
        return false;
    if (addMode)
        startNew(false);
    else
        close();
    return true;
}
