/*
 * Tests for TAdrsSearch and TContinualAdrsSearch, which load their dictionary libraries from a
 * program folder and a dictionary folder passed to their constructors. The dic_counting fixture
 * libraries export extra symbols, reached here through TDynLib. These report the last address
 * handed in and how many calls or lookups were made, so caching and truncation can be measured.
 * Failures are caught through Raised and compared by message text. The last test runs the
 * libraries built in the binary folder.
 */
#include "directory/dic/AdrsDicClass.h"

#include "directory/dic/ConAdrsDicClass.h"
#include "platform/dynlib/DynLib.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QString DicFolder = QStringLiteral(VX_BIN_DIR "/Dic/");
const QString Counting = QStringLiteral(VX_FIXTURE_DIR "/dic_counting");

// Runs Action and returns the message of any Exception it throws, or an empty string when nothing
// is thrown; exceptions of other types pass straight through.
QString Raised(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}

TEST(AdrsDicClassTest, FailuresRaiseTheirTexts)
{
    const QString Nowhere = QDir::tempPath() + "/no-such-folder";
    // A folder that does not exist makes each constructor throw, and the message names that
    // class's own library.
    EXPECT_EQ(Raised([&] { TAdrsSearch(Nowhere, {}); }),
              QStringLiteral("Placedex.so LoadLibrary Error\r\nDLLのロードに失敗しました"));
    EXPECT_EQ(Raised([&] { TContinualAdrsSearch(Nowhere, {}); }),
              QStringLiteral("Placefix.so LoadLibrary Error\r\nDLLのロードに失敗しました"));
    // A library of another name's exports lacks every one of ours.
    EXPECT_EQ(Raised([] { TAdrsSearch(QStringLiteral(VX_FIXTURE_DIR "/postroll_rc3"), {}); }),
              QStringLiteral("Placedex.so LoadLibrary Error\r\nDLLのロードに失敗しました"));
    TAdrsSearch Search(Counting, {});
    // An address of blanks only is refused before any library call.
    EXPECT_EQ(Raised([&] { (void)Search.Search(QStringLiteral("  ")); }), QStringLiteral("検索住所が未入力です"));
    ASSERT_EQ(Search.Search(QStringLiteral("E")), 0);
    // For this search the counting library's town count returns 5, and ListTowns throws a message
    // naming the export, the library and the code.
    EXPECT_EQ(Raised([&] { (void)Search.ListTowns(0, false); }),
              QStringLiteral("PlacedexTownCount (Placedex.so) Call Error\r\nRC = 5"));
    TContinualAdrsSearch Fix(Counting, {});
    EXPECT_EQ(Raised([&] { (void)Fix.Search(QStringLiteral(" \t ")); }), QStringLiteral("検索住所が未入力です"));
    // In the continual search, code 3 from PlacefixAdrs comes back as an exception and not as a
    // return value.
    EXPECT_EQ(Raised([&] { (void)Fix.Search(QStringLiteral("E")); }),
              QStringLiteral("PlacefixAdrs (Placefix.so) Call Error\r\nRC = 3"));
}

TEST(AdrsDicClassTest, LongAddressesReachTheLibraryCutOnACharacter)
{
    TDynLib Fixture;
    ASSERT_TRUE(Fixture.Load(Counting + "/Placedex.so"));
    auto Address = Fixture.SymbolAs<const char* (*)()>("FixtureAddress");
    TAdrsSearch Search(Counting, {});
    // Half-width letters are widened first, so 300 bytes of text become 127 whole characters.
    const QString Long = QStringLiteral("a") + QString(149, u'東');
    ASSERT_EQ(Search.Search(Long), 0);
    // FixtureAddress hands back the address bytes the library last received.
    const QByteArray Got(Address());
    // 127 double-byte characters make 254 bytes, and IsValidCp932 confirms that no character was
    // split at the cut.
    EXPECT_EQ(Got, Cp932Encode(QStringLiteral("ａ") + QString(126, u'東')));
    EXPECT_TRUE(IsValidCp932(Got));
}

