/*
 * Tests IdentifyCaller, which resolves a caller's number through the own directory table, the
 * chosen address book and the number dictionary, and fills a TCallerRecord from whichever of them
 * answers. The fixture builds each source in temporary folders and swaps out the program-wide
 * Settings, ProgramPath and address-book globals, restoring them after each test so that no test
 * leaks into another. TBoxRecorder captures message boxes and supplies the user's answers in
 * order, which drives the confirm, decline and cancel paths. The helper tests cover address-book
 * text decoding, company marks, time truncation and the result codes that call for an area-code
 * search.
 */
#include "main/identify/AppSub.h"

#include "BoxRecorder.h"
#include "directory/Dashrule.h"
#include "directory/Numfind.h"
#include "main/common/ProductInfo.h"
#include "main/identify/DBInfoFb.h"
#include "main/identify/FbEditions.h"
#include "main/settings/Settings.h"
#include "main/tables/AdrsTableDef.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/sys/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QString OwnQuestion =
    QStringLiteral("登録名簿の中に該当するデータが見つかりました  \r\nこのデータを照会しますか？  \r\n\r\n"
                   "照会しない場合はCDを検索します  \r\n\r\nキャンセルすると検索を中止します  ");
const QString FbQuestion =
    QStringLiteral("Fernbookのアドレス帳の中に該当するデータが見つかりました  \r\n"
                   "このデータを照会しますか？  \r\n\r\n照会しない場合はTolvaneのCDを検索します  \r\n\r\n"
                   "キャンセルすると検索を中止します  ");

using TValues = QList<std::pair<const char*, QVariant>>;

// Appends one row and sets each named field according to the value's type. A bool is set as a
// boolean and an int or uint as an integer; anything else, including "1" given as a string, is set
// as a string. Post then stores the row.
void AppendRow(TTable& Table, const TValues& Values)
{
    Table.Append();
    for (const auto& [Name, Value] : Values) {
        TField& Field = Table.FieldByName(QString::fromLatin1(Name));
        if (Value.typeId() == QMetaType::Bool)
            Field.SetAsBoolean(Value.toBool());
        else if (Value.typeId() == QMetaType::Int || Value.typeId() == QMetaType::UInt)
            Field.SetAsInteger(Value.toInt());
        else
            Field.SetAsString(Value.toString());
    }
    Table.Post();
}

// The record of a caller that was not found: the number alone.
TCallerRecord NumberOnly(const QString& Digits, const QString& Number)
{
    TCallerRecord Record;
    Record.SchTel[0] = Digits;
    Record.Tel[0] = Number;
    return Record;
}

