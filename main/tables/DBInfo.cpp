/*
 * Defines the data module that owns the RecvHis and Meibo tables and the rank and three
 * select-item pick lists of one data folder, plus the program-wide pointers that may mirror them.
 * Tables open and close through per-table counts, so several windows can share one open table.
 * Inside a keep-open section the last close only resets a table, and real closing waits for a
 * grace timer. Missing files are created with the master password, and files lacking this table's
 * fields are refused. ChangeDataPath loads the new folder's lists before letting go of anything of
 * the old.
 */
#include "main/tables/DBInfo.h"

#include "main/common/ProductInfo.h"
#include "main/common/ProgramFiles.h"
#include "main/tables/HisInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableErrorText.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>

// These are set only by a module whose reach is ProgramWide, and stay null until such a module
// creates its objects.
TDMVxRelvo16* DMVxRelvo16 = nullptr;
TTable* RecvHisTable = nullptr;
TTable* MeiboTable = nullptr;
THistoryData* RankHistory = nullptr;
std::array<THistoryData*, 3> SelItemHistory = {nullptr, nullptr, nullptr};

namespace {

// These item sizes match the Rank and SelItem field lengths of RecvHisTableDef, 20 and 60.
constexpr int RankItemBytes = 20;
constexpr int SelItemBytes = 60;

TFieldDef Int(const char* Name)
{
    return {QString::fromLatin1(Name), TFieldType::Integer, 0};
}

TFieldDef Str(const char* Name, int Size)
{
    return {QString::fromLatin1(Name), TFieldType::String, Size};
}

TFieldDef Time(const char* Name)
{
    return {QString::fromLatin1(Name), TFieldType::DateTime, 0};
}

TIndexDef Primary(const char* Fields)
{
    return {QString(), QString::fromLatin1(Fields), true, true, false};
}

TIndexDef Plain(const char* Name, const char* Fields)
{
    return {QString::fromLatin1(Name), QString::fromLatin1(Fields), false, false, false};
}

TIndexDef NoCase(const char* Name, const char* Fields)
{
    return {QString::fromLatin1(Name), QString::fromLatin1(Fields), false, false, true};
}

QString SelItemFileName(int Index)
{
    // Index is zero-based and the file name one-based, so index 0 is SelItem1.mtd.
    return QStringLiteral("SelItem%1.mtd").arg(Index + 1);
}

void CheckSelItemIndex(int Index)
{
    // Index must be 0 to 2, the size of SelItemHistory; anything else throws ERangeError.
    if (Index < 0 || Index >= static_cast<int>(SelItemHistory.size()))
        throw ERangeError(QStringLiteral("Index %1 is outside the select-item lists").arg(Index));
}

} // namespace

bool HoldsOtherTable(TTable& Table, const TTableDef& Def)
{
    // Only missing fields count, so a table holding every field of Def plus extra ones is
    // accepted.
    for (const TFieldDef& Field : Def.Fields)
        if (!Table.FindField(Field.Name))
            return true;
    return false;
}

bool HoldsOtherTable(const QString& File, const TTableDef& Def)
{
    // A missing file, or one that fails to open, is not reported as another table; only an opened
    // table lacking a field is.
    if (!QFileInfo::exists(File))
        return false;
    try {
        TTable Table;
        Table.SetDatabaseName(QFileInfo(File).path());
        Table.SetTableName(QFileInfo(File).fileName());
        Table.Open();
        return HoldsOtherTable(Table, Def);
    } catch (const std::exception&) {
        return false;
    }
}

QString TableFileMadeAgainText(const QString& File)
{
    return QStringLiteral("「%1」が見つからないため、新しく作成しました  \r\n"
                          "データフォルダが削除されたか、別のフォルダに置き換えられた可能性があります  \r\n"
                          "以前のデータはこのファイルには入っていません  ")
        .arg(QDir::toNativeSeparators(File));
}

