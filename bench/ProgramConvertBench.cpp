// The conversion of a version-15 data folder as a user gets it: the real VxUtil16 (offscreen, its
// boxes and windows answered from the tests' harness), its page "データコンバート" given the folder and
// the data folder, timed from the click on the convert button to the box that ends it.
//   build/bench/ProgramConvertBench [ROUNDS [SOURCE]]
// SOURCE is a version-15 folder; by default the one of 100,000 history and 100,000 directory rows
// that build/bench/ConvertBench writes (and keeps) on its first run, so run that first.
#include "tests/support/ProgramHarness.h"
#include "utility/start/UtilityRunning.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <cstdio>

namespace {

constexpr int Minutes = 10 * 60 * 1000;

// The rows the end box counts, or -1 when no end box came.
struct TRound
{
    qint64 Took = -1;
    qint64 Rows = -1;
};

qint64 RowsOfTheEndBox(const QString& Text)
{
    // "コンバート件数" then a line a table, each ending in its count.
    qint64 Rows = 0;
    for (const QString& Line : Text.split(QStringLiteral("\r\n")))
        if (Line.contains(u'\t'))
            Rows += Line.section(u'\t', -1).remove(QStringLiteral("件")).trimmed().toLongLong();
    return Rows;
}

TRound ConvertRound(const QString& Source)
{
    TRound Result;
    TProgramHarness Program;
    Program.Environment().insert(QStringLiteral("VX_DIALOG_ANSWERS"), Program.TempPath(QStringLiteral("dialogs.jsonl")));
    Program.SetProgram(QStringLiteral("VxUtil16"), Utility::UTILITY_INSTANCE_NAME);
    // The question before the conversion, then the end box.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("Yes,OK"));
    if (!Program.Start() || !Program.WaitForWindow(QStringLiteral("MainForm")))
        return Result;
    QElapsedTimer Clock;
    Clock.start();
    Program.AnswerDialog(QStringLiteral("MainForm"),
                         {{QStringLiteral("cbxSrc"), QStringLiteral("Tolvane１５")},
                          {QStringLiteral("edtSrcDataPath"), Source},
                          {QStringLiteral("edtDestDataPath"), Program.DataFolder()}},
                         QStringLiteral("bbtnConvert"));
    while (Clock.elapsed() < Minutes && Program.Process().state() == QProcess::Running) {
        for (const QJsonObject& Box : Program.Boxes()) {
            const QString Text = Box.value(QStringLiteral("text")).toString();
            if (Text.startsWith(QStringLiteral("コンバートが終了しました"))) {
                Result.Took = Clock.elapsed();
                Result.Rows = RowsOfTheEndBox(Text);
                std::fprintf(stderr, "%s\n", qPrintable(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
                Program.Kill();
                return Result;
            }
        }
        QThread::msleep(5);
    }
    return Result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const int Rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString Source = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QStringLiteral(VX_BIN_DIR "/../bench/ConvertBench-v15-full-100000/");
    if (!QFile::exists(QDir(Source).filePath(QStringLiteral("complete")))) {
        std::fprintf(stderr, "no complete version-15 folder at %s: run build/bench/ConvertBench first\n",
                     qPrintable(Source));
        return 2;
    }
    std::printf("round | from the click to the end box | rows | rows/s\n");
    for (int Round = 0; Round < Rounds; ++Round) {
        const TRound Result = ConvertRound(Source);
        std::printf("%d | %lld ms | %lld | %.0f\n", Round + 1, static_cast<long long>(Result.Took),
                    static_cast<long long>(Result.Rows),
                    Result.Took > 0 ? 1000.0 * double(Result.Rows) / double(Result.Took) : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
