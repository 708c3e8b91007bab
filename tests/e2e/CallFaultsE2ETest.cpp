// Calls under the faults an office PC really has: a full disk, a data folder made read-only, a disk
// full before the first start, a clock set back, a spool left in an earlier data folder, a long
// spool at the start, an import beside the calls, a sound device that never answers, two users'
// programs on one data folder, a spool replaced by its copy. The real program on the simulated
// adapter; every call vxcall acknowledged (exit 0) must be in RecvHis.DB exactly once afterwards,
// with its digits and a ring time within its vxcall, and the table must be sound.
#include "main/common/CommonText.h"
#include "main/common/ProgramFiles.h"
#include "main/pipeline/CallPipeline.h"
#include "main/tables/DBInfo.h"
#include "platform/db/TableDays.h"
#include "tests/support/HistoryIntegrity.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TransferWindows.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// One vxcall as the test saw it: its exit code and the real clock around it.
struct TRing
{
    QString Number;
    int Exit = -1;
    qint64 Start = 0;
    qint64 End = 0;
    const TProgramHarness* At = nullptr; // the program it rang at
};

TRing RingTimed(TProgramHarness& Program, const QString& Number)
{
    TRing Ring{Number};
    Ring.At = &Program;
    Ring.Start = QDateTime::currentMSecsSinceEpoch();
    Ring.Exit = Program.Ring(Number);
    Ring.End = QDateTime::currentMSecsSinceEpoch();
    return Ring;
}

struct TRow
{
    QString SchTel;
    qint64 Rang = 0; // ms since the epoch
};

// The rows of a history file (TableFile relative to the program's data folder), by RecNo, checked
// to be numbered without gap; none while the file is not there.
QList<TRow> HistoryRows(TProgramHarness& Program, const QString& TableFile = RecvHisFileName)
{
    QList<TRow> Rows;
    // The shell would make an empty file where the program is about to make its table.
    if (!QFileInfo::exists(Program.DataFolder() + TableFile))
        return {};
    const QStringList Lines =
        Program.Rows(QStringLiteral("SELECT RecNo, SchTel, RecvDateTime FROM RecvHis ORDER BY RecNo"), TableFile);
    if (Lines == QStringList{QStringLiteral("sqlite3 failed")})
        return {};
    for (const QString& Line : Lines) {
        const QStringList Parts = Line.split(u'|');
        if (Parts.size() != 3) {
            ADD_FAILURE() << Line.toStdString();
            return {};
        }
        EXPECT_EQ(Parts[0].toInt(), Rows.size()) << "RecNo has a gap or a repeat";
        Rows.append({Parts[1], DaysToDateTime(Parts[2].toDouble()).toMSecsSinceEpoch()});
    }
    return Rows;
}

// The rows are exactly these calls, in this order, each rung within its vxcall (shifted by Shift ms
// for a clock set back).
void ExpectRowsAre(const QList<TRow>& Rows, const QList<TRing>& Rings, const QList<qint64>& Shift = {})
{
    ASSERT_EQ(Rows.size(), Rings.size());
    for (qsizetype I = 0; I < Rows.size(); ++I) {
        SCOPED_TRACE(Rings[I].Number.toStdString());
        EXPECT_EQ(Rows[I].SchTel, Rings[I].Number);
        const qint64 By = I < Shift.size() ? Shift[I] : 0;
        EXPECT_GE(Rows[I].Rang, Rings[I].Start + By - 1);
        EXPECT_LE(Rows[I].Rang, Rings[I].End + By + 2);
    }
}

// Starts the program and rings a first call into a history that takes it; its ring in Rings.
void StartWithAWrittenCall(TProgramHarness& Program, QList<TRing>& Rings)
{
    ASSERT_TRUE(Program.StartAndWaitForLine());
    Rings.append(RingTimed(Program, QStringLiteral("0300000001")));
    ASSERT_EQ(Rings.last().Exit, 0);
    ASSERT_TRUE(Program.WaitForRows(1));
}

int BoxCount(TProgramHarness& Program, const QString& Text)
{
    int Count = 0;
    for (const QJsonObject& Box : Program.Boxes())
        Count += Box.value(QStringLiteral("text")).toString() == Text ? 1 : 0;
    return Count;
}

// The boxes with a stop icon: what went wrong, as opposed to what was done about it.
int StopBoxCount(TProgramHarness& Program)
{
    int Count = 0;
    for (const QJsonObject& Box : Program.Boxes())
        Count += Box.value(QStringLiteral("icon")).toString() == QStringLiteral("Stop") ? 1 : 0;
    return Count;
}

// Every box so far, for the message of a failed count.
std::string BoxTexts(TProgramHarness& Program)
{
    std::string Texts;
    for (const QJsonObject& Box : Program.Boxes())
        Texts += "\n" + Box.value(QStringLiteral("text")).toString().toStdString();
    return Texts;
}

// The boxes that speak the table engine's English ("Cannot write: database or disk is full (table
// ...)", "Index '...' not found in table ..."); the names of files and folders in them do not count.
QStringList EngineWordsInBoxes(TProgramHarness& Program)
{
    static const QRegularExpression Named(QStringLiteral("「[^」]*」|\\S*[/.]\\S*"));
    static const QRegularExpression Engine(
        QStringLiteral("\\b(cannot|database|disk|full|table|index|not|found|open|write|read|error|failed|locked|"
                       "busy|constraint|sqlite|corrupt|malformed|denied|unable|such|file|the|is|in)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList English;
    for (const QJsonObject& Box : Program.Boxes()) {
        const QString Text = Box.value(QStringLiteral("text")).toString();
        if (QString(Text).remove(Named).contains(Engine))
            English << Text;
    }
    return English;
}

bool WaitUntil(const std::function<bool()>& Done, int Limit = TProgramHarness::Patience)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < Limit)
        QThread::msleep(50);
    return Done();
}

