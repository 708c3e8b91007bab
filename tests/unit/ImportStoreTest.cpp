/*
 * Unit tests of the import store, which turns one line of item values into a received-call history
 * row or a directory entry. Most tests go through the fixture's Store helper, which opens the
 * destination table, pins the clock to Moment, reads the table state, stores the line, saves the
 * pick lists and returns the store's result code. Other tests drive TImportStore directly so they
 * can control the transaction, the record number or the address completion. The last test builds
 * its own table and pick lists. Results are read back through Data's SQL rows or the table's
 * fields.
 */
#include "transfer/import/ImportStore.h"

#include "directory/dic/ConAdrsDicClass.h"
#include "main/common/ProgramFiles.h"
#include "platform/dynlib/DynLib.h"
#include "tests/support/RecvData.h"
#include "tests/unit/BoxRecorder.h"
#include "transfer/common/TelRules.h"
#include "transfer/import/AddressCompletions.h"
#include "transfer/import/KnownNumbers.h"

#include <gtest/gtest.h>

namespace {

// Fixed clock for every store. Its 123 milliseconds let the directory tests tell the add time,
// which drops them, from the update time, which keeps them.
const QDateTime Moment(QDate(2026, 12, 9), QTime(10, 20, 30, 123));

// Item values with the given rows set; entry n is item row n.
QStringList Values(int Last, std::initializer_list<std::pair<int, const char*>> Set)
{
    // Sized Last + 1 so that index n holds item row n, and every Row in Set must be at most Last.
    // Entry 0 and any row not in Set stay empty. For example, Values(12, {{1, "a"}}) gives 13
    // entries with only entry 1 set.
    QStringList Result(Last + 1);
    for (const auto& [Row, Text] : Set)
        Result[Row] = QString::fromUtf8(Text);
    return Result;
}

// Fixture whose Data seeds entries and calls (AddEntry, AddCall) and reads the stored rows back
// with SQL.
class ImportStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TelRules reads today's date through this clock. Pinning it to Moment's day keeps every
        // date-dependent rule the same on each run, and TearDown hands back the default by passing
        // an empty function.
        SetTelRulesClock([] { return QDate(2026, 12, 9); });
    }
    void TearDown() override { SetTelRulesClock({}); }

    // Stores a single line through a fresh store on the table of Dest, opened by TTableUse for
    // this call only. With SameReplace set, a line whose number already has an entry replaces that
    // entry instead of being refused. Returns StoreRecord's code: ImportStored or a reason.
    int Store(TImportDest Dest, const QStringList& Line, bool SameReplace = false)
    {
        const TDataTable Which = Dest == TImportDest::Meibo ? TDataTable::Meibo : TDataTable::RecvHis;
        TTableUse Use(*DMVxRelvo16, Which);
        TImportStore Store(Dest == TImportDest::Meibo ? *MeiboTable : *RecvHisTable, Dest,
                           {RankHistory, SelItemHistory});
        Store.SameReplace = SameReplace;
        Store.Now = [] { return Moment; };
        // Reads what the store needs of the table before the first line. New record numbers follow
        // the rows already present: with entry 41 in the table, the next directory row gets 42.
        Store.ReadTableState();
        const int Result = Store.StoreRecord(Line);
        // As the run does once its rows are committed.
        Store.SavePickLists();
        return Result;
    }

    TRecvData Data;
};

// A time of 9:05:00 has only five digits and is refused for its format. Only the eight-digit date
// with the six-digit time 09:05:00 stores, and its day value converts back to 2013-04-01 09:05.
TEST_F(ImportStoreTest, HistoryDatesNeedEightAndSixDigits)
{
    TCallerRecord Record;
    EXPECT_EQ(ConvertHistoryRow(Values(12, {{1, "2013/04/01"}, {2, "9:05:00"}, {3, "0312345678"}}), Record),
              ReasonDateFormat);
    // The digits are all present here, but month 13 is no date, so the reason is ReasonOther
    // rather than ReasonDateFormat.
    EXPECT_EQ(ConvertHistoryRow(Values(12, {{1, "2013/13/01"}, {2, "09:05:00"}}), Record), ReasonOther);
    EXPECT_EQ(ConvertHistoryRow(Values(12, {{1, "2013/04/01"}, {2, "09:05:00"}, {3, "0312345678"}}), Record),
              ImportStored);
    EXPECT_EQ(DaysToDateTime(Record.RecvDateTime), QDateTime(QDate(2013, 4, 1), QTime(9, 5)));
}

