/*
 * Tests the update check from end to end: checking the server's XML answer, deciding per file
 * whether the offered one is newer, fetching from a local HTTPS test server, verifying against a
 * signed manifest, writing to an update folder and handing over to a separate updater. Each
 * network test creates a TTestUpdateTrust, builds fresh program, settings and update folders with
 * TCheckFolders, and fills the server's Answers map by request path. It then drives one
 * TUpdateDialog through FetchUpdateInfo, HasNewerFiles, DownloadUpdateFiles and RunUpdater in that
 * order. Error codes, refusals, requests made and files on disk are checked after the steps.
 */
#include "main/update/UpdDlg.h"
#include "main/update/UpdInfo.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/UpdateSigning.h"
#include "tests/unit/UpdateAnswers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(UpdateCheckTest, ChecksTheAnswer)
{
    // Good is a well-formed file entry, used to fill the cases whose fault lies elsewhere in the
    // answer.
    const QByteArray Good = FileXml("a.dat", "a.dl", 3, Stamp);
    // Download names with a folder part, in either slash, are refused like a missing one, and a
    // name or path that climbs with '..' is refused like a missing name. The two entries with
    // ISO-style and dash-separated date-times fail only on a later missing field, so both date
    // forms are accepted; '2026/02/30' and a truncated date are not. Element names match
    // regardless of case, as the accepted <FILE> entry shows, and so do repeated and reserved
    // download names.
    const struct
    {
        QByteArray Body;
        // The code CheckUpdateAnswer must report for the body, with 0 meaning the answer is
        // accepted.
        int Code;
    } Cases[] = {
        {"<update/>", UpdNoXmlDeclaration},
        {"<?xml version=\"1.0\"?><check/>", UpdRootNotUpdate},
        {"<?xml version=\"1.0\"?><update><count>0</count></update>", UpdNoApp},
        {AnswerXml(1, {Good}, "VxUtil16"), UpdWrongApp},
        {"<?xml version=\"1.0\"?><update><app>VxRelvo16</app></update>", UpdNoCount},
        {"<?xml version=\"1.0\"?><update><app>VxRelvo16</app><count>x</count></update>", UpdCountNotInteger},
        {AnswerXml(2, {Good, Good, Good}), UpdCountMismatch},
        {"<?xml version=\"1.0\"?><update><app>VxRelvo16</app><count>0</count></update>", UpdNoDlPath},
        {"<?xml version=\"1.0\"?><update><app>VxRelvo16</app><count>0</count><dlpath/></update>", UpdEmptyDlPath},
        {AnswerXml(1, {"<file><size>1</size></file>"}), UpdFileNoName},
        {AnswerXml(1, {"<file><name>a</name></file>"}), UpdFileNoSize},
        {AnswerXml(1, {"<file><name>a</name><size>1k</size></file>"}), UpdFileSizeNotInteger},
        {AnswerXml(1, {"<file><name>a</name><size>1</size></file>"}), UpdFileNoDateTime},
        {AnswerXml(1, {FileXml("a", "a", 1, "2026/02/30 00:00:00")}), UpdFileBadDateTime},
        {AnswerXml(1, {FileXml("a", "a", 1, "2026/02/3")}), UpdFileBadDateTime},
        {AnswerXml(1, {"<file><name>a</name><size>1</size><datetime>2026-01-01T01:02:03</datetime></file>"}),
         UpdFileNoDlFile},
        {AnswerXml(1, {"<file><name>a</name><size>1</size><datetime>2026-01-01 01:02:03</datetime><dlfile>a</dlfile>"
                       "</file>"}),
         UpdFileNoDlParam},
        {AnswerXml(1, {FileXml("a", "../x", 1, Stamp)}), UpdFileNoDlFile},
        {AnswerXml(1, {FileXml("a", "sub/x", 1, Stamp)}), UpdFileNoDlFile},
        {AnswerXml(1, {FileXml("a", "sub\\x", 1, Stamp)}), UpdFileNoDlFile},
        {AnswerXml(1, {FileXml("..", "x", 1, Stamp)}), UpdFileNoName},
        {AnswerXml(1, {FileXml("a", "x", 1, Stamp, "<path>..\\</path>")}), UpdFileNoName},
        // Each file its own download name, and none the update folder holds for itself.
        {AnswerXml(2, {Good, FileXml("b", "a.dl", 1, Stamp)}), UpdFileDlFileRepeated},
        {AnswerXml(2, {Good, FileXml("b", "A.DL", 1, Stamp)}), UpdFileDlFileRepeated},
        {AnswerXml(1, {FileXml("a", "updateapp", 1, Stamp)}), UpdFileDlFileReserved},
        {AnswerXml(1, {FileXml("a", "updateinfo.dat", 1, Stamp)}), UpdFileDlFileReserved},
        {AnswerXml(1, {FileXml("a", "UPDERR.DAT", 1, Stamp)}), UpdFileDlFileReserved},
        {AnswerXml(1, {FileXml("a", "runapp.log", 1, Stamp)}), UpdFileDlFileReserved},
        {AnswerXml(1, {FileXml("a", "b.dl.part", 1, Stamp)}), UpdFileDlFileReserved},
        {"<?xml version=\"1.0\"?><update><app>VxRelvo16</app><count>0</count>", UpdParseError},
        {AnswerXml(1, {Good}), 0},
        {AnswerXml(2, {Good, "<FILE>" + FileXml("b", "b", 1, Stamp).mid(6, -1).chopped(7) + "</FILE>"}), 0},
    };
    for (const auto& Case : Cases) {
        const TUpdateAnswer Answer = CheckUpdateAnswer(Case.Body);
        EXPECT_EQ(Answer.Code, Case.Code) << Case.Body.constData();
        if (Case.Code != 0) {
            // A refused answer must also carry no files, so no caller can act on a half-checked
            // list.
            EXPECT_TRUE(Answer.Files.isEmpty()) << Case.Body.constData();
        }
    }

    // An accepted answer is normalised on the way in: the path's backslash becomes a slash, and
    // the slash-separated date-time is read as a plain date and time. DownloadPath comes from the
    // dlpath element that the helper writes.
    const TUpdateAnswer Answer = CheckUpdateAnswer(
        AnswerXml(1, {FileXml("a.dat", "a.dl", 3, "2026/03/04 05:06:07",
                              "<path>sub\\</path><version>1.2.3.4</version><restart>true</restart>")}));
    ASSERT_EQ(Answer.Files.size(), 1);
    EXPECT_EQ(Answer.DownloadPath, QStringLiteral("/dl/"));
    EXPECT_EQ(Answer.Files[0].Path, QStringLiteral("sub/"));
    EXPECT_EQ(Answer.Files[0].DateTime, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_FALSE(Answer.Files[0].Restart) << "only the text 1 asks for a restart";
}

// The signed version against the one the installed file carries; the answer's time, which no one
// signed, never tips the balance, however late it claims to be.
TEST(UpdateCheckTest, DecidesWhichFilesAreNewer)
{
    // Signed is the digest the manifest lists for the entry; Other is the digest of a local file
    // whose contents differ from it.
    const QByteArray Signed = QCryptographicHash::hash("signed", QCryptographicHash::Sha256);
    const QByteArray Other = QCryptographicHash::hash("other", QCryptographicHash::Sha256);
    // Each row gives the version text the entry states, what is known of the local file (whether
    // it exists, the version it carries if any, and its digest) and the expected verdict. Missing
    // version parts count as 0, so '1.2' equals 1.2.0.0.
    const struct
    {
        const char* What;
        const char* Version;
        TLocalFile Local;
        bool Newer;
        bool Signed = true; // the entry has the manifest's digest; without the maker's key it has none
    } Cases[] = {
        {"a greater version", "1.2.10.0", {true, TFileVersion{1, 2, 9, 5}, Other}, true},
        {"a smaller version", "1.2.9.5", {true, TFileVersion{1, 2, 10, 0}, Other}, false},
        {"0.0.0.1 over a library of a fresh install", "0.0.0.1", {true, TFileVersion{2, 0, 0, 8}, Other}, false},
        {"the same version", "1.2", {true, TFileVersion{1, 2, 0, 0}, Other}, false},
        {"a part that is no number counts as 0", "1.2.x.1", {true, TFileVersion{1, 2, 0, 0}, Other}, true},
        {"a missing file", "0.0.0.1", {}, true},
        {"a missing file without a version", "", {}, true},
        {"a file that already holds the signed contents", "", {true, std::nullopt, Signed}, false},
        {"a data file that differs from the signed one", "", {true, std::nullopt, Other}, true},
        {"a data file with no manifest to compare it with", "", {true, std::nullopt, Other}, false, false},
        // Where one side states no version nothing says which is newer, and the installed file stays.
        {"a local file that carries no version", "9.9.9.9", {true, std::nullopt, Other}, false},
        {"a signed entry without a version over a versioned file", "", {true, TFileVersion{1, 0, 0, 0}, Other}, false},
    };
    for (const auto& Case : Cases) {
        // Each row runs once with a claimed time far in the future and once far in the past, and
        // one expected value must hold for both.
        for (const QDateTime& Claimed :
             {QDateTime(QDate(2030, 1, 1), QTime(0, 0)), QDateTime(QDate(2000, 1, 1), QTime(0, 0))}) {
            TUpdateFileInfo File;
            File.Version = QString::fromLatin1(Case.Version);
            // An entry without the manifest's digest gets an empty Sha256; the row for a data file
            // with no manifest then keeps the differing local file.
            File.Sha256 = Case.Signed ? Signed : QByteArray();
            File.DateTime = Claimed;
            EXPECT_EQ(IsNewerFile(File, Case.Local), Case.Newer) << Case.What << " " << qPrintable(Claimed.toString());
        }
    }
}

TEST(UpdateCheckTest, RefusedAnswersAreLoggedInANewUpdateFolder)
{
    // A refused answer still counts as fetched: FetchUpdateInfo returns true, ErrorCode is set,
    // and nothing is offered. The refusal is logged to upderr.dat in an update folder created for
    // it.
    const TTestUpdateTrust Trust;
    for (const auto& [Body, Code] : {std::pair{AnswerXml(2, {FileXml("a", "a", 1, Stamp), FileXml("b", "b", 1, Stamp),
                                                             FileXml("c", "c", 1, Stamp)}),
                                               2006},
                                     std::pair{AnswerXml(0, {}, "Other"), 2003}}) {
        TCheckFolders F;
        TTestServer Server(TTestServer::TTransport::Https);
        // The dialog is given '/CHECK/', but the server is asked for the lowercase path with the
        // program's lowercase identifier appended, as the Requested check shows.
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Body};
        // The second argument lists the server, the check path and the updater path. Later tests
        // pass only the server and rely on defaults that lead to the same requests.
        TUpdateDialog Update(nullptr, {Server.Domain(), QStringLiteral("/CHECK/"), QStringLiteral("/app/")}, F.Program,
                             F.Settings);
        ASSERT_TRUE(Update.FetchUpdateInfo()) << Code;
        EXPECT_EQ(Server.Requested, QStringList{QStringLiteral("/check/vxrelvo16/")});
        EXPECT_EQ(Update.ErrorCode, 1000);
        EXPECT_FALSE(Update.HasNewerFiles());
        // The log holds a dashed header around the refusal code, then a blank line, then the body
        // exactly as it was received.
        EXPECT_EQ(ReadFile(F.Update + QStringLiteral("upderr.dat")),
                  "----------\n" + QByteArray::number(Code) + "\n----------\n\n" + Body);
    }
}

