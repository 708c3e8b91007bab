/*
 * Drives TTable against a fresh temporary folder per test and checks its behaviour end to end:
 * creation and password protection, walking each index in both directions, the cursor at its ends,
 * FindKey, ranges and filters, editing, width cuts and the UTF-8 bytes stored, case-folded order,
 * transactions and savepoints, reuse of cached statements, exclusive opening and maintenance,
 * survival of a killed writer, look-ups that leave the cursor alone, and a table object destroyed
 * mid-work. The fixture only names the table; each test creates it from PeopleDef and then opens
 * it. AddRow, Forward and Backward are the shared helpers most tests build on.
 */
#include "platform/db/Collation.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Six fields and four indexes: the primary one on RecNo, one index each on Name and on Tel, and
// NameTel over Name then Tel. The tests walk Name and NameTel with letter case folded, and those
// are the two indexes whose last flag is true.
TTableDef PeopleDef()
{
    return {{{"RecNo", TFieldType::Integer, 0},
             {"Name", TFieldType::String, 10},
             {"Tel", TFieldType::String, 11},
             {"Stamp", TFieldType::DateTime, 0},
             {"Active", TFieldType::Boolean, 0},
             {"Note", TFieldType::Memo, 100}},
            {{"", "RecNo", true, true, false},
             {"Name", "Name", false, false, true},
             {"Tel", "Tel", false, false, false},
             {"NameTel", "Name;Tel", false, false, true}}};
}

class TableEngineTest : public ::testing::Test
{
protected:
    // A failed check on the temporary folder ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Table.SetDatabaseName(Dir.path());
        Table.SetTableName("People.DB");
    }

    // Sets only RecNo, Name and Tel, so Stamp, Active and Note keep whatever a new record starts
    // with. Post throws on a RecNo already present and leaves the insert open, which the caller
    // then has to Cancel.
    void AddRow(int RecNo, const QString& Name, const QString& Tel)
    {
        Table.Append();
        Table.FieldByName("RecNo").SetAsInteger(RecNo);
        Table.FieldByName("Name").SetAsString(Name);
        Table.FieldByName("Tel").SetAsString(Tel);
        Table.Post();
    }

    // RecNo of every record from First to Eof.
    QList<int> Forward()
    {
        QList<int> Result;
        // Next from the last record sets Eof and stays there, so the loop collects the last record
        // before it stops.
        for (Table.First(); !Table.Eof(); Table.Next())
            Result << Table.FieldByName("RecNo").AsInteger();
        return Result;
    }

    QList<int> Backward()
    {
        QList<int> Result;
        // Last sets Eof but not Bof, and Bof comes only with the Prior that tries to go before the
        // first record, so every record is collected.
        for (Table.Last(); !Table.Bof(); Table.Prior())
            Result << Table.FieldByName("RecNo").AsInteger();
        return Result;
    }

    QTemporaryDir Dir;
    TTable Table;
};

TEST_F(TableEngineTest, CreatedTableCarriesItsDefinitionAndOpensOnlyWithItsPassword)
{
    // Clears passwords other tests may have left in the default session, so the first Open below
    // has none to try.
    DefaultSession().RemoveAllPasswords();
    Table.CreateTable(PeopleDef(), "secret");
    // Creation makes the one file and nothing beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"People.DB"});

    try {
        Table.Open();
        FAIL() << "opened without the password";
    } catch (const EDatabaseError& Error) {
        EXPECT_TRUE(Error.Message().contains("password")) << Error.Message().toStdString();
    }
    // A refused open leaves the table closed.
    EXPECT_FALSE(Table.Active());

    TSession Other;
    Other.AddPassword("wrong");
    // A session may hold several passwords; a wrong one tried first does not stop the right one
    // from opening the table.
    Other.AddPassword("secret");
    TTable WithPassword(Other);
    WithPassword.SetDatabaseName(Dir.path());
    WithPassword.SetTableName("People.DB");
    WithPassword.Open();
    EXPECT_TRUE(WithPassword.Protected());
    // The definition read back from the file equals the one the table was created with.
    EXPECT_EQ(WithPassword.Definition(), PeopleDef());
    EXPECT_TRUE(WithPassword.IsEmpty());
    EXPECT_EQ(WithPassword.RecordCount(), 0);
}