// Within one transaction, a row the table refuses must not undo the batch. Forcing NextRecNo back
// to 0 collides with the row just stored, and the next line, given number 1, still stores. The
// integrity check and the rows 0 and 1 show the first row survived. AddedRecNos lists only the
// numbers that were really stored.
TEST_F(ImportStoreTest, ARowTheTableRefusesLeavesNothingAndKeepsTheRowsOfItsBatch)
{
    TTableUse Use(*DMVxRelvo16, TDataTable::RecvHis);
    TImportStore Store(*RecvHisTable, TImportDest::RecvHis, {RankHistory, SelItemHistory});
    Store.Now = [] { return Moment; };
    Store.ReadTableState();
    const QStringList Line =
        Values(12, {{1, "20130401"}, {2, "090500"}, {3, "0312345678"}, {4, "見本"}, {5, "株式会社見本"}});
    // The run's batch: one transaction, no savepoint a line.
    RecvHisTable->StartTransaction();
    ASSERT_EQ(Store.StoreRecord(Line), ImportStored);
    Store.NextRecNo = 0; // taken by the row just stored
    EXPECT_EQ(Store.StoreRecord(Line), ReasonHistoryPost);
    // A refused row takes no number: NextRecNo does not advance past the failed 0.
    EXPECT_EQ(Store.NextRecNo, 0);
    Store.NextRecNo = 1;
    EXPECT_EQ(Store.StoreRecord(Line), ImportStored);
    RecvHisTable->Commit();
    EXPECT_EQ(RecvHisTable->IntegrityCheck(), QStringList());
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT RecNo, CorpKanji FROM RecvHis ORDER BY rowid"),
              QStringList({QStringLiteral("0|株式会社見本"), QStringLiteral("1|株式会社見本")}));
    EXPECT_EQ(Store.AddedRecNos, QList<int>({0, 1}));
}

// Each case sets item 3 (the number) and item 8 (the division). For example, "0101234567" with
// division "1" gives Tel 09011234567 and Division 1, while "010-123-4567" with 新規 keeps its
// hyphens in Tel, gets SchTel 0101234567 and gets Division 0.
TEST_F(ImportStoreTest, HistoryNumbersReasonWordsAndDivision)
{
    const struct
    {
        const char* Number;
        const char* Division;
        const char* Tel;
        const char* SchTel;
        int Expected;
    } Cases[] = {
        {"表示圏外", "", "O", "O", 0},
        {" 表示圏外", "", " 表示圏外", "", 0}, // not the word: its own text, trimmed by nothing
        {"匿名着信", " 既存", "P", "P", 1},
        {"0101234567", "1", "09011234567", "09011234567", 1},
        {"010-123-4567", "新規", "010-123-4567", "0101234567", 0},
    };
    for (const auto& Case : Cases) {
        TCallerRecord Record;
        ASSERT_EQ(ConvertHistoryRow(Values(12, {{1, "20130401"}, {2, "090500"}, {3, Case.Number}, {8, Case.Division}}),
                                    Record),
                  ImportStored);
        // A number that is no reason word goes through the hyphenation, which trims it; a text
        // without digits is no number and stays as written.
        const QString Tel = QString::fromUtf8(Case.Tel);
        EXPECT_EQ(Record.Tel[0], DigitsOnly(Tel).isEmpty() ? Tel : Tel.trimmed()) << Case.Number;
        // An empty SchTel in a case stands for the first 11 characters of Tel, so " 表示圏外" expects
        // itself.
        EXPECT_EQ(Record.SchTel[0],
                  QString::fromUtf8(Case.SchTel).isEmpty() ? Record.Tel[0].left(11) : QString::fromUtf8(Case.SchTel))
            << Case.Number;
        EXPECT_EQ(Record.Division, Case.Expected) << Case.Number;
    }
}