TEST(UpdateCheckTest, DownloadsNewerFilesAndHandsThemOver)
{
    const TTestUpdateTrust Trust;
    TCheckFolders F;
    const QDateTime Old(QDate(2020, 1, 1), QTime(0, 0));
    // a.dat differs from its signed contents and is replaced. b.dat is missing and is fetched.
    // c.dat already holds the signed contents and is skipped.
    WriteFile(F.Program + QStringLiteral("a.dat"), "old a", Old);
    WriteFile(F.Program + QStringLiteral("c.dat"), "same c");
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
        200, AnswerXml(3, {FileXml("a.dat", "a.dl", 5, Stamp, "<restart>1</restart>"),
                           FileXml("b.dat", "b.dl", 5, Stamp), FileXml("c.dat", "c.dl", 6, Stamp)})};
    ServeSigned(Server.Answers, QStringLiteral("/dl/a.dl/"), "new a");
    ServeSigned(Server.Answers, QStringLiteral("/dl/b.dl/"), "new b");
    ServeSigned(Server.Answers, QStringLiteral("/dl/c.dl/"), "same c");
    // The updater is served and signed like any file, because DownloadUpdateFiles fetches it after
    // the files.
    ServeSigned(Server.Answers, QStringLiteral("/app/"), "#!/bin/sh\n");
    // The manifest is made from Answers as it stands at this call, so a body changed afterwards no
    // longer matches its entry, which later tests rely on.
    ServeManifest(Server.Answers);
    TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
    // ExeName becomes the Exe line of updateinfo.dat.
    Update.ExeName = QStringLiteral("VxRelvo16");
    ASSERT_TRUE(Update.CheckInternetAvailable());
    ASSERT_TRUE(Update.FetchUpdateInfo());
    EXPECT_EQ(Update.ErrorCode, 0);
    ASSERT_TRUE(Update.HasNewerFiles());
    // The restart is needed because a.dat's entry asks for it with '1'.
    EXPECT_TRUE(Update.RestartNeeded);
    EXPECT_FALSE(QFileInfo::exists(F.Update)) << "nothing is written before the user agreed";
    ASSERT_TRUE(Update.DownloadUpdateFiles());
    EXPECT_EQ(ReadFile(F.Update + QStringLiteral("a.dl")), QByteArray("new a"));
    EXPECT_EQ(ReadFile(F.Update + QStringLiteral("b.dl")), QByteArray("new b"));
    // c.dl is never fetched because c.dat was up to date; its entry is left out of updateinfo.dat
    // as well, as the absence of FILE3 shows.
    EXPECT_FALSE(QFileInfo::exists(F.Update + QStringLiteral("c.dl")));
    EXPECT_TRUE(QFileInfo(F.Update + UpdaterFileName).isExecutable());
    // No partial download files remain once the download completes.
    EXPECT_TRUE(QDir(F.Update).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    // updateinfo.dat hands over to the updater: an [APP] section plus one numbered [FILEn] section
    // per file to install. The hour in DateTime is written without a leading zero, and Done is
    // added only by the updater.
    const QString Info = QString::fromUtf8(ReadFile(F.Update + QStringLiteral("updateinfo.dat")));
    for (const char* Line :
         {"[APP]\n", "Name=Mirelo　Tolvane\n", "Exe=VxRelvo16\n", "Ident=vxrelvo16\n", "Run=1\n", "Manifest=1\n",
          "[FILE1]\nName=a.dat\nSize=5\nDateTime=2026/03/04 5:06:07\nDLFile=a.dl\n", "[FILE2]\nName=b.dat\nSize=5\n"})
        EXPECT_TRUE(Info.contains(QString::fromUtf8(Line))) << Line << "\n" << qPrintable(Info);
    EXPECT_FALSE(Info.contains(QStringLiteral("FILE3")));
    EXPECT_FALSE(Info.contains(QStringLiteral("Done")));
}

