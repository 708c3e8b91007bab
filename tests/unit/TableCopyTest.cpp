/*
 * Checks the backup helpers against real files in a temporary folder: sizes rounded up to whole
 * clusters, the cluster size and free space of a folder that does not exist yet, and
 * CopyTableFiles, which copies the listed table files through a copy function the test supplies.
 * The tests swap that function to watch the folders during each copy, to count calls, or to fail a
 * chosen call, and then check the result code and what is left in the destination and beside it.
 */
#include "transfer/common/TableCopy.h"

#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed open ends only this helper, since a fatal gtest assertion in a void function just
// returns from it; the failure is recorded and the test goes on.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

QByteArray ReadFile(const QString& Name)
{
    QFile File(Name);
    // A file that is not there reads as "<missing>", so it never matches an expected content, not
    // even an empty one.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

TEST(TableCopyTest, SizesRoundUpToWholeClustersAndMissingNamesAddNothing)
{
    QTemporaryDir Dir;
    WriteFile(Dir.filePath("One"), "x");
    WriteFile(Dir.filePath("Big"), QByteArray(4097, 'y'));
    const QStringList Names = {"One", "Big", "Gone"};
    // With 4096-byte clusters the one-byte file takes 4096 and the 4097-byte file 8192; the
    // missing name adds 0.
    EXPECT_EQ(GetFilesSize(Names, Dir.path(), 4096), 4096 + 8192);
    // A cluster size of 0 sums the bytes as they are, 1 + 4097, and a folder given with a trailing
    // slash reads the same.
    EXPECT_EQ(GetFilesSize(Names, Dir.path() + "/", 0), 1 + 4097);
    EXPECT_EQ(GetFilesSize({"Gone"}, Dir.path(), 4096), 0);
}

TEST(TableCopyTest, MeasuresTheFileSystemOfAFolderNotMadeYet)
{
    QTemporaryDir Dir;
    const QString Later = Dir.filePath("not/yet/made");
    EXPECT_GT(GetClusterSize(Later), 0);
    // The folder not made yet is measured on the file system that holds the temporary folder.
    EXPECT_EQ(GetClusterSize(Later), GetClusterSize(Dir.path()));
    EXPECT_GT(GetDriveFreeSpace(Later), 0);
    WriteFile(Dir.filePath("One"), "x");
    const TBackupMeasure Measure = MeasureBackup(Later, {"One"}, Dir.path());
    EXPECT_EQ(Measure.NeededSize, Measure.ClusterSize);
    EXPECT_TRUE(Measure.Fits());
}

TEST(TableCopyTest, CopiesPresentFilesPassesMissingOnesAndCopiesAnOpenTableWhole)
{
    QTemporaryDir Dir;
    const QString Source = Dir.filePath("data");
    QDir().mkpath(Source);
    TTable Table;
    Table.SetDatabaseName(Source);
    Table.SetTableName("Meibo.DB");
    Table.CreateTable({{{"RecNo", TFieldType::Integer, 0}}, {{"", "RecNo", true, true, false}}});
    Table.Open();
    Table.StartTransaction();
    Table.Append();
    Table.FieldByName("RecNo").SetAsInteger(7);
    Table.Post();
    Table.Commit();
    WriteFile(Source + "/Meibo.MB", "memo");

    const QString Dest = Dir.filePath("data/backupMB.imp/");
    // While the files are staged, the destination's parent holds nothing of the copy: a kill then leaves
    // nothing outside the folder the user chose.
    QStringList StagedBeside;
    EXPECT_EQ(CopyTableFiles(Source, Dest, MeiboTableFiles,
                             [&](const QString& From, const QString& To) {
                                 // Lists the folders in the source, hidden ones included, at each
                                 // file copied, to see what the staging puts beside the
                                 // destination.
                                 StagedBeside
                                     << QDir(Source).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
                                 return CopyOneTableFile(From, To);
                             }),
              CopyTableFilesDone);
    // Two files are copied, Meibo.DB and Meibo.MB, and during each copy only the destination
    // folder stands in the source; there is no Meibo.PX, so it is passed over.
    EXPECT_EQ(StagedBeside, QStringList({"backupMB.imp", "backupMB.imp"}));
    EXPECT_EQ(ReadFile(Dest + "Meibo.MB"), "memo");
    EXPECT_FALSE(QFile::exists(Dest + "Meibo.PX"));
    TTable Copy;
    Copy.SetDatabaseName(Dest);
    Copy.SetTableName("Meibo.DB");
    Copy.Open();
    EXPECT_EQ(Copy.RecordCount(), 1);
    // Nothing of the staging is left beside the backup.
    EXPECT_EQ(QDir(Source).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Meibo.DB", "Meibo.MB", "backupMB.imp"}));
}

TEST(TableCopyTest, ADestinationThatCannotBeMadeCopiesNothing)
{
    QTemporaryDir Dir;
    WriteFile(Dir.filePath("plain"), "not a folder");
    WriteFile(Dir.filePath("Meibo.MB"), "memo");
    int Copies = 0;
    // The destination lies under a plain file, so its folder cannot be made, and the copy function
    // must never be called.
    EXPECT_EQ(CopyTableFiles(Dir.path(), Dir.filePath("plain/backup"), MeiboTableFiles,
                             [&](const QString&, const QString&) { return ++Copies, true; }),
              CopyTableFilesNoFolder);
    EXPECT_EQ(Copies, 0);
}

TEST(TableCopyTest, AFailedCopyLeavesTheEarlierBackupAsItWas)
{
    QTemporaryDir Dir;
    const QString Dest = Dir.filePath("backup/");
    QDir().mkpath(Dest);
    for (const char* Name : {"Meibo.MB", "Meibo.PX", "Meibo.X02"}) {
        WriteFile(Dir.filePath(Name), QByteArray("new ") + Name);
        WriteFile(Dest + Name, QByteArray("old ") + Name);
    }
    int Calls = 0;
    // The first call copies and the second reports failure, so the backup already in the
    // destination has to come through unchanged.
    const int Result = CopyTableFiles(Dir.path(), Dest, MeiboTableFiles, [&](const QString& From, const QString& To) {
        return ++Calls < 2 && CopyOneTableFile(From, To);
    });
    EXPECT_EQ(Result, CopyTableFilesFailed);
    for (const char* Name : {"Meibo.MB", "Meibo.PX", "Meibo.X02"}) {
        EXPECT_EQ(ReadFile(Dest + Name), QByteArray("old ") + Name) << Name;
    }
    // Nothing staged is left beside the destination.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"backup"}));
}

} // namespace
