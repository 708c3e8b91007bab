/*
 * Rewrites directory addresses changed by municipal mergers and refreshes their postal and address
 * codes, row by row, through the two address-conversion libraries. RunConvertAdrsPos asks the
 * user, checks the library folder name, makes sure the tables are free and saved, then opens the
 * directory in a private data module and hands it to WalkDirectory with the libraries loaded and
 * the postal dictionary open. WalkDirectory reads each row into a TAdrsWork, ConvertAddress
 * changes that copy, and PostWork writes it back under a savepoint, all inside one transaction
 * committed at the end. The counts of rows processed and converted are shown when done.
 */
#include "utility/fixes/AdrsPosConvert.h"

#include "directory/dic/PosDicClass.h"
#include "main/common/CommonText.h"
#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableErrorText.h"
#include "platform/msg/CoreMessage.h"
#include "platform/text/Cp932.h"
#include "utility/fixes/AdrsConvLibs.h"
#include "utility/start/UtilFolders.h"
#include "utility/start/UtilityRunning.h"
#include "utility/tables/TableSafety.h"

#include <memory>

namespace Utility {

namespace {

// The directory's field widths in bytes.
constexpr int TdfknWidth = 8;
constexpr int Adrs1Width = 32;
constexpr int Adrs2Width = 100;
constexpr int Adrs3Width = 116;
// The rest of a converted address fills Adrs2 up to this many bytes; the remainder goes to Adrs3.
constexpr int Adrs2SplitBytes = 100;
constexpr int PosWidth = 7;
constexpr int JisCodeWidth = 5;

// Widths are CP932 byte counts, so a full-width character counts two; e.g. a four-character
// prefecture exactly fills TdfknWidth.
bool FitsFields(const TAdrsWork& Work)
{
    return Cp932Width(Work.Tdfkn) <= TdfknWidth && Cp932Width(Work.Adrs1) <= Adrs1Width &&
           Cp932Width(Work.Adrs2) <= Adrs2Width && Cp932Width(Work.Adrs3) <= Adrs3Width;
}

// The new prefecture, city part and rest; the rest goes around the kept Adrs3 or is split so that no
// field ends inside a character.
void TakeConverted(TAdrsWork& Work, const TCvtAdrsResult& Result, const QString& Overflow)
{
    Work.Tdfkn = Result.Tdfkn;
    Work.Adrs1 = Result.City;
    // Overflow is the part cut off before conversion and is appended unconverted.
    const QString Rest = Result.Rest + Overflow;
    // When the rest still ends with the kept Adrs3, compared without case, Adrs3 stays and Adrs2
    // takes what precedes it; e.g. rest "ABCxyz" with Adrs3 "XYZ" gives Adrs2 "ABC" and Adrs3
    // still "XYZ".
    if (!Work.Adrs3.isEmpty() && Rest.endsWith(Work.Adrs3, Qt::CaseInsensitive)) {
        Work.Adrs2 = Rest.left(Rest.size() - Work.Adrs3.size());
    } else {
        // Otherwise Adrs2 takes as many whole characters as fit in 100 bytes and Adrs3 the rest,
        // which FitsFields may still find too long.
        Work.Adrs2 = MbcsLeft(Rest, Adrs2SplitBytes);
        Work.Adrs3 = Rest.mid(Work.Adrs2.size());
    }
}

const QString FolderTooLong = QStringLiteral("変換データのフォルダー名が長すぎます  \r\n");

} // namespace

// Joins the four address fields, makes them full width and cuts them to the libraries' byte limit,
// then asks the merger library for a new address and the postal library for codes. Work changes
// only when the answer is Changed; a converted address that no longer fits the fields leaves Work
// as it was and answers TooLong.
TAdrsOutcome ConvertAddress(TAdrsWork& Work, const QString& Folder, const TPostalCheck& IsCurrentPos)
{
    QString Address = Work.Tdfkn + Work.Adrs1 + Work.Adrs2 + Work.Adrs3;
    if (Address.isEmpty())
        return TAdrsOutcome::Unchanged;
    Address = ToFullWidth(Address);
    QString Overflow;
    // MbcsLeft keeps whole characters within 184 bytes, and Overflow starts right after them.
    if (Cp932Width(Address) > CvtAdrsMaxBytes) {
        const QString Head = MbcsLeft(Address, CvtAdrsMaxBytes);
        Overflow = Address.mid(Head.size());
        Address = Head;
    }
    TAdrsWork Result = Work;
    bool Changed = false;
    bool AddressConverted = false;
    // Rc receives the libraries' return code; its value is not read here.
    std::int32_t Rc = 0;
    if (const auto In = MakeCvtAdrsIn(Address, Folder)) {
        TCvtAdrsOut Out;
        if (CallCvtAdrs(*In, Out, Rc)) {
            const TCvtAdrsResult Converted = ReadCvtAdrsOut(Out);
            TakeConverted(Result, Converted, Overflow);
            if (!FitsFields(Result))
                return TAdrsOutcome::TooLong;
            // The postal look-up is then made on the converted whole address instead of the old
            // one.
            Address = Converted.Whole;
            Changed = AddressConverted = true;
        }
    }
    // When the merger library gives no answer, Address is still the original cut text, so codes
    // are looked up for it.
    if (const auto In = MakeYAdrsToIn(Address, Folder)) {
        TYAdrsToOut Out;
        if (CallYAdrsTo(*In, Out, Rc)) {
            TYAdrsToResult Codes = ReadYAdrsToOut(Out);
            // A code wider than its field (bad bytes shown as substitutes) would be cut by the
            // table: it is no answer.
            if (Cp932Width(Codes.JisCode) > JisCodeWidth)
                Codes.JisCode = Result.JisCode;
            if (Cp932Width(Codes.Pos) > PosWidth)
                Codes.Pos.clear();
            // The address code is replaced only when the address itself was converted; an
            // unconverted address keeps its stored code, and a new address code alone never marks
            // a row Changed.
            if (AddressConverted)
                Result.JisCode = Codes.JisCode;
            // An empty answer is no suggestion: it never wipes a stored code.
            if (!Codes.Pos.isEmpty() && Codes.Pos != Result.Pos && !IsCurrentPos(Result.Pos)) {
                // A stored postal code the dictionary still knows is kept, even when the library
                // suggests another.
                Result.Pos = Codes.Pos;
                Changed = true;
            }
        }
    }
    // Work is written only when something changed, so an unchanged row is never posted.
    if (Changed)
        Work = Result;
    return Changed ? TAdrsOutcome::Changed : TAdrsOutcome::Unchanged;
}

// Only seven-character codes are checked; one is current when the search answers 0 and the first
// city has a LargeCount above zero. A dictionary exception counts as not current, which lets a
// suggestion replace the code.
bool IsCurrentPostalCode(TPosSearch& Search, const QString& Pos)
{
    if (Pos.size() != 7)
        return false;
    try {
        return Search.Search(Pos) == 0 && Search.CityCount() > 0 && Search.City(0).LargeCount > 0;
    } catch (const Exception&) {
        return false;
    }
}

namespace {

struct TLibrariesLoaded
{
    TLibrariesLoaded()
    {
        // A library that did not load makes its export report no conversion; the walk goes on.
        (void)LoadAddrmend(ProgramPath);
        (void)LoadPostmend(ProgramPath);
    }
    // Both libraries are freed when the walk's scope ends, on an exception as well.
    ~TLibrariesLoaded()
    {
        FreeAddrmend();
        FreePostmend();
    }
    TLibrariesLoaded(const TLibrariesLoaded&) = delete;
    TLibrariesLoaded& operator=(const TLibrariesLoaded&) = delete;
};

// Fields in TAdrsWork's order: Tdfkn, Adrs1, Adrs2, Adrs3, Pos, JisCode.
TAdrsWork ReadWork(TTable& Table)
{
    auto Text = [&Table](const char* Name) { return Table.FieldByName(QLatin1String(Name)).AsString(); };
    return {Text("Tdfkn"), Text("Adrs1"), Text("Adrs2"), Text("Adrs3"), Text("Pos"), Text("JisCode")};
}

// Writes one row under its own savepoint; a refused row keeps its old values.
bool PostWork(TTable& Table, const TAdrsWork& Work)
{
    const QString Point = QStringLiteral("AdrsRow");
    Table.Savepoint(Point);
    try {
        Table.Edit();
        Table.FieldByName(QStringLiteral("Tdfkn")).SetAsString(Work.Tdfkn);
        Table.FieldByName(QStringLiteral("Adrs1")).SetAsString(Work.Adrs1);
        Table.FieldByName(QStringLiteral("Adrs2")).SetAsString(Work.Adrs2);
        Table.FieldByName(QStringLiteral("Adrs3")).SetAsString(Work.Adrs3);
        Table.FieldByName(QStringLiteral("Pos")).SetAsString(Work.Pos);
        Table.FieldByName(QStringLiteral("JisCode")).SetAsString(Work.JisCode);
        Table.Post();
        Table.ReleaseSavepoint(Point);
        return true;
    } catch (const EDatabaseError&) {
        // On a database error the row's changes are undone back to its savepoint, and the other
        // rows of the transaction are kept.
        Table.RollbackToSavepoint(Point);
        return false;
    }
}

// Walks the open directory; answers the rows converted.
int WalkDirectory(TTable& Table, TPosSearch& Search, const QString& Folder, const TFixProgress& Progress)
{
    const TPostalCheck Check = [&Search](const QString& Pos) { return IsCurrentPostalCode(Search, Pos); };
    int Converted = 0;
    // With no index set, the walk follows the table's natural order.
    Table.SetIndexName({});
    // All rows share one transaction; the Commit below is reached only when the walk ends without
    // an exception.
    TTableTransaction Transaction(Table);
    for (Table.First(); !Table.Eof(); Table.Next()) {
        TAdrsWork Work = ReadWork(Table);
        if (ConvertAddress(Work, Folder, Check) == TAdrsOutcome::Changed && PostWork(Table, Work))
            ++Converted;
        // Progress steps once per row, converted or not, so it ends at the count given to Start.
        if (Progress.Step)
            Progress.Step();
    }
    Transaction.Commit();
    return Converted;
}

} // namespace

bool RunConvertAdrsPos(const TFixProgress& Progress)
{
    // Nothing runs while the main program does.
    if (IsMainProgramRunning())
        return false;
    // The default button is No; any answer but Yes ends the run.
    if (CoreMessageBox(
            QStringLiteral("登録されているデータの住所・郵便番号変換を行います  \r\n\r\n1996年4月から2012年10月までの"
                           "期間に、市区郡町村の合併・編入  \r\nなどにより変更された住所と郵便番号を一括変換します  "
                           "\r\n\r\n現在のデータ保存フォルダーの下に 「backup.cap」 \r\nフォルダーを作成し、そこに"
                           "変換前のファイルを保存します　  \r\n\r\nよろしいですか？　  "),
            ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    const QString Folder = ProgramPath + QStringLiteral("AddConv/");
    // The libraries take the folder in a fixed field; a cut name would point them elsewhere.
    if (!ConversionFolderFits(Folder)) {
        (void)CoreMessageBox(FolderTooLong + Folder, ProductName, MB_OK | MB_ICONERROR);
        return false;
    }
    // The history and directory tables must be free of other users before they are saved.
    if (!TablesFree(DataPath, {RecvHisFileName, MeiboFileName}, QStringLiteral("住所・郵便番号変換")))
        return false;
    // The tables are saved to the backup folder before any row changes; a failed save stops the
    // run.
    if (!SaveTablesBeforeChange(AdrsPosBackupFolder))
        return false;
    int Processed = 0;
    int Converted = 0;
    {
        if (Progress.Busy)
            Progress.Busy(true);
        // A private module over the data folder, whose directory table is created when missing.
        TDMVxRelvo16 Module(DataPath, ProgramPath, TModuleReach::Private);
        Module.CreateMeiboTable();
        std::unique_ptr<TPosSearch> Search;
        QString Failure;
        {
            TTableUse Use(Module, TDataTable::Meibo);
            if (Use.Opened())
                Processed = Module.Meibo()->RecordCount();
            // Start receives the row count, zero included, before any step.
            if (Progress.Start)
                Progress.Start(Processed);
            // An empty or unopened directory skips the libraries and the dictionary; the run still
            // ends with a summary of zero.
            if (Processed > 0) {
                TLibrariesLoaded Libraries;
                try {
                    // A failure to open the dictionary, like any error in the walk, becomes the
                    // message shown below.
                    Search = std::make_unique<TPosSearch>(ProgramPath, ProgramPath + QStringLiteral("Dic/"));
                    Converted = WalkDirectory(*Module.Meibo(), *Search, Folder, Progress);
                } catch (const Exception& Error) {
                    Failure = UserErrorText(Error);
                }
                // The dictionary is closed before the libraries are freed at the end of this
                // block.
                Search.reset();
            }
        }
        // The table is freed and the busy state ended before any message, on success or failure.
        Module.FreeMeiboTable();
        if (Progress.Busy)
            Progress.Busy(false);
        // On failure the progress is reset before the error box, and no summary is shown.
        if (!Failure.isEmpty()) {
            if (Progress.Reset)
                Progress.Reset();
            (void)CoreMessageBox(Failure, ProductName, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    (void)CoreMessageBox(QStringLiteral("住所・郵便番号変換が終了しました  \r\n\r\n  処理件数 = %1\r\n  変換件数 = %2")
                             .arg(Processed)
                             .arg(Converted),
                         ProductName, MB_OK | MB_ICONINFORMATION);
    if (Progress.Reset)
        Progress.Reset();
    return true;
}

} // namespace Utility
