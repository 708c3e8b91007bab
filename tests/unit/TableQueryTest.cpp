/*
 * Each test gets a fresh table in its own temporary folder, built from CardDef and opened in
 * SetUp, and most fill it with the six rows of AddCards. The query functions (SelectRows,
 * CountRows, VisitRows and ScanRows) are each given a table and conditions. Their answers are
 * turned into lists of RecNo by RecNos so they can be compared with expected lists. CursorRecNos
 * puts the same conditions on the cursor's own filter, so every query result is checked against
 * what the cursor itself walks. The cost tests read SQLite's step count between ResetTableCounters
 * and TableCounters.
 */
#include "platform/db/TableQuery.h"

#include "platform/db/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The read-only ordered query: what it answers under each kind of condition and order, that a
// keyset continuation meets every row once, that it leaves the cursor alone, what it refuses, and
// that its cost follows the rows it meets.

namespace {

// The unnamed index over RecNo is what an empty Query.Index walks, as the "primary order" case
// shows. Name's index is the only one with its last flag set, and the cases treat Name as the
// folded column.
TTableDef CardDef()
{
    return {{{"RecNo", TFieldType::Integer, 0},
             {"Tel", TFieldType::String, 16},
             {"Name", TFieldType::String, 10},
             {"When", TFieldType::DateTime, 0},
             {"Week", TFieldType::Integer, 0}},
            {{"", "RecNo", true, true, false},
             {"Tel", "Tel", false, false, false},
             {"Name", "Name", false, false, true},
             {"When", "When", false, false, false}}};
}

class TableQueryTest : public ::testing::Test
{
protected:
    // A failed temporary folder stops the test here, before any table is made in it.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Table.SetDatabaseName(Dir.path());
        Table.SetTableName(QStringLiteral("Card.DB"));
        Table.CreateTable(CardDef());
        Table.Open();
    }
    void Add(int RecNo, const QString& Tel, const QString& Name, double When = 0, int Week = 0)
    {
        Table.Append();
        Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo);
        Table.FieldByName(QStringLiteral("Tel")).SetAsString(Tel);
        Table.FieldByName(QStringLiteral("Name")).SetAsString(Name);
        Table.FieldByName(QStringLiteral("When")).SetAsFloat(When);
        Table.FieldByName(QStringLiteral("Week")).SetAsInteger(Week);
        Table.Post();
    }
    // The rows are chosen for edge cases: " 0333 " carries spaces, rows 1 and 5 share Tel "0322",
    // names differ only in ASCII case, and row 4 holds When 0 and a one-byte kana name.
    void AddCards()
    {
        Add(0, QStringLiteral("0311"), QStringLiteral("Ab"), 45000.5, 1);
        Add(1, QStringLiteral("0322"), QStringLiteral("aC"), 45001.25, 2);
        Add(2, QStringLiteral(" 0333 "), QStringLiteral("B"), 45001.75, 3);
        Add(3, QStringLiteral("0411"), QStringLiteral("bz"), 45002.0, 4);
        Add(4, QStringLiteral("0211"), QStringLiteral("ｱｲ"), 0, 5);
        Add(5, QStringLiteral("0322"), QStringLiteral("C"), 45003.0, 1);
    }
    // Assumes RecNo is the first field each query asks for.
    QList<int> RecNos(const std::vector<TQueryRow>& Rows)
    {
        QList<int> Result;
        for (const TQueryRow& Row : Rows)
            Result << Row.Values.first().toInt();
        return Result;
    }
    // The rows the cursor meets under the same conditions as its filter, in the order of Index.
    QList<int> CursorRecNos(const QString& Index, bool Descending, const TQueryConditions& Where)
    {
        Table.SetIndexName(Index);
        SetFilterConditions(Table, Where);
        Table.SetFiltered(true);
        QList<int> Result;
        // IsEmpty ends the walk at once when the filter leaves nothing. MoveBy answering 0 means
        // the cursor could not move on, which ends it at the last row.
        for (Descending ? Table.Last() : Table.First(); !Table.IsEmpty();) {
            Result << Table.FieldByName(QStringLiteral("RecNo")).AsInteger();
            if (Table.MoveBy(Descending ? -1 : 1) == 0)
                break;
        }
        // The filter is turned off and its conditions cleared, so the next case starts from an
        // unfiltered cursor.
        Table.SetFiltered(false);
        SetFilterConditions(Table, {});
        return Result;
    }

    QTemporaryDir Dir;
    TTable Table;
};

