/*
 * Tests THistoryPager over history tables built by THisFixtureData. Load fills Lines with one page
 * of the rows that pass Condition and Weekdays, newest first. It sets TotalRows, CurrentPage,
 * PageCount and which of the jump, previous and next controls show. It takes Reload with a page
 * number, or Next and Previous, which walk on from the rows of the page already held, and reports
 * a THistoryLoadResult. The cost tests read TableVmSteps before and after a piece of work and
 * allow four times the rows at most five times the steps. DeleteMatching, PurgeHistoryRows and
 * DeleteHistoryRows are checked against the RecNos left.
 */
#include "calls/HisPager.h"

#include "HisTableFixture.h"
#include "platform/db/Table.h"
#include "platform/db/TableIndexes.h"
#include "platform/db/TableQuery.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QList<int> RecNos(const THistoryPager& Pager)
{
    QList<int> Result;
    for (const THistoryLine& Line : Pager.Lines)
        Result << Line.RecNo;
    return Result;
}

// The first cell is the running number a page shows, counted from the newest passing row as 1.
QList<int> Numbers(const THistoryPager& Pager)
{
    QList<int> Result;
    for (const THistoryLine& Line : Pager.Lines)
        Result << Line.Cells[0].toInt();
    return Result;
}

// RecNos from High down to Low: newest first, as a page lists them (RecNo grows with time).
QList<int> Down(int High, int Low)
{
    QList<int> Result;
    for (int I = High; I >= Low; --I)
        Result << I;
    return Result;
}

// Clearing the index name walks the table in its own order. The loop ends when MoveBy(1) returns
// 0, and an empty table gives an empty set.
QSet<int> AllRecNos(TTable& Table)
{
    QSet<int> Result;
    Table.SetIndexName(QString());
    for (Table.First(); !Table.IsEmpty();) {
        Result << Table.FieldByName(QStringLiteral("RecNo")).AsInteger();
        if (Table.MoveBy(1) == 0)
            break;
    }
    return Result;
}

} // namespace

// Two offices' histories side by side: each pager walks its own table, whichever module was made last.
TEST(HisPagerTest, TwoHistoriesSideBySideKeepTheirOwnRows)
{
    QTemporaryDir FirstDir, SecondDir;
    THisFixtureData First(FirstDir.path());
    THisFixtureData Second(SecondDir.path());
    AppendHistoryRows(First.Table(), 2, [](int I) { return GeneratedRow(I); });
    AppendHistoryRows(Second.Table(), 5, [](int I) { return GeneratedRow(I); });
    // Each pager gets only its own table while Second, made last, holds five rows; counts of 2 and
    // 5 show that neither pager reads the other's rows.
    for (auto [Data, Rows] : {std::pair{&First, 2}, std::pair{&Second, 5}}) {
        THistoryPager Pager;
        Pager.Weekdays.AllWeek = true;
        ASSERT_EQ(Pager.Load(Data->Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
        EXPECT_EQ(Pager.TotalRows, Rows);
    }
}

TEST(HisPagerTest, PagesThroughFourHundredFiftyRows)
{
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path());
    AppendHistoryRows(Data.Table(), 450, [](int I) { return GeneratedRow(I); });
    THistoryPager Pager;
    Pager.Weekdays.AllWeek = true;
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(Pager.TotalRows, 450);
    // The default page holds 200 rows, as RecNos 449 to 250 show, so 450 rows make pages of 200,
    // 200 and 50.
    EXPECT_EQ(RecNos(Pager), Down(449, 250));
    EXPECT_TRUE(Pager.JumpVisible());
    EXPECT_FALSE(Pager.PrevVisible());
    EXPECT_TRUE(Pager.NextVisible());
    EXPECT_EQ(Pager.PageCount(), 3);

    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Next, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(Pager.CurrentPage, 2);
    EXPECT_EQ(RecNos(Pager), Down(249, 50));
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Next, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(Pager.CurrentPage, 3);
    EXPECT_EQ(RecNos(Pager), Down(49, 0));
    // Page 3 holds RecNos 49 to 0 numbered 401 to 450, because numbers count down the rows from
    // the newest.
    EXPECT_EQ(Numbers(Pager).first(), 401);
    EXPECT_EQ(Numbers(Pager).last(), 450);
    EXPECT_FALSE(Pager.NextVisible());
    // Next past the last page returns NoNext and leaves CurrentPage at 3.
    EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Next, 1), THistoryLoadResult::NoNext);
    EXPECT_EQ(Pager.CurrentPage, 3);

    // Previous builds the page bottom up with the same numbers.
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Previous, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(Pager.CurrentPage, 2);
    EXPECT_EQ(RecNos(Pager), Down(249, 50));
    EXPECT_EQ(Numbers(Pager).first(), 201);
    EXPECT_EQ(Numbers(Pager).last(), 400);
    EXPECT_TRUE(Pager.NextVisible());
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Previous, 1), THistoryLoadResult::Loaded);
    // From page 1, Previous returns NoPrevious.
    EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Previous, 1), THistoryLoadResult::NoPrevious);

    // A jump lands where "next" did.
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 3), THistoryLoadResult::Loaded);
    EXPECT_EQ(RecNos(Pager), Down(49, 0));
    // The table's cursor is left without the list's filter.
    EXPECT_FALSE(Data.Table().Filtered());
}