// A small file system of its own over a folder, while it lives: a disk that can fill up.
class TSmallDisk
{
public:
    // Files: how many files and folders the disk holds at most (0: as many as its size allows).
    TSmallDisk(const QString& Folder, int KiB, int Files = 0) : FFolder(Folder)
    {
        QProcess Mount;
        Mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1k,mode=0700").arg(KiB) +
                                                  (Files > 0 ? QStringLiteral(",nr_inodes=%1").arg(Files) : QString()),
                                              QStringLiteral("tmpfs"), Folder});
        Mounted = Mount.waitForFinished(10000) && Mount.exitStatus() == QProcess::NormalExit && Mount.exitCode() == 0;
        Why = QString::fromLocal8Bit(Mount.readAllStandardError()).trimmed();
    }
    ~TSmallDisk()
    {
        if (Mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), FFolder});
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Fills what is left with one file; Free takes it away again.
    void Fill()
    {
        QFile Filler(FFolder + QStringLiteral("filler"));
        ASSERT_TRUE(Filler.open(QIODevice::WriteOnly | QIODevice::Append));
        const QByteArray Block(4096, 'x');
        while (Filler.write(Block) == Block.size() && Filler.flush()) {
        }
    }
    void Free() { QFile::remove(FFolder + QStringLiteral("filler")); }
    // Takes every file the disk has left, with room to spare; FreeFiles gives them back.
    void FillFiles()
    {
        for (int I = 0;; ++I) {
            QFile Empty(FFolder + QStringLiteral("empty%1").arg(I));
            if (!Empty.open(QIODevice::WriteOnly))
                break;
            FEmpty << Empty.fileName();
        }
        ASSERT_FALSE(FEmpty.isEmpty());
    }
    void FreeFiles()
    {
        for (const QString& Name : std::as_const(FEmpty))
            QFile::remove(Name);
        FEmpty.clear();
    }

    bool Mounted = false;
    QString Why;

private:
    QString FFolder;
    QStringList FEmpty;
};

std::string NoSmallDisk(const TSmallDisk& Disk)
{
    return "a tmpfs cannot be mounted here (it needs root with CAP_SYS_ADMIN): " + Disk.Why.toStdString();
}

// A disk full of bytes, or of files with room left: either way the table's journal finds no place.
TEST(CallFaultsE2ETest, CallsOnAFullDiskAreKeptAndWrittenOnceThereIsRoomAgain)
{
    for (const bool OfFiles : {false, true}) {
        SCOPED_TRACE(OfFiles ? "no file left" : "no room left");
        TProgramHarness Program;
        TSmallDisk Disk(Program.DataFolder(), 2048, OfFiles ? 64 : 0);
        if (!Disk.Mounted)
            GTEST_SKIP() << NoSmallDisk(Disk);
        QList<TRing> Rings;
        ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));

        OfFiles ? Disk.FillFiles() : Disk.Fill();
        for (const char* Number : {"0311111111", "0322222222", "0333333333"}) {
            Rings.append(RingTimed(Program, QString::fromLatin1(Number)));
            // The spool keeps room for calls beyond its end: they are on disk all the same.
            EXPECT_EQ(Rings.last().Exit, 0) << Number;
        }
        const QString Full = HistoryFaultText(THistoryFault::DiskFull);
        ASSERT_TRUE(Program.WaitForBox(Full)) << BoxTexts(Program);
        EXPECT_EQ(HistoryRows(Program).size(), 1);

        OfFiles ? Disk.FreeFiles() : Disk.Free();
        ASSERT_TRUE(Program.WaitForRows(4));
        ASSERT_TRUE(Program.WaitForBox(WaitingCallsWrittenText(3)));
        ExpectRowsAre(HistoryRows(Program), Rings);
        EXPECT_EQ(BoxCount(Program, Full), 1);
        EXPECT_EQ(StopBoxCount(Program), 1) << BoxTexts(Program);
        EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
        EXPECT_EQ(QFileInfo(Program.DataFolder() + TCallSpool::FileName).size(), 0);
        EXPECT_EQ(EngineWordsInBoxes(Program), QStringList());
        ASSERT_TRUE(Program.Terminate());
        EXPECT_EQ(Program.ExitCode(), 0);
    }
}

// What keeps the history from taking rows or the program from showing a call, and takes it away again.
struct TOutage
{
    const char* Name;
    // Before the start: false (with Why) when the fault cannot be made here.
    std::function<bool(TProgramHarness&, QString& Why)> Prepare;
    std::function<void(TProgramHarness&)> Break, Mend;
    // The boxes it gives after Break; the first is waited for before Mend (a lock is held until its box).
    QStringList Boxes;
    // Once the callers are shown and while they wait: what else happens (calls rung elsewhere join Rings).
    std::function<void(TProgramHarness&, QList<TRing>&)> Meanwhile;
    // The rows the fault itself writes (an import's lines).
    int RowsBeside = 0;
};

// The one thing each row keeps between its steps.
struct TOutageTools
{
    std::unique_ptr<TSmallDisk> Disk;
    std::unique_ptr<QProcess> Locker;
    QByteArray Saved;
    std::unique_ptr<TProgramHarness> Other; // another user's program on the same data folder
};
TOutageTools Tools;

void HoldHistoryLock(TProgramHarness& Program)
{
    Tools.Locker = std::make_unique<QProcess>();
    Tools.Locker->start(QStringLiteral("sqlite3"), {Program.DataFolder() + RecvHisFileName});
    ASSERT_TRUE(Tools.Locker->waitForStarted());
    Tools.Locker->write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(Tools.Locker->waitForReadyRead(10000));
}

void LetGoOfHistoryLock(TProgramHarness&)
{
    Tools.Locker->write("ROLLBACK;\n.quit\n");
    Tools.Locker->closeWriteChannel();
    ASSERT_TRUE(Tools.Locker->waitForFinished(10000));
}

