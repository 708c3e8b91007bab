/*
 * Drives the utility's main form on its data-convert page against a test world where version 12 is
 * installed, and checks the version list, the folder each version keeps, how Enter moves focus,
 * when the option panel is enabled, the refusals, the running-program checks, making the
 * destination folder, a full conversion and whole label texts. SetUp writes version 12's data,
 * installs it and looks up the older version folders before it builds the form, so the form starts
 * knowing version 12's folder. The scripted boxes answer each message box in turn from their
 * script and record its text, which the tests compare afterwards.
 */
#include "main/common/ProductInfo.h"
#include "main/start/ProgramStart.h"
#include "platform/sys/SingleInstance.h"
#include "tests/support/OlderVersionFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/SqlRows.h"
#include "tests/support/UtilityWorld.h"
#include "utility/convert/Convert.h"
#include "utility/forms/ProgressView.h"
#include "utility/forms/UtilMainForm.h"
#include "utility/start/UtilityRunning.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Utility;

namespace {

// The question asked before a conversion starts; answering No stops the conversion before anything
// is written, as the running-program test shows.
const QString Confirm = QStringLiteral("データのコンバートを開始します  \r\nよろしいですか？  ");

// The utility's main window on the data-convert page, over a world where version 12 is installed
// with a little data of its own.
class TDataConvertPageTest : public ::testing::Test
{
protected:
    TUtilityWorld World;
    QString Own;
    std::unique_ptr<TMainForm> Form;

    void SetUp() override
    {
        // Set before the form is built, so everything the form reads from the program folder comes
        // from the build's binary directory.
        ProgramPath = QStringLiteral(VX_BIN_DIR "/");
        Own = World.Path(QStringLiteral("v12data/"));
        const OlderFixture::TDataFolder Folder(12, Own);
        // One received-history row and one item in selection list 0, so the full conversion below
        // reports 1 for the history and for the first selection list, and 0 for everything else.
        Folder.WriteRecvHis({{{QStringLiteral("SchTel"), QStringLiteral("0311")}}});
        Folder.WriteSelItems(0, {QStringLiteral("見積")});
        (void)OlderFixture::InstallVersion(12, Own, {false, 5, QStringLiteral("COM4")});
        // Runs before the form is made, so choosing 12 shows Own instead of the not-found text.
        FindOlderVersionFolders();
        Form = std::make_unique<TMainForm>(SettingsPath);
        Form->show();
        Form->activateWindow();
        // Later tests check which widget has focus, and that only works once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        // Page 2 is the data-convert page.
        Form->pgctlUtility->setCurrentIndex(2);
    }
    void TearDown() override { Form.reset(); }