TEST(HisPagerTest, AJumpDeepIntoTheHistoryLandsWhereStepping)
{
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path());
    // Calls bunch up on some days and thin out on others, so that guessing by date is off; the
    // oldest call has an empty date, which sorts first and says nothing of the pace.
    AppendHistoryRows(Data.Table(), 9000, [](int I) {
        THisFixtureRow Row = GeneratedRow(I);
        // Worked: I = 3000 gives 45001, I = 6000 gives 45002 and I = 6100 gives 45003. So the
        // first 6000 calls fill two days at 3000 a day and the last 3000 spread 100 a day over
        // thirty days.
        Row.When = I == 0 ? 0 : 45000 + (I < 6000 ? I / 3000.0 : 2 + (I - 6000) / 100.0);
        return Row;
    });
    // Runs once letting every weekday pass, and once with only Days[1] and Days[5] passing.
    for (const bool AllWeek : {true, false}) {
        THistoryPager Stepper;
        // A page of 700 makes 13 pages of 9000 rows when every day passes.
        Stepper.ListMaxCount = 700;
        Stepper.Weekdays.AllWeek = AllWeek;
        Stepper.Weekdays.Days[1] = Stepper.Weekdays.Days[5] = true;
        QList<QList<int>> Pages;
        ASSERT_EQ(Stepper.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
        // Stores page 1 and then every page Next reaches, until Next stops returning Loaded.
        do
            Pages << RecNos(Stepper);
        while (Stepper.Load(Data.Table(), THistoryPager::Next, 1) == THistoryLoadResult::Loaded);
        ASSERT_EQ(Pages.size(), Stepper.PageCount());
        ASSERT_GT(Pages.size(), 4);
        // Jumper starts from a copy of Stepper's settings and state. It then jumps from the last
        // page back to the first, each page compared with what stepping showed.
        THistoryPager Jumper = Stepper;
        for (int Page = Pages.size(); Page >= 1; --Page) {
            ASSERT_EQ(Jumper.Load(Data.Table(), THistoryPager::Reload, Page), THistoryLoadResult::Loaded);
            EXPECT_EQ(RecNos(Jumper), Pages[Page - 1]) << "page " << Page << (AllWeek ? " all days" : " two days");
        }
    }
}

