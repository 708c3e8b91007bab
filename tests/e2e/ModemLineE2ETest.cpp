// The running program on a caller-ID modem (the serial adapter on COM1, its port a pty of the modem
// emulator named in VxComm3.ini): each call the modem shows becomes one row of RecvHis.DB, stamped
// with the time it rang, and pops up "着信照会" with the caller. A modem pulled out and put back rings
// on; a port another program holds is refused at the start with the program's own box.
#include "platform/db/TableDays.h"
#include "tests/support/ModemEmulator.h"
#include "tests/support/ProgramHarness.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString PortBusyBox =
    QStringLiteral("通信ポートがオープンできません  \r\nCOM1が別のアプリケーションで使用されている可能性があります"
                   "  \r\n再設定のため環境設定に入ります  ");
const QString DeviceErrorTail = QStringLiteral(
    "\r\n\r\nこのままでは正常に動作しない可能性があります  \r\nTolvaneを終了後、コンピューターを再起動してください  ");

struct TModemCase
{
    const char* Name;
    TModemEmulator::TDialect Dialect;
    TModemEmulator::TCaller Caller;
    // The row's SchTel and Tel, and the number the incoming-call window shows.
    QString SchTel;
    QString Tel;
    QString Shown;
    bool PulledOutFirst = false;
    bool PortHeld = false;
    // The port's node closed to the user until the test opens it: the line comes up by itself.
    bool NotPermittedFirst = false;
    // The dialling modem (its port "TAPI制御"): the caller is rung back from the incoming-call window.
    bool DialsBack = false;
};

const TModemCase ModemCases[] = {
    {"NumberWithName",
     {},
     {.Number = "0312345678", .Name = "TANAKA ICHIRO"},
     "0312345678",
     "03-1234-5678",
     "03-1234-5678"},
    {"NumberWithoutNameOnTheSecondDialect",
     {.CallerId = "AT#CID=1"},
     {.Number = "0698765432"},
     "0698765432",
     "06-9876-5432",
     "06-9876-5432"},
    {"WithheldOnTheThirdDialectAfterALostReset", {.CallerId = "AT%CCID=1", .Deaf = 1}, {.Number = "P"}, "P", "P", ""},
    {"OutOfArea", {}, {.Number = "O", .Name = "O"}, "O", "O", ""},
    {"PublicPhone", {}, {.Number = "C"}, "C", "C", ""},
    {"ServiceConflict", {}, {.Number = "S"}, "S", "S", ""},
    {"PulledOutAndPutBack",
     {},
     {.Number = "0311112222", .Name = "SATO"},
     "0311112222",
     "03-1111-2222",
     "03-1111-2222",
     true},
    {"PortHeldByAnotherProgram", {}, {.Number = "0312345678"}, "", "", "", false, true},
    {"PortNotPermittedThenPermitted",
     {},
     {.Number = "0455556666"},
     "0455556666",
     "045-555-6666",
     "045-555-6666",
     false,
     false,
     true},
    {"DialsTheCallerBack",
     {},
     {.Number = "0312345678"},
     "0312345678",
     "03-1234-5678",
     "03-1234-5678",
     false,
     false,
     false,
     true},
};

void PrintTo(const TModemCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ModemLineE2ETest : public ::testing::TestWithParam<TModemCase>
{
};

// Whether another program could take the port now.
bool PortFree(const QString& Path)
{
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool Free = Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
    if (Fd >= 0)
        ::close(Fd);
    return Free;
}

bool WaitUntil(const std::function<bool()>& Condition)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Condition() && Clock.elapsed() < TProgramHarness::Patience)
        QThread::msleep(50);
    return Condition();
}

// The boxes of faults: a start on a machine without a CD drive says so in a box of its own.
QStringList FaultBoxes(const TProgramHarness& Program)
{
    QStringList Texts;
    for (const QJsonObject& Box : Program.Boxes()) {
        if (Box.value(QStringLiteral("icon")).toString() == QStringLiteral("Stop"))
            Texts << Box.value(QStringLiteral("text")).toString();
    }
    return Texts;
}

