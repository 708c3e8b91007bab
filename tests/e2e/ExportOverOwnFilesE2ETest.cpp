// The export's save prompt answered, after a run of the programs, with each file and folder they
// made (tables, start-up backups, the utility's copies, address books, the single-instance lock),
// itself or through a link, or a name the programs make later: the export is refused and nothing is
// written.
#include "tests/support/ProgramHarness.h"
#include "tests/support/TransferWindows.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray Bytes(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Every file and folder the programs made, as they lie: its bytes and its last change.
QMap<QString, std::pair<QByteArray, QDateTime>> Snapshot(const QStringList& Roots)
{
    QMap<QString, std::pair<QByteArray, QDateTime>> Files;
    for (const QString& Root : Roots) {
        QDirIterator Walk(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (Walk.hasNext()) {
            const QString Path = Walk.next();
            const QFileInfo Info(Path);
            Files.insert(Path, {Info.isFile() ? Bytes(Path) : QByteArray(), Info.lastModified()});
        }
    }
    return Files;
}

// The name the export makes of a chosen one under "すべてのファイル": ".txt" added where there is no
// extension; a folder is chosen with its trailing "/".
QString ExportedName(const QString& Chosen)
{
    return QFileInfo(Chosen).suffix().isEmpty() ? Chosen + QStringLiteral(".txt") : Chosen;
}

TEST(ExportOverOwnFilesE2ETest, ALiveTableOrALinkToItIsNoTarget)
{
    TProgramHarness Program;
    const QString Meibo = Program.DataFolder() + QStringLiteral("Meibo.DB");
    const QString Link = Program.TempPath(QStringLiteral("rireki.csv"));
    const QString Backup = Program.DataFolder() + QStringLiteral("backupMB.imp/Meibo.DB");
    const QString Unfinished = Program.DataFolder() + QStringLiteral("Import.unfinished");
    const QString PickList = Program.DataFolder() + QStringLiteral("SelItem1.mtd");
    // A run that makes the kinds of files: the start-up backup, a call, the utility's copies, an
    // address book of the address-book product.
    Program.SetSetting(QStringLiteral("AUTO BACKUP"), QStringLiteral("AutoBU"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("AUTO BACKUP"), QStringLiteral("AutoBUCount"), QStringLiteral("2"));
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    ASSERT_TRUE(Program.WaitForRows(1));
    ASSERT_TRUE(Program.Terminate());
    const QString Books = Program.TempPath(QStringLiteral("fbdata/"));
    const QString FbSettings = Program.DataHome() + QStringLiteral("Pelmar/fbarea18/");
    ASSERT_TRUE(QDir().mkpath(Books + QStringLiteral("Adrs/Book1")));
    ASSERT_TRUE(QDir().mkpath(FbSettings));
    ASSERT_TRUE(QFile::copy(Meibo, Books + QStringLiteral("Adrs/Book1/Adrs.DB")));
    QFile FbIni(FbSettings + QStringLiteral("fbarea18.ini"));
    ASSERT_TRUE(FbIni.open(QIODevice::WriteOnly));
    FbIni.write("[BASE]\nDataPath=" + QFile::encodeName(Books) + "\n");
    FbIni.close();
    for (const char* Copy : {"backup.kyk/RecvHis.DB", "backup.cap/Adrs.DB", "backupMB.imp/Meibo.DB"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Program.DataFolder() + QLatin1String(Copy)).absolutePath()));
        ASSERT_TRUE(QFile::copy(Meibo, Program.DataFolder() + QLatin1String(Copy)));
    }
    ASSERT_TRUE(QFile::link(Program.DataFolder() + QStringLiteral("RecvHis.DB"), Link));
    const QByteArray BackupBytes = Bytes(Backup);

    // Each of them chosen itself and through a link of the user's; besides, names the programs
    // make later.
    const QStringList Roots = {Program.SettingsFolder(), Program.DataFolder(),
                               Program.DataHome() + QStringLiteral("Pelmar/locks/"), Program.RuntimeFolder(), Books};
    QStringList Chosen = {Meibo, Link, Backup, Unfinished, PickList};
    const QString Links = Program.TempPath(QStringLiteral("links/"));
    ASSERT_TRUE(QDir().mkpath(Links));
    for (const QString& Path : Snapshot(Roots).keys()) {
        Chosen << (QFileInfo(Path).isDir() ? Path + QLatin1Char('/') : Path);
        Chosen << Links + QString::number(Chosen.size()) + QStringLiteral(".csv");
        ASSERT_TRUE(QFile::link(Path, Chosen.last()));
    }
    ASSERT_GT(Chosen.size(), 40);
    // Places of the user's that take no file: refused at once, in the import's words.
    const QString Pipe = Program.TempPath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    const QString Zero = Links + QStringLiteral("zero.csv");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Zero));
    const QStringList NoFiles = {Pipe, Zero};
    Chosen << NoFiles;
    for (const QString& Must : {Program.SettingsFolder() + QStringLiteral("bakData/1/RecvHis.DB"),
                                Program.DataHome() + QStringLiteral("Pelmar/locks/Pelmar.VxRelvo16.MainInstance.lock"),
                                Books + QStringLiteral("Adrs/Book1/Adrs.DB")})
        EXPECT_TRUE(Chosen.contains(Must)) << qPrintable(Must);
    // Under "すべてのファイル"; the notice that no CD drive is there, then for each try "export all?"
    // and the refusal.
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Chosen.join(QStringLiteral("|3,")) + "|3");
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"),
                                 QStringLiteral("OK") + QStringLiteral(",Yes,OK").repeated(Chosen.size()));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    const QStringList Entries = Program.Rows(QStringLiteral("SELECT COUNT(*) FROM Meibo"), QStringLiteral("Meibo.DB"));
    ASSERT_EQ(Entries.size(), 1);

    OpenHistoryExportList(Program);
    if (HasFatalFailure())
        return;
    // The start-up backup is done and the line is up: from here on only the export could write.
    const auto Before = Snapshot(Roots);
    const QString Refused =
        QStringLiteral("\r\nは Tolvane１６ が使用しているファイルのため  \r\n出力先に指定できません  ");
    for (const QString& Target : Chosen) {
        Program.AnswerDialog(QStringLiteral("RecvHisFileExportList"), {}, QStringLiteral("btnExport"));
        const QString Text =
            NoFiles.contains(Target)
                ? QStringLiteral("「%1」は通常のファイルではないため  \r\n出力できません  ").arg(Target)
                : ExportedName(Target) + Refused;
        ASSERT_TRUE(Program.WaitForBox(Text)) << qPrintable(Target);
    }
    const auto After = Snapshot(Roots);
    for (auto File = Before.cbegin(); File != Before.cend(); ++File)
        EXPECT_EQ(After.value(File.key()), File.value()) << qPrintable(File.key());
    EXPECT_EQ(After.keys(), Before.keys());

    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT COUNT(*) FROM Meibo"), QStringLiteral("Meibo.DB")), Entries);
    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT COUNT(*) FROM RecvHis")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(Bytes(Backup), BackupBytes);
    EXPECT_FALSE(QFileInfo::exists(Unfinished));
    EXPECT_FALSE(QFileInfo::exists(PickList));
    // A call after the refusals still finds its tables.
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345679")), 0);
    EXPECT_TRUE(Program.WaitForRows(2));
    for (const QJsonObject& Box : Program.Boxes()) {
        EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().contains(QStringLiteral("オープンできませんでした")));
        EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().contains(QStringLiteral("完了しました")));
    }
}

} // namespace
