/*
 * Tests the call-history search rules: whether one row passes a condition, how weekday buttons and
 * a date range combine, how condition fields are cut and trimmed, and whether the query conditions
 * built for the table select the same rows as the in-memory row test. Two small helpers build rows
 * and conditions. The last test fills a fixture table from a generator seeded with 42, so any
 * failing condition comes back identically on the next run.
 */
#include "calls/HisSchCond.h"

#include "main/common/CommonText.h"
#include "platform/db/Table.h"
#include "platform/db/TableQuery.h"
#include "tests/unit/HisTableFixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keys go in table order: day number, weekday, search number, then corporate and personal readings
// and kanji; omitted texts stay empty.
THistoryRowKeys Row(double Days, int Week, const QString& SchTel, const QString& CorpKana = {},
                    const QString& CorpKanji = {}, const QString& NameKana = {}, const QString& NameKanji = {})
{
    return {Days, Week, SchTel, CorpKana, CorpKanji, NameKana, NameKanji};
}

// HasConditions is always set, so every field filled here takes part; the name fields are left
// empty, and zero dates are expected to set no range.
THistorySearchCondition Condition(bool Or, double From = 0, double To = 0, const QString& Tel = {},
                                  const QString& CorpKana = {}, const QString& CorpKanji = {})
{
    THistorySearchCondition C;
    C.HasConditions = true;
    C.OrMode = Or;
    C.FromDate = From;
    C.ToDate = To;
    C.Tel = Tel;
    C.CorpKana = CorpKana;
    C.CorpKanji = CorpKanji;
    return C;
}

} // namespace

TEST(HisSchCondTest, ConditionsAgainstRows)
{
    // The expected lists below hold one flag per row, in this order; the second row keeps spaces
    // around its number so the cases can check trimming.
    const THistoryRowKeys Rows[] = {
        Row(45000.25, 1, QStringLiteral("0312345678"), QStringLiteral("ｱｵｲ"), QStringLiteral("青井商事")),
        Row(45001.99, 2, QStringLiteral(" 0312999999 "), QStringLiteral("ｶﾜｲ"), QStringLiteral("河井")),
        Row(45003.00, 4, QStringLiteral("0667778888"), QStringLiteral("ｱｵｷ"), QStringLiteral("青木")),
    };
    // Worked case: the range 45000 to 45001 passes 45000.25 and 45001.99 and drops 45003.00, so
    // the whole To day counts; AND of "03" and "ｱｵ" passes only the first row, while OR adds the
    // other "03" row and the "ｱｵｷ" row.
    const struct
    {
        const char* Name;
        THistorySearchCondition Condition;
        QList<bool> Expected;
    } Cases[] = {
        {"no conditions", THistorySearchCondition{}, {true, true, true}},
        {"stale fields without conditions",
         [] {
             // The Tel of "9" would reject every row, so all three passing shows that clearing
             // HasConditions alone turns the stored fields off.
             THistorySearchCondition C = Condition(false, 0, 0, QStringLiteral("9"));
             C.HasConditions = false;
             return C;
         }(),
         {true, true, true}},
        {"date range, both days included", Condition(true, 45000, 45001), {true, true, false}},
        {"range backwards matches nothing", Condition(false, 45003, 45000), {false, false, false}},
        {"number prefix of the trimmed search number",
         Condition(false, 0, 0, QStringLiteral("0312")),
         {true, true, false}},
        {"number and reading, AND",
         Condition(false, 0, 0, QStringLiteral("03"), QStringLiteral("ｱｵ")),
         {true, false, false}},
        {"number and reading, OR",
         Condition(true, 0, 0, QStringLiteral("03"), QStringLiteral("ｱｵ")),
         {true, true, true}},
        {"prefix is case- and width-sensitive",
         Condition(false, 0, 0, {}, QStringLiteral("ｱｵｲｼ")),
         {false, false, false}},
        {"a blank condition does not apply",
         Condition(false, 0, 0, QStringLiteral("  "), QStringLiteral(" ")),
         {true, true, true}},
        {"kanji prefix", Condition(false, 0, 0, {}, {}, QStringLiteral("青")), {true, false, true}},
        {"OR with nothing that applies lets nothing pass", Condition(true), {false, false, false}},
    };
    // Each condition runs over all three rows and is compared as a whole list, with the case name
    // printed on a mismatch.
    for (const auto& Case : Cases) {
        QList<bool> Got;
        for (const THistoryRowKeys& R : Rows)
            Got << ConditionMatches(Case.Condition, R);
        EXPECT_EQ(Got, Case.Expected) << Case.Name;
    }
}

TEST(HisSchCondTest, WeekdayButtonsUnlessADateRangeRules)
{
    TWeekdayButtons Monday;
    // Index 2 is Monday on the Sunday-1 to Saturday-7 numbering that the fixture's weekday helper
    // uses.
    Monday.Days[2] = true;
    TWeekdayButtons All;
    All.AllWeek = true;
    const THistoryRowKeys Sunday = Row(45000.5, 1, QStringLiteral("03"));
    // Weekday 9 lies outside 1 to 7, so the cases expect only AllWeek to let it pass.
    const THistoryRowKeys Broken = Row(45000.5, 9, QStringLiteral("03"));
    EXPECT_FALSE(HistoryRowMatches({}, Monday, Sunday));
    EXPECT_TRUE(HistoryRowMatches({}, All, Sunday));
    EXPECT_FALSE(HistoryRowMatches({}, Monday, Broken));
    EXPECT_TRUE(HistoryRowMatches({}, All, Broken));
    // A date range overrides the buttons; a number alone does not.
    EXPECT_TRUE(HistoryRowMatches(Condition(false, 45000, 45000), Monday, Sunday));
    // A number-only condition leaves the buttons in force, so the Sunday row still fails with only
    // Monday pressed.
    EXPECT_FALSE(HistoryRowMatches(Condition(false, 0, 0, QStringLiteral("03")), Monday, Sunday));
    // The expected results pass all only for an empty condition with AllWeek set.
    EXPECT_TRUE(HistoryFilterPassesAll({}, All));
    EXPECT_FALSE(HistoryFilterPassesAll({}, Monday));
}

