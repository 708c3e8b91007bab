// The dictionary dialog on the program folder's own dictionary, built from Japan Post's national
// data: places from every region, chosen the way a user chooses them.

#include "apps/VxRelvo16/DictionaryLink.h"
#include "directory/dicdialog/DicSch.h"
#include "main/settings/Settings.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList Rows(const QTreeWidget* List, int Column)
{
    QStringList Texts;
    for (int I = 0; I < List->topLevelItemCount(); ++I)
        Texts << List->topLevelItem(I)->text(Column);
    return Texts;
}

class DicSchDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QStringLiteral(VX_DIC_SOURCE).startsWith(QLatin1String("Japan Post")))
            GTEST_SKIP() << "this build's dictionary is made from the SKK lists";
        ProgramPath = QStringLiteral(VX_BIN_DIR "/");
        InstallDictionaryLink();
    }
    void TearDown() override { ProgramPath.clear(); }

    static std::unique_ptr<TDicSearch> NewDialog()
    {
        auto Dialog = std::make_unique<TDicSearch>();
        Dialog->SetTabs(7, true);
        return Dialog;
    }
    static TDicSearchResult Decide(TDicSearch& Dialog)
    {
        Dialog.btnDecision->click();
        EXPECT_TRUE(Dialog.Decided());
        TDicSearchResult Result;
        Dialog.GetResult(Result);
        return Result;
    }

    TScriptedBoxes Boxes;
};

TEST_F(DicSchDataTest, ACodeOfAMunicipalityAloneIsTakenAsTheMunicipality)
{
    struct TCase
    {
        const char* Code;
        const char* Pref;
        const char* City;
        const char* JisCode; // the municipality's code, which the entry takes with the address
    };
    const TCase Cases[] = {
        {"7613110", "香川県", "香川郡直島町", "37364"},     {"3998501", "長野県", "北安曇郡松川村", "20482"},
        {"3994511", "長野県", "上伊那郡南箕輪村", "20385"}, {"1001701", "東京都", "青ヶ島村", "13402"},
        {"1000301", "東京都", "利島村", "13362"},           {"0600000", "北海道", "札幌市中央区", "01101"},
        {"9000000", "沖縄県", "那覇市", "47201"},
    };
    for (const TCase& Case : Cases) {
        auto Dialog = NewDialog();
        // One municipality with its one row: the dialog takes it unseen, as it does a code of one town.
        ASSERT_EQ(Dialog->StartSearch(2, QString::fromUtf8(Case.Code)), 1) << Case.Code;
        TDicSearchResult Result;
        Dialog->GetResult(Result);
        EXPECT_EQ(Result.Tdfkn, QString::fromUtf8(Case.Pref)) << Case.Code;
        EXPECT_EQ(Result.Adrs1, QString::fromUtf8(Case.City)) << Case.Code;
        EXPECT_EQ(Result.Adrs2, QString()) << Case.Code;
        EXPECT_EQ(Result.Pos, QString::fromUtf8(Case.Code).insert(3, u'-')) << Case.Code;
        EXPECT_EQ(Result.JisCode, QString::fromUtf8(Case.JisCode)) << Case.Code;
    }
    // Several municipalities of one code: each is one choosable row.
    auto Dialog = NewDialog();
    ASSERT_EQ(Dialog->StartSearch(2, QStringLiteral("5100000")), 0);
    ASSERT_EQ(Dialog->lvPosCity->topLevelItemCount(), 3);
    Dialog->lvPosCity->setCurrentItem(Dialog->lvPosCity->topLevelItem(2));
    ASSERT_EQ(Dialog->lvPosTown->topLevelItemCount(), 1);
    EXPECT_EQ(Decide(*Dialog).Adrs1, QStringLiteral("三重郡川越町"));
}