// A data folder with the own directory, a program folder with the dictionary's number list, and an
// address book of edition 0; the hyphenation and number dictionary stand-ins are loaded.
class AppSubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Saved = Settings;
        SavedProgramPath = ProgramPath;
        // ProgramPath points at the temporary program folder, which is where the number dictionary
        // looks for Dic/Numfind.csv (see WriteNumberList and the failing-dictionary test).
        ProgramPath = Program.path() + QLatin1Char('/');
        Module = std::make_unique<TDMVxRelvo16>(Data.path(), Program.path(), TModuleReach::Private);
        Module->CreateMeiboTable();
        // Both libraries must load before any test runs, and TearDown frees them again.
        ASSERT_EQ(LoadHyphenLibrary(BinFolder, BinFolder), 0);
        ASSERT_EQ(LoadNumberDictionary(BinFolder, ProductName), 0);
        // The address-book globals start empty and switched off, so a book made in one test never
        // reaches another.
        Settings.UseFbAdrs = false;
        FbInstallPaths = {};
        FbDataPaths = {};
        FbAdrsBooks.clear();
    }
    void TearDown() override
    {
        // Frees things in the reverse of SetUp. DMFbarea, created by MakeAddressBook, belongs to
        // the fixture, so it is deleted and reset to null. The registry file that MakeAddressBook
        // writes is removed as well.
        FreeNumberDictionary();
        FreeHyphenLibrary();
        delete DMFbarea;
        DMFbarea = nullptr;
        Module.reset();
        QFile::remove(RegistryFileName());
        FbDataPaths = {};
        FbAdrsBooks.clear();
        Settings = Saved;
        ProgramPath = SavedProgramPath;
    }

    // The directory of this test, which the program-wide pointers do not lead to.
    [[nodiscard]] TIdentifyTables Tables() const { return {Module.get(), DMFbarea, Settings}; }

    // The directory table is opened through TTableUse only for this append; an ASSERT failure here
    // ends just this helper, not the test.
    void AddMeibo(const TValues& Values)
    {
        TTableUse Use(*Module, TDataTable::Meibo);
        ASSERT_TRUE(Use.Opened());
        AppendRow(*Module->Meibo(), Values);
    }

    // The file is closed when File goes out of scope, and nothing is written if the open fails.
    void WriteNumberList(const QByteArray& Lines)
    {
        QDir().mkpath(Program.path() + QStringLiteral("/Dic"));
        QFile File(Program.path() + QStringLiteral("/Dic/Numfind.csv"));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Lines);
    }

    // Edition 0 installed, with one book "Book" holding Rows, chosen as the address book in use.
    void MakeAddressBook(const QList<TValues>& Rows)
    {
        // This registry value marks edition 0 as installed.
        ASSERT_TRUE(WriteRegistryString(FbAppPathsKey(0), QStringLiteral("Path"), QStringLiteral("/opt/fb")));
        const QString BookFolder = Fb.path() + QStringLiteral("/Adrs/Book/");
        QDir().mkpath(BookFolder);
        DMFbarea = new TDMFbarea(0);
        TTable Table;
        Table.SetDatabaseName(BookFolder);
        Table.SetTableName(AdrsFileName);
        // The table is created with edition 0's password, so only that edition can open it.
        Table.CreateTable(AdrsTableDef(), AdrsPassword(0));
        Table.Open();
        for (const TValues& Row : Rows)
            AppendRow(Table, Row);
        Table.Close();
        // Edition 0's data folder is the Fb temporary folder, and the settings pick book 0 of
        // series 0.
        FbDataPaths[0] = Fb.path() + QLatin1Char('/');
        FbAdrsBooks = {{QStringLiteral("Book"), QStringLiteral("Book"), 0}};
        Settings.UseFbAdrs = true;
        Settings.FbSeries = 0;
        Settings.FbAdrsBook = 0;
    }

    QTemporaryDir Data;
    QTemporaryDir Program;
    QTemporaryDir Fb;
    std::unique_ptr<TDMVxRelvo16> Module;
    TSettings Saved;
    QString SavedProgramPath;
};

TEST_F(AppSubTest, AHitOnTheSecondNumberOfTheOwnDirectory)
{
    AddMeibo({{"RecNo", 7},
              {"SchTel1", "0311112222"},
              {"SchTel2", "0312345678"},
              {"Tel1", "03-1111-2222"},
              {"Tel2", "03-1234-5678"},
              {"Pos", "1000005"},
              {"CorpKanji", " 東京商事 "},
              {"PrivCorp", "1"},
              {"Msg", 1},
              {"ExtFile", "/a.pdf\r\n/b.pdf\r\n"},
              {"Note", ""},
              {"Latitude", 126000000}});
    TCallerRecord Record;
    EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("03-1234-5678"), Record), IdentifyFound);
    EXPECT_EQ(Record.RecNo, 7);
    // TelIndex counts from 0, so a match on SchTel2 gives 1.
    EXPECT_EQ(Record.TelIndex, 1);
    EXPECT_EQ(Record.Division, 1);
    EXPECT_EQ(Record.SchTel[1], QStringLiteral("0312345678"));
    EXPECT_EQ(Record.Tel[0], QStringLiteral("03-1111-2222"));
    // The postcode "1000005" gains a hyphen after its third digit.
    EXPECT_EQ(Record.Pos, QStringLiteral("100-0005"));
    // The spaces around the company name are trimmed.
    EXPECT_EQ(Record.CorpKanji, QStringLiteral("東京商事"));
    EXPECT_EQ(Record.PrivCorp, 1);
    EXPECT_EQ(Record.Msg, 1);
    EXPECT_EQ(Record.Latitude, 126000000);
    // ExtFile is split on CRLF and the empty piece after the last line is dropped; an empty Note
    // gives an empty list.
    EXPECT_EQ(Record.ExtFile, QStringList({"/a.pdf", "/b.pdf"}));
    EXPECT_EQ(Record.Note, QStringList());
    EXPECT_FALSE(FoundInFbAdrs);
    // The lookup leaves the table's open count as it found it, at zero.
    EXPECT_EQ(Module->MeiboOpenCount(), 0);
}

