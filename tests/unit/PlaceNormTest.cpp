/*
 * Checks the place-name normaliser and the Kyoto address splitter by comparing outputs of pairs.
 * NormalisePlace must give one text for interchangeable spellings and keep distinct names apart.
 * TownMatchForm, applied to its result, must match town numerals in any script and drop a leading
 * 大字 or 字. Broken UTF-8 must come out byte for byte as expected, and KyotoTownStart must give the
 * offset where the town begins.
 */
#include "peers/dic/PlaceNorm.h"

#include <gtest/gtest.h>

namespace {

using dicstore::KyotoTownStart;
using dicstore::NormalisePlace;

TEST(PlaceNorm, SpellingsTypedInterchangeablyAreOne)
{
    // Each pair differs only by a variant form: a small or hiragana ke, full-width digits and
    // several kinds of dash, variant kanji, の against ノ, a space, or full-width or lower-case
    // Latin letters.
    const std::pair<const char*, const char*> Same[] = {
        {"桜ヶ丘", "桜ケ丘"},
        {"桜が丘", "桜ケ丘"},
        {"青ヵ島", "青ヶ島"},
        {"丸の内１－１－１", "丸の内1-1-1"},
        {"丸の内１−１", "丸の内1ー1"},
        {"丸の内1ｰ1", "丸の内１‐１"},
        {"髙田", "高田"},
        {"宮﨑", "宮崎"},
        {"𠮷野", "吉野"},
        {"市之町", "市ノ町"},
        {"東京都 千代田区", "東京都千代田区"},
        {"ＡＢＣビル", "abcビル"},
    };
    for (const auto& [A, B] : Same) {
        EXPECT_EQ(NormalisePlace(A), NormalisePlace(B)) << A << " / " << B;
    }
    // These show what normalising keeps: ケ is not dropped, so 桜ケ丘 stays apart from 桜丘, and a
    // hyphen between digits stays, so 1-1 differs from 11.
    const std::pair<const char*, const char*> Different[] = {
        {"高田", "高山"}, {"桜ケ丘", "桜丘"}, {"1-1", "11"}, {"北区", "北村"}};
    for (const auto& [A, B] : Different) {
        EXPECT_NE(NormalisePlace(A), NormalisePlace(B)) << A << " / " << B;
    }
}

// Towns are looked for by their numbers, whatever the script, and without the 大字 or 字 before them.
TEST(PlaceNorm, ATownsNumeralsAndTheWordsTheListsLeaveOutMatchAsTheListsSpellThem)
{
    const auto Town = [](const char* Text) { return dicstore::TownMatchForm(NormalisePlace(Text)); };
    const std::pair<const char*, const char*> Same[] = {
        {"北八条西", "北8条西"}, {"北八条西", "北８条西"}, {"４条通", "四条通"},     {"十条", "10条"},
        {"一〇条", "10条"},      {"二十五丁目", "25丁目"}, {"大字下野田", "下野田"}, {"字下野田", "下野田"},
    };
    for (const auto& [A, B] : Same)
        EXPECT_EQ(Town(A), Town(B)) << A << " / " << B;
    // 十 is read by place value, so 十二 gives 12 and 十一 gives 11, and neither meets 2 or 101. 大字 is
    // dropped only at the start, so 下大字野田 keeps it.
    const std::pair<const char*, const char*> Different[] = {
        {"二条", "十二条"}, {"三条", "三十条"}, {"十一条", "101条"}, {"下大字野田", "下野田"}};
    for (const auto& [A, B] : Different)
        EXPECT_NE(Town(A), Town(B)) << A << " / " << B;
}

TEST(PlaceNorm, BrokenBytesNeverVanishOrRunOver)
{
    // Each of the two lone bytes of a cut-off sequence becomes the same three-byte sequence, so
    // nothing vanishes. The second case also shows ASCII letters upper-cased.
    EXPECT_EQ(NormalisePlace(std::string("\xE6\x9D", 2)), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(NormalisePlace(std::string("a\xFF"
                                         "b",
                                         3)),
              "A\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(NormalisePlace(""), "");
}

TEST(PlaceNorm, AKyotoAddressTurnsToItsTownAfterTheLastDirection)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"烏丸通二条下ル秋野々町", "秋野々町"},
        {"四条通烏丸東入長刀鉾町", "長刀鉾町"},
        {"寺町通御池上る上本能寺前町", "上本能寺前町"},
    };
    for (const auto& [Address, Town] : Cases) {
        const std::string Text = Address;
        // The offset is a byte position into the UTF-8 text, just past the last direction word
        // (下ル, 東入, 上る), so substr yields only the town.
        const size_t At = KyotoTownStart(Text);
        ASSERT_NE(At, std::string::npos) << Address;
        EXPECT_EQ(Text.substr(At), Town) << Address;
    }
    // npos comes back both when there is no direction word and when one ends the text with no town
    // after it.
    EXPECT_EQ(KyotoTownStart("秋野々町"), std::string::npos);
    EXPECT_EQ(KyotoTownStart("烏丸通二条下ル"), std::string::npos);
}

} // namespace
