/*
 * Runs the update check against a local HTTPS test server whose answers are set per request path,
 * with message boxes answered by script and recorded. Answer builds the check response from file
 * entries, and ServeManifest publishes a signed manifest over the answers already set, so each
 * test sets the check answer and any downloads before calling it. The tests cover the by-hand
 * check, the silent start-up check, the prompt's list of files, a download that is given up, an
 * updater that cannot put files in place, and the hand-over file left behind for the next start.
 * Every by-hand run returns false and leaves the dialog it ran over enabled.
 */
#include "main/update/UpdCheck.h"

#include "tests/support/ScriptedBoxes.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/UpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Count is written as given, so it can disagree with the files listed: the refused case lists one
// file under a count of 2.
QByteArray Answer(const QByteArray& Files, int Count)
{
    return "<?xml version=\"1.0\"?>\n<update><app>VxRelvo16</app><count>" + QByteArray::number(Count) +
           "</count><dlpath>/dl/</dlpath>" + Files + "</update>";
}

// The size of 5 matches the five-byte body "12345" served later for this file, and the restart
// flag gives the prompt its restart notice.
const QByteArray NewFile = "<file><name>new.dat</name><size>5</size><datetime>2026/01/01 00:00:00</datetime>"
                           "<dlfile>new.dl</dlfile><dlparam>new</dlparam><restart>1</restart></file>";
// Carries a version in place of the restart flag, so the prompt names it by version rather than by
// time.
const QByteArray VersionedFile = "<file><name>VxComm3.so</name><size>5</size><datetime>2026/01/01 00:00:00</datetime>"
                                 "<dlfile>c.dl</dlfile><dlparam>c</dlparam><version>2.0.1.0</version></file>";

} // namespace

TEST(UpdCheckTest, ByHandReportsEveryOutcome)
{
    const TTestUpdateTrust Trust;
    QTemporaryDir Dir;
    const QString Program = Dir.path() + QStringLiteral("/program/");
    const QString Settings = Dir.path() + QStringLiteral("/settings/");
    QDir().mkpath(Program);
    QWidget Dialog;
    TTestServer Server(TTestServer::TTransport::Https);
    const TUpdateParameters Parameters{Server.Domain()};
    // The manifest names the file, the server does not have it.

    const struct
    {
        const char* What;
        QByteArray Body;
        QByteArray Answers;
        QStringList Starts;                   // the beginning of each box's text
        // Every case is signed with the default key except the last, which is signed with "other"
        // and ends in the box saying the manifest could not be confirmed.
        QString Key = QStringLiteral("test"); // of the manifest
    } Cases[] = {
        {"nothing newer", Answer("", 0), {}, {"最新のプログラムを使用しています  "}},
        {"refused answer",
         Answer(NewFile, 2),
         {},
         {"アップデートの確認がおこなえません  \r\n\r\nアップデート情報を確認できませんでした  (1000)  "}},
        {"declined", Answer(NewFile, 1), "No", {"最新のアップデートが見つかりました  "}},
        {"download fails",
         Answer(NewFile, 1),
         "Yes",
         {"最新のアップデートが見つかりました  ", "アップデートファイルがダウンロードできませんでした  "}},
        {"a manifest not the maker's",
         Answer(NewFile, 1),
         {},
         {"アップデート情報が正規のものであることを確認できませんでした  \r\nアップデートを中止しました  "},
         QStringLiteral("other")},
    };
    for (const auto& Case : Cases) {
        TScriptedBoxes Boxes(Case.Answers);
        // The manifest is rebuilt after the check answer changes, so that each case's manifest
        // covers that case's body.
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Case.Body};
        ServeManifest(Server.Answers, TestManifestFor(Server.Answers), Case.Key);
        EXPECT_FALSE(RunUpdateCheckByHand(&Dialog, Parameters, Program, Settings)) << Case.What;
        const QStringList Texts = Boxes.Texts();
        // Only the start of each box is compared, and the number of boxes must match exactly, so
        // an extra or missing box fails the case.
        ASSERT_EQ(Texts.size(), Case.Starts.size()) << Case.What;
        for (qsizetype I = 0; I < Case.Starts.size(); ++I) {
            EXPECT_TRUE(Texts[I].startsWith(Case.Starts[I])) << Case.What << ": " << qPrintable(Texts[I]);
        }
        EXPECT_TRUE(Dialog.isEnabled()) << Case.What;
    }

    TScriptedBoxes Boxes;
    // Nothing answers on port 1 of the local host, so the connection fails and the whole advice
    // text is compared.
    EXPECT_FALSE(RunUpdateCheckByHand(&Dialog, {QStringLiteral("127.0.0.1:1")}, Program, Settings));
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(Boxes.Texts()[0],
              QStringLiteral("アップデートの確認がおこなえません  \r\n\r\n接続できませんでした  (1503)  \r\n\r\n"
                             "次の内容を確認をしてみてください  \r\n・インターネットに接続できる状態か  \r\n"
                             "・セキュリティソフトなどで接続の制限をかけていないか  "));
}

