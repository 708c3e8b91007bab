#include "main/start/ProgramStart.h"

#include "main/common/CommonSys.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ProgramHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ProgramStartTest, SecondStartSaysTheProgramRunsAndEnds)
{
    TProgramHarness Program;
    ASSERT_TRUE(Program.Start());
    ASSERT_TRUE(Program.WaitForInstance());

    const QString SecondLog = Program.TempPath(QStringLiteral("second.jsonl"));
    EXPECT_EQ(Program.RunAnotherCopy(SecondLog), 0);
    const QList<QJsonObject> Boxes = ReadJsonLines(SecondLog);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0].value(QStringLiteral("text")).toString(),
              QStringLiteral("既に「Tolvane１６」は起動しています  "));
    EXPECT_EQ(Boxes[0].value(QStringLiteral("caption")).toString(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Boxes[0].value(QStringLiteral("icon")).toString(), QStringLiteral("Information"));

    // The first copy runs on.
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
}

// The utility looks whether the main program runs before its work; a start in that moment must not
// take the look for a running copy and end.
TEST(ProgramStartTest, AStartWhileAnotherProgramLooksWhetherItRunsGoesThrough)
{
    for (int Start = 0; Start < 3; ++Start) {
        SCOPED_TRACE(Start);
        TProgramHarness Program;
        Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Adapter"), QStringLiteral("0"));
        const TProgramRuntimeFolder Runtime(Program);
        std::atomic<bool> Stop{false};
        std::atomic<int> SawItRun{0};
        std::thread Looker([&] {
            while (!Stop)
                if (IsProgramRunning(MAIN_INSTANCE_NAME))
                    ++SawItRun;
        });
        const bool Started = Program.Start();
        const bool Up = Started && Program.WaitForWindow(QStringLiteral("MainForm"));
        Stop = true;
        Looker.join();
        ASSERT_TRUE(Started);
        EXPECT_TRUE(Up);
        EXPECT_EQ(Program.Process().state(), QProcess::Running);
        EXPECT_GT(SawItRun, 0);
        for (const QJsonObject& Box : Program.Boxes()) {
            EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("既に")));
        }
    }
}

// A runtime folder that is missing or read-only leaves the lock in the temporary folder (one of the
// test's own): the program starts, and a second start still finds it running.
TEST(ProgramStartTest, UnusableRuntimeFolderFallsBackToTheTemporaryFolder)
{
    for (const char* Kind : {"missing", "read-only"}) {
        SCOPED_TRACE(Kind);
        TProgramHarness Program;
        const QString RuntimeDir = Program.TempPath(QStringLiteral("unusable-run"));
        const QString TempDir = Program.TempPath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(TempDir));
        if (QByteArray(Kind) == "read-only") {
            ASSERT_TRUE(QDir().mkpath(RuntimeDir));
            QFile::setPermissions(RuntimeDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        Program.Environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
        Program.Environment().insert(QStringLiteral("TMPDIR"), TempDir);
        Program.WithoutPermissionOverride();
        ASSERT_TRUE(Program.StartAndWaitForLine());
        for (const QJsonObject& Box : Program.Boxes()) {
            EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("既に")));
        }

        const QString SecondLog = Program.TempPath(QStringLiteral("second.jsonl"));
        (void)Program.RunAnotherCopy(SecondLog);
        const QList<QJsonObject> Boxes = ReadJsonLines(SecondLog);
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0].value(QStringLiteral("text")).toString(),
                  QStringLiteral("既に「Tolvane１６」は起動しています  "));
        EXPECT_EQ(Program.Process().state(), QProcess::Running);
    }
}

