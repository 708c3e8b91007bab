// A table file damaged from outside (a page overwritten, the file cut short, a journal of a killed
// writer left beside it) and what the engine makes of it: every readable row saved, nothing of the
// old pages rolled into a new file, and the cost of the reading linear in the rows.
#include "platform/db/Collation.h"
#include "platform/db/Table.h"
#include "tests/support/SqlRows.h"
#include "tests/support/TableFaults.h"
#include "transfer/common/TableCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString Password = QStringLiteral("salvage-pw");

TTableDef RowsDef()
{
    return {{{QStringLiteral("RecNo"), TFieldType::Integer, 0},
             {QStringLiteral("Name"), TFieldType::String, 60},
             {QStringLiteral("Note"), TFieldType::Memo, 0}},
            {{QString(), QStringLiteral("RecNo"), true, true, false},
             {QStringLiteral("Name"), QStringLiteral("Name"), false, false, true}}};
}

QList<int> Leaves(const QString& File)
{
    return TableFaults::Pages(File, QStringLiteral("Rows"));
}

bool Delete(const QString& File, const char* Where)
{
    sqlite3* Db = nullptr;
    bool Ok = sqlite3_open(QFile::encodeName(File).constData(), &Db) == SQLITE_OK;
    RegisterCp932Collations(Db);
    Ok = Ok && sqlite3_exec(Db, (QByteArray("DELETE FROM Rows WHERE ") + Where).constData(), nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    sqlite3_close(Db);
    return Ok;
}

void Overwrite(const QString& File, int Page, char Byte)
{
    ASSERT_TRUE(TableFaults::OverwritePage(File, Page, Byte));
}

class TableSalvageTest : public ::testing::Test
{
protected:
    void SetUp() override { Session.AddPassword(Password); }

    // A table of Count rows numbered 0 .. Count-1, a few rows to a page; with Note, rows of that
    // size instead, and every LongEvery-th row so long that it runs on into overflow pages.
    void Make(int Count, const QString& Folder = {}, int Note = 600, int LongEvery = 0)
    {
        TTable Table(Session);
        Table.SetDatabaseName(Folder.isEmpty() ? Dir.path() : Folder);
        Table.SetTableName(QStringLiteral("Rows.DB"));
        Table.CreateTable(RowsDef(), Password);
        Table.Open();
        TTableTransaction Transaction(Table);
        for (int I = 0; I < Count; ++I) {
            Table.Append();
            Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(I);
            Table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("名前%1").arg(I));
            const bool Long = LongEvery > 0 && I % LongEvery == 0;
            Table.FieldByName(QStringLiteral("Note")).SetAsString(QString(Long ? 20000 : Note, u'x'));
            Table.Post();
        }
        Transaction.Commit();
    }
    QString File() const { return Dir.filePath(QStringLiteral("Rows.DB")); }
    TTable::TSalvageCount Salvage()
    {
        TTable Table(Session);
        Table.SetDatabaseName(Dir.path());
        Table.SetTableName(QStringLiteral("Rows.DB"));
        return Table.Salvage(RowsDef(), {}, Password);
    }
    // The rows the engine reads back through a plain open, after the check.
    QStringList Numbers()
    {
        TTable Table(Session);
        Table.SetDatabaseName(Dir.path());
        Table.SetTableName(QStringLiteral("Rows.DB"));
        Table.Open();
        EXPECT_TRUE(Table.IntegrityCheck().isEmpty());
        QStringList Result;
        for (Table.First(); !Table.Eof(); Table.Next())
            Result << Table.FieldByName(QStringLiteral("RecNo")).AsString();
        return Result;
    }

    QTemporaryDir Dir;
    TSession Session;
};

TEST_F(TableSalvageTest, AnOverwrittenPageCostsItsOwnRowsAndTheRestAreSavedWithTheLossCounted)
{
    Make(400);
    const QList<int> Leaf = Leaves(File());
    ASSERT_GT(Leaf.size(), 20);
    // Rubbish and zeros, as a torn write and a lost sector leave a page.
    Overwrite(File(), Leaf[5], '\x5a');
    Overwrite(File(), Leaf[12], '\0');
    TTable Plain(Session);
    Plain.SetDatabaseName(Dir.path());
    Plain.SetTableName(QStringLiteral("Rows.DB"));
    EXPECT_THROW(Plain.Rebuild(RowsDef()), EDatabaseError);

    const TTable::TSalvageCount Count = Salvage();
    EXPECT_GT(Count.Saved, 360);
    EXPECT_LT(Count.Saved, 400);
    // The intact index still counts every row the table held.
    EXPECT_EQ(Count.Lost, 400 - Count.Saved);
    const QStringList Kept = Numbers();
    EXPECT_EQ(Kept.size(), Count.Saved);
    // Nothing after the damage is lost with it: the last rows are all there.
    EXPECT_EQ(Kept.last(), QStringLiteral("399"));
    EXPECT_TRUE(Kept.contains(QStringLiteral("0")));
    EXPECT_EQ(SqlIndexNames(File()), QStringList{QStringLiteral("Rows_Name")});
    // The new file took the old one's place and nothing else stays beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Rows.DB")});
}

