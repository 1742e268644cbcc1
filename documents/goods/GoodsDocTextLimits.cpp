// Text limits of the goods-document editors: the header boxes and the line
// cells take no more than the header and line tables store, and a save
// refuses longer text (from a source document, say) before anything is
// written, naming the field and its limit.
#include "documents/goods/GoodsDocEditor.h"

#include "core/DataModules.h"
#include "database/ColumnSizes.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/TextLimits.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {

struct HeaderBox
{
    QLineEdit *box;
    const char *column;
};

// The caption of the label beside a box, else the column's name.
QString caption_of(QLineEdit *box, const QString &column)
{
    if (QWidget *p = box->parentWidget())
        if (auto *grid = p->layout())
            for (int i = 0; i < grid->count() - 1; ++i)
                if (grid->itemAt(i + 1)->widget() == box)
                    if (auto *l = qobject_cast<QLabel *>(grid->itemAt(i)->widget()))
                        return l->text();
    return column;
}

} // namespace

void GoodsDocEditor::limitTextInput()
{
    db::Connection &c = DM->adoc_main;
    const QHash<QString, int> head = db::text_column_sizes(c, m_desc.header());
    const HeaderBox boxes[] = { { edit_lxr, "lxr" }, { edit_tel, "tel" }, { edit_fp_no, "fp_no" },
        { edit_jh_dz, "jh_dz" }, { Edit_zhaiyao, "zhaiyao" } };
    for (const HeaderBox &b : boxes)
        if (b.box)
            textlimit::limit(b.box, head.value(QLatin1String(b.column)), caption_of(b.box, QLatin1String(b.column)));
    DBGridEh1->setTextLimits(db::text_column_sizes(c, m_desc.lines()));
}

bool GoodsDocEditor::textsFit()
{
    db::Connection &c = DM->adoc_main;
    const QHash<QString, int> head = db::text_column_sizes(c, m_desc.header());
    const HeaderBox boxes[] = { { edit_lxr, "lxr" }, { edit_tel, "tel" }, { edit_fp_no, "fp_no" },
        { edit_jh_dz, "jh_dz" }, { Edit_zhaiyao, "zhaiyao" } };
    for (const HeaderBox &b : boxes) {
        if (!b.box)
            continue;
        const int max = head.value(QLatin1String(b.column));
        if (max > 0 && b.box->text().size() > max) {
            Panel_err->setText(textlimit::refusal(caption_of(b.box, QLatin1String(b.column)), max));
            b.box->setFocus();
            return false;
        }
    }
    for (int col = 0; col < DBGridEh1->columnCount(); ++col) {
        const int max = DBGridEh1->textLimit(col);
        if (max <= 0)
            continue;
        const QString field = DBGridEh1->columnFieldName(col);
        for (int r = 0; r < m_lines->rowCount(); ++r) {
            if (m_lines->value(r, field).toString().size() <= max)
                continue;
            m_lines->setCurrentRow(r);
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(r, col));
            Panel_err->setText(textlimit::refusal(DataGrid::stripSortMark(DBGridEh1->columnTitle(col)), max));
            return false;
        }
    }
    return true;
}