// The caller the incoming-call window shows now, by its digits.
QString Showing(TProgramHarness& Program)
{
    const QJsonObject Fields =
        Program.WindowStateNow(QStringLiteral("ReceiveView")).value(QStringLiteral("fields")).toObject();
    return DigitsOnly(Fields.value(QStringLiteral("edtTel1")).toString());
}

// Rings Number at Program and waits until its incoming-call window shows it.
void RingAndSee(TProgramHarness& Program, QList<TRing>& Rings, const QString& Number)
{
    Rings.append(RingTimed(Program, Number));
    EXPECT_EQ(Rings.last().Exit, 0) << Number.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Showing(Program) == Number; })) << Number.toStdString();
}

// The history's rows now, the shell turned away while a batch commits.
int CountHistoryRows(TProgramHarness& Program)
{
    const QStringList Count = Program.Rows(QStringLiteral("SELECT COUNT(*) FROM RecvHis NOT INDEXED"));
    return Count.size() == 1 ? Count[0].toInt() : -1;
}

// Long enough to be still running once two callers are shown, on a fast machine too.
constexpr int ImportedLines = 99000;
const QString ImportDone =
    QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : %1 件\r\n登録件数 : %1 件")
        .arg(ImportedLines);

// ALSA's default device, for the program only: a file plugin on a FIFO nobody reads, whose opening
// never returns, as a sound server that hangs or a card held elsewhere.
bool SilenceTheSoundDevice(TProgramHarness& Program, QString& Why)
{
    const QByteArray Fifo = QFile::encodeName(Program.TempPath(QStringLiteral("sound.fifo")));
    QFile Alsa(Program.TempPath(QStringLiteral("asound.conf")));
    if (::mkfifo(Fifo.constData(), 0600) != 0 || !Alsa.open(QIODevice::WriteOnly)) {
        Why = QStringLiteral("no FIFO or ALSA configuration can be made here");
        return false;
    }
    Alsa.write("pcm.!default { type file slave.pcm { type null } format raw file \"" + Fifo + "\" }\n");
    Program.Environment().insert(QStringLiteral("ALSA_CONFIG_PATH"), Alsa.fileName());
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RingSound"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("WaveFile"),
                       QStringLiteral(VX_BIN_DIR "/Ringin.wav"));
    return true;
}

void PrintTo(const TOutage& Outage, std::ostream* Out)
{
    *Out << Outage.Name;
}

const TOutage Outages[] = {
    {"full disk",
     [](TProgramHarness& Program, QString& Why) {
         Tools.Disk = std::make_unique<TSmallDisk>(Program.DataFolder(), 2048);
         Why = QString::fromStdString(NoSmallDisk(*Tools.Disk));
         return Tools.Disk->Mounted;
     },
     [](TProgramHarness&) { Tools.Disk->Fill(); },
     [](TProgramHarness&) { Tools.Disk->Free(); },
     {HistoryFaultText(THistoryFault::DiskFull), WaitingCallsWrittenText(2)}},
    {"lock held long",
     nullptr,
     HoldHistoryLock,
     LetGoOfHistoryLock,
     {HistoryFaultText(THistoryFault::Busy), WaitingCallsWrittenText(2)}},
    {"lock held a moment", nullptr, HoldHistoryLock, LetGoOfHistoryLock, {}},
    {"garbage over the history",
     nullptr,
     [](TProgramHarness& Program) {
         QFile File(Program.DataFolder() + RecvHisFileName);
         ASSERT_TRUE(File.open(QIODevice::ReadWrite));
         Tools.Saved = File.readAll();
         File.seek(0);
         File.write(QByteArray(Tools.Saved.size(), 'x'));
     },
     [](TProgramHarness& Program) {
         QFile File(Program.DataFolder() + RecvHisFileName);
         ASSERT_TRUE(File.open(QIODevice::WriteOnly));
         File.write(Tools.Saved);
     },
     {HistoryFaultText(THistoryFault::Damaged), WaitingCallsWrittenText(2)}},
    // A text import into a history far shorter than the file, which takes the indexes away until its
    // end, with the call-history list up: every call reloads it.
    {.Name = "import into an almost empty history",
     .Prepare =
         [](TProgramHarness& Program, QString&) {
             const QString Csv = Program.TempPath(QStringLiteral("calls.csv"));
             WriteImportCalls(Csv, ImportedLines);
             Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Csv);
             // The notice that no CD drive is there, the automatic mapping, the confirmation.
             Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,Yes"));
             Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("HisListPopup"), QStringLiteral("1"));
             return true;
         },
     .Break =
         [](TProgramHarness& Program) {
             ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("HistoryList")));
             RunImportWindow(Program);
             ASSERT_TRUE(WaitUntil([&] { return CountHistoryRows(Program) > 1; }));
         },
     // Once the import has ended: no line of it was refused for a number a call took, and every one
     // was hyphenated beside the calls' own numbers.
     .Mend =
         [](TProgramHarness& Program) {
             EXPECT_FALSE(QFile::exists(Program.DataFolder() + QStringLiteral("InError.txt")));
             EXPECT_EQ(Program.Rows(QStringLiteral(
                           "SELECT COUNT(*) FROM RecvHis NOT INDEXED WHERE SchTel LIKE '032%' AND hex(Tel) = "
                           "hex(substr(SchTel, 1, 2) || '-' || substr(SchTel, 3, 4) || '-' || substr(SchTel, 7))")),
                       QStringList{QString::number(ImportedLines)});
         },
     .Boxes = {ImportDone},
     .Meanwhile =
         [](TProgramHarness& Program, QList<TRing>&) {
             EXPECT_EQ(BoxCount(Program, ImportDone), 0) << "the import ended before the calls: too short to tell";
         },
     .RowsBeside = ImportedLines},
    // The ring sound on a device that never answers: the first call's player hangs in it; the
    // settings dialog's 再生, twice, and its cancel answer all the same; a log-out ends the program.
    {.Name = "sound device that never answers",
     .Prepare = SilenceTheSoundDevice,
     .Break =
         [](TProgramHarness& Program) {
             ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
             Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("tbtnEnv"));
             for (const char* Button : {"bbtnPlay", "bbtnPlay", "btnCancel"})
                 Program.AnswerDialog(QStringLiteral("Environment"), {}, QString::fromLatin1(Button));
             ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("Environment")));
             // The incoming-call window, under the dialog, takes a click again once it is gone.
             ASSERT_TRUE(Program.WaitUntilFree(QStringLiteral("ReceiveView")));
         }},
    // Another user's program (settings, runtime folder and line of its own) starts on the same data
    // folder while the first one's calls wait in its spool, and rings a call of its own beside them,
    // and the first one another; once the lock ends each is written once, whichever program gets to
    // it, and the other program writes (or finds written) what it holds before it ends.
    {.Name = "two programs on one data folder",
     .Break = HoldHistoryLock,
     .Mend =
         [](TProgramHarness& Program) {
             LetGoOfHistoryLock(Program);
             ASSERT_TRUE(Program.WaitForRows(5));
             ASSERT_TRUE(Tools.Other->Terminate());
             // No call had to be held in memory for want of the spool's lock.
             for (const QJsonObject& Box : Tools.Other->Boxes()) {
                 EXPECT_FALSE(
                     Box.value(QStringLiteral("text")).toString().startsWith(SpoolFaultText(QString(), 0).left(10)))
                     << Box.value(QStringLiteral("text")).toString().toStdString();
             }
         },
     .Boxes = {HistoryFaultText(THistoryFault::Busy), WaitingCallsWrittenText(3)},
     .Meanwhile =
         [](TProgramHarness& Program, QList<TRing>& Rings) {
             Tools.Other = std::make_unique<TProgramHarness>();
             Tools.Other->SetSetting(QStringLiteral("COMMON"), QStringLiteral("DataPath"), Program.DataFolder());
             Tools.Other->SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
             ASSERT_TRUE(Tools.Other->StartAndWaitForLine());
             RingAndSee(*Tools.Other, Rings, QStringLiteral("0311110003"));
             RingAndSee(Program, Rings, QStringLiteral("0311110004"));
         }},
    // A backup tool puts a copy of the spool in its place while calls wait, and one more call rings.
    {.Name = "spool replaced by its copy",
     .Break = HoldHistoryLock,
     .Mend = LetGoOfHistoryLock,
     .Boxes = {HistoryFaultText(THistoryFault::Busy), WaitingCallsWrittenText(3)},
     .Meanwhile =
         [](TProgramHarness& Program, QList<TRing>& Rings) {
             const QString Spool = Program.DataFolder() + TCallSpool::FileName;
             const QString Copy = Program.TempPath(QStringLiteral("spool-copy"));
             ASSERT_TRUE(QFile::copy(Spool, Copy));
             ASSERT_EQ(std::rename(QFile::encodeName(Copy).constData(), QFile::encodeName(Spool).constData()), 0);
             RingAndSee(Program, Rings, QStringLiteral("0311110003"));
         }},
};

