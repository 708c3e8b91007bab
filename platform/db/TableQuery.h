#pragma once

#include "platform/db/Table.h"
#include "platform/db/TableConditions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

// A read-only ordered query of an open table: named fields, in the order of one of its indexes,
// under typed conditions, on statements of its own in one read transaction. It leaves the table's
// cursor alone (current record, index, range, filter, read-ahead), so a reader never sets and
// restores what another reader of the same table object relies on, and it sees the rows as the file
// holds them (a record in Edit or Append is not posted by it). Names are checked against the
// table's definition; no text of a caller becomes SQL. Its statements count in TableCounters as the
// cursor's do.

// The rows that passed a query's conditions when they were read: their row ids, rising, and the
// table's write stamp before the read (ReadPassingRows).
struct TPassingRows
{
    TQueryConditions Where;
    TTable::TWriteStamp Stamp;
    std::vector<qint64> Ids;
};

struct TTableQuery
{
    QStringList Fields; // answered in this order; empty: every field in the table's order
    QString Index;      // the order: this index's fields ("" the primary index), ties by row id
    bool Descending = false;
    TQueryConditions Where;
    TQueryKey After; // only the rows that follow this key in the order; empty: from the first
    int Limit = 0;   // at most so many rows; 0: all
    // Walk the order's index even where another index would find the rows sooner. Where most rows
    // pass, the first Limit of them lie at the start of the order, while a walk of another index
    // would read and sort every row that passes before it answers one.
    bool WalkOrder = false;
    // Find the rows that pass by the conditions alone (an index they seek on, else every row) and
    // sort them, leaving the order's index aside. Where few rows pass a condition of another field,
    // a walk of the order would read most of the table to meet a page of them.
    bool SortPassing = false;
    // Pass over so many of the first rows that pass; only from the first row (no After).
    int Skip = 0;
    // Where's rows as read before, the table unwritten since (the caller compares the stamps): a
    // row passes when its id is among them, whatever Where says. A walk of the order then meets the
    // rows it passes over (Skip, and those that do not pass) as entries of the index alone, where a
    // test of their fields would look each up in the table; a few ids are sought one by one.
    std::shared_ptr<const TPassingRows> Passing;
};

// Up to so many passing ids are bound one by one, so that SQLite seeks each row by its id; more
// serve only a walk of the order.
inline constexpr int PassingIdsSoughtAtMost = 512;

struct TQueryRow
{
    QVariantList Values; // of the query's fields, as the table keeps them (text, days, integers)
    TQueryKey Key;       // the After of a query that goes on behind this row
};

// The rows that pass, in order. Throws EDatabaseError when the table is not open, a field or index
// is not the table's, a value does not fit its field, or SQLite fails.
[[nodiscard]] std::vector<TQueryRow> SelectRows(TTable& Table, const TTableQuery& Query);
// One row of VisitRows, read where SQLite keeps it while the statement is on the row: nothing is
// made of it unless asked. Field is the place among the query's fields; what it answers holds until
// the visit of the row ends.
class TRowView
{
public:
    TRowView(sqlite3_stmt* Statement, int First) : FStatement(Statement), FFirst(First) {}
    // The field's text as its UTF-8 bytes; a number as SQLite writes it.
    [[nodiscard]] std::string_view Text(int Field) const;
    [[nodiscard]] double Number(int Field) const;
    [[nodiscard]] qint64 Integer(int Field) const;

private:
    sqlite3_stmt* FStatement;
    int FFirst;
};

struct TVisitEnd
{
    qint64 Rows = 0; // visited
    TQueryKey Last;  // the After that goes on behind the Limit-th row; empty when fewer rows passed
};

// The rows of SelectRows handed to Visit one at a time as SQLite reads them, with no value of each
// field made: for a walk over many rows whose fields are copied or written at once. The query's
// read stays open through Visit, which must not write to the table's file. Visit answers false to
// stop. Throws as SelectRows does.
[[nodiscard]] TVisitEnd VisitRows(TTable& Table, const TTableQuery& Query,
                                  const std::function<bool(const TRowView&)>& Visit);
// The rows that pass Where.
[[nodiscard]] int CountRows(TTable& Table, const TQueryConditions& Where);
// The one write beside the queries: deletes every row that passes Where, in a transaction of its
// own. The rows are found by one read of the conditions and deleted by their row ids, so the cost
// is that of the rows that pass, whatever the order or the filter of the cursor, which keeps its
// row where that row is left (else the next one). Progress, when given, hears after each batch of
// rows how many of how many went; it may throw to give up, and then, as on any failure, no row
// goes. Answers the number deleted.
qint64 DeletePassingRows(TTable& Table, const TQueryConditions& Where,
                         const std::function<void(qint64 Done, qint64 Total)>& Progress = {});
// The ids of every row that passes Where, read in shares of the table at once as ScanRows reads where
// InShares (conditions no index serves), else by one query the conditions' indexes serve; the stamp
// is the table's before the read.
[[nodiscard]] std::shared_ptr<const TPassingRows> ReadPassingRows(TTable& Table, const TQueryConditions& Where,
                                                                  bool InShares);
// How many rows DeletePassingRows deletes between two reports of its progress.
inline constexpr int DeleteBatch = 2048;
// What a read of every row against conditions no index serves found: how many rows pass, and the
// integer field asked for of the first Keep of them in the table's order.
struct TScanResult
{
    int Count = 0;
    QVariantList First;
};
// Reads every row of Table against Where in Parts shares of the table at once, each through a
// connection and a thread of its own, as a search of what a text contains must: the rows are read
// no faster one after another. The table's own connection reads them alone where it holds a
// transaction (others would not see its rows) or another connection cannot read meanwhile.
[[nodiscard]] TScanResult ScanRows(TTable& Table, const TQueryConditions& Where, const QString& Field, int Keep,
                                   int Parts = 4);
// Where as the cursor's filter (TTable::SetFilter with no predicate), for a walk of the cursor that
// must meet the same rows as a query; an empty Where takes the filter off.
void SetFilterConditions(TTable& Table, const TQueryConditions& Where);
