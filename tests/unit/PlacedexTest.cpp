// The address stand-ins through their C exports, on the dictionary built from the public lists.

#include "platform/dynlib/DynLib.h"
#include "platform/text/Cp932.h"

#include <QByteArray>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The library loads from the binary folder, and the dictionary path is passed to each export as a
// NUL-terminated byte string ending in a slash.
const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QByteArray DicFolder = QByteArray(VX_BIN_DIR "/Dic/");

using TJisCount = std::int32_t (*)(const char*, std::int32_t*, const char*);
using TJisList = std::int32_t (*)(const char*, void*, std::int32_t, const char*);
using TTownCount = std::int32_t (*)(const char*, const void*, std::int32_t*, const char*);
using TTownList = std::int32_t (*)(const char*, const void*, void*, std::int32_t, const char*);
using TLargeList = std::int32_t (*)(const char*, const void*, void*, void*, std::int32_t, const char*);
using TFix = std::int32_t (*)(const char*, void*, const char*);

// Reads a fixed-width text field: copies Size bytes from Offset, cuts them at the first NUL if
// there is one, and decodes the rest as CP932 leniently. A field filled to its full width
// therefore comes back whole.
QString At(const std::vector<char>& Bytes, size_t Offset, int Size)
{
    QByteArray Field(Bytes.data() + Offset, Size);
    int Nul = static_cast<int>(Field.indexOf('\0'));
    return Cp932DecodeLenient(Nul < 0 ? Field : Field.left(Nul));
}

class PlacedexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test needs the library and all six exports. A missing one stops the test here
        // rather than leaving a null pointer to be called later.
        ASSERT_TRUE(Lib.Load(BinFolder + "Placedex.so")) << Lib.ErrorText().toStdString();
        JisCount = Lib.SymbolAs<TJisCount>("PlacedexJisCount");
        JisList = Lib.SymbolAs<TJisList>("PlacedexJisList");
        TownCount = Lib.SymbolAs<TTownCount>("PlacedexTownCount");
        TownList = Lib.SymbolAs<TTownList>("PlacedexTownList");
        LargeCount = Lib.SymbolAs<TTownCount>("PlacedexLargeCount");
        LargeList = Lib.SymbolAs<TLargeList>("PlacedexLargeList");
        ASSERT_TRUE(JisCount && JisList && TownCount && TownList && LargeCount && LargeList);
    }

    // The "prefecture + city" of each municipality the address names.
    QStringList Cities(const QString& Address, std::int32_t* Rc = nullptr)
    {
        // Every export takes CP932 bytes, so the address is encoded before each call.
        const QByteArray Bytes = Cp932Encode(Address);
        std::int32_t Count = 0;
        std::int32_t Result = JisCount(Bytes.constData(), &Count, DicFolder.constData());
        if (Rc)
            *Rc = Result;
        QStringList Names;
        // On a nonzero code the list comes back empty, and Records keeps whatever the last
        // successful call left in it.
        if (Result != 0)
            return Names;
        // Records is a member because the town exports read the municipality records that the last
        // Cities call filled. Cities must therefore run before TownCount or LargeCount. Each
        // record is 80 bytes, and the name joins the 10-byte field at 16 with the 26-byte field at
        // 52.
        Records.assign(static_cast<size_t>(Count) * 80, 0);
        EXPECT_EQ(JisList(Bytes.constData(), Records.data(), Count, DicFolder.constData()), 0);
        for (int I = 0; I < Count; ++I)
            Names << At(Records, I * 80 + 16, 10) + At(Records, I * 80 + 52, 26);
        return Names;
    }

    TDynLib Lib;
    TJisCount JisCount = nullptr;
    TJisList JisList = nullptr;
    TTownCount TownCount = nullptr;
    TTownList TownList = nullptr;
    TTownCount LargeCount = nullptr;
    TLargeList LargeList = nullptr;
    std::vector<char> Records;
};

TEST_F(PlacedexTest, MunicipalitiesAreFoundWithOrWithoutPrefectureAndDistrict)
{
    EXPECT_EQ(Cities(QStringLiteral("千代田区千代田")), QStringList{QStringLiteral("東京都千代田区")});
    EXPECT_TRUE(Cities(QStringLiteral("朝日町")).contains(QStringLiteral("三重県三重郡朝日町")));
    EXPECT_EQ(Cities(QStringLiteral("三重県三重郡朝日町")), QStringList{QStringLiteral("三重県三重郡朝日町")});
    std::int32_t Rc = 0;
    EXPECT_TRUE(Cities(QStringLiteral("１２３"), &Rc).isEmpty());
    // These are the export's return codes for these inputs: digits alone give 4, and an unknown
    // name gives 8.
    EXPECT_EQ(Rc, 4);
    EXPECT_TRUE(Cities(QStringLiteral("存在しない市"), &Rc).isEmpty());
    EXPECT_EQ(Rc, 8);
}