// The jump to the last page narrows in by date ranges: its work grows no faster than the history,
// and a call with an empty date (which sorts first and says nothing of the pace) costs it nothing.
TEST(HisPagerTest, TheJumpToTheLastPageCostsStepsInProportionToTheHistoryWithOrWithoutAnUndatedCall)
{
    // Builds Rows calls spaced 500 to a day, optionally with an undated first call. Returns the
    // steps of the jump to the last page plus the reload of page 1.
    const auto JumpSteps = [](int Rows, bool Undated) {
        QTemporaryDir Dir;
        THisFixtureData Data(Dir.path());
        AppendHistoryRows(Data.Table(), Rows, [Undated](int I) {
            THisFixtureRow Row = GeneratedRow(I);
            Row.When = I == 0 && Undated ? 0 : 45000 + I / 500.0;
            return Row;
        });
        THistoryPager Pager;
        Pager.Weekdays.AllWeek = true;
        EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
        const long long Before = TableVmSteps();
        EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, Pager.PageCount()), THistoryLoadResult::Loaded);
        // Worked: 5000 rows at 200 a page make 25 pages, so the last page starts at RecNo 4999 -
        // 24 × 200 = 199.
        EXPECT_EQ(RecNos(Pager).value(0), Rows - 1 - (Pager.PageCount() - 1) * Pager.ListMaxCount);
        // A statement's steps count once it is used again: page 1 again, a cost of its own size.
        EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
        return TableVmSteps() - Before;
    };
    const long long Small = JumpSteps(5000, true);
    const long long Large = JumpSteps(20000, true);
    const long long Dated = JumpSteps(20000, false);
    ASSERT_GT(Small, 0);
    // Four times the rows may cost at most five times the steps, and the undated call at most
    // double.
    EXPECT_LE(Large, 5 * Small) << Small << " steps at 5,000 calls, " << Large << " at 20,000";
    EXPECT_LE(Large, 2 * Dated) << Large << " steps with an undated call, " << Dated << " without";
}

namespace {

// One search of each kind, and last a number's beginning that every number of a call has.
QList<THistorySearchCondition> SearchKinds()
{
    QList<THistorySearchCondition> Result(7);
    Result[0].Tel = QStringLiteral("03");
    Result[1].CorpKana = QStringLiteral("ｻｸﾗ");
    Result[2].CorpKanji = QStringLiteral("さくら");
    Result[3].NameKana = QStringLiteral("ﾔﾏ");
    Result[4].NameKanji = QStringLiteral("佐藤");
    Result[5].FromDate = 45001;
    Result[5].ToDate = 45002;
    Result[6].Tel = QStringLiteral("0");
    for (THistorySearchCondition& Kind : Result)
        Kind.HasConditions = true;
    return Result;
}

} // namespace

// Each kind of search, its count and first page, every page after it and the jump to its last page,
// costs steps in proportion to the history: the engine seeks on a beginning's range or scans once.
// So does a jump to the page in the middle, chosen by number.
TEST(HisPagerTest, EachKindOfSearchCostsStepsInProportionToTheCalls)
{
    const QList<THistorySearchCondition> Kinds = SearchKinds();
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path());
    // One row per table size, 1000 then 4000, and one column per search kind.
    long long Steps[2][7] = {};
    long long Jumps[2][7] = {};
    int Added = 0;
    for (const int Count : {1000, 4000}) {
        // The table grows from 1000 to 4000 by appending rows 1000 to 3999, the same rows a fresh
        // 4000-row table would hold. Added is captured before it is updated.
        AppendHistoryRows(Data.Table(), Count - Added, [Added](int I) { return GeneratedRow(Added + I); });
        Added = Count;
        const int Slot = Count == 1000 ? 0 : 1;
        for (int Kind = 0; Kind < Kinds.size(); ++Kind) {
            THistoryPager Pager;
            // A page of 50 makes many pages, so stepping through them is most of the measured
            // work.
            Pager.ListMaxCount = 50;
            Pager.Weekdays.AllWeek = true;
            Pager.Condition = Kinds[Kind];
            long long Before = TableVmSteps();
            ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
            while (Pager.Load(Data.Table(), THistoryPager::Next, 1) == THistoryLoadResult::Loaded) {
            }
            // Steps covers the first page, every Next and the jump to the last page. Jumps is
            // measured apart, for the middle page PageCount / 2 + 1.
            ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, Pager.PageCount()), THistoryLoadResult::Loaded);
            Steps[Slot][Kind] = TableVmSteps() - Before;
            Before = TableVmSteps();
            ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, Pager.PageCount() / 2 + 1),
                      THistoryLoadResult::Loaded);
            Jumps[Slot][Kind] = TableVmSteps() - Before;
        }
    }
    for (int Kind = 0; Kind < Kinds.size(); ++Kind) {
        EXPECT_LE(Steps[1][Kind], 5 * Steps[0][Kind])
            << "kind " << Kind << ": " << Steps[0][Kind] << " steps for 1000 calls, " << Steps[1][Kind] << " for 4000";
        EXPECT_LE(Jumps[1][Kind], 5 * Jumps[0][Kind])
            << "kind " << Kind << ": " << Jumps[0][Kind] << " steps to the middle of 1000 calls, " << Jumps[1][Kind]
            << " of 4000";
    }
}

