#include "transfer/export/ExportRun.h"

#include "directory/list/MeiboPager.h"
#include "platform/db/TableQuery.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// CP932 bytes of the characters of the Basic Multilingual Plane, each asked of the converter once
// and kept: an export's lines are mostly the same few hundred characters, and the converter costs
// a round through UTF-8 per line. The converter is stateless, so a character's bytes are the same
// alone as within a line; a line with surrogates (characters beyond the plane, lone halves, tags)
// goes to the converter whole, as the substitutes of those depend on their neighbours.
class TCp932Characters
{
public:
    // Appends Line's bytes to Out; false when Line holds a surrogate and nothing was appended.
    // Substituted is set when a character CP932 lacks was written as the substitute.
    bool Append(const QString& Line, QByteArray& Out, bool& Substituted)
    {
        const qsizetype Start = Out.size();
        Substituted = false;
        for (const QChar C : Line) {
            const char16_t Code = C.unicode();
            if (Code < 0x80) {
                Out += static_cast<char>(Code);
                continue;
            }
            if (C.isSurrogate()) {
                Out.truncate(Start);
                return false;
            }
            std::uint32_t& Known = FCodes[Code];
            if (Known == 0)
                Known = Learn(C);
            if (Known & Unfit) {
                Out.truncate(Start);
                return false;
            }
            Substituted = Substituted || (Known & Lacking);
            const int Length = static_cast<int>(Known & 3U);
            if (Length > 0)
                Out += static_cast<char>(Known >> 8 & 0xFF);
            if (Length > 1)
                Out += static_cast<char>(Known >> 16 & 0xFF);
        }
        return true;
    }

private:
    // An entry: the byte count in the low two bits, the bytes above them, and these marks; 0 is
    // a character not yet asked.
    static constexpr std::uint32_t Asked = 1U << 2;
    static constexpr std::uint32_t Lacking = 1U << 3;
    static constexpr std::uint32_t Unfit = 1U << 4; // more than two bytes: left to the converter

    static std::uint32_t Learn(QChar C)
    {
        const TCp932Encoded Encoded = Cp932EncodeChecked(QString(C));
        std::uint32_t Entry = Asked | (Encoded.Substituted > 0 ? Lacking : 0U);
        if (Encoded.Bytes.size() > 2)
            return Entry | Unfit;
        Entry |= static_cast<std::uint32_t>(Encoded.Bytes.size());
        for (qsizetype I = 0; I < Encoded.Bytes.size(); ++I)
            Entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(Encoded.Bytes[I])) << (8 * (I + 1));
        return Entry;
    }

    std::vector<std::uint32_t> FCodes = std::vector<std::uint32_t>(0x10000, 0);
};

namespace {

int FailAfterLines = -1;
constexpr qsizetype FlushBytes = 64 * 1024;

// The rows one query of the walk reads: each query is prepared anew, which costs as much as
// reading a few hundred rows.
constexpr int WalkBatch = 512;

// Walks the matching records in list order (the history newest first, the directory forwards in
// its order), a batch a query, behind the last row of the batch before, and hands the values of
// each (every field, in the table's order) to Visit, which answers false to stop. The table's
// cursor stays where it stood: the list window that started the export goes on from it. Turn is
// asked after each row, while no read is open, so a call written then is no row of the walk: it is
// newer than the first row of the history, and the directory's entries of the list were counted
// before. False when the source's Turn stopped the walk.
template <typename TVisit> bool WalkListOrder(const TExportSource& Source, TVisit&& Visit)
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
    for (;;) {
        std::vector<TQueryRow> Rows = SelectRows(*Source.Table, Query);
        for (TQueryRow& Row : Rows) {
            if (!Visit(std::move(Row.Values)))
                return true;
            // The batch is read whole: no read of the table is open here.
            if (Source.Turn && !Source.Turn())
                return false;
        }
        if (static_cast<int>(Rows.size()) < WalkBatch)
            return true;
        Query.After = std::move(Rows.back().Key);
    }
}

