// The data-convert page of the utility's main window: the choice of an earlier version and the two
// folders, the checks before a conversion, and the run with its end message.

#include "main/common/CommonForms.h"
#include "main/common/ProductInfo.h"
#include "platform/db/TableErrorText.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "platform/ui/ClosedInput.h"
#include "utility/convert/Convert.h"
#include "utility/convert/OlderData.h"
#include "utility/forms/UtilMainForm.h"
#include "utility/start/UtilFolders.h"
#include "utility/start/UtilityRunning.h"
#include "utility/tables/TableSafety.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace Utility {

namespace {

// Both the main-keyboard Return and the keypad Enter count, so either key moves the focus in the
// key handlers below.
bool IsEnter(int Key)
{
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

// Every box on this page is titled with ProductName; the default flags give an OK-only information
// box, while callers passing MB_YESNO flags compare the result with IDYES.
int Inform(const QString& Text, unsigned Flags = MB_OK | MB_ICONINFORMATION)
{
    return CoreMessageBox(Text, ProductName, Flags);
}

// The page's bar shows how far the conversion is.
class TBarProgress : public TConvertProgress
{
public:
    // Neither pointer is owned; both outlive this object because it lives only inside the run
    // block of bbtnConvertClick.
    TBarProgress(QProgressBar* Bar, QWidget* Window) : FBar(Bar), FWindow(Window) {}
    void Start(int Total) override
    {
        FBar->setRange(0, Total);
        FBar->setValue(0);
        // FStride is primed with the same Total, so the moves it hands out in Step add up against
        // the range set just above.
        FStride.Start(Total);
        // The bar is painted at once, so its reset to zero shows before the conversion, which runs
        // on this same thread, starts.
        FWindow->repaint();
    }
    void Step() override
    {
        // A step that yields zero moves leaves the bar untouched, so it is updated only when
        // FStride reports a move.
        if (const int Moves = FStride.Step())
            FBar->setValue(FBar->value() + Moves);
    }

private:
    QProgressBar* FBar;
    QWidget* FWindow;
    TProgressStride FStride;
};

// DataPath points at the destination for the run and gets its old value back on every way out.
class TDataPathSwitch
{
public:
    // FWas is taken before DataPath is overwritten, and the destructor puts it back, so an
    // exception out of the conversion also restores the global.
    explicit TDataPathSwitch(const QString& Folder) : FWas(DataPath) { DataPath = Folder; }
    ~TDataPathSwitch() { DataPath = FWas; }
    // Copying is deleted so that exactly one object restores the saved path.
    TDataPathSwitch(const TDataPathSwitch&) = delete;
    TDataPathSwitch& operator=(const TDataPathSwitch&) = delete;

private:
    QString FWas;
};

} // namespace

// Each radio button passes its position as Tag, matching the order of the Options lists in
// rbOptionClick and edtDestDataPathKeyPress; the three lists must keep the same order.
void TMainForm::WireDataConvertPage()
{
    connect(cbxSrc, &QComboBox::activated, this, &TMainForm::cbxSrcClick);
    connect(bbtnSrcBrowse, &QPushButton::clicked, this, &TMainForm::bbtnSrcBrowseClick);
    connect(bbtnDestBrowse, &QPushButton::clicked, this, &TMainForm::bbtnDestBrowseClick);
    connect(bbtnConvert, &QPushButton::clicked, this, &TMainForm::bbtnConvertClick);
    const QList<QRadioButton*> Options{rbCorpSet, rbNameSet, rbNameSetCorpSet};
    for (int Tag = 0; Tag < Options.size(); ++Tag) {
        connect(Options[Tag], &QRadioButton::clicked, this, [this, Tag] { rbOptionClick(Tag); });
        Options[Tag]->installEventFilter(this);
    }
    for (QWidget* Control :
         {static_cast<QWidget*>(cbxSrc), static_cast<QWidget*>(edtSrcDataPath), static_cast<QWidget*>(edtDestDataPath)})
        Control->installEventFilter(this);
    // The folders are typed in the Latin alphabet: no input method there.
    for (QWidget* Control :
         {static_cast<QWidget*>(cbxSrc), static_cast<QWidget*>(edtSrcDataPath), static_cast<QWidget*>(edtDestDataPath)})
        CloseInputMethod(Control);
    cbxSrc->setMaxVisibleItems(15);
    // Slot 0 matches the combo's first item, so the first switch saves the typed text there; -1
    // means no option is highlighted yet, so rbOptionClick(0) has no earlier style to clear.
    FCurrentSourceIndex = 0;
    FNameOverflowOption = -1;
    rbCorpSet->setChecked(true);
    rbOptionClick(0);
}

// The version number comes from the item's data, while the item's index picks the slots in
// OlderVersionEdits and OlderVersionFolders.
int TMainForm::ChosenVersion() const
{
    return cbxSrc->currentData().toInt();
}

void TMainForm::FocusAtEnd(QLineEdit* Edit)
{
    Edit->setCursorPosition(static_cast<int>(Edit->text().size()));
    Edit->setFocus();
}

// Each older version keeps its own typed folder: going from index 0 to 2 stores the edit's text in
// slot 0 and shows slot 2. Choosing the same item again changes no text, but the options are still
// enabled or disabled.
void TMainForm::cbxSrcClick(int Index)
{
    if (Index != FCurrentSourceIndex && Index >= 0 && Index < OlderVersionCount) {
        OlderVersionEdits[static_cast<size_t>(FCurrentSourceIndex)] = edtSrcDataPath->text().trimmed();
        FCurrentSourceIndex = Index;
        edtSrcDataPath->setText(OlderVersionEdits[static_cast<size_t>(Index)]);
    }
    // Only data of version 6 or earlier enables the name-overflow options.
    const bool Options = ChosenVersion() <= 6;
    for (QWidget* Control : {static_cast<QWidget*>(lblNameSet), pnlOption, static_cast<QWidget*>(rbCorpSet),
                             static_cast<QWidget*>(rbNameSet), static_cast<QWidget*>(rbNameSetCorpSet)})
        Control->setEnabled(Options);
}

bool TMainForm::cbxSrcKeyPress(int Key)
{
    if (!IsEnter(Key))
        return false;
    FocusAtEnd(edtSrcDataPath);
    return true;
}

// An empty folder, or the NotFoundText placeholder, sends the focus to Browse; any other text
// moves on to the destination.
bool TMainForm::edtSrcDataPathKeyPress(int Key)
{
    if (!IsEnter(Key))
        return false;
    const QString Text = edtSrcDataPath->text().trimmed();
    if (Text.isEmpty() || Text == NotFoundText)
        bbtnSrcBrowse->setFocus();
    else
        FocusAtEnd(edtDestDataPath);
    return true;
}

// With a destination typed, the focus goes to the highlighted option while the options are
// enabled, otherwise straight to Convert.
bool TMainForm::edtDestDataPathKeyPress(int Key)
{
    if (!IsEnter(Key))
        return false;
    const QList<QRadioButton*> Options{rbCorpSet, rbNameSet, rbNameSetCorpSet};
    if (edtDestDataPath->text().trimmed().isEmpty())
        bbtnDestBrowse->setFocus();
    else if (pnlOption->isEnabled()) {
        if (FNameOverflowOption >= 0)
            Options[FNameOverflowOption]->setFocus();
    } else
        bbtnConvert->setFocus();
    return true;
}

// Key_Left to Key_Down are the four arrow keys, consecutive in Qt::Key; every other key, Enter
// included, jumps to Convert.
bool TMainForm::rbOptionKeyPress(int Key)
{
    // Any character key moves on; arrows still move between the buttons.
    if (Key >= Qt::Key_Left && Key <= Qt::Key_Down)
        return false;
    bbtnConvert->setFocus();
    return true;
}

// True means the key was handled and should be swallowed; a control not on this page yields false.
bool TMainForm::DataConvertKeyPress(QObject* Watched, int Key)
{
    if (Watched == cbxSrc)
        return cbxSrcKeyPress(Key);
    if (Watched == edtSrcDataPath)
        return edtSrcDataPathKeyPress(Key);
    if (Watched == edtDestDataPath)
        return edtDestDataPathKeyPress(Key);
    if (Watched == rbCorpSet || Watched == rbNameSet || Watched == rbNameSetCorpSet)
        return rbOptionKeyPress(Key);
    return false;
}

// Clearing the old style before setting the new one keeps exactly one option highlighted.
void TMainForm::rbOptionClick(int Tag)
{
    const QList<QRadioButton*> Options{rbCorpSet, rbNameSet, rbNameSetCorpSet};
    if (FNameOverflowOption >= 0)
        Options[FNameOverflowOption]->setStyleSheet(QString());
    FNameOverflowOption = Tag;
    // Blue while it can be chosen; a disabled choice stays grey like its neighbours.
    Options[Tag]->setStyleSheet(QStringLiteral("QRadioButton:enabled { color: #0000FF; }"));
}

// Text that is not an existing folder is dropped so the prompt does not start there; on cancel the
// edit keeps its text and false is returned.
bool TMainForm::Browse(QLineEdit* Edit, const QString& Prompt)
{
    QString Folder = Edit->text().trimmed();
    if (!QFileInfo(Folder).isDir())
        Folder.clear();
    if (!BrowseForFolder(Folder, this, Prompt, true, true))
        return false;
    Edit->setText(IncludeTrailingDelimiter(Folder));
    FocusAtEnd(Edit);
    return true;
}

void TMainForm::bbtnSrcBrowseClick()
{
    (void)Browse(edtSrcDataPath, QStringLiteral("コンバート元となる、") + cbxSrc->currentText() +
                                     QStringLiteral("のデータ保存フォルダーを指定してください  "));
}

void TMainForm::bbtnDestBrowseClick()
{
    (void)Browse(edtDestDataPath, QStringLiteral("コンバート先のフォルダーを指定してください  "));
}

// The checks run in order, each stopping with a message and focus: source given, source exists,
// destination given, folders differ, neither in use, user confirms, destination created if
// missing, tables free. Only then does the conversion run.
void TMainForm::bbtnConvertClick()
{
    const QString Name = cbxSrc->currentText();
    const int Version = ChosenVersion();
    QString Source = edtSrcDataPath->text().trimmed();
    QString Dest = edtDestDataPath->text().trimmed();
    if (Source.isEmpty()) {
        Inform(QStringLiteral("「") + Name + QStringLiteral("」のデータ保存フォルダーを指定してください  "));
        edtSrcDataPath->setFocus();
        return;
    }
    if (!QFileInfo(Source).isDir()) {
        Inform(QStringLiteral("指定されている「") + Name +
               QStringLiteral("」のデータ保存フォルダーが見つかりません  "));
        FocusAtEnd(edtSrcDataPath);
        return;
    }
    if (Dest.isEmpty()) {
        Inform(QStringLiteral("コンバート先のフォルダーを指定してください  "));
        edtDestDataPath->setFocus();
        return;
    }
    // Delimiters are added before comparing, so "C:/a" and "C:/a/" count as the same folder.
    Source = IncludeTrailingDelimiter(Source);
    Dest = IncludeTrailingDelimiter(Dest);
    if (SameFolder(Source, Dest, false)) {
        Inform(
            QStringLiteral("コンバート元とコンバート先のフォルダーが同一です  \r\n違うフォルダーを指定してください  "));
        FocusAtEnd(edtDestDataPath);
        return;
    }
    // Only a version's own data folder can be in use by that version, and only the utility's data
    // folder by the main program: each however it is spelt, through a link or "/./" alike.
    const TOlderFolder& Own = OlderVersionFolders[static_cast<size_t>(cbxSrc->currentIndex())];
    // When the folder is in use the click ends here with no message from this method.
    if (Own.Found && IsSameFile(Source, Own.Folder) && IsOlderVersionRunning(Version))
        return;
    if (IsSameFile(Dest, DataPath) && IsMainProgramRunning())
        return;
    // MB_DEFBUTTON2 makes No the default, so a stray Enter does not start the conversion.
    if (Inform(QStringLiteral("データのコンバートを開始します  \r\nよろしいですか？  "),
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!QFileInfo(Dest).isDir()) {
        if (Inform(QStringLiteral(
                       "指定されているコンバート先のフォルダーが見つかりません  \r\n作成してもよろしいですか？  "),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
            FocusAtEnd(edtDestDataPath);
            return;
        }
        // The folder is checked again after creation, so a reported success with no folder on disk
        // still stops here.
        if (!CreateOwnerOnlyFolder(Dest) || !QFileInfo(Dest).isDir()) {
            Inform(QStringLiteral("コンバート先のフォルダーが作成できませんでした  "), MB_OK | MB_ICONERROR);
            FocusAtEnd(edtDestDataPath);
            return;
        }
    }
    // The named tables in the destination must be free before conversion; otherwise the click
    // ends.
    if (!TablesFree(Dest, {RecvHisFileName, MeiboFileName}, QStringLiteral("コンバート")))
        return;

    // The inner block ends the hourglass, path switch, module and progress before the end message,
    // so DataPath is restored by then.
    bool Done = false;
    {
        THourglass Hourglass;
        TDataPathSwitch Switch(Dest);
        const TConversionModule Into(Dest, FSettingsFolder);
        // ConvertCounts is zeroed so totals from an earlier run are not carried into this one.
        ConvertCounts = {};
        TBarProgress Progress(pgbarConvert, this);
        try {
            // The option standing when a long name turns up decides where it goes.
            const TNameOverflowChoice Choice = [this] {
                if (rbCorpSet->isChecked())
                    return TNameOverflow::CorpSet;
                return rbNameSetCorpSet->isChecked() ? TNameOverflow::NameSetCorpSet : TNameOverflow::NameSet;
            };
            ConvertEarlierVersion(Into, Version, Source, Progress, Choice);
            Done = true;
        } catch (const EConvertAborted&) {
        } catch (const Exception& Error) {
            Inform(UserErrorText(Error), MB_OK | MB_ICONSTOP);
        }
    }
    if (!Done)
        return;
    Inform(ConvertEndMessage(Version));
    // The bar goes back to empty, ready for a next run.
    pgbarConvert->setValue(0);
    btnCancel->setFocus();
}

} // namespace Utility