// Deleting what each kind of search shows, and what the weekday button the list opens with shows,
// costs steps in proportion to the history, though the newest calls miss the condition: a deletion
// does not read the rows that miss again for each row that goes.
TEST(HisPagerTest, DeletingWhatEachKindOfSearchShowsCostsStepsInProportionToTheCalls)
{
    QList<THistorySearchCondition> Kinds = SearchKinds();
    // An eighth kind with no condition: HasConditions is false, so AllWeek stays false and the
    // weekday set in Days[4] chooses the rows.
    Kinds.append(THistorySearchCondition());
    long long Steps[2][8] = {};
    for (const int Count : {1000, 4000}) {
        for (int Kind = 0; Kind < Kinds.size(); ++Kind) {
            // Each kind gets a fresh folder, since the deletion changes the table.
            QTemporaryDir Dir;
            THisFixtureData Data(Dir.path());
            AppendHistoryRows(Data.Table(), Count, [](int I) { return GeneratedRow(I); });
            THistoryPager Pager;
            Pager.Condition = Kinds[Kind];
            Pager.Weekdays.AllWeek = Kinds[Kind].HasConditions;
            Pager.Weekdays.Days[4] = true;
            // Counted with the same query conditions before deleting, this must equal
            // DeleteMatching's result and the rows that go.
            const int Passing = CountRows(Data.Table(), HistoryQueryConditions(Pager.Condition, Pager.Weekdays));
            const long long Before = TableVmSteps();
            EXPECT_EQ(Pager.DeleteMatching(Data.Table()), Passing);
            Steps[Count == 1000 ? 0 : 1][Kind] = TableVmSteps() - Before;
            EXPECT_EQ(Data.Table().RecordCount(), Count - Passing);
            // The deletion leaves every index of the table in place.
            EXPECT_EQ(MissingIndexes(Data.Table()), QStringList());
        }
    }
    for (int Kind = 0; Kind < Kinds.size(); ++Kind)
        EXPECT_LE(Steps[1][Kind], 5 * Steps[0][Kind])
            << "kind " << Kind << ": " << Steps[0][Kind] << " steps for 1000 calls, " << Steps[1][Kind] << " for 4000";
}

TEST(HisPagerTest, AReloadPastTheRowsFallsBackToTheLastFullPage)
{
    // Reload with page 0 reloads CurrentPage. Worked: 450 rows make pages of 200, 200 and 50, so
    // page 4 lands on 2 while an existing page 3 stays. 400 rows make two full pages, and 150 rows
    // land on 1. A ShownPage of 0 stands for CurrentPage 3.
    const struct
    {
        int Rows;
        int ShownPage;
        int Expected;
    } Cases[] = {{450, 4, 2}, {400, 4, 2}, {150, 4, 1}, {450, 3, 3}, {450, 0, 3}};
    for (const auto& Case : Cases) {
        QTemporaryDir Dir;
        THisFixtureData Data(Dir.path());
        AppendHistoryRows(Data.Table(), Case.Rows, [](int I) { return GeneratedRow(I); });
        THistoryPager Pager;
        Pager.Weekdays.AllWeek = true;
        Pager.CurrentPage = Case.ShownPage == 0 ? 3 : Case.ShownPage;
        ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 0), THistoryLoadResult::Loaded);
        EXPECT_EQ(Pager.CurrentPage, Case.Expected) << Case.Rows << " rows, page " << Case.ShownPage;
    }
}

