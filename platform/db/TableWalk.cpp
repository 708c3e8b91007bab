// Long walks and batches of look-ups: rows read a batch a query, inside one read transaction, so
// that a walk over a large table costs one query and one lock per batch rather than per row.
#include "platform/db/Table.h"
#include "platform/db/TableImpl.h"
#include "platform/db/TableQuery.h"

#include <algorithm>
#include <sqlite3.h>

using namespace TableInternal;

void TTable::TImpl::SetReadAhead(bool On, int Batch)
{
    FAhead.On = On;
    FAhead.Batch = std::max(Batch, 1);
    DropReadAhead();
}

void TTable::TImpl::DropReadAhead()
{
    FAhead.Rows.clear();
    FAhead.Next = 0;
    FAhead.AtEnd = false;
    FAhead.Anchor = -1;
}

int TTable::TImpl::StepReadAhead(bool Forward)
{
    // What was read ahead holds only while the walk goes on from where it left off, in the same
    // direction, with nothing written through this connection since (a write may move, change or
    // remove any of the rows read).
    const qint64 Changes = sqlite3_total_changes64(FDb);
    if (Forward != FAhead.Forward || FCurrent.RowId != FAhead.Anchor || Changes != FAhead.Changes)
        DropReadAhead();
    FAhead.Forward = Forward;
    FAhead.Changes = Changes;
    for (;;) {
        while (FAhead.Next < FAhead.Rows.size()) {
            TRow& Row = FAhead.Rows[FAhead.Next++];
            if (!Accepts(Row))
                continue;
            SetCurrent(std::move(Row));
            FAhead.Anchor = FCurrent.RowId;
            (Forward ? FBof : FEof) = false;
            return Forward ? 1 : -1;
        }
        if (FAhead.AtEnd)
            break;
        const bool First = FAhead.Rows.empty();
        std::vector<TRow> Rows;
        {
            TReadTransaction Transaction(*this);
            Rows = Fetch(Forward, First ? &FCurrent : &FAhead.Last, FAhead.Batch, {}, {});
        }
        FAhead.AtEnd = static_cast<int>(Rows.size()) < FAhead.Batch;
        if (Rows.empty())
            break;
        FAhead.Last = Rows.back();
        FAhead.Rows = std::move(Rows);
        FAhead.Next = 0;
        FAhead.Anchor = FCurrent.RowId;
    }
    // Nothing follows: the current record stays, as a step past the end leaves it.
    DropReadAhead();
    (Forward ? FEof : FBof) = true;
    return 0;
}

QString TTable::TImpl::ChunkSearchSql(const QList<const TIndexInfo*>& Indexes) const
{
    QStringList Rows;
    for (int I = 1; I <= LookupChunk; ++I)
        Rows << QStringLiteral("(%1, ?)").arg(I);
    QStringList Select{QStringLiteral("K.column1"), QStringLiteral("T.rowid")};
    for (const TFieldDef& Field : FDef.Fields)
        Select << QStringLiteral("T.") + Quote(Field.Name);
    const QString Table = Quote(SqlTableName());
    // coalesce asks an index only where those before it held nothing.
    QStringList Searches;
    for (const TIndexInfo* Index : Indexes)
        Searches << QStringLiteral("(SELECT rowid FROM ") + Table + QStringLiteral(" WHERE ") + Index->Columns[0] +
                        QStringLiteral(" = K.column2 ORDER BY ") + Index->Columns.join(QStringLiteral(", ")) +
                        QStringLiteral(" LIMIT 1)");
    // Places left without a key are bound NULL, which equals nothing: one text serves every chunk.
    return QStringLiteral("SELECT ") + Select.join(u", ") + QStringLiteral(" FROM (VALUES ") + Rows.join(u", ") +
           QStringLiteral(") AS K JOIN ") + Table + QStringLiteral(" AS T ON T.rowid = ") +
           (Searches.size() == 1 ? Searches[0] : QStringLiteral("coalesce(") + Searches.join(u", ") + u')');
}

std::vector<QVariantList> TTable::TImpl::LookupRecords(const QString& IndexName, const QList<QVariantList>& Keys)
{
    CheckActive();
    std::vector<QVariantList> Records(static_cast<size_t>(Keys.size()));
    std::vector<TKeySearch> Searches;
    Searches.reserve(Records.size());
    for (const QVariantList& Key : Keys)
        Searches.push_back(KeySearch(IndexName, Key, "LookupRecords"));
    const auto Read = [this](sqlite3_stmt* Statement, int First, QVariantList& Values) {
        Values.reserve(FDef.Fields.size());
        for (int I = 0; I < FDef.Fields.size(); ++I)
            Values << ColumnValue(Statement, First + I, FDef.Fields[I].Type);
    };
    const auto Chunked = [](const TKeySearch& Search) {
        return Search.Binds.size() == 1 && !Search.Index->FieldIndexes.isEmpty();
    };
    TReadTransaction Transaction(*this);
    // Keys of one field go a chunk a statement, SQLite seeking each in the index: a statement a key
    // cost more in binding, stepping and resetting than the seek itself.
    for (size_t K = 0; K < Searches.size();) {
        const TKeySearch& Search = Searches[K];
        if (Chunked(Search)) {
            sqlite3_stmt* Statement = ChunkSearch({Search.Index});
            QVariantList Binds;
            const size_t First = K;
            for (; K < Searches.size() && K - First < LookupChunk && Chunked(Searches[K]); ++K)
                Binds << Searches[K].Binds.front();
            while (Binds.size() < LookupChunk)
                Binds << QVariant();
            Bind(Statement, Binds);
            int Rc = SQLITE_ROW;
            while ((Rc = TableInternal::Step(Statement)) == SQLITE_ROW)
                Read(Statement, 2, Records[First + static_cast<size_t>(sqlite3_column_int(Statement, 0)) - 1]);
            sqlite3_reset(Statement);
            if (Rc != SQLITE_DONE)
                Fail(QStringLiteral("Cannot read"));
            continue;
        }
        const QString Name = Search.Index->Name + u'|' + QString::number(Keys[K].size()) + QStringLiteral("|*");
        auto Sql = FLookupSql.constFind(Name);
        if (Sql == FLookupSql.constEnd())
            Sql = FLookupSql.insert(Name, KeySearchSql(*Search.Index, static_cast<int>(Keys[K].size()), SelectList()));
        sqlite3_stmt* Statement = Prepare(*Sql);
        Bind(Statement, Search.Binds);
        const int Rc = TableInternal::Step(Statement);
        if (Rc == SQLITE_ROW)
            Read(Statement, 1, Records[K]);
        sqlite3_reset(Statement);
        if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
            Fail(QStringLiteral("Cannot read"));
        ++K;
    }
    return Records;
}

