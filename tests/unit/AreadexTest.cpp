// The area-code stand-in through its C exports, on the dictionary built from the public lists.

#include "platform/dynlib/DynLib.h"
#include "platform/text/Cp932.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QByteArray DicFolder = QByteArray(VX_BIN_DIR "/Dic/");

using TPrefix = std::int32_t (*)(const char*, char*, std::int16_t*, const char*);
using TCity2 = std::int32_t (*)(const char*, void*, const char*);
using TFirst = void* (*)(const char*, const void*, void*, std::int32_t*, const char*);
using TNext = std::int32_t (*)(void*, void*);
using TClose = void (*)(void*);

QString At(const char* Bytes, int Size)
{
    QByteArray Field(Bytes, Size);
    int Nul = static_cast<int>(Field.indexOf('\0'));
    return Cp932DecodeLenient(Nul < 0 ? Field : Field.left(Nul));
}

class AreadexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Lib.Load(BinFolder + "Areadex.so")) << Lib.ErrorText().toStdString();
        Prefix = Lib.SymbolAs<TPrefix>("AreadexPrefix");
        City2 = Lib.SymbolAs<TCity2>("AreadexCity2");
        First = Lib.SymbolAs<TFirst>("AreadexTown2First");
        Next = Lib.SymbolAs<TNext>("AreadexTown2Next");
        Close = Lib.SymbolAs<TClose>("AreadexTown2Close");
        ASSERT_TRUE(Prefix && City2 && First && Next && Close && Lib.Symbol("AreadexTown2Prev"));
    }

    std::int32_t Search(const char* Number, const QByteArray& Folder = DicFolder)
    {
        char Buffer[14] = {};
        Count = 0;
        std::int32_t Rc = Prefix(Number, Buffer, &Count, Folder.constData());
        Cities.assign(20 * 52, 0);
        Names.clear();
        if (Rc == 0) {
            EXPECT_EQ(City2(Number, Cities.data(), Folder.constData()), 0);
            for (int I = 0; I < std::min<int>(Count, 20); ++I)
                Names << At(Cities.data() + I * 52 + 6, 40);
        }
        return Rc;
    }

    TDynLib Lib;
    TPrefix Prefix = nullptr;
    TCity2 City2 = nullptr;
    TFirst First = nullptr;
    TNext Next = nullptr;
    TClose Close = nullptr;
    std::int16_t Count = 0;
    std::vector<char> Cities;
    QStringList Names;
};

