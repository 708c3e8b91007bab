/*
 * Runs an export from the list window once its settings are known. btnExportClick asks the scope
 * through AskScope, then either hands over to the encrypted run when the type is 0 or picks a text
 * target through ChooseTextTarget, opens it and writes through WriteFile. AskTargetPath, shared
 * with the encrypted run, offers the remembered path or a save prompt, refuses files the program
 * owns and paths that are not files, and makes the target's folder. WriteRecords fills a
 * TExportSource from the window's layout and settings and walks the chosen records, while
 * TExportTurns keeps the event loop turning.
 */
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProgramState.h"
#include "main/common/ProductInfo.h"
#include "main/settings/OwnedFiles.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/TableErrorText.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SysError.h"
#include "platform/sys/UserFile.h"
#include "platform/ui/FilePrompt.h"
#include "transfer/export/ExportRun.h"
#include "transfer/export/ExportTarget.h"
#include "transfer/export/FELst.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <optional>

// The export run of the list windows: which records, the questions, the target file and the
// writing.

using namespace PagedLines;

namespace {

// Gives the record number kept under RecNoRole for each selected row, in row order; the list is
// empty when nothing is selected.
QList<int> SelectedRecNos(const QListWidget* List)
{
    QList<int> RecNos;
    for (int Row = 0; Row < List->count(); ++Row)
        if (List->item(Row)->isSelected())
            RecNos << List->item(Row)->data(RecNoRole).toInt();
    return RecNos;
}

// The event loop's turns of a long run: a call that rings meanwhile is taken and its window comes
// up, the window is painted and the end of the program is heard. The list window takes no input
// meanwhile: its run is in one of its handlers.
class TExportTurns
{
public:
    // The clock starts here, so the first turn comes only after TurnMsecs of work.
    explicit TExportTurns(QWidget* Window) : FWindow(Window) { FSince.start(); }
    ~TExportTurns()
    {
        // The window is re-enabled only if Take disabled it, so a run too short to ever yield
        // leaves its state alone.
        if (FDisabled)
            FWindow->setEnabled(true);
    }
    TExportTurns(const TExportTurns&) = delete;
    TExportTurns& operator=(const TExportTurns&) = delete;

    bool Take()
    {
        // Called for each step of the walk, but events run at most once every TurnMsecs.
        if (FSince.elapsed() >= TurnMsecs) {
            // Disabled before the first turn so that input on the list window cannot reach its
            // handlers while events are let through.
            if (!FDisabled) {
                FWindow->setEnabled(false);
                FDisabled = true;
            }
            // Pending events get at most 20 ms per turn.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Restarted after the events, so the time spent in them does not count toward the next
            // turn.
            FSince.restart();
        }
        // False once ProgramEnding is set, whether or not a turn was taken this call.
        return !ProgramEnding;
    }

private:
    static constexpr qint64 TurnMsecs = 50;
    QWidget* FWindow;
    QElapsedTimer FSince;
    bool FDisabled = false;
};

} // namespace

void TFileExportList::btnExportClick()
{
    // Returns at once while a run or a load is already under way, which also covers a second press
    // taken during a turn.
    if (Busy || Loading)
        return;
    TFlagGuard Guard(Busy);
    int Count = 0;
    if (!AskScope(Count))
        return;
    // Type 0 is the encrypted export, which asks for its own target and password.
    if (ExportSettings().Type == 0) {
        RunEncrypted(Count);
        return;
    }
    QString Path;
    const int Target = ChooseTextTarget(Path);
    // 9 is a cancel at any question; 0 and 1 pick how Open treats the file, and only 1 passes true
    // to it.
    if (Target == 9)
        return;
    TExportTextFile File;
    if (!File.Open(Path, Target == 1)) {
        // A path that turned out not to be a regular file gets its own text instead of the system
        // error.
        Message(File.NotAFile() ? NotAFileTargetText(Path) : SysErrorMessage(File.Error()), MB_OK | MB_ICONSTOP);
        return;
    }
    int Written = 0;
    if (!WriteFile(File, Written))
        return;
    // Reached only after the records were written and committed.
    SaveExportPaths();
    Message(ExportDoneText(Count, Written), MB_OK | MB_ICONINFORMATION);
    if (File.Substituted() > 0)
        Message(ExportSubstitutedText(File.Substituted()), MB_OK | MB_ICONWARNING);
}