TTableDef RecvHisTableDef()
{
    return {{Int("RecNo"), Time("AxsDateTime"), Time("RecvDateTime"), Int("RecvWeek"), Str("SchTel", 11),
             Str("Tel", 13), Str("CorpKana", 80), Str("CorpKanji", 120), Str("NameKana", 25), Str("NameKanji", 30),
             Str("Division", 1), Str("Rank", 20), Str("SelItem1", 60), Str("SelItem2", 60), Str("SelItem3", 60)},
            {Primary("RecNo"), Plain("AxsDateTime", "AxsDateTime"), Plain("RecvDateTime", "RecvDateTime"),
             Plain("SchTel", "SchTel"), NoCase("CorpKana", "CorpKana"), NoCase("CorpKanji", "CorpKanji"),
             NoCase("NameKana", "NameKana"), NoCase("NameKanji", "NameKanji")}};
}

TTableDef MeiboTableDef()
{
    return {{Int("RecNo"),
             Time("AxsDateTime"),
             Str("SchTel1", 11),
             Str("SchTel2", 11),
             Str("Tel1", 13),
             Str("Tel2", 13),
             Str("Pos", 7),
             Str("Tdfkn", 8),
             Str("Adrs1", 32),
             Str("Adrs2", 100),
             Str("Adrs3", 116),
             Str("JisCode", 5),
             Str("KajoCode", 6),
             Str("CorpKana", 80),
             Str("CorpKanji", 120),
             Str("NameKana", 25),
             Str("NameKanji", 30),
             Str("PrivCorp", 1),
             Str("Memo1", 100),
             Str("Memo2", 100),
             Str("Memo3", 100),
             Str("EMail", 64),
             Str("Rank", 20),
             Int("Latitude"),
             Int("Longitude"),
             Int("Msg"),
             Str("Msg1", 32),
             Str("Msg2", 32),
             Str("BGColor", 7),
             {QStringLiteral("ExtFile"), TFieldType::Memo, 100},
             {QStringLiteral("Note"), TFieldType::Memo, 100},
             Time("AddDateTime"),
             Time("UpdDateTime")},
            {Primary("RecNo"), Plain("AxsDateTime", "AxsDateTime"), Plain("SchTel1", "SchTel1"),
             Plain("SchTel2", "SchTel2"), NoCase("Adrs", "JisCode;Adrs2;Adrs3"), NoCase("CorpKana", "CorpKana"),
             NoCase("CorpKanji", "CorpKanji"), NoCase("NameKana", "NameKana"), NoCase("NameKanji", "NameKanji")}};
}

TDMVxRelvo16::TDMVxRelvo16(const QString& DataPath, const QString& ProgramFolder, TModuleReach Reach)
    : FReach(Reach), FDataPath(IncludeTrailingDelimiter(DataPath)),
      FProgramFolder(IncludeTrailingDelimiter(ProgramFolder))
{
    // The master password stays in the default session for the module's life, so its protected
    // tables can open; the destructor removes it.
    DefaultSession().AddPassword(MasterPassword);
}

TDMVxRelvo16::~TDMVxRelvo16()
{
    // The tables belong to the module and go with it; the pick lists are freed by their owner.
    FreeMeiboTable();
    FreeRecvHisTable();
    FreeRankHistory();
    for (int I = 0; I < static_cast<int>(FSelItems.size()); ++I)
        FreeSelItemHistory(I);
    DefaultSession().RemovePassword(MasterPassword);
}

// When creating, Old is null and New is set, so a program-wide module always points Global at its
// object. When freeing, New is null and Global is cleared only if it still points at Old. A module
// of any other reach never touches Global.
template <class T> void TDMVxRelvo16::Reach(T*& Global, T* Old, T* New) const
{
    // Another module's object stays where it is: only this module's own is replaced or let go.
    if (FReach == TModuleReach::ProgramWide && (New || Global == Old))
        Global = New;
}

THistoryData* TDMVxRelvo16::SelItem(int Index) const
{
    CheckSelItemIndex(Index);
    // The answer is null while that list is not created or has been freed.
    return FSelItems[Index].get();
}

void TDMVxRelvo16::SetDataPath(const QString& DataPath)
{
    // Only the folder changes; existing table objects keep the folder they were made with until
    // they are created again.
    FDataPath = IncludeTrailingDelimiter(DataPath);
}

