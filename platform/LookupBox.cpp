#include "platform/LookupBox.h"

#include "common/ChineseText.h"
#include "platform/BoxLabel.h"
#include "platform/MessageService.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class LookupFilter : public QObject
{
public:
    LookupFilter(QComboBox *box, lookup::Leaving leaving) : QObject(box), m_box(box), m_leaving(leaving)
    {
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_selecting) {
                m_key.clear();
                m_typed = false;
            }
        });
        if (QLineEdit *line = box->lineEdit()) // pasted text is typed too
            QObject::connect(line, &QLineEdit::textEdited, this, [this] { m_typed = true; });
        watchItems();
    }

    // A box given another model (setModel) is watched afresh.
    void watchItems()
    {
        QAbstractItemModel *m = m_box->model();
        if (m == m_watched)
            return;
        if (m_watched)
            QObject::disconnect(m_watched, nullptr, this, nullptr);
        m_watched = m;
        m_pinyin.clear();
        const auto stale = [this] { m_pinyin.clear(); };
        QObject::connect(m, &QAbstractItemModel::rowsInserted, this, stale);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, this, stale);
        QObject::connect(m, &QAbstractItemModel::rowsMoved, this, stale);
        QObject::connect(m, &QAbstractItemModel::modelReset, this, stale);
        QObject::connect(m, &QAbstractItemModel::layoutChanged, this, stale);
        QObject::connect(m, &QAbstractItemModel::dataChanged, this, stale);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (!m_box->isEnabled() || !m_box->lineEdit() || m_box->lineEdit()->isReadOnly())
            return false;
        switch (e->type()) {
        case QEvent::FocusIn:
            m_key.clear();
            // Back after a refusal the text is still the clerk's.
            if (!m_refusing)
                m_typed = false;
            return false;
        case QEvent::FocusOut:
            if (watched == m_box)
                left(static_cast<QFocusEvent *>(e)->reason());
            return false;
        case QEvent::KeyPress:
            return key(static_cast<QKeyEvent *>(e));
        case QEvent::InputMethod: {
            auto *im = static_cast<QInputMethodEvent *>(e);
            if (im->commitString().isEmpty() || !im->preeditString().isEmpty())
                return false;
            m_key += im->commitString();
            m_typed = true;
            search();
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool key(QKeyEvent *k)
    {
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
            m_typed = true;
        if (k->key() == Qt::Key_Backspace) {
            if (!m_key.isEmpty())
                m_key.chop(1);
            if (m_key.isEmpty())
                clear();
            else
                search();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            m_key.clear();
            clear();
            return true;
        }
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString t = k->text();
        if (t.isEmpty() || !t.at(0).isPrint())
            return false;
        m_key += t;
        m_typed = true;
        search();
        return true;
    }

    // The box left: a typed text that is none of the items is refused once
    // the focus change is over (a message box shown from within it would
    // take the focus the change is giving). A pop-up list or another window
    // taking the focus is no leaving.
    void left(Qt::FocusReason reason)
    {
        if (m_leaving != lookup::Leaving::Refuse || m_refusing || !m_typed || reason == Qt::PopupFocusReason
            || reason == Qt::ActiveWindowFocusReason || lookup::holdsItem(m_box))
            return;
        m_refusing = true;
        QPointer<LookupFilter> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->refuse();
        });
    }

    void refuse()
    {
        QComboBox *box = m_box;
        // A window closed meanwhile (Esc) takes nothing.
        if (!box->isVisible() || lookup::holdsItem(box)) {
            m_refusing = false;
            return;
        }
        QString caption = box_label::of(box);
        if (caption.isEmpty())
            caption = box->toolTip();
        msg::information(box->window(), QStringLiteral("提示"), lookup::refusal(caption, box->currentText()));
        if (box->isVisible()) {
            box->setFocus(Qt::OtherFocusReason);
            box->lineEdit()->selectAll();
        }
        m_refusing = false;
    }

    void clear()
    {
        const bool had = !m_box->currentText().isEmpty();
        m_selecting = true;
        m_box->setCurrentIndex(-1);
        m_box->setEditText(QString());
        m_selecting = false;
        if (had)
            emit m_box->lineEdit()->textEdited(QString());
    }

    // The items' pinyin codes, made once per list: the search initials of
    // every Han character (`search_initials`) and the stored quick-search
    // code (`pinyin_initials`), which reads some characters of several
    // readings otherwise (长 "c" there, "z" here); a key finds either.
    const QList<QStringList> &pinyin()
    {
        watchItems();
        if (m_pinyin.size() != m_box->count()) {
            m_pinyin.clear();
            m_pinyin.reserve(m_box->count());
            for (int i = 0; i < m_box->count(); ++i) {
                const QString text = m_box->itemText(i);
                QStringList codes{search_initials(text)};
                if (const QString stored = pinyin_initials(text); stored != codes.first())
                    codes << stored;
                m_pinyin << codes;
            }
        }
        return m_pinyin;
    }

    // The first item the key finds: its text starts with the key, else its
    // record code does (letters in either case), else its text contains
    // the key, else its pinyin code starts with or contains the key
    // (letters in either case); -1 when none does.
    int find()
    {
        for (int i = 0; i < m_box->count(); ++i)
            if (m_box->itemText(i).startsWith(m_key))
                return i;
        for (int i = 0; i < m_box->count(); ++i)
            if (const QString code = m_box->itemData(i, lookup::CodeRole).toString();
                !code.isEmpty() && code.startsWith(m_key, Qt::CaseInsensitive))
                return i;
        for (int i = 0; i < m_box->count(); ++i)
            if (m_box->itemText(i).contains(m_key))
                return i;
        const QString key = m_key.toLower();
        const QList<QStringList> &codes = pinyin();
        for (int i = 0; i < codes.size(); ++i)
            for (const QString &code : codes.at(i))
                if (code.startsWith(key))
                    return i;
        for (int i = 0; i < codes.size(); ++i)
            for (const QString &code : codes.at(i))
                if (code.contains(key))
                    return i;
        return -1;
    }

    void search()
    {
        const int found = find();
        const QString before = m_box->currentText();
        m_selecting = true;
        if (found < 0) {
            m_box->setCurrentIndex(-1);
            m_box->setEditText(m_key);
        } else {
            m_box->setCurrentIndex(found);
            const QString text = m_box->itemText(found);
            if (m_box->currentText() != text)
                m_box->setEditText(text);
            // The part after the key is selected; an item found by its
            // pinyin code is selected whole.
            const int at = int(text.indexOf(m_key));
            const int end = at < 0 ? 0 : at + int(m_key.size());
            m_box->lineEdit()->setSelection(int(text.size()), end - int(text.size()));
        }
        m_selecting = false;
        // The window hears of the change as of any typing into the box.
        if (m_box->currentText() != before)
            emit m_box->lineEdit()->textEdited(m_box->currentText());
    }

    QComboBox *m_box;
    lookup::Leaving m_leaving;
    QString m_key;
    bool m_selecting = false;
    bool m_typed = false;    // typed into since the box was arrived in
    bool m_refusing = false; // a refusal is on its way or shown
    QAbstractItemModel *m_watched = nullptr;
    QList<QStringList> m_pinyin;
};

} // namespace

namespace lookup {

void attach(QComboBox *box, Leaving leaving)
{
    if (box->property("zq_lookup").toBool())
        return;
    box->setProperty("zq_lookup", true);
    auto *f = new LookupFilter(box, leaving);
    box->installEventFilter(f);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(f);
}

void attachCondition(QComboBox *box)
{
    box->setProperty("zq_condition", true);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The inline completion would turn a typed part of a name into the
    // first item that starts with it, so the condition would name one record.
    box->setCompleter(nullptr);
}

int pickedItem(const QComboBox *box)
{
    const QString text = box->currentText();
    return text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace lookup

namespace lookup {

bool holdsItem(const QComboBox *box)
{
    const QString text = box->currentText();
    return text.isEmpty() || box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

QString refusal(const QString &caption, const QString &typed)
{
    return QStringLiteral("%1“%2”不在列表中，请输入编码、名称的一部分或拼音首字母，从列表中选择！")
        .arg(caption.isEmpty() ? QStringLiteral("列表") : caption, typed.trimmed());
}

} // namespace lookup