TEST(UpdateCheckTest, FailedDownloadsAreNeverHandedOver)
{
    const TTestUpdateTrust Trust;
    // Each case replaces a.dl's body after the manifest was made from '12345', so a wrong status
    // or a wrong length must fail the download.
    const struct
    {
        const char* What;
        TTestServer::TAnswer Answer;
    } Cases[] = {
        {"404 with a body of the right size", {404, "12345"}},
        {"short body", {200, "1234"}},
        {"connection broken off", {200, "123", 5}},
        {"longer body", {200, "123456"}},
    };
    for (const auto& Case : Cases) {
        TCheckFolders F;
        TTestServer Server(TTestServer::TTransport::Https);
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, AnswerXml(1, {FileXml("a.dat", "a.dl", 5, Stamp)})};
        Server.Answers[QStringLiteral("/dl/a.dl/")] = {200, "12345"};
        ServeSigned(Server.Answers, QStringLiteral("/app/"), "#!/bin/sh\n");
        ServeManifest(Server.Answers);
        Server.Answers[QStringLiteral("/dl/a.dl/")] = Case.Answer;
        // A stale a.dl left from an earlier run must also be gone afterwards, as the empty listing
        // shows.
        WriteFile(F.Update + QStringLiteral("a.dl"), "stale");
        TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
        ASSERT_TRUE(Update.FetchUpdateInfo()) << Case.What;
        ASSERT_TRUE(Update.HasNewerFiles()) << Case.What;
        EXPECT_FALSE(Update.DownloadUpdateFiles()) << Case.What;
        EXPECT_FALSE(Update.UpdateFiles[0].Downloaded) << Case.What;
        EXPECT_EQ(QDir(F.Update).entryList(QDir::Files), QStringList{}) << Case.What;
        // Once a file has failed, the updater is not fetched.
        EXPECT_FALSE(Server.Requested.contains(QStringLiteral("/app/"))) << Case.What;
    }
}