TEST_F(TableSalvageTest, AFileCutShortKeepsTheRowsBeforeTheCutWhereverItFalls)
{
    Make(300);
    const QString Whole = Dir.filePath(QStringLiteral("whole"));
    ASSERT_TRUE(QFile::copy(File(), Whole));
    const qint64 Size = QFileInfo(Whole).size();
    qint64 Before = 301;
    // From near the end of the rows back to a third of them, each cut inside a page.
    for (const qint64 Cut : {Size * 9 / 10, Size * 6 / 10, Size * 3 / 10}) {
        SCOPED_TRACE(Cut);
        QFile::remove(File());
        ASSERT_TRUE(QFile::copy(Whole, File()));
        ASSERT_TRUE(QFile::resize(File(), Cut / 8192 * 8192 + 100));
        const TTable::TSalvageCount Count = Salvage();
        EXPECT_LE(Count.Saved, Before);
        Before = Count.Saved;
        const QStringList Kept = Numbers();
        ASSERT_EQ(Kept.size(), Count.Saved);
        // What is kept is the table's first rows, in one run without gaps.
        for (int I = 0; I < Kept.size(); ++I) {
            ASSERT_EQ(Kept[I], QString::number(I));
        }
        EXPECT_NE(Count.Lost, 0);
    }
}

TEST_F(TableSalvageTest, TheReadingOfASoundOrDamagedFileGrowsWithItsRowsAlone)
{
    auto Steps = [this](int Rows, bool Damage) {
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        Make(Rows);
        if (Damage) {
            const QList<int> Leaf = Leaves(File());
            for (int I = 3; I < Leaf.size(); I += 10)
                Overwrite(File(), Leaf[I], '\x5a');
        }
        return Salvage().Steps;
    };
    for (const bool Damage : {false, true}) {
        SCOPED_TRACE(Damage);
        const qint64 Small = Steps(200, Damage);
        const qint64 Large = Steps(800, Damage);
        ASSERT_GT(Small, 0);
        EXPECT_LE(Large, Small * 5);
    }
}