// Writes the header and the record lines. The history's lines that read the caller's directory
// record are made a window of rows at a time, the window's callers looked up together: the rows
// are copied as they are walked and written when the window is full or the walk ends (Finish).
class TLineWriter
{
public:
    TLineWriter(TExportTextFile& File, const TExportSource& Source)
        : FFile(File), FSource(Source), FShape(TRecordCopy::TShape::Of(*Source.Table))
    {
        if (Source.Source != ExportSourceHistory || !Source.Meibo)
            return;
        FLookup.emplace(*Source.Meibo);
        for (const TExportLayoutEntry& Entry : Source.Layout)
            FWindowed = FWindowed || ReadsCallerEntry(Entry.ItemIndex);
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

    // A row's values, every field in the table's order.
    bool Record(QVariantList Values)
    {
        TRecordCopy Row(FShape, std::move(Values));
        if (!FWindowed)
            return Write(Row);
        FWindow.push_back(std::move(Row));
        return FWindow.size() < CallerWindow || Finish();
    }

    // Writes the rows still held; false when a line could not be written.
    bool Finish()
    {
        QStringList Numbers;
        for (const TRecordCopy& Row : FWindow)
            Numbers << Row.Text(QStringLiteral("SchTel"));
        if (!FWindow.empty())
            FLookup->Prefetch(Numbers);
        bool Written = true;
        for (const TRecordCopy& Row : FWindow)
            if (!(Written = Write(Row)))
                break;
        FWindow.clear();
        return Written;
    }

    TExportResult Result;

private:
    static constexpr size_t CallerWindow = 256;

    bool Write(const TFieldValues& Row)
    {
        TCallerEntryLookup* Lookup = FLookup ? &*FLookup : nullptr;
        // Only a line with characters CP932 lacks is built again, its fields kept apart, to count them.
        const auto Values = [&] {
            QStringList Columns;
            (void)RecordLine(FSource.Source, Row, Lookup, FSource.Layout, FSource.Settings, &Columns);
            return static_cast<int>(std::count_if(Columns.cbegin(), Columns.cend(), [](const QString& Column) {
                return Cp932EncodeChecked(Column).Substituted > 0;
            }));
        };
        if (!Line(RecordLine(FSource.Source, Row, Lookup, FSource.Layout, FSource.Settings), Values))
            return false;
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
    TRecordCopy::TShape FShape;
    std::optional<TCallerEntryLookup> FLookup;
    bool FWindowed = false;
    std::vector<TRecordCopy> FWindow;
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
    return FWriter.Open(FileName, Append) == TSafeWriteResult::Written;
}

bool TExportTextFile::WriteLine(const QString& Line, const std::function<int()>& Values)
{
    if (FailAfterLines >= 0 && FLines >= FailAfterLines) {
        // The disk fills here: what came before reached the file.
        (void)Flush();
        FSeamError = ENOSPC;
        return false;
    }
    bool Substituted = false;
    if (!FCharacters->Append(Line, FPending, Substituted)) {
        const TCp932Encoded Encoded = Cp932EncodeChecked(Line);
        Substituted = Encoded.Substituted > 0;
        FPending += Encoded.Bytes;
    }
    if (Substituted)
        FSubstituted += Values ? std::max(Values(), 1) : 1;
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
    for (int RecNo : RecNos) {
        if (Source.Turn && !Source.Turn()) {
            Writer.Result.Stopped = true;
            return Writer.Result;
        }
        TTableQuery Query;
        Query.Where = {{{QStringLiteral("RecNo"), TQueryOp::Equal, RecNo}}};
        Query.Limit = 1;
        std::vector<TQueryRow> Rows = SelectRows(*Source.Table, Query);
        if (!Rows.empty() && !Writer.Record(std::move(Rows.front().Values)))
            return Writer.Result;
    }
    (void)Writer.Finish();
    return Writer.Result;
}

TExportResult ExportRange(TExportTextFile& File, const TExportSource& Source, int Start, int End)
{
    TLineWriter Writer(File, Source);
    if (!Writer.Header())
        return Writer.Result;
    int Position = 0;
    Writer.Result.Stopped = !WalkListOrder(Source, [&](QVariantList Values) {
        ++Position;
        if (Position < Start)
            return true;
        return Writer.Record(std::move(Values)) && Position < End;
    });
    if (!Writer.Result.Failed && !Writer.Result.Stopped)
        (void)Writer.Finish();
    return Writer.Result;
}

TExportResult ExportAll(TExportTextFile& File, const TExportSource& Source)
{
    TLineWriter Writer(File, Source);
    if (Writer.Header()) {
        Writer.Result.Stopped =
            !WalkListOrder(Source, [&](QVariantList Values) { return Writer.Record(std::move(Values)); });
        if (!Writer.Result.Failed && !Writer.Result.Stopped)
            (void)Writer.Finish();
    }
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