class CallerShownE2ETest : public ::testing::TestWithParam<TOutage>
{
protected:
    void TearDown() override { Tools = {}; }
};

// Whatever keeps the history from taking rows or the program from answering at once, the person at
// the telephone sees each caller as it rings: the incoming-call window, read as it is, shows the new
// caller while the fault lasts, and the rows follow with their ring times once it is gone, each once
// and without a second pop-up. The box log holds exactly the boxes of the fault, and the spool is
// emptied.
TEST_P(CallerShownE2ETest, EachCallerIsShownAsItRingsAndItsRowFollows)
{
    const TOutage& Outage = GetParam();
    TProgramHarness Program;
    if (QString Why; Outage.Prepare && !Outage.Prepare(Program, Why))
        GTEST_SKIP() << Why.toStdString();
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    QList<TRing> Rings;
    ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));
    ASSERT_TRUE(WaitUntil([&] { return Showing(Program) == Rings.last().Number; }));

    if (Outage.Break) {
        ASSERT_NO_FATAL_FAILURE(Outage.Break(Program));
    }
    // The boxes of the start (no CD drive here) and of what brings the fault about are not the fault's.
    const qsizetype BoxesBefore = Program.Boxes().size();
    for (const char* Number : {"0311110001", "0311110002"})
        RingAndSee(Program, Rings, QString::fromLatin1(Number));
    if (Outage.Meanwhile) {
        ASSERT_NO_FATAL_FAILURE(Outage.Meanwhile(Program, Rings));
    }
    if (!Outage.Boxes.isEmpty()) {
        EXPECT_TRUE(Program.WaitForBox(Outage.Boxes.first()));
    }
    if (Outage.Mend) {
        ASSERT_NO_FATAL_FAILURE(Outage.Mend(Program));
    }

    ASSERT_TRUE(Program.WaitForRows(int(Rings.size()) + Outage.RowsBeside));
    if (Outage.Boxes.size() > 1) {
        EXPECT_TRUE(Program.WaitForBox(Outage.Boxes.last()));
    }
    // Each program's calls in the order they rang there: two programs' meet in either order.
    const QList<TRow> Rows = HistoryRows(Program);
    ASSERT_EQ(Rows.size(), Rings.size() + Outage.RowsBeside);
    for (const TProgramHarness* At : {&Program, Tools.Other.get()}) {
        QList<TRing> Its;
        std::copy_if(Rings.cbegin(), Rings.cend(), std::back_inserter(Its), [&](const TRing& R) { return R.At == At; });
        QList<TRow> ItsRows;
        std::copy_if(Rows.cbegin(), Rows.cend(), std::back_inserter(ItsRows), [&](const TRow& Row) {
            return std::any_of(Its.cbegin(), Its.cend(), [&](const TRing& Ring) { return Ring.Number == Row.SchTel; });
        });
        ExpectRowsAre(ItsRows, Its);
    }
    // This program's window showed its callers in turn, none again once a later one was up (the log
    // holds each look at the window too), and shows the last one still.
    QStringList Rang, Filled;
    for (const TRing& Ring : std::as_const(Rings))
        if (Ring.At == &Program)
            Rang << Ring.Number;
    for (const QJsonObject& Fill : Program.WindowFills(QStringLiteral("ReceiveView")))
        if (const QString Tel =
                DigitsOnly(Fill.value(QStringLiteral("fields")).toObject().value(QStringLiteral("edtTel1")).toString());
            Filled.isEmpty() || Filled.last() != Tel)
            Filled << Tel;
    EXPECT_EQ(Filled, Rang);
    EXPECT_EQ(Showing(Program), Rang.last());
    QStringList Told;
    for (const QJsonObject& Box : Program.Boxes().mid(BoxesBefore))
        Told << Box.value(QStringLiteral("text")).toString();
    EXPECT_EQ(Told, Outage.Boxes);
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(Program.DataFolder() + TCallSpool::FileName).size() == 0; }));
    ASSERT_TRUE(Program.Terminate());
}

