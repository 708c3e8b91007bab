/*
 * Tests the address-book list and its journal of pending work. LoadAddressBookList scans a folder
 * for sub-folders holding the book table, can carry out the deletions and renames recorded in
 * AdrsOp.ini, and fills the global FbAdrsBooks with each book's target name, folder and state; the
 * expectations show 1 for a pending deletion and 2 for a pending rename. TAdrsFolder lays out real
 * folders in a temporary tree, and the tests check the disk, the rewritten journal and the list.
 * Other tests keep journal entries inside the book folder and away from the linked or open book.
 * They also find edition folders through a registry file or PATH and match the product's table
 * definition against the program's.
 */
#include "main/identify/FbEditions.h"

#include "main/settings/Settings.h"
#include "main/tables/AdrsTableDef.h"
#include "peers/fernbook/FernbookTable.h"
#include "platform/db/TableDef.h"
#include "platform/sys/Folders.h"
#include "tests/support/HermeticRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

} // namespace

// Lets gtest print a mismatched book as its name, folder and numeric state instead of raw bytes;
// it sits outside the anonymous namespace, at the scope where lookup for TFbAdrsBook can find it.
void PrintTo(const TFbAdrsBook& Book, std::ostream* Out)
{
    *Out << '{' << Book.Name.toStdString() << ", " << Book.Folder.toStdString() << ", " << int(Book.State) << '}';
}

namespace {

void WriteFile(const QString& Path, const QByteArray& Content = "x")
{
    // Creates any missing parent folders first, so a single call can lay out a nested book or
    // file.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile File(Path);
    // An ASSERT in a void helper only returns from the helper; the test goes on and fails later on
    // the missing content.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
    File.write(Content);
}

QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    // A missing file reads as empty.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// An Adrs folder of one test, with helpers to lay out books and the journal.
struct TAdrsFolder
{
    // Root owns the temporary tree, and Path sits one level below it, so tests can place files
    // beside the Adrs folder and check that they survive.
    QTemporaryDir Root;
    // Members are initialized in declaration order, so Root already exists when Path is built from
    // it.
    QString Path = Root.path() + QStringLiteral("/Adrs/");

    TAdrsFolder() { QDir().mkpath(Path); }
    // A book is just a folder containing an Adrs.DB file; the file's content does not matter to
    // the listing.
    void MakeBook(const QString& Name) { WriteFile(Path + Name + QStringLiteral("/Adrs.DB")); }
    void WriteJournal(const QByteArray& Text) { WriteFile(Path + QStringLiteral("AdrsOp.ini"), Text); }
    // The journal's lines without blank ones.
    [[nodiscard]] QByteArray Journal() const
    {
        QByteArray Text = ReadFile(Path + QStringLiteral("AdrsOp.ini"));
        // Repeats until no pair is left, so runs of any length collapse and the expectations do
        // not depend on blank lines between sections.
        while (Text.contains("\n\n"))
            Text.replace("\n\n", "\n");
        return Text;
    }
    [[nodiscard]] bool JournalExists() const { return QFileInfo::exists(Path + QStringLiteral("AdrsOp.ini")); }
    [[nodiscard]] bool Exists(const QString& Name) const { return QFileInfo::exists(Path + Name); }
};

QList<TFbAdrsBook> Books(std::initializer_list<TFbAdrsBook> List)
{
    return QList<TFbAdrsBook>(List);
}

// Folders without the table file are not books, the table's file name matches regardless of case,
// and the list is ordered without regard to case, so b falls between A and C.
TEST(FbEditionsTest, BooksAreFoldersWithATableSortedWithoutRegardToCase)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("C"));
    Adrs.MakeBook(QStringLiteral("b"));
    Adrs.MakeBook(QStringLiteral("A"));
    WriteFile(Adrs.Path + QStringLiteral("NoTable/Other.DB"));
    WriteFile(Adrs.Path + QStringLiteral("Lower/adrs.db")); // the product's own spelling on Windows
    // The empty third argument names no protected book folder.
    LoadAddressBookList(Adrs.Path, true, {});
    EXPECT_EQ(FbAdrsBooks, Books({{"A", "A", 0}, {"b", "b", 0}, {"C", "C", 0}, {"Lower", "Lower", 0}}));
    EXPECT_FALSE(Adrs.JournalExists());
}