// 2013-04-01 is a Monday and is stored as RecvWeek 2. " 会社 " is stored trimmed in CorpKanji. Item
// 9 enters the rank list, and item 10 becomes the first text of SelItemHistory[0] once
// SavePickLists runs.
TEST_F(ImportStoreTest, HistoryRowIsStoredWithItsWeekdayAndFeedsThePickLists)
{
    EXPECT_EQ(
        Store(
            TImportDest::RecvHis,
            Values(12, {{1, "20130401"}, {2, "090500"}, {3, "0312345678"}, {5, " 会社 "}, {9, "Ａ新"}, {10, "用件"}})),
        ImportStored);
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT RecNo, RecvWeek, SchTel, Tel, CorpKanji, Division FROM RecvHis"),
              QStringList({"0|2|0312345678|0312345678|会社|0"}));
    EXPECT_GE(RankHistory->IndexOf(QStringLiteral("Ａ新")), 0);
    EXPECT_EQ(SelItemHistory[0]->GetText(0), QStringLiteral("用件"));
}

// FindSameNumbers counts the directory entries that hold either of the line's two numbers and, on
// a single hit, returns that entry's RecNo. Entry 5 holds 0311111111 and 0322222222, and entry 6
// holds 0333333333.
TEST_F(ImportStoreTest, SameNumbersAreCountedPerEntry)
{
    Data.AddEntry(5, "0311111111", "0322222222");
    Data.AddEntry(6, "0333333333", "");
    const struct
    {
        const char* Tel1;
        const char* Tel2;
        int Count;
        int RecNo;
    } Cases[] = {
        {"03-1111-1111", "0311111111", 2, -1}, // the line's own numbers are equal
        {"0311111111", "0333333333", 2, 6},    // two entries
        {"0322222222", "0311111111", 1, 5},    // both on one entry count once
        {"", "0333333333", 1, 6},              // a lone second number is the first
        {"0399999999", "0322222222", 1, 5},    // the first found nothing: any hit counts
        {"0399999999", "", 0, -1},
    };
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    // Alike with the numbers the run keeps of the table, which spare only the look-ups that find
    // nothing.
    TKnownNumbers Known(*MeiboTable);
    Known.Refresh();
    // Each case runs once with no known-number set and once with Known, and both runs must agree.
    for (const TKnownNumbers* Set : std::initializer_list<const TKnownNumbers*>{nullptr, &Known})
        for (const auto& Case : Cases) {
            TCallerRecord Record;
            // These start values match no case, so a call that leaves them untouched fails.
            int Count = -1;
            int RecNo = -2;
            FindSameNumbers(*MeiboTable, Values(27, {{1, Case.Tel1}, {2, Case.Tel2}}), Record, Count, RecNo, Set);
            EXPECT_EQ(Count, Case.Count) << Case.Tel1 << " " << Case.Tel2 << (Set != nullptr);
            // RecNo is checked only when exactly one entry was found.
            if (Case.Count == 1) {
                EXPECT_EQ(RecNo, Case.RecNo) << Case.Tel1 << " " << Case.Tel2;
            }
        }
}

// Entry 41 holds 0311111111. A new line with that number is refused as ReasonSameNumber. Giving
// the same number twice counts 2, as in SameNumbersAreCountedPerEntry, which gives
// ReasonManyNumbers.
TEST_F(ImportStoreTest, DirectoryRowsNewReplacedAndRefused)
{
    Data.AddEntry(41, "0311111111", "", "古い名前");
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0311111111"}, {11, "新しい名前"}})), ReasonSameNumber);
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0311111111"}, {2, "0311111111"}})), ReasonManyNumbers);
    // The number's refusal comes before that of a value the line was prepared with.
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0311111111"}, {18, "12.5"}})), ReasonSameNumber);
    // The replacement keeps RecNo 41 and takes its new name, so the table ends with only 41 and
    // the new 42.
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0311111111"}, {11, "新しい名前"}}), true), ImportStored);
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0101234567"}, {11, "携帯"}})), ImportStored);
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT RecNo, SchTel1, NameKanji FROM Meibo ORDER BY RecNo"),
              QStringList({"41|0311111111|新しい名前", "42|09011234567|携帯"}));
}

