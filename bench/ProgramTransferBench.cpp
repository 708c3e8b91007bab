// The text import and export as a user gets them: the real VxRelvo16 (offscreen, its boxes and
// windows answered from the harness's scripts), timed from the click on "取り込み(&I)" or
// "出力(&E)" to the completion box, on office-shaped files of 100,000 lines whose values are all
// distinct. Beside each, in the same run, the floor: the sqlite3 shell doing the same table work.
//   build/bench/ProgramTransferBench [ROUNDS [history|directory]]
// prints one line a round and shape: the program's time, the floor's, and the share of it.
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableIndexes.h"
#include "platform/text/Cp932.h"
#include "tests/support/ProgramHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

constexpr int Rows = 100000;
constexpr int Minutes = 10 * 60 * 1000;

// One shape of file: its lines, the table it goes into, and the fields the shell copies there.
struct TShape
{
    const char* What;
    bool Directory;
    QString Header;
    QString (*Line)(int);
    QString Columns; // of the table
    QString Fields;  // of the file, in the same order
};

// Every item of the history, each value its own: the company, the person and the three select
// items (内容, メモ, 受付) differ on every line, as in a log of an office's calls.
QString HistoryLine(int I)
{
    return QStringLiteral("2026/%1/%2,%3:%4:%5,0%6,ｶﾌﾞｼｷｶﾞｲｼｬ ｼｮｳｼﾞ%7,株式会社　商事%7,ﾔﾏﾀﾞ %8,山田　%8,%9,%10,"
                          "見積の件%11,折り返し%12,受付%13\r\n")
        .arg(1 + I / 9000, 2, 10, QLatin1Char('0'))
        .arg(1 + I / 300 % 28, 2, 10, QLatin1Char('0'))
        .arg(8 + I / 3600 % 10, 2, 10, QLatin1Char('0'))
        .arg(I / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(I % 60, 2, 10, QLatin1Char('0'))
        .arg(312000000 + I * 7)
        .arg(I)
        .arg(I)
        .arg(I % 2)
        .arg(QChar(u'A' + I % 3))
        .arg(I)
        .arg(I)
        .arg(I);
}

// Thirteen fields of a directory, each value its own.
QString DirectoryLine(int I)
{
    return QStringLiteral("0%1,090%2,%3,東京都,千代田区丸の内%4丁目,%5番%6号 商事ビル%7階,ｼｮｳｼﾞ%8,"
                          "株式会社　商事%8,ﾔﾏﾀﾞ %8,山田　%8,1,取引先%8,user%8@example.jp\r\n")
        .arg(312000000 + I * 7)
        .arg(10000000 + I * 13)
        .arg(1000000 + I)
        .arg(1 + I % 9)
        .arg(1 + I / 9 % 30)
        .arg(1 + I % 20)
        .arg(1 + I % 40)
        .arg(I);
}

const TShape Shapes[] = {
    {"history, every item", false,
     QStringLiteral("着信日付,着信時刻,電話番号,会社名カナ,会社名,名前カナ,名前,区分,ランク,内容,メモ,受付\r\n"),
     HistoryLine,
     QStringLiteral("RecNo, AxsDateTime, RecvDateTime, RecvWeek, SchTel, Tel, CorpKana, CorpKanji, NameKana, NameKanji, "
                    "Division, Rank, SelItem1, SelItem2, SelItem3"),
     QStringLiteral("rowid, julianday('now') - 2415018.5, julianday(replace(\"着信日付\", '/', '-') || ' ' || "
                    "\"着信時刻\") - 2415018.5, 0, \"電話番号\", \"電話番号\", \"会社名カナ\", \"会社名\", \"名前カナ\", "
                    "\"名前\", \"区分\", \"ランク\", \"内容\", \"メモ\", \"受付\"")},
    {"directory, 13 fields", true,
     QStringLiteral("電話番号１,電話番号２,郵便番号,住所１,住所２,住所３,会社名カナ,会社名,名前カナ,名前,個人法人区分,"
                    "登録メモ１,メールアドレス\r\n"),
     DirectoryLine,
     QStringLiteral("RecNo, AxsDateTime, SchTel1, SchTel2, Tel1, Tel2, Pos, Tdfkn, Adrs1, Adrs2, Adrs3, CorpKana, "
                    "CorpKanji, NameKana, NameKanji, PrivCorp, Memo1, EMail, AddDateTime, UpdDateTime"),
     QStringLiteral("rowid, julianday('now') - 2415018.5, \"電話番号１\", \"電話番号２\", \"電話番号１\", "
                    "\"電話番号２\", \"郵便番号\", \"住所１\", \"住所２\", \"住所３\", '', \"会社名カナ\", \"会社名\", "
                    "\"名前カナ\", \"名前\", \"個人法人区分\", \"登録メモ１\", \"メールアドレス\", "
                    "julianday('now') - 2415018.5, julianday('now') - 2415018.5")},
};

QString FileText(const TShape& Shape)
{
    QString Text = Shape.Header;
    Text.reserve(Rows * 160);
    for (int I = 0; I < Rows; ++I)
        Text += Shape.Line(I);
    return Text;
}

QString TableFile(const TShape& Shape)
{
    return Shape.Directory ? QStringLiteral("Meibo.DB") : QStringLiteral("RecvHis.DB");
}

QString TableName(const TShape& Shape)
{
    return Shape.Directory ? QStringLiteral("Meibo") : QStringLiteral("RecvHis");
}

// Each timed run starts on a disk that has written back what came before (the files this run
// made, the rounds before): the program flushes its tables and files as it must, and a flush
// queued behind another program's writes would be timed for them.
void SettleDisk()
{
    ::sync();
}

// Waits, up to ten minutes, for a box whose text begins with Start; the milliseconds it took from
// Clock's start, or nothing.
std::optional<qint64> WaitForBoxStarting(TProgramHarness& Program, const QString& Start, const QElapsedTimer& Clock)
{
    while (Clock.elapsed() < Minutes && Program.Process().state() == QProcess::Running) {
        for (const QJsonObject& Box : Program.Boxes())
            if (const QString Text = Box.value(QStringLiteral("text")).toString(); Text.startsWith(Start)) {
                // What the box says goes beside the figure: a run that stored or wrote less is no figure.
                std::fprintf(stderr, "%s\n", qPrintable(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
                return Clock.elapsed();
            }
        QThread::msleep(5);
    }
    return std::nullopt;
}

int ShellRun(const QString& Db, const QString& Script, const QString& Output = {})
{
    QProcess Shell;
    if (!Output.isEmpty())
        Shell.setStandardOutputFile(Output);
    Shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), Db});
    Shell.write(Script.toUtf8());
    Shell.closeWriteChannel();
    if (!Shell.waitForFinished(Minutes) || Shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", Shell.readAllStandardError().constData());
        return -1;
    }
    return 0;
}