TEST_F(TableEngineTest, FailedCreationLeavesNoFileBehind)
{
    TTableDef Bad = PeopleDef();
    // An index on a field that does not exist makes creation throw, and the half-made file must be
    // gone.
    Bad.Indexes << TIndexDef{"Missing", "NoSuchField"};
    EXPECT_THROW(Table.CreateTable(Bad, "secret"), EDatabaseError);
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // An AutoInc field outside the primary key is refused the same way.
    TTableDef AutoIncNotKey{{{"Id", TFieldType::Integer, 0}, {"Counter", TFieldType::AutoInc, 0}},
                            {{"", "Id", true, true, false}}};
    EXPECT_THROW(Table.CreateTable(AutoIncNotKey), EDatabaseError);
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    TTable Missing;
    Missing.SetDatabaseName(Dir.path() + "/nowhere");
    Missing.SetTableName("People.DB");
    // A folder that does not exist fails both creation and opening.
    EXPECT_THROW(Missing.CreateTable(PeopleDef()), EDatabaseError);
    EXPECT_THROW(Missing.Open(), EDatabaseError);
}

TEST_F(TableEngineTest, WalksEveryIndexWithTiesInKeyOrder)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    AddRow(5, "beta", "0300000002");
    AddRow(1, "Alpha", "0300000002");
    AddRow(3, "ALPHA", "0300000001");
    AddRow(2, "alpha", "0300000002");
    AddRow(4, "Beta", "0300000001");

    struct TCase
    {
        QString Index;
        QList<int> Order;
    };
    // Ties fall back to RecNo: Tel 0300000001 holds 3 and 4, then 0300000002 holds 1, 2 and 5;
    // NameTel orders the three alphas by Tel, 3 before 1 and 2, then beta 4 (Tel ending 01) before
    // 5.
    const TCase Cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"Tel", {3, 4, 1, 2, 5}},
        {"Name", {1, 2, 3, 4, 5}}, // case folded: three alphas, then two betas, each by RecNo
        {"NameTel", {3, 1, 2, 4, 5}},
    };
    for (const TCase& Case : Cases) {
        Table.SetIndexName(Case.Index);
        EXPECT_EQ(Forward(), Case.Order) << Case.Index.toStdString();
        QList<int> Reversed(Case.Order.rbegin(), Case.Order.rend());
        EXPECT_EQ(Backward(), Reversed) << Case.Index.toStdString();
        EXPECT_EQ(Table.RecordCount(), 5);
    }

    // Next past the end stays on the last record; Prior from there goes to the one before it.
    Table.SetIndexName("Tel");
    Table.Last();
    // Last sets Eof at once while it stands on the last record, RecNo 5 in Tel order.
    EXPECT_TRUE(Table.Eof());
    Table.Prior();
    EXPECT_FALSE(Table.Eof());
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 2);
    Table.Next();
    Table.Next();
    EXPECT_TRUE(Table.Eof());
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 5);
    Table.Prior();
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 2);

    Table.First();
    // From 3, the first in Tel order, three steps land on 2; MoveBy(10) can then go only one step,
    // to 5, and answers 1, and MoveBy(-10) goes back four to 3 and answers -4: each answers the
    // steps actually taken.
    EXPECT_EQ(Table.MoveBy(3), 3);
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 2);
    EXPECT_EQ(Table.MoveBy(10), 1);
    EXPECT_TRUE(Table.Eof());
    EXPECT_EQ(Table.MoveBy(-10), -4);
    EXPECT_TRUE(Table.Bof());
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 3);

    // The index chosen stays across Close and may be chosen before Open.
    Table.Close();
    EXPECT_EQ(Table.IndexName(), "Tel");
    Table.SetIndexName("NameTel");
    Table.Open();
    EXPECT_EQ(Forward(), (QList<int>{3, 1, 2, 4, 5}));
    Table.Close();
    Table.SetIndexName("NoSuchIndex");
    // An index that does not exist is caught only at Open, which throws and leaves the table
    // closed.
    EXPECT_THROW(Table.Open(), EDatabaseError);
    EXPECT_FALSE(Table.Active());
}

TEST_F(TableEngineTest, IndexChangeKeepsTheCurrentRecord)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    for (int I = 1; I <= 20; ++I)
        AddRow(I, QString("n%1").arg(21 - I, 2, 10, QChar('0')), QString("03%1").arg(I % 4));
    ASSERT_TRUE(Table.FindKey({7}));
    // Changing the index keeps the current record, and Next then follows the new index's order
    // from there.
    Table.SetIndexName("Name");
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 7);
    Table.Next();
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 6); // "n15" follows "n14"
    Table.SetIndexName("Tel");
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 6);
    Table.Next();
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 10); // next with Tel "032"
    EXPECT_FALSE(Table.Bof());
    EXPECT_FALSE(Table.Eof());
}