TEST(HisPagerTest, FiltersEmptyTablesAndVanishedAnchors)
{
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path());
    THistoryPager Pager;
    Pager.ListMaxCount = 10;
    Pager.Weekdays.AllWeek = true;
    // An empty table loads as Empty and shows none of the three controls.
    EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Empty);
    EXPECT_FALSE(Pager.JumpVisible() || Pager.PrevVisible() || Pager.NextVisible());

    AppendHistoryRows(Data.Table(), 60, [](int I) { return GeneratedRow(I); });
    Pager.Condition.HasConditions = true;
    Pager.Condition.CorpKanji = QStringLiteral("河井");
    // Every third row, RecNo 1, 4 and so on to 58, carries 河井, so 20 rows pass and fill two pages
    // of 10.
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(Pager.TotalRows, 20);
    EXPECT_EQ(RecNos(Pager), QList<int>({58, 55, 52, 49, 46, 43, 40, 37, 34, 31}));
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Next, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(RecNos(Pager), QList<int>({28, 25, 22, 19, 16, 13, 10, 7, 4, 1}));

    // The top row of the page edited so that it no longer passes: "previous" walks on from it.
    Data.Table().SetIndexName(QString());
    // RecNo 28 is the top of page 2, where Previous walks up from. Once it no longer passes,
    // Previous still gives the same page 1.
    ASSERT_TRUE(Data.Table().FindKey({28}));
    Data.Table().Edit();
    Data.Table().FieldByName(QStringLiteral("CorpKanji")).SetAsString(QStringLiteral("別会社"));
    Data.Table().Post();
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Previous, 1), THistoryLoadResult::Loaded);
    EXPECT_EQ(RecNos(Pager), QList<int>({58, 55, 52, 49, 46, 43, 40, 37, 34, 31}));

    // The anchor deleted: nothing to page from.
    Data.Table().SetIndexName(QString());
    // RecNo 31 is the bottom of page 1, where Next walks on from.
    ASSERT_TRUE(Data.Table().FindKey({31}));
    Data.Table().Delete();
    EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Next, 1), THistoryLoadResult::Gone);

    // A condition no row meets gives Empty and clears Lines.
    Pager.Condition.CorpKanji = QStringLiteral("存在しない");
    EXPECT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Empty);
    EXPECT_TRUE(Pager.Lines.isEmpty());
}

TEST(HisPagerTest, CellsOfARow)
{
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path());
    AppendHistoryRows(Data.Table(), 3, [](int I) {
        THisFixtureRow Row;
        // Row 0 is 45000.5 plus 3723 seconds, 13:02:03 on its day. Row 1 sits a hair before 45002,
        // and row 2 has no date.
        Row.When = I == 0 ? 45000.5 + 1.0 / 86400 * 3723 : I == 1 ? 45001.9999999999 : 0;
        Row.Tel = I == 0 ? QStringLiteral(" 03-1234-5678 ") : I == 1 ? QStringLiteral("O") : QStringLiteral("$");
        Row.CorpKanji = QStringLiteral("　青井商事 ");
        Row.Division = I == 0 ? QStringLiteral("0") : I == 1 ? QStringLiteral("1") : QStringLiteral("9");
        Row.Rank = QStringLiteral(" Ａ");
        return Row;
    });
    THistoryPager Pager;
    Pager.Weekdays.AllWeek = true;
    ASSERT_EQ(Pager.Load(Data.Table(), THistoryPager::Reload, 1), THistoryLoadResult::Loaded);
    ASSERT_EQ(Pager.Lines.size(), 3);
    // Lines[0] is row 1, shown as day 45002 at 00:00:00, its number O as 表示圏外 and Division 1 as
    // 既存. The name keeps its leading full-width space but loses the trailing space, and the rank
    // loses its leading space.
    const QStringList First = Pager.Lines[0].Cells;
    EXPECT_EQ(First.mid(0, 8),
              QStringList({"1", "2023/03/17", "00:00:00", "表示圏外", "　青井商事", "", "既存", "Ａ"}));
    // Lines[1] is row 0, its number trimmed of spaces and Division 0 shown as 新規.
    EXPECT_EQ(Pager.Lines[1].Cells.mid(1, 4), QStringList({"2023/03/15", "13:02:03", "03-1234-5678", "　青井商事"}));
    EXPECT_EQ(Pager.Lines[1].Cells[6], QStringLiteral("新規"));
    // Lines[2] is row 2: no date or time, $ shown as 特殊電話番号 and Division 9 as an empty cell.
    EXPECT_EQ(Pager.Lines[2].Cells.mid(1, 4), QStringList({"", "", "特殊電話番号", "　青井商事"}));
    EXPECT_EQ(Pager.Lines[2].Cells[6], QString());
    // A line's text holds eleven tabs.
    EXPECT_EQ(Pager.Lines[2].Text().count(u'\t'), 11);
}

