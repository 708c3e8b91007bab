/*
 * Prints the receive view two ways: a memo of the chosen items' values, or a picture of the
 * window. It also copies the memo text to the clipboard and runs the item dialog. InstallMemoPrint
 * hooks these into ReceiveViewTools. MemoValuesOf reads the view's fields, and MemoPrintLines or
 * MemoCopyText pair them with View.MemoPrintItems. The global MemoPrintSettings decides the font
 * and whether to ask before printing. The dialog changes those settings on OK, and
 * SaveMemoPrintSettings writes them together with the items.
 */
#include "calls/memo/MemoPrint.h"

#include "calls/RecvView.h"
#include "calls/memo/EItmSel.h"
#include "main/common/CommonForms.h"
#include "main/common/FormParts.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "platform/ini/IniFile.h"
#include "platform/print/Printing.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>

// The modifier source is replaceable, and ScreenPrint reads Shift and Ctrl only through it.
std::function<Qt::KeyboardModifiers()> MemoPrintKeyboardState = [] {
    return QGuiApplication::queryKeyboardModifiers();
};

namespace {

const QString NoPrinterMessage =
    QStringLiteral("プリンターがインストールされていません  \r\n\r\n先にプリンターをインストールしてください  ");
const QString MemoQuestion = QStringLiteral("画面の項目を印刷します  \r\nよろしいですか？  \r\n\r\n"
                                            "※印刷したい項目は「項目設定」で指定できます　");
const QString ScreenQuestion = QStringLiteral("着信照会画面を印刷します　\r\nよろしいですか？  \r\n\r\n");
const QString PrintFailedMessage =
    QStringLiteral("印刷中にエラーが発生したため、印刷を中止しました  \r\n\r\nプリンタの状態を確認してください  ");

int Box(TReceiveView& View, const QString& Text, unsigned Flags)
{
    return MessageBoxPos(&View, Text, ProductName, Flags);
}

// "印刷しました", and where a job printed to a file went: the file is looked for afterwards.
QString PrintedMessage(const TPrintJob& Job)
{
    QString Text = QStringLiteral("印刷しました  ");
    if (!Job.SavedFile().isEmpty())
        Text += QStringLiteral("\r\n\r\n保存先：") + Job.SavedFile() + QStringLiteral("  ");
    return Text;
}

// A job that could not start, go on or finish is given up and said so, rather than ending as if
// nothing had been asked.
void PrintFailed(TReceiveView& View, TPrintJob& Job)
{
    // The job is aborted before the message, so nothing half-printed stays queued while the box is
    // open.
    Job.Abort();
    (void)Box(View, PrintFailedMessage, MB_OK | MB_ICONSTOP);
}

// The first steps both prints share: a printer exists, the user agrees, the set-up dialog is confirmed.
bool PrintAllowed(TReceiveView& View, const QString& Question)
{
    if (!HasPrinters()) {
        (void)Box(View, NoPrinterMessage, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The question is asked only when PrintMsg is set; No is the default button, and only Yes goes
    // on.
    return !MemoPrintSettings.PrintMsg || Box(View, Question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

QStringList SelectItemNames(const TReceiveView& View)
{
    const TSettings& Chosen = View.Settings();
    return {Chosen.SelectItem1, Chosen.SelectItem2, Chosen.SelectItem3};
}

} // namespace

TMemoValues MemoValuesOf(const TReceiveView& View)
{
    // The mode picks which phone fields fill the two phone slots.
    const bool Fb = View.FernbookMode();
    // Every value is trimmed, and the address is built from four trimmed parts before being
    // trimmed again as a whole.
    auto T = [](const QString& Text) { return Text.trimmed(); };
    TMemoValues Values;
    // The order of these texts is the index order the memo builders read, so a field must not be
    // moved without them.
    Values.Texts = {
        T(View.pnlDivision->text()),
        T(View.pnlPrevDate->text()),
        T(View.pnlPrevTime->text()),
        T(View.pnlDate->text()),
        T(View.pnlTime->text()),
        T(Fb ? View.edtFbTel->text() : View.edtTel1->text()),
        T(Fb ? View.cbxFbTel->currentText() : View.edtTel2->text()),
        T(View.edtPos->text()),
        T(T(View.edtTdfkn->text()) + T(View.edtAdrs1->text()) + T(View.edtAdrs2->text()) + T(View.edtAdrs3->text())),
        T(View.lblJisCode->text()),
        T(View.edtCorpKana->text()),
        T(View.edtCorpKanji->text()),
        T(View.nmedtNameKana->text()),
        T(View.nmedtNameKanji->text()),
        T(View.cbxPrivCorp->currentText()),
        T(View.edtMemo1->text()),
        T(View.edtMemo2->text()),
        T(View.edtMemo3->text()),
        T(View.edtEMail->text()),
        T(View.cbxRank->currentText()),
        T(View.cbxSelectItem1->currentText()),
        T(View.cbxSelectItem2->currentText()),
        T(View.cbxSelectItem3->currentText())};
    const TSortListView* Files = View.lvExtFile;
    for (int Row = 0; Row < Files->topLevelItemCount(); ++Row)
        Values.Files.append(Files->topLevelItem(Row)->text(1) + Files->topLevelItem(Row)->text(2));
    const QString Note = View.mmoNote->toPlainText();
    // An empty note leaves NoteLines empty rather than holding one empty line.
    if (!Note.isEmpty())
        Values.NoteLines = Note.split(QLatin1Char('\n'));
    return Values;
}

void MemoPrint(TReceiveView& View)
{
    if (!PrintAllowed(View, MemoQuestion))
        return;
    TPrintJob Job({}, ProductName);
    if (!Job.SetupDialog(&View))
        return;
    const bool Fb = View.FernbookMode();
    // The lines are built before Begin, so a failed start has nothing left to undo.
    const QList<TMemoLine> Lines = MemoPrintLines(View.MemoPrintItems, MemoValuesOf(View), Fb, SelectItemNames(View));
    if (!Job.Begin(ProductName)) {
        PrintFailed(View, Job);
        return;
    }
    QPainter& Painter = Job.Painter();
    QFont Font;
    const TMemoPrintSettings& Memo = MemoPrintSettings;
    SetFontAttributes(&Font, Memo.FontCharset, Memo.FontName.trimmed(), Memo.FontStyle, Memo.FontSize);
    Painter.setFont(Font);
    const QFontMetrics Metrics(Painter.font(), &Job.Printer());
    int W = 0;
    // W is the widest chosen label in the print font, so every value starts in one column past it.
    for (const QString& Label : MemoChosenLabels(View.MemoPrintItems, Fb))
        W = std::max(W, Metrics.horizontalAdvance(Label));
    // The label's and the value's columns are set for a page of 600 per inch, the PDF printer's: a
    // queue whose job Qt draws at another resolution gets them as far from the edge on paper.
    const double Scale = Job.Resolution() / 600.0;
    // Scale makes the margins follow the printer's resolution. At 300 dpi Scale is 0.5, so LabelX
    // is 60 and ValueX is W + 210.
    const int LabelX = qRound(120 * Scale);
    const int ValueX = W + qRound(420 * Scale);
    const int H = Metrics.height();
    // Lines are spaced one and a half font heights apart: H 40 gives P 60.
    const int P = H + H / 2;
    // A memo that does not fit goes on over further pages rather than losing its last lines.
    const int PerPage = MemoLinesPerPage(Job.PageRect().height(), P, H);
    int L = 0;
    for (const TMemoLine& Line : Lines) {
        // L counts lines on the current page; it starts again at 0 after each new page.
        if (L == PerPage) {
            if (!Job.NewPage()) {
                PrintFailed(View, Job);
                return;
            }
            L = 0;
        }
        // Y is a baseline, so the ascent is added. With P 60, ascent 32 and L 2, Y is 152.
        const int Y = P * L + Metrics.ascent();
        // A line with an empty caption prints only its value, in the value column.
        if (!Line.Caption.isEmpty())
            Painter.drawText(LabelX, Y, Line.Caption);
        Painter.drawText(ValueX, Y, Line.Value);
        ++L;
    }
    if (!Job.End()) {
        PrintFailed(View, Job);
        return;
    }
    (void)Box(View, PrintedMessage(Job), MB_OK | MB_ICONINFORMATION);
}

void MemoCopy(TReceiveView& View)
{
    // The copy uses the same values and item choices as the memo print.
    THourglass Wait;
    QGuiApplication::clipboard()->setText(MemoCopyText(View.MemoPrintItems, MemoValuesOf(View)));
}

QImage GrabWindowPicture(QWidget* Window)
{
    // The frame belongs to the window manager: on X11 it is read from the screen where the window
    // stands; elsewhere only the client area is ours to read.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && Window->isVisible() && !Window->isMinimized()) {
        // The window is repainted and pending events are handled, so the screen shows its current
        // state before it is read.
        Window->repaint();
        QCoreApplication::processEvents();
        const QRect Frame = Window->frameGeometry();
        if (QScreen* Screen = Window->screen()) {
            const QImage Image = Screen->grabWindow(0, Frame.x(), Frame.y(), Frame.width(), Frame.height()).toImage();
            // If the screen read gives a null image, the widget's own grab is used instead.
            if (!Image.isNull())
                return Image;
        }
    }
    return Window->grab().toImage();
}

void ScreenPrint(TReceiveView& View)
{
    if (!PrintAllowed(View, ScreenQuestion))
        return;
    const QString Title = QStringLiteral("着信照会画面");
    TPrintJob Job({}, Title);
    // The modifiers are read before the set-up dialog, so they are the keys held when the command
    // was given.
    const Qt::KeyboardModifiers Keys = MemoPrintKeyboardState();
    // The default is grey on a printer that is not colour; Shift forces colour and Ctrl forces
    // grey, and Ctrl wins when both are held.
    bool Grey = !Job.Color();
    if (Keys & Qt::ShiftModifier)
        Grey = false;
    if (Keys & Qt::ControlModifier)
        Grey = true;
    if (!Job.SetupDialog(&View))
        return;
    THourglass Wait;
    QImage Picture = GrabWindowPicture(&View).convertToFormat(QImage::Format_RGB888);
    if (Grey)
        GrayscaleBitmap(Picture);
    const double Ratio = Picture.devicePixelRatio();
    const int FormDpi = View.logicalDpiX();
    // Pixels are divided by the device pixel ratio and then scaled from the view's dpi to the
    // printer's. For example, 1600 pixels at ratio 2 become 800, and 800 × 600 / 96 gives 5000
    // printer dots.
    const int Width = static_cast<int>(Picture.width() / Ratio) * Job.Printer().logicalDpiX() / FormDpi;
    const int Height = static_cast<int>(Picture.height() / Ratio) * Job.Printer().logicalDpiY() / View.logicalDpiY();
    if (!Job.Begin(Title)) {
        PrintFailed(View, Job);
        return;
    }
    Job.Painter().drawImage(QRect(0, 0, Width, Height), Picture);
    if (!Job.End()) {
        PrintFailed(View, Job);
        return;
    }
    (void)Box(View, PrintedMessage(Job), MB_OK | MB_ICONINFORMATION);
}

void MemoPrintSet(TReceiveView& View)
{
    TExportItemSelect Dialog(&View, View.FernbookMode(), SelectItemNames(View));
    CenterForm(&Dialog, &View);
    // Clamping to 0 or 1 keeps a stored index inside the dialog's two tabs.
    Dialog.pgcMemoPrint->setCurrentIndex(std::clamp(MemoPrintSettings.TabIndex, 0, 1));
    // MemoItemCount - 1 lets SetItems keep every entry.
    Dialog.SetItems(View.MemoPrintItems, MemoItemCount - 1);
    // Only OK (1) takes the items and saves; cancel leaves View.MemoPrintItems unchanged.
    if (Dialog.exec() == 1) {
        Dialog.GetItems(View.MemoPrintItems);
        View.SaveMemoPrintSettings(TSettingsSave::Confirmed);
    }
}

void InstallMemoPrint()
{
    ReceiveViewTools.MemoPrintSet = MemoPrintSet;
    ReceiveViewTools.Copy = MemoCopy;
    ReceiveViewTools.MemoPrint = MemoPrint;
    ReceiveViewTools.ScreenPrint = ScreenPrint;
}

void TReceiveView::LoadMemoPrintSettings()
{
    // Items and settings come from a single read of the settings file.
    const TMemIniFile Ini(SettingsFileName());
    MemoPrintItems = ReadMemoPrintItems(Ini, FernbookMode());
    MemoPrintSettings = ReadMemoPrintSettings(Ini);
}

void TReceiveView::SaveMemoPrintSettings(TSettingsSave Who)
{
    // Without a known settings file nothing is written.
    if (!SettingsFileKnown())
        return;
    (void)SaveSettingsFile(Who, [this](TMemIniFile& Ini) {
        WriteMemoPrintSection(Ini, MemoPrintItems, FernbookMode(), MemoPrintSettings);
    });
}