bool TFileExportList::WriteFile(TExportTextFile& File, int& Written)
{
    bool Done = false;
    try {
        TWaitCursor Wait;
        // Commit runs only when every record was written, and the wait cursor goes before any
        // message box appears.
        Done = WriteRecords(File, Written) && File.Commit();
    } catch (const Exception& Error) {
        Message(UserErrorText(Error), MB_OK | MB_ICONSTOP);
        // A thrown error ends the run with its text; nothing past this point runs.
        return false;
    }
    // What an append wrote stays; a new or overwritten file keeps what it held before. A table that
    // did not open the data module has reported already.
    if (!Done && File.Error() != 0)
        Message(SysErrorMessage(File.Error()), MB_OK | MB_ICONSTOP);
    return Done;
}

bool TFileExportList::AskScope(int& Count)
{
    QString Question;
    // Range 0 is the selected rows, 1 a numbered range from the range dialog, and any other value
    // all rows.
    switch (ExportSettings().Range) {
    case 0:
        Count = static_cast<int>(lbxList->selectedItems().size());
        if (Count == 0) {
            // With nothing selected no question is asked and focus goes back to the list.
            FocusListOr(btnCancel);
            return false;
        }
        Question = SelectedQuestion(Count);
        break;
    case 1: {
        if (lbxList->count() == 0)
            return false;
        TRangeSpc Dialog(this);
        Dialog.setProperty("HelpContext", 63);
        Dialog.adjustSize();
        PlaceFormBottomRight(&Dialog, this, 15, 15);
        // The dialog starts from the last range used and the total row count.
        Dialog.SetRange(FRange.First, FRange.Last, Pages().TotalRows);
        // Only a result of 1 goes on; any other close gives up the export.
        if (Dialog.exec() != 1)
            return false;
        // FRange keeps the chosen bounds for WriteRecords and for the next time this dialog opens.
        Dialog.GetRange(FRange.First, FRange.Last);
        // Both bounds count: rows 5 to 12 give 8.
        Count = FRange.Last - FRange.First + 1;
        Question = RangeQuestion(FRange.First, FRange.Last);
        break;
    }
    default:
        if (lbxList->count() == 0)
            return false;
        Count = Pages().TotalRows;
        Question = AllQuestion(Count, Model.HasConditions(), Source() == ExportSourceMeibo);
        break;
    }
    // MB_DEFBUTTON2 makes No the default, so Enter alone does not start the export.
    return Message(Question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool TFileExportList::AskTargetPath(QString& Path, bool Exe)
{
    bool Browse = true;
    // With a remembered path whose folder still exists, Yes opens the prompt, No keeps the path
    // and Cancel gives up.
    if (!Path.isEmpty()) {
        if (QFileInfo(Path).absoluteDir().exists()) {
            const int Answer = MessageBoxPos(this, ChangeTargetText(Path), ProductName,
                                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, 0);
            if (Answer == IDCANCEL)
                return false;
            Browse = Answer == IDYES;
        } else {
            // When the folder is gone only the file name is kept, moved into the data folder, and
            // the prompt opens.
            Path = FData.Program.DataPath + QFileInfo(Path).fileName();
        }
    }
    if (Browse) {
        TFilePrompt Prompt;
        Prompt.Kind = TFilePrompt::EKind::SaveFile;
        Prompt.ObjectName = QStringLiteral("SaveDialog");
        Prompt.Title = QStringLiteral("名前を付けて保存");
        Prompt.Filters =
            Exe ? QStringList{QStringLiteral("Vaultix自己復元ファイル (*.exe)")}
                : QStringList{QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("ＣＳＶファイル (*.csv)"),
                              QStringLiteral("すべてのファイル (*)")};
        const QFileInfo Last(Path);
        // The prompt starts at the last file only if it still exists; otherwise at the data folder
        // with a name chosen by the source.
        if (!Path.isEmpty() && Last.isFile()) {
            Prompt.StartFolder = Last.absolutePath();
            Prompt.SelectFile = Last.fileName();
        } else {
            Prompt.StartFolder = FData.Program.DataPath;
            Prompt.SelectFile = (Source() == ExportSourceMeibo ? QStringLiteral("Meibo") : QStringLiteral("Rireki")) +
                                (Exe ? QStringLiteral(".exe") : QStringLiteral(".txt"));
        }
        int Filter = 1;
        // The prompt writes back the filter picked, which TextTargetName gets with the chosen
        // name.
        Prompt.ChosenFilter = &Filter;
        Prompt.Place = [this](QFileDialog& Dialog) { PlaceBelowTopLeft(Dialog, *this); };
        const std::optional<QString> Chosen = RunFilePrompt(this, Prompt);
        if (!Chosen)
            return false;
        Path = Exe ? ExeTargetName(*Chosen) : TextTargetName(*Chosen, Filter);
    }
    // A table, its journal or a settings file taken for a target would be renamed over by the export.
    if (IsOwnedFile(Path, FData.Program.DataPath, FData.SettingsFolder)) {
        Message(OwnedFileRefusal(Path), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Asked before the overwrite-or-append question: a FIFO, a device or a folder takes neither.
    const TUserWriteTarget Kind = OpenUserFileForWrite(Path, TUserWriteMode::Overwrite);
    // Only its Fault is looked at here.
    if (Kind.Fault == TUserFileFault::NotAFile) {
        Message(NotAFileTargetText(Path), MB_OK | MB_ICONSTOP);
        return false;
    }
    // A folder that cannot be made stops the export before any file is opened.
    if (!CreateOwnerOnlyFolder(QFileInfo(Path).absolutePath())) {
        Message(MsgFolderNotMade, MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

int TFileExportList::ChooseTextTarget(QString& Path)
{
    // Starts from the last text target; FFileNormal changes only when every question was answered.
    Path = FFileNormal;
    if (!AskTargetPath(Path, false))
        return 9;
    const QFileInfo Target(Path);
    int Result = 0;
    if (Target.exists()) {
        const int Answer = Message(MsgTextTargetExists, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (Answer == IDCANCEL)
            return 9;
        // Yes gives 0 and No gives 1; a file that does not exist yet gives 0 with no question.
        Result = Answer == IDYES ? 0 : 1;
    }
    FFileNormal = Path;
    return Result;
}

bool TFileExportList::WriteRecords(TExportTextFile& File, int& Written)
{
    const TExportTables Tables(FData.Tables, Source() == ExportSourceMeibo);
    // Returns false without a message, since a failed open has reported already.
    if (!Tables.Opened())
        return false;
    TExportSource Walk = Model.ExportSourceOf(*Tables.Table(), Tables.CallerDirectory());
    Walk.Layout = FLayout;
    Walk.ItemNames = FItemNames;
    Walk.Settings = ExportSettings();
    // Lives for the whole walk; its destructor re-enables the window on every way out of this
    // method.
    TExportTurns Turns(this);
    Walk.Turn = [&Turns] { return Turns.Take(); };
    TExportResult Result;
    switch (Walk.Settings.Range) {
    case 0:
        // The selected rows are read now, after the questions, from the list as it stands.
        Result = ExportSelected(File, Walk, SelectedRecNos(lbxList));
        break;
    case 1:
        Result = ExportRange(File, Walk, FRange.First, FRange.Last);
        break;
    default:
        Result = ExportAll(File, Walk);
        break;
    }
    // Set even for a failed or stopped run.
    Written = Result.Written;
    // A run the end of the program stopped keeps the file as it was, without a word.
    return !Result.Failed && !Result.Stopped;
}