    void Choose(int Version)
    {
        // The items carry their version number as data, so a version is found by its number and
        // not by its row; a version that is not listed gives -1.
        const int Index = Form->cbxSrc->findData(Version);
        Form->cbxSrc->setCurrentIndex(Index);
        // Calls the combo's handler directly, as a user's choice would, so the path field is
        // swapped for the chosen version's folder.
        Form->cbxSrcClick(Index);
    }
    void Enter(QWidget* Widget)
    {
        Widget->setFocus();
        // Exercises the form's rule that Enter moves focus on to the next control.
        QTest::keyClick(Widget, Qt::Key_Return);
    }
};

TEST_F(TDataConvertPageTest, TheVersionsAreListedNewestFirstWithTheirNumbers)
{
    ASSERT_EQ(Form->cbxSrc->count(), 15);
    EXPECT_EQ(Form->cbxSrc->itemText(0), QStringLiteral("Tolvane１５"));
    EXPECT_EQ(Form->cbxSrc->itemData(0).toInt(), 15);
    EXPECT_EQ(Form->cbxSrc->itemText(14), QStringLiteral("Tolvane１"));
    EXPECT_EQ(Form->cbxSrc->itemData(14).toInt(), 1);
    // Version 15 is current at start and no folder was installed for it, so its path shows the
    // not-found text; the destination defaults to the world's data folder.
    EXPECT_EQ(Form->edtSrcDataPath->text(), NotFoundText);
    EXPECT_EQ(Form->edtDestDataPath->text(), World.Data());
    EXPECT_EQ(Form->NameOverflowOption(), 0);
}

TEST_F(TDataConvertPageTest, EachVersionKeepsTheFolderTypedForIt)
{
    Choose(12);
    EXPECT_EQ(Form->edtSrcDataPath->text(), Own);
    // The spaces around the path are typed on purpose: when 12 is chosen again its folder comes
    // back trimmed, so the form keeps a trimmed copy for each version.
    Form->edtSrcDataPath->setText(QStringLiteral("  /typed/folder  "));
    Choose(15);
    EXPECT_EQ(Form->edtSrcDataPath->text(), NotFoundText);
    Choose(12);
    EXPECT_EQ(Form->edtSrcDataPath->text(), QStringLiteral("/typed/folder"));
}

TEST_F(TDataConvertPageTest, EnterMovesOnAndTheOptionsServeOnlyTheOldestVersions)
{
    Enter(Form->edtSrcDataPath);
    EXPECT_TRUE(Form->bbtnSrcBrowse->hasFocus());
    Enter(Form->edtDestDataPath);
    EXPECT_TRUE(Form->bbtnConvert->hasFocus());
    // With version 15 chosen the options are disabled; choosing 6 enables them.
    EXPECT_FALSE(Form->pnlOption->isEnabled());
    Choose(6);
    EXPECT_TRUE(Form->pnlOption->isEnabled());
    EXPECT_TRUE(Form->rbNameSetCorpSet->isEnabled());
    EXPECT_TRUE(Form->bbtnConvert->isEnabled());
    Form->rbNameSet->click();
    EXPECT_EQ(Form->NameOverflowOption(), 1);
    // The chosen option is coloured blue and the one that is not chosen keeps an empty style
    // sheet.
    EXPECT_TRUE(Form->rbNameSet->styleSheet().contains(QStringLiteral("#0000FF")));
    EXPECT_TRUE(Form->rbCorpSet->styleSheet().isEmpty());
    // Once the options are enabled, Enter on the destination goes to the chosen option instead of
    // to the convert button.
    Enter(Form->edtDestDataPath);
    EXPECT_TRUE(Form->rbNameSet->hasFocus());
    Choose(7);
    EXPECT_FALSE(Form->lblNameSet->isEnabled());
    EXPECT_TRUE(Form->bbtnConvert->isEnabled());
}

TEST_F(TDataConvertPageTest, TheChecksRefuseWhatCannotBeConverted)
{
    TScriptedBoxes Boxes;
    // Still on version 15, whose folder is missing, so this gives the first refusal.
    Form->bbtnConvertClick();
    Choose(12);
    // Own without its trailing slash and, below, Own in upper case must both count as the source
    // folder itself.
    Form->edtDestDataPath->setText(Own.chopped(1));
    Form->bbtnConvertClick();
    QString Upper = Own;
    Upper.replace(QStringLiteral("v12data"), QStringLiteral("V12DATA"));
    Form->edtDestDataPath->setText(Upper);
    Form->bbtnConvertClick();
    const QString Same =
        QStringLiteral("コンバート元とコンバート先のフォルダーが同一です  \r\n違うフォルダーを指定してください  ");
    EXPECT_EQ(Boxes.Texts(),
              (QStringList{QStringLiteral("指定されている「Tolvane１５」のデータ保存フォルダーが見つかりません  "),
                           Same, Same}));
    EXPECT_TRUE(Form->edtDestDataPath->hasFocus());
    // The refused spelling must not have been created on disk.
    EXPECT_FALSE(QFileInfo::exists(Upper));
}

TEST_F(TDataConvertPageTest, RunningProgramsAreAskedAboutOnlyForTheirOwnFolders)
{
    // Holding a version's instance name makes that program look as though it is running.
    TSingleInstance Twelve(OlderInstanceName(12));
    ASSERT_EQ(Twelve.Acquire(), TSingleInstance::EAcquire::Acquired);
    TSingleInstance Main(MAIN_INSTANCE_NAME);
    ASSERT_EQ(Main.Acquire(), TSingleInstance::EAcquire::Acquired);
    // The first No declines the confirmation for the copy; the second box is the main-program
    // message, which is acknowledged.
    TScriptedBoxes Boxes("No,No");
    Choose(12);
    // The source is 12's own folder while 12 is running, so this is refused before any
    // confirmation.
    Form->bbtnConvertClick();
    // A copy of the folder elsewhere, into another folder: no running check, straight to the question.
    const QString Copy = World.Path(QStringLiteral("copy/"));
    QDir().mkpath(Copy);
    Form->edtSrcDataPath->setText(Copy);
    Form->edtDestDataPath->setText(World.Path(QStringLiteral("elsewhere/")));
    Form->bbtnConvertClick();
    Form->edtDestDataPath->setText(World.Data());
    // The destination is the main program's data folder while the main program is running, so this
    // is refused.
    Form->bbtnConvertClick();
    EXPECT_EQ(
        Boxes.Texts(),
        (QStringList{QStringLiteral("「Tolvane１２」が動作中です  \r\n「Tolvane１２」を終了してから実行してください  "),
                     Confirm, QString::fromUtf8(MainProgramRunningMessage)}));
    EXPECT_FALSE(QFileInfo::exists(World.Path(QStringLiteral("elsewhere"))));
}

TEST_F(TDataConvertPageTest, TheRunningChecksKnowTheirFoldersHoweverTheyAreSpelt)
{
    TSingleInstance Twelve(OlderInstanceName(12));
    ASSERT_EQ(Twelve.Acquire(), TSingleInstance::EAcquire::Acquired);
    TSingleInstance Main(MAIN_INSTANCE_NAME);
    ASSERT_EQ(Main.Acquire(), TSingleInstance::EAcquire::Acquired);
    // Links to the two folders, so each check must still recognise its folder when it is reached
    // through a link.
    ASSERT_TRUE(QFile::link(QDir(Own).absolutePath(), World.Path(QStringLiteral("v12link"))));
    ASSERT_TRUE(QFile::link(QDir(World.Data()).absolutePath(), World.Path(QStringLiteral("datalink"))));
    const QString Copy = World.Path(QStringLiteral("copy/"));
    QDir().mkpath(Copy);
    TScriptedBoxes Boxes;
    Choose(12);
    const QString Elsewhere = World.Path(QStringLiteral("elsewhere/"));
    // A trailing "./" and a link both still name 12's folder.
    for (const QString& Source : {Own + QStringLiteral("./"), World.Path(QStringLiteral("v12link"))}) {
        Form->edtSrcDataPath->setText(Source);
        Form->edtDestDataPath->setText(Elsewhere);
        Form->bbtnConvertClick();
    }
    // "./", a link and a "../data" detour all still name the main data folder.
    for (const QString& Dest : {World.Data() + QStringLiteral("./"), World.Path(QStringLiteral("datalink/")),
                                World.Data() + QStringLiteral("../data")}) {
        Form->edtSrcDataPath->setText(Copy);
        Form->edtDestDataPath->setText(Dest);
        Form->bbtnConvertClick();
    }
    const QString Twelves = QStringLiteral("「Tolvane１２」が動作中です  \r\n「Tolvane１２」を終了してから実行してください  ");
    const QString Mains = QString::fromUtf8(MainProgramRunningMessage);
    EXPECT_EQ(Boxes.Texts(), (QStringList{Twelves, Twelves, Mains, Mains, Mains}));
    EXPECT_FALSE(QFileInfo::exists(Elsewhere));
    // None of the five refused runs may leave anything in the data folder.
    EXPECT_EQ(QDir(World.Data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(TDataConvertPageTest, ARefusedDestinationIsNotMade)
{
    // A sentinel: if a conversion ran it would overwrite these counts, so unchanged counts prove
    // that nothing was converted.
    ConvertCounts = {1, 2, 3, 4, 5, 6};
    // Yes to the confirmation, then No to creating the missing destination.
    TScriptedBoxes Boxes("Yes,No");
    Choose(12);
    const QString Dest = World.Path(QStringLiteral("new/deep/"));
    Form->edtDestDataPath->setText(Dest);
    Form->bbtnConvertClick();
    EXPECT_EQ(
        Boxes.Texts().last(),
        QStringLiteral("指定されているコンバート先のフォルダーが見つかりません  \r\n作成してもよろしいですか？  "));
    // Not even the top of the missing path may be created.
    EXPECT_FALSE(QFileInfo::exists(World.Path(QStringLiteral("new"))));
    EXPECT_EQ(ConvertCounts, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
}

TEST_F(TDataConvertPageTest, AConversionCountsItsRowsHandsTheSettingsOverAndRestoresTheDataFolder)
{
    // Yes to the confirmation, Yes to creating dest/, and OK to the closing summary.
    TScriptedBoxes Boxes("Yes,Yes,OK");
    Choose(12);
    const QString Dest = World.Path(QStringLiteral("dest/"));
    Form->edtDestDataPath->setText(Dest);
    Form->bbtnConvertClick();
    EXPECT_EQ(Boxes.Texts().last(),
              QStringLiteral(
                  "コンバートが終了しました  \r\n\r\nコンバート件数\r\n着信対応履歴\t1件　\r\n登録名簿\t\t0件　\r\n"
                  "選択項目１\t1件　\r\n選択項目２\t0件　\r\n選択項目３\t0件　\r\nランク\t\t0件　"));
    EXPECT_EQ(SqlRows(Dest + QStringLiteral("RecvHis.DB"), "SELECT SchTel FROM RecvHis"), QStringList{"0311"});
    // The conversion switches the data folder while it works and must restore the world's own
    // folder afterwards.
    EXPECT_EQ(DataPath, World.Data());
    // The progress bar is reset to 0, and focus ends on Cancel.
    EXPECT_EQ(Form->pgbarConvert->value(), 0);
    EXPECT_TRUE(Form->btnCancel->hasFocus());
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("Adapter"), {}), QStringLiteral("5"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("Port"), {}), QStringLiteral("COM4"));
}

TEST_F(TDataConvertPageTest, AVersion6FolderConvertsWithTheOptionChosenAndEndsWithoutARankLine)
{
    const QString Six = World.Path(QStringLiteral("v6data/"));
    const OlderFixture::TDataFolder Folder(6, Six);
    // A reading 21 characters long.
    const QString Reading21(21, u'ｱ');
    Folder.WriteMeibo({{{QStringLiteral("SchTel1"), QStringLiteral("0311")},
                        {QStringLiteral("NameKana"), Reading21},
                        {QStringLiteral("NameKanji"), QStringLiteral("山田")},
                        {QStringLiteral("PrivCorp"), QStringLiteral("0")}}});
    // Written to selection list 1, so the summary counts it under the second list.
    Folder.WriteSelItems(1, {QStringLiteral("見積")});
    TScriptedBoxes Boxes("Yes,Yes,OK");
    Choose(6);
    Form->edtSrcDataPath->setText(Six);
    // The option is chosen before converting; the expected row has the reading copied into
    // CorpKana as well.
    Form->rbNameSetCorpSet->click();
    const QString Dest = World.Path(QStringLiteral("dest6/"));
    Form->edtDestDataPath->setText(Dest);
    // Lets the layout settle before the screenshot.
    QCoreApplication::processEvents();
    SaveScreenshot(*Form, QStringLiteral("DataConvertPageVersion6"));
    Form->bbtnConvertClick();
    EXPECT_EQ(Boxes.Texts().last(),
              QStringLiteral("コンバートが終了しました  \r\n\r\nコンバート件数\r\n着信対応履歴\t0件　\r\n"
                             "登録名簿\t\t1件　\r\n選択項目１\t0件　\r\n選択項目２\t1件　\r\n選択項目３\t0件　"));
    EXPECT_EQ(SqlRows(Dest + QStringLiteral("Meibo.DB"), "SELECT CorpKana, NameKana, NameKanji FROM Meibo"),
              QStringList{Reading21 + u'|' + Reading21 + QStringLiteral("|山田")});
    EXPECT_EQ(DataPath, World.Data());
}

TEST_F(TDataConvertPageTest, ThePageAndTheProgressWindowShowTheirWholeTexts)
{
    Choose(12);
    QCoreApplication::processEvents();
    ExpectLabelsWhole(*Form, QStringLiteral("data-convert page"));
    SaveScreenshot(*Form, QStringLiteral("DataConvertPage"));
    TProgressView View;
    // After SetRange(200, 1, 1) and Step(80), the bar is expected to read 81.
    View.SetRange(200, 1, 1);
    View.ShowCentred();
    View.Step(80);
    EXPECT_EQ(View.pgbarConvert->value(), 81);
    // The progress window has a fixed 349×60 size and no frame.
    EXPECT_EQ(View.size(), QSize(349, 60));
    EXPECT_TRUE(View.windowFlags() & Qt::FramelessWindowHint);
    ExpectLabelsWhole(View, QStringLiteral("progress window"));
    SaveScreenshot(View, QStringLiteral("ProgressView"));
}

} // namespace
