#include "platform/LookupBox.h"

#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class LookupFilter : public QObject
{
public:
    explicit LookupFilter(QComboBox *box) : QObject(box), m_box(box)
    {
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_selecting)
                m_key.clear();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (!m_box->isEnabled() || !m_box->lineEdit() || m_box->lineEdit()->isReadOnly())
            return false;
        switch (e->type()) {
        case QEvent::FocusIn:
            m_key.clear();
            return false;
        case QEvent::KeyPress:
            return key(static_cast<QKeyEvent *>(e));
        case QEvent::InputMethod: {
            auto *im = static_cast<QInputMethodEvent *>(e);
            if (im->commitString().isEmpty() || !im->preeditString().isEmpty())
                return false;
            m_key += im->commitString();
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
        search();
        return true;
    }

    void clear()
    {
        m_selecting = true;
        m_box->setCurrentIndex(-1);
        m_box->setEditText(QString());
        m_selecting = false;
    }

    void search()
    {
        int found = -1;
        for (int i = 0; i < m_box->count() && found < 0; ++i)
            if (m_box->itemText(i).startsWith(m_key))
                found = i;
        for (int i = 0; i < m_box->count() && found < 0; ++i)
            if (m_box->itemText(i).contains(m_key))
                found = i;
        m_selecting = true;
        if (found < 0) {
            m_box->setCurrentIndex(-1);
            m_box->setEditText(m_key);
        } else {
            m_box->setCurrentIndex(found);
            const QString text = m_box->itemText(found);
            if (m_box->currentText() != text)
                m_box->setEditText(text);
            const int end = int(text.indexOf(m_key) + m_key.size());
            m_box->lineEdit()->setSelection(int(text.size()), end - int(text.size()));
        }
        m_selecting = false;
    }

    QComboBox *m_box;
    QString m_key;
    bool m_selecting = false;
};

} // namespace

namespace lookup {

void attach(QComboBox *box)
{
    if (box->property("zq_lookup").toBool())
        return;
    box->setProperty("zq_lookup", true);
    auto *f = new LookupFilter(box);
    box->installEventFilter(f);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(f);
}

} // namespace lookup