TEST_F(AppSubTest, AWindowsFilterOnTheSharedDirectoryHidesNoCaller)
{
    AddMeibo({{"RecNo", 1}, {"SchTel1", "0311112222"}, {"CorpKanji", "一"}});
    AddMeibo({{"RecNo", 2}, {"SchTel1", "0312345678"}, {"CorpKanji", "二"}});
    // Window stands for a view the user has open, with its own index, a filter that shows only
    // RecNo 1, and a current row.
    TTableUse Window(*Module, TDataTable::Meibo);
    ASSERT_TRUE(Window.Opened());
    Module->Meibo()->SetIndexName(QStringLiteral("CorpKanji"));
    Module->Meibo()->SetFilter([](TTable& Row) { return Row.FieldByName(QStringLiteral("RecNo")).AsInteger() == 1; });
    Module->Meibo()->SetFiltered(true);
    Module->Meibo()->First();
    TCallerRecord Record;
    // The number belongs to RecNo 2, which the filter hides, and it is still found.
    EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("0312345678"), Record), IdentifyFound);
    EXPECT_EQ(Record.CorpKanji, QStringLiteral("二"));
    // The index, the filter, the current row and the visible count are all as the view left them.
    EXPECT_EQ(Module->Meibo()->IndexName(), QStringLiteral("CorpKanji"));
    EXPECT_TRUE(Module->Meibo()->Filtered());
    EXPECT_EQ(Module->Meibo()->FieldByName(QStringLiteral("RecNo")).AsInteger(), 1);
    EXPECT_EQ(Module->Meibo()->RecordCount(), 1);
}

TEST_F(AppSubTest, TheUserDecidesAboutAnOwnDirectoryHit)
{
    AddMeibo({{"RecNo", 1}, {"SchTel1", "0312345678"}, {"CorpKanji", "東京商事"}});
    TBoxRecorder Boxes;
    // One answer is used per box, in order: cancel, no, yes.
    Boxes.Answers = {IDCANCEL, IDNO, IDYES};
    TCallerRecord Record;
    // Cancel stops the search and leaves only the number in the record.
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("0312345678"), Record), IdentifyStopped);
    EXPECT_EQ(Record, NumberOnly("0312345678", "0312345678"));
    // No goes on to the dictionary, which has no number list in this test.
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("0312345678"), Record), 1)
        << "the dictionary's not found";
    EXPECT_EQ(Record, NumberOnly("0312345678", "0312345678"));
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("0312345678"), Record), IdentifyFound);
    EXPECT_EQ(Record.CorpKanji, QStringLiteral("東京商事"));
    ASSERT_EQ(Boxes.Boxes.size(), 3);
    EXPECT_EQ(Boxes.Boxes[0].Text, OwnQuestion);
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Boxes.Boxes[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
}