// Numbers of municipal offices, known apart from the numbering plan: each lists its municipality,
// also where the area is named after another one or holds more than the twenty the records carry.
TEST_F(AreadexTest, AnOfficesNumberListsItsMunicipality)
{
    const std::pair<const char*, const char*> Offices[] = {
        {"0593548111", "三重県四日市市"},
        {"0473345111", "千葉県市川市"},
        {"0466123456", "神奈川県藤沢市"},
        {"0467233000", "神奈川県鎌倉市"},
        {"0663841231", "大阪府吹田市"},
        {"0663751111", "兵庫県尼崎市"},
        {"0489642111", "埼玉県越谷市"},
        {"0294223111", "茨城県日立市"},
        {"0989391212", "沖縄県沖縄市"},
        {"0980234001", "沖縄県島尻郡北大東村"},
        {"0112345678", "北海道札幌市中央区"},
        // The city halls of the other prefectures' capitals, one at least in every prefecture.
        {"0177341111", "青森県青森市"},
        {"0196514111", "岩手県盛岡市"},
        {"0222611111", "宮城県仙台市青葉区"},
        {"0188885555", "秋田県秋田市"}, // a number of 秋田市's area
        {"0236411212", "山形県山形市"},
        {"0245351111", "福島県福島市"},
        {"0286322222", "栃木県宇都宮市"},
        {"0272241111", "群馬県前橋市"},
        {"0332642111", "東京都千代田区"},
        {"0252281000", "新潟県新潟市中央区"},
        {"0764316111", "富山県富山市"},
        {"0762202111", "石川県金沢市"},
        {"0776205111", "福井県福井市"},
        {"0552371161", "山梨県甲府市"},
        {"0262264911", "長野県長野市"},
        {"0582654141", "岐阜県岐阜市"},
        {"0542542111", "静岡県静岡市葵区"},
        {"0529611111", "愛知県名古屋市中区"},
        {"0775231234", "滋賀県大津市"},
        {"0752223111", "京都府京都市中京区"},
        {"0742341111", "奈良県奈良市"},
        {"0734320001", "和歌山県和歌山市"},
        {"0857228111", "鳥取県鳥取市"},
        {"0852555555", "島根県松江市"},
        {"0868031000", "岡山県岡山市北区"},
        {"0822452111", "広島県広島市中区"},
        {"0839224111", "山口県山口市"},
        {"0886215111", "徳島県徳島市"},
        {"0878392011", "香川県高松市"},
        {"0899486688", "愛媛県松山市"},
        {"0888228111", "高知県高知市"},
        {"0927114111", "福岡県福岡市中央区"},
        {"0952243151", "佐賀県佐賀市"},
        {"0958255151", "長崎県長崎市"}, // a number of 長崎市's area
        {"0963282111", "熊本県熊本市中央区"},
        {"0975346111", "大分県大分市"},
        {"0985252111", "宮崎県宮崎市"},
        {"0992241111", "鹿児島県鹿児島市"},
    };
    for (const auto& [Number, City] : Offices) {
        ASSERT_EQ(Search(Number), 0) << Number;
        EXPECT_TRUE(Names.contains(QString::fromUtf8(City))) << Number << ": " << Names.join(u' ').toStdString();
    }
    EXPECT_EQ(Search("0120123456"), 8);
    EXPECT_EQ(Search("09012345678"), 8);
    EXPECT_EQ(Search("12"), 4);
    EXPECT_EQ(Search("abc"), 4);
}

// The rows of one of the numbering plan's fact tables, comments left out.
QList<QStringList> FactRows(const QString& Path)
{
    QList<QStringList> Rows;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return Rows;
    for (const QByteArray& Line : File.readAll().split('\n'))
        if (!Line.isEmpty() && !Line.startsWith('#'))
            Rows << QString::fromUtf8(Line).split(u'\t');
    return Rows;
}