TEST_F(DicSchDataTest, LargeOfficesComeWithNameAndBlockAndOneWithoutATownIsChoosable)
{
    struct TCase
    {
        const char* Code;
        const char* Town; // town and block
        const char* Name;
    };
    const TCase Cases[] = {
        {"0610592", "１２１９番地（月形郵便局私書箱第２号）", "月形町役場"},
        {"1008111", "千代田１－１", "宮内庁"},
        {"0018501", "北二十九条西２丁目１番１号", "学校法人　創成学園　札幌創成高等学校"},
    };
    for (const TCase& Case : Cases) {
        auto Dialog = NewDialog();
        ASSERT_EQ(Dialog->StartSearch(2, QString::fromUtf8(Case.Code)), 0) << Case.Code;
        Dialog->rbPosViewOhguchi->click();
        ASSERT_EQ(Dialog->lvPosTown->topLevelItemCount(), 1) << Case.Code;
        EXPECT_EQ(Dialog->lvPosTown->topLevelItem(0)->text(2), QString::fromUtf8(Case.Town)) << Case.Code;
        EXPECT_EQ(Dialog->lvPosTown->topLevelItem(0)->text(3), QString::fromUtf8(Case.Name)) << Case.Code;
        const TDicSearchResult Result = Decide(*Dialog);
        EXPECT_EQ(Result.Adrs2, QString::fromUtf8(Case.Town)) << Case.Code;
        EXPECT_EQ(Result.NameKanji, QString::fromUtf8(Case.Name).trimmed()) << Case.Code;
    }
}

// In the order of their local-government codes: the first two and the last of each.
TEST_F(DicSchDataTest, APrefectureAloneListsItsMunicipalities)
{
    struct TCase
    {
        const char* Pref;
        int Count;
        QStringList Ends;
    };
    const TCase Cases[] = {
        {"北海道", 188, {"北海道札幌市中央区", "北海道札幌市北区", "北海道目梨郡羅臼町"}},
        {"東京都", 62, {"東京都千代田区", "東京都中央区", "東京都小笠原村"}},
        {"三重県", 29, {"三重県津市", "三重県四日市市", "三重県南牟婁郡紀宝町"}},
        {"京都府", 36, {"京都府京都市北区", "京都府京都市上京区", "京都府与謝郡与謝野町"}},
        {"沖縄県", 41, {"沖縄県那覇市", "沖縄県宜野湾市", "沖縄県八重山郡与那国町"}},
    };
    for (const TCase& Case : Cases) {
        auto Dialog = NewDialog();
        ASSERT_EQ(Dialog->StartSearch(3, QString::fromUtf8(Case.Pref)), 0) << Case.Pref;
        const QStringList Cities = Rows(Dialog->lvAdrsCity, 0);
        ASSERT_EQ(Cities.size(), Case.Count) << Case.Pref;
        for (const QString& City : Cities) {
            EXPECT_TRUE(City.startsWith(QString::fromUtf8(Case.Pref))) << City.toStdString();
        }
        EXPECT_EQ((QStringList{Cities[0], Cities[1], Cities.last()}), Case.Ends) << Case.Pref;
    }
}

TEST_F(DicSchDataTest, AMunicipalityNameOfSeveralPrefecturesIsDecidedByItsTownOrLeftToTheUser)
{
    const std::pair<const char*, QStringList> Cases[] = {
        {"伊達市梁川町中久保", {QStringLiteral("福島県伊達市")}},
        {"伊達市", {QStringLiteral("北海道伊達市"), QStringLiteral("福島県伊達市")}},
        {"森町草ケ谷", {QStringLiteral("静岡県周智郡森町")}},
        {"森町", {QStringLiteral("北海道茅部郡森町"), QStringLiteral("静岡県周智郡森町")}},
        {"府中市", {QStringLiteral("東京都府中市"), QStringLiteral("広島県府中市")}},
        {"府中市宮町", {QStringLiteral("東京都府中市")}},
    };
    for (const auto& [Address, Cities] : Cases) {
        auto Dialog = NewDialog();
        (void)Dialog->StartSearch(3, QString::fromUtf8(Address));
        QStringList Listed = Rows(Dialog->lvAdrsCity, 0);
        QStringList Expected = Cities;
        Listed.sort();
        Expected.sort();
        EXPECT_EQ(Listed, Expected) << Address;
    }
}

