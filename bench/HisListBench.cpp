// The call-history list over a full history of 100,000 rows: opening it on the newest page,
// stepping page by page to the oldest one, and jumping straight to the last page; each with all
// days shown and with one weekday button down (the state the list opens in); and each kind of
// search (its count and first page, the next page, the last page, a page in the middle); deleting
// what the list shows.
#include "bench/HistoryBenchTable.h"
#include "calls/HisPager.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 100000;

TTable& Table()
{
    return GeneratedHistoryTable(RowCount);
}

THistoryPager MakePager(bool AllWeek)
{
    THistoryPager Pager;
    Pager.ListMaxCount = 200;
    Pager.Weekdays.AllWeek = AllWeek;
    Pager.Weekdays.Days[4] = true;
    return Pager;
}

void BM_OpenFirstPage(benchmark::State& State)
{
    THistoryPager Pager = MakePager(State.range(0) != 0);
    for (auto _ : State)
        benchmark::DoNotOptimize(Pager.Load(Table(), THistoryPager::Reload, 1));
    State.counters["rows"] = Pager.TotalRows;
}

// Each round one page older, from the newest page again after the oldest.
void StepOlder(benchmark::State& State, THistoryPager& Pager)
{
    Pager.Load(Table(), THistoryPager::Reload, 1);
    for (auto _ : State) {
        if (Pager.Load(Table(), THistoryPager::Next, 1) != THistoryLoadResult::Loaded) {
            State.PauseTiming();
            Pager.Load(Table(), THistoryPager::Reload, 1);
            State.ResumeTiming();
        }
    }
}

// Each round the jump from the first page straight to the last.
void JumpToLast(benchmark::State& State, THistoryPager& Pager)
{
    Pager.Load(Table(), THistoryPager::Reload, 1);
    const int Last = Pager.PageCount();
    for (auto _ : State)
        benchmark::DoNotOptimize(Pager.Load(Table(), THistoryPager::Reload, Last));
    State.counters["page"] = Pager.CurrentPage;
}

void BM_NextPage(benchmark::State& State)
{
    THistoryPager Pager = MakePager(State.range(0) != 0);
    StepOlder(State, Pager);
}

void BM_PreviousPage(benchmark::State& State)
{
    THistoryPager Pager = MakePager(State.range(0) != 0);
    Pager.Load(Table(), THistoryPager::Reload, 0x7fffffff / 1000);
    for (auto _ : State) {
        if (Pager.Load(Table(), THistoryPager::Previous, 1) != THistoryLoadResult::Loaded) {
            State.PauseTiming();
            Pager.CurrentPage = 0x7fffffff / 1000;
            Pager.Load(Table(), THistoryPager::Reload, 0);
            State.ResumeTiming();
        }
    }
}

void BM_JumpToLastPage(benchmark::State& State)
{
    THistoryPager Pager = MakePager(State.range(0) != 0);
    JumpToLast(State, Pager);
}

// The whole walk a user makes pressing "next" from the newest to the oldest page.
void BM_OpenAndPageToTheEnd(benchmark::State& State)
{
    int Pages = 0;
    for (auto _ : State) {
        THistoryPager Pager = MakePager(State.range(0) != 0);
        Pager.Load(Table(), THistoryPager::Reload, 1);
        Pages = 1;
        while (Pager.Load(Table(), THistoryPager::Next, 1) == THistoryLoadResult::Loaded)
            ++Pages;
    }
    State.counters["pages"] = Pages;
}

// One search of each kind over all days: a number's beginning that one call in 700 has, the
// beginnings of the four names (one call in three, every call for the reading), and a fortnight.
THistoryPager SearchPager(int Kind)
{
    THistoryPager Pager = MakePager(true);
    THistorySearchCondition& C = Pager.Condition;
    C.HasConditions = true;
    switch (Kind) {
    case 0:
        C.Tel = QStringLiteral("0310001");
        break;
    case 1:
        C.CorpKana = QStringLiteral("ｻｸﾗ");
        break;
    case 2:
        C.CorpKanji = QStringLiteral("さくら");
        break;
    case 3:
        C.NameKana = QStringLiteral("ﾔﾏ");
        break;
    case 4:
        C.NameKanji = QStringLiteral("佐藤");
        break;
    default:
        C.FromDate = 45100;
        C.ToDate = 45113;
        break;
    }
    return Pager;
}

// Each round a new search: a list keeps what its search found for the next page it is asked for.
void BM_Search(benchmark::State& State)
{
    const THistoryPager Search = SearchPager(static_cast<int>(State.range(0)));
    int Rows = 0;
    for (auto _ : State) {
        THistoryPager Pager = Search;
        benchmark::DoNotOptimize(Pager.Load(Table(), THistoryPager::Reload, 1));
        Rows = Pager.TotalRows;
    }
    State.counters["rows"] = Rows;
}

void BM_SearchNextPage(benchmark::State& State)
{
    THistoryPager Pager = SearchPager(static_cast<int>(State.range(0)));
    StepOlder(State, Pager);
}

void BM_SearchLastPage(benchmark::State& State)
{
    THistoryPager Pager = SearchPager(static_cast<int>(State.range(0)));
    JumpToLast(State, Pager);
}

// A page in the middle of what a search for a number's beginning shows, chosen by number: a
// beginning that every call has (Arg 0), one that one call in seven has (Arg 1).
void BM_SearchMiddlePage(benchmark::State& State)
{
    THistoryPager Pager = MakePager(true);
    Pager.Condition.HasConditions = true;
    Pager.Condition.Tel = State.range(0) == 0 ? QStringLiteral("0") : QStringLiteral("03103");
    const THistoryPager Unsearched = Pager;
    Pager.Load(Table(), THistoryPager::Reload, 1);
    const int Middle = Pager.PageCount() / 2;
    // A second argument of 1: the table written since the search, so that the jump reads which rows
    // pass again, as a new list would.
    const bool Written = State.range(1) != 0;
    for (auto _ : State) {
        if (Written) {
            THistoryPager Again = Unsearched;
            benchmark::DoNotOptimize(Again.Load(Table(), THistoryPager::Reload, Middle));
        } else {
            benchmark::DoNotOptimize(Pager.Load(Table(), THistoryPager::Reload, Middle));
        }
    }
    State.counters["page"] = Pager.CurrentPage;
}

// Deleting what the list shows, on a history of its own written again before each round: one
// weekday button down and no search (Arg 0), all days and a number's beginning that one call in
// seven has (Arg 1), or that every call has (Arg 2).
void BM_DeleteShown(benchmark::State& State)
{
    int Deleted = 0;
    for (auto _ : State) {
        State.PauseTiming();
        {
            THistoryBenchData Bench(RowCount, false);
            THistoryPager Pager = MakePager(State.range(0) != 0);
            if (State.range(0) != 0) {
                Pager.Condition.HasConditions = true;
                Pager.Condition.Tel = State.range(0) == 1 ? QStringLiteral("03103") : QStringLiteral("0");
            }
            State.ResumeTiming();
            Deleted = Pager.DeleteMatching(Bench.Data->Table());
            State.PauseTiming();
        }
        State.ResumeTiming();
    }
    State.counters["rows"] = Deleted;
}

} // namespace

BENCHMARK(BM_SearchMiddlePage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteShown)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Search)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNextPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchLastPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFirstPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviousPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPageToTheEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    Table(); // the 100,000 rows are written before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