TEST(UpdateCheckTest, ConnectionFailuresAreReported)
{
    const TTestUpdateTrust Trust;
    TCheckFolders F;
    // A port bound but not listening refuses connections, and while it stays bound no test running
    // beside this one can take it for its own server: a port merely closed again could be handed
    // out to one, which then answered this check.
    const int Held = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(Held, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    ASSERT_EQ(::bind(Held, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    ASSERT_EQ(::getsockname(Held, reinterpret_cast<sockaddr*>(&Address), &Length), 0);
    const quint16 ClosedPort = ntohs(Address.sin_port);
    // The server is given as host:port on the held port, so the connection attempt is refused at
    // once.
    TUpdateDialog Update(nullptr, {QStringLiteral("127.0.0.1:%1").arg(ClosedPort)}, F.Program, F.Settings);
    EXPECT_FALSE(Update.FetchUpdateInfo());
    EXPECT_EQ(Update.ErrorCode, 1503);
    // The text is compared exactly, including its two trailing spaces.
    EXPECT_EQ(Update.ErrorText, QStringLiteral("接続できませんでした  "));
    EXPECT_FALSE(Update.Connected);
    ::close(Held);

    // The default server is a name that never resolves: nothing leaves the machine unless set up.
    TUpdateDialog Default(nullptr, {}, F.Program, F.Settings);
    EXPECT_FALSE(Default.FetchUpdateInfo());
    // A name that cannot be resolved gives a different code from a refused connection.
    EXPECT_EQ(Default.ErrorCode, 1502);
}

TEST(UpdateCheckTest, TheUpdaterMovesTheFilesIntoTheProgramFolder)
{
    const TTestUpdateTrust Trust;
    // The updater built into the program folder is served, so RunUpdater really executes it.
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(UpdaterBytes.isEmpty()) << "the updater stand-in is built into the program folder";
    TCheckFolders F;
    WriteFile(F.Program + QStringLiteral("a.dat"), "old a", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
        200,
        AnswerXml(2, {FileXml("a.dat", "a.dl", 5, Stamp), FileXml("b.dat", "b.dl", 5, Stamp, "<path>sub\\</path>")})};
    ServeSigned(Server.Answers, QStringLiteral("/dl/a.dl/"), "new a");
    ServeSigned(Server.Answers, QStringLiteral("/dl/b.dl/"), "new b");
    ServeSigned(Server.Answers, QStringLiteral("/app/"), UpdaterBytes);
    ServeManifest(Server.Answers);
    TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
    ASSERT_TRUE(Update.FetchUpdateInfo());
    ASSERT_TRUE(Update.HasNewerFiles());
    // No entry asks for a restart, so the updater only moves files.
    ASSERT_FALSE(Update.RestartNeeded);
    ASSERT_TRUE(Update.DownloadUpdateFiles());
    EXPECT_EQ(Update.RunUpdater(), 0);
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("a.dat")), QByteArray("new a"));
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("sub/b.dat")), QByteArray("new b"));
    EXPECT_FALSE(QFileInfo::exists(F.Update + QStringLiteral("a.dl")));
    // After a successful run the updater marks the hand-over Done and removes the downloaded
    // files. runapp.log appears only when a run fails, as the next step shows.
    EXPECT_TRUE(ReadFile(F.Update + QStringLiteral("updateinfo.dat")).contains("[APP]\nDone=1\n"));
    EXPECT_FALSE(QFileInfo::exists(F.Update + QStringLiteral("runapp.log")));

    QFile::remove(F.Update + UpdaterFileName);
    // With the updater file removed, RunUpdater returns 1 while the log records 2, so the return
    // value and the logged status differ here.
    EXPECT_EQ(Update.RunUpdater(), 1);
    EXPECT_EQ(ReadFile(F.Update + QStringLiteral("runapp.log")), QByteArray("2\n"));
}

// An updater that could not put every file in place leaves them all as they were, and the program,
// which waited for it, learns so from its exit status instead of taking the update for installed.
TEST(UpdateCheckTest, AnUpdateTheUpdaterCouldNotPutInPlaceIsNotTakenForInstalled)
{
    const TTestUpdateTrust Trust;
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(UpdaterBytes.isEmpty());
    TCheckFolders F;
    WriteFile(F.Program + QStringLiteral("a.dat"), "old a");
    // A folder where the second file goes: its move fails after the first one's went through.
    WriteFile(F.Program + QStringLiteral("b.dat/kept"), "kept");
    TTestServer Server(TTestServer::TTransport::Https);
    // The bodies are served without ServeSigned, and the download still succeeds, since the
    // manifest made from these bodies lists them.
    Server.Answers[TestCheckObject] = {
        200, AnswerXml(2, {FileXml("a.dat", "a.dl", 5, Stamp), FileXml("b.dat", "b.dl", 5, Stamp)})};
    Server.Answers[QStringLiteral("/dl/a.dl/")] = {200, "new a"};
    Server.Answers[QStringLiteral("/dl/b.dl/")] = {200, "new b"};
    Server.Answers[QStringLiteral("/app/")] = {200, UpdaterBytes};
    ServeManifest(Server.Answers);
    TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
    ASSERT_TRUE(Update.FetchUpdateInfo());
    ASSERT_TRUE(Update.HasNewerFiles());
    ASSERT_FALSE(Update.RestartNeeded);
    ASSERT_TRUE(Update.DownloadUpdateFiles());
    // The updater's exit status 3 reaches the caller unchanged and is logged; the first file,
    // already moved, is back to its old contents.
    EXPECT_EQ(Update.RunUpdater(), 3);
    EXPECT_EQ(ReadFile(F.Update + QStringLiteral("runapp.log")), QByteArray("3\n"));
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("a.dat")), QByteArray("old a"));
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("b.dat/kept")), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(F.Settings + InstalledManifestFileName)) << "the floor stays where it was";
}

