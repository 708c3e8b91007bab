/*
 * Tests the DBInfoFb helpers: opening a book's address table under a count of holders, deciding
 * from the registry file whether an edition is installed, starting the edition's program, and
 * backing books up into a data folder. MakeBook creates a real table under an edition's password,
 * and each test works on books in temporary folders. FbBackupTest points the globals FbDataPaths,
 * FbAdrsBooks and Settings at its temporary folders in SetUp and restores them in TearDown.
 */
#include "main/identify/DBInfoFb.h"

#include "main/identify/FbEditions.h"
#include "main/settings/Settings.h"
#include "main/tables/AdrsTableDef.h"
#include "platform/db/Table.h"
#include "platform/sys/Registry.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The edition's password is added to the default session only for the creation and removed
// afterwards unless the session already held it, so the caller's session is left as it was.
void MakeBook(const QString& Folder, int Edition, int Rows = 0)
{
    QDir().mkpath(Folder);
    const bool Held = DefaultSession().Passwords().contains(AdrsPassword(Edition));
    DefaultSession().AddPassword(AdrsPassword(Edition));
    TTable Table;
    Table.SetDatabaseName(Folder);
    Table.SetTableName(AdrsFileName);
    Table.CreateTable(AdrsTableDef(), AdrsPassword(Edition));
    Table.Open();
    for (int I = 0; I < Rows; ++I) {
        Table.Append();
        // Each row gets a unique phone number: for I = 1 it is "03" followed by "00000001".
        Table.FieldByName(QStringLiteral("Tel")).SetAsString(QStringLiteral("03%1").arg(I, 8, 10, QLatin1Char('0')));
        Table.Post();
    }
    Table.Close();
    if (!Held)
        DefaultSession().RemovePassword(AdrsPassword(Edition));
}

// Lists every entry below Folder, hidden ones included, relative to it and sorted, so comparisons
// do not depend on the order of iteration.
QStringList Tree(const QString& Folder)
{
    QStringList Entries;
    QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext())
        Entries << QDir(Folder).relativeFilePath(It.next());
    Entries.sort();
    return Entries;
}

TEST(DBInfoFbTest, TheBookStaysOpenWhileAnyHolderHasIt)
{
    QTemporaryDir Root;
    const QString Book = Root.path() + QStringLiteral("/Book/");
    MakeBook(Book, 1, 2);
    TDMFbarea Module(1);
    EXPECT_EQ(Module.Password(), QStringLiteral("gaxnel74"));
    EXPECT_TRUE(Module.EditionFolder().endsWith(QStringLiteral("/Pelmar/fbtype18/")));
    ASSERT_TRUE(Module.OpenAdrs(Book));
    // Opening the same book again raises the count instead of opening it a second time.
    ASSERT_TRUE(Module.OpenAdrs(Book));
    EXPECT_EQ(Module.AdrsOpenCount(), 2);
    EXPECT_TRUE(IsFbBookInUse(Book, {}));
    // The table stays open, with its rows, until the last holder closes it.
    Module.CloseAdrs();
    ASSERT_NE(Module.AdrsTable(), nullptr);
    EXPECT_TRUE(Module.AdrsTable()->Active());
    EXPECT_EQ(Module.AdrsTable()->RecordCount(), 2);
    Module.CloseAdrs();
    EXPECT_EQ(Module.AdrsTable(), nullptr);
    EXPECT_EQ(Module.AdrsOpenCount(), 0);
    EXPECT_FALSE(IsFbBookInUse(Book, {}));
    Module.CloseAdrs(); // one close too many changes nothing
    EXPECT_EQ(Module.AdrsOpenCount(), 0);
}

TEST(DBInfoFbTest, OpeningNeedsTheBooksTableAndTheEditionsPassword)
{
    QTemporaryDir Root;
    const QString Empty = Root.path() + QStringLiteral("/Empty/");
    QDir().mkpath(Empty);
    TDMFbarea Other(2); // an unknown edition is edition 0
    EXPECT_EQ(Other.Password(), QStringLiteral("zomriv52"));
    EXPECT_TRUE(Other.EditionFolder().endsWith(QStringLiteral("/Pelmar/fbarea18/")));
    // A folder without the book's table cannot be opened, and the attempt creates nothing in it.
    EXPECT_FALSE(Other.OpenAdrs(Empty));
    EXPECT_EQ(Tree(Empty), QStringList());
    EXPECT_EQ(Other.AdrsTable(), nullptr);

    const QString Book = Root.path() + QStringLiteral("/Trade/");
    MakeBook(Book, 1);
    // A book made under edition 1's password does not open in an edition 0 module.
    EXPECT_FALSE(Other.OpenAdrs(Book)) << "a book of the other edition";
    EXPECT_EQ(Other.AdrsOpenCount(), 0);

    const QString Second = Root.path() + QStringLiteral("/Second/");
    MakeBook(Second, 0);
    const QString First = Root.path() + QStringLiteral("/First/");
    MakeBook(First, 0);
    ASSERT_TRUE(Other.OpenAdrs(First));
    // Only one book may be open at a time; the second one opens once the first is closed.
    EXPECT_FALSE(Other.OpenAdrs(Second)) << "another book while one is open";
    Other.CloseAdrs();
    EXPECT_TRUE(Other.OpenAdrs(Second));
    Other.CloseAdrs();
}