TTable* TDMVxRelvo16::NewTable(const QString& FileName) const
{
    // The caller owns the table, which joins the default session holding the master password.
    auto* Table = new TTable(DefaultSession());
    Table->SetDatabaseName(FDataPath);
    Table->SetTableName(FileName);
    return Table;
}

void TDMVxRelvo16::CreateRecvHisTable()
{
    FreeRecvHisTable();
    // Freeing first resets the open count and clears the program-wide pointer, so the new object
    // starts closed with a count of 0.
    FRecvHis.reset(NewTable(RecvHisFileName));
    Reach(RecvHisTable, static_cast<TTable*>(nullptr), FRecvHis.get());
}

void TDMVxRelvo16::CreateMeiboTable()
{
    FreeMeiboTable();
    FMeibo.reset(NewTable(MeiboFileName));
    Reach(MeiboTable, static_cast<TTable*>(nullptr), FMeibo.get());
}

void TDMVxRelvo16::CreateRecvHisTableExclusive()
{
    CreateRecvHisTable();
    // Exclusive is set on the new, still closed table, so it applies from its first open.
    FRecvHis->SetExclusive(true);
}

void TDMVxRelvo16::CreateMeiboTableExclusive()
{
    CreateMeiboTable();
    FMeibo->SetExclusive(true);
}

bool TDMVxRelvo16::CountedOpen(TTable* Table, int& Count, const TTableDef& Def, const QString& FailText)
{
    // The count rises even when the open fails, so each open must be paired with a close whatever
    // it answered.
    ++Count;
    // The three last-open fields describe only this call and are reset before the early return.
    FLastOpenBusy = false;
    FLastOpenCode = 0;
    FLastOpenForeign = false;
    // An inactive table is opened whatever the count says: an earlier open may have failed while
    // another window still holds its count.
    if (Table && Table->Active())
        return true;
    try {
        if (!Table)
            throw EDatabaseError(QStringLiteral("The table object does not exist"));
        // The new file carries the master password from the start, so it is never seen unprotected.
        if (!Table->Exists()) {
            Table->CreateTable(Def, MasterPassword);
            // The user is told once the work at hand is done: a call first gets its row.
            if (FOpenedFiles.contains(Table->FileName()) && QCoreApplication::instance())
                QTimer::singleShot(0, QCoreApplication::instance(), [Text = TableFileMadeAgainText(Table->FileName())] {
                    (void)CoreMessageBox(Text, ProductName, MB_OK | MB_ICONEXCLAMATION);
                });
        }
        Table->Open();
        // A file of another table, copied over this one, would take no row of this table's, and be
        // told of as damaged by every step that fails on a field it lacks.
        if (HoldsOtherTable(*Table, Def)) {
            Table->Close();
            throw EForeignTableError(QStringLiteral("Not the table it is opened as (table %1)").arg(Table->FileName()));
        }
        // Each successfully opened file is remembered here, and this list drives the missing-file
        // message above.
        if (!FOpenedFiles.contains(Table->FileName()))
            FOpenedFiles << Table->FileName();
        return true;
    } catch (const std::exception& Error) {
        qWarning().noquote() << FailText.trimmed() << Error.what();
        // Only an EDatabaseError gives a busy flag and a code; other exceptions leave them false
        // and 0.
        const auto* TableError = dynamic_cast<const EDatabaseError*>(&Error);
        FLastOpenBusy = TableError && TableError->Busy();
        FLastOpenCode = TableError ? TableError->Code() : 0;
        FLastOpenForeign = dynamic_cast<const EForeignTableError*>(&Error) != nullptr;
        // The box says why, in the program's words: the engine's are for the log above.
        const QString Text = TableError ? FailText + QStringLiteral("\r\n") + TableErrorText(*TableError) : FailText;
        // With QuietOnFailure each distinct text is collected once instead of shown; otherwise a
        // busy failure is silent only when QuietWhenBusy is set.
        if (QuietOnFailure) {
            if (!FQuietFailures.contains(Text))
                FQuietFailures.append(Text);
        } else if (!(FLastOpenBusy && QuietWhenBusy)) {
            (void)CoreMessageBox(Text, ProductName, MB_OK | MB_ICONSTOP);
        }
        return false;
    }
}