TEST_F(AppSubTest, CallerNumberCodesAndEmptyNumbersAreNotLookedUp)
{
    AddMeibo({{"RecNo", 1}, {"SchTel1", "0312345678"}});
    TBoxRecorder Boxes;
    // Each of these codes, and the empty string, is kept as given in both number fields, with no
    // lookup and no box.
    for (const char* Code : {"P", "O", "C", "S", "$", ""}) {
        TCallerRecord Record;
        EXPECT_EQ(IdentifyCaller(Tables(), true, true, QString::fromLatin1(Code), Record), IdentifyNoNumber) << Code;
        EXPECT_EQ(Record, NumberOnly(Code, Code));
    }
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(AppSubTest, ANumberWithoutDigitsMatchesNoEntryWithoutNumber)
{
    AddMeibo({{"RecNo", 1}, {"CorpKanji", "番号なし"}});
    MakeAddressBook({{{"NameKanji", "番号なし"}}});
    TCallerRecord Record;
    for (bool UseBook : {false, true}) {
        Settings.UseFbAdrs = UseBook;
        // Two blanks hold no digits, so SchTel[0] is empty while Tel[0] keeps the blanks. Entries
        // that have no number do not match it, and the dictionary returns 1.
        EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("  "), Record), 1) << UseBook;
        EXPECT_EQ(Record, NumberOnly("", "  "));
        EXPECT_EQ(FbAdrsRecNo, 0);
    }
}

TEST_F(AppSubTest, TheDictionaryFillsACompanyWithItsMarkAndCoordinates)
{
    AddMeibo({{"RecNo", 1}, {"SchTel1", "0312345678"}, {"CorpKanji", "登録名簿の会社"}});
    // Each line holds the number, postcode, name, kana, prefecture with city, town and block, then
    // optionally a JIS code, another code, a company type and latitude and longitude in degrees.
    // The second line ends after the block.
    WriteNumberList("0312345678,1000005,東京商事,ﾄｳｷﾖｳｼﾖｳｼﾞ,東京都千代田区,丸の内,１－１,13101,001002,11,35,140\n"
                    "0466123456,2510052,藤沢太郎,ﾌｼﾞｻﾜﾀﾛｳ,神奈川県藤沢市,藤沢,１－２\n");
    TCallerRecord Record;
    // Without the directory search the dictionary is asked at once.
    EXPECT_EQ(IdentifyCaller(Tables(), false, false, QStringLiteral("0312345678"), Record), IdentifyFound);
    EXPECT_EQ(Record.Division, 0);
    EXPECT_EQ(Record.Tel[0], QStringLiteral("03-1234-5678"));
    EXPECT_EQ(Record.SchTel[0], QStringLiteral("0312345678"));
    // "東京都千代田区" is split into prefecture and city, and the town and block are joined into Adrs2.
    EXPECT_EQ(Record.Pos, QStringLiteral("100-0005"));
    EXPECT_EQ(Record.Tdfkn, QStringLiteral("東京都"));
    EXPECT_EQ(Record.Adrs1, QStringLiteral("千代田区"));
    EXPECT_EQ(Record.Adrs2, QStringLiteral("丸の内１－１"));
    EXPECT_EQ(Record.JisCode, QStringLiteral("13101"));
    EXPECT_EQ(Record.KajoCode, QStringLiteral("001002"));
    // Company type 11 puts its mark after the name, as MarkCompanyName does.
    EXPECT_EQ(Record.CorpKanji, QStringLiteral("東京商事（株）"));
    EXPECT_EQ(Record.CorpKana, QStringLiteral("ﾄｳｷﾖｳｼﾖｳｼﾞ"));
    EXPECT_EQ(Record.PrivCorp, 1);
    // A degree becomes 3,600,000 units, so 35 gives 126,000,000 and 140 gives 504,000,000.
    EXPECT_EQ(Record.Latitude, 126000000);
    EXPECT_EQ(Record.Longitude, 504000000); // 140 degrees east, past 32 bits on the way
    EXPECT_FALSE(FoundInFbAdrs);

    // This number is not in the directory, so the dictionary answers; its line has no company
    // type, so the entry is a person.
    EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("0466-12-3456"), Record), IdentifyFound);
    EXPECT_EQ(Record.NameKanji, QStringLiteral("藤沢太郎"));
    EXPECT_EQ(Record.CorpKanji, QString());
    EXPECT_EQ(Record.PrivCorp, 0);
    // The caller's own hyphens stay in Tel[0].
    EXPECT_EQ(Record.Tel[0], QStringLiteral("0466-12-3456"));
}