TEST(HisPagerTest, DeletingAllMatchingRowsAndPurging)
{
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path());
    AppendHistoryRows(Data.Table(), 900, [](int I) { return GeneratedRow(I); });
    THistoryPager Pager;
    Pager.Condition.HasConditions = true;
    Pager.Condition.CorpKana = QStringLiteral("ｶﾜ");
    Pager.Weekdays.Days[2] = true; // Mondays
    Pager.Weekdays.Days[4] = true; // Wednesdays
    QSet<int> Matching;
    QSet<int> Before = AllRecNos(Data.Table());
    Data.Table().SetIndexName(QString());
    // The reference set comes from RowMatches on every row, so DeleteMatching's count and the
    // RecNos left can be checked against it.
    for (Data.Table().First();;) {
        if (Pager.RowMatches(Data.Table()))
            Matching << Data.Table().FieldByName(QStringLiteral("RecNo")).AsInteger();
        if (Data.Table().MoveBy(1) == 0)
            break;
    }
    // Between 50 and 300 of 900 rows, so the condition and the two days narrow the set without
    // emptying it.
    ASSERT_GT(Matching.size(), 50);
    ASSERT_LT(Matching.size(), 300);
    EXPECT_EQ(Pager.DeleteMatching(Data.Table()), Matching.size());
    EXPECT_EQ(AllRecNos(Data.Table()), Before - Matching);

    // Purge: rows whose day is at or before the limit go, newer ones stay; a refusal keeps all.
    const int Limit = 45001;
    QSet<int> Old;
    Data.Table().SetIndexName(QString());
    for (Data.Table().First();;) {
        // Stamps below Limit + 1 = 45002 fall on day 45001 or earlier; these rows are counted as
        // old.
        if (Data.Table().FieldByName(QStringLiteral("RecvDateTime")).AsFloat() < Limit + 1)
            Old << Data.Table().FieldByName(QStringLiteral("RecNo")).AsInteger();
        if (Data.Table().MoveBy(1) == 0)
            break;
    }
    const QSet<int> Left = AllRecNos(Data.Table());
    int Asked = 0;
    // The purge asks before deleting, and answering false deletes nothing.
    EXPECT_EQ(PurgeHistoryRows(Data.Table(), Limit,
                               [&] {
                                   ++Asked;
                                   return false;
                               }),
              0);
    EXPECT_EQ(AllRecNos(Data.Table()), Left);
    // Answering true deletes exactly the old rows found above.
    EXPECT_EQ(PurgeHistoryRows(Data.Table(), Limit,
                               [&] {
                                   ++Asked;
                                   return true;
                               }),
              Old.size());
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(AllRecNos(Data.Table()), Left - Old);
    EXPECT_EQ(PurgeHistoryRows(Data.Table(), Limit,
                               [&] {
                                   ++Asked;
                                   return true;
                               }),
              0);
    EXPECT_EQ(Asked, 2); // nothing old left: no question

    // Only RecNos that had a row are returned; 123456 is left out.
    const QList<int> Gone = DeleteHistoryRows(Data.Table(), {899, 898, 123456});
    EXPECT_EQ(Gone, QList<int>({899, 898}));
}