TEST(AdrsDicClassTest, ListsAreFetchedOncePerCityAndKindAndHitsCarryTheirTexts)
{
    TDynLib Fixture;
    ASSERT_TRUE(Fixture.Load(Counting + "/Placedex.so"));
    auto Calls = Fixture.SymbolAs<int (*)()>("FixtureCalls");
    TAdrsSearch Search(Counting, {});
    ASSERT_EQ(Search.Search(QStringLiteral("江東区")), 0);
    // Calls is read after the search, so only the list fetches below are counted.
    const int Before = Calls();
    ASSERT_EQ(Search.ListTowns(0, false), 0);
    ASSERT_EQ(Search.ListTowns(0, false), 0);
    // The two identical ListTowns calls together add 100 library calls, and listing the same city
    // with true adds exactly one more.
    EXPECT_EQ(Calls() - Before, 100);
    ASSERT_EQ(Search.ListTowns(0, true), 0);
    EXPECT_EQ(Calls() - Before, 101);
    // After listing with true, hit 0 carries the postcode, the large-kanji text and the
    // coordinates.
    TAdrsHitRecord Hit = Search.BuildHit(0, true);
    EXPECT_EQ(Hit.Pos, QStringLiteral("135-8001"));
    EXPECT_EQ(Hit.LargeKanji, QStringLiteral("区役所"));
    EXPECT_EQ(Hit.Latitude, 1000);
    ASSERT_EQ(Search.ListTowns(0, false), 0);
    // Index -1 gives the city itself, with no coordinates.
    Hit = Search.BuildHit(-1, true);
    EXPECT_EQ(Hit.TdfknKanji, QStringLiteral("東京都"));
    EXPECT_EQ(Hit.CityKana, QStringLiteral("ｺｳﾄｳｸ"));
    EXPECT_EQ(Hit.Latitude, 0);
    Hit = Search.BuildHit(0, false);
    EXPECT_EQ(Hit.TownKanji, QStringLiteral("川"));
}

TEST(AdrsDicClassTest, GetResultConvertsAgainOnlyWhenCoordinatesAreNewlyAsked)
{
    TDynLib Geomark;
    ASSERT_TRUE(Geomark.Load(Counting + "/Geomark.so"));
    auto Lookups = Geomark.SymbolAs<int (*)()>("FixtureLookups");
    TContinualAdrsSearch Fix(Counting, {});
    ASSERT_EQ(Fix.Search(QStringLiteral("江東区川")), 0);
    int Before = Lookups();
    // Asked without coordinates, GetResult returns the first result and makes no Geomark lookup.
    EXPECT_EQ(Fix.GetResult(false).Pos, QStringLiteral("135-0001"));
    EXPECT_EQ(Fix.GetResult(true).Pos, QStringLiteral("135-0099"));
    // The second GetResult(true) reuses the coordinates already fetched, so only one lookup is
    // counted.
    EXPECT_EQ(Lookups() - Before, 1);
    EXPECT_EQ(Fix.GetResult(true).Latitude, 1000);
    ASSERT_EQ(Fix.Search(QStringLiteral("江東区川")), 0);
    Before = Lookups();
    EXPECT_EQ(Fix.GetResult(true).Pos, QStringLiteral("135-0099"));
    // Once GetResult(true) has run, asking without coordinates still returns the converted result
    // until the next Search.
    EXPECT_EQ(Fix.GetResult(false).Pos, QStringLiteral("135-0099"));
    EXPECT_EQ(Lookups() - Before, 1);
}

TEST(AdrsDicClassTest, TheStandInsFindHalfAndFullWidthAddressesAlike)
{
    TAdrsSearch Search(BinFolder, DicFolder);
    // The half-width "1-1" is accepted here.
    ASSERT_EQ(Search.Search(QStringLiteral("東京都千代田区千代田1-1")), 0);
    ASSERT_EQ(Search.CityCount(), 1);
    ASSERT_EQ(Search.ListTowns(0, false), 0);
    EXPECT_EQ(Search.BuildHit(0, true).TownKanji, QStringLiteral("千代田"));
    EXPECT_EQ(Search.BuildHit(0, true).JisCode, QStringLiteral("13101"));
    // The searched address is stored widened to full width and encoded in CP932.
    EXPECT_EQ(Search.SearchedAddress(), Cp932Encode(QStringLiteral("東京都千代田区千代田１－１")));
    // A search of digits alone returns 4 and does not throw.
    EXPECT_EQ(Search.Search(QStringLiteral("123")), 4);

    TContinualAdrsSearch Fix(BinFolder, DicFolder);
    ASSERT_EQ(Fix.Search(QStringLiteral("東京都千代田区千代田１－１")), 0);
    const TContinualAdrsResult& Result = Fix.GetResult(true);
    EXPECT_EQ(Result.Pos, QStringLiteral("100-0001"));
    EXPECT_EQ(Result.CityKanji, QStringLiteral("千代田区"));
    EXPECT_EQ(Result.Latitude, 0);
    // Without a town, the continual search returns 1 and does not throw.
    EXPECT_EQ(Fix.Search(QStringLiteral("東京都千代田区")), 1);
}

} // namespace