// The shell's import into the table the engine makes, with the program's collations: the file read
// into a table of its own, copied into the real one, the indexes there all along (Built false) or
// made after the rows (true). Milliseconds, or -1.
qint64 ShellImport(const TShape& Shape, const QString& Utf8File, const QString& Folder, bool Built)
{
    QDir().mkpath(Folder);
    QString IndexStatements;
    {
        TTable Table;
        Table.SetDatabaseName(Folder);
        Table.SetTableName(TableFile(Shape));
        Table.CreateTable(Shape.Directory ? MeiboTableDef() : RecvHisTableDef());
        QProcess Read;
        Read.start(QStringLiteral("sqlite3"),
                   {Folder + TableFile(Shape),
                    QStringLiteral("SELECT sql || ';' FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")});
        Read.waitForFinished(60000);
        IndexStatements = QString::fromUtf8(Read.readAllStandardOutput());
        if (Built) {
            Table.Open();
            (void)DropSecondaryIndexes(Table);
        }
    }
    const QString Script = QStringLiteral(".load " VX_BIN_DIR "/vxcollation\n"
                                          ".import --csv %1 C\n"
                                          "BEGIN;\n"
                                          "INSERT INTO %2 (%3) SELECT %4 FROM C;\n"
                                          "DROP TABLE C;\n"
                                          "%5"
                                          "COMMIT;\n")
                               .arg(Utf8File, TableName(Shape), Shape.Columns, Shape.Fields,
                                    Built ? IndexStatements : QString());
    SettleDisk();
    QElapsedTimer Clock;
    Clock.start();
    return ShellRun(Folder + TableFile(Shape), Script) == 0 ? Clock.elapsed() : -1;
}

// The shell's CSV of the same rows and columns the export writes (every column of the table).
qint64 ShellExport(const TShape& Shape, const QString& Db, const QString& Output)
{
    SettleDisk();
    QElapsedTimer Clock;
    Clock.start();
    const QString Script = QStringLiteral(".load " VX_BIN_DIR "/vxcollation\n.headers on\n.mode csv\n"
                                          "SELECT * FROM %1 ORDER BY RecNo;\n")
                               .arg(TableName(Shape));
    return ShellRun(Db, Script, Output) == 0 ? Clock.elapsed() : -1;
}

struct TRound
{
    qint64 Import = -1, Export = -1;
    QString Table; // the program's table file, kept for the shell's export
};