TEST_F(DicSchDataTest, SpellingVariantsAndKyotoStreetsFindTheTown)
{
    struct TCase
    {
        const char* Typed;
        const char* City;
        const char* Town;
    };
    const TCase Cases[] = {
        {"東京都多摩市桜ケ丘", "多摩市", "桜ヶ丘"},
        {"青森県弘前市桜ヶ丘", "弘前市", "桜ケ丘"},
        {"神奈川県横浜市保土ヶ谷区桜が丘", "横浜市保土ケ谷区", "桜ケ丘"},
        {"髙松市番町", "高松市", "番町"},
        {"宮﨑県宮崎市橘通東", "宮崎市", "橘通東"},
        {"京都府京都市中京区烏丸通二条下ル秋野々町", "京都市中京区", "秋野々町"},
        {"京都市下京区四条通烏丸東入長刀鉾町", "京都市下京区", "長刀鉾町"},
        // Numerals in another script than Japan Post's, and the 大字 its lists leave out.
        {"北海道札幌市北区北8条西3丁目", "札幌市北区", "北八条西"},
        {"北海道旭川市四条通８丁目", "旭川市", "４条通"},
        {"群馬県北群馬郡吉岡町大字下野田１", "北群馬郡吉岡町", "下野田"},
    };
    for (const TCase& Case : Cases) {
        auto Dialog = NewDialog();
        const int Rc = Dialog->StartSearch(3, QString::fromUtf8(Case.Typed));
        EXPECT_TRUE(Rc == 0 || Rc == 1) << Case.Typed;
        TDicSearchResult Result;
        if (Rc == 0)
            Result = Decide(*Dialog);
        else
            Dialog->GetResult(Result);
        EXPECT_EQ(Result.Adrs1, QString::fromUtf8(Case.City)) << Case.Typed;
        EXPECT_TRUE(Result.Adrs2.startsWith(QString::fromUtf8(Case.Town)))
            << Case.Typed << " " << Result.Adrs2.toStdString();
    }
    // Block numbers with any dash: the large office at 千代田１－１.
    auto Dialog = NewDialog();
    Dialog->show();
    Dialog->pgctlDicType->setCurrentIndex(2);
    Dialog->edtAdrsSch->setText(QStringLiteral("東京都千代田区千代田１ー１"));
    Dialog->bbtnAdrsSch->click();
    Dialog->rbAdrsViewOhguchi->click();
    EXPECT_TRUE(Rows(Dialog->lvAdrsTown, 3).contains(QStringLiteral("宮内庁")));
}

