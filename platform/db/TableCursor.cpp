/*
 * Implements the table's navigational cursor and its read paths over SQLite: moves, counting, key
 * search, look-ups, ranges, filters, bookmarks and the write stamp. Every move runs through Walk,
 * which asks Fetch for batches of rows in the current index's order, each seeking on from a start
 * row by its key (index values, then row id), and hands each row to Accepts for the predicate.
 * BaseWhere adds the range bounds and the SQL filter to every query. The cursor state is FCurrent
 * and FHasCurrent with the FBof and FEof flags, read together with the current index, the range
 * and the filter; a change to any of these drops the read-ahead and puts the cursor back on a row.
 * Look-ups keep their SQL and prepared statement in FKeyLookups, so a repeated look-up runs one
 * reused statement.
 */
#include "platform/db/Table.h"
#include "platform/db/TableImpl.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace TableInternal;

namespace {

// Most rows one query reads when no predicate filters; Walk asks only the rows still wanted, so
// MoveBy(3) reads 3.
constexpr int PlainBatch = 256;
// With a predicate, how many rows it refuses is not known beforehand, so rows are read in fixed
// batches of this size.
constexpr int FilteredBatch = 64;

} // namespace

// ---- cursor

const TTable::TImpl::TIndexInfo& TTable::TImpl::CurrentIndex() const
{
    // FCurrentIndex is a position in FIndexes, set by SetIndexName.
    return FIndexes.at(static_cast<size_t>(FCurrentIndex));
}

const QString& TTable::TImpl::SelectList() const
{
    return FSelectList;
}

// Column 0 is the row id and column I + 1 is field I, so the select list must name the row id
// first and then the fields in definition order.
TTable::TImpl::TRow TTable::TImpl::ReadRow(sqlite3_stmt* Statement) const
{
    TRow Row;
    Row.RowId = sqlite3_column_int64(Statement, 0);
    Row.Values.reserve(FFields.size());
    for (int I = 0; I < FDef.Fields.size(); ++I)
        Row.Values.push_back(ColumnValue(Statement, I + 1, FDef.Fields[I].Type));
    return Row;
}

// Turns a caller's value into what the column holds: text cut to the field's CP932 width, a
// QDateTime into days (any other value taken as a day number), a boolean into 1 or 0, anything
// else into an integer; true for a Boolean field becomes 1.
QVariant TTable::TImpl::ToStorage(int FieldIndex, const QVariant& Value) const
{
    const TFieldDef& Field = FDef.Fields[FieldIndex];
    switch (Field.Type) {
    case TFieldType::String:
        return CutToWidth(Value.toString(), Field.Size);
    case TFieldType::Memo:
        return Value.toString();
    case TFieldType::DateTime:
        if (Value.typeId() == QMetaType::QDateTime)
            return DateTimeToDays(Value.toDateTime());
        return Value.toDouble();
    case TFieldType::Boolean:
        return qint64(Value.toBool() ? 1 : 0);
    default:
        return Value.toLongLong();
    }
}

// Field values followed by the row id make every key distinct, so a walk orders rows even where
// index values repeat: a row with id 7 and indexed value 3 has the key [3, 7].
QVariantList TTable::TImpl::KeyOf(const TRow& Row) const
{
    QVariantList Key;
    for (int Field : CurrentIndex().FieldIndexes)
        Key << Row.Values[static_cast<size_t>(Field)];
    Key << Row.RowId;
    return Key;
}

// Matches the primary index by its flag and any other index by name, case ignored; false when no
// definition matches.
bool TTable::TImpl::IndexFolds() const
{
    const TIndexInfo& Index = CurrentIndex();
    for (const TIndexDef& Def : FDef.Indexes)
        if (Index.Primary ? Def.Primary : (!Def.Primary && Def.Name.compare(Index.Name, Qt::CaseInsensitive) == 0))
            return Def.CaseInsensitive;
    return false;
}