// Blanks around a name, a folder or a download name: the program compares, downloads and hands over
// the names the updater then reads, so that the file compared is the file replaced.
TEST(UpdateCheckTest, TheUpdaterReplacesTheFileTheProgramCompared)
{
    const TTestUpdateTrust Trust;
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(UpdaterBytes.isEmpty());
    TCheckFolders F;
    WriteFile(F.Program + QStringLiteral("sub/a.dat"), "old a", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
        200, AnswerXml(2, {"<file><name> a.dat </name><path>sub\\ </path><size>5</size><datetime>" + Stamp.toUtf8() +
                               "</datetime><dlfile> a.dl </dlfile><dlparam>a</dlparam></file>",
                           FileXml("Setup..exe", "s.dl", 5, Stamp)})};
    ServeSigned(Server.Answers, QStringLiteral("/dl/a/"), "new a");
    ServeSigned(Server.Answers, QStringLiteral("/dl/s.dl/"), "new s");
    ServeSigned(Server.Answers, QStringLiteral("/app/"), UpdaterBytes);
    ServeManifest(Server.Answers);
    TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
    ASSERT_TRUE(Update.FetchUpdateInfo());
    ASSERT_EQ(Update.UpdateFiles.size(), 2);
    // The blanks are trimmed when the answer is read.
    EXPECT_EQ(Update.UpdateFiles[0].Name, QStringLiteral("a.dat"));
    EXPECT_EQ(Update.UpdateFiles[0].Path, QStringLiteral("sub/"));
    EXPECT_EQ(Update.UpdateFiles[0].DLFile, QStringLiteral("a.dl"));
    ASSERT_TRUE(Update.HasNewerFiles());
    ASSERT_TRUE(Update.DownloadUpdateFiles());
    EXPECT_EQ(Update.RunUpdater(), 0);
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("sub/a.dat")), QByteArray("new a"));
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("Setup..exe")), QByteArray("new s"));
    // Nothing else appears in the program folder, such as a name that kept its blanks.
    EXPECT_EQ(QDir(F.Program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Setup..exe"), QStringLiteral("sub")}));
}

TEST(UpdateCheckTest, TheUpdaterRestartsTheProgramAfterAnUpdateThatNeedsIt)
{
    const TTestUpdateTrust Trust;
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(UpdaterBytes.isEmpty());
    TCheckFolders F;
    // The "program" notes that it was started again.
    WriteFile(F.Program + QStringLiteral("fakeprog"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/restarted\"\n");
    // The updater must be able to run the script, so only the owner's read, write and execute bits
    // are set.
    QFile::setPermissions(F.Program + QStringLiteral("fakeprog"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
        200, AnswerXml(1, {FileXml("lib.so", "lib.dl", 5, Stamp, "<restart>1</restart>")})};
    ServeSigned(Server.Answers, QStringLiteral("/dl/lib.dl/"), "new l");
    ServeSigned(Server.Answers, QStringLiteral("/app/"), UpdaterBytes);
    ServeManifest(Server.Answers);
    TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
    // ExeName names the program that the updater starts again after moving the files.
    Update.ExeName = QStringLiteral("fakeprog");
    ASSERT_TRUE(Update.FetchUpdateInfo());
    ASSERT_TRUE(Update.HasNewerFiles());
    ASSERT_TRUE(Update.RestartNeeded);
    ASSERT_TRUE(Update.DownloadUpdateFiles());
    EXPECT_EQ(Update.RunUpdater(), 0);
    // The restart may come after RunUpdater returns, so the test polls for up to 10 seconds in 50
    // ms steps.
    for (QDeadlineTimer Deadline(10000); !Deadline.hasExpired(); QThread::msleep(50))
        if (QFile::exists(F.Program + QStringLiteral("restarted")))
            break;
    EXPECT_TRUE(QFile::exists(F.Program + QStringLiteral("restarted")));
    EXPECT_EQ(ReadFile(F.Program + QStringLiteral("lib.so")), QByteArray("new l"));
}

// Each file states its own version: the programs and the libraries beside them are compared by it, and
// a local file without one (readme.txt) is not replaced by a versioned entry. The version is the signed
// manifest's: the answer may claim any.
TEST(UpdateCheckTest, ComparesEachFileByItsOwnVersion)
{
    const TTestUpdateTrust Trust;
    TCheckFolders F;
    QDir().mkpath(F.Program);
    // The built files are copied so their own embedded versions are read; readme.txt carries none.
    for (const char* Name : {"VxComm3.so", "VxUtil16"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VX_BIN_DIR "/") + QLatin1String(Name), F.Program + QLatin1String(Name)))
            << Name;
    WriteFile(F.Program + QStringLiteral("readme.txt"), "text");
    const QString Old = QStringLiteral("2020/01/01 00:00:00");
    for (const auto& [Signed, Offered] :
         {std::pair{"2.0.0.8", QStringList{"b", "c"}}, std::pair{"2.0.1.0", QStringList{"a", "b", "c"}}}) {
        const auto Answer = [&](const QString& Comm3Version) {
            return AnswerXml(4, {FileXml("VxComm3.so", "a", 1, Old, "<version>" + Comm3Version + "</version>"),
                                 FileXml("VxComm3ip.so", "b", 1, Old, "<version>2.0.0.9</version>"),
                                 FileXml("VxUtil16", "c", 1, Old, "<version>16.0.1.0</version>"),
                                 FileXml("readme.txt", "d", 1, Old, "<version>1.0.0.0</version>")});
        };
        TTestServer Server(TTestServer::TTransport::Https);
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Answer(QString::fromLatin1(Signed))};
        ServeManifest(Server.Answers);
        // The manifest is made from the answer that carries the signed version, and only then is
        // the served answer swapped for one claiming 99.0.0.0.
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, Answer(QStringLiteral("99.0.0.0"))};
        TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
        ASSERT_TRUE(Update.FetchUpdateInfo());
        ASSERT_TRUE(Update.HasNewerFiles());
        QStringList Newer;
        for (const TUpdateFileInfo& File : Update.UpdateFiles)
            if (File.NeedsUpdate)
                Newer << File.DLFile;
        EXPECT_EQ(Newer, Offered) << Signed << ": b is missing here, c is a newer version";
    }
}

