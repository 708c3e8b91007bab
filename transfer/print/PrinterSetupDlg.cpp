/*
 * Runs a modal dialog for choosing a printer, paper, orientation and copy count, starting from a
 * TPrinterSelection. The constructor fills the printer box from PrinterDevices(). FillPapers then
 * fills the paper box from the chosen printer's caps, and refills it each time the printer
 * changes, keeping the current paper when the new printer offers an equivalent one. Selection
 * reads the widgets back into a TPrinterSelection. RunPrinterSetup writes that selection into the
 * caller's only on OK, and shows an OK/Cancel message box instead of the dialog when message boxes
 * are scripted with no answers set.
 */
#include "transfer/print/PrinterSetupDlg.h"

#include "platform/msg/MessageBoxFlags.h"
#include "platform/print/Printing.h"
#include "platform/ui/DialogHints.h"
#include "platform/ui/FieldKinds.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowScript.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString SetupCaption = QStringLiteral("プリンターの設定");

} // namespace

TPrinterSetupDialog::TPrinterSetupDialog(const TPrinterSelection& Start, QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("PrinterSetup"));
    setWindowTitle(SetupCaption);
    auto* Form = new QFormLayout;
    cbxPrinter = new QComboBox(this);
    cbxPrinter->setObjectName(QStringLiteral("cbxPrinter"));
    cbxPrinter->addItems(PrinterDevices().Names());
    cbxPrinter->setMinimumWidth(280);
    const int Named = cbxPrinter->findText(Start.Name);
    // A name not in the list falls to the default printer. If the default is not listed either,
    // findText gives -1 and qMax turns it into index 0, the first printer.
    cbxPrinter->setCurrentIndex(Named >= 0 ? Named : qMax(0, cbxPrinter->findText(PrinterDevices().DefaultName())));
    cbxPaper = new QComboBox(this);
    cbxPaper->setObjectName(QStringLiteral("cbxPaper"));
    cbxOrientation = new QComboBox(this);
    cbxOrientation->setObjectName(QStringLiteral("cbxOrientation"));
    cbxOrientation->addItems({QStringLiteral("縦"), QStringLiteral("横")});
    // Index 0 is portrait and 1 landscape; Selection reads index 1 as landscape, so the two places
    // must stay in step.
    cbxOrientation->setCurrentIndex(Start.Landscape ? 1 : 0);
    // A starting count of 0 shows as 1, and one above MaxPrintCopies shows as MaxPrintCopies.
    edtCopies = new QLineEdit(QString::number(qBound(1, Start.Copies, MaxPrintCopies)), this);
    edtCopies->setObjectName(QStringLiteral("edtCopies"));
    edtCopies->setValidator(new QIntValidator(1, MaxPrintCopies, edtCopies));
    MakeField(edtCopies, TFieldKind::Digits, 3);
    edtCopies->setMaximumWidth(60);
    Form->addRow(QStringLiteral("プリンター名："), cbxPrinter);
    Form->addRow(QStringLiteral("用紙サイズ："), cbxPaper);
    Form->addRow(QStringLiteral("印刷方向："), cbxOrientation);
    Form->addRow(QStringLiteral("印刷部数："), edtCopies);

    auto* Buttons = new QDialogButtonBox(this);
    btnOk = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = Buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);
    KeepContentSize(Layout);

    // The first fill uses Start.Paper. The signal is connected only after cbxPaper exists and this
    // fill has run, so setting the printer index above triggers no refill.
    FillPapers(Start.Paper);
    // At signal time cbxPaper still holds the old printer's list, so Selection().Paper is the
    // paper chosen before the switch.
    connect(cbxPrinter, &QComboBox::currentIndexChanged, this, [this] { FillPapers(Selection().Paper); });
    ScriptWindow(this);
}

void TPrinterSetupDialog::FillPapers(const QPageSize& Paper)
{
    // Kept starts at 0, so a paper the new printer lacks gives way to its first paper. For
    // example, A4 against the papers [Letter, A4] selects index 1.
    const QList<QPageSize::PageSizeId> Papers = PrinterDevices().Caps(cbxPrinter->currentText()).Papers;
    cbxPaper->clear();
    int Kept = 0;
    for (int I = 0; I < Papers.size(); ++I) {
        cbxPaper->addItem(QPageSize::name(Papers[I]), static_cast<int>(Papers[I]));
        if (QPageSize(Papers[I]).isEquivalentTo(Paper))
            Kept = I;
    }
    // An empty paper list leaves no selection (-1), and Selection then keeps the default A4.
    cbxPaper->setCurrentIndex(Papers.isEmpty() ? -1 : Kept);
}

TPrinterSelection TPrinterSetupDialog::Selection() const
{
    TPrinterSelection Chosen;
    Chosen.Name = cbxPrinter->currentText();
    // The item data holds the PageSizeId stored as an int by FillPapers.
    if (cbxPaper->currentIndex() >= 0)
        Chosen.Paper = QPageSize(static_cast<QPageSize::PageSizeId>(cbxPaper->currentData().toInt()));
    Chosen.Landscape = cbxOrientation->currentIndex() == 1;
    // A copy count the edit left empty or out of range is the nearest one the window accepts.
    Chosen.Copies = qBound(1, edtCopies->text().toInt(), MaxPrintCopies);
    return Chosen;
}

bool RunPrinterSetup(QWidget* Owner, TPrinterSelection& Chosen)
{
    // In the scripted case the box shows the printer name, and Chosen is left unchanged whatever
    // the answer.
    if (MessageBoxIsScripted() && qEnvironmentVariableIsEmpty("VX_DIALOG_ANSWERS"))
        return ShowMessageBox(Owner, Chosen.Name, SetupCaption, MB_OKCANCEL) == IDOK;
    TPrinterSetupDialog Dialog(Chosen, Owner);
    PlaceAtOwnerCorner(&Dialog, Owner);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Chosen = Dialog.Selection();
    return true;
}