TEST(FbEditionsTest, PendingOperationsAreCarriedOutAndWhatFailsStaysInTheJournal)
{
    TAdrsFolder Adrs;
    for (const char* Name : {"Gone", "Kept", "Old", "Moved", "A", "B", "C"})
        Adrs.MakeBook(QString::fromLatin1(Name));
    WriteFile(Adrs.Path + QStringLiteral("Kept/Sub/file")); // a sub-folder stops the deletion
    WriteFile(Adrs.Path + QStringLiteral("Moved/Note.txt"));
    // Gone is deleted, Missing names nothing and is dropped, and Kept fails on its sub-folder;
    // Moved/New succeeds with all its files, while A/B and B/C fail because their targets exist.
    Adrs.WriteJournal("[DELETE]\nCount=3\n1=Gone\n2=Missing\n3=Kept\n"
                      "[RENAME]\nCount=3\n1=Moved/New\n2=A/B\n3=B/C\n");
    LoadAddressBookList(Adrs.Path, true, {});

    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Gone")));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Kept/Sub/file")));
    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Kept/Adrs.DB"))); // its files went, the folder could not
    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Moved")));
    EXPECT_EQ(ReadFile(Adrs.Path + QStringLiteral("New/Note.txt")), QByteArray("x"));
    // A cannot move into B, nor B into C: each target holds a table of its own.
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("A/Adrs.DB")));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("B/Adrs.DB")));

    // A to B to C is still pending for A, B to C for B. "Kept" lost its files to the deletion attempt, so it is no
    // longer a book, but the journal keeps it for the next run.
    EXPECT_EQ(FbAdrsBooks, Books({{"C", "A", 2}, {"C", "B", 2}, {"C", "C", 0}, {"New", "New", 0}, {"Old", "Old", 0}}));
    // Only the failed entries remain, renumbered from 1 under updated counts.
    EXPECT_EQ(Adrs.Journal(), QByteArray("[DELETE]\nCount=1\n1=Kept\n[RENAME]\nCount=2\n1=A/B\n2=B/C\n"));
}

TEST(FbEditionsTest, APendingDeletionIsListedWithoutAName)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("Busy"));
    Adrs.WriteJournal("[DELETE]\nCount=1\n1=busy\n");
    // Without applying, the journal is only read; names match without regard to case.
    LoadAddressBookList(Adrs.Path, false, {});
    // A pending deletion shows an empty name and state 1, and its folder stays untouched.
    EXPECT_EQ(FbAdrsBooks, Books({{"", "Busy", 1}}));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Busy/Adrs.DB")));
    EXPECT_EQ(Adrs.Journal(), QByteArray("[DELETE]\nCount=1\n1=busy\n"));
    // Applying the journal now deletes the whole folder, so no book is left.
    LoadAddressBookList(Adrs.Path, true, {});
    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Busy")));
    EXPECT_TRUE(FbAdrsBooks.isEmpty());
}

TEST(FbEditionsTest, AJournalWithNothingLeftIsDeleted)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("Book"));
    // An empty name, a book that does not exist and a rename from a missing folder are all
    // dropped, and a journal left with nothing is removed rather than written out empty.
    Adrs.WriteJournal("[DELETE]\nCount=2\n1=NoSuchBook\n2=\n[RENAME]\nCount=1\n1=Ghost/Other\n");
    LoadAddressBookList(Adrs.Path, true, {});
    EXPECT_FALSE(Adrs.JournalExists());
    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Other")));
    EXPECT_EQ(FbAdrsBooks, Books({{"Book", "Book", 0}}));
}

TEST(FbEditionsTest, JournalEntriesReachNothingOutsideTheirOwnBookFolder)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("Book"));
    WriteFile(Adrs.Root.path() + QStringLiteral("/Victim/Adrs.DB"));
    WriteFile(Adrs.Path + QStringLiteral("loose.txt"));
    const QByteArray Outside = QDir::cleanPath(Adrs.Root.path() + QStringLiteral("/Victim")).toUtf8();
    // The entries use parent steps, an absolute path, the Adrs folder itself, trailing dot forms,
    // a trailing or leading slash and a nested target, and each one must be ignored.
    Adrs.WriteJournal("[DELETE]\nCount=6\n1=../Victim\n2=" + Outside +
                      "\n3=..\n4=.\n5=Book/.\n6=Book\\..\n"
                      "[RENAME]\nCount=5\n1=../Victim/Taken\n2=Book/../Escaped\n3=Book/\n4=/Book\n5=Book/x/y\n");
    LoadAddressBookList(Adrs.Path, true, {});
    EXPECT_TRUE(QFileInfo::exists(Adrs.Root.path() + QStringLiteral("/Victim/Adrs.DB")));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("loose.txt")));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Book/Adrs.DB")));
    EXPECT_FALSE(QFileInfo::exists(Adrs.Root.path() + QStringLiteral("/Escaped")));
    EXPECT_FALSE(Adrs.JournalExists()); // ignored entries are not kept either
    EXPECT_EQ(FbAdrsBooks, Books({{"Book", "Book", 0}}));

    // Empty names, dot, dot-dot and any slash or backslash are refused, yet two dots inside a name
    // are accepted.
    for (const char* Name : {"", ".", "..", "a/b", "/a", "a\\b"}) {
        EXPECT_FALSE(IsPlainBookFolderName(QString::fromLatin1(Name))) << Name;
    }
    EXPECT_TRUE(IsPlainBookFolderName(QStringLiteral("お客様..控え")));
}