namespace {

// What a close and the next open would have left: no edit, no transaction, no range, the first row
// of the chosen order. A table that cannot even be put back is closed.
void RestAsOpened(TTable& Table)
{
    try {
        if (Table.State() == TDataSetState::Edit || Table.State() == TDataSetState::Insert)
            Table.Cancel();
        if (Table.InTransaction())
            Table.Rollback();
        if (Table.RangeActive())
            Table.CancelRange();
        Table.First();
    } catch (const std::exception& Error) {
        qWarning().noquote() << "Table kept open:" << Error.what();
        Table.Close();
    }
}

} // namespace

void TDMVxRelvo16::CountedClose(TTable* Table, int& Count) const
{
    // An unmatched close leaves the count at 0 rather than going negative.
    if (Count > 0)
        --Count;
    // Only the last close of an active table acts; a table opened twice needs two closes. Inside a
    // keep-open section the table stays open and is only reset.
    if (Count != 0 || !Table || !Table->Active())
        return;
    if (FKeepOpen > 0)
        RestAsOpened(*Table);
    else
        Table->Close();
}

void TDMVxRelvo16::BeginKeepOpen()
{
    // Keep-open sections nest, and entering one cancels a pending idle close.
    ++FKeepOpen;
    if (FIdleClose)
        FIdleClose->stop();
}

void TDMVxRelvo16::EndKeepOpen()
{
    // An unmatched End is ignored, and only the outermost End goes on; after two Begins, the first
    // End only brings the count to 1.
    if (FKeepOpen == 0 || --FKeepOpen > 0)
        return;
    // Without an application object no timer can run, so idle tables close at once.
    if (!QCoreApplication::instance()) {
        CloseIdleTables();
        return;
    }
    if (!FIdleClose) {
        FIdleClose = std::make_unique<QTimer>();
        FIdleClose->setSingleShot(true);
        QObject::connect(FIdleClose.get(), &QTimer::timeout, [this] { CloseIdleTables(); });
    }
    // Restarting the one timer means tables close KeptOpenGrace after the last End only.
    FIdleClose->start(KeptOpenGrace);
}

void TDMVxRelvo16::CloseIdleTables()
{
    // A section begun during the grace period keeps the tables open.
    if (FKeepOpen > 0)
        return;
    // A table still counted open by a window stays open.
    if (FRecvHisOpenCount == 0 && FRecvHis && FRecvHis->Active())
        FRecvHis->Close();
    if (FMeiboOpenCount == 0 && FMeibo && FMeibo->Active())
        FMeibo->Close();
}

bool TDMVxRelvo16::OpenRecvHis()
{
    return CountedOpen(FRecvHis.get(), FRecvHisOpenCount, RecvHisTableDef(), RecvHisOpenError);
}

bool TDMVxRelvo16::OpenMeibo()
{
    return CountedOpen(FMeibo.get(), FMeiboOpenCount, MeiboTableDef(), MeiboOpenError);
}

void TDMVxRelvo16::CloseRecvHis()
{
    CountedClose(FRecvHis.get(), FRecvHisOpenCount);
}

void TDMVxRelvo16::CloseMeibo()
{
    CountedClose(FMeibo.get(), FMeiboOpenCount);
}

bool TDMVxRelvo16::Open(TDataTable Table)
{
    return Table == TDataTable::RecvHis ? OpenRecvHis() : OpenMeibo();
}

void TDMVxRelvo16::Close(TDataTable Table)
{
    Table == TDataTable::RecvHis ? CloseRecvHis() : CloseMeibo();
}

void TDMVxRelvo16::FreeRecvHisTable()
{
    Reach(RecvHisTable, FRecvHis.get(), static_cast<TTable*>(nullptr));
    FRecvHis.reset(); // closes an open table
    // The next table created starts from 0, whatever counts windows still held.
    FRecvHisOpenCount = 0;
}

void TDMVxRelvo16::FreeMeiboTable()
{
    Reach(MeiboTable, FMeibo.get(), static_cast<TTable*>(nullptr));
    FMeibo.reset();
    FMeiboOpenCount = 0;
}