// Every band of the numbering plan leads a number of it to exactly its area's municipalities, the
// first twenty in the records and all of them in the count. What an area holds is read from the plan's
// own facts (its bands, areas and the municipalities of each compartment), not from the table the
// dictionary was made from, with the municipalities named as Japan Post's list in the dictionary names
// them.
TEST_F(AreadexTest, EveryBandListsExactlyItsAreasMunicipalities)
{
    const QString Facts = QStringLiteral(VX_SOURCE_DIR "/../shared/data/exchange-areas/");
    const QList<QStringList> Bands = FactRows(Facts + QStringLiteral("number-bands.tsv"));
    if (Bands.isEmpty())
        GTEST_SKIP() << "the numbering plan's facts are not in " << Facts.toStdString();
    QSet<QString> Postal;             // "prefecture|municipality" of the dictionary
    QHash<QString, QString> Spelled;  // the same with 惠 as 恵 -> as the dictionary spells it
    QHash<QString, QString> WardCity; // a ward -> its designated city, both "prefecture|name"
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(VX_BIN_DIR "/Dic/PostalDic.db", &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(Db, "SELECT p.Name, c.Name, c.Ward FROM city c JOIN pref p ON p.Id = c.Pref", -1, &Stmt,
                       nullptr);
    while (Stmt && sqlite3_step(Stmt) == SQLITE_ROW) {
        const auto Column = [&](int I) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, I)));
        };
        Postal.insert(Column(0) + u'|' + Column(1));
        Spelled.insert(QString(Column(0) + u'|' + Column(1)).replace(u'惠', u'恵'), Column(0) + u'|' + Column(1));
        if (!Column(2).isEmpty())
            WardCity.insert(Column(0) + u'|' + Column(1), Column(0) + u'|' + Column(2));
    }
    sqlite3_finalize(Stmt);
    sqlite3_close(Db);
    // The two lists write 恵 and 惠 each in some names, and the plan a village of an island office
    // without the island Japan Post names before it.
    const auto PostalName = [&](const QString& Pref, const QString& County, const QString& Name) {
        for (QString Candidate : Name.isEmpty() ? QStringList{County} : QStringList{County + Name, Name})
            if (const QString Known = Spelled.value(Pref + u'|' + Candidate.replace(u'惠', u'恵')); !Known.isEmpty())
                return Known;
        QStringList Ends;
        for (const QString& Known : Postal)
            if (!Name.isEmpty() && Known.startsWith(Pref + u'|') && Known.endsWith(Name))
                Ends << Known;
        return Ends.size() == 1 ? Ends.front() : QString();
    };
    QHash<QString, QSet<QString>> OfCompartment;
    QHash<QString, QStringList> WholeCity; // a designated city -> its compartments
    for (const QStringList& Row : FactRows(Facts + QStringLiteral("municipality-compartments.tsv"))) {
        if (Row.size() < 6 || Row[5] == QLatin1String("-"))
            continue;
        if (Row[4].isEmpty() && Row[3].endsWith(u'市'))
            WholeCity[Row[2] + u'|' + Row[3]] << Row[5];
        if (const QString Name = PostalName(Row[2], Row[3], Row[4]); !Name.isEmpty())
            OfCompartment[Row[5]].insert(Name);
    }
    // A ward made after the plan's list (浜松市中央区) lies where its city lies.
    QSet<QString> Placed;
    for (const QSet<QString>& Members : std::as_const(OfCompartment))
        Placed.unite(Members);
    for (const QString& Name : std::as_const(Postal))
        if (!Placed.contains(Name) && WardCity.contains(Name))
            for (const QString& Compartment : WholeCity.value(WardCity.value(Name)))
                OfCompartment[Compartment].insert(Name);
    QHash<QString, QSet<QString>> OfArea; // "area code:area" -> records' names
    for (const QStringList& Row : FactRows(Facts + QStringLiteral("exchange-areas.tsv")))
        if (Row.size() >= 5)
            for (const QString& Member : OfCompartment.value(Row[0]))
                OfArea[Row[4] + u':' + Row[3]].insert(Cp932Left(QString(Member).remove(u'|'), 40));
    ASSERT_GT(Bands.size(), 800);
    int Wrong = 0;
    int Checked = 0;
    for (const QStringList& Band : Bands) {
        ASSERT_GE(Band.size(), 4);
        const QByteArray Number = (Band[0] + QStringLiteral("2222222222")).left(10).toLatin1();
        const QSet<QString> Expected = OfArea.value(Band[3] + u':' + Band[2]);
        const std::int32_t Rc = Search(Number.constData());
        // Some bands reach digits no exchange uses yet, which the number check refuses (rc 4).
        if (Rc == 4)
            continue;
        ++Checked;
        const bool Listed =
            Rc == 0 && Count == Expected.size() && Names.size() == std::min<int>(Count, 20) &&
            std::all_of(Names.begin(), Names.end(), [&](const QString& Name) { return Expected.contains(Name); });
        if (!Listed && ++Wrong <= 10)
            ADD_FAILURE() << Number.constData() << " " << Band[2].toStdString() << ": rc " << Rc << ", " << Count
                          << " of " << Expected.size() << " " << Names.join(u' ').toStdString();
    }
    EXPECT_EQ(Wrong, 0);
    EXPECT_GT(Checked, 600);
}

