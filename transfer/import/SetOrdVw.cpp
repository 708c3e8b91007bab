/*
 * A fixed-size dialog that shows up to nine texts, one per row of a read-only grid whose first
 * column numbers the rows 1 to 9. The constructor builds the grid and a close button that accepts
 * the dialog. SetPieces then writes the texts into the second column, so it must come after
 * construction, and it can be called again to replace them.
 */
#include "transfer/import/SetOrdVw.h"

#include "main/common/CommonForms.h"
#include "main/common/HelpContext.h"
#include "platform/ui/WindowScript.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TSetOrderView::TSetOrderView(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("SetOrderView"));
    setWindowTitle(QStringLiteral("セットした内容"));
    SetHelpContext(this, 55);
    sgOrder = new QTableWidget(9, 2, this);
    sgOrder->setObjectName(QStringLiteral("sgOrder"));
    sgOrder->horizontalHeader()->hide();
    sgOrder->verticalHeader()->hide();
    sgOrder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgOrder->setColumnWidth(0, ScaleByDpi(24, true));
    sgOrder->setColumnWidth(1, ScaleByDpi(315, true));
    const int RowHeight = fontMetrics().height() + 4;
    for (int Row = 0; Row < 9; ++Row) {
        sgOrder->setRowHeight(Row, RowHeight);
        // A field width of 2 right-aligns each number with a space, so row 1 shows as " 1" and
        // lines up with row 9.
        sgOrder->setItem(Row, 0, new QTableWidgetItem(QStringLiteral("%1").arg(Row + 1, 2)));
        sgOrder->setItem(Row, 1, new QTableWidgetItem);
    }
    // The grid is sized to its two columns and nine rows plus four pixels of frame, so all nine
    // rows show at once.
    sgOrder->setFixedSize(sgOrder->columnWidth(0) + sgOrder->columnWidth(1) + 4, RowHeight * 9 + 4);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(sgOrder);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnClose);
    Layout->addLayout(Buttons);
    // SetFixedSize makes the dialog take the size its layout asks for and keeps the user from
    // resizing it.
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ScriptWindow(this);
}

void TSetOrderView::SetPieces(const QStringList& Texts)
{
    // QStringList::value gives an empty string past the list's end, so fewer than nine texts blank
    // the rows below them, and texts past the ninth are dropped.
    for (int Row = 0; Row < 9; ++Row)
        sgOrder->item(Row, 1)->setText(Texts.value(Row));
}
