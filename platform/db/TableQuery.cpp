#include "platform/db/TableQuery.h"

#include "platform/db/Collation.h"
#include "platform/db/TableImpl.h"
#include "platform/text/Cp932.h"

#include <QScopeGuard>
#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

using namespace TableInternal;

namespace {

using TImpl = TTableImplAccess::TImpl;

// A statement of the query's own, finalized when the query is done with it: nothing of the cursor's
// cache of statements is reset or rebound under it.
class TOwnStatement
{
public:
    TOwnStatement(const TImpl& Table, const QString& Sql) : FTable(Table)
    {
        const QByteArray Utf8 = Sql.toUtf8();
        if (PrepareV2(Table.FDb, Utf8.constData(), static_cast<int>(Utf8.size()), &FStatement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(FStatement);
            Table.Fail(QStringLiteral("Cannot prepare \"%1\"").arg(Sql));
        }
    }
    ~TOwnStatement()
    {
        CountSteps(FStatement);
        sqlite3_finalize(FStatement);
    }
    TOwnStatement(const TOwnStatement&) = delete;
    TOwnStatement& operator=(const TOwnStatement&) = delete;
    [[nodiscard]] sqlite3_stmt* operator*() const { return FStatement; }
    // Steps to the next row; false at the end.
    bool NextRow()
    {
        const int Rc = Step(FStatement);
        if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
            FTable.Fail(QStringLiteral("Cannot read"));
        return Rc == SQLITE_ROW;
    }

private:
    const TImpl& FTable;
    sqlite3_stmt* FStatement = nullptr;
};

[[noreturn]] void Refuse(const TImpl& Table, const QString& What)
{
    throw EDatabaseError(What + QStringLiteral(" (table %1)").arg(Table.FileName()));
}

int FieldOf(const TImpl& Table, const QString& Name)
{
    const int Field = Table.FFieldIndex.value(Name.toLower(), -1);
    if (Field < 0)
        Refuse(Table, QStringLiteral("Field '%1' not found").arg(Name));
    return Field;
}

// A bound value as the field's type stores it; text is not cut, so that a bound past the field's
// width still compares as given.
QVariant StoredBound(const TImpl& Table, const TFieldDef& Field, const QVariant& Value)
{
    bool Ok = Value.isValid();
    QVariant Result;
    switch (Field.Type) {
    case TFieldType::String:
    case TFieldType::Memo:
        Ok = Ok && Value.canConvert<QString>();
        Result = Value.toString();
        break;
    case TFieldType::DateTime:
        if (Value.typeId() == QMetaType::QDateTime)
            Result = DateTimeToDays(Value.toDateTime());
        else
            Result = Ok ? Value.toDouble(&Ok) : 0.0;
        break;
    case TFieldType::Boolean:
        Result = qint64(Value.toBool() ? 1 : 0);
        break;
    default:
        if (Value.typeId() == QMetaType::Double)
            Result = Value.toDouble();
        else
            Result = Ok ? Value.toLongLong(&Ok) : qint64(0);
        break;
    }
    if (!Ok)
        Refuse(Table, QStringLiteral("The value '%1' does not fit the field %2").arg(Value.toString(), Field.Name));
    return Result;
}

struct TCompiled
{
    QString Sql; // empty: every row
    QVariantList Binds;
};

// The code points that CP932 writes alike are one class under the search's fold. Per BMP code
// point: the least of its class.
struct TFoldClasses
{
    std::vector<char16_t> Least;
};

const TFoldClasses& FoldClasses()
{
    static const TFoldClasses Classes = [] {
        QString All;
        for (char32_t Code = 1; Code < 0x10000; ++Code)
            if (Code < 0xD800 || Code >= 0xE000)
                All += QChar(static_cast<char16_t>(Code));
        const QString Folded = Cp932Fold(All);
        TFoldClasses Result;
        Result.Least.resize(0x10000);
        for (char32_t Code = 0; Code < 0x10000; ++Code)
            Result.Least[Code] = static_cast<char16_t>(Code);
        for (qsizetype I = 0; I < All.size(); ++I) {
            const char16_t From = All[I].unicode();
            const char16_t To = Folded[I].unicode();
            if (From != To)
                Result.Least[To] = std::min(Result.Least[To], From);
        }
        for (qsizetype I = 0; I < All.size(); ++I)
            Result.Least[All[I].unicode()] = Result.Least[Folded[I].unicode()];
        return Result;
    }();
    return Classes;
}

// The spelling of Text that sorts first among those whose CP932 bytes are the same: the
// collation tells such texts apart by their UTF-8, and a range must not start above any of them.
QString LeastSpelling(const QString& Text)
{
    const TFoldClasses& Classes = FoldClasses();
    QString Result = Text;
    for (QChar& Char : Result)
        if (!Char.isSurrogate())
            Char = QChar(Classes.Least[Char.unicode()]);
    return Result;
}

QString TextOf(char32_t Code)
{
    return QString::fromUcs4(&Code, 1);
}

bool LacksCp932(char32_t Code)
{
    if (Code >= 0x10000)
        return true;
    const TCp932Encoded Encoded = Cp932EncodeChecked(TextOf(Code));
    return Encoded.Substituted != 0 || Encoded.Bytes.isEmpty() || Encoded.Bytes.size() > 2;
}

// The first code point from Code on that CP932 lacks: the collations sort those after every CP932
// character, by code point.
std::optional<char32_t> FirstLacking(char32_t Code)
{
    for (; Code <= 0x10FFFF; ++Code)
        if ((Code < 0xD800 || Code >= 0xE000) && LacksCp932(Code))
            return Code;
    return std::nullopt;
}

// The character whose CP932 bytes are Bytes exactly, if any.
std::optional<char32_t> CharacterOf(const QByteArray& Bytes)
{
    const std::optional<QString> Text = Cp932Decode(Bytes, TDecodeMode::Strict);
    if (!Text || Text->size() != 1 || Cp932Encode(*Text) != Bytes)
        return std::nullopt;
    return Text->at(0).unicode();
}

// A character that sorts after Code and after every text that begins with it, in the collation
// (ASCII letters folded where FoldAscii): the next CP932 character in byte order, or past them the
// next one CP932 lacks. None after the last code point.
std::optional<char32_t> NextCharacter(char32_t Code, bool FoldAscii)
{
    if (FoldAscii && Code >= 'a' && Code <= 'z')
        Code -= 'a' - 'A';
    if (LacksCp932(Code))
        return FirstLacking(Code + 1);
    const QByteArray Bytes = Cp932Encode(TextOf(Code));
    const int Lead = static_cast<unsigned char>(Bytes[0]);
    if (Bytes.size() == 2)
        for (int Trail = static_cast<unsigned char>(Bytes[1]) + 1; Trail <= 0xFF; ++Trail)
            if (const auto Next = CharacterOf(QByteArray{char(Lead), char(Trail)}))
                return Next;
    for (int Byte = Lead + 1; Byte <= 0xFF; ++Byte) {
        // Folded, the small letters sort as the capitals, before this byte.
        if (FoldAscii && Byte >= 'a' && Byte <= 'z')
            continue;
        if (const auto Next = CharacterOf(QByteArray(1, char(Byte))))
            return Next;
        if (IsCp932LeadByte(static_cast<unsigned char>(Byte)))
            for (int Trail = 0x40; Trail <= 0xFF; ++Trail)
                if (const auto Next = CharacterOf(QByteArray{char(Byte), char(Trail)}))
                    return Next;
    }
    return FirstLacking(0x80);
}

// A text above every one that begins with Low in the collation: Low with its last character that
// has a successor raised to it, and the characters after it dropped. None when no text is.
std::optional<QString> RangeEnd(const QString& Low, bool FoldAscii)
{
    QList<uint> Chars = Low.toUcs4();
    for (; !Chars.isEmpty(); Chars.removeLast()) {
        if (const auto Next = NextCharacter(Chars.last(), FoldAscii)) {
            Chars.last() = *Next;
            QString End;
            for (const uint Code : Chars)
                End += TextOf(Code);
            return End;
        }
    }
    return std::nullopt;
}

// Begins as a range of the column's own collation, which its index keeps, so that SQLite seeks
// to the rows instead of calling the test on each: every text whose CP932 bytes begin with the
// prefix's, and the few that start with a blank the test trims away. The test itself still decides
// on those, for the folding it does and the collation does not (case, NUL, blanks). Without Seek the
// column is named so that no index serves the range: a walk of another order tests each row it meets
// rather than have SQLite gather the range's rows and sort them.
QString BeginsSql(const TImpl& Table, const TFieldDef& Field, const QString& Part, bool Seek, QVariantList& Binds)
{
    if (Part.isEmpty())
        return QStringLiteral("1");
    const QString Column = (Seek ? QString() : QStringLiteral("+")) + Quote(Field.Name);
    const QString Low = LeastSpelling(Part);
    const std::optional<QString> High = RangeEnd(Low, ColumnFolds(Table.FDef, Field.Name));
    // Each branch a conjunction of its own, so that SQLite unites the seeks of a group's branches.
    const QString Test = QStringLiteral("%1(%2, ?)").arg(QLatin1String(Cp932SearchBeginsFunctionName), Column);
    QString Range = Column + QStringLiteral(" >= ?");
    Binds << Low;
    if (High) {
        Range += QStringLiteral(" AND ") + Column + QStringLiteral(" < ?");
        Binds << *High;
    }
    Binds << Part << Part;
    return QStringLiteral("(%1 AND %3) OR (%2 > '' AND %2 < '!' AND %3)").arg(Range, Column, Test);
}

// Contains as one call of the search's own test a row, on the fields as SQLite reads them: a
// pre-screen in SQL (the fields joined, then GLOB) cost more per row than the test itself, which
// reads the stored UTF-8 in place and copies only where a character folds.
QString ContainsSql(const QStringList& Columns, const QString& Part, QVariantList& Binds)
{
    Binds << Part;
    return QStringLiteral("%1(?, %2)").arg(QLatin1String(Cp932SearchContainsFunctionName), Columns.join(u", "));
}

QString ConditionSql(const TImpl& Table, const TQueryCondition& Condition, bool Seek, QVariantList& Binds)
{
    if (Condition.Op == TQueryOp::Contains) {
        QStringList Columns;
        for (const QString& Name : Condition.Field.split(u';', Qt::SkipEmptyParts)) {
            const TFieldDef& Field = Table.FDef.Fields[FieldOf(Table, Name)];
            if (!IsText(Field.Type))
                Refuse(Table, QStringLiteral("Field %1 holds no text").arg(Field.Name));
            Columns << Quote(Field.Name);
        }
        if (Columns.isEmpty())
            Refuse(Table, QStringLiteral("No field to search"));
        return ContainsSql(Columns, Condition.Value.toString(), Binds);
    }
    const TFieldDef& Field = Table.FDef.Fields[FieldOf(Table, Condition.Field)];
    const QString Column = Quote(Field.Name);
    switch (Condition.Op) {
    case TQueryOp::Begins:
        if (!IsText(Field.Type))
            Refuse(Table, QStringLiteral("Field %1 holds no text").arg(Field.Name));
        return BeginsSql(Table, Field, Condition.Value.toString(), Seek, Binds);
    case TQueryOp::In: {
        if (Condition.Value.typeId() != QMetaType::QVariantList)
            Refuse(Table, QStringLiteral("In needs a list of values for field %1").arg(Field.Name));
        const QVariantList Values = Condition.Value.toList();
        if (Values.isEmpty())
            return QStringLiteral("0");
        for (const QVariant& Value : Values)
            Binds << StoredBound(Table, Field, Value);
        return Column + QStringLiteral(" IN (") + QStringList(Values.size(), QStringLiteral("?")).join(u", ") + u')';
    }
    default:
        break;
    }
    static const char* const Operators[] = {" = ?", " < ?", " <= ?", " > ?", " >= ?"};
    Binds << StoredBound(Table, Field, Condition.Value);
    return Column + QLatin1String(Operators[static_cast<int>(Condition.Op)]);
}

TCompiled Compile(const TImpl& Table, const TQueryConditions& Where, bool Seek = true)
{
    TCompiled Result;
    QStringList Groups;
    for (const QList<TQueryCondition>& Group : Where) {
        QStringList Any;
        for (const TQueryCondition& Condition : Group)
            Any << u'(' + ConditionSql(Table, Condition, Seek, Result.Binds) + u')';
        Groups << (Any.isEmpty() ? QStringLiteral("0") : u'(' + Any.join(QStringLiteral(" OR ")) + u')');
    }
    Result.Sql = Groups.join(QStringLiteral(" AND "));
    return Result;
}

// Whether every row behind Key in the order meets Condition, a bound of the order's leading field
// that the key itself meets. Such a bound is left out behind a key: SQLite seeks on one bound of a
// column only, and given the condition's and the key's it may take the condition's and read again
// from it up to the key at every batch, which makes a walk in batches quadratic in its length.
bool ImpliedBehind(const TImpl& Table, const TImpl::TIndexInfo& Index, bool Descending, const TQueryKey& Key,
                   const TQueryCondition& Condition)
{
    const int Leading = Index.FieldIndexes.isEmpty() ? Table.FPrimaryField : Index.FieldIndexes[0];
    if (Key.isEmpty() || Leading < 0)
        return false;
    const TFieldDef& Field = Table.FDef.Fields[Leading];
    // The index must sort the field as the condition compares it.
    if (Condition.Field.compare(Field.Name, Qt::CaseInsensitive) != 0 ||
        (!Index.FieldIndexes.isEmpty() && Index.Columns[0] != Quote(Field.Name)))
        return false;
    const bool Lower = Condition.Op == TQueryOp::Greater || Condition.Op == TQueryOp::GreaterOrEqual;
    const bool Upper = Condition.Op == TQueryOp::Less || Condition.Op == TQueryOp::LessOrEqual;
    if (!(Descending ? Upper : Lower))
        return false;
    const QVariant Bound = StoredBound(Table, Field, Condition.Value);
    int Order = 0;
    if (IsText(Field.Type)) {
        Order = CompareCp932(Key[0].toString(), Bound.toString(), ColumnFolds(Table.FDef, Field.Name));
    } else {
        const double A = Key[0].toDouble();
        const double B = Bound.toDouble();
        Order = A < B ? -1 : (A > B ? 1 : 0);
    }
    switch (Condition.Op) {
    case TQueryOp::Greater:
        return Order > 0;
    case TQueryOp::GreaterOrEqual:
        return Order >= 0;
    case TQueryOp::Less:
        return Order < 0;
    default:
        return Order <= 0;
    }
}

bool FileHoldsIndex(TImpl& Table, const QString& SqlName)
{
    TOwnStatement Find(Table, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND name = ?"));
    Table.Bind(*Find, {SqlName});
    return Find.NextRow();
}

const TImpl::TIndexInfo& IndexOf(const TImpl& Table, const QString& Name)
{
    for (const TImpl::TIndexInfo& Index : Table.FIndexes)
        if (Index.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return Index;
    // Worded as the cursor words it, so that the user is told of the index in the same words.
    Refuse(Table, QStringLiteral("Index '%1' not found in table %2").arg(Name, Table.TableName()));
}

} // namespace

namespace {

// The test of a row id among a query's passing rows (TTableQuery::Passing), given as a pointer that
// only this engine can bind: SQL text cannot make one.
constexpr const char* RowIdAmongFunctionName = "vx_rowid_among";
constexpr const char* PassingIdsType = "vx_passing_ids";

void SqlRowIdAmong(sqlite3_context* Context, int, sqlite3_value** Args)
{
    const auto* Ids = static_cast<const std::vector<qint64>*>(sqlite3_value_pointer(Args[0], PassingIdsType));
    sqlite3_result_int(Context, Ids && std::binary_search(Ids->cbegin(), Ids->cend(), sqlite3_value_int64(Args[1])));
}

} // namespace

void TableInternal::RegisterQueryFunctions(sqlite3* Db)
{
    sqlite3_create_function_v2(Db, RowIdAmongFunctionName, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               SqlRowIdAmong, nullptr, nullptr, nullptr);
}

namespace {

// Runs Query, handing each row to OnRow(Statement, Impl, KeySize, Fields) while SQLite is on it:
// the key's columns come first, then the fields. OnRow answers false to stop. Answers the rows met.
template <typename TOnRow> qint64 RunQuery(TTable& Table, const TTableQuery& Query, TOnRow&& OnRow)
{
    TImpl& Impl = TTableImplAccess::Of(Table);
    Impl.CheckActive();
    const TImpl::TIndexInfo& Index = IndexOf(Impl, Query.Index);
    QList<int> Fields;
    if (Query.Fields.isEmpty())
        for (int I = 0; I < Impl.FDef.Fields.size(); ++I)
            Fields << I;
    for (const QString& Name : Query.Fields)
        Fields << FieldOf(Impl, Name);
    const int KeySize = static_cast<int>(Index.Columns.size()); // the index's fields and the row id
    if (!Query.After.isEmpty() && Query.After.size() != KeySize)
        Refuse(Impl, QStringLiteral("A key of index '%1' has %2 values").arg(Index.Name).arg(KeySize));
    if (Query.Skip > 0 && !Query.After.isEmpty())
        Refuse(Impl, QStringLiteral("A query behind a key cannot pass over rows"));
    TQueryConditions Kept;
    for (const QList<TQueryCondition>& Group : Query.Where)
        if (Group.size() != 1 || !ImpliedBehind(Impl, Index, Query.Descending, Query.After, Group.first()))
            Kept << Group;
    TCompiled Where;
    // The ids serve a walk of the order, or few rows sought and sorted; else the conditions do.
    const TPassingRows* Passing =
        Query.Passing && (Query.WalkOrder || Query.Passing->Ids.size() <= size_t(PassingIdsSoughtAtMost))
            ? Query.Passing.get()
            : nullptr;
    // The list of ids is bound as a pointer where it is too long to bind value by value.
    bool BindsIds = false;
    if (Passing && Passing->Ids.size() <= size_t(PassingIdsSoughtAtMost)) {
        Where.Sql =
            Passing->Ids.empty()
                ? QStringLiteral("0")
                : QStringLiteral("rowid IN (") +
                      QStringList(static_cast<qsizetype>(Passing->Ids.size()), QStringLiteral("?")).join(u", ") + u')';
        for (const qint64 Id : Passing->Ids)
            Where.Binds << Id;
    } else if (Passing) {
        Where.Sql = QStringLiteral("%1(?, rowid)").arg(QLatin1String(RowIdAmongFunctionName));
        Where.Binds << QVariant();
        BindsIds = true;
    } else {
        Where = Compile(Impl, Kept, !Query.WalkOrder);
    }

    QStringList Select = Index.Columns;
    // A column under a unary plus keeps its collation but no longer names the index to SQLite.
    QStringList Ordered;
    for (const QString& Column : Index.Columns)
        Ordered << (Query.SortPassing ? u'+' + Column : Column);
    QStringList Order;
    for (const QString& Column : Ordered)
        Order << (Query.Descending ? Column + QStringLiteral(" DESC") : Column);
    for (int Field : Fields)
        Select << Quote(Impl.FDef.Fields[Field].Name);
    QString Head =
        QStringLiteral("SELECT ") + Select.join(u", ") + QStringLiteral(" FROM ") + Quote(Impl.SqlTableName());
    const QString Tail = QStringLiteral(" ORDER BY ") + Order.join(u", ") + QStringLiteral(" LIMIT ?") +
                         (Query.Skip > 0 ? QStringLiteral(" OFFSET ?") : QString());

    qint64 Met = 0;
    bool Stopped = false;
    const auto Wanted = [&Query, &Met] { return Query.Limit > 0 ? Query.Limit - Met : qint64(-1); };
    TImpl::TReadTransaction Transaction(Impl);
    // A long load takes the table's secondary indexes away until its end (DropSecondaryIndexes): the
    // walk then reads the rows in the order it asks for all the same, sorted instead of walked. The
    // file's indexes are looked at inside the read, so that no other connection drops one between
    // the look and the query.
    if (Query.WalkOrder && !Index.Primary) {
        TIndexDef Named;
        Named.Name = Index.Name;
        const QString Name = IndexSqlName(Impl.SqlTableName(), Named);
        if (FileHoldsIndex(Impl, Name))
            Head += QStringLiteral(" INDEXED BY ") + Quote(Name);
    }
    // Behind a key, one query per level of it, so that SQLite seeks each time (as the cursor's walk
    // does): first the rows that share every leading value with the key and follow it in the last,
    // then those sharing one value fewer, down to those that follow it in the first.
    const QVariantList& Key = Query.After;
    for (int Level = Key.isEmpty() ? 0 : KeySize - 1; Level >= 0 && Wanted() != 0 && !Stopped; --Level) {
        QStringList Conditions;
        QVariantList Binds;
        if (!Where.Sql.isEmpty()) {
            Conditions << Where.Sql;
            Binds << Where.Binds;
        }
        if (!Key.isEmpty()) {
            for (int I = 0; I < Level; ++I) {
                Conditions << Ordered[I] + QStringLiteral(" = ?");
                Binds << Key[I];
            }
            Conditions << Ordered[Level] + (Query.Descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
            Binds << Key[Level];
        }
        Binds << Wanted();
        if (Query.Skip > 0)
            Binds << Query.Skip;
        TOwnStatement Statement(
            Impl,
            Head + (Conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Conditions.join(u" AND ")) + Tail);
        Impl.Bind(*Statement, Binds);
        // The ids' test is the first condition, its pointer the first value.
        if (BindsIds)
            sqlite3_bind_pointer(*Statement, 1, const_cast<std::vector<qint64>*>(&Passing->Ids), PassingIdsType,
                                 nullptr);
        while (!Stopped && Statement.NextRow()) {
            ++Met;
            Stopped = !OnRow(*Statement, Impl, Index, Fields);
        }
    }
    return Met;
}

// The key of the row Statement is on, where the query's fields follow it.
TQueryKey RowKey(sqlite3_stmt* Statement, const TImpl& Impl, const TImpl::TIndexInfo& Index)
{
    const int KeySize = static_cast<int>(Index.Columns.size());
    TQueryKey Key;
    Key.reserve(KeySize);
    for (int I = 0; I < KeySize - 1; ++I)
        Key << ColumnValue(Statement, I, Impl.FDef.Fields[Index.FieldIndexes[I]].Type);
    Key << qint64(sqlite3_column_int64(Statement, KeySize - 1));
    return Key;
}

} // namespace

std::vector<TQueryRow> SelectRows(TTable& Table, const TTableQuery& Query)
{
    std::vector<TQueryRow> Rows;
    (void)RunQuery(
        Table, Query,
        [&Rows](sqlite3_stmt* Statement, const TImpl& Impl, const TImpl::TIndexInfo& Index, const QList<int>& Fields) {
            const int KeySize = static_cast<int>(Index.Columns.size());
            TQueryRow Row;
            Row.Key = RowKey(Statement, Impl, Index);
            Row.Values.reserve(Fields.size());
            for (int I = 0; I < Fields.size(); ++I)
                Row.Values << ColumnValue(Statement, KeySize + I, Impl.FDef.Fields[Fields[I]].Type);
            Rows.push_back(std::move(Row));
            return true;
        });
    return Rows;
}

std::string_view TRowView::Text(int Field) const
{
    const auto* Bytes = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, FFirst + Field));
    return Bytes ? std::string_view(Bytes, static_cast<size_t>(sqlite3_column_bytes(FStatement, FFirst + Field)))
                 : std::string_view();
}

double TRowView::Number(int Field) const
{
    return sqlite3_column_double(FStatement, FFirst + Field);
}

qint64 TRowView::Integer(int Field) const
{
    return sqlite3_column_int64(FStatement, FFirst + Field);
}

TVisitEnd VisitRows(TTable& Table, const TTableQuery& Query, const std::function<bool(const TRowView&)>& Visit)
{
    TVisitEnd End;
    qint64 Seen = 0;
    End.Rows =
        RunQuery(Table, Query,
                 [&](sqlite3_stmt* Statement, const TImpl& Impl, const TImpl::TIndexInfo& Index, const QList<int>&) {
                     const TRowView Row(Statement, static_cast<int>(Index.Columns.size()));
                     const bool More = Visit(Row);
                     // Only a walk that goes on behind the last row needs its key: made once
                     // a query, not once a row.
                     if (++Seen == Query.Limit)
                         End.Last = RowKey(Statement, Impl, Index);
                     return More;
                 });
    return End;
}

int CountRows(TTable& Table, const TQueryConditions& Where)
{
    TImpl& Impl = TTableImplAccess::Of(Table);
    Impl.CheckActive();
    const TCompiled Compiled = Compile(Impl, Where);
    TOwnStatement Statement(Impl, QStringLiteral("SELECT count(*) FROM ") + Quote(Impl.SqlTableName()) +
                                      (Compiled.Sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Compiled.Sql));
    Impl.Bind(*Statement, Compiled.Binds);
    if (!Statement.NextRow())
        Impl.Fail(QStringLiteral("Cannot count"));
    return sqlite3_column_int(*Statement, 0);
}

namespace {

// Where more rows are to go than to stay, the secondary indexes are taken away inside the deleting
// transaction and built again from the rows that stay before it commits: one sorted pass over
// those is cheaper than taking every row that goes out of every index, at a random place of each,
// and the order of a text index compares in CP932. No other connection sees the table without
// them. The unique indexes stay, and an index the file lacks is not made here. Answers the
// statements that build the dropped ones again.
QStringList DropIndexesForFew(TImpl& Table, qint64 Going)
{
    const auto HasRow = [&Table](const QString& Sql, const QVariantList& Binds, qint64* Value = nullptr) {
        // Done with before the schema changes: a statement still on a row would keep it from changing.
        TOwnStatement Statement(Table, Sql);
        Table.Bind(*Statement, Binds);
        const bool Found = Statement.NextRow();
        if (Found && Value)
            *Value = sqlite3_column_int64(*Statement, 0);
        return Found;
    };
    qint64 Rows = 0;
    if (!HasRow(QStringLiteral("SELECT count(*) FROM ") + Quote(Table.SqlTableName()), {}, &Rows) ||
        Rows - Going >= Going)
        return {};
    for (sqlite3_stmt* Statement : std::as_const(Table.FStatements))
        sqlite3_reset(Statement);
    QStringList Rebuilt;
    for (const TIndexDef& Index : std::as_const(Table.FDef.Indexes)) {
        if (Index.Primary || Index.Unique)
            continue;
        const QString Name = IndexSqlName(Table.SqlTableName(), Index);
        if (!HasRow(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND name = ?"), {Name}))
            continue;
        Table.Exec(QStringLiteral("DROP INDEX ") + Quote(Name));
        Rebuilt << IndexSql(Table.FDef, Table.SqlTableName(), Index);
    }
    return Rebuilt;
}

} // namespace

qint64 DeletePassingRows(TTable& Table, const TQueryConditions& Where,
                         const std::function<void(qint64 Done, qint64 Total)>& Progress)
{
    TImpl& Impl = TTableImplAccess::Of(Table);
    Impl.CheckActive();
    Impl.CheckBrowseMode();
    const TCompiled Compiled = Compile(Impl, Where);
    const QString From = QStringLiteral(" FROM ") + Quote(Impl.SqlTableName());
    TTableTransaction Transaction(Table);
    // Every index gives up its entries at random places: their pages stay in memory up to the bulk
    // work's cache until the commit, instead of being spilled to the file, and the journal synced,
    // each time the table's own cache fills.
    Impl.Exec(CacheSizeSql(BulkCacheKiB));
    const auto CacheBack = qScopeGuard([&Impl] {
        sqlite3_exec(Impl.FDb, CacheSizeSql(TableCacheKiB).toUtf8().constData(), nullptr, nullptr, nullptr);
    });
    qint64 Deleted = 0;
    if (Compiled.Sql.isEmpty()) {
        // Every row: SQLite empties the table and its indexes whole, a page at a time.
        TOwnStatement Delete(Impl, QStringLiteral("DELETE") + From);
        if (Step(*Delete) != SQLITE_DONE)
            Impl.Fail(QStringLiteral("Cannot delete"));
        Deleted = sqlite3_changes64(Impl.FDb);
        if (Progress)
            Progress(Deleted, Deleted);
    } else {
        // The row ids first, then the deletions: a deletion made while the read is on its way would
        // move the read's place, and a cursor's delete looks for its next row again after each one,
        // past every row that does not pass.
        std::vector<qint64> RowIds;
        {
            TOwnStatement Select(Impl,
                                 QStringLiteral("SELECT rowid") + From + QStringLiteral(" WHERE ") + Compiled.Sql);
            Impl.Bind(*Select, Compiled.Binds);
            while (Select.NextRow())
                RowIds.push_back(sqlite3_column_int64(*Select, 0));
        }
        const auto Total = static_cast<qint64>(RowIds.size());
        const QStringList Rebuilt = Total > DeleteBatch ? DropIndexesForFew(Impl, Total) : QStringList();
        TOwnStatement Delete(Impl, QStringLiteral("DELETE") + From + QStringLiteral(" WHERE rowid = ?"));
        for (qint64 Done = 0; Done < Total; ++Done) {
            sqlite3_bind_int64(*Delete, 1, RowIds[static_cast<size_t>(Done)]);
            const int Rc = Step(*Delete);
            sqlite3_reset(*Delete);
            if (Rc != SQLITE_DONE)
                Impl.Fail(QStringLiteral("Cannot delete"));
            Deleted += sqlite3_changes(Impl.FDb);
            if (Progress && ((Done + 1) % DeleteBatch == 0 || Done + 1 == Total))
                Progress(Done + 1, Total);
        }
        for (const QString& Sql : Rebuilt)
            Impl.Exec(Sql);
    }
    Transaction.Commit();
    Impl.DropReadAhead();
    if (Impl.FHasCurrent)
        Impl.Reposition(TImpl::TRow(Impl.FCurrent));
    return Deleted;
}

namespace {

// What a scan found: how many rows pass, and the column asked for of the first Keep of them.
struct TScanFound
{
    qint64 Count = 0;
    std::vector<qint64> First;
};

// One share of a scan: the rows whose row ids lie from Low to High.
struct TScanPart
{
    qint64 Low = 0;
    qint64 High = 0;
    TScanFound Found;
    bool Failed = false;
};

// Steps Statement to its end, keeping the first column of the first Keep rows. False on a failure.
bool CollectScan(sqlite3_stmt* Statement, qint64 Keep, TScanFound& Found)
{
    int Rc = SQLITE_ROW;
    while ((Rc = Step(Statement)) == SQLITE_ROW)
        if (++Found.Count <= Keep)
            Found.First.push_back(sqlite3_column_int64(Statement, 0));
    return Rc == SQLITE_DONE;
}

// Reads Part through a connection of its own to File: Sql takes the share's bounds after Binds.
void ScanPart(const QString& File, const QByteArray& Sql, const QVariantList& Binds, qint64 Keep, TScanPart& Part)
{
    try {
        TRawDb Raw(File, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        // The share is read where the system keeps the file in memory: a connection made for one read
        // would otherwise copy every page into a cache of its own, a system call a page, and drop it.
        // Its read lock keeps any writer from shortening the file under the mapping.
        sqlite3_exec(Raw.Db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
        sqlite3_stmt* Statement = nullptr;
        if (PrepareV2(Raw.Db, Sql.constData(), static_cast<int>(Sql.size()), &Statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(Statement);
            Part.Failed = true;
            return;
        }
        int Position = 0;
        for (const QVariant& Value : Binds)
            TImpl::BindValue(Statement, ++Position, Value);
        sqlite3_bind_int64(Statement, ++Position, Part.Low);
        sqlite3_bind_int64(Statement, ++Position, Part.High);
        Part.Failed = !CollectScan(Statement, Keep, Part.Found);
        CountSteps(Statement);
        sqlite3_finalize(Statement);
    } catch (const std::exception&) {
        Part.Failed = true;
    }
}

// Reads every row of the table against Where in Parts shares at once (see ScanRows), keeping Column
// (SQL: a field's quoted name or rowid) of the first Keep rows that pass, in row id order.
TScanFound ScanColumn(TTable& Table, const TQueryConditions& Where, const QString& Column, qint64 Keep, int Parts)
{
    TImpl& Impl = TTableImplAccess::Of(Table);
    const TCompiled Compiled = Compile(Impl, Where);
    const QString From = QStringLiteral(" FROM ") + Quote(Impl.SqlTableName());
    const QString Select = QStringLiteral("SELECT ") + Column + From + QStringLiteral(" WHERE ") +
                           (Compiled.Sql.isEmpty() ? QString() : u'(' + Compiled.Sql + QStringLiteral(") AND "));
    std::vector<TScanPart> Shares;
    if (Parts > 1 && !Table.InTransaction() && !Table.Exclusive()) {
        TOwnStatement Bounds(Impl, QStringLiteral("SELECT min(rowid), max(rowid)") + From);
        // Row ids as the engine's tables give them, from 1 up; any others are read in one piece.
        constexpr qint64 Largest = qint64(1) << 53;
        if (Bounds.NextRow() && sqlite3_column_type(*Bounds, 0) != SQLITE_NULL) {
            const qint64 Low = sqlite3_column_int64(*Bounds, 0);
            const qint64 High = sqlite3_column_int64(*Bounds, 1);
            if (Low >= 0 && High < Largest) {
                const qint64 Step = (High - Low) / Parts + 1;
                for (qint64 At = Low; At <= High; At += Step)
                    Shares.push_back({At, std::min(High, At + Step - 1), {}, false});
            }
        }
    }
    if (Shares.size() > 1) {
        const QByteArray Sql = (Select + QStringLiteral("rowid BETWEEN ? AND ? ORDER BY rowid")).toUtf8();
        const QString File = Table.FileName();
        std::vector<std::thread> Threads;
        Threads.reserve(Shares.size());
        for (TScanPart& Part : Shares) {
            try {
                Threads.emplace_back([&, Part = &Part] { ScanPart(File, Sql, Compiled.Binds, Keep, *Part); });
            } catch (const std::system_error&) {
                // No thread to be had: the share is read by the table's own connection below.
                Part.Failed = true;
            }
        }
        for (std::thread& Thread : Threads)
            Thread.join();
        if (std::none_of(Shares.cbegin(), Shares.cend(), [](const TScanPart& Part) { return Part.Failed; })) {
            TScanFound Result;
            for (TScanPart& Part : Shares) {
                Result.Count += Part.Found.Count;
                const size_t Room = static_cast<size_t>(std::max<qint64>(0, Keep - qint64(Result.First.size())));
                const size_t Taken = std::min(Room, Part.Found.First.size());
                Result.First.insert(Result.First.end(), Part.Found.First.begin(), Part.Found.First.begin() + Taken);
            }
            return Result;
        }
    }
    TScanFound Result;
    TImpl::TReadTransaction Transaction(Impl);
    TOwnStatement Statement(Impl, Select + QStringLiteral("1 ORDER BY rowid"));
    Impl.Bind(*Statement, Compiled.Binds);
    if (!CollectScan(*Statement, Keep, Result))
        Impl.Fail(QStringLiteral("Cannot read"));
    return Result;
}

} // namespace

TScanResult ScanRows(TTable& Table, const TQueryConditions& Where, const QString& Field, int Keep, int Parts)
{
    TImpl& Impl = TTableImplAccess::Of(Table);
    Impl.CheckActive();
    const TScanFound Found = ScanColumn(Table, Where, Quote(Impl.FDef.Fields[FieldOf(Impl, Field)].Name), Keep, Parts);
    TScanResult Result;
    Result.Count = static_cast<int>(Found.Count);
    Result.First.reserve(static_cast<qsizetype>(Found.First.size()));
    for (const qint64 Value : Found.First)
        Result.First << Value;
    return Result;
}

std::shared_ptr<const TPassingRows> ReadPassingRows(TTable& Table, const TQueryConditions& Where, bool InShares)
{
    TImpl& Impl = TTableImplAccess::Of(Table);
    Impl.CheckActive();
    auto Result = std::make_shared<TPassingRows>();
    Result->Where = Where;
    Result->Stamp = Table.WriteStamp();
    constexpr qint64 All = std::numeric_limits<qint64>::max();
    if (InShares) {
        Result->Ids = ScanColumn(Table, Where, QStringLiteral("rowid"), All, 4).First;
        return Result;
    }
    const TCompiled Compiled = Compile(Impl, Where);
    TImpl::TReadTransaction Transaction(Impl);
    TOwnStatement Statement(Impl, QStringLiteral("SELECT rowid FROM ") + Quote(Impl.SqlTableName()) +
                                      (Compiled.Sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Compiled.Sql));
    Impl.Bind(*Statement, Compiled.Binds);
    TScanFound Found;
    if (!CollectScan(*Statement, All, Found))
        Impl.Fail(QStringLiteral("Cannot read"));
    // An index gives the ids in its own order.
    std::sort(Found.First.begin(), Found.First.end());
    Result->Ids = std::move(Found.First);
    return Result;
}

void SetFilterConditions(TTable& Table, const TQueryConditions& Where)
{
    if (Where.isEmpty()) {
        Table.SetFilter({});
        return;
    }
    TImpl& Impl = TTableImplAccess::Of(Table);
    Impl.CheckActive();
    // The cursor walks its index in batches: a beginning tested on each row it meets, lest SQLite
    // gather and sort every row of the range again for each batch.
    const TCompiled Compiled = Compile(Impl, Where, false);
    Table.SetFilter({}, Compiled.Sql, Compiled.Binds);
}