TEST_F(AppSubTest, WithoutTheNumberDictionaryTheNumberStandsAlone)
{
    // Without the dictionary the result is its bind error, no box is shown, and an area-code
    // search is still called for.
    FreeNumberDictionary();
    TBoxRecorder Boxes;
    TCallerRecord Record;
    const int Result = IdentifyCaller(Tables(), true, true, QStringLiteral("03-9999-0000"), Record);
    EXPECT_EQ(Result, NumfindRcBindError);
    EXPECT_EQ(Record, NumberOnly("0399990000", "03-9999-0000"));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_TRUE(NeedsAreaCodeSearch(Result));
    // The dictionary is reloaded so that TearDown frees a loaded one.
    ASSERT_EQ(LoadNumberDictionary(BinFolder, ProductName), 0);
}

TEST_F(AppSubTest, AFailingDictionaryIsReportedAndLeavesTheNumber)
{
    // A number list the dictionary cannot read: a folder where its file belongs.
    QDir().mkpath(Program.path() + QStringLiteral("/Dic/Numfind.csv"));
    TBoxRecorder Boxes;
    TCallerRecord Record;
    // The dictionary's code 4 is returned and also shown in a single box with a stop icon.
    EXPECT_EQ(IdentifyCaller(Tables(), false, false, QStringLiteral("03-1234-5678"), Record), 4);
    EXPECT_EQ(Record, NumberOnly("0312345678", "03-1234-5678"));
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("SearchFromTelK (Numfind.so) Call Error\r\nRC = 4"));
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Boxes.Boxes[0].Flags, unsigned(MB_ICONSTOP));
}

TEST_F(AppSubTest, TheAddressBookEntryWithTheGreatestRecNoIsTaken)
{
    // The number is Tel in the first row and Portable1 in the second; the second row, with RecNo
    // 2, is taken, and the fax number in the third row does not match.
    MakeAddressBook({
        {{"Tel", "0312345678"}, {"NameKanji", "古い"}},
        {{"Tel", "0399990000"},
         {"Portable1", "0312345678"},
         {"NameKanji", "@6771@4EAC"},
         {"PrivCorp", true},
         {"Pos", "10000"},
         {"Keyword1", "メモ"},
         {"Keyword4", "折り返し"},
         {"Keyword6", "Ａ"},
         {"SymbolColor", static_cast<int>(0x7F123456)},
         {"EMail1", "a@example.jp"},
         {"Note", "一行目\n二行目"}},
        {{"Fax", "0300000000"}, {"NameKanji", "別人"}},
    });
    // With these settings, Keyword1 fills Memo1, Keyword4 fills Msg1 and Keyword6 fills Rank.
    Settings.Memo1 = 0;
    Settings.Rank = 0;
    Settings.Line1 = 3;
    TCallerRecord Record;
    EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("03-1234-5678"), Record), IdentifyFound);
    EXPECT_TRUE(FoundInFbAdrs);
    EXPECT_EQ(FbAdrsRecNo, 2);
    // The name is decoded from its @-groups.
    EXPECT_EQ(Record.NameKanji, QStringLiteral("東京"));
    // A match on Portable1 is index 2; that number lands hyphenated in Tel[2], while the row's Tel
    // fills slot 0.
    EXPECT_EQ(Record.TelIndex, 2);
    EXPECT_EQ(Record.SchTel[0], QStringLiteral("0399990000"));
    EXPECT_EQ(Record.Tel[0], QStringLiteral("03-9999-0000"));
    EXPECT_EQ(Record.Tel[2], QStringLiteral("03-1234-5678"));
    EXPECT_EQ(Record.PrivCorp, 0); // kept as a person in the book
    // The five-digit postcode "10000" is split after its third digit.
    EXPECT_EQ(Record.Pos, QStringLiteral("100-00"));
    EXPECT_EQ(Record.Memo1, QStringLiteral("メモ"));
    EXPECT_EQ(Record.Msg1, QStringLiteral("折り返し"));
    EXPECT_EQ(Record.Msg, 1);
    EXPECT_EQ(Record.Rank, QStringLiteral("Ａ"));
    EXPECT_EQ(Record.BGColor, QStringLiteral("$123456")); // the colour's 24 bits, nothing above
    EXPECT_EQ(Record.EMail, QStringLiteral("a@example.jp"));
    // Note is split on bare newlines.
    EXPECT_EQ(Record.Note, QStringList({"一行目", "二行目"}));
    EXPECT_EQ(Record.Division, 1);
    EXPECT_EQ(DMFbarea->AdrsOpenCount(), 0);
}