TEST_F(AreadexTest, TownsComeInBatchesOfTwenty)
{
    ASSERT_EQ(Search("0593548111"), 0);
    std::int32_t CityTowns = 0;
    std::memcpy(&CityTowns, Cities.data() + 48, 4);
    ASSERT_GT(CityTowns, 20);
    std::vector<char> Batch(20 * 96);
    std::int32_t Rc = -1;
    void* Handle = First("0593548111", Cities.data(), Batch.data(), &Rc, DicFolder.constData());
    ASSERT_NE(Handle, nullptr);
    int Received = 0;
    QStringList Towns;
    while (true) {
        for (int I = 0; I < 20 && Received < CityTowns; ++I) {
            if (!Batch[I * 96 + 2])
                break;
            Towns << At(Batch.data() + I * 96 + 22, 74);
            ++Received;
        }
        if (Rc != 1)
            break;
        Rc = Next(Handle, Batch.data());
    }
    Close(Handle);
    EXPECT_EQ(Rc, 0);
    EXPECT_EQ(Received, CityTowns);
    EXPECT_TRUE(Towns.contains(QStringLiteral("八田")));
}

// Whether the geocoder part of the stand-in is in the process, without loading it.
bool GeocoderLoaded()
{
    void* Handle = dlopen(VX_BIN_DIR "/AreadexGeocoder.so", RTLD_NOW | RTLD_NOLOAD);
    if (Handle)
        dlclose(Handle);
    return Handle != nullptr;
}

// The dictionary's exchange table answers the usual numbers, so a dialog's first search does not
// wait for the geocoder's data to load; any other number still gets the geocoder's answer.
TEST_F(AreadexTest, TheGeocoderIsLoadedOnlyForNumbersTheDictionaryLeavesOpen)
{
    ASSERT_FALSE(GeocoderLoaded());
    EXPECT_EQ(Search("0593548111"), 0);
    EXPECT_EQ(Search("0120123456"), 8);
    EXPECT_EQ(Search("0212345678"), 4);
    EXPECT_FALSE(GeocoderLoaded());
    EXPECT_EQ(Search("09012345678"), 8);
    EXPECT_TRUE(GeocoderLoaded());
    EXPECT_EQ(Search("0101234567"), 4);
    Lib.Free();
    EXPECT_FALSE(GeocoderLoaded()) << "held beyond the stand-in";
}

// Every ten-digit number, one for each five digits after the trunk 0, is answered from the table
// as from the geocoder itself, which a copy of the dictionary without the table leaves it to.
TEST_F(AreadexTest, TheExchangeTableAnswersAsTheGeocoder)
{
    QTemporaryDir Dir;
    const QString Copy = Dir.filePath(QStringLiteral("PostalDic.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_BIN_DIR "/Dic/PostalDic.db"), Copy));
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Copy).constData(), &Db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(Db, "DROP TABLE exchange", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(Db);
    const QByteArray Geocoded = QFile::encodeName(Dir.path() + QLatin1Char('/'));
    std::mt19937 Random(47);
    int Found = 0, Wrong = 0;
    for (int Digits = 0; Digits < 100000 && Wrong < 10; ++Digits) {
        char Number[16];
        std::snprintf(Number, sizeof Number, "0%05d%04u", Digits, static_cast<unsigned>(Random() % 10000));
        const std::int32_t ByGeocoder = Search(Number, Geocoded);
        const std::int16_t GeocoderCount = Count;
        const std::vector<char> GeocoderCities = Cities;
        const std::int32_t ByTable = Search(Number);
        Found += ByTable == 0 ? 1 : 0;
        if (ByTable != ByGeocoder || Count != GeocoderCount || Cities != GeocoderCities) {
            ++Wrong;
            ADD_FAILURE() << Number << ": rc " << ByTable << " / " << ByGeocoder << ", " << Count << " / "
                          << GeocoderCount << " cities";
        }
    }
    EXPECT_GT(Found, 50000);
    EXPECT_TRUE(GeocoderLoaded());
}

} // namespace