INSTANTIATE_TEST_SUITE_P(Outages, CallerShownE2ETest, ::testing::ValuesIn(Outages), [](const auto& Info) {
    std::string Name = Info.param.Name;
    std::replace(Name.begin(), Name.end(), ' ', '_');
    return Name;
});

// The disk fills while the incoming-call window shows a caller, both pop-ups on. The window's
// automatic save waits with the calls, without a box of its own and without locking the window; once
// there is room it is written, the window follows every call, and each new caller it showed joins
// the directory.
TEST(CallFaultsE2ETest, AFullDiskWithThePopUpsOnFreezesNeitherTheWindowNorTheDirectory)
{
    TProgramHarness Program;
    TSmallDisk Disk(Program.DataFolder(), 2048);
    if (!Disk.Mounted)
        GTEST_SKIP() << NoSmallDisk(Disk);
    for (const char* Key : {"HisListPopup", "RecvViewPopup"})
        Program.SetSetting(QStringLiteral("OPERATION"), QString::fromLatin1(Key), QStringLiteral("1"));
    for (const char* Key : {"AutoAdd", "NewDataView"})
        Program.SetSetting(QStringLiteral("RECEIVE HISTORY"), QString::fromLatin1(Key), QStringLiteral("1"));
    auto Fills = [&] { return Program.WindowFills(QStringLiteral("ReceiveView")); };
    ASSERT_TRUE(Program.StartAndWaitForLine());
    QList<TRing> Rings{RingTimed(Program, QStringLiteral("0300000001"))};
    ASSERT_TRUE(Program.WaitForRows(1));
    ASSERT_TRUE(WaitUntil([&] { return Fills().size() == 1; }));

    Disk.Fill();
    Rings.append(RingTimed(Program, QStringLiteral("0311111111")));
    EXPECT_EQ(Rings.last().Exit, 0);
    ASSERT_TRUE(Program.WaitForBox(HistoryFaultText(THistoryFault::DiskFull)));
    Disk.Free();
    ASSERT_TRUE(Program.WaitForRows(2));
    for (int I = 1; I <= 8; ++I) {
        Rings.append(RingTimed(Program, QStringLiteral("03200000%1").arg(I, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(Program.WaitForRows(static_cast<int>(Rings.size())));
        ASSERT_TRUE(WaitUntil([&] { return Fills().size() == Rings.size(); })) << I;
    }
    ExpectRowsAre(HistoryRows(Program), Rings);

    // The window showed every call in turn and was never locked.
    const QList<QJsonObject> Shown = Fills();
    ASSERT_EQ(Shown.size(), Rings.size());
    for (qsizetype I = 0; I < Shown.size(); ++I) {
        const QJsonObject Fields = Shown[I].value(QStringLiteral("fields")).toObject();
        EXPECT_EQ(DigitsOnly(Fields.value(QStringLiteral("edtTel1")).toString()), Rings[I].Number) << I;
        EXPECT_EQ(Fields.value(QStringLiteral("btnLockUnlock")).toString(), QStringLiteral("ロック(&L)")) << I;
    }
    // Every caller the window showed before the next call joined the directory, the one of the
    // full disk too.
    QStringList Added = Program.Rows(QStringLiteral("SELECT SchTel1 FROM Meibo ORDER BY RecNo"), MeiboFileName);
    QStringList Expected;
    for (qsizetype I = 0; I + 1 < Rings.size(); ++I)
        Expected << Rings[I].Number;
    EXPECT_EQ(Added, Expected);
    EXPECT_EQ(StopBoxCount(Program), 1) << BoxTexts(Program);
    EXPECT_EQ(EngineWordsInBoxes(Program), QStringList());
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
    ASSERT_TRUE(Program.Terminate());
}

// A history whose definition lost the entry of its date index: the list, reloaded by every call,
// says so once, in Japanese, and the calls are written all the same.
TEST(CallFaultsE2ETest, AHistoryThatLostAnIndexEntryIsToldOnceInJapanese)
{
    TProgramHarness Program;
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("HisListPopup"), QStringLiteral("1"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0300000001")), 0);
    ASSERT_TRUE(Program.WaitForRows(1));
    ASSERT_TRUE(Program.Terminate());
    (void)Program.Rows(QStringLiteral("DELETE FROM _meta WHERE Kind = 'index' AND Name = 'RecvDateTime'"));
    ASSERT_EQ(Program.Rows(QStringLiteral("SELECT count(*) FROM _meta WHERE Name = 'RecvDateTime'")),
              QStringList{QStringLiteral("1")}); // the field's entry stays

    ASSERT_TRUE(Program.StartAndWaitForLine());
    for (const char* Number : {"0311111111", "0322222222", "0333333333"}) {
        ASSERT_EQ(Program.Ring(QString::fromLatin1(Number)), 0) << Number;
    }
    ASSERT_TRUE(Program.WaitForRows(4));
    QThread::msleep(500);
    int Told = 0;
    for (const QJsonObject& Box : Program.Boxes())
        Told += Box.value(QStringLiteral("text")).toString().contains(QStringLiteral("インデックス「RecvDateTime」"));
    EXPECT_EQ(Told, 1);
    EXPECT_EQ(EngineWordsInBoxes(Program), QStringList());
    ASSERT_TRUE(Program.Terminate());
}

TEST(CallFaultsE2ETest, ADiskFullBeforeTheFirstStartSaysSoOnceAndLosesNoCall)
{
    TProgramHarness Program;
    TSmallDisk Disk(Program.DataFolder(), 512);
    if (!Disk.Mounted)
        GTEST_SKIP() << NoSmallDisk(Disk);
    Disk.Fill();
    ASSERT_TRUE(Program.StartAndWaitForLine());
    QList<TRing> Rings;
    for (const char* Number : {"0311111111", "0322222222"}) {
        Rings.append(RingTimed(Program, QString::fromLatin1(Number)));
        // Not even the spool can take it: the adapter hears that the program holds it in memory only.
        EXPECT_EQ(Rings.last().Exit, 3) << Number;
    }
    // One box, the spool's: why, and that the calls are in memory only; none that says they are kept.
    const auto SpoolBoxes = [&] {
        int Count = 0;
        for (const QJsonObject& Box : Program.Boxes())
            Count += Box.value(QStringLiteral("text")).toString().contains(TCallSpool::FileName) ? 1 : 0;
        return Count;
    };
    ASSERT_TRUE(WaitUntil([&] { return SpoolBoxes() == 1; }));
    // Long enough for the calls to be tried again on the timer.
    QThread::msleep(6000);
    EXPECT_EQ(SpoolBoxes(), 1);
    EXPECT_EQ(StopBoxCount(Program), 1) << BoxTexts(Program);

    Disk.Free();
    ASSERT_TRUE(Program.WaitForRows(2));
    ExpectRowsAre(HistoryRows(Program), Rings);
    EXPECT_EQ(StopBoxCount(Program), 1) << BoxTexts(Program);
    EXPECT_EQ(BoxCount(Program, HistoryFaultText(THistoryFault::DiskFull)), 0);
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());

    // Once there is room, calls are kept on disk again.
    Rings.append(RingTimed(Program, QStringLiteral("0333333333")));
    EXPECT_EQ(Rings.last().Exit, 0);
    ASSERT_TRUE(Program.WaitForRows(3));
    EXPECT_EQ(EngineWordsInBoxes(Program), QStringList());
    ASSERT_TRUE(Program.Terminate());
}

TEST(CallFaultsE2ETest, ADataFolderMadeReadOnlyKeepsEveryCallUntilItIsWritableAgain)
{
    TProgramHarness Program;
    Program.WithoutPermissionOverride();
    QList<TRing> Rings;
    ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));

    // As a backup tool that puts back the permissions it saved.
    const QString Folder = Program.DataFolder();
    ASSERT_TRUE(QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    for (const char* Number : {"0311111111", "0322222222", "0333333333"}) {
        Rings.append(RingTimed(Program, QString::fromLatin1(Number)));
        EXPECT_EQ(Rings.last().Exit, 0) << Number;
    }
    const QString NoPermission = HistoryFaultText(THistoryFault::NoPermission);
    const bool Told = Program.WaitForBox(NoPermission);
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(Told);

    ASSERT_TRUE(Program.WaitForRows(4));
    ExpectRowsAre(HistoryRows(Program), Rings);
    EXPECT_EQ(BoxCount(Program, NoPermission), 1);
    EXPECT_EQ(StopBoxCount(Program), 1) << BoxTexts(Program);
    EXPECT_EQ(HistoryIntegrityProblems(Folder), QStringList());
    EXPECT_EQ(EngineWordsInBoxes(Program), QStringList());
    ASSERT_TRUE(Program.Terminate());
    EXPECT_EQ(Program.ExitCode(), 0);
}

TEST(CallFaultsE2ETest, ACallRingsAtTheClocksTimeAfterTheClockIsSetBack)
{
    const QString FakeTime = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
    if (!QFileInfo::exists(FakeTime))
        GTEST_SKIP() << "libfaketime is not installed (Debian's faketime)";
    TProgramHarness Program;
    const QString Clock = Program.TempPath(QStringLiteral("clock"));
    auto SetClock = [&](const QByteArray& Offset) {
        QFile File(Clock);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Offset + '\n');
    };
    SetClock("+0");
    QProcessEnvironment& Env = Program.Environment();
    Env.insert(QStringLiteral("LD_PRELOAD"), FakeTime);
    Env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), Clock);
    Env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    // Timers and waits keep the real time, as they do when NTP steps the wall clock.
    Env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // A sanitized build wants its runtime first; the clock library before it changes nothing it checks.
    Env.insert(QStringLiteral("ASAN_OPTIONS"),
               Env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    ASSERT_TRUE(Program.StartAndWaitForLine());

    QList<TRing> Rings{RingTimed(Program, QStringLiteral("0311111111"))};
    ASSERT_TRUE(Program.WaitForRows(1));
    constexpr qint64 Hour = 3600 * 1000;
    SetClock("-3600");
    Rings.append(RingTimed(Program, QStringLiteral("0322222222")));
    Rings.append(RingTimed(Program, QStringLiteral("0333333333")));
    for (const TRing& Ring : Rings) {
        EXPECT_EQ(Ring.Exit, 0) << Ring.Number.toStdString();
    }
    ASSERT_TRUE(Program.WaitForRows(3));
    ExpectRowsAre(HistoryRows(Program), Rings, {0, -Hour, -Hour});
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
    ASSERT_TRUE(Program.Terminate());
}