TEST_F(DicSchDataTest, EveryKindOfExchangeAreaListsItsMunicipalities)
{
    struct TCase
    {
        const char* Number;
        const char* City; // one municipality the list must hold
        int Count;        // how many it holds
    };
    // How many each lists is the numbering plan's count for the number's area.
    const TCase Cases[] = {
        // district towns
        {"0136201234", "北海道虻田郡倶知安町", 7},
        {"0153401234", "北海道標津郡中標津町", 2},
        {"0137501234", "北海道二海郡八雲町", 1},
        {"0247601234", "福島県田村郡三春町", 3},
        {"0556601234", "山梨県南巨摩郡身延町", 2},
        {"0735601234", "和歌山県東牟婁郡串本町", 2},
        // old names of merged cities
        {"0486001234", "埼玉県さいたま市大宮区", 15},
        {"0197201234", "岩手県奥州市", 2},
        {"0187601234", "秋田県大仙市", 2},
        {"0184001234", "秋田県由利本荘市", 2},
        {"0959601234", "長崎県五島市", 1},
        // compound and prefixed names
        {"0422201234", "東京都三鷹市", 5},
        {"0724001234", "大阪府貝塚市", 9},
        {"0980601234", "沖縄県宮古島市", 2},
        {"0499201234", "東京都大島町", 4},
        {"0156601234", "北海道上川郡清水町", 3},
        // lists that were wrong: the islands' city with its towns; a district's towns as the plan gives them
        {"0980821234", "沖縄県石垣市", 3},
        {"0165801234", "北海道上川郡上川町", 2},
        // an area of more municipalities than the records carry: its twenty largest
        {"0663841231", "大阪府吹田市", 20},
        // cities of every region
        {"0888001234", "高知県高知市", 5},
        {"0857001234", "鳥取県鳥取市", 2},
    };
    for (const TCase& Case : Cases) {
        auto Dialog = NewDialog();
        ASSERT_EQ(Dialog->StartSearch(0, QString::fromUtf8(Case.Number)), 0) << Case.Number;
        QStringList Cities = Rows(Dialog->lvTelCity, 0);
        // Every row carries a municipality, also in an area of more than the records hold.
        EXPECT_EQ(Cities.removeAll(QString()), 0) << Case.Number;
        EXPECT_TRUE(Cities.contains(QString::fromUtf8(Case.City)))
            << Case.Number << " " << Cities.join(u' ').toStdString();
        EXPECT_EQ(Dialog->lvTelCity->topLevelItemCount(), Case.Count) << Case.Number;
        EXPECT_GT(Dialog->lvTelTown->topLevelItemCount(), 0) << Case.Number;
    }
}

TEST_F(DicSchDataTest, ReadingsFillTheKanaFilterAndTheResult)
{
    auto Dialog = NewDialog();
    ASSERT_EQ(Dialog->StartSearch(2, QStringLiteral("100")), 0);
    const int All = Dialog->lvPosTown->topLevelItemCount();
    ASSERT_GT(All, 10);
    Dialog->cbxPosViewKana->setCurrentIndex(2); // か行
    const int Ka = Dialog->lvPosTown->topLevelItemCount();
    EXPECT_GT(Ka, 0);
    EXPECT_LT(Ka, All);
    for (const QString& Initial : Rows(Dialog->lvPosTown, 1)) {
        EXPECT_TRUE(Initial.isEmpty() || QStringLiteral("かきくけこ").contains(Initial)) << Initial.toStdString();
    }
    Dialog->show();
    SaveScreenshot(*Dialog, QStringLiteral("DicSch-kana"));
    const TDicSearchResult Result = Decide(*Dialog);
    EXPECT_EQ(Result.Tdfkn, QStringLiteral("東京都"));
    EXPECT_FALSE(Result.Adrs2.isEmpty());

    auto Address = NewDialog();
    ASSERT_EQ(Address->StartSearch(3, QStringLiteral("沖縄県那覇市")), 0);
    Address->cbxAdrsViewKana->setCurrentIndex(1); // あ行
    ASSERT_GT(Address->lvAdrsTown->topLevelItemCount(), 0);
    EXPECT_EQ(Address->lvAdrsTown->topLevelItem(0)->text(1), QStringLiteral("あ"));
    Address->show();
    SaveScreenshot(*Address, QStringLiteral("DicSch-kana-address"));

    // A district's town alone reads as the town, not with the end of its district's reading before it:
    // 370-3600 吉岡町 of 北群馬郡 (ｷﾀｸﾞﾝﾏｸﾞﾝ) under や, not under ま.
    auto District = NewDialog();
    ASSERT_EQ(District->StartSearch(2, QStringLiteral("37036")), 0);
    District->cbxPosViewKana->setCurrentIndex(8); // や行
    EXPECT_TRUE(Rows(District->lvPosTown, 0).contains(QStringLiteral("370-3600")));
    District->cbxPosViewKana->setCurrentIndex(7); // ま行
    EXPECT_FALSE(Rows(District->lvPosTown, 0).contains(QStringLiteral("370-3600")));
}

} // namespace
