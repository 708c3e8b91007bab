/*
 * Tests TKykbnSearch, which looks up a telephone number's area through a dynamically loaded
 * library and lists its municipalities and towns. Most tests point it at a fixture folder. There,
 * the tests also load Areadex.so or Geomark.so through TDynLib and read the counters FixtureCalls
 * and FixtureLookups before and after, so each test counts only its own calls. The last test uses
 * the build's bin and Dic folders instead.
 */
#include "directory/dic/KykbnDicClass.h"

#include "platform/dynlib/DynLib.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QString DicFolder = QStringLiteral(VX_BIN_DIR "/Dic/");
const QString Counting = QStringLiteral(VX_FIXTURE_DIR "/dic_counting");

// Returns the message of an Exception that Action throws, or an empty string when nothing is
// thrown. Other exception types pass through.
QString Raised(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}

struct TCalls
{
    int Firsts, Nexts, Closes;
};

TCalls Calls(TDynLib& Fixture)
{
    // FixtureCalls fills three ints: the counts of first, next and close calls, in that order.
    int Out[3];
    Fixture.SymbolAs<void (*)(int*)>("FixtureCalls")(Out);
    return {Out[0], Out[1], Out[2]};
}

TEST(KykbnDicClassTest, LoadAndBindFailuresRaiseTheirTexts)
{
    // A folder without the library gives the LoadLibrary text naming Areadex.so. A library lacking
    // AreadexTown2Prev gives the GetProcAddress text naming that function.
    EXPECT_EQ(Raised([] { TKykbnSearch(QDir::tempPath() + "/no-such-folder", {}); }),
              QStringLiteral("Areadex.so LoadLibrary Error\r\nDLLのロードに失敗しました"));
    EXPECT_EQ(Raised([] { TKykbnSearch(QStringLiteral(VX_FIXTURE_DIR "/areadex_noprev"), {}); }),
              QStringLiteral("AreadexTown2Prev (Areadex.so) GetProcAddress Error\r\n関数の割り当てに失敗しました"));
    TKykbnSearch Search(Counting, {});
    // An input of hyphens only counts as no number. Town 0 asked for before any listing raises the
    // no-result text.
    EXPECT_EQ(Raised([&] { (void)Search.Search(QStringLiteral("--")); }), QStringLiteral("検索電話番号が未入力です"));
    EXPECT_EQ(Raised([&] { (void)Search.Town(0); }), QStringLiteral("町大字検索の結果がありません"));
}

// A list longer than one batch shows the batch the library filled, no empty entries after it, and
// keeps the area's whole count.
TEST(KykbnDicClassTest, CityListsBeyondOneBatchShowTheFilledBatch)
{
    TKykbnSearch Search(Counting, {});
    ASSERT_EQ(Search.Search(QStringLiteral("03-1234-5678")), 0);
    // The area of 03-1234-5678 keeps its whole count of 23, while CityCount is the 20 of the
    // filled batch. Index 19 is still a full entry, with 5 towns.
    EXPECT_EQ(Search.CityTotal(), 23);
    ASSERT_EQ(Search.CityCount(), 20);
    EXPECT_EQ(Search.City(19).TownCount, 5);
}

TEST(KykbnDicClassTest, TownsAreListedOnceAndNeverPastTheirCount)
{
    TDynLib Fixture;
    ASSERT_TRUE(Fixture.Load(Counting + "/Areadex.so"));
    TKykbnSearch Search(Counting, {});
    ASSERT_EQ(Search.Search(QStringLiteral("0312345678")), 0);
    const TCalls Before = Calls(Fixture);
    // Listing city 0 twice costs one first call and two next calls in all, so the repeated listing
    // makes no new first call.
    ASSERT_EQ(Search.ListTowns(0), 0);
    ASSERT_EQ(Search.ListTowns(0), 0);
    EXPECT_EQ(Search.TownCount(), 45);
    EXPECT_EQ(Calls(Fixture).Firsts - Before.Firsts, 1);
    EXPECT_EQ(Calls(Fixture).Nexts - Before.Nexts, 2);
    // A listing that answers "more" for ever stops at the town count and is closed.
    ASSERT_EQ(Search.ListTowns(1), 0);
    EXPECT_EQ(Search.TownCount(), 5);
    // City 1 adds no next call, and the close calls reach 2 in all.
    EXPECT_EQ(Calls(Fixture).Nexts - Before.Nexts, 2);
    EXPECT_EQ(Calls(Fixture).Closes - Before.Closes, 2);
}