TEST_F(TableEngineTest, FindKeyRangeAndFilter)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    AddRow(1, "a", "0311112222");
    AddRow(2, "b", "0522223333");
    AddRow(3, "c", "0311112222");
    AddRow(4, "d", "0311112223");

    EXPECT_TRUE(Table.FindKey({3}));
    EXPECT_EQ(Table.FieldByName("Name").AsString(), "c");
    Table.SetRange({"2"}, {3}); // the primary index takes numbers in any form
    EXPECT_EQ(Forward(), (QList<int>{2, 3}));
    Table.CancelRange();
    // A failed FindKey leaves the cursor on the record it was on.
    EXPECT_FALSE(Table.FindKey({9}));
    EXPECT_EQ(Table.FieldByName("Name").AsString(), "c");

    Table.SetIndexName("Tel");
    ASSERT_TRUE(Table.FindKey({"0311112222"}));
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 1);
    // FindKey needs the whole key: a shorter text that starts the stored one is not found.
    EXPECT_FALSE(Table.FindKey({"031111222"}));

    Table.SetRange({"0311112222"}, {"0311112222"});
    EXPECT_EQ(Forward(), (QList<int>{1, 3}));
    EXPECT_EQ(Backward(), (QList<int>{3, 1}));
    EXPECT_EQ(Table.RecordCount(), 2);
    Table.CancelRange();
    EXPECT_EQ(Table.RecordCount(), 4);

    Table.SetIndexName("Name");
    ASSERT_TRUE(Table.FindKey({"B"})); // case-insensitive index
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 2);

    // The C++ predicate and the SQL condition with its bound value must both pass: LIKE '03%'
    // drops RecNo 2 and the predicate drops 3, leaving 1 and 4 in Name order.
    Table.SetFilter([](TTable& T) { return T.FieldByName("RecNo").AsInteger() != 3; }, "Tel LIKE ?", {"03%"});
    Table.SetFiltered(true);
    EXPECT_EQ(Forward(), (QList<int>{1, 4}));
    EXPECT_EQ(Table.RecordCount(), 2);
    // FindKey does not reach a record the filter hides.
    EXPECT_FALSE(Table.FindKey({"c"}));
    Table.SetFiltered(false);
    EXPECT_EQ(Table.RecordCount(), 4);
}

// Long runs of equal keys and a filter that refuses most rows make the cursor read on across
// several batches in both directions.
TEST_F(TableEngineTest, FilteredWalkAcrossLongRunsOfEqualKeys)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    QList<int> Expected;
    {
        TTableTransaction Transaction(Table);
        for (int RecNo = 1; RecNo <= 400; ++RecNo) {
            // Every 100th row gets its own name zz<RecNo> and sorts after all the rows named same;
            // the others share one key, so the Name index orders them by RecNo.
            AddRow(RecNo, RecNo % 100 == 0 ? QString("zz%1").arg(RecNo) : QString("same"), "0");
            if (RecNo % 7 == 0 && RecNo % 100 != 0)
                Expected << RecNo;
        }
        Transaction.Commit();
    }
    for (int RecNo : {100, 200, 300, 400})
        if (RecNo % 7 == 0)
            Expected << RecNo;
    Table.SetIndexName("Name");
    Table.SetFilter([](TTable& T) { return T.FieldByName("RecNo").AsInteger() % 7 == 0; });
    Table.SetFiltered(true);
    EXPECT_EQ(Forward(), Expected);
    EXPECT_EQ(Backward(), QList<int>(Expected.rbegin(), Expected.rend()));
    // 57 rows pass, the multiples of 7 from 7 to 399.
    EXPECT_EQ(Table.RecordCount(), Expected.size());
    Table.First();
    // Thirty steps from the first passing row, 7, land on Expected[30], RecNo 217.
    EXPECT_EQ(Table.MoveBy(30), 30);
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), Expected[30]);
}