sqlite3_stmt* TTable::TImpl::ChunkSearch(const QList<const TIndexInfo*>& Indexes)
{
    QString Name;
    for (const TIndexInfo* Index : Indexes)
        Name += Index->Name + u'|';
    Name += QStringLiteral("chunk");
    auto Sql = FLookupSql.constFind(Name);
    if (Sql == FLookupSql.constEnd())
        Sql = FLookupSql.insert(Name, ChunkSearchSql(Indexes));
    return Prepare(*Sql);
}

void TTable::TImpl::LookupRows(const QStringList& IndexNames, const std::vector<std::string_view>& Keys,
                               const std::function<void(std::size_t, const TRowView&)>& Found)
{
    CheckActive();
    // Found and refused as LookupRecords finds and refuses an index.
    QList<const TIndexInfo*> Indexes;
    for (const QString& Name : IndexNames)
        Indexes << KeySearch(Name, {QString()}, "LookupRows").Index;
    const auto Leading = [this](const TIndexInfo* Index) {
        return Index->FieldIndexes.isEmpty() ? nullptr : &FDef.Fields[Index->FieldIndexes[0]];
    };
    const TFieldDef* Field = Indexes.isEmpty() ? nullptr : Leading(Indexes[0]);
    // A key is bound once for every index: their fields must store it alike.
    const bool Alike = std::all_of(Indexes.cbegin(), Indexes.cend(), [&](const TIndexInfo* Index) {
        const TFieldDef* Other = Leading(Index);
        return Other && Other->Type == Field->Type && Other->Size == Field->Size;
    });
    if (!Field || !IsText(Field->Type) || !Alike)
        throw EDatabaseError(QStringLiteral("LookupRows needs indexes led by text fields of one width (%1)")
                                 .arg(IndexNames.join(u", ")));
    const int FieldIndex = Indexes[0]->FieldIndexes[0];
    // A key of ASCII no longer than the field is stored as it is; any other goes the way of a
    // stored value (cut to the width, bytes that are no UTF-8 replaced), as LookupRecords binds it.
    const auto AsIs = [Field](std::string_view Key) {
        if (Field->Type == TFieldType::String && Key.size() > static_cast<std::size_t>(std::max(Field->Size, 0)))
            return false;
        return std::all_of(Key.begin(), Key.end(), [](char Byte) { return static_cast<unsigned char>(Byte) < 0x80; });
    };
    TReadTransaction Transaction(*this);
    // The history of a shop that keeps no directory asks it a batch of numbers at a time: a table
    // without rows answers none of them without a statement a chunk.
    if (Keys.empty() || !HoldsAnyRow())
        return;
    for (std::size_t First = 0; First < Keys.size(); First += LookupChunk) {
        sqlite3_stmt* Statement = ChunkSearch(Indexes);
        for (int I = 0; I < LookupChunk; ++I) {
            const std::size_t K = First + static_cast<std::size_t>(I);
            if (K >= Keys.size()) {
                sqlite3_bind_null(Statement, I + 1);
            } else if (AsIs(Keys[K])) {
                sqlite3_bind_text64(Statement, I + 1, Keys[K].empty() ? "" : Keys[K].data(), Keys[K].size(),
                                    SQLITE_STATIC, SQLITE_UTF8);
            } else {
                const QByteArray Stored =
                    ToStorage(FieldIndex, QString::fromUtf8(Keys[K].data(), static_cast<qsizetype>(Keys[K].size())))
                        .toString()
                        .toUtf8();
                sqlite3_bind_text64(Statement, I + 1, Stored.constData(), static_cast<sqlite3_uint64>(Stored.size()),
                                    SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
        int Rc = SQLITE_ROW;
        while ((Rc = TableInternal::Step(Statement)) == SQLITE_ROW)
            Found(First + static_cast<std::size_t>(sqlite3_column_int(Statement, 0)) - 1, TRowView(Statement, 2));
        sqlite3_reset(Statement);
        // The keys bound as they are belong to the caller.
        sqlite3_clear_bindings(Statement);
        if (Rc != SQLITE_DONE)
            Fail(QStringLiteral("Cannot read"));
    }
}
