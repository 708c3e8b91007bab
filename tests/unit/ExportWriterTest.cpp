/*
 * Tests the text export. BuildHeaderLine and BuildRecordLine turn a column layout into one
 * comma-separated line, and FormatHistoryItem and FormatDirectoryItem give each item's text from a
 * call-history row or a directory entry. ExportAll, ExportRange and ExportSelected walk real
 * tables, look up each caller's directory entry and write the lines through TExportTextFile. That
 * file encodes each line to CP932, counts the values that needed substitutes and replaces the
 * target only on Commit. The fixture creates empty history and directory tables in a temporary
 * directory for each test.
 */
#include "MapFieldValues.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/text/Cp932.h"
#include "platform/text/Cp932Characters.h"
#include "transfer/export/ExportRun.h"
#include "transfer/print/ListItemText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 2013/04/01 09:05:07 as a table date-time.
constexpr double April1 = 41365.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0;

// Builds a layout from columns of item numbers: a column's first item carries its 1-based column
// number and each later item carries 0, which joins it onto that column. For example,
// {{0},{3,4},{2}} gives (1,0),(2,3),(0,4),(3,2), so items 3 and 4 share the second column.
TExportLayout Columns(std::initializer_list<std::initializer_list<int>> Cols)
{
    TExportLayout Layout;
    int N = 0;
    for (const auto& Col : Cols) {
        bool First = true;
        ++N;
        for (int Item : Col) {
            Layout << TExportLayoutEntry{First ? N : 0, Item};
            First = false;
        }
    }
    return Layout;
}

// Formats one history record line, taking each item's text from the row and the optional caller
// entry, and quoting fields when BindDblQuote is set.
QString HistoryLine(const TExportLayout& Layout, const TMapValues& Row, const TMapValues* Entry,
                    const TExportSettings& Settings)
{
    return BuildRecordLine(
        Layout, [&](int I) { return FormatHistoryItem(I, Row, Entry, Settings); }, Settings.BindDblQuote);
}

// An unreadable file yields the text <missing>, so a lost output fails the byte comparison with a
// visible value rather than matching nothing.
QByteArray ReadAll(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ExportLinesTest, HeaderAndWithheldNumberAsWrittenByHand)
{
    // The joined column's header joins its two item names with ＋.
    const TExportLayout Layout = Columns({{0}, {3, 4}, {2}});
    const QStringList Names = ExportItemNames(ExportSourceHistory, {"a", "b", "c"});
    EXPECT_EQ(BuildHeaderLine(Layout, Names), QStringLiteral("着信日付,会社名カナ＋会社名漢字,電話番号"));

    TMapValues Row;
    Row.Times["RecvDateTime"] = April1;
    // With "P" as the number, the number item is written as 匿名着信, and with EditDate off the date
    // carries no separators.
    Row.Texts = {{"Tel", "P"}, {"SchTel", "P"}, {"CorpKana", "カナ"}, {"CorpKanji", "漢字"}};
    TExportSettings Settings;
    Settings.BindDblQuote = true;
    Settings.EditDate = false;
    Settings.EditTelHyphen = true;

    QTemporaryDir Dir;
    TExportTextFile File;
    ASSERT_TRUE(File.Open(Dir.filePath("out.txt"), false));
    ASSERT_TRUE(File.WriteLine(BuildHeaderLine(Layout, Names)));
    ASSERT_TRUE(File.WriteLine(HistoryLine(Layout, Row, nullptr, Settings)));
    ASSERT_TRUE(File.Commit());
    // The header stays unquoted even with BindDblQuote, record fields are quoted, and each line
    // ends in CRLF after CP932 encoding.
    EXPECT_EQ(ReadAll(Dir.filePath("out.txt")),
              Cp932Encode(QStringLiteral("着信日付,会社名カナ＋会社名漢字,電話番号\r\n"
                                         "\"20130401\",\"カナ漢字\",\"匿名着信\"\r\n")));
}