TEST_F(TableEngineTest, EditingPostsCancelsAndDeletes)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    // Fields may be set only while editing or inserting, and the table is still browsing here.
    EXPECT_THROW(Table.FieldByName("Name").SetAsString("x"), EDatabaseError); // browse mode
    EXPECT_THROW((void)Table.FieldByName("Nope"), EDatabaseError);
    AddRow(1, "one", "01");
    AddRow(2, "two", "02");
    AddRow(3, "three", "03");
    // The duplicate RecNo fails at Post, and the insert stays open until Cancel drops it.
    EXPECT_THROW(AddRow(2, "dup", "0"), EDatabaseError);
    Table.Cancel();

    const QDateTime Stamp(QDate(2026, 12, 9), QTime(5, 30, 15));
    ASSERT_TRUE(Table.FindKey({2}));
    Table.Edit();
    Table.FieldByName("Name").SetAsString("zwei");
    Table.FieldByName("Stamp").SetAsDateTime(Stamp);
    Table.FieldByName("Active").SetAsBoolean(true);
    Table.FieldByName("Note").SetAsMemo("line 1\r\nline 2");
    Table.Post();
    Table.Edit();
    Table.FieldByName("Name").SetAsString("lost");
    Table.Cancel();
    // Refresh rereads the row, so the values checked below come from the file and the cancelled
    // name is gone.
    Table.Refresh();
    EXPECT_EQ(Table.FieldByName("Name").AsString(), "zwei");
    EXPECT_EQ(Table.FieldByName("Stamp").AsDateTime(), Stamp);
    // As a number the stamp counts days from 1899-12-30, 46365 to the date, plus 19815 / 86400 =
    // 0.229340 of a day for 05:30:15.
    EXPECT_NEAR(Table.FieldByName("Stamp").AsFloat(), 46365.229340, 1e-6);
    EXPECT_TRUE(Table.FieldByName("Active").AsBoolean());
    EXPECT_EQ(Table.FieldByName("Note").AsMemo(), "line 1\r\nline 2");

    Table.Delete();
    // Deleting moves to the next record in index order; deleting the last one, 3, goes back to 1
    // and sets Eof.
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 3);
    Table.Delete();
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 1);
    EXPECT_TRUE(Table.Eof());
    Table.Delete();
    EXPECT_TRUE(Table.IsEmpty());
    EXPECT_EQ(Table.RecordCount(), 0);
}

TEST_F(TableEngineTest, TextIsCutToItsWidthOnACharacterBoundary)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    struct TCase
    {
        QString In;
        QString Stored;
    };
    // Name is 10 wide, counted in bytes as CP932 takes them: ASCII and half-width kana one byte
    // each, hiragana two each.
    const TCase Cases[] = {
        {"abcdefghijKL", "abcdefghij"},
        {"あいうえおか", "あいうえお"},
        {"aあいうえお", "aあいうえ"}, // 11 bytes: the last character would be split
        {"ｱｲｳｴｵｶｷｸｹｺｻ", "ｱｲｳｴｵｶｷｸｹｺ"},
    };
    int RecNo = 0;
    for (const TCase& Case : Cases) {
        AddRow(++RecNo, Case.In, "0");
        ASSERT_TRUE(Table.FindKey({RecNo}));
        EXPECT_EQ(Table.FieldByName("Name").AsString(), Case.Stored) << Case.In.toStdString();
    }
}

