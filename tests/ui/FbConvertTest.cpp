// The conversion of the directory into an address book: the fields, the rank merge and the limits
// through the conversion itself, and the page's command with its checks, its backup and its book choice.
#include "utility/fernbook/FbConvert.h"

#include "main/identify/DBInfoFb.h"
#include "platform/sys/SingleInstance.h"
#include "tests/support/FbBookInUse.h"
#include "tests/support/FbWorld.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/SqlRows.h"
#include "tests/support/WhenModal.h"
#include "utility/forms/AddressSelect.h"
#include "utility/forms/UtilMainForm.h"
#include "utility/start/UtilityRunning.h"
#include "main/start/ProgramStart.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Utility;

namespace {

using TRow = QMap<QString, QString>;

// Builds a data module over the world's data folder. KeywordPath is a shared global that the
// keyword lists are written under, so it is pointed at this world's History folder before every
// conversion. The conversion then goes into the named book.
TFbConvertCounts Convert(const TFbWorld& World, const QString& Book, const TFbConvertChoice& Choice = {})
{
    TDMVxRelvo16 Module(World.Data(), ProgramPath);
    KeywordPath = World.Fb() + QStringLiteral("History/");
    return ConvertToFernbook(Module, World.Book(Book), Choice);
}

TEST(FbConvertTest, EachDirectoryFieldLandsWhereTheChoicesSay)
{
    TFbWorld World;
    TScriptedBoxes Boxes;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    // Three directory rows: one full, one company with an invalid colour, and one with a blank
    // private/company flag.
    World.AddMeibo({TRow{{"SchTel1", "09011112222"},
                         {"Tel1", "090-1111-2222"},
                         {"SchTel2", "0312345678"},
                         {"NameKanji", "山田太郎"},
                         {"PrivCorp", "0"},
                         {"Memo1", "m1"},
                         {"Memo2", "m2"},
                         {"Memo3", "m3"},
                         {"Msg1", "s1"},
                         {"Msg2", "s2"},
                         {"Rank", "A"},
                         {"BGColor", "$D8E9EC"},
                         {"EMail", "a@b.jp"},
                         {"Adrs2", "千代田区"},
                         {"Note", "覚え"}},
                    TRow{{"CorpKanji", "山田商店"}, {"PrivCorp", "1"}, {"BGColor", "xyz"}, {"Memo2", "only2"}},
                    TRow{{"PrivCorp", ""}, {"BGColor", "123"}}});
    TFbConvertChoice Choice;
    // Indexes into the phone choice list: SchTel1 goes to Portable1 and SchTel2 to Tel. Tel1,
    // though filled, is not what lands in Portable1.
    Choice.Tel1Set = 2; // 携帯1
    Choice.Tel2Set = 0; // TEL
    const TFbConvertCounts Counts = Convert(World, QStringLiteral("Book"), Choice);
    EXPECT_EQ(Counts.Records, 3);
    const auto Rows = World.Rows(QStringLiteral("Book"));
    ASSERT_EQ(Rows.size(), 3);
    const auto& First = Rows[0];
    EXPECT_EQ(First["Portable1"].toString(), QStringLiteral("09011112222"));
    EXPECT_EQ(First["Tel"].toString(), QStringLiteral("0312345678"));
    EXPECT_EQ(First["Fax"].toString(), QString());
    QStringList Keywords;
    for (int I = 1; I <= 8; ++I)
        Keywords << First[QStringLiteral("Keyword%1").arg(I)].toString();
    // Memos 1 to 3, messages 1 and 2, then the rank fill keywords 1 to 6 in that order; keywords 7
    // and 8 stay empty.
    EXPECT_EQ(Keywords, (QStringList{"m1", "m2", "m3", "s1", "s2", "A", "", ""}));
    // $D8E9EC is taken as hex: 0xD8E9EC = 216×65536 + 233×256 + 236 = 14215660.
    EXPECT_EQ(First["SymbolColor"].toString(), QStringLiteral("14215660"));
    // The directory's "0" becomes true, so the book's flag has the opposite sense to the
    // directory's.
    EXPECT_TRUE(First["PrivCorp"].toBool()); // a person
    EXPECT_EQ(First["EMail1"].toString(), QStringLiteral("a@b.jp"));
    EXPECT_EQ(First["Note"].toString(), QStringLiteral("覚え"));
    EXPECT_TRUE(First["JointPrint3"].toBool());
    EXPECT_FALSE(First["IgnoreName"].toBool());
    const double Added = First["AddDateTime"].toDouble();
    EXPECT_GT(Added, 0);
    // The add time carries whole seconds only.
    EXPECT_EQ(DaysToDateTime(Added).time().msec(), 0);
    EXPECT_FALSE(Rows[1]["PrivCorp"].toBool()); // the directory's company
    // An unreadable colour becomes 0, while the plain number "123" is kept as it stands.
    EXPECT_EQ(Rows[1]["SymbolColor"].toString(), QStringLiteral("0"));
    EXPECT_EQ(Rows[1]["Keyword2"].toString(), QStringLiteral("only2"));
    // A blank flag is taken as a person, the same as "0".
    EXPECT_TRUE(Rows[2]["PrivCorp"].toBool());
    EXPECT_EQ(Rows[2]["SymbolColor"].toString(), QStringLiteral("123"));
    EXPECT_TRUE(Boxes.Texts().isEmpty());

    // Two memos sent to one keyword: the later one stands.
    QDir(World.Book(QStringLiteral("Two"))).mkpath(QStringLiteral("."));
    // Memo 2 is sent to index 0, the keyword that already takes memo 1.
    Choice.Memo2 = 0;
    ASSERT_EQ(Convert(World, QStringLiteral("Two"), Choice).Records, 3);
    EXPECT_EQ(World.Rows(QStringLiteral("Two"))[0]["Keyword1"].toString(), QStringLiteral("m2"));
}

// A new book is loaded without its indexes, which the commit builds: an error half-way still leaves
// the records posted before it in a book with every index.
TEST(FbConvertTest, RecordsPostedBeforeAnErrorStayInABookWithEveryIndex)
{
    TFbWorld World;
    TScriptedBoxes Boxes;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    QList<TRow> Directory;
    for (int I = 0; I < 6; ++I)
        Directory.append(
            TRow{{"SchTel1", QStringLiteral("0311%1").arg(I)}, {"NameKana", QStringLiteral("ｶ%1").arg(5 - I)}});
    World.AddMeibo(Directory);
    TDMVxRelvo16 Module(World.Data(), ProgramPath);
    KeywordPath = World.Fb() + QStringLiteral("History/");
    EXPECT_THROW((void)ConvertToFernbook(Module, World.Book(QStringLiteral("Book")), {},
                                         [](int Done, int) {
                                             if (Done == 4)
                                                 throw std::runtime_error("stopped");
                                         }),
                 std::runtime_error);
    EXPECT_EQ(World.Rows(QStringLiteral("Book")).size(), 4);

    // The book's table is password protected; the session needs the password before Open.
    DefaultSession().AddPassword(AdrsPassword(0));
    TTable Adrs;
    Adrs.SetDatabaseName(World.Book(QStringLiteral("Book")));
    Adrs.SetTableName(AdrsFileName);
    Adrs.Open();
    QStringList Made;
    // The expected names are every non-primary index of the table definition, each prefixed with
    // Adrs_, sorted to compare with the list read back.
    for (const TIndexDef& Index : AdrsTableDef().Indexes)
        if (!Index.Primary)
            Made << QStringLiteral("Adrs_") + Index.Name;
    Made.sort();
    EXPECT_EQ(SqlIndexNames(Adrs.FileName()), Made);
    EXPECT_EQ(Adrs.IntegrityCheck(), QStringList());
    // Reading through the NameKana index gives the four posted records ｶ5 to ｶ2 in ascending
    // order, so the index was built over them.
    Adrs.SetIndexName(QStringLiteral("NameKana"));
    QStringList Kana;
    for (Adrs.First(); !Adrs.Eof(); Adrs.Next())
        Kana << Adrs.FieldByName(QStringLiteral("NameKana")).AsString();
    EXPECT_EQ(Kana, (QStringList{"ｶ2", "ｶ3", "ｶ4", "ｶ5"}));
}

TEST(FbConvertTest, TheRankListStandsAtTheTopOfItsKeywordListInItsOwnOrder)
{
    TFbWorld World;
    TScriptedBoxes Boxes;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    // A rank list A, B, C beside a keyword list that already holds x and B.
    TFbWorld::WriteList(World.Data() + QStringLiteral("Rank.mtd"), 20, {"A", "B", "C"});
    TFbWorld::WriteList(World.Fb() + QStringLiteral("History/Keyword1.mtd"), 100, {"x", "B"});
    const TFbConvertCounts Counts = Convert(World, QStringLiteral("Book"));
    EXPECT_EQ(Counts.Records, 0);
    EXPECT_EQ(Counts.Ranks, 3);
    // The ranks go first in their own order; B is not repeated, and the earlier x follows.
    EXPECT_EQ(TFbWorld::ReadList(World.Fb() + QStringLiteral("History/Keyword1.mtd"), 100),
              (QStringList{"A", "B", "C", "x"}));
    // The table is created even though no directory record was converted.
    EXPECT_TRUE(QFileInfo::exists(World.Book(QStringLiteral("Book")) + AdrsFileName));
}

TEST(FbConvertTest, AnEmptyDirectoryAndRankListOpenNothing)
{
    TFbWorld World;
    TScriptedBoxes Boxes;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    TFbWorld::WriteList(World.Data() + QStringLiteral("Rank.mtd"), 20, {});
    const TFbConvertCounts Counts = Convert(World, QStringLiteral("Book"));
    EXPECT_EQ(Counts.Records + Counts.Ranks, 0);
    // With nothing to convert, neither the table nor the History folder is made.
    EXPECT_FALSE(QFileInfo::exists(World.Book(QStringLiteral("Book")) + AdrsFileName));
    EXPECT_FALSE(QFileInfo::exists(World.Fb() + QStringLiteral("History")));
}

TEST(FbConvertTest, ABookAtTheLastRecordNumberTakesNothingAndSaysWhy)
{
    TFbWorld World;
    World.AddMeibo({TRow{{"NameKanji", "a"}}});
    // One book holds a single record at number 99999, the other holds 100000 records numbered from
    // 1.
    for (const int Held : {1, 100000}) {
        const QString Name = QStringLiteral("Full%1").arg(Held);
        World.MakeBook(Name);
        {
            DefaultSession().AddPassword(AdrsPassword(0));
            TTable Table;
            Table.SetDatabaseName(World.Book(Name));
            Table.SetTableName(AdrsFileName);
            Table.Open();
            TTableTransaction Transaction(Table);
            for (int I = 0; I < Held; ++I) {
                Table.Append();
                // Held == 1 puts the one record at the last number; otherwise records are numbered
                // 1 to Held.
                Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(Held == 1 ? 99999 : I + 1);
                Table.Post();
            }
            Transaction.Commit();
        }
        TScriptedBoxes Boxes;
        EXPECT_EQ(Convert(World, Name).Records, 0);
        // The record at the last number gives the counter message, while the full book gives the
        // book message.
        EXPECT_EQ(Boxes.Texts(), QStringList{Held < 100000 ? FbCounterFullText : FbBookFullText});
        // The book keeps exactly the records it had.
        EXPECT_EQ(World.Rows(Name).size(), Held);
    }
}

// The page of a window on the world, with book "Book" chosen through the dialog.
struct TPage
{
    // Opens the main form on the conversion page.
    explicit TPage(const TFbWorld& World) : World(World) { Form.pgctlUtility->setCurrentWidget(Form.tabstFbConvert); }
    void Choose(const QString& Name)
    {
        // WhenModal must be armed before the click, because the dialog's modal loop blocks the
        // click until the dialog closes. A listed book is chosen in open mode; any other name is
        // typed as a new book.
        WhenModal<TAddressSelect>([Name](TAddressSelect* Dialog) {
            const auto Listed = Dialog->lvAdrs->findItems(Name, Qt::MatchExactly);
            if (Listed.isEmpty()) {
                Dialog->edtNew->setText(Name);
            } else {
                Dialog->rbOpen->click();
                Dialog->lvAdrs->setCurrentItem(Listed.first());
            }
            Dialog->btnOk->click();
        });
        Form.bbtnSelectAdrs->click();
    }
    // Held by reference, so a page must not outlive its world.
    const TFbWorld& World;
    TMainForm Form{SettingsPath};
};

TEST(FbConvertPageTest, TheCommandBacksUpConvertsAndRestoresTheDataFolder)
{
    TFbWorld World;
    World.MakeBook(QStringLiteral("Book"));
    World.AddMeibo({TRow{{"SchTel1", "0311112222"}}, TRow{{"SchTel1", "0311113333"}}});
    TFbWorld::WriteList(World.Data() + QStringLiteral("Rank.mtd"), 20, {"A"});
    TMemIniFile Ini(SettingsFileName());
    // Rank setting 2 sends the rank list to Keyword3, as the last check reads.
    Ini.WriteInteger(QStringLiteral("USE FBADRS"), QStringLiteral("rank"), 2);
    ASSERT_TRUE(Ini.UpdateFile());
    // The source is a copy of the data folder, so the main program's own folder is not the one
    // converted.
    const QString Source = World.Path(QStringLiteral("source/"));
    QDir().mkpath(Source);
    QFile::copy(World.Data() + MeiboFileName, Source + MeiboFileName);
    QFile::copy(World.Data() + QStringLiteral("Rank.mtd"), Source + QStringLiteral("Rank.mtd"));
    // Yes to the backup question and Yes to convert after the backup.
    TScriptedBoxes Boxes("Yes,Yes");
    TPage Page(World);
    EXPECT_TRUE(Page.Form.bbtnSelectAdrs->isEnabled());
    EXPECT_EQ(Page.Form.edtDestFbDataPath->text(), World.Fb());
    Page.Choose(QStringLiteral("Book"));
    EXPECT_EQ(Page.Form.pnlAdrs->text(), QStringLiteral("Book"));
    Page.Form.edtSrcVxDataPath->setText(Source);
    Page.Form.show();
    SaveScreenshot(Page.Form, QStringLiteral("FbConvertPage"));
    ExpectLabelsWhole(Page.Form, QStringLiteral("FbConvertPage"));
    const QString Before = DataPath;
    Page.Form.bbtnFbConvert->click();
    // The command changes the shared DataPath while it runs and puts it back afterwards.
    EXPECT_EQ(DataPath, Before);
    const QStringList Texts = Boxes.Texts();
    ASSERT_EQ(Texts.size(), 3) << Texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(Texts[0].startsWith(QStringLiteral("コンバート前にコンバート先のアドレス帳の　 \r\n")));
    EXPECT_EQ(Texts[1], QStringLiteral("アドレス帳のバックアップを完了しました  \r\nコンバートを実行しますか？  "));
    EXPECT_EQ(
        Texts[2],
        QStringLiteral("コンバートが終了しました  \r\n\r\nコンバート件数\r\n登録名簿\t\t2件　\r\nランク\t\t1件　"));
    EXPECT_EQ(World.Rows(QStringLiteral("Book")).size(), 2);
    // The earlier book contents are kept under the data folder, in backup.CnvFbAdrs, by book
    // folder.
    EXPECT_TRUE(QFileInfo::exists(World.Data() + QStringLiteral("backup.CnvFbAdrs/Book/Adrs.DB")));
    EXPECT_EQ(TFbWorld::ReadList(World.Fb() + QStringLiteral("History/Keyword3.mtd"), 100), QStringList{"A"});
    // The progress bar is reset once the command is done.
    EXPECT_EQ(Page.Form.pgbarFbConvert->value(), 0);
}

// The book the page converts into is the one the main program, started as a process on it,
// identifies a caller in.
TEST(FbConvertPageTest, TheMainProgramIdentifiesACallerFromTheBookThePageConverted)
{
    TFbWorld World;
    World.AddMeibo({TRow{{"SchTel1", "0312345678"}, {"NameKanji", "変換太郎"}, {"PrivCorp", "0"}}});
    const QString Source = World.Path(QStringLiteral("source/"));
    QDir().mkpath(Source);
    ASSERT_TRUE(QFile::copy(World.Data() + MeiboFileName, Source + MeiboFileName));
    {
        TScriptedBoxes Boxes("Yes,Yes");
        TPage Page(World);
        // 得意先 is not listed, so the dialog creates it as a new book.
        Page.Choose(QStringLiteral("得意先"));
        ASSERT_EQ(Page.Form.pnlAdrs->text(), QStringLiteral("得意先"));
        Page.Form.edtSrcVxDataPath->setText(Source);
        Page.Form.bbtnFbConvert->click();
        ASSERT_EQ(Boxes.Texts().size(), 3) << Boxes.Texts().join(QStringLiteral("|")).toStdString();
        EXPECT_EQ(Boxes.Texts().last().toStdString(),
                  "コンバートが終了しました  \r\n\r\nコンバート件数\r\n登録名簿\t\t1件　\r\nランク\t\t0件　");
    }

    TProgramHarness Program;
    // The program harness is pointed at that book; a ring of the converted number must be answered
    // with the converted name.
    ASSERT_TRUE(UseFbBookInProgram(Program, World.Fb(), QStringLiteral("得意先")));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    ASSERT_TRUE(Program.WaitForRows(1));
    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT NameKanji FROM RecvHis")), QStringList{QStringLiteral("変換太郎")});
}

TEST(FbConvertPageTest, ARunningEditionStopsTheCommandBeforeAnythingChanges)
{
    TFbWorld World;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    World.AddMeibo({TRow{{"SchTel1", "0311112222"}}});
    // Holding this instance lock makes the page see the address-book program as running.
    TSingleInstance Lock(FbInstanceName(0));
    ASSERT_EQ(Lock.Acquire(), TSingleInstance::EAcquire::Acquired);
    TScriptedBoxes Boxes("Yes,Yes");
    TPage Page(World);
    Page.Choose(QStringLiteral("Book"));
    Page.Form.bbtnFbConvert->click();
    EXPECT_EQ(Boxes.Texts(),
              QStringList{QStringLiteral(
                  "「Fernbook2013」が動作中です  \r\n「Fernbook2013」を終了してから実行してください  ")});
    // The check comes before any change: no table was made.
    EXPECT_FALSE(QFileInfo::exists(World.Book(QStringLiteral("Book")) + AdrsFileName));
}

TEST(FbConvertPageTest, TheMainProgramsFolderIsKnownHoweverTheSourceSpellsIt)
{
    TFbWorld World;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    World.AddMeibo({TRow{{"SchTel1", "0311112222"}}});
    // Holding the main program's lock while its data folder is named as the source stops the
    // command.
    TSingleInstance Main(MAIN_INSTANCE_NAME);
    ASSERT_EQ(Main.Acquire(), TSingleInstance::EAcquire::Acquired);
    const QString Data = QDir(DataPath).absolutePath();
    ASSERT_TRUE(QFile::link(Data, Data + QStringLiteral("-link")));
    // DataPath with "./" appended, and a link to it, must both be recognised as that same folder.
    for (const QString& Source : {DataPath + QStringLiteral("./"), Data + QStringLiteral("-link")}) {
        SCOPED_TRACE(Source.toStdString());
        TScriptedBoxes Boxes("Yes,Yes");
        TPage Page(World);
        Page.Choose(QStringLiteral("Book"));
        Page.Form.edtSrcVxDataPath->setText(Source);
        Page.Form.bbtnFbConvert->click();
        EXPECT_EQ(Boxes.Texts(), QStringList{QString::fromUtf8(MainProgramRunningMessage)});
        EXPECT_FALSE(QFileInfo::exists(World.Book(QStringLiteral("Book")) + AdrsFileName));
    }
    QFile::remove(Data + QStringLiteral("-link"));
}

TEST(FbConvertPageTest, AFailedBackupKeepsTheEarlierCopyAndLetsTheUserDecide)
{
    TFbWorld World;
    World.MakeBook(QStringLiteral("Book"));
    World.AddMeibo({TRow{{"SchTel1", "0311112222"}}});
    const QString Earlier = World.Data() + QStringLiteral("backup.CnvFbAdrs/Book/");
    QDir().mkpath(Earlier);
    QFile Old(Earlier + QStringLiteral("Adrs.DB"));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("earlier");
    Old.close();
    // A file the copy cannot read.
    ASSERT_TRUE(QFile::link(World.Path(QStringLiteral("nowhere")), World.Book(QStringLiteral("Book")) + "Lost.txt"));
    // Yes to the backup question and No to converting after the failure.
    TScriptedBoxes Boxes("Yes,No");
    TPage Page(World);
    Page.Choose(QStringLiteral("Book"));
    Page.Form.edtSrcVxDataPath->setText(World.Data());
    Page.Form.bbtnFbConvert->click();
    ASSERT_EQ(Boxes.Texts().size(), 2) << Boxes.Texts().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(Boxes.Texts()[1],
              QStringLiteral("アドレス帳のバックアップに失敗しました  \r\nこのままコンバートを実行しますか？  "));
    // The earlier backup is kept byte for byte.
    EXPECT_EQ(TUtilityWorld::Bytes(Earlier + QStringLiteral("Adrs.DB")), QByteArray("earlier"));
    // The failed attempt leaves nothing else in the backup folder beside Book.
    EXPECT_EQ(QDir(World.Data() + QStringLiteral("backup.CnvFbAdrs"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Book")});
    EXPECT_TRUE(World.Rows(QStringLiteral("Book")).isEmpty());
}

TEST(FbConvertPageTest, TheChecksStopTheCommandInTheirOrder)
{
    TFbWorld World;
    QDir().mkpath(World.Book(QStringLiteral("Book")));
    // Five refusals closed with OK; Cancel answers the backup question of the last press.
    TScriptedBoxes Boxes("OK,OK,OK,OK,OK,Cancel");
    TPage Page(World);
    TMainForm& Form = Page.Form;
    // The first press has no book chosen.
    Form.bbtnFbConvert->click();
    Page.Choose(QStringLiteral("Book"));
    // A path of only spaces counts as unspecified.
    Form.edtSrcVxDataPath->setText(QStringLiteral(" "));
    Form.bbtnFbConvert->click();
    Form.edtSrcVxDataPath->setText(World.Path(QStringLiteral("none")));
    Form.bbtnFbConvert->click();
    Form.edtSrcVxDataPath->setText(World.Data());
    // Index 0 is the same destination the phone-1 choice has by default.
    Form.cbxTel2Set->setCurrentIndex(0);
    Form.bbtnFbConvert->click();
    Form.cbxTel2Set->setCurrentIndex(1);
    // The book's own folder as source is refused as the same folder.
    Form.edtSrcVxDataPath->setText(World.Book(QStringLiteral("Book")));
    Form.bbtnFbConvert->click();
    Form.edtSrcVxDataPath->setText(World.Data());
    Form.bbtnFbConvert->click(); // passes every check: the backup question is cancelled
    const QStringList Texts = Boxes.Texts();
    ASSERT_EQ(Texts.size(), 6) << Texts.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(Texts[0], QStringLiteral("コンバート先のアドレス帳を指定してください  "));
    EXPECT_EQ(Texts[1], QStringLiteral("「Tolvane１６」のデータ保存フォルダーを指定してください  "));
    EXPECT_EQ(Texts[2], QStringLiteral("「Tolvane１６」のデータ保存フォルダーが見つかりません  "));
    EXPECT_EQ(Texts[3], QStringLiteral("電話番号1と電話番号2のコピー先が同一です  \r\n違う項目を指定してください  "));
    EXPECT_EQ(
        Texts[4],
        QStringLiteral("コンバート元とコンバート先のフォルダーが同一です  \r\n違うフォルダーを指定してください  "));
    EXPECT_TRUE(Texts[5].startsWith(QStringLiteral("コンバート前に")));
    // Even the run that passed every check made no table once the backup question was cancelled.
    EXPECT_FALSE(QFileInfo::exists(World.Book(QStringLiteral("Book")) + AdrsFileName));
}

TEST(FbConvertPageTest, TheBookChoiceKeepsItsStateOnCancelAndRebuildsTheListEachTime)
{
    TFbWorld World;
    World.MakeBook(QStringLiteral("A"));
    World.MakeBook(QStringLiteral("B"));
    TScriptedBoxes Boxes;
    TPage Page(World);
    TMainForm& Form = Page.Form;
    // A book made in the dialog is found in the list when it returns.
    Page.Choose(QStringLiteral("New"));
    EXPECT_EQ(Form.pnlAdrs->text(), QStringLiteral("New"));
    // ChosenAdrsBook indexes the shared FbAdrsBooks list, which now holds the new folder.
    ASSERT_GE(Form.ChosenAdrsBook(), 0);
    EXPECT_EQ(FbAdrsBooks[Form.ChosenAdrsBook()].Folder, QStringLiteral("New"));
    EXPECT_TRUE(QFileInfo(World.Book(QStringLiteral("New"))).isDir());
    Page.Choose(QStringLiteral("B"));
    const int Chosen = Form.ChosenAdrsBook();
    EXPECT_EQ(FbAdrsBooks[Chosen].Name, QStringLiteral("B"));

    // Cancel changes nothing.
    WhenModal<TAddressSelect>([](TAddressSelect* Dialog) {
        // The dialog opens with the current book's name in the new-book field.
        EXPECT_EQ(Dialog->edtNew->text(), QStringLiteral("B"));
        Dialog->edtNew->setText(QStringLiteral("Other"));
        // The changed name is discarded by Cancel.
        Dialog->btnCancel->click();
    });
    Form.bbtnSelectAdrs->click();
    EXPECT_EQ(Form.pnlAdrs->text(), QStringLiteral("B"));
    EXPECT_EQ(Form.ChosenAdrsBook(), Chosen);

    // The second press reads the folder then shown.
    const QString Other = World.Path(QStringLiteral("fb2/"));
    // A second address-book folder holding one book, Z, with a list file and a copy of A's table.
    TFbWorld::WriteList(Other + QStringLiteral("Adrs/Z/x.mtd"), 10, {});
    QFile::copy(World.Book(QStringLiteral("A")) + AdrsFileName, Other + QStringLiteral("Adrs/Z/") + AdrsFileName);
    Form.edtDestFbDataPath->setText(Other);
    WhenModal<TAddressSelect>([](TAddressSelect* Dialog) {
        // The dialog lists only Z, so the list was rebuilt from the folder now shown, not kept
        // from the first folder.
        ASSERT_EQ(Dialog->lvAdrs->count(), 1);
        EXPECT_EQ(Dialog->lvAdrs->item(0)->text(), QStringLiteral("Z"));
        Dialog->btnCancel->click();
    });
    Form.bbtnSelectAdrs->click();
    // The address folder follows the shown path even though the dialog was cancelled.
    EXPECT_EQ(Form.AdrsFolder(), Other + QStringLiteral("Adrs/"));
}

// The book choice opens in the middle of the main window, measured by the size it is shown at.
TEST(FbConvertPageTest, TheBookChoiceOpensCentredOnTheMainWindow)
{
    TFbWorld World;
    World.MakeBook(QStringLiteral("A"));
    TScriptedBoxes Boxes;
    TPage Page(World);
    Page.Form.show();
    Page.Form.move(60, 40);
    // Lets the move and show settle before the dialog measures the main window.
    QApplication::processEvents();
    QRect Shown;
    WhenModal<TAddressSelect>([&Shown](TAddressSelect* Dialog) {
        // Lets the dialog take its shown size and position before its frame is read.
        QApplication::processEvents();
        Shown = Dialog->frameGeometry();
        Dialog->btnCancel->click();
    });
    Page.Form.bbtnSelectAdrs->click();
    const QPoint Middle = Page.Form.frameGeometry().center();
    ASSERT_FALSE(Shown.isEmpty());
    // A tolerance of 2 pixels for rounding when halving the sizes.
    EXPECT_LE(std::abs(Shown.center().x() - Middle.x()), 2) << Shown.center().x() << " " << Middle.x();
    EXPECT_LE(std::abs(Shown.center().y() - Middle.y()), 2) << Shown.center().y() << " " << Middle.y();
}

} // namespace