TEST(ExportLinesTest, ColumnsQuotesAndSeparators)
{
    // QStringList::value gives an empty string past the end of the list.
    const auto Value = [](int I) { return QStringList{"say \"hi\"", "a,b", "x"}.value(I); };
    // One item, quoted: the quote inside is doubled so the field reads back whole.
    EXPECT_EQ(BuildRecordLine(Columns({{0}}), Value, true), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(BuildRecordLine(Columns({{0}}), Value, false), QStringLiteral("say \"hi\""));
    // A comma without quotes adds a field; joined items run together.
    EXPECT_EQ(BuildRecordLine(Columns({{1}, {2}}), Value, false), QStringLiteral("a,b,x"));
    // Inside quotes the comma in "a,b" stays part of the joined field.
    EXPECT_EQ(BuildRecordLine(Columns({{1, 2}, {2}}), Value, true), QStringLiteral("\"a,bx\",\"x\""));
    // An empty layout gives an empty line, not a pair of quotes.
    EXPECT_EQ(BuildRecordLine({}, Value, true), QString());
    // Out-of-range items are empty, named and valued.
    EXPECT_EQ(BuildHeaderLine(Columns({{0}, {28}}), ExportItemNames(ExportSourceMeibo, {})),
              QStringLiteral("電話番号１,"));
}

TEST(ExportLinesTest, HistoryItemRules)
{
    TExportSettings Settings;
    TMapValues Row;
    Row.Texts = {{"Tel", " P123 "}, {"SchTel", "P"}, {"Division", "2"}};
    // Item 2 follows SchTel rather than Tel: "P" there gives 匿名着信 with hyphen editing on or off,
    // and a plain number passes through unchanged when editing is off.
    for (bool Hyphen : {true, false}) {
        Settings.EditTelHyphen = Hyphen;
        EXPECT_EQ(FormatHistoryItem(2, Row, nullptr, Settings), QStringLiteral("匿名着信")) << Hyphen;
    }
    Row.Texts["SchTel"] = "0312345678";
    Settings.EditTelHyphen = false;
    EXPECT_EQ(FormatHistoryItem(2, Row, nullptr, Settings), QStringLiteral("0312345678"));
    // Item 7 is empty for Division "2" and 既存 for "1".
    EXPECT_EQ(FormatHistoryItem(7, Row, nullptr, Settings), QString());
    Row.Texts["Division"] = "1";
    EXPECT_EQ(FormatHistoryItem(7, Row, nullptr, Settings), QStringLiteral("既存"));

    // An empty stamp writes nothing rather than 1899/12/30.
    EXPECT_EQ(FormatHistoryItem(0, Row, nullptr, Settings), QString());
    EXPECT_EQ(FormatHistoryItem(1, Row, nullptr, Settings), QString());
    Row.Times["RecvDateTime"] = April1;
    // With EditTime off the time is six bare digits, 09:05:07 becoming 090507. Editing adds
    // slashes to the date and colons to the time.
    EXPECT_EQ(FormatHistoryItem(1, Row, nullptr, Settings), QStringLiteral("090507"));
    Settings.EditDate = Settings.EditTime = true;
    EXPECT_EQ(FormatHistoryItem(0, Row, nullptr, Settings), QStringLiteral("2013/04/01"));
    EXPECT_EQ(FormatHistoryItem(1, Row, nullptr, Settings), QStringLiteral("09:05:07"));

    // Without a caller's entry, items 12 to 27 are empty; with one they read it.
    TMapValues Entry;
    Entry.Texts = {{"Pos", "1234567"}, {"Tdfkn", "東京都"},   {"EMail", "a@b"},
                   {"Memo3", "m3"},    {"NameKanji", "山田"}, {"Note", " 一行目\r\n二行目 "}};
    // With no entry, every caller item reads empty, so a call with no directory match writes blank
    // columns.
    for (int I = 12; I < ExportItemCount; ++I) {
        EXPECT_EQ(FormatHistoryItem(I, Row, nullptr, Settings), QString()) << I;
    }
    // A default TExportSettings hyphenates the postal code. The note keeps its outer spaces, and
    // its CRLF becomes a tab so the record stays on one line.
    EXPECT_EQ(FormatHistoryItem(12, Row, &Entry, Settings), QStringLiteral("123-4567"));
    EXPECT_EQ(FormatHistoryItem(13, Row, &Entry, Settings), QStringLiteral("東京都"));
    EXPECT_EQ(FormatHistoryItem(21, Row, &Entry, Settings), QStringLiteral("山田"));
    EXPECT_EQ(FormatHistoryItem(24, Row, &Entry, Settings), QStringLiteral("m3"));
    EXPECT_EQ(FormatHistoryItem(25, Row, &Entry, Settings), QStringLiteral("a@b"));
    EXPECT_EQ(FormatHistoryItem(27, Row, &Entry, Settings), QStringLiteral(" 一行目\t二行目 "));
}

TEST(ExportLinesTest, DirectoryItemRules)
{
    TExportSettings Settings;
    TMapValues Entry;
    struct TCase
    {
        const char* Field;
        const char* Value;
        int Item;
        bool PosHyphen;
        const char16_t* Expected;
    };
    // PrivCorp and Msg treat an empty value as "0". Postal codes of five and seven digits take a
    // hyphen after the third digit, six digits stay as they are, and none does with EditPosHyphen
    // off. BGColor is trimmed, and every CRLF, a trailing one included, becomes a tab.
    const TCase Cases[] = {
        {"PrivCorp", "0", 12, true, u"個人"},
        {"PrivCorp", "", 12, true, u"個人"},
        {"PrivCorp", "1", 12, true, u"法人"},
        {"Msg", "0", 18, true, u"設定なし"},
        {"Msg", "", 18, true, u"設定なし"},
        {"Msg", "1", 18, true, u"設定あり"},
        {"Pos", "123456", 2, true, u"123456"},
        {"Pos", "1234567", 2, true, u"123-4567"},
        {"Pos", "12345", 2, true, u"123-45"},
        {"Pos", "1234567", 2, false, u"1234567"},
        {"BGColor", " $FF0000 ", 21, true, u"$FF0000"},
        {"Note", "a\r\nb", 23, true, u"a\tb"},
        {"ExtFile", "/x\r\n/y\r\n", 22, true, u"/x\t/y\t"},
    };
    for (const TCase& Case : Cases) {
        Entry.Texts = {{Case.Field, Case.Value}};
        Settings.EditPosHyphen = Case.PosHyphen;
        EXPECT_EQ(FormatDirectoryItem(Case.Item, Entry, Settings), QString::fromUtf16(Case.Expected)) << Case.Field;
    }
    // The directory's stamps always carry their separators; an empty one is empty.
    Settings.EditDate = Settings.EditTime = false;
    Entry.Times = {{"AddDateTime", April1}};
    EXPECT_EQ(FormatDirectoryItem(24, Entry, Settings), QStringLiteral("2013/04/01"));
    EXPECT_EQ(FormatDirectoryItem(25, Entry, Settings), QStringLiteral("09:05:07"));
    EXPECT_EQ(FormatDirectoryItem(26, Entry, Settings), QString());
    Entry.Texts = {{"Tel2", "03-1234-5678"}, {"SchTel2", "0312345678"}};
    Settings.EditTelHyphen = false;
    // With EditTelHyphen off, item 1 writes SchTel2 rather than the hyphenated Tel2.
    EXPECT_EQ(FormatDirectoryItem(1, Entry, Settings), QStringLiteral("0312345678"));
}

class ExportTablesTest : public ::testing::Test
{
protected:
    // Creates RecvHis.DB and Meibo.DB from the program's table definitions in this test's
    // directory and opens both for writing.
    void SetUp() override
    {
        for (TTable* T : {&His, &Meibo}) {
            T->SetDatabaseName(Dir.path());
            T->SetTableName(T == &His ? "RecvHis.DB" : "Meibo.DB");
            T->CreateTable(T == &His ? RecvHisTableDef() : MeiboTableDef());
            T->Open();
        }
    }

    // Appends a directory entry with its two searchable numbers, company name and postal code;
    // every other field is left unset.
    void AddEntry(int RecNo, const QString& Sch1, const QString& Sch2, const QString& Kanji, const QString& Pos)
    {
        Meibo.Append();
        Meibo.FieldByName("RecNo").SetAsInteger(RecNo);
        Meibo.FieldByName("SchTel1").SetAsString(Sch1);
        Meibo.FieldByName("SchTel2").SetAsString(Sch2);
        Meibo.FieldByName("CorpKanji").SetAsString(Kanji);
        Meibo.FieldByName("Pos").SetAsString(Pos);
        Meibo.Post();
    }

    // Puts the same number in SchTel and Tel, so the lookup and the number items see one value.
    void AddCall(int RecNo, double When, const QString& SchTel, const QString& Kanji)
    {
        His.Append();
        His.FieldByName("RecNo").SetAsInteger(RecNo);
        His.FieldByName("RecvDateTime").SetAsFloat(When);
        His.FieldByName("SchTel").SetAsString(SchTel);
        His.FieldByName("Tel").SetAsString(SchTel);
        His.FieldByName("CorpKanji").SetAsString(Kanji);
        His.Post();
    }

    // Exports the history with the directory for caller lookups and hyphen editing off. OutHeader
    // is left as the default settings have it, which these tests show writes a header.
    TExportSource Source(const TExportLayout& Layout)
    {
        TExportSource S;
        S.Table = &His;
        S.Meibo = &Meibo;
        S.Layout = Layout;
        S.ItemNames = ExportItemNames(ExportSourceHistory, {"s1", "s2", "s3"});
        S.Settings.EditTelHyphen = false;
        return S;
    }

    QTemporaryDir Dir;
    TTable His;
    TTable Meibo;
};

TEST_F(ExportTablesTest, CallerEntryBySchTel1ThenSchTel2)
{
    AddEntry(0, "0311111111", "", "一番", "1000001");
    AddEntry(1, "0322222222", "0333333333", "二番", "");
    AddCall(0, April1, "0333333333", "甲");     // second number only
    AddCall(1, April1 + 1, "0399999999", "乙"); // nobody
    AddCall(2, April1 + 2, "0311111111", "丙");
    QString Out = Dir.filePath("calls.csv");
    TExportTextFile File;
    ASSERT_TRUE(File.Open(Out, false));
    // Lines come newest call first. The caller is found by SchTel1, failing that by SchTel2, and a
    // call with no entry leaves the directory columns empty; 1000001 is written as 100-0001.
    const TExportResult Result = ExportAll(File, Source(Columns({{4}, {19}, {12}})));
    ASSERT_TRUE(File.Commit());
    EXPECT_EQ(Result.Written, 3);
    EXPECT_FALSE(Result.Failed);
    EXPECT_EQ(ReadAll(Out), Cp932Encode(QStringLiteral("会社名漢字,会社名漢字(名簿),郵便番号(名簿)\r\n"
                                                       "丙,一番,100-0001\r\n乙,,\r\n甲,二番,\r\n")));
}

TEST_F(ExportTablesTest, RangeSelectionAppendAndFailedOverwrite)
{
    for (int I = 0; I < 5; ++I)
        AddCall(I, April1 + I, QString::number(100 + I), QString::number(I));
    const QString Out = Dir.filePath("range.txt");
    const TExportSource S = Source(Columns({{4}}));
    {
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, false));
        // Positions count newest first: the third is RecNo 2.
        EXPECT_EQ(ExportRange(File, S, 3, 3).Written, 1);
        ASSERT_TRUE(File.Commit());
    }
    EXPECT_EQ(ReadAll(Out), Cp932Encode(QStringLiteral("会社名漢字\r\n2\r\n")));
    {
        // An append with the header on puts a second header mid-file; a gone row is skipped.
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, true));
        // Selected rows are written in the order given, not newest first.
        EXPECT_EQ(ExportSelected(File, S, {4, 99, 0}).Written, 2);
        ASSERT_TRUE(File.Commit());
    }
    const QByteArray Before = ReadAll(Out);
    EXPECT_EQ(Before, Cp932Encode(QStringLiteral("会社名漢字\r\n2\r\n会社名漢字\r\n4\r\n0\r\n")));
    {
        // A write that fails midway leaves the earlier file whole.
        TExportTextFile::FailAfterLinesForTests(3);
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, false));
        const TExportResult Result = ExportAll(File, S);
        TExportTextFile::FailAfterLinesForTests(-1);
        EXPECT_TRUE(Result.Failed);
        // Three lines succeed, the header and two records, and the fourth fails, so Written counts
        // 2 records.
        EXPECT_EQ(Result.Written, 2);
        EXPECT_NE(File.Error(), 0);
    }
    EXPECT_EQ(ReadAll(Out), Before);
    // No temporary file named after the target is left behind.
    EXPECT_EQ(QDir(Dir.path()).entryList({"range.txt.tmp*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ExportTablesTest, CharactersCp932LacksAreSubstitutedAndCounted)
{
    AddCall(0, April1, "1", QStringLiteral("𠮷野家"));
    AddCall(1, April1 + 1, "2", QStringLiteral("～①ｶﾞ"));
    const QString Out = Dir.filePath("sub.txt");
    TExportTextFile File;
    ASSERT_TRUE(File.Open(Out, false));
    TExportSource S = Source(Columns({{4}}));
    S.Settings.OutHeader = false;
    EXPECT_EQ(ExportAll(File, S).Written, 2);
    ASSERT_TRUE(File.Commit());
    // Only the first call's name lacks a CP932 character, so one value is counted. The second
    // line's characters all exist in CP932.
    EXPECT_EQ(File.Substituted(), 1);
    EXPECT_EQ(ReadAll(Out), QByteArray("\x81\x60\x87\x40\xB6\xDE\r\n\x81\xAC\x96\xEC\x89\xC6\r\n"));
}

// The file keeps the bytes of the characters it has met; each line, met a first and a second
// time, is what the converter makes of it whole, and lines that lost characters count as such.
TEST_F(ExportTablesTest, TheFileWritesEachLineAsTheConverterDoes)
{
    const QString Lines[] = {QStringLiteral("0312345678,ABC xyz"),
                             QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ,株式会社　商事,～①∥－￢"),
                             QStringLiteral("한글 €"),                                   // in the plane, not in CP932
                             QStringLiteral("𠮷野家"),                                   // beyond the plane
                             QStringLiteral("a") + QChar(0xD800) + u'b' + QChar(0xDC00), // lone halves
                             QStringLiteral("x") + QChar(0xDB40) + QChar(0xDC41) + u'y', // a tag
                             QString(QChar(0)) + QChar(0x7F) + QChar(0x80) + QChar(0xFFFF)};
    const QString Out = Dir.filePath("bytes.txt");
    TExportTextFile File;
    ASSERT_TRUE(File.Open(Out, false));
    QByteArray Expected;
    int Lacking = 0;
    for (int Round = 0; Round < 2; ++Round)
        for (const QString& Line : Lines) {
            const TCp932Encoded Whole = Cp932EncodeChecked(Line);
            Expected += Whole.Bytes + "\r\n";
            // Each line is one WriteLine value, so counting lines here matches the file's count by
            // value.
            Lacking += Whole.Substituted > 0;
            ASSERT_TRUE(File.WriteLine(Line));
        }
    ASSERT_TRUE(File.Commit());
    EXPECT_EQ(ReadAll(Out), Expected);
    EXPECT_EQ(File.Substituted(), Lacking);
    // At least four of the seven lines lack a character in each round, so the count is tested
    // against real substitutions.
    EXPECT_GE(Lacking, 8);

    // From a table's UTF-8 the same bytes, or nothing where the converter must see the text: a
    // character CP932 lacks, and bytes no UTF-8 text holds (overlong, a half of a pair, beyond the
    // plane, cut short, a lone continuation).
    TCp932Characters Characters;
    for (const QString& Line : Lines) {
        // The prefix checks that AppendUtf8 adds to the buffer, and that a refusal leaves it
        // untouched.
        QByteArray Bytes("kept");
        // As a table keeps the line and hands it back as text (a lone half stored as "?").
        const QByteArray Utf8 = Line.toUtf8();
        const TCp932Encoded Whole = Cp932EncodeChecked(QString::fromUtf8(Utf8));
        const bool Taken = Characters.AppendUtf8(std::string_view(Utf8.constData(), Utf8.size()), Bytes);
        EXPECT_EQ(Taken, Whole.Substituted == 0) << Line.toStdString();
        EXPECT_EQ(Bytes, Taken ? "kept" + Whole.Bytes : QByteArray("kept")) << Line.toStdString();
    }
    for (const char* Refused : {"a\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xE3\x81", "\x80"}) {
        QByteArray Bytes;
        EXPECT_FALSE(Characters.AppendUtf8(Refused, Bytes)) << Refused;
        EXPECT_TRUE(Bytes.isEmpty());
    }
}

TEST_F(ExportTablesTest, TheSubstituteCountIsOfValuesNotOfLines)
{
    // The first call ends up with a lacking character in both company and name; the second call
    // has none.
    AddCall(0, April1, "1", QStringLiteral("𠮷野家"));
    ASSERT_TRUE(His.FindKey({0}));
    His.Edit();
    His.FieldByName("NameKanji").SetAsString(QStringLiteral("髙𠮷"));
    His.Post();
    AddCall(1, April1 + 1, "2", QStringLiteral("普通"));
    const QString Out = Dir.filePath("sub.txt");
    TExportTextFile File;
    ASSERT_TRUE(File.Open(Out, false));
    // Company and name as two fields, then joined into one: one line either way, two values, then one.
    for (const bool Joined : {false, true}) {
        TExportSource S = Source(Joined ? Columns({{4, 6}}) : Columns({{4}, {6}}));
        S.Settings.OutHeader = false;
        const int Before = File.Substituted();
        EXPECT_EQ(ExportAll(File, S).Written, 2);
        EXPECT_EQ(File.Substituted() - Before, Joined ? 1 : 2);
    }
    ASSERT_TRUE(File.Commit());
}

// The callers of a long history are looked up a window of rows at a time: numbers that come again
// in later windows, entries found by either number and rows with no entry all come out as for a
// short one, through a range across windows and a write that fails mid-window.
// The walk with the callers' look-ups and every line's fields found by name grows with the rows and
// no faster, in an office's shape: every call a number of its own, the directory holding "03" and
// "0312", the beginnings of thousands of them; and beside a directory that holds no entry.
TEST_F(ExportTablesTest, TheWalkGrowsWithItsRows)
{
    TTable Empty;
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("empty"))));
    Empty.SetDatabaseName(Dir.filePath(QStringLiteral("empty")));
    Empty.SetTableName(QStringLiteral("Meibo.DB"));
    Empty.CreateTable(MeiboTableDef());
    Empty.Open();
    AddEntry(1, QStringLiteral("03"), QString(), QStringLiteral("短"), QString());
    AddEntry(2, QStringLiteral("0312"), QString(), QStringLiteral("局"), QString());
    // Entries 3 to 1999 carry the same numbers as the calls with those indexes, and "03" and
    // "0312" begin every call's number.
    for (int K = 3; K < 2000; ++K)
        AddEntry(K, QStringLiteral("0312%1").arg(K * 37, 6, 10, QLatin1Char('0')), QString(), QString::number(K),
                 QString());
    TExportSource S = Source(Columns({{3}, {4}, {19}, {24}}));
    constexpr int N = 5000;
    long long Steps[2][2] = {};
    int Calls = 0;
    for (int Round = 0; Round < 2; ++Round) {
        {
            TTableTransaction Transaction(His);
            // Calls carries across rounds, so round 1 adds calls 5000 to 19999 on top of the first
            // 5000.
            for (; Calls < (Round == 0 ? N : 4 * N); ++Calls)
                AddCall(Calls, April1 + Calls / 1440.0,
                        QStringLiteral("0312%1").arg(Calls * 37, 6, 10, QLatin1Char('0')), QString::number(Calls));
            Transaction.Commit();
        }
        for (int Entries = 0; Entries < 2; ++Entries) {
            S.Meibo = Entries ? &Meibo : &Empty;
            TExportTextFile File;
            ASSERT_TRUE(File.Open(Dir.filePath(QStringLiteral("grow%1%2.txt").arg(Round).arg(Entries)), false));
            // The counters are reset before each export, so VmSteps holds that walk alone.
            ResetTableCounters();
            EXPECT_EQ(ExportAll(File, S).Written, Calls);
            Steps[Entries][Round] = TableCounters().VmSteps;
            ASSERT_TRUE(File.Commit());
        }
    }
    for (const auto& Walk : Steps) {
        // The first walk must take more steps than it has rows. Round 1 has four times the calls,
        // so allowing five times the steps accepts linear growth with slack but fails quadratic
        // growth.
        ASSERT_GT(Walk[0], N);
        EXPECT_LE(Walk[1], 5 * Walk[0]);
    }
}

