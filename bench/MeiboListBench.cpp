// The directory list over a directory of 100,000 entries: the first page in each of the six
// orders, a page step, a reload under a name condition that one entry in a hundred meets, each kind
// of search (its count and first page, the next page, the last page, a page in the middle), and
// deleting what a search shows and every entry.
#include "bench/MeiboBenchData.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int RowCount = 100000;

TTable& Table()
{
    static TMeiboBenchData Bench(RowCount, SpreadMeiboRow);
    return Bench.Table();
}

void BM_FirstPage(benchmark::State& State)
{
    TMeiboPager Pager = MakeMeiboPager(static_cast<int>(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(Pager.Load(Table(), TMeiboPager::Reload, 1));
    State.counters["rows"] = Pager.TotalRows;
}

void BM_NextPage(benchmark::State& State)
{
    TMeiboPager Pager = MakeMeiboPager(static_cast<int>(State.range(0)));
    StepPages(State, Pager, Table());
}

void BM_ReloadWithNameCondition(benchmark::State& State)
{
    TMeiboPager Pager = MakeMeiboPager(5);
    Pager.Condition.HasConditions = true;
    Pager.Condition.NameKanji = QStringLiteral("名前42");
    for (auto _ : State)
        benchmark::DoNotOptimize(Pager.Load(Table(), TMeiboPager::Reload, 0));
    State.counters["rows"] = Pager.TotalRows;
}

// One search of each kind, in the reading order: a number's beginning that one entry in 600 has,
// a part of the address one in 36 has, and beginnings of the four names (one in five, one in a
// hundred for the name); last a part of the address no entry has, which reads every entry to find
// no page to show.
TMeiboPager SearchPager(int Kind)
{
    TMeiboPager Pager = MakeMeiboPager(5);
    TMeiboSearchCondition& C = Pager.Condition;
    C.HasConditions = true;
    switch (Kind) {
    case 0:
        C.Tel = QStringLiteral("0312");
        break;
    case 1:
        C.Adrs = QStringLiteral("千代田3丁目8");
        break;
    case 2:
        C.CorpKana = QStringLiteral("ｻｸﾗ");
        break;
    case 3:
        C.CorpKanji = QStringLiteral("佐倉");
        break;
    case 4:
        C.NameKana = QStringLiteral("ﾔﾏ");
        break;
    case 5:
        C.NameKanji = QStringLiteral("名前42");
        break;
    default:
        C.Adrs = QStringLiteral("銀座");
        break;
    }
    return Pager;
}

// Each round a new search: a list keeps what its search found for the next page it is asked for.
void BM_Search(benchmark::State& State)
{
    const TMeiboPager Search = SearchPager(static_cast<int>(State.range(0)));
    int Rows = 0;
    for (auto _ : State) {
        TMeiboPager Pager = Search;
        benchmark::DoNotOptimize(Pager.Load(Table(), TMeiboPager::Reload, 1));
        Rows = Pager.TotalRows;
    }
    State.counters["rows"] = Rows;
}

void BM_SearchNextPage(benchmark::State& State)
{
    TMeiboPager Pager = SearchPager(static_cast<int>(State.range(0)));
    StepPages(State, Pager, Table());
}

void BM_SearchLastPage(benchmark::State& State)
{
    TMeiboPager Pager = SearchPager(static_cast<int>(State.range(0)));
    Pager.Load(Table(), TMeiboPager::Reload, 1);
    const int Last = Pager.PageCount();
    for (auto _ : State)
        benchmark::DoNotOptimize(Pager.Load(Table(), TMeiboPager::Reload, Last));
    State.counters["page"] = Pager.CurrentPage;
}

// A page in the middle of what a search shows, chosen by number, in the reading order: a number's
// beginning that every entry has (Arg 0), one that one entry in six has (Arg 1), a part of the
// address (Arg 2), which no index serves.
void BM_SearchMiddlePage(benchmark::State& State)
{
    TMeiboPager Pager = MakeMeiboPager(5);
    Pager.Condition.HasConditions = true;
    if (State.range(0) == 2)
        Pager.Condition.Adrs = QStringLiteral("千代田");
    else
        Pager.Condition.Tel = State.range(0) == 0 ? QStringLiteral("0") : QStringLiteral("06");
    const TMeiboPager Unsearched = Pager;
    Pager.Load(Table(), TMeiboPager::Reload, 1);
    const int Middle = Pager.PageCount() / 2;
    // A second argument of 1: the table written since the search, so that the jump reads which rows
    // pass again, as a new list would.
    const bool Written = State.range(1) != 0;
    for (auto _ : State) {
        if (Written) {
            TMeiboPager Again = Unsearched;
            benchmark::DoNotOptimize(Again.Load(Table(), TMeiboPager::Reload, Middle));
        } else {
            benchmark::DoNotOptimize(Pager.Load(Table(), TMeiboPager::Reload, Middle));
        }
    }
    State.counters["page"] = Pager.CurrentPage;
}

// Deleting what Pager shows, on a directory of its own filled again before each round.
void DeleteRounds(benchmark::State& State, const std::function<TMeiboPager()>& MakePager)
{
    QTemporaryDir Dir;
    int Deleted = 0;
    for (auto _ : State) {
        State.PauseTiming();
        {
            TMeiboFixtureData Data(Dir.path());
            AppendMeiboRows(Data.Table(), RowCount, SpreadMeiboRow);
            TMeiboPager Pager = MakePager();
            State.ResumeTiming();
            Deleted = Pager.DeleteMatching(Data.Table());
            State.PauseTiming();
        }
        State.ResumeTiming();
    }
    State.counters["rows"] = Deleted;
}

// Deleting what a search for a number's beginning shows, one entry in six (Arg 0) or every entry
// (Arg 1).
void BM_DeleteSearched(benchmark::State& State)
{
    DeleteRounds(State, [&State] {
        TMeiboPager Pager = MakeMeiboPager(5);
        Pager.Condition.HasConditions = true;
        Pager.Condition.Tel = State.range(0) == 0 ? QStringLiteral("06") : QStringLiteral("0");
        return Pager;
    });
}

void BM_DeleteMatchingAll(benchmark::State& State)
{
    DeleteRounds(State, [&State] { return MakeMeiboPager(static_cast<int>(State.range(0))); });
}

} // namespace

BENCHMARK(BM_FirstPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadWithNameCondition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNextPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchLastPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMiddlePage)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSearched)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeleteMatchingAll)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    Table(); // the 100,000 rows are written before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