TEST(HisSchCondTest, CutsAndTrims)
{
    THistorySearchCondition C;
    C.NameKanji = QStringLiteral("一二三四五六七八九十壱弐");
    C.NameKana = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆ");
    // The cases expect the kanji name cut from 12 to 11 characters and the kana name from 22 to
    // 20.
    C.CutToWidths();
    EXPECT_EQ(C.NameKanji, QStringLiteral("一二三四五六七八九十壱"));
    EXPECT_EQ(C.NameKana.size(), 20);
    // Tabs, spaces, CR and LF are stripped, but the trailing full-width space is expected to stay.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t 青木　 \r\n")), QStringLiteral("青木　"));
}

// The query's conditions must select exactly the rows the row test passes: the list counts and walks
// with the one and the tests state the other.
TEST(HisSchCondTest, QueryConditionsSelectWhatTheRowTestPasses)
{
    // The pools mix blank, padded, code-letter and Latin values with pairs of look-alike
    // characters, so the query and the row test must tell them apart in the same way.
    const QStringList Tels{"0312345678", " 0312 ", "0667778888", "", "P", "09011112222"};
    const QStringList Kana{"ｱｵｲ", "ｱｵｷ ", "ｶﾜｲ", "", " ｱｵ", "aoi"};
    const QStringList Kanji{"青井商事", "青木", "河井", "", "　青", "AOI", "梅田１～３", "梅田１〜３", "∥", "‖"};
    QRandomGenerator Random(42);
    QList<THistoryRowKeys> Rows;
    QTemporaryDir Dir;
    THisFixtureData Data(Dir.path() + u'/');
    TTable& Table = Data.Table();
    for (int I = 0; I < 400; ++I) {
        // Days fall in 45000 to 45005 with a hundredths fraction; the weekday is drawn from 0 to 8
        // regardless of the date, so some weekdays fall outside 1 to 7.
        THistoryRowKeys R = Row(45000 + Random.bounded(6) + Random.bounded(100) / 100.0, Random.bounded(9),
                                Tels[Random.bounded(Tels.size())], Kana[Random.bounded(Kana.size())],
                                Kanji[Random.bounded(Kanji.size())], Kana[Random.bounded(Kana.size())],
                                Kanji[Random.bounded(Kanji.size())]);
        Rows << R;
        const QString Texts[] = {R.SchTel, R.CorpKana, R.CorpKanji, R.NameKana, R.NameKanji};
        Table.Append();
        // RecNo equals the index into Rows, so the query's RecNo values compare directly with the
        // row test's indices.
        Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(I);
        Table.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(R.RecvDateTime);
        Table.FieldByName(QStringLiteral("RecvWeek")).SetAsInteger(R.RecvWeek);
        const char* const Columns[] = {"SchTel", "CorpKana", "CorpKanji", "NameKana", "NameKanji"};
        for (int T = 0; T < 5; ++T)
            Table.FieldByName(QLatin1String(Columns[T])).SetAsString(Texts[T]);
        Table.Post();
    }

    int Checked = 0;
    for (int I = 0; I < 300; ++I) {
        THistorySearchCondition C;
        // One condition in five has HasConditions cleared.
        C.HasConditions = Random.bounded(5) != 0;
        C.OrMode = Random.bounded(2) == 1;
        if (Random.bounded(2)) {
            C.FromDate = 45000 + Random.bounded(4);
            // ToDate lands one day before, on, or one day after FromDate, so about a third of the
            // ranges run backwards.
            C.ToDate = C.FromDate + Random.bounded(3) - 1;
        }
        const QStringList Tel{"", "03", "0312", "09", "abc"};
        const QStringList KanaCond{"", "ｱｵ", "ｶ", "a"};
        const QStringList KanjiCond{"", "青", "河井", "　", "梅田１〜", "梅田１～３", "‖", "∥"};
        C.Tel = Tel[Random.bounded(Tel.size())];
        C.CorpKana = KanaCond[Random.bounded(KanaCond.size())];
        C.CorpKanji = KanjiCond[Random.bounded(KanjiCond.size())];
        C.NameKana = KanaCond[Random.bounded(KanaCond.size())];
        C.NameKanji = KanjiCond[Random.bounded(KanjiCond.size())];
        TWeekdayButtons W;
        W.AllWeek = Random.bounded(3) == 0;
        // AllWeek is set one time in three; otherwise the random buttons for days 1 to 7 decide
        // the weekday.
        for (int D = 1; D <= 7; ++D)
            W.Days[D] = Random.bounded(2) == 1;

        QList<int> FromTest;
        for (int R = 0; R < Rows.size(); ++R)
            if (HistoryRowMatches(C, W, Rows[R]))
                FromTest << R;
        TTableQuery Query;
        Query.Fields = {QStringLiteral("RecNo")};
        // The lists are compared in order, so the query's rows are expected in ascending RecNo.
        Query.Where = HistoryQueryConditions(C, W);
        QList<int> FromQuery;
        for (const TQueryRow& Found : SelectRows(Table, Query))
            FromQuery << Found.Values[0].toInt();
        ASSERT_EQ(FromQuery, FromTest);
        // The matches are summed so the check below can tell that the conditions did not reject
        // every row.
        Checked += FromTest.size();
    }
    EXPECT_GT(Checked, 1000); // the cases are not all empty
}
