#include "transfer/export/ExportRun.h"

#include "directory/list/MeiboPager.h"
#include "platform/db/TableQuery.h"
#include "platform/sys/UserFile.h"
#include "platform/text/Cp932.h"
#include "platform/text/Cp932Characters.h"
#include "transfer/export/ExportLineEncoder.h"
#include "transfer/export/ExportRowBatch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

int FailAfterLines = -1;
constexpr qsizetype FlushBytes = 64 * 1024;

// The rows one query of the walk reads: each query is prepared anew, which costs as much as
// reading a few hundred rows.
constexpr int WalkBatch = 512;

// The selected rows, found one a query, are written a batch at a time, their callers looked up
// together.
constexpr int SelectedBatch = 256;

// What the walk does with the row at a position of the list order.
enum class TTake
{
    Pass, // not written
    Copy,
    Last, // written, and the walk ends with it
};

// Walks the matching records in list order (the history newest first, the directory forwards in
// its order), a batch a query, behind the last row of the batch before. Take(Position) tells of each
// row as it is read (1 the first of the walk) whether it goes into Batch; once the query's read is
// closed, Write(Batch) writes them and answers false to stop. The table's cursor stays where it
// stood: the list window that started the export goes on from it. No read is open while Write
// gives others their turn, so a call written then is no row of the walk: it is newer than the
// first row of the history, and the directory's entries of the list were counted before.
template <typename TTakeRow, typename TWrite>
void WalkListOrder(const TExportSource& Source, TRowBatch& Batch, TTakeRow&& Take, TWrite&& Write)
{
    TTableQuery Query;
    if (Source.Source == ExportSourceMeibo) {
        Query.Index = TMeiboPager::IndexOf(Source.SortIndex);
        Query.Where = MeiboQueryConditions(Source.MeiboCondition);
    } else {
        TWeekdayButtons Weekdays;
        Weekdays.AllWeek = true;
        Query.Index = QStringLiteral("RecvDateTime");
        Query.Descending = true;
        Query.Where = HistoryQueryConditions(Source.HistoryCondition, Weekdays);
    }
    Query.Limit = WalkBatch;
    int Position = 0;
    for (;;) {
        Batch.Clear();
        bool Ended = false;
        const TVisitEnd Read = VisitRows(*Source.Table, Query, [&](const TRowView& Row) {
            const TTake What = Take(++Position);
            if (What != TTake::Pass)
                Batch.Add(Row);
            Ended = What == TTake::Last;
            return !Ended;
        });
        if (!Write(Batch) || Ended || Read.Rows < WalkBatch)
            return;
        Query.After = Read.Last;
    }
}

// Writes the header and the record lines, a batch of rows at a time; the history's callers of a
// batch are looked up together when the layout reads their directory records. A line is made as
// bytes straight from the rows; one whose values hold characters CP932 lacks is made again as
// text, its fields kept apart, to count them.
class TLineWriter
{
public:
    TLineWriter(TExportTextFile& File, const TExportSource& Source)
        : FFile(File), FSource(Source), FBatch(*Source.Table),
          FEncoder(Source.Source, FBatch.Shape(), Source.Layout, Source.Settings)
    {
        if (Source.Source != ExportSourceHistory || !Source.Meibo)
            return;
        FLookup.emplace(*Source.Meibo);
        for (const TExportLayoutEntry& Entry : Source.Layout)
            FReadsCallers = FReadsCallers || ReadsCallerEntry(Entry.ItemIndex);
        FSchTel = FBatch.Shape().Index.value(QStringLiteral("SchTel"), -1);
    }

    bool Header()
    {
        if (!FSource.Settings.OutHeader)
            return true;
        return Line(BuildHeaderLine(FSource.Layout, FSource.ItemNames), [this] {
            int Values = 0;
            for (const TExportLayoutEntry& Entry : FSource.Layout)
                Values += Cp932EncodeChecked(ExportItemName(FSource.ItemNames, Entry.ItemIndex)).Substituted > 0;
            return Values;
        });
    }