TEST(UpdateCheckTest, AnInstalledUpdateIsNotOfferedAgain)
{
    const TTestUpdateTrust Trust;
    const QByteArray Library = ReadFile(QStringLiteral(VX_BIN_DIR "/VxComm3.so"));
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(Library.isEmpty());
    ASSERT_FALSE(UpdaterBytes.isEmpty());
    TCheckFolders F;
    // The installed file holds different contents under the same name, and the FileVersionOf
    // override below reports an older version for it.
    WriteFile(F.Program + QStringLiteral("VxComm3.so"), "an old build", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
        200, AnswerXml(1, {FileXml("VxComm3.so", "vxcomm.dl", Library.size(), Stamp, "<version>2.0.0.8</version>")})};
    ServeSigned(Server.Answers, QStringLiteral("/dl/vxcomm.dl/"), Library);
    ServeSigned(Server.Answers, QStringLiteral("/app/"), UpdaterBytes);
    ServeManifest(Server.Answers);
    {
        TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
        // The old build states the version before the signed one.
        Update.FileVersionOf = [](const QString&) { return std::optional<TFileVersion>(TFileVersion{2, 0, 0, 7}); };
        ASSERT_TRUE(Update.FetchUpdateInfo());
        ASSERT_TRUE(Update.HasNewerFiles());
        ASSERT_TRUE(Update.DownloadUpdateFiles());
        ASSERT_EQ(Update.RunUpdater(), 0);
    }
    // The library is now installed byte for byte.
    ASSERT_EQ(ReadFile(F.Program + QStringLiteral("VxComm3.so")), Library);
    // A second dialog without the version override sees the installed file and offers nothing.
    TUpdateDialog Again(nullptr, {Server.Domain()}, F.Program, F.Settings);
    ASSERT_TRUE(Again.FetchUpdateInfo());
    EXPECT_FALSE(Again.HasNewerFiles());
}

// The first file that fails takes every file of this update with it: nothing is left for an updater
// of a later run to take for its own, and no updater is kept or made executable.
TEST(UpdateCheckTest, NothingOfAFailedUpdateStays)
{
    const TTestUpdateTrust Trust;
    // Each case spoils one served body after the manifest was made, or removes the updater, and
    // names the failure DownloadUpdateFiles must report. A body shorter than its entry counts as
    // NotVerified; only the 404 counts as Transfer.
    const struct
    {
        const char* What;
        QString Spoiled;
        TTestServer::TAnswer Answer;
        TUpdateDialog::TDownloadFailure Failure;
    } Cases[] = {
        {"the updater another file than its entry",
         QStringLiteral("/app/"),
         {200, "#!/bin/ls\n"},
         TUpdateDialog::TDownloadFailure::NotVerified},
        {"the second file changed",
         QStringLiteral("/dl/b.dl/"),
         {200, "new B"},
         TUpdateDialog::TDownloadFailure::NotVerified},
        {"the second file shorter than its entry",
         QStringLiteral("/dl/b.dl/"),
         {200, "new "},
         TUpdateDialog::TDownloadFailure::NotVerified},
        {"the updater missing", QStringLiteral("/app/"), {404, "not here"}, TUpdateDialog::TDownloadFailure::Transfer},
    };
    for (const auto& Case : Cases) {
        TCheckFolders F;
        TTestServer Server(TTestServer::TTransport::Https);
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {
            200, AnswerXml(2, {FileXml("a.dat", "a.dl", 5, Stamp), FileXml("b.dat", "b.dl", 5, Stamp)})};
        ServeSigned(Server.Answers, QStringLiteral("/dl/a.dl/"), "new a");
        ServeSigned(Server.Answers, QStringLiteral("/dl/b.dl/"), "new b");
        ServeSigned(Server.Answers, QStringLiteral("/app/"), "#!/bin/sh\n");
        ServeManifest(Server.Answers);
        // The spoiled answer replaces the one the manifest was made from.
        Server.Answers[Case.Spoiled] = Case.Answer;
        TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
        ASSERT_TRUE(Update.FetchUpdateInfo()) << Case.What;
        ASSERT_TRUE(Update.HasNewerFiles()) << Case.What;
        EXPECT_FALSE(Update.DownloadUpdateFiles()) << Case.What;
        EXPECT_EQ(Update.DownloadFailure, Case.Failure) << Case.What;
        // Hidden files are listed too, so nothing hidden may remain either.
        EXPECT_EQ(QDir(F.Update).entryList(QDir::Files | QDir::Hidden), QStringList{}) << Case.What;
        for (const TUpdateFileInfo& File : Update.UpdateFiles) {
            EXPECT_FALSE(File.Downloaded) << Case.What;
        }
        // With nothing downloaded, RunUpdater starts nothing and returns 1.
        EXPECT_EQ(Update.RunUpdater(), 1) << Case.What;
    }
}

