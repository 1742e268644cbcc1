// 打印机设置: the printers with their state and the settings every print
// applies (PrinterChoice). Only what a print really applies is offered.
#include "report/PrinterChoice.h"

#include "platform/MessageService.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Sizes are rounded to whole millimetres: Letter, 215.9 × 279.4, reads 216 × 279. The two B5
// papers differ in size (JIS 182 × 257, ISO 176 × 250), so the ISO one is marked.
QString paperText(QPageSize::PageSizeId id)
{
    const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
    const QString name = id == QPageSize::JisB5 ? QStringLiteral("B5")
        : id == QPageSize::B5                   ? QStringLiteral("B5（ISO）")
                                                : QPageSize::key(id);
    return QStringLiteral("%1（%2 × %3 毫米）").arg(name).arg(qRound(mm.width())).arg(qRound(mm.height()));
}

// Each entry carries its value as item data, which is what the accepted handler reads back; the
// order and the texts can change freely. A current value that is not among the items selects the
// first entry, so the first one has to be the neutral choice.
QComboBox *combo(QWidget *parent, const char *name, const QList<QPair<QString, int>> &items, int current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    box->setCurrentIndex(qMax(0, box->findData(current)));
    return box;
}

} // namespace

QWidget *openPrinterSetup(QWidget *parent, const QString &installDir)
{
    PrintFailure f;
    const QList<PrinterQueue> queues = printerQueues(&f);
    // Covers both the service being down and there being no printer, so the list below has at
    // least one queue.
    if (f) {
        msg::error(parent, QStringLiteral("提示"), printerSetupFailureText(f));
        return nullptr;
    }
    const PrinterChoice kept = PrinterChoice::load(installDir);

    auto *dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dlg->setWindowTitle(QStringLiteral("打印机设置"));
    // The dialog deletes itself after closing, so the returned pointer must not be kept beyond
    // that. Deletion is deferred, and the accepted handler still finds the widgets alive.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::WindowModal);
    auto *lay = new QVBoxLayout(dlg);

    auto *listLabel = new QLabel(QStringLiteral("打印机[&J]："), dlg);
    lay->addWidget(listLabel);
    auto *list = new QTreeWidget(dlg);
    // A label's shortcut needs a buddy; this makes Alt+J move the focus to the list.
    listLabel->setBuddy(list);
    list->setObjectName(QStringLiteral("list_printers"));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels({ QStringLiteral("打印机"), QStringLiteral("状态"), QStringLiteral("说明") });
    QString defaultName;
    for (const PrinterQueue &q : queues)
        if (q.isDefault)
            defaultName = q.name;
    auto *system = new QTreeWidgetItem(list,
        { QStringLiteral("系统默认打印机"),
            defaultName.isEmpty() ? QStringLiteral("未设置") : QStringLiteral("当前为 %1").arg(defaultName) });
    // The empty string is the same value PrinterChoice uses for the system default, so the row
    // needs no special case when saving.
    system->setData(0, Qt::UserRole, QString());
    // Stays selected when no printer was chosen or when the kept one is no longer installed.
    QTreeWidgetItem *current = system;
    for (const PrinterQueue &q : queues) {
        auto *item = new QTreeWidgetItem(list, { q.name, queueStateText(q), q.message });
        item->setData(0, Qt::UserRole, q.name);
        // The red state is only a hint; such a queue can still be chosen, and resolvePrinter
        // reports its state when something is printed.
        if (!q.accepting || q.state == PrinterQueue::Stopped)
            item->setForeground(1, QColor(0xb0, 0x20, 0x20));
        if (q.name == kept.printer)
            current = item;
    }
    list->setCurrentItem(current);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    list->setMinimumSize(460, 150);
    lay->addWidget(list);

    auto *form = new QFormLayout;
    // -1 stands for an unset optional. The enum values start at 0, so it cannot collide with a
    // real paper or orientation.
    QList<QPair<QString, int>> papers { { QStringLiteral("按报表模板"), -1 } };
    for (QPageSize::PageSizeId id : offeredPapers())
        papers.append({ paperText(id), int(id) });
    auto *paper = combo(dlg, "combo_paper", papers, kept.paper ? int(*kept.paper) : -1);
    auto *orientation = combo(dlg, "combo_orientation",
        { { QStringLiteral("按报表模板"), -1 }, { QStringLiteral("纵向"), int(QPageLayout::Portrait) },
            { QStringLiteral("横向"), int(QPageLayout::Landscape) } },
        kept.orientation ? int(*kept.orientation) : -1);
    auto *copies = new QSpinBox(dlg);
    copies->setObjectName(QStringLiteral("spin_copies"));
    // The same limits PrinterChoice::load applies, so a loaded count is shown unchanged.
    copies->setRange(1, 99);
    copies->setValue(kept.copies);
    auto *duplex = combo(dlg, "combo_duplex",
        { { QStringLiteral("单面"), int(QPrinter::DuplexNone) },
            { QStringLiteral("双面（长边翻转）"), int(QPrinter::DuplexLongSide) },
            { QStringLiteral("双面（短边翻转）"), int(QPrinter::DuplexShortSide) } },
        int(kept.duplex));
    auto *color = combo(dlg, "combo_color",
        { { QStringLiteral("彩色"), int(QPrinter::Color) }, { QStringLiteral("黑白"), int(QPrinter::GrayScale) } },
        int(kept.color));
    form->addRow(QStringLiteral("纸张[&Z]："), paper);
    form->addRow(QStringLiteral("方向[&F]："), orientation);
    form->addRow(QStringLiteral("份数[&N]："), copies);
    form->addRow(QStringLiteral("双面[&M]："), duplex);
    form->addRow(QStringLiteral("颜色[&Y]："), color);
    lay->addLayout(form);

    auto *box = new QDialogButtonBox(dlg);
    QPushButton *ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btn_cancel"));
    lay->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    // A double click confirms like 确定, with the clicked row as the current one.
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, dlg, &QDialog::accept);

    // Runs after openPrinterSetup has returned, so the widget pointers and installDir are captured
    // by value. Nothing is written on 取消, because only accepted is connected.
    QObject::connect(dlg, &QDialog::accepted, dlg, [=] {
        PrinterChoice chosen;
        // Without a current row the name stays empty, which means the system default.
        if (QTreeWidgetItem *item = list->currentItem())
            chosen.printer = item->data(0, Qt::UserRole).toString();
        if (const int p = paper->currentData().toInt(); p >= 0)
            chosen.paper = QPageSize::PageSizeId(p);
        // The test has to include 0, because Portrait has the value 0.
        if (const int o = orientation->currentData().toInt(); o >= 0)
            chosen.orientation = QPageLayout::Orientation(o);
        chosen.copies = copies->value();
        chosen.duplex = QPrinter::DuplexMode(duplex->currentData().toInt());
        chosen.color = QPrinter::ColorMode(color->currentData().toInt());
        QString error;
        if (!chosen.save(installDir, &error))
            msg::error(parent, QStringLiteral("提示"), QStringLiteral("无法保存打印机设置：%1").arg(error));
    });
    list->setFocus();
    // Returns at once instead of waiting for the clerk, so the caller gets the pointer while the
    // dialog is still open.
    dlg->open();
    return dlg;
}

} // namespace report