TEST(FbEditionsTest, ALinkBesideTheBooksLeadsNoOperationOutside)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("Old"));
    WriteFile(Adrs.Root.path() + QStringLiteral("/Away/Keep.txt"));
    // A symbolic link inside the Adrs folder points at a sibling folder; no deletion or rename may
    // act on it or through it.
    ASSERT_TRUE(QFile::link(Adrs.Root.path() + QStringLiteral("/Away"), Adrs.Path + QStringLiteral("Link")));
    Adrs.WriteJournal("[DELETE]\nCount=1\n1=Link\n[RENAME]\nCount=2\n1=Old/Link\n2=Link/Taken\n");
    LoadAddressBookList(Adrs.Path, true, {});
    // The folder the link points to keeps its file, so the deletion did not follow the link.
    EXPECT_EQ(QDir(Adrs.Root.path() + QStringLiteral("/Away")).entryList(QDir::Files), QStringList{"Keep.txt"});
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Old/Adrs.DB")));
    EXPECT_TRUE(QFileInfo(Adrs.Path + QStringLiteral("Link")).isSymLink());
    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Taken")));
    // Nothing was done, so everything waits in the journal.
    EXPECT_EQ(Adrs.Journal(), QByteArray("[DELETE]\nCount=1\n1=Link\n[RENAME]\nCount=2\n1=Old/Link\n2=Link/Taken\n"));
}

TEST(FbEditionsTest, AJournalCountIsOnlyAClaim)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("Gone"));
    Adrs.MakeBook(QStringLiteral("Kept"));
    Adrs.MakeBook(QStringLiteral("Old"));
    // A huge count, a count written in hex and a very large key must not make the loader step
    // through every possible number.
    Adrs.WriteJournal("[DELETE]\nCount=2147483647\n1=Gone\n01=Kept\n[RENAME]\nCount=$7FFFFFFF\n"
                      "2000000000=Old/New\n");
    QElapsedTimer Timer;
    Timer.start();
    LoadAddressBookList(Adrs.Path, true, {});
    // Two seconds is far shorter than stepping through the claimed count would take.
    EXPECT_LT(Timer.elapsed(), 2000);
    EXPECT_FALSE(Adrs.Exists(QStringLiteral("Gone")));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Kept"))) << "01 is not the key of entry 1";
    // The rename at key 2000000000 is carried out, so the hex-written count is read and entries
    // far down it are reached.
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("New/Adrs.DB")));
}

TEST(FbEditionsTest, TheLinkedOrOpenBookIsNeverDeletedOrMoved)
{
    TAdrsFolder Adrs;
    Adrs.MakeBook(QStringLiteral("Linked"));
    Adrs.MakeBook(QStringLiteral("Open"));
    Adrs.WriteJournal("[DELETE]\nCount=1\n1=Linked\n[RENAME]\nCount=1\n1=Open/Renamed\n");
    // Links the second edition to the book "linked", in lower case; LinkedFbBookFolder turns that
    // into the folder through FbDataPaths[1].
    TSettings Linking;
    Linking.UseFbAdrs = true;
    Linking.FbSeries = 1;
    Linking.FbAdrsBookName = QStringLiteral("linked");
    FbDataPaths[1] = Adrs.Root.path() + QLatin1Char('/');
    // Marks Open as the book in use, which protects it just as the link protects Linked.
    SetFbOpenBookFolder(Adrs.Path + QStringLiteral("Open"));
    LoadAddressBookList(Adrs.Path, true, LinkedFbBookFolder(Linking));
    // The globals are reset right after the call, so the checks below and later tests see no
    // edition data or open book.
    FbDataPaths = {};
    SetFbOpenBookFolder({});
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Linked/Adrs.DB")));
    EXPECT_TRUE(Adrs.Exists(QStringLiteral("Open/Adrs.DB")));
    // Blocked entries still show their pending state and stay in the journal.
    EXPECT_EQ(FbAdrsBooks, Books({{"", "Linked", 1}, {"Renamed", "Open", 2}}));
    EXPECT_EQ(Adrs.Journal(), QByteArray("[DELETE]\nCount=1\n1=Linked\n[RENAME]\nCount=1\n1=Open/Renamed\n"));

    // Once released, the next run carries them out.
    LoadAddressBookList(Adrs.Path, true, {});
    // The rename now happens and the pending deletion is carried out, leaving only Renamed.
    EXPECT_EQ(FbAdrsBooks, Books({{"Renamed", "Renamed", 0}}));
}