// The size of the whole update and the room for it are known from the answer: both are checked
// before a byte is fetched or written. Files that are up to date do not count.
TEST(UpdateCheckTest, TheTotalAndTheRoomAreCheckedBeforeAnythingIsWritten)
{
    const TTestUpdateTrust Trust;
    constexpr qint64 MiB = 1024 * 1024;
    // Sizes are the offered files, Free is what FreeSpaceOf reports, and KeyBuiltIn says whether
    // the trust key is kept. The case names place the limit at 200 MiB: 100 MiB plus 100 MiB plus
    // 1 byte is TooLarge. The room must cover the files plus 64 MiB for the updater, so 5 bytes
    // fail with 63 MiB free.
    const struct
    {
        const char* What;
        QList<qint64> Sizes;
        qint64 Free;
        bool KeyBuiltIn;
        TUpdateDialog::TDownloadFailure Failure;
    } Cases[] = {
        {"three files of 150 MiB",
         {150 * MiB, 150 * MiB, 150 * MiB},
         1024 * MiB,
         true,
         TUpdateDialog::TDownloadFailure::TooLarge},
        {"one byte above 200 MiB",
         {100 * MiB, 100 * MiB + 1},
         1024 * MiB,
         true,
         TUpdateDialog::TDownloadFailure::TooLarge},
        {"one file of 2 GiB", {qint64(2147483647)}, 4096 * MiB, true, TUpdateDialog::TDownloadFailure::TooLarge},
        {"200 MiB on a disk with 100 MiB free",
         {100 * MiB, 100 * MiB},
         100 * MiB,
         true,
         TUpdateDialog::TDownloadFailure::NoRoom},
        {"five bytes on a disk with four free", {5}, 4, true, TUpdateDialog::TDownloadFailure::NoRoom},
        // The updater, fetched after the files, may take up to 64 MiB.
        {"five bytes on a disk with 63 MiB free", {5}, 63 * MiB, true, TUpdateDialog::TDownloadFailure::NoRoom},
        {"no key built into the program", {5}, 1024 * MiB, false, TUpdateDialog::TDownloadFailure::NotVerified},
    };
    for (const auto& Case : Cases) {
        TCheckFolders F;
        // Beside the files offered, one as large as the limit that is already up to date.
        WriteFile(F.Program + QStringLiteral("current.dat"), "current");
        // current.dat alone is as large as the limit. Its digest is made to match below, so it
        // needs no update, and its size must not count, or every case would be TooLarge.
        QList<QByteArray> Files{FileXml("current.dat", "current.dl", MaxUpdateTotalBytes, Stamp)};
        for (qsizetype I = 0; I < Case.Sizes.size(); ++I)
            Files << FileXml(QStringLiteral("f%1.dat").arg(I), QStringLiteral("f%1.dl").arg(I), Case.Sizes[I], Stamp);
        TTestServer Server(TTestServer::TTransport::Https);
        Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, AnswerXml(Files.size(), Files)};
        TUpdateManifest Manifest = TestManifestFor(Server.Answers);
        // The first entry gets the digest of the local 'current' contents, which makes current.dat
        // up to date.
        Manifest.Files[0].Sha256 = QCryptographicHash::hash("current", QCryptographicHash::Sha256);
        ServeManifest(Server.Answers, Manifest);
        TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
        if (!Case.KeyBuiltIn)
            Update.Trust.PublicKey.clear();
        QStringList AskedFor;
        // Reports Case.Free and records each folder asked about; the only folder asked must be the
        // update folder, which does not exist yet.
        Update.FreeSpaceOf = [&](const QString& Folder) {
            AskedFor << Folder;
            return Case.Free;
        };
        ASSERT_TRUE(Update.FetchUpdateInfo()) << Case.What;
        ASSERT_TRUE(Update.HasNewerFiles()) << Case.What;
        EXPECT_FALSE(Update.UpdateFiles[0].NeedsUpdate) << Case.What;
        EXPECT_FALSE(Update.DownloadUpdateFiles()) << Case.What;
        EXPECT_EQ(Update.DownloadFailure, Case.Failure) << Case.What;
        // The filtered list equals the whole list only if every request went to a /check/ path.
        EXPECT_EQ(Server.Requested.filter(QStringLiteral("/check/")), Server.Requested)
            << Case.What << ": only the answer and the manifest are fetched";
        EXPECT_FALSE(QFileInfo::exists(F.Update)) << Case.What;
        if (Case.Failure == TUpdateDialog::TDownloadFailure::NoRoom) {
            EXPECT_EQ(AskedFor, QStringList{F.Update}) << Case.What;
            EXPECT_EQ(Update.FreeBytes, Case.Free) << Case.What;
        }
    }
}

// The updater that starts is the file this check fetched and verified, not whatever lies in its place.
TEST(UpdateCheckTest, OnlyTheUpdaterThisCheckVerifiedIsStarted)
{
    const TTestUpdateTrust Trust;
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(UpdaterBytes.isEmpty());
    TCheckFolders F;
    TTestServer Server(TTestServer::TTransport::Https);
    Server.Answers[QStringLiteral("/check/vxrelvo16/")] = {200, AnswerXml(1, {FileXml("a.dat", "a.dl", 5, Stamp)})};
    ServeSigned(Server.Answers, QStringLiteral("/dl/a.dl/"), "new a");
    ServeSigned(Server.Answers, QStringLiteral("/app/"), UpdaterBytes);
    ServeManifest(Server.Answers);
    TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
    ASSERT_TRUE(Update.FetchUpdateInfo());
    ASSERT_TRUE(Update.HasNewerFiles());
    // Under the most open umask a session can have, the folder and what is fetched are the user's alone.
    const mode_t SavedUmask = umask(0);
    // The result is kept so the umask is restored before an assertion can return early.
    const bool Downloaded = Update.DownloadUpdateFiles();
    umask(SavedUmask);
    ASSERT_TRUE(Downloaded);
    // Any group or other bit, on the folder or on any file fetched, fails the test.
    const QFile::Permissions Others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(F.Update) & Others, QFile::Permissions{}) << "the update folder is the user's alone";
    for (const QFileInfo& Entry : QDir(F.Update).entryInfoList(QDir::Files | QDir::Hidden)) {
        EXPECT_EQ(QFile::permissions(Entry.filePath()) & Others, QFile::Permissions{})
            << Entry.fileName().toStdString();
    }
    // Put in its place, a script would run with the user's rights.
    const QString Marker = F.Dir.path() + QStringLiteral("/ran");
    // The script replaces the verified updater after the download; RunUpdater must refuse it,
    // return 1 and log 1 without running it.
    WriteFile(F.Update + UpdaterFileName, "#!/bin/sh\ntouch '" + Marker.toUtf8() + "'\n");
    QFile::setPermissions(F.Update + UpdaterFileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Update.RunUpdater(), 1);
    EXPECT_FALSE(QFileInfo::exists(Marker));
    EXPECT_EQ(ReadFile(F.Update + QStringLiteral("runapp.log")), QByteArray("1\n"));

    // A check that downloaded nothing starts nothing either.
    TUpdateDialog Fresh(nullptr, {Server.Domain()}, F.Program, F.Settings);
    EXPECT_EQ(Fresh.RunUpdater(), 1);
    EXPECT_FALSE(QFileInfo::exists(Marker));
}