TEST_F(ExportTablesTest, CallersOfALongHistoryAcrossLookupWindows)
{
    // Numbers divisible by 3 are found by SchTel1. Other multiples of 5 have SchTel1 starting "09"
    // and so are found only by SchTel2, and the rest have no entry; Kanji records the expected
    // name.
    const auto Number = [](int K) { return QStringLiteral("03%1").arg(K, 8, 10, QLatin1Char('0')); };
    QHash<QString, QString> Kanji;
    for (int K = 0; K < 97; ++K) {
        if (K % 3 == 0)
            AddEntry(K, Number(K), "", Kanji[Number(K)] = QStringLiteral("一%1").arg(K), "");
        else if (K % 5 == 0)
            AddEntry(K, "09" + Number(K).mid(2), Number(K), Kanji[Number(K)] = QStringLiteral("二%1").arg(K), "");
    }
    {
        TTableTransaction Transaction(His);
        // The 600 calls cycle through 97 numbers, so each number comes again in later lookup
        // windows.
        for (int I = 0; I < 600; ++I)
            AddCall(I, April1 + I / 1440.0, Number(I % 97), QString::number(I));
        Transaction.Commit();
    }
    const auto Line = [&](int I) {
        return QString::number(I) + u',' + Kanji.value(Number(I % 97)) + QStringLiteral("\r\n");
    };
    const TExportSource S = Source(Columns({{4}, {19}}));
    const QString Out = Dir.filePath("long.txt");
    QString All = QStringLiteral("会社名漢字,会社名漢字(名簿)\r\n");
    // Newest first, RecNo 599 down to 0.
    for (int I = 599; I >= 0; --I)
        All += Line(I);
    {
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, false));
        EXPECT_EQ(ExportAll(File, S).Written, 600);
        ASSERT_TRUE(File.Commit());
    }
    EXPECT_EQ(ReadAll(Out), Cp932Encode(All));
    {
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, false));
        // Positions count newest first, so position p is RecNo 600 - p, and positions 250 to 260
        // are RecNo 350 down to 340, which makes 11 rows.
        EXPECT_EQ(ExportRange(File, S, 250, 260).Written, 11);
        ASSERT_TRUE(File.Commit());
    }
    QString Range = QStringLiteral("会社名漢字,会社名漢字(名簿)\r\n");
    for (int I = 350; I >= 340; --I)
        Range += Line(I);
    EXPECT_EQ(ReadAll(Out), Cp932Encode(Range));
    {
        TExportTextFile::FailAfterLinesForTests(300);
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, true));
        const TExportResult Result = ExportAll(File, S);
        TExportTextFile::FailAfterLinesForTests(-1);
        EXPECT_TRUE(Result.Failed);
        EXPECT_EQ(Result.Written, 299);
    }
    // A failed append keeps what it wrote. After the range file come the header and records 599
    // down to 301, 300 lines in all, which is All cut just before Line(300).
    EXPECT_EQ(ReadAll(Out), Cp932Encode(Range + All.left(All.indexOf(Line(300)))));
}