TEST(UpdCheckTest, StartUpStaysSilentUntilAnUpdateIsFound)
{
    const TTestUpdateTrust Trust;
    QTemporaryDir Dir;
    QWidget MainWindow;
    TTestServer Server(TTestServer::TTransport::Https);
    TScriptedBoxes Boxes;
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Answer(NewFile, 2)};
    // Neither a refused answer nor an unreachable host shows anything at start-up.
    EXPECT_FALSE(RunStartupUpdateCheck(&MainWindow, {Server.Domain()}, Dir.path() + "/p/", Dir.path() + "/s/"));
    EXPECT_FALSE(
        RunStartupUpdateCheck(&MainWindow, {QStringLiteral("127.0.0.1:1")}, Dir.path() + "/p/", Dir.path() + "/s/"));
    EXPECT_TRUE(Boxes.Texts().isEmpty());

    // Unanswered, the question declines: its default is いいえ.
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Answer(NewFile + VersionedFile, 2)};
    ServeManifest(Server.Answers);
    EXPECT_FALSE(RunStartupUpdateCheck(&MainWindow, {Server.Domain()}, Dir.path() + "/p/", Dir.path() + "/s/"));
    const QList<QJsonObject> Shown = Boxes.Boxes();
    ASSERT_EQ(Shown.size(), 1);
    const QString Head = QStringLiteral(
        "最新のアップデートが見つかりました  \r\nこのアップデートを適用してもよろしいですか？  \r\n\r\n");
    const QString What = QStringLiteral("更新されるファイル：  \r\n　new.dat　2026/01/01 00:00:00  \r\n"
                                        "　VxComm3.so　バージョン 2.0.1.0  \r\n配布元：") +
                         Server.Domain() + QStringLiteral("  \r\n\r\n");
    // This notice appears because new.dat asks for a restart.
    const QString Restart = QStringLiteral("※自動的にアプリケーションが再起動されます  \r\n\r\n"
                                           "※ユーティリティや起動時パスワード設定ツールは \r\n"
                                           "　あらかじめ終了しておいてください \r\n\r\n");
    EXPECT_EQ(Shown[0].value("text").toString(), Head + What + Restart);
    EXPECT_EQ(Shown[0].value("caption").toString(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Shown[0].value("buttons").toVariant().toStringList(), (QStringList{"Yes", "No"}));
    EXPECT_EQ(Shown[0].value("default").toString(), QStringLiteral("No"));
    // Only paths under /check/ were requested, so the declined update downloaded nothing, which
    // the missing new.dl also shows.
    EXPECT_EQ(Server.Requested.filter(QStringLiteral("/check/")), Server.Requested)
        << "declined, nothing but the answer and the manifest was fetched";
    EXPECT_FALSE(QFileInfo::exists(Dir.path() + "/s/update/new.dl"));
}

TEST(UpdCheckTest, ThePromptNamesTheFilesAndTheHost)
{
    QList<TUpdateFileInfo> Files;
    // Twelve files with the same time: f1 has a folder path, f2 has a version, and f3 needs no
    // update.
    for (int I = 1; I <= 12; ++I) {
        TUpdateFileInfo File;
        File.Name = QStringLiteral("f%1.dat").arg(I);
        File.Path = I == 1 ? QStringLiteral("Dic/") : QString();
        File.Version = I == 2 ? QStringLiteral("1.2.3.4") : QString();
        File.DateTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        File.NeedsUpdate = I != 3;
        Files << File;
    }
    const QString Text = UpdatePromptText(false, Files, QStringLiteral("update.example.jp"));
    EXPECT_TRUE(Text.contains(QStringLiteral("\r\n\r\n更新されるファイル：  \r\n　Dic/f1.dat　2026/03/04 05:06:07  \r\n"
                                             "　f2.dat　バージョン 1.2.3.4  \r\n　f4.dat　")))
        << qPrintable(Text) << ": the files to update only, each with its version or else its time";
    // Counting the files that need updating, f1, f2 and f4 to f11 make ten named lines, and f12 is
    // counted as one more. Passing false leaves out the restart notice.
    EXPECT_TRUE(Text.endsWith(QStringLiteral("　f11.dat　2026/03/04 05:06:07  \r\n　ほか 1 ファイル  \r\n"
                                             "配布元：update.example.jp  \r\n\r\n")))
        << qPrintable(Text) << ": ten files are named, the rest counted, and nothing speaks of another system";
    EXPECT_FALSE(Text.contains(QStringLiteral("f12.dat")));
    EXPECT_FALSE(Text.contains(QStringLiteral("自動的に")));
}