TEST(KykbnDicClassTest, HitsCarryNumberNamesAndCodes)
{
    TDynLib Geomark;
    ASSERT_TRUE(Geomark.Load(Counting + "/Geomark.so"));
    auto Lookups = Geomark.SymbolAs<int (*)()>("FixtureLookups");
    TKykbnSearch Search(Counting, {});
    ASSERT_EQ(Search.Search(QStringLiteral("0312345678")), 0);
    ASSERT_EQ(Search.ListTowns(0), 0);
    const int Before = Lookups();
    // Index -1 builds a hit for the city alone. Even with the lookup flag set, Lookups does not
    // change, and Pos and TownKanji stay empty.
    TKykbnHitRecord Hit = Search.BuildHit(-1, true);
    EXPECT_EQ(Lookups(), Before);
    EXPECT_FALSE(Hit.Tel.isEmpty());
    EXPECT_EQ(Hit.TdfknKanji, QStringLiteral("東京都"));
    EXPECT_EQ(Hit.CityKanji, QStringLiteral("江東区"));
    EXPECT_EQ(Hit.JisCode, QStringLiteral("13108"));
    EXPECT_TRUE(Hit.Pos.isEmpty());
    EXPECT_TRUE(Hit.TownKanji.isEmpty());
    Hit = Search.BuildHit(0, false);
    EXPECT_EQ(Hit.Pos, QStringLiteral("135-0001"));
    EXPECT_EQ(Hit.KajoCode, QStringLiteral("001002"));
    EXPECT_EQ(Hit.TownKanji, QStringLiteral("川"));
    // With the flag set, the same town costs one lookup, fills Latitude with 1000 and carries
    // TownKanji 浜 rather than 川.
    Hit = Search.BuildHit(0, true);
    EXPECT_EQ(Lookups(), Before + 1);
    EXPECT_EQ(Hit.Latitude, 1000);
    EXPECT_EQ(Hit.TownKanji, QStringLiteral("浜"));
}

TEST(KykbnDicClassTest, TheStandInListsTheWardsOfTheCapital)
{
    TKykbnSearch Search(BinFolder, DicFolder);
    QString Hyphenated;
    // Search returns 0 on success and writes the hyphenated form of the number into Hyphenated
    // when that pointer is given.
    ASSERT_EQ(Search.Search(QStringLiteral("0312345678"), &Hyphenated), 0);
    EXPECT_EQ(Hyphenated, QStringLiteral("03-1234-5678"));
    // The area of 26 municipalities lists the twenty the records carry, and no empty entry.
    EXPECT_EQ(Search.CityTotal(), 26);
    EXPECT_EQ(Search.CityCount(), 20);
    // The area of 四日市 and four neighbours, its own city first.
    ASSERT_EQ(Search.Search(QStringLiteral("0593548111")), 0);
    ASSERT_EQ(Search.CityCount(), 5);
    ASSERT_EQ(Search.ListTowns(0), 0);
    EXPECT_GT(Search.TownCount(), 20);
    EXPECT_EQ(Search.BuildHit(0, true).CityKanji, QStringLiteral("四日市市"));
    EXPECT_EQ(Search.BuildHit(0, true).JisCode, QStringLiteral("24202"));
    // A free-dial number returns 8 rather than 0.
    EXPECT_EQ(Search.Search(QStringLiteral("0120123456")), 8);
}

} // namespace