// The file holds what Qt's UTF-8 encoder makes of a text, whatever its characters: the engine encodes
// the plane of CP932 itself and leaves a text with any surrogate, paired or not, to Qt.
TEST_F(TableEngineTest, TextIsStoredAsQtEncodesItInUtf8)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    // The cases reach the last two-byte and the first three-byte code points, the top of the basic
    // plane, a character beyond it, and lone surrogates.
    const QString Cases[] = {
        QStringLiteral("plain"),
        QStringLiteral("caf\u00e9 \u07ff\u0800"),
        QStringLiteral("株式会社ｶﾌﾞｼｷ\uffff"),
        QStringLiteral("\U0001F4DE 電話"),
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00),
    };
    int RecNo = 0;
    for (const QString& Case : Cases) {
        Table.Append();
        Table.FieldByName("RecNo").SetAsInteger(++RecNo);
        Table.FieldByName("Note").SetAsMemo(Case);
        Table.Post();
    }
    Table.Close();
    sqlite3* Db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(Dir.filePath("People.DB")).constData(), &Db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* Read = nullptr;
    // The column is read as a blob through a separate read-only connection, so the bytes compared
    // are the ones stored in the file.
    ASSERT_EQ(sqlite3_prepare_v2(Db, "SELECT CAST(Note AS BLOB) FROM People ORDER BY RecNo", -1, &Read, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(Db);
    for (const QString& Case : Cases) {
        ASSERT_EQ(sqlite3_step(Read), SQLITE_ROW);
        const QByteArray Stored(static_cast<const char*>(sqlite3_column_blob(Read, 0)), sqlite3_column_bytes(Read, 0));
        QStringEncoder Utf8(QStringEncoder::Utf8);
        const QByteArray Expected = Utf8.encode(Case);
        EXPECT_EQ(Stored.toHex(' '), Expected.toHex(' ')) << Case.toStdString();
    }
    sqlite3_finalize(Read);
    sqlite3_close(Db);
}

TEST_F(TableEngineTest, CaseInsensitiveOrderOfMixedAsciiAndKana)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    // Mixed ASCII, hiragana, katakana and half-width katakana names, where Kana and kana are equal
    // once case is folded.
    const QStringList Names{"ｶﾅ", "かな", "Kana", "kana", "KANA2", "カナ", "123", "ｶﾞｲﾄﾞ"};
    for (int I = 0; I < Names.size(); ++I)
        AddRow(I + 1, Names[I], "0");
    Table.SetIndexName("Name");
    QStringList Got;
    for (Table.First(); !Table.Eof(); Table.Next())
        Got << Table.FieldByName("Name").AsString();
    // Digits come first, then the ASCII names with the tie of Kana and kana kept in RecNo order,
    // then hiragana, katakana and half-width katakana.
    EXPECT_EQ(Got, (QStringList{"123", "Kana", "kana", "KANA2", "かな", "カナ", "ｶﾅ", "ｶﾞｲﾄﾞ"}));
}

TEST_F(TableEngineTest, TransactionsAndSavepoints)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    {
        TTableTransaction Transaction(Table);
        AddRow(1, "kept", "0");
        Table.Savepoint("record");
        AddRow(2, "refused", "0");
        // Rolling back to the savepoint drops row 2 only; row 1, posted before it, stays in the
        // transaction.
        Table.RollbackToSavepoint("record");
        // The same savepoint name is set again for the next row, and releasing it keeps row 3.
        Table.Savepoint("record");
        AddRow(3, "kept", "0");
        Table.ReleaseSavepoint("record");
        Transaction.Commit();
    }
    {
        TTableTransaction Transaction(Table);
        // The transaction object goes out of scope without Commit, so row 4 is rolled back.
        AddRow(4, "rolled back", "0");
    }
    EXPECT_FALSE(Table.InTransaction());
    EXPECT_EQ(Forward(), (QList<int>{1, 3}));
}

