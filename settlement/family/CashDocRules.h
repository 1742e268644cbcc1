#pragma once

#include "documents/DocumentDesc.h"
#include "settlement/family/CashDocDesc.h"

#include <functional>

class DocumentEditor;
class QDialog;
class QLineEdit;

// What the bank editor (on DocumentEditor) and the income and expense
// editors (on LineDocumentEditor) share besides the document layer.
namespace cash_doc {

// Their window rules: a missing right only disables, approval refuses a
// changed document, no period guard, no 列设置 and no line pop-up (the
// grid offers the print menu), 导出 beside 打印 where there are lines.
EditorRules rules(bool lines);

// 发票号码 and 摘要 take no more than the header table stores.
void limitText(QLineEdit *fpNo, QLineEdit *memo, const QString &header);

// A new document: nothing of the one shown before is carried over.
void clearHeader(DocumentEditor *editor, QLineEdit *fpNo);

// 查询: the cash query list, handing the chosen number to the editor.
std::function<QDialog *()> queryList(DocumentEditor *editor, const CashListDesc &list);

// The autoid of an account by name, "0" when none.
QString accountId(const QString &name);

} // namespace cash_doc