TEST_F(AppSubTest, ADeclinedAddressBookEntryLeavesOnlyTheNumber)
{
    MakeAddressBook({{{"Tel", "0312345678"}, {"NameKanji", "山田"}, {"Adrs2", "どこか"}, {"PrivCorp", false}}});
    TBoxRecorder Boxes;
    // There are two answers for two boxes, because the third call does not ask.
    Boxes.Answers = {IDNO, IDCANCEL};
    TCallerRecord Record;
    // No declines the entry, so the address-book flags stay cleared and the dictionary is asked
    // next.
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("03-1234-5678"), Record),
              1); // the dictionary has no list
    EXPECT_EQ(Record, NumberOnly("0312345678", "03-1234-5678"));
    EXPECT_FALSE(FoundInFbAdrs);
    EXPECT_EQ(FbAdrsRecNo, 0);
    // Cancel stops the search, and a stopped search calls for no area-code search.
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("03-1234-5678"), Record), IdentifyStopped);
    EXPECT_EQ(Record, NumberOnly("0312345678", "03-1234-5678"));
    EXPECT_FALSE(NeedsAreaCodeSearch(IdentifyStopped));
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.Boxes[0].Text, FbQuestion);

    // Taken without asking, a company of the book (false in PrivCorp) is a company in the record.
    EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("0312345678"), Record), IdentifyFound);
    // PrivCorp false in the book becomes 1 in the record, the reverse of the person kept at 0 in
    // the test above.
    EXPECT_EQ(Record.PrivCorp, 1);
    EXPECT_EQ(Record.NameKanji, QStringLiteral("山田"));
}

TEST_F(AppSubTest, AnAddressBookThatCannotBeUsedIsReported)
{
    TBoxRecorder Boxes;
    // No edition is registered, so the install state cannot be read and a box asks the user; yes
    // goes on to the dictionary and no stops.
    Settings.UseFbAdrs = true;
    Boxes.Answers = {IDYES, IDNO, IDYES};
    TCallerRecord Record;
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("0312345678"), Record), 1) << "on to the dictionary";
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("0312345678"), Record), IdentifyStopped);
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_TRUE(
        Boxes.Boxes[0].Text.startsWith(QStringLiteral("Fernbookのインストール状態を確認できませんでした  \r\n")));

    // Installed, but the chosen book has no table.
    MakeAddressBook({});
    // Removing the table file leaves the book with nothing to open.
    QFile::remove(Fb.path() + QStringLiteral("/Adrs/Book/Adrs.DB"));
    EXPECT_EQ(IdentifyCaller(Tables(), true, true, QStringLiteral("0312345678"), Record), 1);
    ASSERT_EQ(Boxes.Boxes.size(), 3);
    EXPECT_TRUE(
        Boxes.Boxes[2].Text.startsWith(QStringLiteral("何らかの理由でFernbookのアドレス帳が開けませんでした  \r\n")));
    // With asking off, the same failure shows no box.
    EXPECT_EQ(IdentifyCaller(Tables(), true, false, QStringLiteral("0312345678"), Record), 1)
        << "silently on without asking";
    EXPECT_EQ(Boxes.Boxes.size(), 3);
}