TEST(FbEditionsTest, EditionsAreFoundThroughTheRegistryOrThePath)
{
    // Writes under the common application data folder rather than a temporary one, which is why
    // the files are removed at the end.
    const QString Pelmar = GetCommonAppDataFolder() + QStringLiteral("Pelmar/");
    QTemporaryDir Data;
    // The Path value has spaces around it; the expectations show these are trimmed and a trailing
    // slash is added.
    WriteFile(Pelmar + QStringLiteral("registry.ini"),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fbarea18.exe]\n"
              "Path= /opt/fernbook \n");
    WriteFile(Pelmar + QStringLiteral("fbarea18/fbarea18.ini"), "[BASE]\nDataPath= " + Data.path().toUtf8() + " \n");
    // The stale second entry shows that an edition found by neither route keeps its earlier
    // install path.
    FbInstallPaths = {QString(), QStringLiteral("/stale/")};
    FindDirectoryProductFolders();
    EXPECT_EQ(FbInstallPaths[0], QStringLiteral("/opt/fernbook/"));
    EXPECT_EQ(FbDataPaths[0], Data.path() + QLatin1Char('/'));
    EXPECT_EQ(FbInstallPaths[1], QStringLiteral("/stale/")); // not registered, not on PATH: kept
    EXPECT_EQ(FbDataPaths[1], QString());

    // A data folder that does not exist leaves the edition unusable.
    WriteFile(Pelmar + QStringLiteral("fbarea18/fbarea18.ini"), "[BASE]\nDataPath=/no/such/folder\n");
    FindDirectoryProductFolders();
    EXPECT_EQ(FbDataPaths[0], QString());

    // Not registered, but the program is on PATH.
    QTemporaryDir Bin;
    WriteFile(Bin.path() + QStringLiteral("/fbtype18"), "#!/bin/sh\n");
    // Owner read and execute rights let a PATH search accept the script as a program.
    QFile::setPermissions(Bin.path() + QStringLiteral("/fbtype18"), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    WriteFile(Pelmar + QStringLiteral("fbtype18/fbtype18.ini"), "[BASE]\nDataPath=" + Data.path().toUtf8() + "\n");
    {
        const TPathGuard Path(Bin.path());
        FindDirectoryProductFolders();
    }
    EXPECT_EQ(FbInstallPaths[1], Bin.path() + QLatin1Char('/'));
    EXPECT_EQ(FbDataPaths[1], Data.path() + QLatin1Char('/'));

    // Removes the shared files and resets both globals, so other tests start from nothing.
    QDir(Pelmar).removeRecursively();
    FbInstallPaths = {};
    FbDataPaths = {};
}

TEST(FbEditionsTest, ProductPagesFollowTheEdition)
{
    // Edition 1 has its own page, while 0 and the unknown 5 both fall back to the other page.
    EXPECT_TRUE(FbProductPageAddress(1).endsWith(QStringLiteral("/products/fbtype18/")));
    EXPECT_TRUE(FbProductPageAddress(0).endsWith(QStringLiteral("/products/fbarea18/")));
    EXPECT_TRUE(FbProductPageAddress(5).endsWith(QStringLiteral("/products/fbarea18/")));
}

} // namespace

// The address-book product writes its books by a definition of its own; the program reads them by
// its own. A field or index that one side renamed or resized would show only as a book that does
// not open, or a search that finds nothing.
TEST(FbEditionsTest, TheProductsBookIsTheTableTheProgramReads)
{
    const TTableDef Written = FernbookTableDef();
    const TTableDef Read = AdrsTableDef();
    // The counts are pinned as well as compared, so adding a field or index to both sides at once
    // still fails here.
    ASSERT_EQ(Written.Fields.size(), 63);
    ASSERT_EQ(Written.Fields.size(), Read.Fields.size());
    for (qsizetype I = 0; I < Read.Fields.size(); ++I) {
        EXPECT_EQ(Written.Fields[I], Read.Fields[I]) << "field " << I << ": " << Read.Fields[I].Name.toStdString();
    }
    ASSERT_EQ(Written.Indexes.size(), 19);
    ASSERT_EQ(Written.Indexes.size(), Read.Indexes.size());
    for (qsizetype I = 0; I < Read.Indexes.size(); ++I) {
        EXPECT_EQ(Written.Indexes[I], Read.Indexes[I]) << "index " << Read.Indexes[I].Name.toStdString();
    }
    // The table file name and both editions' passwords must agree as well as the layout.
    EXPECT_EQ(FernbookTableFile, AdrsFileName);
    for (const int Edition : {0, 1}) {
        EXPECT_EQ(FernbookPassword(Edition), AdrsPassword(Edition)) << Edition;
    }
}