TEST_F(PlacedexTest, TownsAreThoseTheRestBeginsOrAllOfThem)
{
    const QByteArray Address = Cp932Encode(QStringLiteral("東京都千代田区千代田１－１"));
    ASSERT_EQ(Cities(QStringLiteral("東京都千代田区千代田１－１")).size(), 1);
    std::int32_t Count = 0;
    ASSERT_EQ(TownCount(Address.constData(), Records.data(), &Count, DicFolder.constData()), 0);
    ASSERT_EQ(Count, 1);
    // Town records are 224 bytes each: the postal code is read at offset 0 and the town name at
    // 112.
    std::vector<char> Towns(224);
    ASSERT_EQ(TownList(Address.constData(), Records.data(), Towns.data(), 1, DicFolder.constData()), 0);
    EXPECT_EQ(At(Towns, 0, 10), QStringLiteral("1000001"));
    EXPECT_EQ(At(Towns, 112, 102), QStringLiteral("千代田"));
    ASSERT_EQ(LargeCount(Address.constData(), Records.data(), &Count, DicFolder.constData()), 0);
    // LargeList fills two arrays of Count records each: 224 bytes per town and 124 per office. The
    // office name is read from offset 62 of each office record.
    std::vector<char> LargeTowns(224 * Count), Larges(124 * Count);
    ASSERT_EQ(
        LargeList(Address.constData(), Records.data(), LargeTowns.data(), Larges.data(), Count, DicFolder.constData()),
        0);
    QStringList Names;
    for (int I = 0; I < Count; ++I)
        Names << At(Larges, I * 124 + 62, 62);
    EXPECT_TRUE(Names.contains(QStringLiteral("宮内庁")));

    const QByteArray Whole = Cp932Encode(QStringLiteral("東京都千代田区"));
    ASSERT_EQ(Cities(QStringLiteral("東京都千代田区")).size(), 1);
    // With nothing after the municipality every town of it is counted, which here is more than
    // 100.
    ASSERT_EQ(TownCount(Whole.constData(), Records.data(), &Count, DicFolder.constData()), 0);
    EXPECT_GT(Count, 100);
}

TEST_F(PlacedexTest, PlacefixFindsTheLongestTownOrTheMunicipality)
{
    TDynLib Fix;
    ASSERT_TRUE(Fix.Load(BinFolder + "Placefix.so"));
    auto Adrs = Fix.SymbolAs<TFix>("PlacefixAdrs");
    ASSERT_TRUE(Adrs);
    // One 302-byte record takes every answer and is never cleared between calls. The case
    // expecting an empty town therefore also shows that the call blanks the town field the
    // previous case filled.
    std::vector<char> Record(302);
    auto Run = [&](const QString& Address) {
        return Adrs(Cp932Encode(Address).constData(), Record.data(), DicFolder.constData());
    };
    ASSERT_EQ(Run(QStringLiteral("東京都千代田区千代田１－１")), 0);
    EXPECT_EQ(At(Record, 26, 10), QStringLiteral("東京都"));
    EXPECT_EQ(At(Record, 62, 26), QStringLiteral("千代田区"));
    // Address, rc, postal code, town, municipality code. Numerals in any script and the 大字 or 字
    // the postal lists leave out find the town as the lists spell it.
    const struct
    {
        const char16_t* Address;
        std::int32_t Rc;
        const char16_t* Pos;
        const char16_t* Town;
        const char16_t* JisCode;
    } Cases[] = {
        {u"東京都千代田区千代田１－１", 0, u"1000001", u"千代田", u"13101"},
        {u"千葉県市川市市川南１", 0, u"2720033", u"市川南", u"12203"},
        {u"東京都千代田区", 1, u"1000000", u"", u"13101"},
        {u"北海道札幌市北区北8条西3丁目", 0, u"0600808", u"北八条西", u"01102"},
        {u"北海道旭川市四条通８丁目", 0, u"0700034", u"４条通", u"01204"},
        {u"群馬県北群馬郡吉岡町大字下野田１", 0, u"3703608", u"下野田", u"10345"},
    };
    // A municipality with no town gives rc 1 and a postal code ending in 0000. A case where the
    // town is found gives 0 and the town as the lists spell it.
    for (const auto& Case : Cases) {
        const QString Address = QString::fromUtf16(Case.Address);
        EXPECT_EQ(Run(Address), Case.Rc) << Address.toStdString();
        EXPECT_EQ(At(Record, 6, 10), QString::fromUtf16(Case.Pos)) << Address.toStdString();
        EXPECT_EQ(At(Record, 190, 102), QString::fromUtf16(Case.Town)) << Address.toStdString();
        EXPECT_EQ(At(Record, 0, 6), QString::fromUtf16(Case.JisCode)) << Address.toStdString();
    }
    EXPECT_EQ(Run(QStringLiteral("１２３")), 4);
    EXPECT_EQ(Run(QStringLiteral("どこでもない")), 8);

    // The text import runs one address after another: each answer is the same as the first, whatever
    // the calls before it left behind. Its speed is measured in bench/DictionaryBench.
    const QByteArray Address = Cp932Encode(QStringLiteral("三重県四日市市八田２－１"));
    ASSERT_EQ(Adrs(Address.constData(), Record.data(), DicFolder.constData()), 0);
    const std::vector<char> First = Record;
    // Each of the 200 repeats must leave a record byte-identical to the first, so nothing left
    // from earlier calls changes the answer.
    for (int I = 0; I < 200; ++I) {
        ASSERT_EQ(Adrs(Address.constData(), Record.data(), DicFolder.constData()), 0);
        ASSERT_EQ(Record, First);
    }
}

} // namespace