// Bulk work keeps its insert, update and savepoint statements past the statement cache, which
// filters and ranges empty; each record must still get its own values and no other's.
TEST_F(TableEngineTest, RecordsKeepTheirOwnValuesAcrossAnEmptiedStatementCache)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    // Three hundred filters, each with its own SQL text and each run once by First; Round keeps
    // the texts of the three calls from repeating.
    const auto EmptyTheStatementCache = [this](int Round) {
        for (int I = 0; I < 300; ++I) {
            Table.SetFilter(nullptr, QStringLiteral("RecNo <> %1").arg(Round * 1000 + I));
            Table.SetFiltered(true);
            Table.First();
        }
        Table.SetFiltered(false);
    };
    {
        TTableTransaction Transaction(Table);
        Table.Savepoint("record");
        Table.Append();
        Table.FieldByName("RecNo").SetAsInteger(1);
        Table.FieldByName("Name").SetAsString("one");
        Table.FieldByName("Note").SetAsMemo("a note of the first");
        Table.FieldByName("Active").SetAsBoolean(true);
        Table.Post();
        Table.ReleaseSavepoint("record");
        EmptyTheStatementCache(1);
        Table.Savepoint("record");
        AddRow(2, "refused", "02");
        Table.RollbackToSavepoint("record");
        Table.Savepoint("other");
        AddRow(3, "three", "03");
        Table.ReleaseSavepoint("other");
        EmptyTheStatementCache(2);
        Table.Savepoint("record");
        AddRow(4, "four", "04");
        Table.ReleaseSavepoint("record");
        Transaction.Commit();
    }
    ASSERT_TRUE(Table.FindKey({3}));
    Table.Edit();
    Table.FieldByName("Tel").SetAsString("0333");
    Table.Post();
    EmptyTheStatementCache(3);
    ASSERT_TRUE(Table.FindKey({4}));
    Table.Edit();
    Table.FieldByName("Tel").SetAsString("0444");
    Table.Post();

    EXPECT_EQ(Forward(), (QList<int>{1, 3, 4}));
    ASSERT_TRUE(Table.FindKey({1}));
    EXPECT_EQ(Table.FieldByName("Note").AsMemo(), "a note of the first");
    EXPECT_TRUE(Table.FieldByName("Active").AsBoolean());
    // Row 1 never had Tel set, so it must read empty, and row 3 must carry none of row 1's Note or
    // Active.
    EXPECT_EQ(Table.FieldByName("Tel").AsString(), "");
    ASSERT_TRUE(Table.FindKey({3}));
    EXPECT_EQ(Table.FieldByName("Name").AsString(), "three");
    EXPECT_EQ(Table.FieldByName("Tel").AsString(), "0333");
    EXPECT_EQ(Table.FieldByName("Note").AsMemo(), "");
    EXPECT_FALSE(Table.FieldByName("Active").AsBoolean());
    ASSERT_TRUE(Table.FindKey({4}));
    EXPECT_EQ(Table.FieldByName("Tel").AsString(), "0444");

    // A record appended and cancelled gives the one before back whole.
    Table.Append();
    Table.FieldByName("Name").SetAsString("dropped");
    // Cancelling the append returns to record 4 with its values whole, and that record can be
    // edited at once.
    Table.Cancel();
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 4);
    EXPECT_EQ(Table.FieldByName("Name").AsString(), "four");
    Table.Edit();
    Table.FieldByName("Name").SetAsString("vier");
    Table.Post();
    Table.Refresh();
    EXPECT_EQ(Table.FieldByName("Name").AsString(), "vier");
    EXPECT_EQ(Table.RecordCount(), 3);
}

TEST_F(TableEngineTest, ExclusiveOpenShutsOthersOutAndMaintenanceKeepsRows)
{
    Table.CreateTable(PeopleDef(), "pw");
    // The password goes into the default session so this table can be opened, and it is removed
    // again at the end so later tests do not inherit it.
    DefaultSession().AddPassword("pw");
    Table.Open();
    for (int I = 1; I <= 50; ++I)
        AddRow(I, QString("name%1").arg(I), "0");
    ASSERT_TRUE(Table.FindKey({10}));
    Table.Delete();
    Table.Close();

    Table.SetExclusive(true);
    Table.Open();
    TSession Impatient;
    Impatient.AddPassword("pw");
    // With a 50 ms busy wait the other session gives up quickly while the exclusive open holds the
    // file.
    Impatient.SetBusyTimeout(50);
    TTable Other(Impatient);
    Other.SetDatabaseName(Dir.path());
    Other.SetTableName("People.DB");
    EXPECT_THROW(Other.Open(), EDatabaseError);

    // Packing after row 10 was deleted must keep the other 49 rows, as both copies below show.
    Table.Pack();
    EXPECT_TRUE(Table.RegenerateIndexes().isEmpty());
    EXPECT_TRUE(Table.IntegrityCheck().isEmpty());
    Table.CopyTo(Dir.path() + "/Copy.DB");
    Table.Close();
    Table.SetExclusive(false);

    // BackupTableFile runs on the closed table; both copies keep the password and the case-folded
    // Name index, so NAME20 finds name20.
    BackupTableFile(Dir.filePath("People.DB"), Dir.filePath("Backup.DB"));
    for (const char* Name : {"Copy.DB", "Backup.DB"}) {
        TTable Copy;
        Copy.SetDatabaseName(Dir.path());
        Copy.SetTableName(Name);
        Copy.Open();
        EXPECT_TRUE(Copy.Protected());
        EXPECT_EQ(Copy.RecordCount(), 49);
        Copy.SetIndexName("Name");
        EXPECT_TRUE(Copy.FindKey({"NAME20"}));
    }
    DefaultSession().RemovePassword("pw");
}