// Every item of either source, quoted or not, its numbers, dates and times edited or not, comes out
// of the walk as the bytes of the text the record's own line makes: blanks and controls trimmed,
// quotes doubled, names to look up, numbers read as reasons, characters CP932 lacks counted by value.
TEST_F(ExportTablesTest, EveryItemIsWrittenAsTheTextOfItsRecord)
{
    const QString Values[] = {QStringLiteral(" \t株式会社　商事\x01 "),
                              QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ"),
                              QStringLiteral("say \"hi\", \"x\""),
                              QString(),
                              QStringLiteral("1"),
                              QStringLiteral(" 0312345678 "),
                              QStringLiteral("P"),
                              QStringLiteral("0"),
                              QStringLiteral("一行目\r\n二行目"),
                              QStringLiteral("～①∥－￢"),
                              QStringLiteral("한글𠮷")};
    // Every string and memo field takes a value shifted by row and field, so fields see different
    // values across rows. Every fourth row gets a zero stamp.
    const auto Fill = [&](TTable& Table, int RecNo) {
        Table.Append();
        for (int F = 0; F < Table.FieldCount(); ++F) {
            TField& Field = Table.Fields(F);
            if (Field.DataType() == TFieldType::String || Field.DataType() == TFieldType::Memo)
                Field.SetAsString(Values[(RecNo * 7 + F) % std::size(Values)]);
        }
        Table.FieldByName("RecNo").SetAsInteger(RecNo);
        Table.FieldByName(&Table == &His ? "RecvDateTime" : "AddDateTime").SetAsFloat(RecNo % 4 ? April1 + RecNo : 0);
        Table.Post();
    };
    constexpr int Rows = 40;
    for (int RecNo = 0; RecNo < Rows; ++RecNo) {
        Fill(His, RecNo);
        Fill(Meibo, RecNo);
    }
    // Two extra entries carry values the rows also hold, one as SchTel1 and one as SchTel2.
    AddEntry(Rows, QStringLiteral("0312345678"), QString(), QStringLiteral("番号一"), QString());
    AddEntry(Rows + 1, QString(), QStringLiteral("P"), QStringLiteral("番号二"), QString());
    TExportLayout Layout;
    for (int Item = 0; Item < ExportItemCount; ++Item)
        Layout << TExportLayoutEntry{Item % 3 == 2 ? 0 : Item + 1, Item};
    for (const int From : {ExportSourceHistory, ExportSourceMeibo})
        for (const bool Edited : {false, true})
            for (const bool Quoted : {false, true}) {
                SCOPED_TRACE(std::to_string(From) + (Edited ? " edited" : "") + (Quoted ? " quoted" : ""));
                TExportSource S = Source(Layout);
                S.Source = From;
                S.Table = From == ExportSourceHistory ? &His : &Meibo;
                S.Settings.OutHeader = false;
                S.Settings.BindDblQuote = Quoted;
                S.Settings.EditTelHyphen = S.Settings.EditPosHyphen = S.Settings.EditDate = S.Settings.EditTime =
                    Edited;
                QByteArray Expected;
                int Lacking = 0;
                // The expected bytes come from RecordLine on each record with a lookup of its own,
                // so the walk's windowed lookups must agree with single-record ones.
                TCallerEntryLookup Lookup(Meibo);
                // The history newest first, the calls without a stamp last; the directory by RecNo,
                // the two entries of the callers besides.
                QList<int> Order;
                for (const bool Stamped : {true, false})
                    for (int RecNo = Rows - 1; From == ExportSourceHistory && RecNo >= 0; --RecNo)
                        if ((RecNo % 4 != 0) == Stamped)
                            Order << RecNo;
                for (int RecNo = 0; From == ExportSourceMeibo && RecNo < Rows + 2; ++RecNo)
                    Order << RecNo;
                const int Count = static_cast<int>(Order.size());
                for (const int RecNo : Order) {
                    ASSERT_TRUE(S.Table->FindKey({RecNo}));
                    QStringList Columns;
                    const TCp932Encoded Line = Cp932EncodeChecked(
                        RecordLine(From, TTableFieldValues(*S.Table), &Lookup, Layout, S.Settings, &Columns));
                    Expected += Line.Bytes + "\r\n";
                    for (const QString& Column : Columns)
                        Lacking += Cp932EncodeChecked(Column).Substituted > 0;
                }
                const QString Out = Dir.filePath(QStringLiteral("items.txt"));
                TExportTextFile File;
                ASSERT_TRUE(File.Open(Out, false));
                EXPECT_EQ(ExportAll(File, S).Written, Count);
                ASSERT_TRUE(File.Commit());
                EXPECT_EQ(ReadAll(Out), Expected);
                EXPECT_EQ(File.Substituted(), Lacking);
                EXPECT_GT(Lacking, 0);
            }
}
