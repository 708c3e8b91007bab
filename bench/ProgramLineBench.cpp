// A call as the office gets it on a fibre line: the real VxRelvo16 registered as an extension of
// kamailio (standing for the gateway) on a desktop of its own (Xvfb with openbox), rung by baresip from
// outside, each call from a number of its own. For each call: the milliseconds from the INVITE reaching
// the equipment (its log's clock) to the call's row in RecvHis.DB (the row's own write time) and to the
// incoming-call window painted with the caller (the screen read until it changed and stayed so for
// 300 ms, tests/support/ScreenWatch.h). Then the same program on the IP library's simulated line, each
// call rung with vxcall instead, timed from vxcall's start: the floor under the line's figures.
//   build/bench/ProgramLineBench [CALLS]
// (200 calls each by default, some six minutes; no display needed) prints a markdown table of the
// median and 99th percentile of each. With VX_SCREENSHOT_DIR set, the screen after the first call is kept
// there.
#include "platform/db/TableDays.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScreenWatch.h"
#include "tests/support/SipPeers.h"
#include "tests/support/XDesktop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using namespace sippeers;

// Each call's ring time and number, from the history's own file.
std::map<QString, qint64> RowTimes(const QString& TableFile)
{
    std::map<QString, qint64> Times;
    sqlite3* Db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(TableFile).constData(), &Db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* Rows = nullptr;
        if (sqlite3_prepare_v2(Db, "SELECT SchTel, AxsDateTime FROM RecvHis", -1, &Rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(Rows) == SQLITE_ROW)
                Times[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Rows, 0)))] =
                    DaysToDateTime(sqlite3_column_double(Rows, 1)).toMSecsSinceEpoch();
            sqlite3_finalize(Rows);
        }
    }
    sqlite3_close(Db);
    return Times;
}

qint64 RowCount(const QString& TableFile)
{
    return static_cast<qint64>(RowTimes(TableFile).size());
}

struct TFigures
{
    QList<qint64> ToRow;
    QList<qint64> ToWindow;
};

qint64 Percentile(QList<qint64> Values, int Percent)
{
    if (Values.isEmpty())
        return -1;
    std::sort(Values.begin(), Values.end());
    const qsizetype At = std::min<qsizetype>(Values.size() - 1, (Values.size() * Percent + 99) / 100 - 1);
    return Values[std::max<qsizetype>(At, 0)];
}

QString Number(int Call)
{
    return QStringLiteral("03%1").arg(50000000 + Call, 8, 10, QLatin1Char('0'));
}