// A child posts rows until it is killed; every row it was told had been posted must be there.
TEST_F(TableEngineTest, PostedRowsSurviveAKill)
{
    Table.CreateTable(PeopleDef());
    // The child reports each RecNo only after Post returns, so every number the parent reads was
    // already posted.
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        close(Pipe[0]);
        try {
            TTable Writer;
            Writer.SetDatabaseName(Dir.path());
            Writer.SetTableName("People.DB");
            Writer.Open();
            for (int RecNo = 1;; ++RecNo) {
                Writer.Append();
                Writer.FieldByName("RecNo").SetAsInteger(RecNo);
                Writer.FieldByName("Name").SetAsString(QString("row%1").arg(RecNo));
                Writer.FieldByName("Note").SetAsMemo(QString(500, QChar('x')));
                Writer.Post();
                if (write(Pipe[1], &RecNo, sizeof RecNo) != sizeof RecNo)
                    _exit(2);
            }
        } catch (...) {
            _exit(3);
        }
    }
    close(Pipe[1]);
    int Reported = 0;
    int Value = 0;
    // The parent waits for at least 40 reported rows before the kill, so the check runs on a table
    // that really holds posted rows.
    while (Reported < 40 && read(Pipe[0], &Value, sizeof Value) == sizeof Value)
        Reported = Value;
    kill(Child, SIGKILL);
    // Numbers written before the kill are still in the pipe; draining it to end of file gives the
    // last row known to be posted.
    while (read(Pipe[0], &Value, sizeof Value) == sizeof Value)
        Reported = Value;
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFSIGNALED(Status));
    ASSERT_GE(Reported, 40);

    Table.Open();
    EXPECT_TRUE(Table.IntegrityCheck().isEmpty());
    for (int RecNo = 1; RecNo <= Reported; ++RecNo) {
        ASSERT_TRUE(Table.FindKey({RecNo})) << RecNo;
    }
    // The child may have posted one more row than it managed to report, so the count is only
    // required to reach Reported.
    EXPECT_GE(Table.RecordCount(), Reported);
}

// A look-up in another index answers the first record of that index's order and leaves the cursor,
// its index and a range where they were; letter case counts as in FindKey.
TEST_F(TableEngineTest, LookupKeyAnswersWithoutMovingTheCursor)
{
    Table.CreateTable(PeopleDef());
    Table.Open();
    AddRow(3, "b", "0311");
    AddRow(1, "a", "0311");
    AddRow(2, "c", "0322");
    Table.SetIndexName("Name");
    // The range b..c on the Name index holds RecNo 3 and 2; the look-ups below must leave the
    // cursor on 2 and this range in place.
    Table.SetRange({"b"}, {"c"});
    ASSERT_TRUE(Table.FindKey({"c"}));
    // Tel 0311 is in RecNo 1 and 3; the answer is 1, the first in Tel order, where ties go by
    // RecNo.
    EXPECT_EQ(Table.LookupKey("Tel", {"0311"}, "RecNo"), QVariant(qint64(1)));
    EXPECT_EQ(Table.LookupKey("Tel", {"0322"}, "Name"), QVariant(QStringLiteral("c")));
    // A key with no match answers an invalid QVariant.
    EXPECT_FALSE(Table.LookupKey("Tel", {"0399"}, "RecNo").isValid());
    EXPECT_EQ(Table.LookupKey("Name", {"A"}, "RecNo"), QVariant(qint64(1))) << "the index folds case";
    EXPECT_EQ(Table.LookupKey("", {2}, "Name"), QVariant(QStringLiteral("c")));
    // The same look-up asked again answers for its new key alone; several asked in one statement
    // answer as each alone.
    EXPECT_EQ(Table.LookupKey("Tel", {"0322"}, "RecNo"), QVariant(qint64(2)));
    EXPECT_FALSE(Table.LookupKey("Tel", {"0399"}, "RecNo").isValid());
    // Each pair is answered alone: with Name C the middle answer is 2, with Z nothing, and Tel
    // 0399 is nothing in both.
    for (const char* Second : {"C", "Z"})
        EXPECT_EQ(Table.LookupKeys({{"Tel", "0311"}, {"Name", Second}, {"Tel", "0399"}}, "RecNo"),
                  (std::vector<QVariant>{qint64(1), Second[0] == 'C' ? QVariant(qint64(2)) : QVariant(), QVariant()}));
    // The same names fewer or more times are look-ups of their own.
    EXPECT_EQ(Table.LookupKeys({{"Tel", "0311"}, {"Name", "C"}}, "RecNo"),
              (std::vector<QVariant>{qint64(1), qint64(2)}));
    EXPECT_EQ(Table.LookupKeys({{"Tel", "0311"}, {"Name", "C"}, {"Tel", "0399"}, {"Tel", "0322"}}, "RecNo"),
              (std::vector<QVariant>{qint64(1), qint64(2), QVariant(), qint64(2)}));
    EXPECT_EQ(Table.FieldByName("RecNo").AsInteger(), 2);
    EXPECT_EQ(Table.IndexName(), QStringLiteral("Name"));
    EXPECT_EQ(Forward(), QList<int>({3, 2}));
    // An unknown index or an unknown result field throws, for one look-up or for several.
    EXPECT_THROW((void)Table.LookupKey("Gone", {"x"}, "RecNo"), EDatabaseError);
    EXPECT_THROW((void)Table.LookupKeys({{"Tel", "0311"}, {"Gone", "x"}}, "RecNo"), EDatabaseError);
    EXPECT_THROW((void)Table.LookupKeys({{"Tel", "0311"}}, "Gone"), EDatabaseError);
    // Filters of many texts fill the table's statements until it forgets them all, the look-ups'
    // kept ones with them; so does a table opened again.
    Table.CancelRange();
    // Three hundred different filter texts, as in the test above, before the same look-ups are
    // asked again.
    for (int I = 0; I < 300; ++I) {
        Table.SetFilter({}, QStringLiteral("RecNo <> %1").arg(I));
        Table.SetFiltered(true);
    }
    Table.SetFiltered(false);
    EXPECT_EQ(Table.LookupKey("Tel", {"0322"}, "RecNo"), QVariant(qint64(2)));
    EXPECT_EQ(Table.LookupKeys({{"Tel", "0311"}, {"Name", "C"}, {"Tel", "0399"}}, "RecNo"),
              (std::vector<QVariant>{qint64(1), qint64(2), QVariant()}));
    Table.Close();
    Table.Open();
    EXPECT_EQ(Table.LookupKey("Tel", {"0311"}, "RecNo"), QVariant(qint64(1)));
}