// The program: started on an empty data folder, the file imported through its window, then the
// same table exported through the export list window.
TRound ProgramRound(const TShape& Shape, const QString& Cp932File, QTemporaryDir& Keep, int Round)
{
    TRound Result;
    TProgramHarness Program;
    const QString Exported = Program.TempPath(QStringLiteral("export.txt"));
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Cp932File + u',' + Exported);
    // The clock starts at the scripted click: the window takes it within 5 ms, not the usual 100.
    Program.Environment().insert(QStringLiteral("VX_DIALOG_POLL_MSECS"), QStringLiteral("5"));
    // The notice that no CD drive is there, the automatic mapping, the confirmation, the import's
    // summary, then "export all?" and the export's summary.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,Yes,OK,Yes,OK"));
    if (!Program.StartAndWaitForLine() || !Program.WaitForWindow(QStringLiteral("MainForm")))
        return Result;
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmImportFile"));
    if (!Program.WaitForWindow(QStringLiteral("FileImport")))
        return Result;
    if (Shape.Directory)
        Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("rbAddMeibo"));
    Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("bbtnBrowseFile"));
    Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("bbtnAllSet"));
    if (!Program.WaitUntilFree(QStringLiteral("FileImport")))
        return Result;
    SettleDisk();
    QElapsedTimer Clock;
    Clock.start();
    Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("btnImport"));
    Result.Import = WaitForBoxStarting(Program, QStringLiteral("テキストファイルの取り込みが完了しました"), Clock)
                        .value_or(-1);
    if (Result.Import < 0 || !Program.WaitUntilFree(QStringLiteral("MainForm")))
        return Result;

    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmExportFile"));
    if (!Program.WaitForWindow(QStringLiteral("FileExport")))
        return Result;
    if (Shape.Directory)
        Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("rbAddMeibo"));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("rbNormal"));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("rbAll"));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("bbtnAllSet"));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("btnList"));
    const QString List =
        Shape.Directory ? QStringLiteral("AddMeiboFileExportList") : QStringLiteral("RecvHisFileExportList");
    if (!Program.WaitForWindow(List) || !Program.WaitUntilFree(List))
        return Result;
    SettleDisk();
    Clock.restart();
    Program.AnswerDialog(List, {}, QStringLiteral("btnExport"));
    Result.Export =
        WaitForBoxStarting(Program, QStringLiteral("テキストファイル出力が完了しました"), Clock).value_or(-1);
    Result.Table = Keep.filePath(QStringLiteral("%1-%2").arg(Round).arg(TableFile(Shape)));
    QFile::copy(Program.DataFolder() + TableFile(Shape), Result.Table);
    (void)Program.Terminate();
    return Result;
}

double Share(qint64 Floor, qint64 Took)
{
    return Took > 0 && Floor > 0 ? double(Floor) / double(Took) : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const int Rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir Dir;
    std::printf("shape | round | import: program / shell (indexes present, built after) / share | "
                "export: program / sqlite3 -csv / share\n");
    const QString Only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const TShape& Shape : Shapes) {
        if (!Only.isEmpty() && !QString::fromLatin1(Shape.What).startsWith(Only))
            continue;
        const QString Text = FileText(Shape);
        const QString Cp932File = Dir.filePath(QStringLiteral("%1.csv").arg(Shape.Directory ? "meibo" : "rireki"));
        const QString Utf8File = Cp932File + QStringLiteral(".utf8");
        {
            QFile Cp932(Cp932File), Utf8(Utf8File);
            if (!Cp932.open(QIODevice::WriteOnly) || !Utf8.open(QIODevice::WriteOnly))
                return 1;
            Cp932.write(Cp932Encode(Text));
            Utf8.write(Text.toUtf8());
        }
        for (int Round = 0; Round < Rounds; ++Round) {
            const TRound Program = ProgramRound(Shape, Cp932File, Dir, Round);
            const QString Scratch = Dir.filePath(QStringLiteral("shell-%1-").arg(Round));
            const qint64 Present = ShellImport(Shape, Utf8File, Scratch + QStringLiteral("present/"), false);
            const qint64 After = ShellImport(Shape, Utf8File, Scratch + QStringLiteral("after/"), true);
            const qint64 ImportFloor = Present < 0 ? After : After < 0 ? Present : std::min(Present, After);
            const qint64 ExportFloor = Program.Table.isEmpty()
                                           ? -1
                                           : ShellExport(Shape, Program.Table, Scratch + QStringLiteral("export.csv"));
            std::printf("%s | %d | %lld / %lld (%lld, %lld) ms / %.2f x | %lld / %lld ms / %.2f x\n", Shape.What,
                        Round + 1, static_cast<long long>(Program.Import), static_cast<long long>(ImportFloor),
                        static_cast<long long>(Present), static_cast<long long>(After),
                        Share(ImportFloor, Program.Import), static_cast<long long>(Program.Export),
                        static_cast<long long>(ExportFloor), Share(ExportFloor, Program.Export));
            std::fflush(stdout);
        }
    }
    return 0;
}