    [[nodiscard]] TRowBatch& Batch() { return FBatch; }

    // Writes the batch's rows, the run's turn after each (once for a batch without rows); false when
    // a line could not be written or the turn stopped the run.
    bool Write(const TRowBatch& Batch)
    {
        if (FReadsCallers && Batch.Size() > 0) {
            FNumbers.clear();
            for (int Row = 0; Row < Batch.Size(); ++Row)
                FNumbers.push_back(Number(Batch, Row));
            FLookup->Prefetch(FNumbers);
        }
        for (int Row = 0; Row < Batch.Size(); ++Row)
            if (!WriteRow(Batch, Row) || !Turn())
                return false;
        return Batch.Size() > 0 || Turn();
    }

    TExportResult Result;

private:
    bool Turn()
    {
        if (!FSource.Turn || FSource.Turn())
            return true;
        Result.Stopped = true;
        return false;
    }

    // The caller's number of a history row; empty without the field.
    [[nodiscard]] std::string_view Number(const TRowBatch& Batch, int Row) const
    {
        return FSchTel >= 0 ? Batch.Bytes(Row, FSchTel) : std::string_view();
    }

    bool WriteRow(const TRowBatch& Batch, int Row)
    {
        const TBatchRecord Record(Batch, Row);
        TCallerEntryLookup* Lookup = FLookup ? &*FLookup : nullptr;
        const TFieldValues* Entry = FReadsCallers ? Lookup->Find(Number(Batch, Row)) : nullptr;
        FLine.resize(0);
        if (FEncoder.Append(Batch, Row, Entry, FLine)) {
            if (!FFile.WriteEncodedLine(FLine)) {
                Result.Failed = true;
                return false;
            }
        } else {
            const auto Values = [&] {
                QStringList Columns;
                (void)RecordLine(FSource.Source, Record, Lookup, FSource.Layout, FSource.Settings, &Columns);
                return static_cast<int>(std::count_if(Columns.cbegin(), Columns.cend(), [](const QString& Column) {
                    return Cp932EncodeChecked(Column).Substituted > 0;
                }));
            };
            if (!Line(RecordLine(FSource.Source, Record, Lookup, FSource.Layout, FSource.Settings), Values))
                return false;
        }
        ++Result.Written;
        return true;
    }
    bool Line(const QString& Text, const std::function<int()>& Values)
    {
        if (FFile.WriteLine(Text, Values))
            return true;
        Result.Failed = true;
        return false;
    }
    TExportTextFile& FFile;
    const TExportSource& FSource;
    TRowBatch FBatch;
    TExportLineEncoder FEncoder;
    std::optional<TCallerEntryLookup> FLookup;
    bool FReadsCallers = false;
    int FSchTel = -1;
    std::vector<std::string_view> FNumbers; // of a batch's rows, for the callers' look-up
    QByteArray FLine;
};

} // namespace

TExportTextFile::TExportTextFile() : FCharacters(std::make_unique<TCp932Characters>()) {}

TExportTextFile::~TExportTextFile() = default;

void TExportTextFile::FailAfterLinesForTests(int Lines)
{
    FailAfterLines = Lines;
}

bool TExportTextFile::Open(const QString& FileName, bool Append)
{
    FLines = 0;
    FSubstituted = 0;
    FSeamError = 0;
    FPending.clear();
    FPending.reserve(FlushBytes + 4096);
    const TUserFileFault Fault = FWriter.OpenUserNamed(FileName, Append);
    FNotAFile = Fault == TUserFileFault::NotAFile;
    return Fault == TUserFileFault::None;
}

bool TExportTextFile::WriteLine(const QString& Line, const std::function<int()>& Values)
{
    if (FailsHere())
        return false;
    if (FCharacters->AppendAny(Line, FPending))
        FSubstituted += Values ? std::max(Values(), 1) : 1;
    return EndLine();
}