std::unique_ptr<THistoryData> TDMVxRelvo16::NewRankHistory() const
{
    const QString FileName = FDataPath + RankFileName;
    // A new data folder starts with the rank list that ships with the program; a failed copy
    // leaves the list empty.
    if (!QFileInfo::exists(FileName))
        (void)CopyFileOwnerOnly(FProgramFolder + QStringLiteral("Common/History/Rank.mtd"), FileName);
    // A save that a kill cut short left its temporary file beside the list.
    RemoveSafeWriteTemporaries(FileName);
    return std::make_unique<THistoryData>(FileName, true, RankItemBytes);
}

std::unique_ptr<THistoryData> TDMVxRelvo16::NewSelItemHistory(int Index) const
{
    CheckSelItemIndex(Index);
    RemoveSafeWriteTemporaries(FDataPath + SelItemFileName(Index));
    return std::make_unique<THistoryData>(FDataPath + SelItemFileName(Index), true, SelItemBytes);
}

void TDMVxRelvo16::CreateRankHistory()
{
    PutRank(NewRankHistory());
}

void TDMVxRelvo16::CreateSelItemHistory(int Index)
{
    PutSelItem(Index, NewSelItemHistory(Index));
}

bool TDMVxRelvo16::LoadRankHistory()
{
    // This is false when the list was never created as well as when loading fails.
    return FRank && FRank->Load();
}

bool TDMVxRelvo16::LoadSelItemHistory(int Index)
{
    CheckSelItemIndex(Index);
    return FSelItems[Index] && FSelItems[Index]->Load();
}

void TDMVxRelvo16::ClearRankHistory()
{
    if (FRank)
        FRank->FreeItems();
}

void TDMVxRelvo16::ClearSelItemHistory(int Index)
{
    CheckSelItemIndex(Index);
    if (FSelItems[Index])
        FSelItems[Index]->FreeItems();
}

void TDMVxRelvo16::FreeRankHistory()
{
    PutRank(nullptr);
}

void TDMVxRelvo16::PutRank(std::unique_ptr<THistoryData> List)
{
    // Reach sees the old list before FRank is replaced, so a program-wide pointer still at the old
    // list moves to the new one or is cleared.
    Reach(RankHistory, FRank.get(), List.get());
    FRank = std::move(List);
}

void TDMVxRelvo16::PutSelItem(int Index, std::unique_ptr<THistoryData> List)
{
    // Index is checked by the callers, directly or through NewSelItemHistory.
    Reach(SelItemHistory[Index], FSelItems[Index].get(), List.get());
    FSelItems[Index] = std::move(List);
}

void TDMVxRelvo16::FreeSelItemHistory(int Index)
{
    CheckSelItemIndex(Index);
    PutSelItem(Index, nullptr);
}

void TDMVxRelvo16::ChangeDataPath(const QString& DataPath)
{
    // The new folder's lists are read before anything of the old folder is let go, so that a
    // damaged one leaves the tables and lists where they were.
    const QString OldPath = FDataPath;
    std::unique_ptr<THistoryData> Rank;
    std::array<std::unique_ptr<THistoryData>, 3> SelItems;
    // The new path is set first because the New... calls build their file names from FDataPath. An
    // exception restores the old path and rethrows, leaving the current tables and lists as they
    // were.
    SetDataPath(DataPath);
    try {
        Rank = NewRankHistory();
        for (int I = 0; I < 3; ++I)
            SelItems[I] = NewSelItemHistory(I);
        (void)Rank->Load();
        for (int I = 0; I < 3; ++I)
            (void)SelItems[I]->Load();
    } catch (...) {
        SetDataPath(OldPath);
        throw;
    }

    // From here the old objects go. The tables are made again for the new folder, closed and with
    // counts of 0, and the new lists replace the old both in the module and in the program-wide
    // pointers.
    for (int I = 0; I < 3; ++I)
        ClearSelItemHistory(I);
    ClearRankHistory();
    FreeRecvHisTable();
    CreateRecvHisTable();
    FreeMeiboTable();
    CreateMeiboTable();
    PutRank(std::move(Rank));
    for (int I = 0; I < 3; ++I)
        PutSelItem(I, std::move(SelItems[I]));
}