TEST(AppSubHelpersTest, AddressBookTextsDecode)
{
    // Each "@" followed by four hex digits is one UTF-16 code unit; lower-case digits count, and
    // two units can form a surrogate pair.
    EXPECT_EQ(DecodeFbText(QStringLiteral("@6771@4EAC")), QStringLiteral("東京"));
    EXPECT_EQ(DecodeFbText(QStringLiteral("@d842@dfb7")), QStringLiteral("𠮷")); // a pair of code units
    EXPECT_EQ(DecodeFbText(QStringLiteral("@6771@4E")), QStringLiteral("東"));   // a short tail is no group
    EXPECT_EQ(DecodeFbText(QStringLiteral("山田")), QStringLiteral("山田"));
    // A group that is not hex leaves the whole text unchanged, even the valid group after it.
    EXPECT_EQ(DecodeFbText(QStringLiteral("@xyz1@4EAC")), QStringLiteral("@xyz1@4EAC"));
    EXPECT_EQ(DecodeFbText(QStringLiteral("@+123")), QStringLiteral("@+123"));
    EXPECT_EQ(DecodeFbText(QString()), QString());
}

TEST(AppSubHelpersTest, CompanyTypeCodesGiveTheirMarks)
{
    const QString Name = QStringLiteral("東京商事");
    // A first digit of 0 puts the mark before the name and 1 puts it after; the second digit picks
    // the mark. 97 is a code of its own, and unlisted codes or an empty code leave the name bare.
    const struct
    {
        const char* Code;
        const char* Expected;
    } Cases[] = {
        {"11", "東京商事（株）"}, {"01", "（株）東京商事"}, {"00", "東京商事"},       {"", "東京商事"},
        {"12", "東京商事（有）"}, {"03", "（資）東京商事"}, {"14", "東京商事（名）"}, {"05", "（相）東京商事"},
        {"16", "東京商事（財）"}, {"97", "東京商事（社）"}, {"18", "東京商事"},       {"0X", "東京商事"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(MarkCompanyName(Name, QString::fromUtf8(Case.Code)), QString::fromUtf8(Case.Expected)) << Case.Code;
    }
}

TEST(AppSubHelpersTest, SmallProcedures)
{
    // 2026-12-09 12:34:56.789 and the same without its milliseconds.
    const double Day = 46365.0;
    // 12 h 34 min 56.789 s is 45,296.789 seconds, taken as a fraction of the 86,400-second day;
    // truncation drops the 0.789.
    const double WithMs = Day + (12 * 3600 + 34 * 60 + 56.789) / 86400.0;
    EXPECT_DOUBLE_EQ(TruncToSeconds(WithMs), Day + (12 * 3600 + 34 * 60 + 56) / 86400.0);
    // A whole day number with no time part is returned unchanged.
    EXPECT_DOUBLE_EQ(TruncToSeconds(Day), Day);
    EXPECT_FALSE(IsWow64BeforeVista());
    // Each listed result calls for an area-code search, and 0 does not.
    for (int Result : {1, 2, 5, 6, 8, 102, 255}) {
        EXPECT_TRUE(NeedsAreaCodeSearch(Result)) << Result;
    }
    EXPECT_FALSE(NeedsAreaCodeSearch(0));
}

} // namespace
