/*
 * Provides a modal progress box for a print job, showing the current sheet and a bar. Its cancel
 * button only records the request, which the print loop reads through Cancelled between sheets.
 */
#include "transfer/print/lists/PrintProgress.h"

#include "main/common/ProductInfo.h"
#include "platform/ui/DialogHints.h"
#include "platform/ui/WindowScript.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QString PrintProgressText(int Sheet, int Sheets)
{
    return QStringLiteral("一覧表を印刷しています  (%1 / %2 枚目)").arg(Sheet).arg(Sheets);
}

// A total below 1 becomes 1, so the range and the text never show zero sheets.
TPrintProgress::TPrintProgress(QWidget* Owner, int Sheets) : QDialog(Owner), FSheets(std::max(1, Sheets))
{
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(ProductName);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    lblProgress = new QLabel(PrintProgressText(0, FSheets), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbPrint = new QProgressBar(this);
    pbPrint->setObjectName(QStringLiteral("pbPrint"));
    pbPrint->setRange(0, FSheets);
    pbPrint->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TPrintProgress::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(lblProgress);
    Layout->addWidget(pbPrint);
    Layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    // 320 wide at least, and room for the text at its widest: the box keeps one size as the sheets
    // count up.
    const QMargins Margins = Layout->contentsMargins();
    lblProgress->setMinimumWidth(
        std::max(320 - Margins.left() - Margins.right(),
                 lblProgress->fontMetrics().horizontalAdvance(PrintProgressText(FSheets, FSheets))));
    KeepContentSize(Layout);
    ScriptWindow(this);
}

void TPrintProgress::ShowSheet(int Sheet)
{
    lblProgress->setText(PrintProgressText(Sheet, FSheets));
    // The bar counts finished sheets, so showing sheet 3 of 10 sets it to 2.
    pbPrint->setValue(std::clamp(Sheet - 1, 0, FSheets));
}

// Overridden so that cancel leaves the box open for the job to close. Disabling the button keeps a
// second click from doing anything.
void TPrintProgress::reject()
{
    FCancelled = true;
    btnCancel->setEnabled(false);
}
