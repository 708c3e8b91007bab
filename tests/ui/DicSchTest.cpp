/*
 * Drives the dictionary search dialog through its three tabs (telephone number, postal code and
 * address) in googletest fixtures that point ProgramPath at a program folder built once per suite,
 * install the dictionary link and route core message boxes to MessageBoxPos. Each test makes a
 * dialog with NewDialog and calls StartSearch with a search kind and a text. It then reads the
 * city and town lists, the prompt label and its colour, and the record that GetResult fills.
 * Scripted boxes record every message shown, so a test can also check that none appeared. Tests
 * that need another library set ProgramPath to a folder of their own before they build the dialog.
 */
#include "directory/dicdialog/DicSch.h"

#include "apps/VxRelvo16/DictionaryLink.h"
#include "directory/Numfind.h"
#include "main/common/MsgBoxPos.h"
#include "main/settings/Settings.h"
#include "platform/msg/CoreMessage.h"
#include "tests/support/DicProgramFolder.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The colour the prompt labels are expected to take for invalid input and for empty results; other
// prompts must keep the palette's normal window text colour.
const QColor Maroon(128, 0, 0);

// The same with a postal-code library whose towns carry readings.
QString KanaProgramFolder(const QTemporaryDir& Dir)
{
    // The library's name is passed to MakeProgramFolder, as the missing-library test does for
    // Areadex.so, and the kana fixture library is then linked in under that name; the returned
    // folder is joined to the file name with no separator added.
    const QString Folder = MakeProgramFolder(Dir, QStringLiteral("Postroll.so"));
    QFile::link(QStringLiteral(VX_FIXTURE_DIR "/dic_kana/Postroll.so"), Folder + QStringLiteral("Postroll.so"));
    return Folder;
}

// Collects one column's text from every top-level row in display order, so a whole list can be
// compared with a QStringList in one expectation; an empty list gives an empty result.
QStringList Rows(const QTreeWidget* List, int Column)
{
    QStringList Texts;
    for (int I = 0; I < List->topLevelItemCount(); ++I)
        Texts << List->topLevelItem(I)->text(Column);
    return Texts;
}

// Reads the label's window-text palette entry, which is where the dialog's maroon warning is
// expected to show.
QColor TextColor(const QLabel* Label)
{
    return Label->palette().color(QPalette::WindowText);
}