bool TExportTextFile::WriteEncodedLine(QByteArrayView Bytes)
{
    if (FailsHere())
        return false;
    FPending += Bytes;
    return EndLine();
}

bool TExportTextFile::FailsHere()
{
    if (FailAfterLines < 0 || FLines < FailAfterLines)
        return false;
    // The disk fills here: what came before reached the file.
    (void)Flush();
    FSeamError = ENOSPC;
    return true;
}

bool TExportTextFile::EndLine()
{
    FPending += "\r\n";
    if (FPending.size() >= FlushBytes && !Flush())
        return false;
    ++FLines;
    return true;
}

bool TExportTextFile::Flush()
{
    const bool Written = FPending.isEmpty() || FWriter.Write(FPending);
    FPending.resize(0); // keeps the room for the next lines
    return Written;
}

bool TExportTextFile::Commit()
{
    return Flush() && FWriter.Commit() == TSafeWriteResult::Written;
}

TExportResult ExportSelected(TExportTextFile& File, const TExportSource& Source, const QList<int>& RecNos)
{
    TLineWriter Writer(File, Source);
    if (!Writer.Header())
        return Writer.Result;
    TRowBatch& Batch = Writer.Batch();
    Batch.Clear();
    for (int RecNo : RecNos) {
        if (Source.Turn && !Source.Turn()) {
            Writer.Result.Stopped = true;
            return Writer.Result;
        }
        TTableQuery Query;
        Query.Where = {{{QStringLiteral("RecNo"), TQueryOp::Equal, RecNo}}};
        Query.Limit = 1;
        (void)VisitRows(*Source.Table, Query, [&Batch](const TRowView& Row) {
            Batch.Add(Row);
            return true;
        });
        if (Batch.Size() >= SelectedBatch) {
            if (!Writer.Write(Batch))
                return Writer.Result;
            Batch.Clear();
        }
    }
    if (Batch.Size() > 0)
        (void)Writer.Write(Batch);
    return Writer.Result;
}

TExportResult ExportRange(TExportTextFile& File, const TExportSource& Source, int Start, int End)
{
    TLineWriter Writer(File, Source);
    if (!Writer.Header())
        return Writer.Result;
    WalkListOrder(
        Source, Writer.Batch(),
        [Start, End](int Position) {
            return Position < Start ? TTake::Pass : Position < End ? TTake::Copy : TTake::Last;
        },
        [&Writer](const TRowBatch& Batch) { return Writer.Write(Batch); });
    return Writer.Result;
}

TExportResult ExportAll(TExportTextFile& File, const TExportSource& Source)
{
    TLineWriter Writer(File, Source);
    if (Writer.Header())
        WalkListOrder(
            Source, Writer.Batch(), [](int) { return TTake::Copy; },
            [&Writer](const TRowBatch& Batch) { return Writer.Write(Batch); });
    return Writer.Result;
}

QString ExportDoneText(int Count, int Written)
{
    return QStringLiteral("テキストファイル出力が完了しました  \r\n\r\n対象件数 = %1件\r\n出力件数 = %2件")
        .arg(Count)
        .arg(Written);
}

QString ExportSubstitutedText(int Values)
{
    return QStringLiteral("テキストファイルの文字コードで表せない文字を含むデータが%1件ありました  \r\n"
                          "それらの文字は「〓」に置き換えて出力しました  ")
        .arg(Values);
}

TExportTables::TExportTables(TDMVxRelvo16& Data, bool Meibo)
    : FHistory(Meibo ? std::nullopt : std::make_optional<TTableUse>(Data, TDataTable::RecvHis)),
      FDirectory(Data, TDataTable::Meibo)
{
    FTable = Meibo ? Data.Meibo() : Data.RecvHis();
    FOpened = FTable && (Meibo ? FDirectory.Opened() : FHistory->Opened());
    if (!Meibo && FDirectory.Opened())
        FCallers = Data.Meibo();
}