// A table object that goes away in the middle of its work (a record being edited inside a bulk
// transaction, a filtered read-ahead walk) takes nothing with it: the edit and the transaction are
// dropped, and its hold on the file is gone, so an exclusive opener gets in. A failed open leaves
// the object as it was, free to open the table once its password is known.
TEST_F(TableEngineTest, ATableGoneMidWorkOrAfterAFailedOpenLeavesTheFileFree)
{
    Table.CreateTable(PeopleDef(), "late");
    TSession Session;
    // A short busy wait, so a file still held by anyone would make the exclusive open below fail
    // fast.
    Session.SetBusyTimeout(50);
    {
        TTable Busy(Session);
        Busy.SetDatabaseName(Dir.path());
        Busy.SetTableName("People.DB");
        // The session has no password yet, so the open fails; once the password is added, the same
        // object opens.
        EXPECT_THROW(Busy.Open(), EDatabaseError);
        EXPECT_FALSE(Busy.Active());
        Session.AddPassword("late");
        Busy.Open();
        for (int I = 1; I <= 30; ++I) {
            Busy.Append();
            Busy.FieldByName("RecNo").SetAsInteger(I);
            Busy.FieldByName("Name").SetAsString(QString("n%1").arg(I));
            Busy.Post();
        }
        Busy.SetFilter([](TTable& Row) { return Row.FieldByName("RecNo").AsInteger() % 2 == 0; });
        Busy.SetFiltered(true);
        Busy.SetReadAhead(true, 4);
        // With the even-RecNo filter and a read-ahead of 4, two single steps must reach RecNo 6.
        Busy.MoveBy(1);
        Busy.MoveBy(1);
        ASSERT_EQ(Busy.FieldByName("RecNo").AsInteger(), 6);
        Busy.StartTransaction();
        // Busy is destroyed at the closing brace inside a transaction, with an unposted edit on
        // row 6.
        Busy.Edit();
        Busy.FieldByName("Name").SetAsString("unposted");
    }
    TTable Exclusive(Session);
    Exclusive.SetDatabaseName(Dir.path());
    Exclusive.SetTableName("People.DB");
    Exclusive.SetExclusive(true);
    // The exclusive open succeeds only if Busy's hold on the file went with it; all 30 rows are
    // there, and row 6 still has its posted name.
    Exclusive.Open();
    EXPECT_EQ(Exclusive.RecordCount(), 30);
    ASSERT_TRUE(Exclusive.FindKey({6}));
    EXPECT_EQ(Exclusive.FieldByName("Name").AsString(), QStringLiteral("n6"));
}

} // namespace