// What each failure of the download tells the user over the settings dialog; nothing is kept.
TEST(UpdCheckTest, ByHandTellsWhyADownloadWasGivenUp)
{
    const TTestUpdateTrust Trust;
    QTemporaryDir Dir;
    const QString Program = Dir.path() + QStringLiteral("/program/");
    const QString Settings = Dir.path() + QStringLiteral("/settings/");
    QDir().mkpath(Program);
    QWidget Dialog;
    // A size of 2000000000 bytes is about 1907.35 MB in 1048576-byte units, shown as 1908 MB, far
    // over the 200 MB limit.
    const QByteArray Big = "<file><name>big.dat</name><size>2000000000</size><datetime>2026/01/01 00:00:00</datetime>"
                           "<dlfile>big.dl</dlfile><dlparam>big</dlparam></file>";
    const struct
    {
        const char* What;
        QByteArray Files;
        int Count;
        QByteArray FileBody;
        QString Key;
        QString Text;
        QString Icon;
    } Cases[] = {
        {"a file changed after the manifest was signed", NewFile, 1, "12346", QStringLiteral("test"),
         QStringLiteral("ダウンロードしたアップデートファイルが正規のものであることを確認できませんでした  \r\n"
                        "ファイルを削除し、アップデートを中止しました  \r\n\r\n"
                        "PelmarcoのWebサイトから直接ダウンロードしてください  "),
         QStringLiteral("Stop")},
        {"one file of 2 GB", Big, 1, "12345", QStringLiteral("test"),
         QStringLiteral("アップデートファイルの合計サイズ（1908 MB）が上限の 200 MB を超えているため  \r\n"
                        "アップデートを中止しました  "),
         QStringLiteral("Warning")},
    };
    for (const auto& Case : Cases) {
        TTestServer Server(TTestServer::TTransport::Https);
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Answer(Case.Files, Case.Count)};
        // The manifest is built while the download path serves "12345", so it signs that body.
        // Swapping in Case.FileBody afterwards makes "12346" differ from what was signed.
        Server.Answers[QStringLiteral("/dl/new/")] = {200, "12345"};
        ServeManifest(Server.Answers, TestManifestFor(Server.Answers), Case.Key);
        Server.Answers[QStringLiteral("/dl/new/")] = {200, Case.FileBody};
        TScriptedBoxes Boxes("Yes");
        EXPECT_FALSE(RunUpdateCheckByHand(&Dialog, {Server.Domain()}, Program, Settings)) << Case.What;
        const QList<QJsonObject> Shown = Boxes.Boxes();
        ASSERT_EQ(Shown.size(), 2) << Case.What;
        EXPECT_EQ(Shown[1].value("text").toString(), Case.Text) << Case.What;
        EXPECT_EQ(Shown[1].value("icon").toString(), Case.Icon) << Case.What;
        // The update folder holds no file after either failure.
        EXPECT_EQ(QDir(Settings + QStringLiteral("update/")).entryList(QDir::Files), QStringList{}) << Case.What;
        EXPECT_TRUE(Dialog.isEnabled()) << Case.What;
    }

    // A build without the maker's key says so once, instead of asking and then refusing what it fetched.
    TUpdateTrust Keyless = TestUpdateTrust();
    Keyless.PublicKey.clear();
    const TTestUpdateTrust NoKey(Keyless);
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Answer(NewFile, 1)};
    TScriptedBoxes Boxes("Yes");
    EXPECT_FALSE(RunUpdateCheckByHand(&Dialog, {Server.Domain()}, Program, Settings));
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(
        Boxes.Texts()[0].startsWith(QStringLiteral("このプログラムにはアップデートファイルを確認するための鍵")));
    // Only the check was requested: the manifest and the files were never fetched.
    EXPECT_EQ(Server.Requested, QStringList{QStringLiteral("/check/vxrelvo16/")});
}