// SQLite reaches a row only through the pages above it; the salvage reads every leaf that is whole,
// so whatever else the damage struck, those rows are saved, each once, and no deleted row returns.
TEST_F(TableSalvageTest, EveryRowOfAWholeLeafIsSavedOnceWhicheverOtherPageIsDamaged)
{
    // One row a leaf: the table's root stands over interior pages, and every seventh row runs on
    // into overflow pages.
    constexpr int Count = 2500;
    struct TCase
    {
        const char* Name;
        // Damages the file; answers the rows left on whole leaves.
        std::function<qint64(const QString& File)> Damage;
        bool Counted; // whether the file's indexes can still count what it held
    };
    QList<int> Deleted; // the rows a case deleted before the damage
    const std::vector<TCase> Cases = {
        {"the table's root",
         [](const QString& File) {
             Overwrite(File, TableFaults::RootPage(File, QStringLiteral("Rows")), '\x5a');
             return Count;
         },
         true},
        {"an interior page",
         [](const QString& File) {
             const QList<int> Interior = TableFaults::Pages(File, QStringLiteral("Rows"), "internal");
             EXPECT_GT(Interior.size(), 1);
             Overwrite(File,
                       Interior.value(0) == TableFaults::RootPage(File, QStringLiteral("Rows")) ? Interior.value(1)
                                                                                                : Interior.value(0),
                       '\0');
             return Count;
         },
         true},
        {"the first page",
         [](const QString& File) {
             Overwrite(File, 1, '\x5a');
             return Count;
         },
         false},
        {"the definition's page",
         [](const QString& File) {
             Overwrite(File, TableFaults::RootPage(File, QStringLiteral("_meta")), '\x5a');
             return Count;
         },
         true},
        {"a leaf written over another",
         [](const QString& File) {
             const QList<int> Leaf = Leaves(File);
             const qint64 Gone = TableFaults::CellsOn(File, Leaf[20]);
             EXPECT_TRUE(TableFaults::CopyPage(File, Leaf[10], Leaf[20]));
             return Count - Gone;
         },
         true},
        {"rows deleted before the root was damaged",
         [&Deleted](const QString& File) {
             const auto LeafOf = [&File](int Position) {
                 return int(TableFaults::PageFigure(File,
                                                    "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                                                    "ORDER BY path LIMIT 1 OFFSET ?2",
                                                    QStringLiteral("Rows"), Position));
             };
             const int Freed = LeafOf(300);
             EXPECT_TRUE(Delete(File, "RecNo BETWEEN 100 AND 399"));
             for (int RecNo = 100; RecNo < 400; ++RecNo)
                 Deleted << RecNo;
             // A freed page keeps what it held: here a copy of a leaf whose rows are deleted afterwards.
             const int Live = LeafOf(150);
             const QByteArray Before = QByteArray::number(
                 TableFaults::PageFigure(File,
                                         "SELECT total(ncell) FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' AND "
                                         "path < (SELECT path FROM dbstat WHERE pageno = ?2)",
                                         QStringLiteral("Rows"), Live));
             const QByteArray Cells = QByteArray::number(TableFaults::CellsOn(File, Live));
             const QStringList OnLive = SqlRows(
                 File,
                 QByteArray("SELECT RecNo FROM Rows ORDER BY RecNo LIMIT " + Cells + " OFFSET " + Before).constData());
             EXPECT_FALSE(OnLive.isEmpty());
             for (const QString& RecNo : OnLive)
                 Deleted << RecNo.toInt();
             EXPECT_TRUE(TableFaults::CopyPage(File, Live, Freed));
             EXPECT_TRUE(Delete(File, QByteArray("RecNo IN (" + OnLive.join(u',').toLatin1() + ")").constData()));
             Overwrite(File, TableFaults::RootPage(File, QStringLiteral("Rows")), '\x5a');
             return Count - Deleted.size();
         },
         true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        Deleted.clear();
        Make(Count, {}, 4500, 7);
        const qint64 Whole = Case.Damage(File());

        const TTable::TSalvageCount Salvaged = Salvage();
        EXPECT_EQ(Salvaged.Saved, Whole);
        EXPECT_EQ(Salvaged.Lost, Case.Counted ? Count - Deleted.size() - Whole : -1);
        const QStringList Kept = Numbers();
        EXPECT_EQ(Kept.size(), Whole);
        EXPECT_FALSE(std::any_of(Kept.cbegin(), Kept.cend(),
                                 [&Deleted](const QString& Number) { return Deleted.contains(Number.toInt()); }));
        // The long rows came back whole from their overflow pages.
        EXPECT_EQ(SqlRows(File(), "SELECT count(*) FROM Rows WHERE length(Note) = 20000 AND RecNo % 7 = 0"),
                  SqlRows(File(), "SELECT count(*) FROM Rows WHERE RecNo % 7 = 0"));
        // The new file is the program's, protected as the old one was, whatever page told that.
        TSession Stranger;
        TTable Other(Stranger);
        Other.SetDatabaseName(Dir.path());
        Other.SetTableName(QStringLiteral("Rows.DB"));
        EXPECT_THROW(Other.Open(), EDatabaseError);
    }
}

// A file in which nothing is a row of the table, or whose schema says it is another program's, is
// refused as no table of this program and left as it was.
TEST_F(TableSalvageTest, AFileWithoutARowOfTheTableIsRefusedAndLeftAsItWas)
{
    QTemporaryDir Elsewhere;
    const QString Foreign = Elsewhere.filePath(QStringLiteral("other.db"));
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Foreign).constData(), &Db), SQLITE_OK);
    // Its rows are of the very shape of the table's: only its schema tells it apart.
    ASSERT_EQ(sqlite3_exec(Db,
                           "CREATE TABLE Other (Id INTEGER PRIMARY KEY, Name TEXT, Note TEXT); "
                           "INSERT INTO Other VALUES (1, 'a', 'b'), (2, 'c', 'd')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(Db);
    QFile In(Foreign);
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    QByteArray Rubbish(40000, '\0');
    for (int I = 0; I < Rubbish.size(); ++I)
        Rubbish[I] = char((I * 7919) >> 3);
    for (const QByteArray& Bytes : {QByteArray(), Rubbish, In.readAll()}) {
        SCOPED_TRACE(Bytes.size());
        QFile Out(File());
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Out.write(Bytes);
        Out.close();
        EXPECT_THROW(Salvage(), EForeignTableError);
        QFile After(File());
        ASSERT_TRUE(After.open(QIODevice::ReadOnly));
        EXPECT_EQ(After.readAll(), Bytes);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Rows.DB")});
    }
}

void KillWriterMidway(const QString& File)
{
    TableFaults::KillWriterMidway(File,
                                  "UPDATE Rows SET Note = hex(randomblob(400)); DELETE FROM Rows WHERE RecNo % 2 = 0");
}

TEST_F(TableSalvageTest, AFileCopiedIntoPlaceIsNotRolledBackByTheJournalOfTheOneItReplaced)
{
    Make(200);
    QTemporaryDir Backup;
    Make(50, Backup.path());
    KillWriterMidway(File());
    ASSERT_TRUE(QFile::exists(File() + QStringLiteral("-journal")));

    EXPECT_EQ(CopyTableFiles(Backup.path(), Dir.path(), {QStringLiteral("Rows.DB")}), CopyTableFilesDone);
    EXPECT_FALSE(QFile::exists(File() + QStringLiteral("-journal")));
    EXPECT_EQ(Numbers().size(), 50);
}

TEST_F(TableSalvageTest, AFailedPlacementLeavesTheOldFileWithItsJournal)
{
    Make(100);
    KillWriterMidway(File());
    const QString Journal = File() + QStringLiteral("-journal");
    QFile In(Journal);
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    const QByteArray Pending = In.readAll();
    // The new file's name cannot be renamed: it is not there.
    EXPECT_THROW(PutTableFileInPlace(Dir.filePath(QStringLiteral(".missing")), File()), EDatabaseError);
    QFile After(Journal);
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Pending);
    // The old file still rolls back to its rows as they were before the killed writer.
    EXPECT_EQ(Numbers().size(), 100);
}

} // namespace