// Calls that waited in the spool of the data folder the program used before (killed while the
// history was locked, then the folder changed) are written at the next start into the history in use.
TEST(CallFaultsE2ETest, ASpoolLeftInAnEarlierDataFolderIsWrittenAtTheNextStart)
{
    TProgramHarness Program;
    QList<TRing> Rings;
    ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));
    QProcess Locker;
    // Another program holds the history while two calls come.
    Locker.start(QStringLiteral("sqlite3"), {Program.DataFolder() + RecvHisFileName});
    ASSERT_TRUE(Locker.waitForStarted());
    Locker.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(Locker.waitForReadyRead(10000));
    for (const char* Number : {"0311111111", "0322222222"}) {
        Rings.append(RingTimed(Program, QString::fromLatin1(Number)));
        EXPECT_EQ(Rings.last().Exit, 0) << Number;
    }
    Program.Kill();
    Locker.write("ROLLBACK;\n.quit\n");
    Locker.closeWriteChannel();
    ASSERT_TRUE(Locker.waitForFinished(10000));
    ASSERT_GT(QFileInfo(Program.DataFolder() + TCallSpool::FileName).size(), 0);

    const QString Earlier = Program.DataFolder();
    const QString Now = Program.TempPath(QStringLiteral("moved/"));
    ASSERT_TRUE(QDir().mkpath(Now));
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("DataPath"), Now);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    const QString Moved = QStringLiteral("../moved/") + RecvHisFileName;
    ASSERT_TRUE(WaitUntil([&] { return HistoryRows(Program, Moved).size() == 2; }));
    ExpectRowsAre(HistoryRows(Program, Moved), {Rings[1], Rings[2]});
    EXPECT_TRUE(Program.WaitForBox(EarlierSpoolTakenText(Earlier, 2)));
    EXPECT_EQ(QFileInfo(Earlier + TCallSpool::FileName).size(), 0);
    EXPECT_EQ(HistoryRows(Program).size(), 1);
    EXPECT_EQ(HistoryIntegrityProblems(Now), QStringList());
    ASSERT_TRUE(Program.Terminate());

    // Said once: the next start finds nothing left there.
    ASSERT_TRUE(Program.StartAndWaitForLine());
    QThread::msleep(500);
    ASSERT_TRUE(Program.Terminate());
    EXPECT_EQ(BoxCount(Program, EarlierSpoolTakenText(Earlier, 2)), 1);
}