QString AllBoxes(const TProgramHarness& Program)
{
    QStringList Texts;
    for (const QJsonObject& Box : Program.Boxes())
        Texts << Box.value(QStringLiteral("text")).toString();
    return Texts.join(u'|');
}

QString Field(const QJsonObject& Fill, const char* Name)
{
    return Fill.value(QStringLiteral("fields")).toObject().value(QLatin1String(Name)).toString();
}

void WriteLibrarySettings(const TProgramHarness& Program, const QString& Device)
{
    const QString Folder = Program.DataHome() + QStringLiteral("Pelmar/VxComm3/");
    ASSERT_TRUE(QDir().mkpath(Folder));
    QFile Ini(Folder + QStringLiteral("VxComm3.ini"));
    ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
    Ini.write("[MODEM]\nDevice=" + QFile::encodeName(Device) + "\nSpeed=9600\n");
}

TEST_P(ModemLineE2ETest, EachCallTheModemShowsIsOneRowAndPopsUp)
{
    const TModemCase& Case = GetParam();
    if (const QString Why = TModemEmulator::Missing(); !Why.isEmpty())
        GTEST_SKIP() << Why.toStdString();
    TProgramHarness Program;
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Adapter"),
                       Case.DialsBack ? QStringLiteral("5") : QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Port"),
                       Case.DialsBack ? QStringLiteral("TAPI制御") : QStringLiteral("COM1"));
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    TModemEmulator Modem(Program.TempPath(QStringLiteral("modem/")), Case.Dialect);
    ASSERT_TRUE(Modem.PlugIn());
    WriteLibrarySettings(Program, Modem.LinePath());

    if (Case.PortHeld) {
        const int Held = ::open(QFile::encodeName(Modem.LinePath()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(Held, 0);
        ASSERT_EQ(::flock(Held, LOCK_EX | LOCK_NB), 0);
        ASSERT_TRUE(Program.Start());
        EXPECT_TRUE(Program.WaitForBox(PortBusyBox)) << AllBoxes(Program).toStdString();
        // The program never had the port: the modem heard nothing, and a ring reaches nobody.
        Modem.Ring(Case.Caller);
        QThread::msleep(500);
        EXPECT_TRUE(Modem.Commands().empty());
        EXPECT_FALSE(QFile::exists(Program.DataFolder() + QStringLiteral("RecvHis.DB")) &&
                     Program.Rows(QStringLiteral("SELECT count(*) FROM RecvHis")) != QStringList{QStringLiteral("0")});
        ::close(Held);
        return;
    }

    const QByteArray Node = QFile::encodeName(QFileInfo(Modem.LinePath()).canonicalFilePath());
    if (Case.NotPermittedFirst) {
        ASSERT_EQ(::chmod(Node.constData(), 0), 0);
        Program.WithoutPermissionOverride();
    }
    ASSERT_TRUE(Program.Start());
    if (Case.NotPermittedFirst) {
        const QString Denied = QStringLiteral("2\r\n「") + Modem.LinePath() +
                               QStringLiteral("」を開く権限がありません  \r\nこのユーザーを dialout グループに追加し、"
                                              "ログインし直してください  ") +
                               DeviceErrorTail;
        EXPECT_TRUE(Program.WaitForBox(Denied)) << AllBoxes(Program).toStdString();
        ASSERT_EQ(::chmod(Node.constData(), 0600), 0);
        ASSERT_TRUE(Modem.WaitForCommand(Case.Dialect.CallerId)) << "the line did not open once it could";
        EXPECT_EQ(FaultBoxes(Program), QStringList{Denied});
    }
    ASSERT_TRUE(Modem.WaitForCommand(Case.Dialect.CallerId)) << "caller ID was never switched on";
    if (Case.PulledOutFirst) {
        Modem.PullOut();
        const QString Lost = QStringLiteral("2\r\n「") + Modem.LinePath() +
                             QStringLiteral("」との接続が切れました  \r\nモデムがつながると自動的に再接続します  ") +
                             DeviceErrorTail;
        EXPECT_TRUE(Program.WaitForBox(Lost)) << AllBoxes(Program).toStdString();
        // Out for a few of the library's tries, which tell nothing more.
        QThread::msleep(3500);
        ASSERT_TRUE(Modem.PlugIn());
        ASSERT_TRUE(Modem.WaitForCommand(Case.Dialect.CallerId, 2)) << "caller ID was not switched on again";
        EXPECT_EQ(FaultBoxes(Program), QStringList{Lost});
    }

    const double Before = DateTimeToDays(QDateTime::currentDateTime().addMSecs(-1000));
    Modem.Ring(Case.Caller);
    ASSERT_TRUE(Program.WaitForRows(1)) << "no call came through";
    // The block the modem repeated on each ring is one call.
    QThread::msleep(500);
    const double After = DateTimeToDays(QDateTime::currentDateTime().addMSecs(1000));
    const QStringList Rows = Program.Rows(QStringLiteral("SELECT SchTel, Tel, RecvDateTime FROM RecvHis"));
    ASSERT_EQ(Rows.size(), 1) << Rows.join(u'\n').toStdString();
    const QStringList Row = Rows[0].split(u'|');
    ASSERT_EQ(Row.size(), 3);
    EXPECT_EQ(Row[0], Case.SchTel);
    EXPECT_EQ(Row[1], Case.Tel);
    const double Rang = Row[2].toDouble();
    EXPECT_GE(Rang, Before);
    EXPECT_LE(Rang, After);

    ASSERT_TRUE(WaitUntil([&] { return !Program.WindowFills(QStringLiteral("ReceiveView")).isEmpty(); }))
        << "the incoming-call window did not pop up";
    const QJsonObject Fill = Program.WindowFills(QStringLiteral("ReceiveView")).first();
    EXPECT_EQ(Fill.value(QStringLiteral("title")).toString(), QStringLiteral("着信照会"));
    EXPECT_EQ(Field(Fill, "edtTel1"), Case.Shown);
    const QDateTime RangAt = DaysToDateTime(Rang);
    EXPECT_EQ(Field(Fill, "pnlDate"), RangAt.toString(QStringLiteral("yyyy年 MM月 dd日")));
    EXPECT_EQ(Field(Fill, "pnlTime"), RangAt.toString(QStringLiteral("hh時 mm分 ss秒")));
    if (!Case.PulledOutFirst && !Case.NotPermittedFirst) {
        EXPECT_EQ(FaultBoxes(Program), QStringList());
    }
    if (Case.DialsBack) {
        // 発信 in the window, then in the dialog; the question "…に電話をかけます" is answered with its
        // default, Yes.
        Program.AnswerDialog(QStringLiteral("ReceiveView"), {}, QStringLiteral("bbtnDial"));
        Program.AnswerDialog(QStringLiteral("CallsTelephone"), {}, QStringLiteral("btnDial"));
        EXPECT_TRUE(Modem.WaitForCommand("ATDT0312345678;")) << "the modem was not asked to dial";
        EXPECT_TRUE(Modem.WaitForCommand("ATH")) << "the modem did not let the line go to the handset";
        Program.AnswerDialog(QStringLiteral("CallsTelephone"), {}, QStringLiteral("btnCancel"));
    }
    // The program held the port for itself, and lets it go when it ends.
    EXPECT_FALSE(PortFree(Modem.LinePath()));
    ASSERT_TRUE(Program.Terminate());
    EXPECT_EQ(Program.ExitCode(), 0);
    EXPECT_TRUE(PortFree(Modem.LinePath()));
}

INSTANTIATE_TEST_SUITE_P(Modems, ModemLineE2ETest, ::testing::ValuesIn(ModemCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
