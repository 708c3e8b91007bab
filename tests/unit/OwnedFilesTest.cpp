#include "main/settings/OwnedFiles.h"

#include "main/settings/Settings.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// Which places a write chosen by the user may not go: any name of a file the programs own.

namespace {

void Touch(const QString& Name)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("x");
}

class OwnedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Data));
        ASSERT_TRUE(QDir().mkpath(Other));
        Touch(Data + QStringLiteral("Meibo.DB"));
        Touch(Data + QStringLiteral("RecvHis.DB-journal"));
    }
    bool Owned(const QString& Path) const
    {
        return IsFileOfFolders(Path, {{Data, {QStringLiteral("*.DB")}}, {Root.path() + "/missing/", {"*"}}});
    }

    QTemporaryDir Root;
    QString Data = Root.path() + QStringLiteral("/data/");
    QString Other = Root.path() + QStringLiteral("/other/");
};

} // namespace

TEST_F(OwnedFilesTest, EveryNameOfAnOwnedFileIsRefused)
{
    EXPECT_TRUE(Owned(Data + QStringLiteral("Meibo.DB")));
    EXPECT_TRUE(Owned(Data + QStringLiteral("RecvHis.DB-journal")));
    EXPECT_TRUE(Owned(Root.path() + QStringLiteral("/other/../data/./Meibo.DB")));
    ASSERT_EQ(
        ::link(QFile::encodeName(Data + "Meibo.DB").constData(), QFile::encodeName(Other + "hard.csv").constData()), 0);
    EXPECT_TRUE(Owned(Other + QStringLiteral("hard.csv")));
    ASSERT_TRUE(QFile::link(Data + QStringLiteral("Meibo.DB"), Other + QStringLiteral("soft.csv")));
    EXPECT_TRUE(Owned(Other + QStringLiteral("soft.csv")));
    // The folder itself under another name.
    ASSERT_TRUE(QFile::link(Root.path() + QStringLiteral("/data"), Root.path() + QStringLiteral("/alias")));
    EXPECT_TRUE(Owned(Root.path() + QStringLiteral("/alias/Meibo.DB")));
}

TEST_F(OwnedFilesTest, ANameNotYetThereIsRefusedToo)
{
    // A file there would be taken for the programs' own, or for the table's hot journal at its next opening.
    EXPECT_TRUE(Owned(Data + QStringLiteral("Adrs.DB")));
    EXPECT_TRUE(Owned(Data + QStringLiteral("Meibo.DB-journal")));
    EXPECT_TRUE(Owned(Data + QStringLiteral("Meibo.DB-wal")));
    ASSERT_TRUE(QFile::link(Data + QStringLiteral("Meibo.DB-journal"), Other + QStringLiteral("dangling.csv")));
    EXPECT_TRUE(Owned(Other + QStringLiteral("dangling.csv")));
}

TEST_F(OwnedFilesTest, OtherPlacesAreFree)
{
    EXPECT_FALSE(Owned(Data + QStringLiteral("Meibo.csv")));
    // A file of the user's in the same folder, an earlier export, is the user's to write over.
    Touch(Data + QStringLiteral("Rireki.txt"));
    EXPECT_FALSE(Owned(Data + QStringLiteral("Rireki.txt")));
    // Names are the file system's: another case is another file.
    EXPECT_FALSE(Owned(Data + QStringLiteral("meibo.db")));
    EXPECT_FALSE(Owned(Other + QStringLiteral("Meibo.DB")));
    EXPECT_FALSE(Owned(Other + QStringLiteral("Meibo.DB-journal")));
    Touch(Other + QStringLiteral("copy.csv"));
    EXPECT_FALSE(Owned(Other + QStringLiteral("copy.csv")));
    EXPECT_FALSE(IsFileOfFolders(Data + QStringLiteral("Meibo.DB"), {}));
    EXPECT_FALSE(IsFileOfFolders(Data + QStringLiteral("Meibo.DB"), {{Data, {QStringLiteral("*.mtd")}}}));
}