// Compares only as many leading values as both lists hold, so the key [5, 12] against the bound
// [5] gives 0: the key starts with the bound.
int TTable::TImpl::CompareToBound(const QVariantList& Key, const QVariantList& Bound) const
{
    // The leading fields of a key against a range bound, in the order of the current index.
    const TIndexInfo& Index = CurrentIndex();
    const bool Fold = IndexFolds();
    for (int I = 0; I < Bound.size() && I < Key.size(); ++I) {
        const bool Field = Index.FieldIndexes.size() > I;
        // Past the index's fields, the position is the row id, an integer.
        const QVariant Value = Field ? ToStorage(Index.FieldIndexes[I], Bound[I]) : QVariant(Bound[I].toLongLong());
        int Order = 0;
        if (Field && IsText(FDef.Fields[Index.FieldIndexes[I]].Type)) {
            Order = CompareCp932(Key[I].toString(), Value.toString(), Fold);
        } else {
            const double A = Key[I].toDouble();
            const double B = Value.toDouble();
            Order = A < B ? -1 : (A > B ? 1 : 0);
        }
        if (Order != 0)
            return Order;
    }
    return 0;
}

// Each bind value is appended in the same order as the "?" it fills, so the range's values come
// first and the filter's parameters after them.
QString TTable::TImpl::BaseWhere(QVariantList& Binds, const TRow* After, bool Forward) const
{
    QStringList Conditions;
    if (FRangeActive) {
        const TIndexInfo& Index = CurrentIndex();
        auto Bound = [&](const QVariantList& Values, const QString& Op) {
            if (Values.isEmpty())
                return;
            // A bound of n values compares the first n index columns as one row value, as in "(A,
            // B) >= (?, ?)"; a single value is a plain comparison.
            const QStringList Columns = Index.Columns.mid(0, Values.size());
            if (Values.size() == 1)
                Conditions << Columns[0] + u' ' + Op + QStringLiteral(" ?");
            else
                Conditions << u'(' + Columns.join(QStringLiteral(", ")) + QStringLiteral(") ") + Op +
                                  QStringLiteral(" (") +
                                  QStringList(Values.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
            for (int I = 0; I < Values.size(); ++I)
                Binds << (Index.FieldIndexes.size() > I ? ToStorage(Index.FieldIndexes[I], Values[I])
                                                        : QVariant(Values[I].toLongLong()));
        };
        // Walking on from a row inside the range, the bound behind it holds for every row ahead and
        // is left out: SQLite seeks on one lower (or upper) bound of a column only, and given both
        // the range's and the walk's it may take the range's and read the range again from its start
        // at every step, which makes a walk over a range quadratic in its length.
        const QVariantList Key = After ? KeyOf(*After) : QVariantList();
        // Range with Low [10], walking forward from the key [12, 40]: the comparison gives 1, so
        // only the "<=" High bound goes into the query.
        const bool PastLow = After && Forward && !FRangeLow.isEmpty() && CompareToBound(Key, FRangeLow) >= 0;
        const bool PastHigh = After && !Forward && !FRangeHigh.isEmpty() && CompareToBound(Key, FRangeHigh) <= 0;
        if (!PastLow)
            Bound(FRangeLow, QStringLiteral(">="));
        if (!PastHigh)
            Bound(FRangeHigh, QStringLiteral("<="));
    }
    // The filter's text is wrapped in parentheses so that an OR inside it stays within its own
    // condition when joined with AND.
    if (FFiltered && !FFilterSql.trimmed().isEmpty()) {
        Conditions << u'(' + FFilterSql + u')';
        Binds << FFilterParams;
    }
    return Conditions.join(QStringLiteral(" AND "));
}

// The candidate is swapped into FCurrent for the predicate and swapped back on both ways out, a
// throw included, so the current record and Row are as they were afterwards.
bool TTable::TImpl::Accepts(TRow& Row)
{
    if (!FFiltered || !FPredicate)
        return true;
    // The predicate reads the candidate through the fields, as the current record.
    std::swap(FCurrent, Row);
    bool Result = false;
    try {
        Result = FPredicate(FSelf);
    } catch (...) {
        std::swap(FCurrent, Row);
        throw;
    }
    std::swap(FCurrent, Row);
    return Result;
}

// Reads up to Limit rows after Start in the walk's direction, Start itself excluded. With index
// columns (A, B, row id) and Start [x, y, 9] going forward, the levels ask "A = x AND B = y AND
// rowid > 9", then "A = x AND B > y", then "A > x". Without Start, one query reads from the
// beginning.
std::vector<TTable::TImpl::TRow> TTable::TImpl::Fetch(bool Forward, const TRow* Start, int Limit, const QString& Extra,
                                                      const QVariantList& ExtraBinds)
{
    const TIndexInfo& Index = CurrentIndex();
    QStringList Order;
    for (const QString& Column : Index.Columns)
        Order << (Forward ? Column : Column + QStringLiteral(" DESC"));
    const QVariantList Key = Start ? KeyOf(*Start) : QVariantList();
    std::vector<TRow> Rows;
    // One query per level of the key, so that SQLite seeks each time: first the rows that share
    // every leading column with the start and follow it in the last one, then those sharing one
    // column fewer, down to those that follow in the first column. A row-value comparison would
    // make SQLite seek on the first column only and then read a whole run of equal values.
    for (int Level = Start ? static_cast<int>(Key.size()) - 1 : 0; Level >= 0 && static_cast<int>(Rows.size()) < Limit;
         --Level) {
        QVariantList Binds;
        QStringList Conditions;
        // BaseWhere is asked again at each level, since every query needs its own list of binds in
        // the order of its own "?".
        const QString Base = BaseWhere(Binds, Start, Forward);
        if (!Base.isEmpty())
            Conditions << Base;
        if (!Extra.isEmpty()) {
            Conditions << Extra;
            Binds << ExtraBinds;
        }
        if (Start) {
            for (int I = 0; I < Level; ++I) {
                Conditions << Index.Columns[I] + QStringLiteral(" = ?");
                Binds << Key[I];
            }
            Conditions << Index.Columns[Level] + (Forward ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
            Binds << Key[Level];
        }
        // LIMIT is the rows still wanted, so a lower level reads only what the levels before it
        // did not supply.
        Binds << Limit - static_cast<int>(Rows.size());
        const QString Sql =
            QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") + Quote(SqlTableName()) +
            (Conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Conditions.join(u" AND ")) +
            QStringLiteral(" ORDER BY ") + Order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?");
        sqlite3_stmt* Statement = Prepare(Sql);
        Bind(Statement, Binds);
        int Rc;
        // Any step result other than a row or the end stops the loop and, once the statement is
        // reset, fails.
        while ((Rc = TableInternal::Step(Statement)) == SQLITE_ROW)
            Rows.push_back(ReadRow(Statement));
        sqlite3_reset(Statement);
        if (Rc != SQLITE_DONE)
            Fail(QStringLiteral("Cannot read"));
    }
    return Rows;
}

// Counts up to Count accepted rows; the last one becomes current and the count is answered. Each
// batch goes on from the last row read, accepted or not. Count 3 without a predicate is one query
// of 3 rows; with a predicate, batches of 64 until 3 pass or a short batch shows the end.
int TTable::TImpl::Walk(bool Forward, const TRow* From, int Count, const QString& Extra, const QVariantList& ExtraBinds)
{
    // Rows read ahead for single steps no longer follow the cursor once it moves by a walk.
    DropReadAhead();
    // The queries of one move share one read transaction: one lock instead of one per query.
    TReadTransaction Transaction(*this);
    const bool Predicate = FFiltered && FPredicate;
    std::optional<TRow> Last;
    std::optional<TRow> Accepted;
    int Passed = 0;
    while (Passed < Count) {
        const int Batch = Predicate ? FilteredBatch : std::clamp(Count - Passed, 1, PlainBatch);
        std::vector<TRow> Rows = Fetch(Forward, Last ? &*Last : From, Batch, Extra, ExtraBinds);
        for (TRow& Row : Rows) {
            if (Accepts(Row)) {
                ++Passed;
                Accepted = Row;
                if (Passed == Count)
                    break;
            }
        }
        // A batch shorter than asked means no rows are left in that direction.
        if (static_cast<int>(Rows.size()) < Batch || Passed >= Count)
            break;
        Last = std::move(Rows.back());
    }
    // When nothing passed, the current record is left alone and the caller sets Bof and Eof.
    if (Accepted)
        SetCurrent(std::move(*Accepted));
    return Passed;
}

void TTable::TImpl::SetCurrent(TRow Row)
{
    FCurrent = std::move(Row);
    FHasCurrent = true;
}

// Blanks the values in place, so FCurrent.Values must already hold a slot for every field.
void TTable::TImpl::SetEmpty()
{
    FHasCurrent = false;
    FCurrent.RowId = 0;
    for (int I = 0; I < FDef.Fields.size(); ++I)
        FCurrent.Values[static_cast<size_t>(I)] = BlankValue(FDef.Fields[I].Type);
    FBof = FEof = true;
}

// Posting a pending Edit or Insert before any move keeps a move from losing what was typed.
void TTable::TImpl::CheckBrowseMode()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Post();
}

// On a record, Bof is still true: Prior from here moves nowhere. An empty table leaves no current
// record with both flags set.
void TTable::TImpl::First()
{
    CheckBrowseMode();
    if (Walk(true, nullptr, 1) == 0) {
        SetEmpty();
        return;
    }
    FBof = true;
    FEof = false;
}

// Eof is true on the last record itself, so Next from here moves nowhere.
void TTable::TImpl::Last()
{
    CheckBrowseMode();
    if (Walk(false, nullptr, 1) == 0) {
        SetEmpty();
        return;
    }
    FBof = false;
    FEof = true;
}

void TTable::TImpl::Next()
{
    MoveBy(1);
}

void TTable::TImpl::Prior()
{
    MoveBy(-1);
}

// MoveBy(-5) with two records before the current one: Walk answers 2, FBof becomes true since 2 <
// 5, and -2 is answered. A move from Bof backwards or from Eof forwards answers 0 at once.
int TTable::TImpl::MoveBy(int Distance)
{
    CheckBrowseMode();
    if (Distance == 0)
        return 0;
    if ((Distance > 0 && FEof) || (Distance < 0 && FBof))
        return 0;
    if (!FHasCurrent) {
        SetEmpty();
        return 0;
    }
    // Single steps with read-ahead on are handed out of the batch already read.
    if (FAhead.On && (Distance == 1 || Distance == -1))
        return StepReadAhead(Distance > 0);
    // A copy: Accepts and SetCurrent overwrite FCurrent while the walk still seeks from this row.
    const TRow From = FCurrent;
    const int Wanted = Distance > 0 ? Distance : -Distance;
    const int Moved = Walk(Distance > 0, &From, Wanted);
    if (Distance > 0) {
        if (Moved > 0)
            FBof = false;
        FEof = Moved < Wanted;
        return Moved;
    }
    if (Moved > 0)
        FEof = false;
    FBof = Moved < Wanted;
    return -Moved;
}

// Asks the file, whatever range or filter is set.
bool TTable::TImpl::HoldsAnyRow()
{
    sqlite3_stmt* Any = Prepare(QStringLiteral("SELECT 1 FROM ") + Quote(SqlTableName()) + QStringLiteral(" LIMIT 1"));
    const int Rc = TableInternal::Step(Any);
    sqlite3_reset(Any);
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
        Fail(QStringLiteral("Cannot read"));
    return Rc == SQLITE_ROW;
}

// A predicate can be applied only by walking every row; that walk makes the last accepted row
// current, so the record and FHasCurrent are put back. Without a predicate, count(*) takes the
// range and the SQL filter.
int TTable::TImpl::RecordCount()
{
    CheckActive();
    if (FFiltered && FPredicate) {
        const TRow Saved = FCurrent;
        const bool HadCurrent = FHasCurrent;
        const int Count = Walk(true, nullptr, std::numeric_limits<int>::max());
        FCurrent = Saved;
        FHasCurrent = HadCurrent;
        return Count;
    }
    QVariantList Binds;
    const QString Where = BaseWhere(Binds);
    sqlite3_stmt* Statement = Prepare(QStringLiteral("SELECT count(*) FROM ") + Quote(SqlTableName()) +
                                      (Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Where));
    Bind(Statement, Binds);
    if (TableInternal::Step(Statement) != SQLITE_ROW)
        Fail(QStringLiteral("Cannot count"));
    const int Count = sqlite3_column_int(Statement, 0);
    sqlite3_reset(Statement);
    return Count;
}

TTable::TWriteStamp TTable::TImpl::WriteStamp()
{
    CheckActive();
    // SQLite's data version moves only for what other connections commit; this connection's own
    // writes are its count of changed rows.
    sqlite3_stmt* Statement = Prepare(QStringLiteral("PRAGMA data_version"));
    if (TableInternal::Step(Statement) != SQLITE_ROW)
        Fail(QStringLiteral("Cannot read"));
    TTable::TWriteStamp Stamp;
    Stamp.Others = sqlite3_column_int64(Statement, 0);
    sqlite3_reset(Statement);
    Stamp.Own = sqlite3_total_changes64(FDb);
    Stamp.Connection = FConnection;
    // The commit count is read from the file itself, not from the connection's cache of its pages.
    // The file held alone may be written without moving it, and a transaction's writes are not
    // counted until it commits.
    sqlite3_file* File = nullptr;
    struct stat Status = {};
    // The commit count is taken only while no transaction is open and the file is not held alone;
    // otherwise Device, Inode and Commits stay -1.
    if (!FExclusive && sqlite3_get_autocommit(FDb) &&
        sqlite3_file_control(FDb, "main", SQLITE_FCNTL_FILE_POINTER, &File) == SQLITE_OK && File && File->pMethods &&
        ::stat(QFile::encodeName(FileName()).constData(), &Status) == 0) {
        unsigned char Bytes[4] = {};
        // The four bytes at offset 24 of SQLite's database header hold the file change counter.
        if (File->pMethods->xRead(File, Bytes, 4, 24) == SQLITE_OK) {
            Stamp.Device = static_cast<qint64>(Status.st_dev);
            Stamp.Inode = static_cast<qint64>(Status.st_ino);
            // The counter is stored big-endian: the bytes 00 00 01 02 give 258.
            Stamp.Commits = (qint64(Bytes[0]) << 24) | (Bytes[1] << 16) | (Bytes[2] << 8) | Bytes[3];
        }
    }
    return Stamp;
}

// A row outside the range, the SQL filter or the predicate reads as not found, although Row may
// already hold its values then.
bool TTable::TImpl::ReadByRowId(qint64 RowId, TRow& Row)
{
    QVariantList Binds;
    QString Where = BaseWhere(Binds);
    Where = Where.isEmpty() ? QStringLiteral("rowid = ?") : Where + QStringLiteral(" AND rowid = ?");
    Binds << RowId;
    sqlite3_stmt* Statement = Prepare(QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") +
                                      Quote(SqlTableName()) + QStringLiteral(" WHERE ") + Where);
    Bind(Statement, Binds);
    const int Rc = TableInternal::Step(Statement);
    if (Rc == SQLITE_ROW)
        Row = ReadRow(Statement);
    sqlite3_reset(Statement);
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
        Fail(QStringLiteral("Cannot read"));
    return Rc == SQLITE_ROW && Accepts(Row);
}

// Goes to the same row if it is still there and passes; else to the next one in index order after
// Old's key, which still marks the place of a deleted row; else to the row before it, with Eof;
// else the cursor is empty.
void TTable::TImpl::Reposition(const TRow& Old)
{
    TRow Row;
    if (ReadByRowId(Old.RowId, Row)) {
        SetCurrent(std::move(Row));
        FBof = FEof = false;
        return;
    }
    if (Walk(true, &Old, 1) > 0) {
        FBof = FEof = false;
        return;
    }
    if (Walk(false, &Old, 1) > 0) {
        FBof = false;
        FEof = true;
        return;
    }
    SetEmpty();
}

// TRow makes a copy, since Reposition writes FCurrent while still reading Old.
void TTable::TImpl::Refresh()
{
    CheckBrowseMode();
    DropReadAhead();
    if (FHasCurrent)
        Reposition(TRow(FCurrent));
    else
        First();
}

// While inactive the name is only stored. Otherwise the name is looked up with case ignored, the
// last match winning, and kept in the index's own spelling; the range is cancelled, because its
// bounds belong to the old index's fields.
void TTable::TImpl::SetIndexName(const QString& Name)
{
    DropReadAhead();
    if (!Active()) {
        // Chosen before the open, checked by it.
        FIndexName = Name;
        return;
    }
    CheckBrowseMode();
    int Found = -1;
    for (size_t I = 0; I < FIndexes.size(); ++I)
        if (FIndexes[I].Name.compare(Name, Qt::CaseInsensitive) == 0)
            Found = static_cast<int>(I);
    if (Found < 0)
        throw EDatabaseError(QStringLiteral("Index '%1' not found in table %2").arg(Name, FTableName));
    if (Found == FCurrentIndex)
        return;
    FCurrentIndex = Found;
    FIndexName = FIndexes[static_cast<size_t>(Found)].Name;
    FRangeActive = false;
    if (FHasCurrent)
        Reposition(TRow(FCurrent));
    else
        First();
}

// An index without fields takes one value, the row id. The walk starts from nothing with the
// equality as an extra condition, so the first match in index order within the range and filter
// becomes current; with no match Walk leaves the cursor where it was.
bool TTable::TImpl::FindKey(const QVariantList& Values)
{
    CheckBrowseMode();
    const TIndexInfo& Index = CurrentIndex();
    const int KeyFields = Index.FieldIndexes.isEmpty() ? 1 : static_cast<int>(Index.FieldIndexes.size());
    if (Values.isEmpty() || Values.size() > KeyFields)
        throw EDatabaseError(QStringLiteral("FindKey needs 1 to %1 values").arg(KeyFields));
    QVariantList Binds;
    for (int I = 0; I < Values.size(); ++I)
        Binds << (Index.FieldIndexes.isEmpty() ? QVariant(Values[I].toLongLong())
                                               : ToStorage(Index.FieldIndexes[I], Values[I]));
    QStringList Equal;
    for (int I = 0; I < Values.size(); ++I)
        Equal << Index.Columns[I] + QStringLiteral(" = ?");
    const QString Condition = Equal.join(u" AND ");
    if (Walk(true, nullptr, 1, Condition, Binds) == 0)
        return false;
    FBof = FEof = false;
    return true;
}

// The index is looked up with case ignored, the last match winning, and each value is turned into
// its bind by KeyValue.
TTable::TImpl::TKeySearch TTable::TImpl::KeySearch(const QString& IndexName, const QVariantList& Values,
                                                   const char* What) const
{
    TKeySearch Search;
    for (const TIndexInfo& Each : FIndexes)
        if (Each.Name.compare(IndexName, Qt::CaseInsensitive) == 0)
            Search.Index = &Each;
    if (!Search.Index)
        throw EDatabaseError(QStringLiteral("Index '%1' not found in table %2").arg(IndexName, FTableName));
    const qsizetype KeyFields = std::max<qsizetype>(Search.Index->FieldIndexes.size(), 1);
    if (Values.isEmpty() || Values.size() > KeyFields)
        throw EDatabaseError(QStringLiteral("%1 needs 1 to %2 values").arg(QLatin1String(What)).arg(KeyFields));
    for (int I = 0; I < Values.size(); ++I)
        Search.Binds << KeyValue(*Search.Index, I, Values[I]);
    return Search;
}

// Ordering by every index column, row id included, with LIMIT 1 picks the first match in index
// order.
QString TTable::TImpl::KeySearchSql(const TIndexInfo& Index, int KeyLength, const QString& Select) const
{
    QStringList Equal;
    for (int I = 0; I < KeyLength; ++I)
        Equal << Index.Columns[I] + QStringLiteral(" = ?");
    return QStringLiteral("SELECT ") + Select + QStringLiteral(" FROM ") + Quote(SqlTableName()) +
           QStringLiteral(" WHERE ") + Equal.join(u" AND ") + QStringLiteral(" ORDER BY ") +
           Index.Columns.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 1");
}

// A reused statement's steps are counted before its reset, which is when TableVmSteps counts them.
sqlite3_stmt* TTable::TImpl::KeyLookupStatement(TKeyLookup& Lookup)
{
    sqlite3_stmt* Statement = Lookup.Statement;
    if (Statement) {
        CountSteps(Statement);
        sqlite3_reset(Statement);
        return Statement;
    }
    // Prepare may forget every kept statement to make room; this one is kept after it.
    Statement = Prepare(Lookup.Sql);
    Lookup.Statement = Statement;
    return Statement;
}

// Kept look-ups are told apart by index name (case kept), result field and number of values, so
// one index asked with one and with two values gets two statements. Neither the range nor the
// filter is applied, and a pending edit is not posted.
QVariant TTable::TImpl::LookupKey(const QString& IndexName, const QVariantList& Values, const QString& ResultField)
{
    CheckActive();
    TKeyLookup* Lookup = nullptr;
    for (TKeyLookup& Each : FKeyLookups)
        if (Each.Length == Values.size() && Each.IndexName == IndexName && Each.ResultField == ResultField)
            Lookup = &Each;
    if (!Lookup) {
        const TKeySearch Search = KeySearch(IndexName, Values, "LookupKey");
        const int Result = FFieldIndex.value(ResultField.toLower(), -1);
        if (Result < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found in table %2").arg(ResultField, FTableName));
        // The index is kept as its position in FIndexes.
        Lookup = &FKeyLookups.emplace_back(
            TKeyLookup{IndexName,
                       ResultField,
                       Values.size(),
                       {static_cast<size_t>(Search.Index - FIndexes.data())},
                       Result,
                       KeySearchSql(*Search.Index, static_cast<int>(Values.size()), Quote(FDef.Fields[Result].Name))});
    }
    sqlite3_stmt* Statement = KeyLookupStatement(*Lookup);
    const TIndexInfo& Index = FIndexes[Lookup->Indexes.front()];
    for (int I = 0; I < Values.size(); ++I)
        BindValue(Statement, I + 1, KeyValue(Index, I, Values[I]));
    QVariant Value;
    const int Rc = TableInternal::Step(Statement);
    if (Rc == SQLITE_ROW)
        Value = ColumnValue(Statement, 0, FDef.Fields[Lookup->Result].Type);
    sqlite3_reset(Statement);
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
        Fail(QStringLiteral("Cannot read"));
    return Value;
}

namespace {

// Whether Joined, a look-up's index names one a line, names those of Keys in their order: a look-up
// asked for every line of bulk work is found without making that text again.
bool NamesKeys(QStringView Joined, const QList<std::pair<QString, QVariant>>& Keys)
{
    // Joined "A\nB\n" names the keys A, B; for key A alone At stops at 2, short of 4, so it does
    // not.
    qsizetype At = 0;
    for (const auto& Key : Keys) {
        const qsizetype End = At + Key.first.size();
        if (End >= Joined.size() || Joined[End] != u'\n' || Joined.sliced(At, Key.first.size()) != Key.first)
            return false;
        At = End + 1;
    }
    return At == Joined.size();
}

} // namespace

// Length -1 marks a kept batch look-up; one whose index names match Keys in order is reused
// whatever the values. Each part of the UNION ALL has one "?" and tags its rows with its key's
// position; a key that no record holds keeps an invalid QVariant.
std::vector<QVariant> TTable::TImpl::LookupKeys(const QList<std::pair<QString, QVariant>>& Keys,
                                                const QString& ResultField)
{
    CheckActive();
    std::vector<QVariant> Found(static_cast<size_t>(Keys.size()));
    if (Keys.isEmpty())
        return Found;
    TKeyLookup* Lookup = nullptr;
    for (TKeyLookup& Each : FKeyLookups)
        if (Each.Length < 0 && Each.ResultField == ResultField && NamesKeys(Each.IndexName, Keys))
            Lookup = &Each;
    if (!Lookup) {
        QString Names;
        for (const auto& Key : Keys)
            Names += Key.first + u'\n';
        const int Result = FFieldIndex.value(ResultField.toLower(), -1);
        if (Result < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found in table %2").arg(ResultField, FTableName));
        TKeyLookup Made{Names, ResultField, -1, {}, Result, {}};
        QStringList Parts;
        for (const auto& Key : Keys) {
            const TKeySearch Search = KeySearch(Key.first, {Key.second}, "LookupKeys");
            Made.Indexes.push_back(static_cast<size_t>(Search.Index - FIndexes.data()));
            // Each look-up is LookupKey's own statement, tagged with its place among the keys.
            Parts << QStringLiteral("SELECT %1, * FROM (%2)")
                         .arg(Parts.size())
                         .arg(KeySearchSql(*Search.Index, 1, Quote(FDef.Fields[Result].Name)));
        }
        Made.Sql = Parts.join(QStringLiteral(" UNION ALL "));
        Lookup = &FKeyLookups.emplace_back(std::move(Made));
    }
    sqlite3_stmt* Statement = KeyLookupStatement(*Lookup);
    for (int I = 0; I < Keys.size(); ++I)
        BindValue(Statement, I + 1, KeyValue(FIndexes[Lookup->Indexes[static_cast<size_t>(I)]], 0, Keys[I].second));
    int Rc = SQLITE_ROW;
    while ((Rc = TableInternal::Step(Statement)) == SQLITE_ROW) {
        // The tag column 0 gives the key's position; a tag outside Keys is passed over.
        const int Tag = sqlite3_column_int(Statement, 0);
        if (Tag >= 0 && Tag < Keys.size())
            Found[static_cast<size_t>(Tag)] = ColumnValue(Statement, 1, FDef.Fields[Lookup->Result].Type);
    }
    sqlite3_reset(Statement);
    if (Rc != SQLITE_DONE)
        Fail(QStringLiteral("Cannot read"));
    return Found;
}

// The bounds are kept as given and turned into stored values by BaseWhere at each query.
void TTable::TImpl::SetRange(const QVariantList& Low, const QVariantList& High)
{
    CheckBrowseMode();
    const TIndexInfo& Index = CurrentIndex();
    const int KeyFields = Index.FieldIndexes.isEmpty() ? 1 : static_cast<int>(Index.FieldIndexes.size());
    if (Low.size() > KeyFields || High.size() > KeyFields)
        throw EDatabaseError(QStringLiteral("The range has more values than the index has fields"));
    DropReadAhead();
    FRangeLow = Low;
    FRangeHigh = High;
    FRangeActive = true;
    First();
}

// The current row is kept when it is still there, found by Reposition without the range.
void TTable::TImpl::CancelRange()
{
    CheckBrowseMode();
    DropReadAhead();
    FRangeActive = false;
    FRangeLow.clear();
    FRangeHigh.clear();
    if (FHasCurrent)
        Reposition(TRow(FCurrent));
    else
        First();
}

// The new filter replaces the old one; while filtering is on it applies at once and the cursor
// goes to the first row that passes.
void TTable::TImpl::SetFilter(std::function<bool(TTable&)> Predicate, const QString& SqlWhere,
                              const QVariantList& Params)
{
    DropReadAhead();
    FPredicate = std::move(Predicate);
    FFilterSql = SqlWhere;
    FFilterParams = Params;
    if (Active() && FFiltered)
        First();
}

// Setting the value the filter already has does nothing, so the cursor stays.
void TTable::TImpl::SetFiltered(bool Value, bool GoToFirst)
{
    if (FFiltered == Value)
        return;
    DropReadAhead();
    FFiltered = Value;
    if (Active() && GoToFirst)
        First();
}

// 0 when there is no current record.
qint64 TTable::TImpl::GetBookmark() const
{
    return FHasCurrent ? FCurrent.RowId : 0;
}

// A row that is gone, or that the range or filter refuses, answers false and leaves the cursor
// where it was.
bool TTable::TImpl::GotoBookmark(qint64 Bookmark)
{
    CheckBrowseMode();
    TRow Row;
    if (!ReadByRowId(Bookmark, Row))
        return false;
    SetCurrent(std::move(Row));
    FBof = FEof = false;
    return true;
}
