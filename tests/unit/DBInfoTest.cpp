/*
 * Tests the module that owns the incoming-call history table (RecvHis) and the registered
 * directory table (Meibo), and the address-book table definition, by creating real table files in
 * temporary folders and reading their SQLite storage back with raw SQL. Each fixture test builds a
 * fresh module over a temporary data folder and program folder and sets it as the global
 * DMVxRelvo16. Message boxes are routed into Shown, so failures can be counted and compared.
 * Helper functions flatten the _meta catalog and the SQLite index list into "a|b|c" strings, so
 * one expectation can check a whole definition.
 */
#include "main/tables/DBInfo.h"

#include "main/tables/AdrsTableDef.h"
#include "main/tables/HisInfo.h"
#include "platform/db/Table.h"
#include "platform/msg/CoreMessage.h"
#include "tests/support/Cp932Oracle.h"
#include "tests/support/SqlRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Reads the field rows of the table's _meta catalog in declared position order, one string per
// field such as "RecNo|Integer|0"; Size is 0 for types without a length.
QStringList MetaFields(const QString& File)
{
    return SqlRows(File, "SELECT Name, Type, Size FROM _meta WHERE Kind = 'field' ORDER BY Position");
}

// Reads index rows as "Name|Fields|IsPrimary|CaseInsensitive". The primary index has an empty
// name, so it reads "|RecNo|1|0", and a compound key lists its fields joined by ';', e.g.
// "JisCode;Adrs2;Adrs3".
QStringList MetaIndexes(const QString& File)
{
    return SqlRows(File,
                   "SELECT Name, Fields, IsPrimary, CaseInsensitive FROM _meta WHERE Kind = 'index' ORDER BY Position");
}

// Each SQLite index as "name:column collation,...", sorted by name.
QStringList SqliteIndexes(const QString& File, const char* Table)
{
    QStringList Result;
    for (const QString& Name :
         SqlRows(File,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' ORDER BY name")
                     .arg(Table)
                     .toUtf8()
                     .constData())) {
        QStringList Columns;
        for (const QString& Row :
             SqlRows(File, QStringLiteral("SELECT name, coll FROM pragma_index_xinfo('%1') WHERE key")
                               .arg(Name)
                               .toUtf8()
                               .constData()))
            Columns << Row.split(u'|').join(u' ');
        Result << Name + u':' + Columns.join(u',');
    }
    return Result;
}

// Gives each test its own module and folders, so no table file or count carries over between
// tests.
class DBInfoTest : public ::testing::Test
{
protected:
    // The module is built only after both temporary folders exist. The box hook records each text
    // and answers IDOK, so a failed open never waits for a user. Both table objects are created
    // here, before any test opens them.
    void SetUp() override
    {
        ASSERT_TRUE(Data.isValid() && Program.isValid());
        Module = new TDMVxRelvo16(Data.path(), Program.path());
        DMVxRelvo16 = Module;
        SetCoreMessageBox([this](const QString& Text, const QString&, unsigned) {
            Shown << Text;
            return IDOK;
        });
        Module->CreateRecvHisTable();
        Module->CreateMeiboTable();
    }
    // Removes the box hook, then frees the three SelItem lists and the rank list before deleting
    // the module. The global pointer is then cleared so no later code reaches the deleted module.
    void TearDown() override
    {
        SetCoreMessageBox({});
        for (int I = 0; I < 3; ++I)
            Module->FreeSelItemHistory(I);
        Module->FreeRankHistory();
        delete Module;
        DMVxRelvo16 = nullptr;
    }

    // Data receives the table files and pick-list files; Program is where the seed rank list is
    // looked up under Common/History.
    QTemporaryDir Data;
    QTemporaryDir Program;
    TDMVxRelvo16* Module = nullptr;
    // Texts of every message box shown during the test, in order.
    QStringList Shown;
};

