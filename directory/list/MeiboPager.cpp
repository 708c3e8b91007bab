/*
 * Reads Meibo rows for the directory list pager. It maps a sort choice to a table index, fetches a
 * fixed list of fields, turns each row into six display cells and copies a full row into a
 * TCallerRecord. Load builds one TTableQuery from SortIndex, CellFields and Condition and passes
 * it, with CellsOf as the row formatter, to LoadPage. DeleteMatching sends the same query
 * conditions to DeletePassingRows, so the list and the deletion select rows by one rule. CellsOf
 * reads its values by position, so the order of CellFields is the contract between them.
 */
#include "directory/list/MeiboPager.h"

#include "directory/Geomark.h"
#include "main/common/CallerRec.h"
#include "main/common/CommonText.h"
#include "platform/db/Table.h"
#include "platform/db/TableQuery.h"

#include <QRegularExpression>

namespace {

QString Trimmed(TTable& Table, const char* Field)
{
    return TrimBlanks(Table.FieldByName(QLatin1String(Field)).AsString());
}

// The lines of a memo field. Paths end each line with a break; a note's own last break is one of its
// lines, kept so that the note is written back as it was.
QStringList Lines(const QString& Text, bool KeepLastBreak = false)
{
    // Empty text gives no lines rather than one empty line.
    if (Text.isEmpty())
        return {};
    // CRLF, LF and CR each end a line, with CRLF tried first so it counts as one break;
    // "a\r\nb\r\n" splits into "a", "b", "", and the trailing "" is dropped unless KeepLastBreak
    // is set.
    QStringList Result = Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (Result.last().isEmpty() && !KeepLastBreak)
        Result.removeLast();
    return Result;
}

} // namespace

QString TMeiboPager::IndexOf(int SortIndex)
{
    // Entry 0 is unused; 0, -1 and any value outside 1..5 give an empty name.
    static const char* const Indexes[6] = {"", "SchTel1", "SchTel2", "Adrs", "CorpKana", "NameKana"};
    return SortIndex >= 1 && SortIndex <= 5 ? QLatin1String(Indexes[SortIndex]) : QString();
}

namespace {

// What a line shows of a row, RecNo first as the page loader wants it.
const QStringList CellFields = {QStringLiteral("RecNo"), QStringLiteral("Tel1"),      QStringLiteral("Tel2"),
                                QStringLiteral("Tdfkn"), QStringLiteral("Adrs1"),     QStringLiteral("Adrs2"),
                                QStringLiteral("Adrs3"), QStringLiteral("CorpKanji"), QStringLiteral("NameKanji")};

QStringList CellsOf(const QVariantList& Values, int Number)
{
    // QList::value answers a null QVariant past the end, so a short list gives empty text instead
    // of reading out of range.
    const auto Text = [&Values](int I) { return Values.value(I).toString(); };
    // Positions 3 to 6 of CellFields join into one address cell; position 0, RecNo, is not shown,
    // and Number takes its place.
    TMeiboRowKeys Address;
    Address.Tdfkn = Text(3);
    Address.Adrs1 = Text(4);
    Address.Adrs2 = Text(5);
    Address.Adrs3 = Text(6);
    return {QString::number(Number), TrimBlanks(Text(1)), TrimBlanks(Text(2)),
            JoinedAddress(Address),  TrimBlanks(Text(7)), TrimBlanks(Text(8))};
}

} // namespace

QStringList TMeiboPager::RowCells(TTable& Table, int Number)
{
    QVariantList Values;
    // Values are collected in CellFields order so that this path and Load format rows with the
    // same CellsOf.
    for (const QString& Field : CellFields)
        Values << Table.FieldByName(Field).AsString();
    return CellsOf(Values, Number);
}

bool TMeiboPager::RowMatches(TTable& Table) const
{
    // Checks the row's keys with MeiboRowMatches, while Load and DeleteMatching filter through
    // MeiboQueryConditions; both are built from Condition.
    return MeiboRowMatches(Condition, MeiboRowKeys(Table));
}

TListLoadResult TMeiboPager::Load(TTable& Table, int Mode, int Page)
{
    TTableQuery Order;
    // A SortIndex of -1, before any order is chosen, falls to the primary index through IndexOf.
    Order.Index = IndexOf(SortIndex);
    Order.Fields = CellFields;
    Order.Where = MeiboQueryConditions(Condition);
    return LoadPage(Table, Order, Mode, Page, CellsOf);
}

int TMeiboPager::DeleteMatching(TTable& Table) const
{
    return static_cast<int>(DeletePassingRows(Table, MeiboQueryConditions(Condition)));
}

void MeiboRowToRecord(TTable& Table, TCallerRecord& Record)
{
    // Number reads an integer and Days reads a float.
    const auto Number = [&Table](const char* Name) { return Table.FieldByName(QLatin1String(Name)).AsInteger(); };
    const auto Days = [&Table](const char* Name) { return Table.FieldByName(QLatin1String(Name)).AsFloat(); };
    Record.RecNo = Number("RecNo");
    Record.Tel[0] = Trimmed(Table, "Tel1");
    Record.Tel[1] = Trimmed(Table, "Tel2");
    Record.Pos = FormatPostalCode(Trimmed(Table, "Pos"));
    Record.Tdfkn = Trimmed(Table, "Tdfkn");
    Record.Adrs1 = Trimmed(Table, "Adrs1");
    Record.Adrs2 = Trimmed(Table, "Adrs2");
    Record.Adrs3 = Trimmed(Table, "Adrs3");
    Record.JisCode = Trimmed(Table, "JisCode");
    Record.KajoCode = Trimmed(Table, "KajoCode");
    Record.CorpKana = Trimmed(Table, "CorpKana");
    Record.CorpKanji = Trimmed(Table, "CorpKanji");
    Record.NameKana = Trimmed(Table, "NameKana");
    Record.NameKanji = Trimmed(Table, "NameKanji");
    // Only a trimmed "1" sets PrivCorp; any other text, empty included, gives 0. Msg likewise
    // becomes 1 only for the integer 1.
    Record.PrivCorp = Trimmed(Table, "PrivCorp") == QLatin1String("1") ? 1 : 0;
    Record.Memo1 = Trimmed(Table, "Memo1");
    Record.Memo2 = Trimmed(Table, "Memo2");
    Record.Memo3 = Trimmed(Table, "Memo3");
    Record.EMail = Trimmed(Table, "EMail");
    Record.Rank = Trimmed(Table, "Rank");
    Record.Latitude = Number("Latitude");
    Record.Longitude = Number("Longitude");
    Record.Msg = Number("Msg") == 1 ? 1 : 0;
    Record.Msg1 = Trimmed(Table, "Msg1");
    Record.Msg2 = Trimmed(Table, "Msg2");
    Record.BGColor = Trimmed(Table, "BGColor");
    // Note keeps its final break as an empty last line, while ExtFile drops it.
    Record.Note = Lines(Table.FieldByName(QStringLiteral("Note")).AsString(), true);
    Record.ExtFile = Lines(Table.FieldByName(QStringLiteral("ExtFile")).AsString());
    Record.AddDateTime = Days("AddDateTime");
    Record.UpdDateTime = Days("UpdDateTime");
    // Cut last, so the widths apply to values that are already trimmed and formatted.
    CutCallerRecordToWidths(Record);
}