// Starts the program on Desktop in the line's settings; false when it did not come up.
bool StartProgram(TProgramHarness& Program, const TXDesktop& Desktop, int Kind, quint16 EquipmentPort)
{
    Desktop.Host(Program);
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("IPPBX"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Adapter"), QString::number(Kind));
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    // The window refilled by the next call saves nothing over the last one's row: its time stays the append's.
    Program.SetSetting(QStringLiteral("RECEIVE HISTORY"), QStringLiteral("AutoAdd"), QStringLiteral("0"));
    const QString Folder = Program.DataHome() + QStringLiteral("Pelmar/VxComm3ip/");
    QDir().mkpath(Folder);
    QFile Ini(Folder + QStringLiteral("VxComm3ip.ini"));
    if (!Ini.open(QIODevice::WriteOnly) || !Ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    Ini.write(
        QStringLiteral("[SIP]\nFrom=201\n[IPPBX]\nHost=127.0.0.1:%1\nTelno=0312340000\n").arg(EquipmentPort).toUtf8());
    Ini.close();
    return Program.Start() && Program.WaitForInstance();
}

// The calls on the fibre line: each baresip rings for three seconds and hangs up by itself.
bool RunLine(TFigures& Figures, const TXDesktop& Desktop, const TScreenWatch& Screen, int Calls)
{
    TSipEquipment Equipment;
    if (const QString Why = Equipment.Start(); !Why.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(Why));
        return false;
    }
    TProgramHarness Program;
    if (!StartProgram(Program, Desktop, 200, Equipment.Port()) ||
        Equipment.WaitForContact(QStringLiteral("201"), TProgramHarness::Patience) < 0) {
        std::printf("failed: the line did not register\n");
        return false;
    }
    std::map<QString, qint64> Painted;
    struct TRinging
    {
        std::unique_ptr<TSipPhone> Phone;
        std::unique_ptr<QProcess> Process;
    };
    std::deque<TRinging> Ringing;
    const QRect Area = Screen.Screen();
    for (int Call = 0; Call < Calls; ++Call) {
        TRinging Next{std::make_unique<TSipPhone>(QStringLiteral("<sip:%1@127.0.0.1>;regint=0").arg(Number(Call))),
                      std::make_unique<QProcess>()};
        qint64 Started = 0;
        const qint64 Ms = Screen.TimeToSettled(Area, [&] {
            Started = QDateTime::currentMSecsSinceEpoch();
            if (!Next.Phone->StartDial(*Next.Process, Equipment.LineUri(), 3))
                std::fprintf(stderr, "call %d: baresip did not start\n", Call);
        });
        if (Ms >= 0)
            Painted[Number(Call)] = Started + Ms;
        // With VX_SCREENSHOT_DIR set, the first call as the desktop showed it.
        if (Call == 0)
            Desktop.Screenshot(QStringLiteral("line-bench-first-call"));
        Ringing.push_back(std::move(Next));
        // Those that rang out are let go; a few ring at once, as in a busy hour.
        while (Ringing.size() > 4 || (!Ringing.empty() && Ringing.front().Process->state() == QProcess::NotRunning)) {
            TSipPhone::Stop(*Ringing.front().Process);
            Ringing.pop_front();
        }
    }
    const QString Table = Program.DataFolder() + QStringLiteral("RecvHis.DB");
    QElapsedTimer Clock;
    Clock.start();
    while (RowCount(Table) < Calls && Clock.elapsed() < 20000)
        QThread::msleep(100);
    const std::map<QString, qint64> Rows = RowTimes(Table);
    static const QRegularExpression Invite(QStringLiteral("vx-invite (\\d+) (\\d+)\\.(\\d+)"));
    for (auto It = Invite.globalMatch(QString::fromLatin1(Equipment.Log())); It.hasNext();) {
        const QRegularExpressionMatch Match = It.next();
        const QString Caller = Match.captured(1);
        const qint64 At = Match.captured(2).toLongLong() * 1000 + Match.captured(3).toLongLong() / 1000;
        if (const auto Row = Rows.find(Caller); Row != Rows.end())
            Figures.ToRow.append(Row->second - At);
        if (const auto Shown = Painted.find(Caller); Shown != Painted.end())
            Figures.ToWindow.append(Shown->second - At);
    }
    std::fprintf(stderr, "line: %zu rows of %d calls, %lld windows timed\n", Rows.size(), Calls,
                 static_cast<long long>(Figures.ToWindow.size()));
    while (!Ringing.empty()) {
        TSipPhone::Stop(*Ringing.front().Process);
        Ringing.pop_front();
    }
    return Program.Terminate();
}

// The same calls on the simulated line, each rung by vxcall: its start stands where the INVITE did.
bool RunSimulated(TFigures& Figures, const TXDesktop& Desktop, const TScreenWatch& Screen, int Calls)
{
    TProgramHarness Program;
    if (!StartProgram(Program, Desktop, 299, 5060)) {
        std::printf("failed: the simulated line did not open\n");
        return false;
    }
    QElapsedTimer Clock;
    Clock.start();
    while (!QFile::exists(Program.SettingsFolder() + QStringLiteral("vxcommip.sock")) &&
           Clock.elapsed() < TProgramHarness::Patience)
        QThread::msleep(50);
    std::map<QString, std::pair<qint64, qint64>> Rang; // number: vxcall's start, the painted window
    const QRect Area = Screen.Screen();
    for (int Call = 0; Call < Calls; ++Call) {
        qint64 Started = 0;
        const qint64 Ms = Screen.TimeToSettled(Area, [&] {
            Started = QDateTime::currentMSecsSinceEpoch();
            if (Program.VxCall({QStringLiteral("--ip"), QStringLiteral("call"), Number(Call)}) != 0)
                std::fprintf(stderr, "call %d: vxcall failed\n", Call);
        });
        Rang[Number(Call)] = {Started, Ms >= 0 ? Started + Ms : -1};
    }
    const QString Table = Program.DataFolder() + QStringLiteral("RecvHis.DB");
    Clock.restart();
    while (RowCount(Table) < Calls && Clock.elapsed() < 20000)
        QThread::msleep(100);
    for (const auto& [Caller, At] : RowTimes(Table)) {
        if (const auto Call = Rang.find(Caller); Call != Rang.end()) {
            Figures.ToRow.append(At - Call->second.first);
            if (Call->second.second >= 0)
                Figures.ToWindow.append(Call->second.second - Call->second.first);
        }
    }
    return Program.Terminate();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    // baresip may crash as it is stopped while a call of its winds down; no core of it is wanted here.
    const rlimit NoCore{0, 0};
    setrlimit(RLIMIT_CORE, &NoCore);
    const int Calls = argc > 1 ? std::clamp(atoi(argv[1]), 1, 10000) : 200;
    for (const QString& Missing : {TXDesktop::Missing(false, false), TSipPhone::Missing()}) {
        if (!Missing.isEmpty()) {
            std::printf("skipped: %s\n", qPrintable(Missing));
            return 0;
        }
    }
    const QString Ready =
        QDir::temp().filePath(QStringLiteral("vx-line-bench-ready-%1").arg(QCoreApplication::applicationPid()));
    TXDesktop Desktop(Ready);
    TScreenWatch Screen(Desktop.Display);
    if (!Desktop.Ready || !Screen.Ready()) {
        std::printf("skipped: the desktop did not start or its screen cannot be read\n");
        return 0;
    }
    TFigures Line;
    TFigures Simulated;
    if (!RunLine(Line, Desktop, Screen, Calls) || !RunSimulated(Simulated, Desktop, Screen, Calls))
        return 1;
    std::printf("| %d calls | to the row, p50 / p99 ms | to the painted window, p50 / p99 ms |\n", Calls);
    std::printf("|---|---:|---:|\n");
    std::printf("| fibre line: baresip's INVITE through kamailio | %lld / %lld | %lld / %lld |\n",
                static_cast<long long>(Percentile(Line.ToRow, 50)), static_cast<long long>(Percentile(Line.ToRow, 99)),
                static_cast<long long>(Percentile(Line.ToWindow, 50)),
                static_cast<long long>(Percentile(Line.ToWindow, 99)));
    std::printf("| simulated line: vxcall | %lld / %lld | %lld / %lld |\n",
                static_cast<long long>(Percentile(Simulated.ToRow, 50)),
                static_cast<long long>(Percentile(Simulated.ToRow, 99)),
                static_cast<long long>(Percentile(Simulated.ToWindow, 50)),
                static_cast<long long>(Percentile(Simulated.ToWindow, 99)));
    std::printf("(%lld and %lld rows, %lld and %lld windows timed)\n", static_cast<long long>(Line.ToRow.size()),
                static_cast<long long>(Simulated.ToRow.size()), static_cast<long long>(Line.ToWindow.size()),
                static_cast<long long>(Simulated.ToWindow.size()));
    return 0;
}