TEST_F(OwnedFilesTest, TheProgramsOwnTheDataAndSettingsFolders)
{
    // The data folder and the settings folder as the caller hands them.
    const auto OwnedHere = [this](const QString& Path) { return IsOwnedFile(Path, Data, Other); };
    EXPECT_TRUE(OwnedHere(Data + QStringLiteral("Meibo.DB")));
    Touch(Data + QStringLiteral("Rank.mtd"));
    EXPECT_TRUE(OwnedHere(Data + QStringLiteral("Rank.mtd")));
    Touch(Data + QStringLiteral("Rireki.txt"));
    EXPECT_FALSE(OwnedHere(Data + QStringLiteral("Rireki.txt")));
    Touch(Other + QStringLiteral("VxRelvo16.ini"));
    EXPECT_TRUE(OwnedHere(Other + QStringLiteral("VxRelvo16.ini")));
    // Names the programs make later, and the only copies kept before an import.
    EXPECT_TRUE(OwnedHere(Data + QStringLiteral("SelItem1.mtd")));
    EXPECT_TRUE(OwnedHere(Data + QStringLiteral("Import.unfinished")));
    EXPECT_TRUE(OwnedHere(Other + QStringLiteral("FExport.pwd")));
    ASSERT_TRUE(QDir().mkpath(Data + QStringLiteral("backupMB.imp")));
    Touch(Data + QStringLiteral("backupMB.imp/Meibo.DB"));
    EXPECT_TRUE(OwnedHere(Data + QStringLiteral("backupMB.imp/Meibo.DB")));
    EXPECT_TRUE(OwnedHere(Data + QStringLiteral("backupMB.imp/Meibo.csv")));
    EXPECT_TRUE(OwnedFileRefusal(Data + QStringLiteral("Meibo.DB")).contains(QStringLiteral("出力先に指定できません")));

    // Everything below a folder the programs made, whatever its name, under any name of its own.
    const QString Lock = TSingleInstance::LockFilePath(QStringLiteral("Pelmar.Test"));
    Touch(Lock);
    ASSERT_TRUE(QDir().mkpath(Data + QStringLiteral("backup.kyk/old")));
    Touch(Data + QStringLiteral("backup.kyk/old/RecvHis.DB"));
    ASSERT_TRUE(QDir().mkpath(Other + QStringLiteral("bakData/1")));
    Touch(Other + QStringLiteral("bakData/1/Meibo.DB"));
    ASSERT_TRUE(QFile::link(Other + QStringLiteral("bakData/1/Meibo.DB"), Root.path() + QStringLiteral("/backup.csv")));
    ASSERT_TRUE(QFile::link(Lock, Root.path() + QStringLiteral("/lock.csv")));
    ASSERT_EQ(::link(QFile::encodeName(Data + "backup.kyk/old/RecvHis.DB").constData(),
                     QFile::encodeName(Root.path() + "/hard.txt").constData()),
              0);
    ASSERT_TRUE(QFile::link(Root.path() + QStringLiteral("/data"), Root.path() + QStringLiteral("/alias")));
    for (const QString& Path :
         {Lock, Data + QStringLiteral("backup.kyk/old/RecvHis.DB"), Data + QStringLiteral("backup.kyk/new.csv"),
          Data + QStringLiteral("backup.cap/Adrs.DB"), Root.path() + QStringLiteral("/alias/backup.kyk/old/x.txt"),
          Other + QStringLiteral("bakData/1/Meibo.DB"), Root.path() + QStringLiteral("/backup.csv"),
          Root.path() + QStringLiteral("/lock.csv"), Root.path() + QStringLiteral("/hard.txt"), Data, Other})
        EXPECT_TRUE(OwnedHere(Path)) << qPrintable(Path);
    // A link of the user's to a file of the user's is the user's.
    Touch(Root.path() + QStringLiteral("/mine.txt"));
    ASSERT_TRUE(QFile::link(Root.path() + QStringLiteral("/mine.txt"), Root.path() + QStringLiteral("/mine.csv")));
    EXPECT_FALSE(OwnedHere(Root.path() + QStringLiteral("/mine.csv")));
    EXPECT_FALSE(OwnedHere(Root.path() + QStringLiteral("/alias/Rireki.txt")));
}
