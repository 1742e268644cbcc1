/*
 * Supplies the window settings, header text handling, query list factory and account lookup that
 * cash document editors plug into the document layer; it keeps no state and works on the editor
 * and boxes handed in.
 */
#include "settlement/family/CashDocRules.h"

#include "core/DataModules.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "documents/DocumentEditor.h"
#include "platform/TextLimits.h"
#include "settlement/family/CashQueryList.h"

#include <QLineEdit>

namespace cash_doc {

EditorRules rules(bool lines)
{
    EditorRules r;
    r.size = lines ? QSize(900, 560) : QSize(760, 300);
    r.rights = RightsPass::DenyOnly;
    r.approval = ApprovalPolicy::RefuseWhenDirty;
    r.comboMinWidth = 150;
    // The total goes under column 2, where the category editor's Enter path has the amount.
    // Without lines the default footers stay.
    if (lines)
        r.footers = { 2 };
    r.commands.excel = lines;
    r.commands.excelSeparated = false;
    r.commands.columns = false;
    r.commands.printMenuSeparated = false;
    r.commands.lineMenu = false;
    r.readOnlyColour = QStringLiteral("#f0f0f0");
    r.plainHeader = true;
    return r;
}

void limitText(QLineEdit *fpNo, QLineEdit *memo, const QString &header)
{
    const QHash<QString, int> sizes = db::text_column_sizes(DM->adoc_main, header);
    textlimit::limit(fpNo, sizes.value(QStringLiteral("fp_no")), QStringLiteral("发票号码"));
    textlimit::limit(memo, sizes.value(QStringLiteral("zhaiyao")), QStringLiteral("摘要"));
}

void clearHeader(DocumentEditor *editor, QLineEdit *fpNo)
{
    for (QLineEdit *e : { fpNo, editor->Edit_zhaiyao, editor->Edit_shid, editor->Edit_shrq })
        e->clear();
}

std::function<QDialog *()> queryList(DocumentEditor *editor, const CashListDesc &list)
{
    // The editor is held as a bare pointer and must outlive the returned function, while list is
    // copied, so the caller's description may go away earlier. The number is put into edit_dh
    // before the show is started.
    return [editor, list]() -> QDialog * {
        return new CashQueryList(list, editor, [editor](const QString &dh) {
            editor->edit_dh->setText(dh);
            editor->Action_showExecute();
        });
    };
}

QString accountId(const QString &name)
{
    return DocumentEditor::idOf(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), name);
}

} // namespace cash_doc