// An updater that could not put the files in place is told as such, not as one that did not start: the
// user reads that every file is as it was.
TEST(UpdCheckTest, ByHandTellsThatTheFilesCouldNotBePutInPlace)
{
    const TTestUpdateTrust Trust;
    QTemporaryDir Dir;
    const QString Program = Dir.path() + QStringLiteral("/program/");
    const QString Settings = Dir.path() + QStringLiteral("/settings/");
    // The new file's place is taken by a folder, so the updater cannot move it there.
    QDir().mkpath(Program + QStringLiteral("new.dat"));
    // The built updater program is served from /app/ so that it really runs and fails to move the
    // file.
    QFile Updater(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_TRUE(Updater.open(QIODevice::ReadOnly));
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
        200, Answer(QByteArray(NewFile).replace("<restart>1</restart>", ""), 1)};
    Server.Answers[QStringLiteral("/dl/new/")] = {200, "12345"};
    Server.Answers[QStringLiteral("/app/")] = {200, Updater.readAll()};
    ServeManifest(Server.Answers);
    QWidget Dialog;
    TScriptedBoxes Boxes("Yes");
    EXPECT_FALSE(RunUpdateCheckByHand(&Dialog, {Server.Domain()}, Program, Settings));
    const QStringList Texts = Boxes.Texts();
    ASSERT_EQ(Texts.size(), 2) << qPrintable(Texts.join(QLatin1Char('\n')));
    EXPECT_EQ(Texts[1],
              QStringLiteral("アップデートファイルを所定の場所に移動できなかったため  \r\n"
                             "アップデートを中止しました  \r\nファイルはアップデート前の状態のままです  \r\n\r\n"
                             "PelmarcoのWebサイトから直接ダウンロードしてください  "));
    // The folder is still in place, matching the text saying the files are as they were.
    EXPECT_TRUE(QFileInfo(Program + QStringLiteral("new.dat")).isDir());
    EXPECT_TRUE(Dialog.isEnabled());
}

// An updater that ran while the program was closed for it and could not put the files in place leaves
// its hand-over file marked undone: the next start tells it once. An updater the program waited for
// was told of at once, and one that finished has nothing to tell.
TEST(UpdCheckTest, AnUpdateLeftUndoneWhileTheProgramWasClosedIsToldOnceAtTheNextStart)
{
    const struct
    {
        const char* What;
        // Done says whether the files were moved and Run whether the program was restarted by the
        // updater.
        QByteArray App; // the [APP] section as the updater left it
        int Boxes;
    } Cases[] = {
        {"restarted, not moved", "Done=0\nName=x\nRun=1\n", 1},
        {"waited for, not moved", "Done=0\nName=x\nRun=0\n", 0},
        {"restarted, moved", "Done=1\nName=x\nRun=1\n", 0},
    };
    for (const auto& Case : Cases) {
        QTemporaryDir Dir;
        const QString Settings = Dir.path() + QStringLiteral("/");
        QDir().mkpath(Settings + QStringLiteral("update"));
        QFile Info(Settings + QStringLiteral("update/updateinfo.dat"));
        ASSERT_TRUE(Info.open(QIODevice::WriteOnly));
        // The file entry is left undone in every case; the outcome depends only on the [APP]
        // section.
        Info.write("[APP]\n" + Case.App + "[FILE1]\nName=a.dat\nDone=0\n");
        Info.close();
        QWidget MainWindow;
        TScriptedBoxes Boxes;
        // Called twice on the same folder, so one box in total shows that the report is given only
        // once.
        ReportUnfinishedUpdate(&MainWindow, Settings);
        ReportUnfinishedUpdate(&MainWindow, Settings);
        ASSERT_EQ(Boxes.Texts().size(), Case.Boxes) << Case.What;
        if (Case.Boxes == 1) {
            EXPECT_TRUE(Boxes.Texts()[0].startsWith(QStringLiteral(
                "アップデートファイルを所定の場所に移動できなかったため  \r\nアップデートを中止しました  \r\n"
                "ファイルはアップデート前の状態のままです  ")))
                << qPrintable(Boxes.Texts()[0]);
        }
    }
}