// 123-4567 is stored without its hyphen. The address is split into 東京都 and 千代田区. "法人 " becomes
// PrivCorp 0. The out-of-range latitude 2147483648 is stored as 0, while longitude -1 is kept. A
// non-empty message is stored as 1. ExtFile and Note are split at tabs, and each piece ends with
// CRLF, so a trailing tab adds no empty line.
TEST_F(ImportStoreTest, DirectoryFieldsFromTheLine)
{
    ASSERT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0312345678"},
                                                    {3, "123-4567"},
                                                    {4, "東京都千代田区"},
                                                    {5, "丸の内"},
                                                    {12, "法人 "},
                                                    {18, "2147483648"},
                                                    {19, "-1"},
                                                    {20, "設定あり"},
                                                    {24, "a\tb"},
                                                    {25, "c\t"}})),
              ImportStored);
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT Pos, Tdfkn, Adrs1, Adrs2, PrivCorp, Latitude, Longitude, Msg, ExtFile, "
                                       "Note FROM Meibo"),
              QStringList({"1234567|東京都|千代田区|丸の内|0|0|-1|1|a\r\nb\r\n|c\r\n"}));
    // Without a registration date: now without its milliseconds; the update keeps them.
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    MeiboTable->First();
    EXPECT_EQ(MeiboTable->FieldByName("AddDateTime").AsDateTime(), Moment.addMSecs(-123));
    EXPECT_EQ(MeiboTable->FieldByName("UpdDateTime").AsDateTime(), Moment);
}

// Five lines go through TAddressCompletions in front of the search. The three lines with 東京都江東区
// get the same completion, and a postal code given on the line is kept while the coordinates are
// still filled.
TEST_F(ImportStoreTest, AnAddressIsAskedOnceARunAndEachOfItsLinesCompletedAlike)
{
    const QString Counting = QStringLiteral(VX_FIXTURE_DIR "/dic_counting");
    TDynLib Geomark;
    ASSERT_TRUE(Geomark.Load(Counting + "/Geomark.so"));
    auto Lookups = Geomark.SymbolAs<int (*)()>("FixtureLookups");
    TContinualAdrsSearch Search(Counting, {});
    TAddressCompletions Completions(Search);
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    TImportStore Store(*MeiboTable, TImportDest::Meibo, {RankHistory, SelItemHistory});
    Store.Now = [] { return Moment; };
    Store.AdrsSearch = &Completions;
    Store.ReadTableState();
    // Read before the first line so that only this run's lookups are counted.
    const int Before = Lookups();
    // The library fails on an address beginning with "E": such a line is asked again, and left as it is.
    for (const auto& [Tel, Pos, Adrs] : {std::tuple{"0311111111", "", "東京都江東区"},
                                         {"0322222222", "", "東京都江東区"},
                                         {"0333333333", "123-4567", "東京都江東区"},
                                         {"0344444444", "", "E"},
                                         {"0355555555", "", "E"}})
        ASSERT_EQ(Store.StoreRecord(Values(27, {{1, Tel}, {3, Pos}, {4, Adrs}})), ImportStored);
    EXPECT_EQ(Lookups() - Before, 1);
    // Completion fills postal code 1350099 and coordinates 1000/2000 but leaves JisCode empty. The
    // "E" lines keep an empty code and zero coordinates.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT Pos, JisCode, Latitude, Longitude FROM Meibo ORDER BY RecNo"),
              QStringList({"1350099||1000|2000", "1350099||1000|2000", "1234567||1000|2000", "||0|0", "||0|0"}));
}

// The dictionary built from the public lists completes the postal code and the municipality's code
// of an address that writes its town otherwise than the lists (大字, numerals of another script).
TEST_F(ImportStoreTest, TheDictionaryCompletesThePostalCodeAndTheMunicipalitysCode)
{
    // The build's bin folder and its Dic subfolder, each ending in a slash.
    TContinualAdrsSearch Search(QStringLiteral(VX_BIN_DIR "/"), QStringLiteral(VX_BIN_DIR "/Dic/"));
    TAddressCompletions Completions(Search);
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    TImportStore Store(*MeiboTable, TImportDest::Meibo, {RankHistory, SelItemHistory});
    Store.Now = [] { return Moment; };
    Store.AdrsSearch = &Completions;
    Store.ReadTableState();
    for (const auto& [Tel, Adrs] :
         {std::pair{"0311111111", "群馬県北群馬郡吉岡町大字下野田１"}, {"0322222222", "北海道札幌市北区北8条西3丁目"}})
        ASSERT_EQ(Store.StoreRecord(Values(27, {{1, Tel}, {4, Adrs}})), ImportStored);
    // 3703608/10345 for the Gunma address written with 大字 and a full-width 1; 0600808/01102 for
    // the Sapporo address.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT Pos, JisCode FROM Meibo ORDER BY RecNo"),
              QStringList({"3703608|10345", "0600808|01102"}));
}