TEST(DBInfoFbTest, InstalledMeansRegisteredOrOnThePath)
{
    // Removing the registry file starts the test with no keys at all.
    QFile::remove(RegistryFileName());
    EXPECT_FALSE(IsFbInstalled(0));
    // An edition 1 key holding an empty Path value is enough to count edition 1 as installed.
    ASSERT_TRUE(WriteRegistryString(FbAppPathsKey(1), QStringLiteral("Path"), QString()));
    EXPECT_TRUE(IsFbInstalled(1));
    EXPECT_FALSE(IsFbInstalled(0));
    QFile::remove(RegistryFileName());
}

TEST(DBInfoFbTest, TheProductsProgramStartsFromItsInstallFolder)
{
    QTemporaryDir Install;
    const QString Marker = Install.filePath(QStringLiteral("started"));
    const QString Program = Install.filePath(QStringLiteral("fbtype18"));
    QFile Script(Program);
    ASSERT_TRUE(Script.open(QIODevice::WriteOnly));
    // The script only creates the marker file, which shows that it has run.
    Script.write("#!/bin/sh\ntouch '" + QFile::encodeName(Marker) + "'\n");
    Script.close();
    Script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FbInstallPaths[1] = Install.path() + QLatin1Char('/');
    EXPECT_FALSE(ActivateFbIfRunning(1));
    EXPECT_FALSE(ActivateFbIfRunning(1)) << "the test leaves no lock behind";
    ASSERT_TRUE(StartFbProgram(1));
    // Starting does not wait for the program, so the marker is polled for up to about 2 seconds.
    for (int I = 0; I < 100 && !QFile::exists(Marker); ++I)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(Marker));
    FbInstallPaths[1].clear();
    // With no install folder the program cannot be started.
    EXPECT_FALSE(StartFbProgram(1));
}

class FbBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Saved = Settings;
        Book = Fb.path() + QStringLiteral("/Adrs/Book/");
        MakeBook(Book, 0, 3);
        // A file that is not part of the table, so the tests can show the backup copies the whole
        // book folder.
        QFile Extra(Book + QStringLiteral("Keyword1.mtd"));
        ASSERT_TRUE(Extra.open(QIODevice::WriteOnly));
        Extra.write("list");
        Extra.close();
        FbDataPaths[0] = Fb.path() + QLatin1Char('/');
        FbAdrsBooks = {{QStringLiteral("Book"), QStringLiteral("Book"), 0}};
        Settings.FbSeries = 0;
        Settings.FbAdrsBook = 0;
        // The folder where BackupFbAdrs is expected to place the copied books.
        Backup = Data.path() + QStringLiteral("/backup.FbAdrs/Adrs/");
    }
    void TearDown() override
    {
        FbDataPaths = {};
        FbAdrsBooks.clear();
        Settings = Saved;
    }

    QTemporaryDir Fb;
    QTemporaryDir Data;
    QString Book;
    QString Backup;
    TSettings Saved;
};

TEST_F(FbBackupTest, TheBookIsCopiedBesideTheTables)
{
    ASSERT_TRUE(BackupFbAdrs(Data.path()));
    EXPECT_EQ(Tree(Backup), QStringList({"Book", "Book/Adrs.DB", "Book/Keyword1.mtd"}));
    DefaultSession().AddPassword(AdrsPassword(0));
    TTable Copy;
    Copy.SetDatabaseName(Backup + QStringLiteral("Book"));
    Copy.SetTableName(AdrsFileName);
    Copy.Open();
    EXPECT_EQ(Copy.RecordCount(), 3);
    Copy.Close();
    DefaultSession().RemovePassword(AdrsPassword(0));

    // A second backup replaces the first as a whole.
    QFile::remove(Book + QStringLiteral("Keyword1.mtd"));
    ASSERT_TRUE(BackupFbAdrs(Data.path()));
    EXPECT_EQ(Tree(Backup), QStringList({"Book", "Book/Adrs.DB"}));
}

TEST_F(FbBackupTest, TheCopyIsTheOwnersAlone)
{
    // With the umask cleared, the modes checked below can come only from the modes the backup sets
    // itself.
    const TUmask Open(0);
    ASSERT_TRUE(BackupFbAdrs(Data.path()));
    for (const char* Folder : {"/backup.FbAdrs", "/backup.FbAdrs/Adrs", "/backup.FbAdrs/Adrs/Book"}) {
        EXPECT_EQ(ModeOf(Data.path() + QLatin1String(Folder)), 0700) << Folder;
    }
    for (const char* File : {"Book/Adrs.DB", "Book/Keyword1.mtd"}) {
        EXPECT_EQ(ModeOf(Backup + QLatin1String(File)), 0600) << File;
    }
}

TEST_F(FbBackupTest, AStoppedBackupKeepsThePreviousOne)
{
    ASSERT_TRUE(BackupFbAdrs(Data.path()));
    const QStringList Before = Tree(Backup);
    int Calls = 0;
    // The progress callback returns false on its second call, which stops the backup and must
    // leave the earlier copy untouched.
    EXPECT_FALSE(BackupFbAdrs(Data.path(), [&Calls](int, int) { return ++Calls < 2; }));
    EXPECT_EQ(Tree(Backup), Before);

    // Nothing to back up: no book in the list.
    FbAdrsBooks.clear();
    // With no books listed, the backup reports failure and also leaves the earlier copy in place.
    EXPECT_FALSE(BackupFbAdrs(Data.path()));
    EXPECT_EQ(Tree(Backup), Before);
}

} // namespace