// Sends a vertical wheel event straight to the widget at a local point, bypassing the event loop;
// a positive Delta is a step up, 120 being one notch, and the global position is mapped from the
// same point so a handler reading either sees it.
void Wheel(QWidget* Over, QPoint At, int Delta)
{
    QWheelEvent Event(At, Over->mapToGlobal(At), {}, {0, Delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(Over, &Event);
}

class DicSchTest : public ::testing::Test
{
protected:
    // The installed program folder is built once for the whole suite and owned by a static
    // QTemporaryDir, so it lives until TearDownTestSuite resets it.
    static void SetUpTestSuite()
    {
        Installed = std::make_unique<QTemporaryDir>();
        InstalledFolder = MakeProgramFolder(*Installed);
    }
    static void TearDownTestSuite() { Installed.reset(); }

    void SetUp() override
    {
        // Each test starts from the suite's folder; tests that need another library set
        // ProgramPath again before making their dialog.
        ProgramPath = InstalledFolder;
        InstallDictionaryLink();
        // As the program does at start: the identification asks through the message boxes.
        SetCoreMessageBox([](const QString& Text, const QString& Caption, unsigned Flags) {
            return MessageBoxPos(nullptr, Text, Caption, Flags);
        });
    }
    void TearDown() override
    {
        // Clearing the box handler and freeing the number dictionary keep a test that loads it
        // from changing what the next one sees; the exchange-area test asserts that the dictionary
        // starts unloaded and relies on this.
        SetCoreMessageBox({});
        FreeNumberDictionary();
        ProgramPath.clear();
    }

    // A dialog as the openers make it: all three tabs, the earlier-search setting on.
    static std::unique_ptr<TDicSearch> NewDialog()
    {
        auto Dialog = std::make_unique<TDicSearch>();
        // The wheel test passes 5 instead and finds the middle tab skipped, so 7 is the value that
        // shows all three.
        Dialog->SetTabs(7, true);
        return Dialog;
    }

    // Suite-wide storage: Installed owns the temporary directory, and InstalledFolder is the path
    // MakeProgramFolder returned inside it.
    static inline std::unique_ptr<QTemporaryDir> Installed;
    static inline QString InstalledFolder;
};

TEST_F(DicSchTest, APostalCodeOfOneTownIsTakenUnseenAndOneTypedIsLeftToTheUser)
{
    // The scripted boxes record every message; the last expectation checks that this whole test
    // showed none.
    TScriptedBoxes Boxes;
    auto Dialog = NewDialog();
    // Kind 2 is the postal search; the leading postal mark is ignored, and a code naming one town
    // returns 1 without the dialog ever being shown, with the hyphenated code, prefecture, city
    // and town split apart in the result.
    EXPECT_EQ(Dialog->StartSearch(2, QStringLiteral("〒100-0001")), 1);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->ResultKind(), TDicSearch::DicResultPos);
    TDicSearchResult Result;
    Dialog->GetResult(Result);
    EXPECT_EQ(Result.Pos, QStringLiteral("100-0001"));
    EXPECT_EQ(Result.Tdfkn, QStringLiteral("東京都"));
    EXPECT_EQ(Result.Adrs1, QStringLiteral("千代田区"));
    EXPECT_EQ(Result.Adrs2, QStringLiteral("千代田"));
    EXPECT_TRUE(Result.Tel.isEmpty());
    EXPECT_FALSE(Result.Personal);

    // 5100000 names three municipalities, so StartSearch returns 0 and leaves the choice open in
    // the city list.
    auto Several = NewDialog();
    EXPECT_EQ(Several->StartSearch(2, QStringLiteral("5100000")), 0);
    EXPECT_EQ(Rows(Several->lvPosCity, 0),
              QStringList({QStringLiteral("三重県四日市市"), QStringLiteral("三重県三重郡朝日町"),
                           QStringLiteral("三重県三重郡川越町")}));
    // The typed code is written back into the edit with a hyphen after the third digit: 5100000
    // becomes 510-0000.
    EXPECT_EQ(Several->edtPosSch->text(), QStringLiteral("510-0000"));
    // The first city's towns are listed at once: the code names the municipality alone, which is one
    // row under the municipality's reading, taken as the address without a town.
    ASSERT_EQ(Several->lvPosTown->topLevelItemCount(), 1);
    EXPECT_EQ(Rows(Several->lvPosTown, 0), QStringList{QStringLiteral("510-0000")});
    EXPECT_EQ(Rows(Several->lvPosTown, 1), QStringList{QStringLiteral("よ")});
    EXPECT_EQ(Rows(Several->lvPosTown, 2), QStringList{QString()});
    EXPECT_EQ(Several->lblPosSch->text(), QStringLiteral("郵便番号検索結果から住所を選択してください。"));

    // Once the dialog is shown, Enter in the code edit searches again inside the dialog; even a
    // code of one town only fills the lists here, because it was typed rather than passed to
    // StartSearch.
    Several->show();
    Several->edtPosSch->setText(QStringLiteral("100-0001"));
    QTest::keyClick(Several->edtPosSch, Qt::Key_Return);
    EXPECT_TRUE(Several->isVisible());
    EXPECT_FALSE(Several->Decided());
    EXPECT_EQ(Rows(Several->lvPosCity, 0), QStringList({QStringLiteral("東京都千代田区")}));
    EXPECT_EQ(Rows(Several->lvPosTown, 0), QStringList({QStringLiteral("100-0001")}));
    // Enter in the town list takes the row.
    QTest::keyClick(Several->lvPosTown, Qt::Key_Return);
    // Deciding accepts the dialog, so result() becomes QDialog::Accepted.
    EXPECT_TRUE(Several->Decided());
    EXPECT_EQ(Several->result(), QDialog::Accepted);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(DicSchTest, ANumberOfTheOwnDirectoryClosesTheDialogUnseenWithTheEntry)
{
    // SetUp routes the identification's questions through the message boxes, and the script
    // answers any such question with Yes.
    TScriptedBoxes Boxes("Yes");
    TRecvData Data;
    // TRecvData supplies the own directory for this test: record 7 holds the number in hyphenated
    // form, and a kind 0 search for it returns 1 with DicResultCaller as the result kind and the
    // dialog hidden.
    Data.AddEntry(7, QStringLiteral("059-354-8111"), {}, QStringLiteral("四日市商店"));
    auto Dialog = NewDialog();
    EXPECT_EQ(Dialog->StartSearch(0, QStringLiteral("059-354-8111")), 1);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->ResultKind(), TDicSearch::DicResultCaller);
    TCallerRecord Caller;
    // GetResult has an overload taking a TCallerRecord; the record number and kanji name come back
    // from the directory entry.
    Dialog->GetResult(Caller);
    EXPECT_EQ(Caller.RecNo, 7);
    EXPECT_EQ(Caller.NameKanji, QStringLiteral("四日市商店"));
}

TEST_F(DicSchTest, AnUnknownNumberListsItsExchangeAreaWithOrWithoutTheNumberDictionary)
{
    TScriptedBoxes Boxes;
    // The number tab's prompt when no entry matched but an exchange area was found: it asks the
    // user to pick an address from the area results.
    const QString Found =
        QStringLiteral("該当するデータは見つかりませんでした。 局番検索結果から住所を選択してください。");
    // Without the number dictionary the identification answers 102; the area code is searched all the same.
    ASSERT_FALSE(NumberDictionaryLoaded());
    auto Unloaded = NewDialog();
    // The undashed number is written back into the edit in its hyphenated form, 059-354-8111.
    EXPECT_EQ(Unloaded->StartSearch(0, QStringLiteral("0593548111")), 0);
    EXPECT_TRUE(Rows(Unloaded->lvTelCity, 0).contains(QStringLiteral("三重県四日市市")));
    EXPECT_EQ(Unloaded->lblTelSch->text(), Found);
    EXPECT_EQ(Unloaded->edtTelSch->text(), QStringLiteral("059-354-8111"));
    EXPECT_GT(Unloaded->lvTelTown->topLevelItemCount(), 0);

    // Loading from the installed folder returns 0; the second search uses kind 4 and must list
    // exactly the same cities as the unloaded search.
    ASSERT_EQ(LoadNumberDictionary(InstalledFolder, QStringLiteral("Tolvane１６")), 0);
    auto Loaded = NewDialog();
    EXPECT_EQ(Loaded->StartSearch(4, QStringLiteral("059-354-8111")), 0);
    EXPECT_EQ(Loaded->lblTelSch->text(), Found);
    EXPECT_EQ(Rows(Loaded->lvTelCity, 0), Rows(Unloaded->lvTelCity, 0));

    // The chosen town comes back with the number and its place.
    Loaded->lvTelCity->topLevelItem(0)->setSelected(true);
    // Only a city row is selected, not a town, yet deciding still returns a non-empty town part
    // along with the number, prefecture and city.
    Loaded->show();
    Loaded->btnDecision->click();
    ASSERT_TRUE(Loaded->Decided());
    TDicSearchResult Result;
    Loaded->GetResult(Result);
    EXPECT_EQ(Result.Tel, QStringLiteral("059-354-8111"));
    EXPECT_EQ(Result.Tdfkn, QStringLiteral("三重県"));
    EXPECT_EQ(Result.Adrs1, QStringLiteral("四日市市"));
    EXPECT_FALSE(Result.Adrs2.isEmpty());

    auto Unknown = NewDialog();
    // A 0120 number has no exchange area here: StartSearch returns 9, the prompt turns maroon and
    // the city list stays empty.
    EXPECT_EQ(Unknown->StartSearch(0, QStringLiteral("0120123456")), 9);
    EXPECT_EQ(Unknown->lblTelSch->text(), QStringLiteral("該当する局番は見つかりませんでした。"));
    EXPECT_EQ(TextColor(Unknown->lblTelSch), Maroon);
    EXPECT_EQ(Unknown->lvTelCity->topLevelItemCount(), 0);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(DicSchTest, InvalidNumbersAreToldInThePromptInMaroon)
{
    TScriptedBoxes Boxes;
    auto Dialog = NewDialog();
    EXPECT_EQ(Dialog->StartSearch(0, QStringLiteral("-")), 0); // no digit: nothing is searched
    Dialog->show();
    // The colour is read after show, so it is the palette the visible dialog uses; non-warning
    // prompts must come back to it.
    const QColor Normal = TextColor(Dialog->lblTelSch);
    // Each case types into the number edit, clicks search and expects a prompt text and whether it
    // is maroon; all cases run in order on one dialog, so the blank case after a warning also
    // proves that the colour is reset.
    const struct
    {
        QString Typed;
        QString Prompt;
        bool Warning;
    } Cases[] = {
        {QStringLiteral("-"), QStringLiteral("ハイフンのみは無効です。"), true},
        {QStringLiteral("03a"), QStringLiteral("数字とハイフン以外は無効です。"), true},
        {QStringLiteral("  "), QStringLiteral("検索する電話番号を入力してください。"), false},
        {QStringLiteral("0120-"), QStringLiteral("入力した局番に誤りがあります。"), true},
    };
    for (const auto& Case : Cases) {
        Dialog->edtTelSch->setText(Case.Typed);
        Dialog->bbtnTelSch->click();
        EXPECT_EQ(Dialog->lblTelSch->text(), Case.Prompt) << Case.Typed.toStdString();
        EXPECT_EQ(TextColor(Dialog->lblTelSch), Case.Warning ? Maroon : Normal) << Case.Typed.toStdString();
    }
    // Index 1 is the postal tab; its edit checks characters the same way, and a well-formed code
    // that matches no address gives the not-found prompt in maroon while the dialog stays open.
    Dialog->pgctlDicType->setCurrentIndex(1);
    Dialog->edtPosSch->setText(QStringLiteral("1a0"));
    QTest::keyClick(Dialog->edtPosSch, Qt::Key_Return);
    EXPECT_EQ(Dialog->lblPosSch->text(), QStringLiteral("数字とハイフン以外は無効です。"));
    Dialog->edtPosSch->setText(QStringLiteral("9999999"));
    QTest::keyClick(Dialog->edtPosSch, Qt::Key_Return);
    EXPECT_EQ(Dialog->lblPosSch->text(), QStringLiteral("該当する住所は見つかりませんでした。"));
    EXPECT_EQ(TextColor(Dialog->lblPosSch), Maroon);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(DicSchTest, TheKanaFilterKeepsTheTownsOfItsColumnAndMarksEachInitialOnce)
{
    TScriptedBoxes Boxes;
    QTemporaryDir Dir;
    // The kana fixture library gives its towns readings, which the initial column and the kana
    // filter need.
    ProgramPath = KanaProgramFolder(Dir);
    auto Dialog = NewDialog();
    // The postal code 1000001 is used with this library, and StartSearch returns 0 because several
    // towns are listed.
    ASSERT_EQ(Dialog->StartSearch(2, QStringLiteral("1000001")), 0);
    QTreeWidget* Towns = Dialog->lvPosTown;
    // The town without reading and name is left out; each run of one initial shows it on its first row.
    EXPECT_EQ(Rows(Towns, 2),
              QStringList({QStringLiteral("青葉"), QStringLiteral("旭"), QStringLiteral("河原"), QStringLiteral("若葉"),
                           QStringLiteral("小野"), QStringLiteral("馬場"), QStringLiteral("六本木")}));
    // Column 1 shows the initial only on the first row of each run: 旭 follows 青葉 under the same
    // initial, so its cell is empty.
    EXPECT_EQ(Rows(Towns, 1), QStringList({QStringLiteral("あ"), QString(), QStringLiteral("か"), QStringLiteral("わ"),
                                           QStringLiteral("を"), QStringLiteral("ん"), QStringLiteral("ろ")}));
    // Column 0 holds each town's hyphenated postal code.
    EXPECT_EQ(Rows(Towns, 0).front(), QStringLiteral("100-0001"));

    // Expected rows for filter items 1 to 10; index 0 is never read, because item 0 shows every
    // town. Items 1 and 4 to 9 keep nothing, and 小野 and 馬場, marked を and ん, are kept by none of
    // the ten items.
    const QStringList Expected[] = {
        {},
        {QStringLiteral("青葉"), QStringLiteral("旭")},
        {QStringLiteral("河原")},
        {},
        {},
        {},
        {},
        {},
        {},
        {QStringLiteral("六本木")},
        {QStringLiteral("若葉")},
    };
    for (int Item = 1; Item <= 10; ++Item) {
        Dialog->cbxPosViewKana->setCurrentIndex(Item);
        EXPECT_EQ(Rows(Towns, 2), Expected[Item]) << Dialog->cbxPosViewKana->currentText().toStdString();
        // An empty filtered list also switches the prompt to the not-found text.
        if (Expected[Item].isEmpty()) {
            EXPECT_EQ(Dialog->lblPosSch->text(), QStringLiteral("該当する住所は見つかりませんでした。"));
        }
    }
    // Going back to item 0 restores all seven towns and the choose-an-address prompt.
    Dialog->cbxPosViewKana->setCurrentIndex(0);
    EXPECT_EQ(Towns->topLevelItemCount(), 7);
    EXPECT_EQ(Dialog->lblPosSch->text(), QStringLiteral("郵便番号検索結果から住所を選択してください。"));

    // Choosing the same city again leaves the town list and its chosen row alone.
    Towns->setCurrentItem(Towns->topLevelItem(3));
    Dialog->lvPosCity->clearSelection();
    Dialog->lvPosCity->topLevelItem(0)->setSelected(true);
    // The current town row must still be the fourth one after the city is selected again.
    EXPECT_EQ(Towns->currentItem(), Towns->topLevelItem(3));

    // The large-office view adds its column and takes the office into the result.
    Dialog->show();
    // The office view needs the dialog shown for the click; it adds a fourth column headed with
    // the office name, narrows the town column to 170 and turns the chosen view's radio text blue
    // while the other keeps its colour.
    Dialog->rbPosViewOhguchi->click();
    ASSERT_EQ(Towns->columnCount(), 4);
    EXPECT_EQ(Towns->headerItem()->text(3), QStringLiteral("大口事業所等名"));
    EXPECT_EQ(Towns->columnWidth(2), 170);
    EXPECT_EQ(Rows(Towns, 3), QStringList({QStringLiteral("宮内庁")}));
    EXPECT_EQ(Dialog->rbPosViewOhguchi->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_NE(Dialog->rbPosViewTown->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // With the office row current, deciding returns the office name and its half-width kana
    // reading, together with the office's own postal code 100-8111 rather than the searched
    // 100-0001.
    Dialog->btnDecision->click();
    TDicSearchResult Result;
    Dialog->GetResult(Result);
    EXPECT_EQ(Result.NameKanji, QStringLiteral("宮内庁"));
    EXPECT_EQ(Result.NameKana, QStringLiteral("ｸﾅｲﾁﾖｳ"));
    EXPECT_EQ(Result.Pos, QStringLiteral("100-8111"));
    EXPECT_EQ(Result.Adrs1, QStringLiteral("千代田区"));
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(DicSchTest, TheTownViewDropsTheOfficeColumnAgain)
{
    TScriptedBoxes Boxes;
    QTemporaryDir Dir;
    ProgramPath = KanaProgramFolder(Dir);
    auto Dialog = NewDialog();
    ASSERT_EQ(Dialog->StartSearch(2, QStringLiteral("1000001")), 0);
    // Switching to the office view and back must remove the fourth column again, leaving three.
    Dialog->rbPosViewOhguchi->click();
    Dialog->rbPosViewTown->click();
    EXPECT_EQ(Dialog->lvPosTown->columnCount(), 3);
    // Every tab's town list has the same three columns, the kana initial's narrower than its header
    // would make it.
    for (QTreeWidget* Towns : {Dialog->lvTelTown, Dialog->lvPosTown, Dialog->lvAdrsTown})
        EXPECT_EQ((QList<int>{Towns->columnWidth(0), Towns->columnWidth(1), Towns->columnWidth(2)}),
                  (QList<int>{60, 30, 350}))
            << Towns->objectName().toStdString();
    // The town view lists all seven towns again, and its own radio button is now the blue one.
    EXPECT_EQ(Dialog->lvPosTown->topLevelItemCount(), 7);
    EXPECT_EQ(Dialog->rbPosViewTown->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST_F(DicSchTest, DecidingWithoutTownsDoesNothing)
{
    TScriptedBoxes Boxes;
    auto Dialog = NewDialog();
    // An empty search text returns 0 and leaves no town rows to take.
    EXPECT_EQ(Dialog->StartSearch(2, QString()), 0);
    Dialog->show();
    // With no town row, neither the decide button nor a double click on the list's empty area
    // decides, and the dialog stays visible.
    Dialog->btnDecision->click();
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->Decided());
    // The double click lands at the viewport's centre, where no row exists.
    QTest::mouseDClick(Dialog->lvPosTown->viewport(), Qt::LeftButton);
    EXPECT_FALSE(Dialog->Decided());
    Dialog->btnCancel->click();
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Dialog->Decided());
}

TEST_F(DicSchTest, TheWheelOverTheTabHeadersStepsRoundAndTheTabSetsKindAndHelp)
{
    auto Dialog = NewDialog();
    Dialog->show();
    QTabBar* Bar = Dialog->pgctlDicType->tabBar();
    // The dialog keeps its help context in a dynamic property that each tab sets: 47, 48 and 49
    // for tabs 0, 1 and 2.
    const auto Help = [&] { return Dialog->property("HelpContext").toInt(); };
    EXPECT_EQ(Dialog->pgctlDicType->currentIndex(), 0);
    EXPECT_EQ(Help(), 47);
    // A step up over the first tab wraps round to the last one, which also switches the result
    // kind to addresses; steps down go forward, so from the last tab one step down reaches 0 and
    // the next reaches 1.
    Wheel(Bar, Bar->tabRect(0).center(), 120);
    EXPECT_EQ(Dialog->pgctlDicType->currentIndex(), 2);
    EXPECT_EQ(Dialog->ResultKind(), TDicSearch::DicResultAdrs);
    EXPECT_EQ(Help(), 49);
    Wheel(Bar, Bar->tabRect(2).center(), -120);
    EXPECT_EQ(Dialog->pgctlDicType->currentIndex(), 0);
    Wheel(Bar, Bar->tabRect(0).center(), -120);
    EXPECT_EQ(Dialog->pgctlDicType->currentIndex(), 1);
    EXPECT_EQ(Dialog->ResultKind(), TDicSearch::DicResultPos);
    EXPECT_EQ(Help(), 48);
    // Elsewhere the wheel belongs to the controls.
    Wheel(Dialog->lvPosTown->viewport(), {20, 20}, -120);
    EXPECT_EQ(Dialog->pgctlDicType->currentIndex(), 1);

    // Hidden tabs are passed over.
    auto Two = std::make_unique<TDicSearch>();
    // This dialog is built without NewDialog so that SetTabs can hide the middle tab; from tab 0 a
    // step down lands on 2 and from 2 on 0, never on 1.
    Two->SetTabs(5, true);
    Two->show();
    QTabBar* TwoBar = Two->pgctlDicType->tabBar();
    Wheel(TwoBar, TwoBar->tabRect(0).center(), -120);
    EXPECT_EQ(Two->pgctlDicType->currentIndex(), 2);
    Wheel(TwoBar, TwoBar->tabRect(2).center(), -120);
    EXPECT_EQ(Two->pgctlDicType->currentIndex(), 0);
}

TEST_F(DicSchTest, EnterWalksFromTheCityToTheTownsAndTheViewToTheKanaFilter)
{
    TScriptedBoxes Boxes;
    auto Dialog = NewDialog();
    ASSERT_EQ(Dialog->StartSearch(3, QStringLiteral("東京都千代田区")), 0);
    Dialog->show();
    // Focus moves only inside the active window, so the dialog is made active first; after an
    // address search the city list holds focus.
    QApplication::setActiveWindow(Dialog.get());
    EXPECT_EQ(QApplication::focusWidget(), Dialog->lvAdrsCity);
    // Enter walks forward: from the city list to the town list, and from the view radio button to
    // the kana filter. Enter in the filter moves focus elsewhere without deciding.
    QTest::keyClick(Dialog->lvAdrsCity, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Dialog->lvAdrsTown);
    Dialog->rbAdrsViewTown->setFocus();
    QTest::keyClick(Dialog->rbAdrsViewTown, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Dialog->cbxAdrsViewKana);
    QTest::keyClick(Dialog->cbxAdrsViewKana, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), Dialog->cbxAdrsViewKana);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->Decided());

    // Enter on the search button searches; on "決定(&D)" it decides.
    Dialog->edtAdrsSch->setText(QStringLiteral("架空県架空市"));
    Dialog->bbtnAdrsSch->setFocus();
    // A made-up address gives the not-found prompt, and the dialog is still undecided.
    QTest::keyClick(Dialog->bbtnAdrsSch, Qt::Key_Return);
    EXPECT_EQ(Dialog->lblAdrsSch->text(), QStringLiteral("該当する住所は見つかりませんでした。"));
    EXPECT_FALSE(Dialog->Decided());
    // The search is run again so the town list is filled for the click below.
    ASSERT_EQ(Dialog->StartSearch(3, QStringLiteral("東京都千代田区")), 0);

    // A click into a town list that lost its selection takes the focused row again.
    Dialog->lvAdrsTown->clearSelection();
    // The click point (5, 200) is in the viewport whether or not a row lies under it; afterwards
    // exactly one item must be selected.
    QTest::mouseClick(Dialog->lvAdrsTown->viewport(), Qt::LeftButton, {}, QPoint(5, 200));
    EXPECT_EQ(Dialog->lvAdrsTown->selectedItems().size(), 1);
    Dialog->btnDecision->setFocus();
    // Enter on the focused decide button decides, unlike Enter on the search button above.
    QTest::keyClick(Dialog->btnDecision, Qt::Key_Return);
    EXPECT_TRUE(Dialog->Decided());
}

TEST_F(DicSchTest, AnAddressIsSearchedAsTyped)
{
    TScriptedBoxes Boxes;
    auto Dialog = NewDialog();
    // One city with one town is taken at once; more are left to the user.
    EXPECT_EQ(NewDialog()->StartSearch(3, QStringLiteral("三重県四日市市")), 1);
    EXPECT_EQ(Dialog->StartSearch(3, QStringLiteral("東京都千代田区")), 0);
    EXPECT_EQ(Dialog->pgctlDicType->currentIndex(), 2);
    EXPECT_EQ(Dialog->ResultKind(), TDicSearch::DicResultAdrs);
    EXPECT_EQ(Rows(Dialog->lvAdrsCity, 0), QStringList({QStringLiteral("東京都千代田区")}));
    EXPECT_EQ(Dialog->lblAdrsSch->text(), QStringLiteral("住所検索結果から住所を選択してください。"));
    EXPECT_EQ(Rows(Dialog->lvAdrsTown, 2),
              QStringList({QStringLiteral("千代田"), QStringLiteral("皇居外苑"), QStringLiteral("大手町")}));
    Dialog->lvAdrsTown->setCurrentItem(Dialog->lvAdrsTown->topLevelItem(2));
    // The third row is made current before show, and then clicked and double-clicked at its
    // centre; the double click decides, and its town and postal code come back in the result.
    Dialog->show();
    const QPoint Third = Dialog->lvAdrsTown->visualItemRect(Dialog->lvAdrsTown->topLevelItem(2)).center();
    QTest::mouseClick(Dialog->lvAdrsTown->viewport(), Qt::LeftButton, {}, Third);
    QTest::mouseDClick(Dialog->lvAdrsTown->viewport(), Qt::LeftButton, {}, Third);
    ASSERT_TRUE(Dialog->Decided());
    TDicSearchResult Result;
    Dialog->GetResult(Result);
    EXPECT_EQ(Result.Adrs2, QStringLiteral("大手町"));
    EXPECT_EQ(Result.Pos, QStringLiteral("100-0004"));

    Dialog = NewDialog();
    ASSERT_EQ(Dialog->StartSearch(3, QStringLiteral("東京都千代田区")), 0);
    Dialog->show();
    // A blank address text asks for input, the address tab's form of the prompt seen on the number
    // tab.
    Dialog->edtAdrsSch->setText(QStringLiteral("  "));
    QTest::keyClick(Dialog->edtAdrsSch, Qt::Key_Return);
    EXPECT_EQ(Dialog->lblAdrsSch->text(), QStringLiteral("検索する住所を入力してください。"));
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(DicSchTest, AMissingLibraryIsReportedAndTheOtherTabsStillWork)
{
    TScriptedBoxes Boxes;
    QTemporaryDir Dir;
    // Areadex.so is named to MakeProgramFolder, and the number search then fails with exactly one
    // box naming the library, under the same caption the number dictionary is loaded with;
    // StartSearch returns 9 and the city list is empty.
    ProgramPath = MakeProgramFolder(Dir, QStringLiteral("Areadex.so"));
    auto Dialog = NewDialog();
    EXPECT_EQ(Dialog->StartSearch(0, QStringLiteral("0593548111")), 9);
    ASSERT_EQ(Boxes.Boxes().size(), 1);
    const QJsonObject Box = Boxes.Boxes().front();
    EXPECT_EQ(Box.value(QStringLiteral("text")).toString(),
              QStringLiteral("Areadex.so LoadLibrary Error\r\nDLLのロードに失敗しました"));
    EXPECT_EQ(Box.value(QStringLiteral("caption")).toString(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Dialog->lvTelCity->topLevelItemCount(), 0);

    // The postal tab does not need that library: on the same dialog, the three-municipality search
    // still works.
    EXPECT_EQ(Dialog->StartSearch(2, QStringLiteral("5100000")), 0);
    EXPECT_EQ(Dialog->lvPosCity->topLevelItemCount(), 3);

    // The library is tried again by the next search, here from the showing dialog.
    Dialog->show();
    // Going back to the number tab and clicking search tries the load again and shows a second box
    // without closing the dialog.
    Dialog->pgctlDicType->setCurrentIndex(0);
    Dialog->bbtnTelSch->click();
    EXPECT_EQ(Boxes.Boxes().size(), 2);
    EXPECT_TRUE(Dialog->isVisible());
}

// With VX_SCREENSHOT_DIR set, each tab is saved with the results of a search.
TEST_F(DicSchTest, Screenshots)
{
    TScriptedBoxes Boxes;
    auto Dialog = NewDialog();
    // One search per tab fills all three tabs, so each screenshot shows results; kinds 0, 2 and 3
    // are the number, postal and address searches.
    ASSERT_EQ(Dialog->StartSearch(0, QStringLiteral("0593548111")), 0);
    ASSERT_EQ(Dialog->StartSearch(2, QStringLiteral("100")), 0);
    ASSERT_EQ(Dialog->StartSearch(3, QStringLiteral("東京都千代田区")), 0);
    Dialog->show();
    // Before each tab's picture is saved, ExpectLabelsWhole checks that the tab's labels fit.
    for (int Tab = 0; Tab < 3; ++Tab) {
        Dialog->pgctlDicType->setCurrentIndex(Tab);
        ExpectLabelsWhole(*Dialog, QStringLiteral("tab %1").arg(Tab));
        SaveScreenshot(*Dialog, QStringLiteral("DicSch-%1").arg(Tab));
    }
    Dialog->pgctlDicType->setCurrentIndex(1);
    // In the office view, code 100 lists two offices, both named in the expectation.
    Dialog->rbPosViewOhguchi->click();
    EXPECT_EQ(Rows(Dialog->lvPosTown, 3), QStringList({QStringLiteral("宮内庁"), QStringLiteral("大手町事務所")}));
    SaveScreenshot(*Dialog, QStringLiteral("DicSch-offices"));
}

} // namespace