// The field name is read as Latin-1, so it also carries joined names such as "Tel;Name".
TQueryCondition Is(const char* Field, TQueryOp Op, const QVariant& Value)
{
    return {QLatin1String(Field), Op, Value};
}

} // namespace

// The outer list of Where joins its groups with AND, and a group holds alternatives. In "any of a
// group", row 3 passes by Tel beginning "04" and row 5 by Name "C" matching "c" without case. No
// groups at all answers every row, while one empty group answers none.
TEST_F(TableQueryTest, EachConditionAndOrderAnswersItsRows)
{
    AddCards();
    const QString Tel = QStringLiteral("Tel");
    struct TCase
    {
        const char* What;
        QString Index;
        bool Descending;
        TQueryConditions Where;
        QList<int> Expected;
    };
    // Tel sorts " 0333 " first, because a space sorts below every digit, giving 2,4,0,1,5,3. For
    // the same reason the range ["03","04") leaves row 2 out, while Begins "03" trims and keeps
    // it. The date range (45000.5, 45002.0] holds rows 1, 2 and 3, walked backwards as 3,2,1.
    const TCase Cases[] = {
        {"every row, primary order", {}, false, {}, {0, 1, 2, 3, 4, 5}},
        {"text order, ties by row id", Tel, false, {}, {2, 4, 0, 1, 5, 3}},
        {"text order backwards", Tel, true, {}, {3, 5, 1, 0, 4, 2}},
        {"a range of the index",
         Tel,
         false,
         {{Is("Tel", TQueryOp::GreaterOrEqual, "03")}, {Is("Tel", TQueryOp::Less, "04")}},
         {0, 1, 5}},
        {"a search reads the text trimmed", Tel, false, {{Is("Tel", TQueryOp::Begins, "03")}}, {2, 0, 1, 5}},
        {"a folded column compares without ASCII case", {}, false, {{Is("Name", TQueryOp::Equal, "AB")}}, {0}},
        {"a number range on dates",
         QStringLiteral("When"),
         true,
         {{Is("When", TQueryOp::Greater, 45000.5)}, {Is("When", TQueryOp::LessOrEqual, 45002.0)}},
         {3, 2, 1}},
        {"one of a list", {}, false, {{Is("Week", TQueryOp::In, QVariantList{1, 3})}}, {0, 2, 5}},
        {"an empty list", {}, false, {{Is("Week", TQueryOp::In, QVariantList{})}}, {}},
        {"any of a group", {}, false, {{Is("Tel", TQueryOp::Begins, "04"), Is("Name", TQueryOp::Equal, "c")}}, {3, 5}},
        {"an empty group", {}, false, TQueryConditions{QList<TQueryCondition>()}, {}},
        {"a text in fields joined", {}, false, {{Is("Tel;Name", TQueryOp::Contains, "11Ab")}}, {0}},
        {"a search keeps the case on a folded column", {}, false, {{Is("Name", TQueryOp::Begins, "b")}}, {3}},
        {"a search of every beginning", {}, false, {{Is("Tel", TQueryOp::Begins, "0")}}, {0, 1, 2, 3, 4, 5}},
        {"a search of a one-byte kana", {}, false, {{Is("Name", TQueryOp::Begins, "ｱ")}}, {4}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TTableQuery Query;
        Query.Fields = {QStringLiteral("RecNo")};
        Query.Index = Case.Index;
        Query.Descending = Case.Descending;
        Query.Where = Case.Where;
        EXPECT_EQ(RecNos(SelectRows(Table, Query)), Case.Expected);
        EXPECT_EQ(CountRows(Table, Case.Where), Case.Expected.size());
        EXPECT_EQ(CursorRecNos(Case.Index, Case.Descending, Case.Where), Case.Expected) << "the cursor's filter";
        // Sorting the passing rows with Skip 1 must drop exactly the first expected row. Both
        // settings are reset before the walked order is tried.
        Query.SortPassing = true;
        Query.Skip = 1;
        EXPECT_EQ(RecNos(SelectRows(Table, Query)), Case.Expected.mid(1)) << "sorted, the first passed over";
        Query.SortPassing = false;
        Query.Skip = 0;
        Query.WalkOrder = true;
        EXPECT_EQ(RecNos(SelectRows(Table, Query)), Case.Expected) << "the order walked";
        // A scan takes no index, so its first rows match only the cases in primary order.
        if (!Case.Index.isEmpty())
            continue;
        // Read in shares of the table on threads of their own, and by the table's connection
        // alone while it holds a transaction; the first two come from different shares.
        for (const bool InTransaction : {false, true}) {
            if (InTransaction)
                Table.StartTransaction();
            const TScanResult Scan = ScanRows(Table, Case.Where, QStringLiteral("RecNo"), 2);
            // Nothing is written inside the transaction; the rollback only ends it, so the next
            // case reads with no transaction open.
            if (InTransaction)
                Table.Rollback();
            QList<int> First;
            for (const QVariant& RecNo : Scan.First)
                First << RecNo.toInt();
            EXPECT_EQ(Scan.Count, Case.Expected.size()) << "scanned " << InTransaction;
            EXPECT_EQ(First, Case.Expected.mid(0, 2)) << "scanned " << InTransaction;
        }
    }
}

// Batches that go on behind the last key meet every row once, in order, in every order and size.
TEST_F(TableQueryTest, AContinuationBehindTheLastKeyMeetsEveryRowOnce)
{
    AddCards();
    // An empty index name stands for the primary order.
    for (const char* Index : {"", "Tel", "Name", "When"}) {
        for (const bool Descending : {false, true}) {
            TTableQuery All;
            All.Index = QLatin1String(Index);
            All.Descending = Descending;
            All.Fields = {QStringLiteral("RecNo")};
            const QList<int> Expected = RecNos(SelectRows(Table, All));
            ASSERT_EQ(Expected.size(), 6);
            for (int Batch = 1; Batch <= 4; ++Batch) {
                SCOPED_TRACE(std::string(Index) + (Descending ? " desc " : " ") + std::to_string(Batch));
                TTableQuery Query = All;
                Query.Limit = Batch;
                QList<int> Met;
                for (;;) {
                    const std::vector<TQueryRow> Rows = SelectRows(Table, Query);
                    Met << RecNos(Rows);
                    // A batch shorter than asked ends the walk. With Batch 4 the calls answer 4
                    // then 2. With Batch 3 they answer 3, 3 and then 0, so an empty last call is
                    // part of the walk.
                    if (static_cast<int>(Rows.size()) < Batch)
                        break;
                    // The last row's key becomes the point to continue behind; it has to carry the
                    // row id, or the query is refused.
                    Query.After = Rows.back().Key;
                }
                EXPECT_EQ(Met, Expected);
                // The visitor's walk goes on behind the key it hands back, with the same rows.
                Query.After.clear();
                QList<int> Visited;
                for (;;) {
                    // Answering true lets the visitor go on. End.Rows counts the rows met in this
                    // call and End.Last is their last key.
                    const TVisitEnd End = VisitRows(Table, Query, [&Visited](const TRowView& Row) {
                        Visited << static_cast<int>(Row.Integer(0));
                        return true;
                    });
                    if (End.Rows < Batch)
                        break;
                    Query.After = End.Last;
                }
                EXPECT_EQ(Visited, Expected);
            }
        }
    }
}

TEST_F(TableQueryTest, TheCursorStaysAsItStood)
{
    AddCards();
    Table.SetIndexName(QStringLiteral("Name"));
    Table.SetRange({QStringLiteral("aa")}, {QStringLiteral("c")});
    Table.SetFilter([](TTable& Row) { return Row.FieldByName(QStringLiteral("Week")).AsInteger() != 2; });
    Table.SetFiltered(true);
    // The range "aa" to "c" in Name order holds Ab (0), aC (1), B (2), bz (3) and C (5). The
    // cursor starts at row 0, and Next skips row 1 because its Week is 2, which lands on row 2.
    Table.Next();
    ASSERT_EQ(Table.FieldByName(QStringLiteral("RecNo")).AsInteger(), 2);
    Table.Edit();
    Table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Bb"));

    TTableQuery Query;
    Query.Index = QStringLiteral("Tel");
    Query.Where = {{Is("Tel", TQueryOp::Begins, "0")}};
    // The query ignores the cursor's range and filter and answers all six rows.
    EXPECT_EQ(SelectRows(Table, Query).size(), 6u);
    EXPECT_EQ(CountRows(Table, {}), 6);
    EXPECT_EQ(Table.State(), TDataSetState::Edit) << "a pending edit is neither posted nor dropped";
    EXPECT_EQ(Table.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Bb"));
    Table.Post();
    EXPECT_EQ(Table.IndexName(), QStringLiteral("Name"));
    EXPECT_TRUE(Table.RangeActive());
    EXPECT_TRUE(Table.Filtered());
    Table.Next();
    EXPECT_EQ(Table.FieldByName(QStringLiteral("RecNo")).AsInteger(), 3) << "the walk goes on where it stood";
}

// Names are the table's own and values fit their fields; nothing else reaches SQLite.
TEST_F(TableQueryTest, WhatIsNotTheTablesIsRefused)
{
    AddCards();
    struct TCase
    {
        const char* What;
        TTableQuery Query;
    };
    TTableQuery Key;
    Key.Index = QStringLiteral("Tel");
    Key.After = {QStringLiteral("03")};
    // An After of "03" alone gives the key of Tel's order without the row id that must follow it.
    const TCase Cases[] = {
        {"an unknown field", {{QStringLiteral("Tel\" FROM Card --")}, {}, false, {}, {}, 0}},
        {"an unknown index", {{}, QStringLiteral("Nope"), false, {}, {}, 0}},
        {"a key without its row id", Key},
        {"a condition on an unknown field", {{}, {}, false, {{Is("Tel=1 OR 1", TQueryOp::Equal, "1")}}, {}, 0}},
        {"a search in a number", {{}, {}, false, {{Is("Week", TQueryOp::Begins, "1")}}, {}, 0}},
        {"a text for a number", {{}, {}, false, {{Is("Week", TQueryOp::Equal, "1; DROP TABLE Card")}}, {}, 0}},
        {"one of no list", {{}, {}, false, {{Is("Week", TQueryOp::In, 1)}}, {}, 0}},
        {"no value", {{}, {}, false, {{Is("When", TQueryOp::Less, QVariant())}}, {}, 0}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_THROW((void)SelectRows(Table, Case.Query), EDatabaseError);
    }
    // After every refusal, all six rows are still there.
    EXPECT_EQ(CountRows(Table, {}), 6) << "the table is whole";
    Table.Close();
    // A closed table refuses even a plain count.
    EXPECT_THROW((void)CountRows(Table, {}), EDatabaseError);
}

// A walk of a range in batches behind the last key, and a count under the same conditions: SQLite's
// steps follow the rows met, not the table around them nor the square of the range.
TEST_F(TableQueryTest, StepsFollowTheRowsMet)
{
    const auto Steps = [this](int Count) {
        Table.Close();
        // Creating the table again leaves it empty: each run's count equals its own Count, not the
        // sum of both runs.
        Table.CreateTable(CardDef());
        Table.Open();
        {
            TTableTransaction Transaction(Table);
            for (int I = 0; I < Count; ++I)
                for (int Area = 2; Area <= 4; ++Area)
                    Add(3 * I + Area, QStringLiteral("0%1%2").arg(Area).arg(I, 8, 10, QLatin1Char('0')),
                        QStringLiteral("N%1").arg(I % 7), 45000 + I, I % 7 + 1);
            Transaction.Commit();
        }
        TTableQuery Query;
        Query.Fields = {QStringLiteral("RecNo"), QStringLiteral("Name")};
        Query.Index = QStringLiteral("Tel");
        Query.Descending = true;
        Query.Where = {{Is("Tel", TQueryOp::GreaterOrEqual, "03")},
                       {Is("Tel", TQueryOp::Less, "04")},
                       {Is("Week", TQueryOp::In, QVariantList{1, 2, 3, 4, 5, 6, 7})}};
        Query.Limit = 100;
        ResetTableCounters();
        int Met = 0;
        for (;;) {
            const std::vector<TQueryRow> Rows = SelectRows(Table, Query);
            Met += static_cast<int>(Rows.size());
            // With 500 rows the walk makes five full batches and a sixth, empty one.
            if (Rows.size() < 100u)
                break;
            Query.After = Rows.back().Key;
        }
        EXPECT_EQ(Met, Count);
        EXPECT_EQ(CountRows(Table, {{Is("Tel", TQueryOp::Begins, "03")}}), Count);
        // Tel is all digits, so "N3" is met only in the Name of rows where I%7 is 3.
        const TQueryConditions Contains = {{Is("Tel;Name", TQueryOp::Contains, "N3")}};
        EXPECT_EQ(ScanRows(Table, Contains, QStringLiteral("RecNo"), 10).Count, CountRows(Table, Contains));
        return TableCounters().VmSteps;
    };
    const long long Small = Steps(500);
    const long long Large = Steps(2000);
    EXPECT_GT(Small, 0);
    // 2000 rows are four times 500, so a cost that grows with the rows stays under five times. A
    // cost growing with the square, about sixteen times, would fail.
    EXPECT_LE(Large, 5 * Small) << Small << " steps for 500 rows, " << Large << " for 2000";
}