// A long spool at the start is written behind the event loop's back: a call that rings meanwhile is
// taken at once and written after the calls that waited.
TEST(CallFaultsE2ETest, ALongSpoolAtTheStartDoesNotHoldUpANewCall)
{
    constexpr int Waiting = 1000;
    TProgramHarness Program;
    {
        QFile Spool(Program.DataFolder() + TCallSpool::FileName);
        ASSERT_TRUE(Spool.open(QIODevice::WriteOnly));
        const qint64 Rang = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
        for (int I = 0; I < Waiting; ++I)
            Spool.write(QStringLiteral("P %1 04%2\n").arg(Rang + I).arg(I, 8, 10, QLatin1Char('0')).toLatin1());
    }
    ASSERT_TRUE(Program.StartAndWaitForLine());
    const TRing New = RingTimed(Program, QStringLiteral("0399999999"));
    ASSERT_EQ(New.Exit, 0);
    // Answered while the backlog was still being written.
    EXPECT_LT(HistoryRows(Program).size(), Waiting);
    ASSERT_TRUE(WaitUntil([&] { return HistoryRows(Program).size() == Waiting + 1; }, 8 * TProgramHarness::Patience));
    const QList<TRow> Rows = HistoryRows(Program);
    EXPECT_EQ(Rows.first().SchTel, QStringLiteral("0400000000"));
    EXPECT_EQ(Rows[Waiting - 1].SchTel, QStringLiteral("0400000999"));
    EXPECT_EQ(Rows.last().SchTel, New.Number);
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
    ASSERT_TRUE(Program.Terminate());
}