TEST_F(DBInfoTest, FirstOpenCreatesBothTablesWithTheirDefinitionsAndPassword)
{
    ASSERT_TRUE(Module->OpenRecvHis());
    ASSERT_TRUE(Module->OpenMeibo());
    Module->CloseRecvHis();
    Module->CloseMeibo();
    EXPECT_TRUE(Shown.isEmpty());
    // QDir::Hidden is included so that a hidden file left in the data folder would also show up;
    // only the two table files may exist.
    EXPECT_EQ(QDir(Data.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Meibo.DB", "RecvHis.DB"}));

    const QString RecvHis = Data.filePath("RecvHis.DB");
    EXPECT_EQ(MetaFields(RecvHis),
              (QStringList{"RecNo|Integer|0", "AxsDateTime|DateTime|0", "RecvDateTime|DateTime|0", "RecvWeek|Integer|0",
                           "SchTel|String|11", "Tel|String|13", "CorpKana|String|80", "CorpKanji|String|120",
                           "NameKana|String|25", "NameKanji|String|30", "Division|String|1", "Rank|String|20",
                           "SelItem1|String|60", "SelItem2|String|60", "SelItem3|String|60"}));
    EXPECT_EQ(MetaIndexes(RecvHis),
              (QStringList{"|RecNo|1|0", "AxsDateTime|AxsDateTime|0|0", "RecvDateTime|RecvDateTime|0|0",
                           "SchTel|SchTel|0|0", "CorpKana|CorpKana|0|1", "CorpKanji|CorpKanji|0|1",
                           "NameKana|NameKana|0|1", "NameKanji|NameKanji|0|1"}));
    // There are seven SQLite indexes against eight _meta rows because RecNo is the rowid key (pk =
    // 1, checked below) and has no entry of its own. Case-insensitive indexes use CP932_CI, SchTel
    // uses CP932, and the DateTime keys use BINARY.
    EXPECT_EQ(SqliteIndexes(RecvHis, "RecvHis"),
              (QStringList{"RecvHis_AxsDateTime:AxsDateTime BINARY", "RecvHis_CorpKana:CorpKana CP932_CI",
                           "RecvHis_CorpKanji:CorpKanji CP932_CI", "RecvHis_NameKana:NameKana CP932_CI",
                           "RecvHis_NameKanji:NameKanji CP932_CI", "RecvHis_RecvDateTime:RecvDateTime BINARY",
                           "RecvHis_SchTel:SchTel CP932"}));
    EXPECT_EQ(SqlRows(RecvHis, "SELECT pk FROM pragma_table_info('RecvHis') WHERE name = 'RecNo'"), QStringList{"1"});

    const QString Meibo = Data.filePath("Meibo.DB");
    EXPECT_EQ(MetaFields(Meibo),
              (QStringList{
                  "RecNo|Integer|0",       "AxsDateTime|DateTime|0", "SchTel1|String|11",    "SchTel2|String|11",
                  "Tel1|String|13",        "Tel2|String|13",         "Pos|String|7",         "Tdfkn|String|8",
                  "Adrs1|String|32",       "Adrs2|String|100",       "Adrs3|String|116",     "JisCode|String|5",
                  "KajoCode|String|6",     "CorpKana|String|80",     "CorpKanji|String|120", "NameKana|String|25",
                  "NameKanji|String|30",   "PrivCorp|String|1",      "Memo1|String|100",     "Memo2|String|100",
                  "Memo3|String|100",      "EMail|String|64",        "Rank|String|20",       "Latitude|Integer|0",
                  "Longitude|Integer|0",   "Msg|Integer|0",          "Msg1|String|32",       "Msg2|String|32",
                  "BGColor|String|7",      "ExtFile|Memo|100",       "Note|Memo|100",        "AddDateTime|DateTime|0",
                  "UpdDateTime|DateTime|0"}));
    EXPECT_EQ(MetaIndexes(Meibo),
              (QStringList{"|RecNo|1|0", "AxsDateTime|AxsDateTime|0|0", "SchTel1|SchTel1|0|0", "SchTel2|SchTel2|0|0",
                           "Adrs|JisCode;Adrs2;Adrs3|0|1", "CorpKana|CorpKana|0|1", "CorpKanji|CorpKanji|0|1",
                           "NameKana|NameKana|0|1", "NameKanji|NameKanji|0|1"}));
    EXPECT_EQ(SqliteIndexes(Meibo, "Meibo"),
              (QStringList{"Meibo_Adrs:JisCode CP932_CI,Adrs2 CP932_CI,Adrs3 CP932_CI",
                           "Meibo_AxsDateTime:AxsDateTime BINARY", "Meibo_CorpKana:CorpKana CP932_CI",
                           "Meibo_CorpKanji:CorpKanji CP932_CI", "Meibo_NameKana:NameKana CP932_CI",
                           "Meibo_NameKanji:NameKanji CP932_CI", "Meibo_SchTel1:SchTel1 CP932",
                           "Meibo_SchTel2:SchTel2 CP932"}));

    // Protected from the start: without the master password in the session neither opens.
    TSession Stranger;
    // A fresh TSession holds no password, so opening either file must throw EDatabaseError; the
    // name streamed into the failure message shows which file opened.
    for (const char* Name : {"RecvHis.DB", "Meibo.DB"}) {
        TTable Table(Stranger);
        Table.SetDatabaseName(Data.path());
        Table.SetTableName(Name);
        EXPECT_THROW(Table.Open(), EDatabaseError) << Name;
    }
}

// Opens nest by count: the table stays active until the count returns to 0, and extra closes clamp
// at 0.
TEST_F(DBInfoTest, CountedOpenAndClose)
{
    ASSERT_TRUE(Module->OpenRecvHis());
    ASSERT_TRUE(Module->OpenRecvHis());
    EXPECT_EQ(Module->RecvHisOpenCount(), 2);
    Module->CloseRecvHis();
    EXPECT_TRUE(RecvHisTable->Active());
    Module->CloseRecvHis();
    EXPECT_FALSE(RecvHisTable->Active());
    EXPECT_EQ(Module->RecvHisOpenCount(), 0);
    Module->CloseRecvHis(); // one close too many does not drive the count below zero
    EXPECT_EQ(Module->RecvHisOpenCount(), 0);
    {
        // TTableUse opens in its constructor and closes in its destructor, so leaving the block
        // brings the count from 2 back to 0 and deactivates the table.
        TTableUse Outer(*Module, TDataTable::Meibo);
        TTableUse Inner(*Module, TDataTable::Meibo);
        EXPECT_TRUE(Outer.Opened() && Inner.Opened());
        EXPECT_EQ(Module->MeiboOpenCount(), 2);
    }
    EXPECT_FALSE(MeiboTable->Active());
    EXPECT_EQ(Module->MeiboOpenCount(), 0);

    // Kept open for a call: its uses share one open, each leaves the cursor as an open would (no
    // range, no edit), and the table closes a moment after the call.
    {
        TKeepTablesOpen Keep(Module);
        for (int Use = 0; Use < 2; ++Use) {
            TTableUse History(*Module, TDataTable::RecvHis);
            // On the second pass this proves that the range set in the first pass did not survive
            // into the next use.
            EXPECT_FALSE(RecvHisTable->RangeActive());
            RecvHisTable->SetRange({1}, {5});
            RecvHisTable->Append();
        }
        EXPECT_TRUE(RecvHisTable->Active());
        // Browse here shows that the Append left pending by the last use was not kept as an edit.
        EXPECT_EQ(RecvHisTable->State(), TDataSetState::Browse);
    }
    EXPECT_TRUE(RecvHisTable->Active());
    // The table stays active after Keep ends and closes later from the event loop. Events are
    // pumped in 50 ms slices for up to 5 s, and the test fails only if the table is still active
    // after that.
    QElapsedTimer Clock;
    Clock.start();
    while (RecvHisTable->Active() && Clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(RecvHisTable->Active());
}

TEST_F(DBInfoTest, AFailedOpenIsReportedEveryTimeAndKeepsTheCountBalanced)
{
    // A file that is not a table, then a data folder that does not exist (creation fails).
    QFile Junk(Data.filePath("RecvHis.DB"));
    ASSERT_TRUE(Junk.open(QIODevice::WriteOnly));
    Junk.write(QByteArray(4096, 'x'));
    Junk.close();
    // Meibo is recreated after the path change, so it points into a folder that does not exist.
    // The check further down shows the failed open does not create that folder.
    Module->SetDataPath(Data.filePath("missing"));
    Module->CreateMeiboTable();

    struct TCase
    {
        TDataTable Table;
        QString Message;
    };
    // Two nested uses of the same table must both fail. The second one fails again because the
    // failed first left no open behind for it to reuse.
    for (const TCase& Case : {TCase{TDataTable::RecvHis, RecvHisOpenError}, TCase{TDataTable::Meibo, MeiboOpenError}}) {
        Shown.clear();
        {
            TTableUse First(*Module, Case.Table);
            TTableUse Second(*Module, Case.Table);
            EXPECT_FALSE(First.Opened());
            EXPECT_FALSE(Second.Opened()); // not "already open": the table is not active
        }
        // Each says why, in Japanese, after the failure itself.
        ASSERT_EQ(Shown.size(), 2);
        EXPECT_EQ(Shown[0], Shown[1]);
        // The fixed table text is followed by CRLF and 「, which opens the quoted reason for the
        // failure.
        EXPECT_TRUE(Shown[0].startsWith(Case.Message + QStringLiteral("\r\n「"))) << Shown[0].toStdString();
    }
    // After every failed use the counts are back at 0, so failures leave no phantom opens.
    EXPECT_EQ(Module->RecvHisOpenCount(), 0);
    EXPECT_EQ(Module->MeiboOpenCount(), 0);
    EXPECT_FALSE(QDir(Data.filePath("missing")).exists());
    // The fixed texts are compared exactly, including their two trailing spaces.
    EXPECT_EQ(RecvHisOpenError, QString::fromUtf8("着信対応履歴ファイルがオープンできませんでした  "));
    EXPECT_EQ(MeiboOpenError, QString::fromUtf8("登録名簿ファイルがオープンできませんでした  "));
}

TEST_F(DBInfoTest, HistoryAndDirectorySearchesOnTheRealTables)
{
    TTableUse History(*Module, TDataTable::RecvHis);
    TTableUse Directory(*Module, TDataTable::Meibo);
    ASSERT_TRUE(History.Opened() && Directory.Opened());
    const QDateTime Base(QDate(2026, 12, 1), QTime(9, 0));
    const struct
    {
        int RecNo;
        const char* SchTel;
        int Minutes;
    } Calls[] = {{0, "0312345678", 30}, {1, "0612345678", 10}, {2, "0312345678", 10}, {3, "0312345679", 20}};
    for (const auto& Call : Calls) {
        RecvHisTable->Append();
        RecvHisTable->FieldByName("RecNo").SetAsInteger(Call.RecNo);
        RecvHisTable->FieldByName("SchTel").SetAsString(Call.SchTel);
        RecvHisTable->FieldByName("RecvDateTime").SetAsDateTime(Base.addSecs(Call.Minutes * 60));
        RecvHisTable->Post();
    }
    RecvHisTable->SetIndexName("RecvDateTime");
    QList<int> Order;
    // Walking backwards yields 0, 3, 2, 1. Inside the 09:10 tie the rows are ordered by RecNo, so
    // a backward walk meets 2 before 1.
    for (RecvHisTable->Last(); !RecvHisTable->Bof(); RecvHisTable->Prior())
        Order << RecvHisTable->FieldByName("RecNo").AsInteger();
    EXPECT_EQ(Order, (QList<int>{0, 3, 2, 1}));
    RecvHisTable->SetIndexName("SchTel");
    // Equal lower and upper bounds keep only exact matches; 0312345679 differs in its last digit
    // and falls outside.
    RecvHisTable->SetRange({"0312345678"}, {"0312345678"});
    Order.clear();
    for (RecvHisTable->First(); !RecvHisTable->Eof(); RecvHisTable->Next())
        Order << RecvHisTable->FieldByName("RecNo").AsInteger();
    EXPECT_EQ(Order, (QList<int>{0, 2}));

    const struct
    {
        int RecNo;
        const char* SchTel1;
        const char* SchTel2;
    } People[] = {{0, "0311112222", ""}, {1, "09011112222", "0311112222"}, {2, "0455556666", "09011112222"}};
    for (const auto& Person : People) {
        MeiboTable->Append();
        MeiboTable->FieldByName("RecNo").SetAsInteger(Person.RecNo);
        MeiboTable->FieldByName("SchTel1").SetAsString(Person.SchTel1);
        MeiboTable->FieldByName("SchTel2").SetAsString(Person.SchTel2);
        MeiboTable->Post();
    }
    const struct
    {
        const char* Index;
        const char* Key;
        int RecNo; // -1: not found
    } Finds[] = {{"SchTel1", "09011112222", 1},
                 {"SchTel2", "09011112222", 2},
                 {"SchTel2", "0311112222", 1},
                 {"SchTel1", "0455556667", -1}};
    for (const auto& Find : Finds) {
        MeiboTable->SetIndexName(Find.Index);
        // FindKey needs an exact key: 0455556667 is one digit away from row 2's SchTel1 and must
        // not be found.
        const bool Found = MeiboTable->FindKey({QString::fromLatin1(Find.Key)});
        EXPECT_EQ(Found, Find.RecNo >= 0) << Find.Index << " " << Find.Key;
        if (Found) {
            EXPECT_EQ(MeiboTable->FieldByName("RecNo").AsInteger(), Find.RecNo) << Find.Index << " " << Find.Key;
        }
    }
}

// Every index of both tables, walked both ways over rows with many equal keys, against an order
// worked out here: the CP932 bytes iconv gives (ASCII folded where the index says so), then RecNo.
TEST_F(DBInfoTest, EveryIndexWalksInKeyOrderWithTiesByRecNo)
{
    // The texts include an empty string, case variants, a trailing-space variant, hiragana,
    // full-width and half-width katakana, kanji and digits. Drawn 120 times, they produce many
    // equal keys and ties.
    const QStringList Texts{"", "abc", "ABC", "Abd", "かな", "カナ", "ｶﾅ", "漢字", "abc ", "0312345678"};
    // A fixed seed makes the random rows the same on every run.
    QRandomGenerator Random(20261209);
    for (TDataTable Kind : {TDataTable::RecvHis, TDataTable::Meibo}) {
        TTableUse Use(*Module, Kind);
        ASSERT_TRUE(Use.Opened());
        TTable& Table = Kind == TDataTable::RecvHis ? *RecvHisTable : *MeiboTable;
        const TTableDef Def = Table.Definition();
        QList<QList<QVariant>> Rows; // field values by position
        // The 120 appends run inside one transaction, which is committed before any index is
        // walked.
        TTableTransaction Transaction(Table);
        for (int RecNo = 0; RecNo < 120; ++RecNo) {
            Table.Append();
            QList<QVariant> Row;
            for (const TFieldDef& Field : Def.Fields) {
                TField& Target = Table.FieldByName(Field.Name);
                if (Field.Name == "RecNo") {
                    Target.SetAsInteger(RecNo);
                    Row << RecNo;
                } else if (Field.Type == TFieldType::DateTime) {
                    // There are only four possible DateTime values (46000 days plus 0, ¼, ½ or ¾),
                    // so date indexes also see many ties.
                    const double Days = 46000 + Random.bounded(4) / 4.0;
                    Target.SetAsFloat(Days);
                    Row << Days;
                } else if (Field.Type == TFieldType::String) {
                    const QString Text = Texts[Random.bounded(Texts.size())];
                    Target.SetAsString(Text);
                    // The row records the value read back from the field rather than the text
                    // written, so the expected order uses what the table actually holds.
                    Row << Target.AsString();
                } else {
                    // Other field types are left unset and recorded as a null QVariant. These
                    // compare as 0.0 in the sort below.
                    Row << QVariant();
                }
            }
            Table.Post();
            Rows << Row;
        }
        Transaction.Commit();
        for (const TIndexDef& Index : Def.Indexes) {
            QList<int> Positions;
            // Maps the index's field names to positions in the row, in key order; the compound
            // Adrs index becomes the positions of JisCode, Adrs2 and Adrs3.
            for (const QString& Name : Index.FieldList())
                for (int I = 0; I < Def.Fields.size(); ++I)
                    if (Def.Fields[I].Name == Name)
                        Positions << I;
            QList<int> Expected;
            for (int RecNo = 0; RecNo < Rows.size(); ++RecNo)
                Expected << RecNo;
            // Compares the key fields in turn: strings through OracleCompare with the index's
            // case-insensitivity, everything else as doubles. When all keys are equal it falls
            // back to RecNo ascending, the tie order each index must keep.
            std::stable_sort(Expected.begin(), Expected.end(), [&](int A, int B) {
                for (int Position : Positions) {
                    const QVariant& X = Rows[A][Position];
                    const QVariant& Y = Rows[B][Position];
                    if (Def.Fields[Position].Type == TFieldType::String) {
                        const int Order = OracleCompare(X.toString(), Y.toString(), Index.CaseInsensitive);
                        if (Order != 0)
                            return Order < 0;
                    } else if (X.toDouble() != Y.toDouble()) {
                        return X.toDouble() < Y.toDouble();
                    }
                }
                return A < B;
            });
            Table.SetIndexName(Index.Name);
            QList<int> Forward;
            for (Table.First(); !Table.Eof(); Table.Next())
                Forward << Table.FieldByName("RecNo").AsInteger();
            QList<int> Backward;
            for (Table.Last(); !Table.Bof(); Table.Prior())
                Backward.prepend(Table.FieldByName("RecNo").AsInteger());
            EXPECT_EQ(Forward, Expected) << Index.Name.toStdString();
            EXPECT_EQ(Backward, Expected) << Index.Name.toStdString();
        }
    }
}

TEST_F(DBInfoTest, PickListsSeedTheRankListOnlyWhenMissingAndFollowTheDataFolder)
{
    // Seeds a two-entry rank list with 20-byte items in the program folder's Common/History; the
    // data folder has no rank list yet.
    ASSERT_TRUE(QDir().mkpath(Program.filePath("Common/History")));
    {
        THistoryData Seed(Program.filePath("Common/History/Rank.mtd"), true, 20);
        ASSERT_TRUE(Seed.Load());
        Seed.Add("Ａランク", 1);
        Seed.Add("Ｂランク", 1);
        ASSERT_TRUE(Seed.Save());
    }
    // With no rank list in the data folder, loading takes the seed's two entries and item width.
    // The three SelItem lists have no seed, so they load empty with 60-byte items, named
    // SelItem1.mtd to SelItem3.mtd in the data folder.
    Module->CreateRankHistory();
    for (int I = 0; I < 3; ++I)
        Module->CreateSelItemHistory(I);
    ASSERT_TRUE(Module->LoadRankHistory());
    EXPECT_EQ(RankHistory->Count(), 2);
    EXPECT_EQ(RankHistory->ItemBytes(), 20);
    for (int I = 0; I < 3; ++I) {
        ASSERT_TRUE(Module->LoadSelItemHistory(I));
        EXPECT_EQ(SelItemHistory[I]->Count(), 0);
        EXPECT_EQ(SelItemHistory[I]->ItemBytes(), 60);
        EXPECT_EQ(SelItemHistory[I]->FileName(), Data.filePath(QString("SelItem%1.mtd").arg(I + 1)));
    }
    // Saving the cleared list leaves an empty rank list in the data folder. The next load must
    // keep it rather than reseed.
    RankHistory->Clear();
    ASSERT_TRUE(RankHistory->Save());

    // An existing list is never replaced by the seed.
    Module->CreateRankHistory();
    ASSERT_TRUE(Module->LoadRankHistory());
    EXPECT_EQ(RankHistory->Count(), 0);

    // After the data path changes, both tables point into the new folder and the rank list is
    // reloaded from there. No list exists there yet, so it is seeded again (2 entries). Opening
    // Meibo creates its file in the new folder.
    QTemporaryDir Other;
    Module->ChangeDataPath(Other.path());
    EXPECT_EQ(RecvHisTable->FileName(), Other.filePath("RecvHis.DB"));
    EXPECT_EQ(MeiboTable->FileName(), Other.filePath("Meibo.DB"));
    EXPECT_EQ(RankHistory->Count(), 2);
    ASSERT_TRUE(Module->OpenMeibo());
    Module->CloseMeibo();
    EXPECT_TRUE(QFile::exists(Other.filePath("Meibo.DB")));
}

// Runs without the fixture: a bare TTable with its default session creates the address-book table
// under edition 1's password.
TEST(AdrsTableDefTest, AddressBookTableHasItsFieldsIndexesAndEditionPassword)
{
    QTemporaryDir Book;
    TTable Adrs;
    Adrs.SetDatabaseName(Book.path());
    Adrs.SetTableName(AdrsFileName);
    Adrs.CreateTable(AdrsTableDef(), AdrsPassword(1));
    // Edition 7 gets the same password as edition 0.
    EXPECT_EQ(AdrsPassword(0), "zomriv52");
    EXPECT_EQ(AdrsPassword(1), "gaxnel74");
    EXPECT_EQ(AdrsPassword(7), "zomriv52");

    const QString File = Book.filePath("Adrs.DB");
    const QStringList Fields = MetaFields(File);
    // Of the 63 fields, only a sample of positions is checked, spread across the group fields.
    ASSERT_EQ(Fields.size(), 63);
    const struct
    {
        int Position;
        const char* Field;
    } Samples[] = {{0, "RecNo|AutoInc|0"},       {1, "Group|Integer|0"},        {13, "AdrsKana|String|100"},
                   {18, "PrivCorp|Boolean|0"},   {30, "Joint1|String|55"},      {39, "JointHonor5|String|10"},
                   {41, "JointPrint|Boolean|0"}, {46, "JointPrint5|Boolean|0"}, {49, "Keyword1|String|100"},
                   {57, "Note|Memo|100"},        {58, "ExtFile|Memo|100"},      {62, "UpdDateTime|DateTime|0"}};
    for (const auto& Sample : Samples) {
        EXPECT_EQ(Fields[Sample.Position], Sample.Field);
    }
    const QStringList Indexes = MetaIndexes(File);
    // There are 19 _meta indexes against 18 SQLite ones because the primary RecNo key has no
    // SQLite index of its own.
    ASSERT_EQ(Indexes.size(), 19);
    EXPECT_EQ(Indexes.mid(0, 11),
              (QStringList{"|RecNo|1|0", "Group|Group|0|0", "CustomCode|CustomCode|0|0", "Tel|Tel|0|0", "Fax|Fax|0|0",
                           "Portable1|Portable1|0|0", "Portable2|Portable2|0|0", "Pos|Pos|0|0",
                           "Adrs|JisCode;Adrs2;Adrs3|0|1", "CorpKana|CorpKana|0|1", "NameKana|NameKana|0|1"}));
    EXPECT_EQ(Indexes[18], "Keyword8|Keyword8|0|1");
    EXPECT_EQ(SqliteIndexes(File, "Adrs").size(), 18);

    // The table was created with a password and its own session holds none, so it cannot be
    // opened.
    EXPECT_THROW(Adrs.Open(), EDatabaseError);
    TSession Edition1;
    // A session holding edition 1's password opens the same file.
    Edition1.AddPassword("gaxnel74");
    TTable Reader(Edition1);
    Reader.SetDatabaseName(Book.path());
    Reader.SetTableName(AdrsFileName);
    Reader.Open();
    Reader.Append();
    Reader.FieldByName("Tel").SetAsString("0311112222");
    Reader.FieldByName("PrivCorp").SetAsBoolean(true);
    Reader.Post();
    Reader.Append();
    Reader.Post();
    // The second row was appended without a RecNo and reads back 2.
    EXPECT_EQ(Reader.FieldByName("RecNo").AsInteger(), 2); // numbered by the table
    Reader.SetIndexName("Tel");
    // Finding the first row through the Tel index shows that its Boolean value survived the round
    // trip.
    ASSERT_TRUE(Reader.FindKey({"0311112222"}));
    EXPECT_TRUE(Reader.FieldByName("PrivCorp").AsBoolean());
}

} // namespace
