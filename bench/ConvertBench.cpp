// The conversion of a version-15 data folder of 100,000 history and 100,000 directory rows, every
// field of each filled (every directory row with numbers of its own), into empty version-16 tables.
// CONVERT_BENCH_ROWS=n converts n rows of each instead.
#include "main/settings/Settings.h"
#include "tests/support/OlderVersionFixture.h"
#include "utility/convert/Convert.h"
#include "utility/start/UtilFolders.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Gives the number of rows written to each of the two source tables. CONVERT_BENCH_ROWS is used
// only when it parses as a positive integer; zero, negative or non-numeric values fall back to
// 100,000.
int BenchRows()
{
    bool Ok = false;
    const int Rows = qEnvironmentVariableIntValue("CONVERT_BENCH_ROWS", &Ok);
    return Ok && Rows > 0 ? Rows : 100000;
}

// A progress sink that drops every report, so the timed conversion does no progress work of its
// own.
struct TQuietProgress : Utility::TConvertProgress
{
    void Start(int) override {}
    void Step() override {}
};

void BM_ConvertVersion15(benchmark::State& State)
{
    const int Rows = BenchRows();
    QTemporaryDir Home;
    // Points XDG_DATA_HOME into the temporary home, so anything placed under the XDG data location
    // lands there instead of in the user's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(Home.path()));
    // The program path is the build's binary folder; the settings go into a fresh folder inside
    // the temporary home, created before any conversion runs.
    ProgramPath = QStringLiteral(VX_BIN_DIR "/");
    SettingsPath = Home.path() + QStringLiteral("/settings/");
    QDir().mkpath(SettingsPath);
    // pxlib walks a table's block chain for every record it appends, so writing the source folder
    // takes a quarter of an hour: it is kept beside the benchmark and written only when missing.
    const OlderFixture::TDataFolder Source(15, QStringLiteral(VX_BIN_DIR "/../bench/ConvertBench-v15-full-%1").arg(Rows));
    // The folder name carries the row count, so each row count keeps its own source folder and
    // marker. The empty marker is written only after both tables, so a run cut short while writing
    // leaves no marker and the next run writes the folder again.
    const QString Complete = Source.Folder() + QStringLiteral("complete");
    if (!QFile::exists(Complete)) {
        QList<OlderFixture::TRow> History;
        QList<OlderFixture::TRow> Directory;
        for (int I = 0; I < Rows; ++I) {
            const QString Tel = QStringLiteral("03%1").arg(I, 8, 10, QLatin1Char('0'));
            const QString Dialled = QStringLiteral("03-%1-%2").arg(I / 10000, 4, 10, QLatin1Char('0')).arg(I % 10000, 4, 10, QLatin1Char('0'));
            const QString Mobile = QStringLiteral("090%1").arg(I, 8, 10, QLatin1Char('0'));
            // Every field filled, as a directory kept for years holds them.
            History.append({{QStringLiteral("RecvDateTime"), 45000.0 + I / 1000.0},
                            {QStringLiteral("RecvWeek"), 1 + I % 7},
                            {QStringLiteral("SchTel"), Tel},
                            {QStringLiteral("Tel"), Dialled},
                            {QStringLiteral("CorpKana"), QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾏﾙﾉｳﾁｼｮｳｼﾞ%1").arg(I)},
                            {QStringLiteral("CorpKanji"), QStringLiteral("株式会社丸の内商事%1").arg(I)},
                            {QStringLiteral("NameKana"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")},
                            {QStringLiteral("NameKanji"), QStringLiteral("山田太郎")},
                            {QStringLiteral("Division"), QStringLiteral("1")},
                            {QStringLiteral("Rank"), QStringLiteral("Ａ")},
                            {QStringLiteral("SelItem1"), QStringLiteral("見積依頼")},
                            {QStringLiteral("SelItem2"), QStringLiteral("折り返し電話")},
                            {QStringLiteral("SelItem3"), QStringLiteral("担当：営業部")}});
            // Latitude and Longitude rise by one per row from fixed bases, so no two directory
            // rows share a position.
            Directory.append({{QStringLiteral("SchTel1"), Tel},
                              {QStringLiteral("SchTel2"), Mobile},
                              {QStringLiteral("Tel1"), Dialled},
                              {QStringLiteral("Tel2"), QStringLiteral("090-%1").arg(I, 8, 10, QLatin1Char('0'))},
                              {QStringLiteral("Pos"), QStringLiteral("1000005")},
                              {QStringLiteral("Tdfkn"), QStringLiteral("東京都")},
                              {QStringLiteral("Adrs1"), QStringLiteral("千代田区")},
                              {QStringLiteral("Adrs2"), QStringLiteral("丸の内一丁目%1番地 丸の内ビル%2階").arg(I % 100).arg(I % 40)},
                              {QStringLiteral("JisCode"), QStringLiteral("13101")},
                              {QStringLiteral("KajoCode"), QStringLiteral("131010")},
                              {QStringLiteral("CorpKana"), QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾏﾙﾉｳﾁｼｮｳｼﾞ%1").arg(I)},
                              {QStringLiteral("CorpKanji"), QStringLiteral("株式会社丸の内商事%1").arg(I)},
                              {QStringLiteral("NameKana"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")},
                              {QStringLiteral("NameKanji"), QStringLiteral("山田太郎")},
                              {QStringLiteral("PrivCorp"), QStringLiteral("1")},
                              {QStringLiteral("Memo1"), QStringLiteral("毎月末に請求書を送付")},
                              {QStringLiteral("Memo2"), QStringLiteral("担当は営業部の佐藤様")},
                              {QStringLiteral("Memo3"), QStringLiteral("午前中は不在が多い")},
                              {QStringLiteral("EMail"), QStringLiteral("user%1@example.co.jp").arg(I)},
                              {QStringLiteral("Rank"), QStringLiteral("Ａ")},
                              {QStringLiteral("Latitude"), 128500000 + I},
                              {QStringLiteral("Longitude"), 503300000 + I},
                              {QStringLiteral("Msg"), 1},
                              {QStringLiteral("Msg1"), QStringLiteral("お得意様です")},
                              {QStringLiteral("Msg2"), QStringLiteral("丁寧に対応")},
                              {QStringLiteral("BGColor"), QStringLiteral("#FFFF00")},
                              {QStringLiteral("ExtFile"), QStringLiteral("/home/shared/顧客/%1.pdf").arg(I)},
                              {QStringLiteral("Note"), QStringLiteral("二〇一二年からのお取引")}});
        }
        Source.WriteRecvHis(History);
        Source.WriteMeibo(Directory);
        QFile Mark(Complete);
        (void)Mark.open(QIODevice::WriteOnly);
    }
    // The converted folder is removed after the clock stops: taking away 2 x 50 MB of tables is
    // none of the conversion's time.
    std::unique_ptr<QTemporaryDir> Dest;
    for (auto _ : State) {
        State.PauseTiming();
        // A new, empty destination folder is made for each iteration while the timer is paused.
        Dest = std::make_unique<QTemporaryDir>();
        // The counts are cleared before timing resumes; afterwards their first two entries are
        // summed into the rows-per-second counter.
        Utility::ConvertCounts = {};
        State.ResumeTiming();
        {
            // The module lives only inside these braces, so whatever its destructor does is
            // counted in the conversion's time and is finished before the destination is removed.
            const Utility::TConversionModule Into(Dest->path() + u'/', SettingsPath);
            TQuietProgress Progress;
            // An EConvertAborted ends the conversion without failing the benchmark; the counter
            // then reports whatever ConvertCounts had reached.
            try {
                Utility::ConvertVersion(Into, 15, Source.Folder(), Progress);
            } catch (const Utility::EConvertAborted&) {
            }
        }
        State.PauseTiming();
        // kIsRate divides the summed count by the elapsed time; with 100,000 rows in each table,
        // 200,000 rows are divided by the measured seconds.
        State.counters["rows/s"] =
            benchmark::Counter(Utility::ConvertCounts[0] + Utility::ConvertCounts[1], benchmark::Counter::kIsRate);
        Dest.reset();
        State.ResumeTiming();
    }
}
// A single iteration, timed in real time and reported in seconds.
BENCHMARK(BM_ConvertVersion15)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

// BENCHMARK_MAIN supplies main, so no Qt application object is created for this run.
BENCHMARK_MAIN();