// Unlike 2147483648 in DirectoryFieldsFromTheLine, which stores 0, a fractional latitude refuses
// the line as ReasonOther, and no row is written.
TEST_F(ImportStoreTest, ALatitudeThatIsNoWholeNumberFailsTheLine)
{
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0312345678"}, {18, "12.5"}})), ReasonOther);
    EXPECT_TRUE(Data.Rows(MeiboFileName, "SELECT RecNo FROM Meibo").isEmpty());
}

TEST_F(ImportStoreTest, RegistrationTimeFromTheLine)
{
    ASSERT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0312345678"}, {26, "2013/04/01"}, {27, "9:05"}})),
              ImportStored);
    TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
    MeiboTable->First();
    // With date 2013/04/01 and time 9:05 on the line, AddDateTime is midnight of that date.
    EXPECT_EQ(MeiboTable->FieldByName("AddDateTime").AsDateTime(), QDateTime(QDate(2013, 4, 1), QTime(0, 0)));
}

// With 99999 taken, a new directory line stops the import and shows exactly one ImportCounterFull
// box, whose caption is also checked.
TEST_F(ImportStoreTest, UsedUpRecordNumbersStopWithTheRightMessage)
{
    Data.AddEntry(99999, "0311111111", "");
    // Collects the message boxes shown while it exists.
    TBoxRecorder Boxes;
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0322222222"}})), ImportStop);
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Text, ImportCounterFull);
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Tolvane１６"));
    // A replacement takes no new number.
    EXPECT_EQ(Store(TImportDest::Meibo, Values(27, {{1, "0311111111"}}), true), ImportStored);
    Data.AddCall(99999, "0311111111");
    // After AddCall(99999) the history table is full as well, so this line stops the import too
    // and adds a second box.
    EXPECT_EQ(Store(TImportDest::RecvHis, Values(12, {{1, "20130401"}, {2, "090500"}})), ImportStop);
    EXPECT_EQ(Boxes.Boxes.size(), 2);
}

} // namespace

// The store works on the table and pick lists it is given: no data module, no program-wide list.
TEST(ImportStoreAloneTest, StoresIntoTheTableAndPickListsItIsGiven)
{
    // Both globals must be null here, which shows the store needs neither.
    ASSERT_EQ(DMVxRelvo16, nullptr);
    ASSERT_EQ(RankHistory, nullptr);
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + QStringLiteral("/");
    TTable Table;
    Table.SetDatabaseName(Folder);
    Table.SetTableName(QStringLiteral("Calls.DB"));
    Table.CreateTable(RecvHisTableDef());
    Table.Open();
    THistoryData Ranks(Folder + QStringLiteral("ranks.mtd"), true, 20);
    THistoryData Items(Folder + QStringLiteral("items.mtd"), true, 60);
    ASSERT_TRUE(Ranks.Load());
    ASSERT_TRUE(Items.Load());
    // One rank list and three item lists, of which only the middle one exists. Item 10 maps to a
    // null list and item 11 to Items.
    TImportStore Store(Table, TImportDest::RecvHis, {&Ranks, {nullptr, &Items, nullptr}});
    Store.Now = [] { return Moment; };
    Store.ReadTableState();
    for (const char* Item : {"一", "二", "一"})
        ASSERT_EQ(Store.StoreRecord(Values(12, {{1, "20130401"}, {2, "090500"}, {9, "Ｂ"}, {10, "外"}, {11, Item}})),
                  ImportStored);
    Store.SavePickLists();
    EXPECT_EQ(Table.RecordCount(), 3);
    EXPECT_EQ(Store.AddedRecNos, QList<int>({0, 1, 2}));
    // Ｂ is named three times but counts once.
    EXPECT_EQ(Ranks.Count(), 1);
    ASSERT_EQ(Items.Count(), 2);
    EXPECT_EQ(Items.GetText(0), QStringLiteral("一")); // the last one named comes first
    // A second THistoryData on the same file shows that SavePickLists wrote both items to disk.
    THistoryData Saved(Items.FileName(), false, 60);
    ASSERT_TRUE(Saved.Load());
    EXPECT_EQ(Saved.Count(), 2);
}