// The data folder is removed while calls ring: where the folder can be made again the calls go into
// a spool made there; where it cannot, they are held in memory, the adapter hears so and the user is
// told once that the folder is missing. A kill afterwards loses none of them.
TEST(CallFaultsE2ETest, ADataFolderRemovedWhileCallsRingLosesNoCall)
{
    struct TCase
    {
        const char* Name;
        bool CanBeMade;
    };
    for (const TCase& Case : {TCase{"made again", true}, TCase{"cannot be made", false}}) {
        SCOPED_TRACE(Case.Name);
        TProgramHarness Program;
        Program.WithoutPermissionOverride();
        const QString Outer = Program.TempPath(QStringLiteral("outer/"));
        const QString Folder = Outer + QStringLiteral("tables/");
        const QString Table = QStringLiteral("../outer/tables/") + RecvHisFileName;
        ASSERT_TRUE(QDir().mkpath(Folder));
        Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("DataPath"), Folder);
        ASSERT_TRUE(Program.StartAndWaitForLine());
        ASSERT_EQ(Program.Ring(QStringLiteral("0300000001")), 0);
        ASSERT_TRUE(WaitUntil([&] { return HistoryRows(Program, Table).size() == 1; }));

        ASSERT_TRUE(QDir(Folder).removeRecursively());
        if (!Case.CanBeMade) {
            ASSERT_TRUE(QFile::setPermissions(Outer, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        QList<TRing> Rings;
        for (const char* Number : {"0311111111", "0322222222", "0333333333"}) {
            Rings.append(RingTimed(Program, QString::fromLatin1(Number)));
            EXPECT_EQ(Rings.last().Exit, Case.CanBeMade ? 0 : 3) << Number;
        }
        if (!Case.CanBeMade) {
            // One box: the spool's, naming the missing folder and the calls held in memory only.
            const QString Missing = SpoolFaultText(Folder + TCallSpool::FileName, EACCES);
            const bool Told = Program.WaitForBox(Missing);
            QFile::setPermissions(Outer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            ASSERT_TRUE(Told);
            EXPECT_EQ(StopBoxCount(Program), 1) << BoxTexts(Program);
            EXPECT_EQ(EngineWordsInBoxes(Program), QStringList());
            // Once the folder can be made, the calls held in memory go into its spool.
            ASSERT_TRUE(WaitUntil([&] {
                return QFileInfo(Folder + TCallSpool::FileName).size() > 0 || HistoryRows(Program, Table).size() == 3;
            }));
        }
        // Time for the rows: they must go into the history of the folder as it is now, not into the
        // removed file.
        QThread::msleep(1000);
        Program.Kill();

        ASSERT_TRUE(Program.StartAndWaitForLine());
        ASSERT_TRUE(WaitUntil([&] { return HistoryRows(Program, Table).size() == 3; }));
        ExpectRowsAre(HistoryRows(Program, Table), Rings);
        EXPECT_EQ(HistoryIntegrityProblems(Folder), QStringList());
        ASSERT_TRUE(Program.Terminate());
    }
}

// A history whose list of indexes lost the ring time's: calls that waited in the spool during a lock
// and a kill are written at the next start, not given up.
TEST(CallFaultsE2ETest, CallsThatWaitedAreWrittenIntoAHistoryWithADamagedIndexList)
{
    TProgramHarness Program;
    QList<TRing> Rings;
    ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));
    ASSERT_TRUE(Program.Terminate());
    sqlite3* Other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Program.DataFolder() + RecvHisFileName).constData(), &Other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Other, "DELETE FROM _meta WHERE Kind = 'index' AND Name = 'RecvDateTime'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_changes(Other), 1);

    ASSERT_TRUE(Program.StartAndWaitForLine());
    sqlite3_busy_timeout(Other, 10000);
    ASSERT_EQ(sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* Number : {"0311111111", "0322222222"}) {
        Rings.append(RingTimed(Program, QString::fromLatin1(Number)));
        EXPECT_EQ(Rings.last().Exit, 0) << Number;
    }
    Program.Kill();
    sqlite3_exec(Other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(Other);

    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_TRUE(Program.WaitForRows(3));
    ExpectRowsAre(HistoryRows(Program), Rings);
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(Program.DataFolder() + TCallSpool::FileName).size() == 0; }));
    ASSERT_TRUE(Program.Terminate());
}

// The program busy for seconds on its UI thread (an index build, a long print): a call is answered at
// once all the same, and written with its ring time once the program is free.
TEST(CallFaultsE2ETest, ACallIsAnsweredAtOnceWhileTheProgramIsBusy)
{
    TProgramHarness Program;
    QList<TRing> Rings;
    ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));
    Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("MainForm")}, {QStringLiteral("hold"), 5000}});
    // The menu window looks at its script ten times a second.
    QThread::msleep(500);
    Rings.append(RingTimed(Program, QStringLiteral("0311111111")));
    EXPECT_EQ(Rings.last().Exit, 0);
    EXPECT_LT(Rings.last().End - Rings.last().Start, 200);
    EXPECT_EQ(HistoryRows(Program).size(), 1) << "the program was not busy: the test tells nothing";
    ASSERT_TRUE(Program.WaitForRows(2));
    ExpectRowsAre(HistoryRows(Program), Rings);
    ASSERT_TRUE(Program.Terminate());
}

// A history file that is not the one the program had: another table's file copied over it, or the
// data folder taken away and made again empty. The boxes name that cause, once; the calls are kept.
TEST(CallFaultsE2ETest, AHistoryFileThatIsNotTheOneInUseIsToldByItsCause)
{
    struct TCase
    {
        const char* Name;
        bool Copied; // the directory's file over the history's; else the folder made again empty
        int Rows;    // in the history file afterwards
    };
    for (const TCase& Case :
         {TCase{"the directory's file copied over it", true, 0}, TCase{"the data folder made again empty", false, 2}}) {
        SCOPED_TRACE(Case.Name);
        TProgramHarness Program;
        Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("HisListPopup"), QStringLiteral("1"));
        QList<TRing> Rings;
        ASSERT_NO_FATAL_FAILURE(StartWithAWrittenCall(Program, Rings));
        const QString History = Program.DataFolder() + RecvHisFileName;
        QStringList Expected;
        if (Case.Copied) {
            ASSERT_TRUE(Program.Terminate());
            ASSERT_TRUE(QFile::remove(History));
            ASSERT_TRUE(QFile::copy(Program.DataFolder() + MeiboFileName, History));
            ASSERT_TRUE(Program.StartAndWaitForLine());
            Expected << HistoryFaultText(THistoryFault::WrongTable);
        } else {
            ASSERT_TRUE(QDir(Program.DataFolder()).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(Program.DataFolder()));
            Expected << TableFileMadeAgainText(History);
        }
        for (const char* Number : {"0311111111", "0322222222"}) {
            ASSERT_EQ(RingTimed(Program, QString::fromLatin1(Number)).Exit, 0) << Number;
        }
        ASSERT_TRUE(Program.WaitForBox(Expected.first())) << BoxTexts(Program);
        if (Case.Rows > 0) {
            ASSERT_TRUE(Program.WaitForRows(Case.Rows));
        }
        // Time for a second box, which must not come.
        QThread::msleep(1000);
        QStringList Shown;
        for (const QJsonObject& Box : Program.Boxes())
            if (const QString Text = Box.value(QStringLiteral("text")).toString();
                !Text.contains(QStringLiteral("CD-ROM")))
                Shown << Text;
        EXPECT_EQ(Shown, Expected);
        EXPECT_EQ(HistoryRows(Program).size(), Case.Rows);
        ASSERT_TRUE(Program.Terminate());
    }
}

} // namespace