// Ended by the desktop (SIGTERM at log-out), the program closes as at the end of a session: it
// saves its settings and its menu window's place and exits normally. A settings file deleted while it
// ran is written whole, with every value it held, so that the next start asks nothing.
TEST(ProgramStartTest, TerminationSignalEndsTheProgramAndSavesItsSettings)
{
    for (const bool Deleted : {false, true}) {
        SCOPED_TRACE(Deleted ? "the file deleted while the program runs" : "the file as it was");
        TProgramHarness Program;
        // No adapter: the start-up goes through without a line.
        Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Adapter"), QStringLiteral("0"));
        const QString FileName = Program.SettingsFolder() + QStringLiteral("VxRelvo16.ini");
        const TMemIniFile Before(FileName);
        ASSERT_TRUE(Program.Start());
        // The lock is taken before the program listens for the signal: wait for the menu window, so that
        // the signal meets a program that is up, however slow the build.
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        if (Deleted) {
            ASSERT_TRUE(QFile::remove(FileName));
        }
        ASSERT_TRUE(Program.Terminate());
        EXPECT_EQ(Program.ExitCode(), 0);

        QFile Ini(FileName);
        ASSERT_TRUE(Ini.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(Ini.readAll());
        EXPECT_TRUE(Text.contains(QStringLiteral("[MENU VIEW]\nLeft="))) << Text.toStdString();
        // Only the drive scan's note: nothing asked on the way out.
        for (const QJsonObject& Box : Program.Boxes())
            EXPECT_NE(Box.value(QStringLiteral("buttons")).toArray().size(), 2)
                << Box.value(QStringLiteral("text")).toString().toStdString();
        // The sections the program only reads hold their defaults here, which it leaves out of a file it makes.
        const TMemIniFile After(FileName);
        for (const QString& Section : Before.ReadSections()) {
            if (Section == QStringLiteral("UPDATE PARAMETER") || Section == QStringLiteral("HIDDEN PARAMETER"))
                continue;
            for (const QString& Key : Before.ReadSection(Section))
                EXPECT_EQ(After.ReadString(Section, Key, QStringLiteral("<none>")), Before.ReadString(Section, Key, {}))
                    << Section.toStdString() << "/" << Key.toStdString();
        }

        QFile::remove(Program.WindowLogFile());
        ASSERT_TRUE(Program.Start());
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        EXPECT_EQ(Program.WindowFills(QStringLiteral("Environment")).size(), 0) << "the settings were asked again";
        ASSERT_TRUE(Program.Terminate());
    }
}

// A user's first start, and a start after the adapter's library was replaced: the settings are asked at
// that start only; the next two go straight to the tray with nothing asked. The ring that the settings
// offer is there to be ticked, and rings on every call.
TEST(ProgramStartTest, TheSettingsAreAskedOnce)
{
    const QString DriveNote = QString::fromUtf16(u"使用可能な CD-ROM ドライブが検出できませんでした  \r\n"
                                                 u"CD-ROM を使用した検索は利用できません  ");
    for (const bool FirstStart : {true, false}) {
        SCOPED_TRACE(FirstStart ? "no settings file" : "a replaced library");
        TProgramHarness Program;
        QString Note = QString::fromUtf16(u"VxComm3.soが差し替えられました  \r\n環境設定に入ります  ");
        if (FirstStart) {
            ASSERT_TRUE(QFile::remove(Program.SettingsFolder() + QStringLiteral("VxRelvo16.ini")));
            Note = QString::fromUtf16(u"動作環境を設定するため環境設定に入ります　");
            Program.AnswerDialog(QStringLiteral("InfoDialog"),
                                 {{QStringLiteral("ckbInfo"), false}, {QStringLiteral("ckbUpdate"), false}},
                                 QStringLiteral("btnOK"));
            Program.AnswerDialog(
                QStringLiteral("Environment"),
                {{QStringLiteral("chkRingSound"), true},
                 {QStringLiteral("edtDataPath"), Program.DataFolder()},
                 {QStringLiteral("cbxnmlAdapter"), QStringLiteral("シミュレーション（履歴・発信対応）")},
                 {QStringLiteral("cbxPort"), QStringLiteral("USB")}},
                QStringLiteral("btnSet"));
            Program.AnswerDialog(QStringLiteral("RegistDialog"), {}, QStringLiteral("btnRegistered"));
        } else {
            Program.SetSetting(QStringLiteral("VERSION"), QStringLiteral("DLL"), QStringLiteral("1"));
            Program.AnswerDialog(QStringLiteral("Environment"), {}, QStringLiteral("btnSet"));
        }

        for (int Start = 1; Start <= 3; ++Start) {
            SCOPED_TRACE(Start);
            QFile::remove(Program.BoxLogFile());
            QFile::remove(Program.WindowLogFile());
            ASSERT_TRUE(Program.StartAndWaitForLine());
            // The registration prompt is answered before a call's window can open over it.
            QElapsedTimer Clock;
            Clock.start();
            while (Program.Setting(QStringLiteral("BASE"), QStringLiteral("Register")) != QStringLiteral("1") &&
                   Clock.elapsed() < TProgramHarness::Patience)
                QThread::msleep(50);
            // The first call may overtake the deferred steps of the start, the second cannot: whatever they
            // ask is logged by the time it is written.
            for (int Call = 1; Call <= 2; ++Call) {
                ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
                ASSERT_TRUE(Program.WaitForRows(2 * (Start - 1) + Call));
            }
            QStringList Asked;
            for (const QJsonObject& Box : Program.Boxes())
                if (Box.value(QStringLiteral("text")).toString() != DriveNote)
                    Asked << Box.value(QStringLiteral("text")).toString();
            for (const char* Window : {"InfoDialog", "Environment", "RegistDialog"})
                if (!Program.WindowFills(QLatin1String(Window)).isEmpty())
                    Asked << QLatin1String(Window);
            // The ring ticked with the file offered is found, read and played without a word.
            const QStringList FirstAsked = FirstStart ? QStringList{Note, "InfoDialog", "Environment", "RegistDialog"}
                                                      : QStringList{Note, "Environment"};
            EXPECT_EQ(Asked, Start == 1 ? FirstAsked : QStringList());
            ASSERT_TRUE(Program.Terminate());
        }
        EXPECT_EQ(Program.Setting(QStringLiteral("OPERATION"), QStringLiteral("RingSound")),
                  FirstStart ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

} // namespace