// Updates only move forward: the maker's manifest decides, and one older than the release installed,
// one past its expiry, a file other than its entry or anything but the named updater in the updater's
// place is refused with its own message, and then nothing is installed or started. A newer one is
// installed, and its number is kept, for the user alone, as the floor of the next check.
TEST(UpdateCheckTest, OnlyANewerManifestOfTheMakerIsInstalled)
{
    const TTestUpdateTrust Trust;
    const QByteArray UpdaterBytes = ReadFile(QStringLiteral(VX_BIN_DIR "/updateapp"));
    ASSERT_FALSE(UpdaterBytes.isEmpty());
    using TRefusal = TUpdateDialog::TRefusal;
    // Each case sets the manifest's number against the installed floor of 5, its expiry relative
    // to now, an optional body served in place of the right one, the signing key, and the expected
    // refusal with the first line of its message.
    const struct
    {
        const char* What;
        qint64 Number;
        qint64 ExpiresInSeconds;
        QString Spoiled; // served in place of its right body
        QByteArray SpoiledBody;
        QString Key;
        TRefusal Refusal;
        const char* Message; // its first line
    } Cases[] = {
        {"an older manifest",
         4,
         86400,
         {},
         {},
         "test",
         TRefusal::ManifestOlder,
         "サーバーのアップデート情報がインストール済みのものより古いため"},
        {"an expired manifest",
         6,
         -1,
         {},
         {},
         "test",
         TRefusal::ManifestExpired,
         "サーバーのアップデート情報の有効期限が切れているため"},
        {"a manifest signed by another key",
         6,
         86400,
         {},
         {},
         "other",
         TRefusal::ManifestNotVerified,
         "アップデート情報が正規のものであることを確認できませんでした"},
        {"a file whose hash differs from its entry", 6, 86400, QStringLiteral("/dl/a.dl/"), "NEW A", "test",
         TRefusal::FileMismatch, "ダウンロードしたアップデートファイルが正規のものであることを確認できませんでした"},
        {"a data file announced as the updater", 6, 86400, QStringLiteral("/app/"), "new a", "test",
         TRefusal::UpdaterMismatch,
         "ダウンロードしたアップデートプログラムが正規のものであることを確認できませんでした"},
        {"a newer manifest", 6, 86400, {}, {}, "test", TRefusal::None, ""},
        {"the manifest installed last", 5, 86400, {}, {}, "test", TRefusal::None, ""},
    };
    for (const auto& Case : Cases) {
        TCheckFolders F;
        WriteFile(F.Program + QStringLiteral("a.dat"), "old a", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        // The installed floor is 5, written as the number and a newline, the same form the test
        // expects to read back.
        WriteFile(F.Settings + InstalledManifestFileName, "5\n");
        TTestServer Server(TTestServer::TTransport::Https);
        Server.Answers[TestCheckObject] = {200, AnswerXml(1, {FileXml("a.dat", "a.dl", 5, Stamp)})};
        Server.Answers[QStringLiteral("/dl/a.dl/")] = {200, "new a"};
        Server.Answers[QStringLiteral("/app/")] = {200, UpdaterBytes};
        // The manifest is made from the right bodies before any is spoiled, so a spoiled body no
        // longer matches its entry.
        TUpdateManifest Manifest = TestManifestFor(Server.Answers, Case.Number);
        Manifest.Expires = QDateTime::currentDateTimeUtc().addSecs(Case.ExpiresInSeconds);
        ServeManifest(Server.Answers, Manifest, Case.Key);
        if (!Case.Spoiled.isEmpty())
            Server.Answers[Case.Spoiled] = {200, Case.SpoiledBody};
        TUpdateDialog Update(nullptr, {Server.Domain()}, F.Program, F.Settings);
        const bool Fetched = Update.FetchUpdateInfo();
        // The first three requests must be the answer, the manifest's signature and the manifest,
        // in that order.
        EXPECT_EQ(Server.Requested.mid(0, 3),
                  (QStringList{TestCheckObject, SignatureObject(TestManifestObject), TestManifestObject}))
            << Case.What << ": the manifest is verified before any file is fetched";
        const bool Installed =
            Fetched && Update.HasNewerFiles() && Update.DownloadUpdateFiles() && Update.RunUpdater() == 0;
        EXPECT_EQ(Update.Refusal, Case.Refusal) << Case.What;
        EXPECT_EQ(Installed, Case.Refusal == TRefusal::None) << Case.What;
        // A successful install raises the floor to the manifest's number. Number 5 over a floor of
        // 5 is installed too, so an equal number is not older, and any refusal leaves 5.
        const qint64 Floor = Installed ? Case.Number : 5;
        EXPECT_EQ(ReadFile(F.Settings + InstalledManifestFileName), QByteArray::number(Floor) + '\n') << Case.What;
        EXPECT_EQ(ReadFile(F.Program + QStringLiteral("a.dat")), Installed ? QByteArray("new a") : QByteArray("old a"))
            << Case.What;
        if (Installed) {
            EXPECT_EQ(QFile::permissions(F.Settings + InstalledManifestFileName),
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
                << Case.What;
            continue;
        }
        EXPECT_TRUE(QDir(F.Update).entryList(QDir::Files | QDir::Hidden).isEmpty()) << Case.What;
        EXPECT_EQ(Update.RunUpdater(), 1) << Case.What << ": nothing is started";
        const QString Text = UpdateRefusalText(Update.Refusal);
        // The refusal text starts with the case's first line, followed by two spaces and CRLF, and
        // also carries the fixed line checked next.
        EXPECT_TRUE(Text.startsWith(QString::fromUtf8(Case.Message) + QStringLiteral("  \r\n"))) << Case.What;
        EXPECT_TRUE(Text.contains(QStringLiteral("アップデートを中止しました"))) << Case.What;
    }
}
