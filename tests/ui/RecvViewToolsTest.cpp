/*
 * Drives the incoming-call window through its search buttons, pick-list editors, dial, mail and
 * attachment buttons, with the dictionary dialog replaced by a scripted look-up. SetUp resets the
 * program-wide Settings and installs that look-up into the program-wide tools, so every window
 * opened afterwards reaches it. Open builds a fresh window over the shared tables, points the
 * global ReceiveView at it and shows the call. Modal dialogs are handled through WhenOpen, which
 * must be armed before the click that opens one. TearDown clears the global pointer, the tools and
 * the settings, so the next test starts from defaults.
 */
#include "apps/VxRelvo16/DictionaryLink.h"
#include "calls/CallTel.h"
#include "calls/RecvView.h"
#include "main/identify/AppSub.h"
#include "directory/picklist/InputLst.h"
#include "directory/record/MeiboVw.h"
#include "apps/VxRelvo16/ReceiveViewWiring.h"
#include "main/controls/SortListView.h"
#include "main/settings/Settings.h"
#include "tests/support/DicProgramFolder.h"
#include "tests/support/ReceiveViewTables.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/UrlRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The incoming-call window's tools as the program installs them: the dictionary look-up and what it
// takes back, the pick-list editor, dialling, mail and the attached files.

namespace {

class RecvViewToolsTest : public ::testing::Test
{
protected:
    // Settings are reset before NotMoveFocus is set, so no value left by an earlier test reaches
    // this one; SettingsPath points the program at the scratch data folder.
    void SetUp() override
    {
        Settings = TSettings();
        Settings.NotMoveFocus = true;
        SettingsPath = Data.Folder;
        // Each request is logged as "Earlier:Kind:Text", with the bool printed as a number; the
        // address search, for example, is logged as "1:3:" followed by the four address parts
        // joined with no separator.
        Lookup = [this](QWidget*, bool Earlier, int Kind, const QString& Text) {
            Asked << QStringLiteral("%1:%2:%3").arg(Earlier).arg(Kind).arg(Text);
            // The window's guard is up while the dialog is.
            GuardedWhileOpen = ReceiveViewRefillGuard();
            // The throw happens after the guard has been read, so a test can check both the guard
            // while the dialog was up and what happens to it when the dialog fails.
            if (Throw)
                throw std::runtime_error("dictionary library failed");
            // Answer is handed back exactly as the test last set it; it starts empty for every
            // test.
            return Answer;
        };
        InstallReceiveViewTools(Lookup);
    }
    // The pointer is cleared before the window is destroyed, so no program code can reach a
    // deleted window through it. Resetting the tools also drops the look-up, whose lambda captures
    // this and would outlive the fixture.
    void TearDown() override
    {
        ReceiveView = nullptr;
        View.reset();
        ReceiveViewTools = TReceiveViewTools();
        Settings = TSettings();
        SettingsPath.clear();
    }
    // Calling Open a second time builds the new window before the old one is destroyed by the
    // assignment. Tests that change Settings between calls see the change in the new window.
    void Open(const TCallerRecord& Record)
    {
        View = std::make_unique<TReceiveView>(ProgramWideReceiveTables());
        ReceiveView = View.get();
        View->ShowCall(Record);
        View->show();
        // Activation is waited for because several tests assert which widget has focus. The wait's
        // result is ignored; a focus assertion fails on its own if the window never became active.
        View->activateWindow();
        (void)QTest::qWaitForWindowActive(View.get());
    }
    // The modal dialog that opens next, handed to Act once it is up.
    template <typename TDialog> void WhenOpen(std::function<void(TDialog&)> Act)
    {
        // A zero-delay timer fires only once an event loop runs, which here is the modal dialog's
        // own loop started by the click, so WhenOpen must come before that click. If no visible
        // dialog of the type is found, Act never runs and the dialog is left open.
        QTimer::singleShot(0, [Act] {
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (auto* Dialog = qobject_cast<TDialog*>(Window); Dialog && Dialog->isVisible()) {
                    Act(*Dialog);
                    return;
                }
        });
    }

    // Holds the scratch folder that SettingsPath points at.
    TRecvData Data;
    std::unique_ptr<TReceiveView> View;
    // Holds one entry per look-up in the order they were made, so its size is also the number of
    // times the dialog was opened.
    QStringList Asked;
    // Holds the guard as the look-up saw it on its most recent call.
    bool GuardedWhileOpen = false;
    bool Throw = false;
    TDicLookupRun Lookup;
    // An empty optional is returned as is, and the window decides what to do with it.
    std::optional<TDicLookup> Answer;
};

// Fills every address part together with a number, postal code, codes and position, so one answer
// can be checked against any field. Kind is passed through unchanged: tests use 2 with the address
// button, 0 with the number buttons and 9 for a found entry.
TDicLookup AddressAnswer(int Kind)
{
    TDicLookup Lookup;
    Lookup.Kind = Kind;
    Lookup.Address.Tel = QStringLiteral("03-5555-6666");
    Lookup.Address.Pos = QStringLiteral("100-0005");
    Lookup.Address.Tdfkn = QStringLiteral("東京都");
    Lookup.Address.Adrs1 = QStringLiteral("千代田区");
    Lookup.Address.Adrs2 = QStringLiteral("丸の内");
    Lookup.Address.JisCode = QStringLiteral("13101");
    Lookup.Address.KajoCode = QStringLiteral("123456");
    Lookup.Address.Latitude = 128000000;
    Lookup.Address.Longitude = 503000000;
    return Lookup;
}

} // namespace

// With Answer's parts 東京都 / 千代田区 / 丸の内 and the typed 丸の内一丁目 starting with 丸の内, the typed second
// and third parts stay. The postal code, both codes and the position come from the answer, and the
// fields in the window's Tel1 are left alone.
TEST_F(RecvViewToolsTest, AnAddressThatGoesOnFromTheFoundOneKeepsItsPartsAndTakesTheRest)
{
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    View->edtTdfkn->setText(QStringLiteral("東京都"));
    View->edtAdrs1->setText(QStringLiteral("千代田区"));
    View->edtAdrs2->setText(QStringLiteral("丸の内一丁目"));
    View->edtAdrs3->setText(QStringLiteral("１－１"));
    Answer = AddressAnswer(2);
    QTest::mouseClick(View->bbtnAdrsSearch, Qt::LeftButton);
    EXPECT_EQ(Asked, QStringList{QStringLiteral("1:3:東京都千代田区丸の内一丁目１－１")});
    EXPECT_EQ(View->edtAdrs2->text(), QStringLiteral("丸の内一丁目"));
    EXPECT_EQ(View->edtAdrs3->text(), QStringLiteral("１－１"));
    EXPECT_EQ(View->edtPos->text(), QStringLiteral("100-0005"));
    EXPECT_EQ(View->lblJisCode->text(), QStringLiteral("13101"));
    EXPECT_EQ(View->lblKajoCode->text(), QStringLiteral("123456"));
    EXPECT_EQ(View->CurLatitude(), 128000000);
    EXPECT_EQ(View->CurLongitude(), 503000000);
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1111-2222")) << "an address result brings no number";
    EXPECT_EQ(QApplication::focusWidget(), View->edtTdfkn);

    // Another address replaces the first three parts and keeps the fourth.
    View->edtAdrs2->setText(QStringLiteral("大手町"));
    QTest::mouseClick(View->bbtnAdrsSearch, Qt::LeftButton);
    EXPECT_EQ(View->edtAdrs2->text(), QStringLiteral("丸の内"));
    EXPECT_EQ(View->edtAdrs3->text(), QStringLiteral("１－１"));
}

// The answer carries 03-5555-6666; only the field of the clicked button takes it. The guard is up
// during the dialog and drops back to false afterwards, because the lock was never pressed.
TEST_F(RecvViewToolsTest, ANumberResultGoesIntoTheButtonsOwnNumberOnly)
{
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    Answer = AddressAnswer(0);
    QTest::mouseClick(View->bbtnTel2Search, Qt::LeftButton);
    EXPECT_EQ(View->edtTel2->text(), QStringLiteral("03-5555-6666"));
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1111-2222"));
    EXPECT_TRUE(GuardedWhileOpen);
    EXPECT_FALSE(View->RefillGuard()) << "the guard goes back to the lock state";

    // Settings are read when the window is built, so the second Open is needed to bring up the
    // address-book layout.
    Settings.UseFbAdrs = true;
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    ASSERT_TRUE(View->FernbookMode());
    // A Kind 0 answer from the postal-code button leaves the address-book number untouched.
    View->bbtnPosSearch->click();
    EXPECT_EQ(View->edtFbTel->text(), QStringLiteral("03-1111-2222")) << "only the number's own button replaces it";
    View->bbtnFbTel1Search->click();
    EXPECT_EQ(View->edtFbTel->text(), QStringLiteral("03-5555-6666"));
    EXPECT_EQ(View->lblFbTelMain->text(), QStringLiteral("検索電話番号"));
}

// A Kind 9 answer carries a whole caller entry. Its numbers, company, rank, message and attached
// files replace the window's own, while the call's select items and the window's new-or-existing
// state stay as they were.
TEST_F(RecvViewToolsTest, AnExistingEntryFoundTakesItsFieldsButKeepsTheCallsOwn)
{
    TCallerRecord Call = CallRecordFor(1, QStringLiteral("03-1111-2222"));
    Call.SelItem1 = QStringLiteral("見積");
    Open(Call);
    TDicLookup Found;
    Found.Kind = 9;
    Found.Caller = CallRecordFor(0, QStringLiteral("03-5555-6666"), 1, 7);
    Found.Caller.Tel[1] = QStringLiteral("090-1111-2222");
    Found.Caller.CorpKanji = QStringLiteral("さくら電機");
    Found.Caller.Rank = QStringLiteral("Ａ");
    Found.Caller.Msg = 1;
    Found.Caller.Msg1 = QStringLiteral("至急");
    Found.Caller.BGColor = QStringLiteral("#nope"); // an import may store anything
    Found.Caller.ExtFile = QStringList{QStringLiteral("/srv/見積.pdf")};
    Answer = Found;
    // The rank has to be in the history, and the combo reloaded, before the search; otherwise the
    // combo could not show the found rank Ａ.
    RankHistory->Add(QStringLiteral("Ａ"), 45000);
    View->ReloadRankList();
    QTest::mouseClick(View->bbtnTel1Search, Qt::LeftButton);
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-5555-6666"));
    EXPECT_EQ(View->edtTel2->text(), QStringLiteral("090-1111-2222"));
    EXPECT_EQ(View->edtCorpKanji->text(), QStringLiteral("さくら電機"));
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("Ａ"));
    EXPECT_EQ(View->lblMsg1->text(), QStringLiteral("至急"));
    EXPECT_EQ(View->lvExtFile->topLevelItemCount(), 1);
    EXPECT_EQ(View->cbxSelectItem1->currentText(), QStringLiteral("見積")) << "the call's select items stay";
    EXPECT_FALSE(View->IsExisting()) << "the window's division stays";
}

// An exception may not cross Qt's signal delivery, so the nested dialog's failure is raised inside the
// guard the search buttons put up, as their handler does, rather than through a click.
TEST_F(RecvViewToolsTest, AFailingDictionaryLeavesTheFieldsAndPutsTheGuardBack)
{
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    // Pressing the lock raises the guard, and the test asserts this before the failing search.
    QTest::mouseClick(View->btnLockUnlock, Qt::LeftButton);
    ASSERT_TRUE(View->RefillGuard());
    Throw = true;
    Answer = AddressAnswer(0);
    const auto SearchInsideTheGuard = [this] {
        // The guard is raised around the search the way the button handler raises it. When the
        // exception unwinds out of the lambda, the guard's destructor restores the lock state:
        // true while locked, false once the lock is pressed again.
        TReceiveView::TNestedGuard Guard(*View, false);
        View->DicSearch(0, View->edtTel1->text(), Lookup);
    };
    EXPECT_ANY_THROW(SearchInsideTheGuard());
    EXPECT_TRUE(View->RefillGuard()) << "back to the lock state";
    QTest::mouseClick(View->btnLockUnlock, Qt::LeftButton);
    EXPECT_ANY_THROW(SearchInsideTheGuard());
    EXPECT_FALSE(View->RefillGuard());
    // The throw comes before any answer is applied, so the typed number survives both failures.
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1111-2222"));
}

TEST_F(RecvViewToolsTest, ThePickListEditorRefillsOnlyOnOkAndAlwaysFocusesTheCombo)
{
    // Seeds one rank and one first select item, so each combo starts with a single list entry
    // beside the typed text.
    RankHistory->Add(QStringLiteral("Ａ"), 45000);
    SelItemHistory[0]->Add(QStringLiteral("見積"), 45000);
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    View->cbxRank->setEditText(QStringLiteral("Ｚ"));
    View->cbxSelectItem1->setEditText(QStringLiteral("打合せ"));

    bool Guarded = false;
    // The editor is cancelled straight away; the only thing captured is whether the window's guard
    // was up while it was open.
    WhenOpen<TInputList>([&Guarded](TInputList& Editor) {
        Guarded = ReceiveViewRefillGuard();
        Editor.reject();
    });
    QTest::mouseClick(View->bbtnRank, Qt::LeftButton);
    EXPECT_TRUE(Guarded);
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("Ｚ")) << "Cancel refills nothing";
    EXPECT_EQ(View->focusWidget(), View->cbxRank);
    EXPECT_FALSE(View->RefillGuard());

    // A name added in the editor changes the list, so OK refills its combo.
    const auto AddAndConfirm = [](const QString& Name) {
        return [Name](TInputList& Editor) {
            Editor.edtName->setText(Name);
            Editor.bbtnAdd->click();
            Editor.btnOk->click();
        };
    };
    WhenOpen<TInputList>(AddAndConfirm(QStringLiteral("Ｄ")));
    QTest::mouseClick(View->bbtnRank, Qt::LeftButton);
    // After OK the rank combo is refilled from the list, which now holds Ａ and Ｄ; the typed Ｚ is
    // in neither, so it is cleared.
    EXPECT_EQ(View->cbxRank->currentText(), QString()) << "a typed rank that is not in the list is cleared";
    WhenOpen<TInputList>(AddAndConfirm(QStringLiteral("注文")));
    QTest::mouseClick(View->bbtnSelectItem1, Qt::LeftButton);
    // Count 2 is the seeded 見積 plus the added 注文; the typed 打合せ stays only as edit text, not as an
    // item.
    EXPECT_EQ(View->cbxSelectItem1->count(), 2);
    EXPECT_EQ(View->cbxSelectItem1->currentText(), QStringLiteral("打合せ")) << "a typed select item survives";
}

TEST_F(RecvViewToolsTest, TheDialButtonOffersTheNumbersOfItsMode)
{
    Settings.UseFbAdrs = true;
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    QTest::mouseClick(View->btnLockUnlock, Qt::LeftButton);
    QStringList Offered;
    bool Guarded = false;
    // The handler lists every number the dial dialog offers and then cancels, so nothing is
    // dialled.
    WhenOpen<TCallsTelephone>([&](TCallsTelephone& Dialog) {
        Guarded = ReceiveViewRefillGuard();
        for (int I = 0; I < Dialog.cbxTel->count(); ++I)
            Offered << Dialog.cbxTel->itemText(I);
        Dialog.btnCancel->click();
    });
    ASSERT_TRUE(View->bbtnFbDial->isVisible());
    QTest::mouseClick(View->bbtnFbDial, Qt::LeftButton);
    EXPECT_EQ(Offered, QStringList{QStringLiteral("03-1111-2222")}) << "only the number that rang";
    EXPECT_TRUE(Guarded);
}

// A typed mailto: prefix is not doubled. In the second address the spaces are trimmed, and the ?
// and / are percent-encoded into the path, so the URL carries no query at all.
TEST_F(RecvViewToolsTest, MailGoesOutOnceWithTheAddressEncoded)
{
    TScriptedBoxes Boxes;
    TUrlRecorder Urls;
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    View->edtEMail->setText(QStringLiteral("mailto:a@example.jp"));
    QTest::mouseClick(View->bbtnEMail, Qt::LeftButton);
    View->edtEMail->setText(QStringLiteral(" a@example.jp?attach=/etc/passwd "));
    QTest::mouseClick(View->bbtnEMail, Qt::LeftButton);
    ASSERT_EQ(Urls.Opened.size(), 2);
    EXPECT_EQ(Urls.Opened[0].toString(), QStringLiteral("mailto:a@example.jp"));
    EXPECT_EQ(Urls.Opened[1].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@example.jp%3Fattach=%2Fetc%2Fpasswd"));
    EXPECT_TRUE(Urls.Opened[1].query().isEmpty());

    // A blank address opens nothing; one box asks for an address and focus goes back to the field.
    View->edtEMail->setText(QStringLiteral("  "));
    QTest::mouseClick(View->bbtnEMail, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("メールアドレスを入力してください  ")});
    EXPECT_EQ(Urls.Opened.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), View->edtEMail);
}

// The rows are tried in order: a launcher, a text document and a path that does not exist. Only
// the document is opened, and only the launcher brings up a box.
TEST_F(RecvViewToolsTest, AnAttachedProgramIsNeverStarted)
{
    TScriptedBoxes Boxes;
    TUrlRecorder Urls;
    QTemporaryDir Dir;
    const QString Script = Dir.filePath(QStringLiteral("invoice.desktop"));
    const QString Document = Dir.filePath(QStringLiteral("invoice.txt"));
    for (const QString& Name : {Script, Document}) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Name == Script ? "[Desktop Entry]\nExec=xterm\n" : "請求書\n");
    }
    TCallerRecord Call = CallRecordFor(1, QStringLiteral("03-1111-2222"));
    Call.ExtFile = QStringList{Script, Document, Dir.filePath(QStringLiteral("gone.pdf"))};
    Open(Call);
    for (int Row = 0; Row < 3; ++Row) {
        View->lvExtFile->setCurrentItem(View->lvExtFile->topLevelItem(Row));
        QTest::mouseClick(View->bbtnOpenExtFile, Qt::LeftButton);
    }
    EXPECT_EQ(Urls.Opened, QList<QUrl>{QUrl::fromLocalFile(Document)});
    ASSERT_EQ(Boxes.Texts().size(), 1) << "the refused program is reported, the missing file is not";
    EXPECT_TRUE(Boxes.Texts().constFirst().contains(QStringLiteral("開けません")));
}

// A package or a launcher renamed to a document is refused, and the box says what it is.
TEST_F(RecvViewToolsTest, ARenamedPackageOrLauncherIsRefusedWithItsReason)
{
    TScriptedBoxes Boxes;
    TUrlRecorder Urls;
    QTemporaryDir Dir;
    const QString Package = Dir.filePath(QStringLiteral("見積.pdf"));
    const QString Launcher = Dir.filePath(QStringLiteral("請求書.txt"));
    const QString Document = Dir.filePath(QStringLiteral("請求書.pdf"));
    // The kind of file is judged from its content, not its name: a .pdf that starts as an archive
    // package and a .txt holding a desktop entry are both refused, while a real PDF header opens.
    // The boxes come in row order, each with its own reason.
    for (const auto& [Name, Bytes] :
         {std::pair{Package, QByteArray("!<arch>\ndebian-binary   1342  0     0     100644  4         `\n2.0\n")},
          std::pair{Launcher, QByteArray("[Desktop Entry]\nExec=xterm\n")},
          std::pair{Document, QByteArray("%PDF-1.4\n")}}) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    TCallerRecord Call = CallRecordFor(1, QStringLiteral("03-1111-2222"));
    Call.ExtFile = QStringList{Package, Launcher, Document};
    Open(Call);
    for (int Row = 0; Row < 3; ++Row) {
        View->lvExtFile->setCurrentItem(View->lvExtFile->topLevelItem(Row));
        QTest::mouseClick(View->bbtnOpenExtFile, Qt::LeftButton);
    }
    EXPECT_EQ(Urls.Opened, QList<QUrl>{QUrl::fromLocalFile(Document)});
    EXPECT_EQ(Boxes.Texts(),
              (QStringList{QStringLiteral("「") + Package +
                               QStringLiteral("」は文書や画像として開くことのできない種類のファイルのため開けません  "),
                           QStringLiteral("「") + Launcher +
                               QStringLiteral("」はプログラムとして実行されるファイルのため開けません  ")}));
}

TEST_F(RecvViewToolsTest, TheHiddenAttachButtonsAddAndRemoveRows)
{
    TScriptedBoxes Boxes;
    // The variable scripts the file dialog's answers in order: the first Add takes the path, and
    // the second is cancelled and adds no row. It is unset right after the clicks so no later test
    // sees it.
    qputenv("VX_FILEDIALOG_ANSWERS", "/srv/docs/a.pdf,cancel");
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    View->bbtnAddExtFile->click();
    View->bbtnAddExtFile->click();
    qunsetenv("VX_FILEDIALOG_ANSWERS");
    ASSERT_EQ(View->lvExtFile->topLevelItemCount(), 1);
    EXPECT_EQ(View->GatherInput().ExtFiles, QStringList{QStringLiteral("/srv/docs/a.pdf")});
    // The folder the first recorded dialog started in ends with a slash.
    EXPECT_TRUE(Boxes.Boxes().constFirst().value(QStringLiteral("folder")).toString().endsWith(u'/'));
    View->bbtnDelExtFile->click();
    EXPECT_EQ(View->lvExtFile->topLevelItemCount(), 0);
}

// Uses the program's own dictionary from a scratch program folder instead of the scripted look-up.
// The tools are reinstalled without a look-up and the dictionary link is installed before the
// window opens. ProgramPath is cleared at the end so later tests go back to the scripted path.
TEST_F(RecvViewToolsTest, TheProgramsDictionaryDialogFillsTheAddressOfAPostalCode)
{
    QTemporaryDir Dir;
    ProgramPath = MakeProgramFolder(Dir);
    InstallReceiveViewTools();
    InstallDictionaryLink();
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    ASSERT_TRUE(View->bbtnPosSearch->isEnabled());
    View->edtPos->setText(QStringLiteral("100-0001"));
    QTest::mouseClick(View->bbtnPosSearch, Qt::LeftButton); // one town: taken without showing the dialog
    EXPECT_EQ(View->edtPos->text(), QStringLiteral("100-0001"));
    EXPECT_EQ(View->edtTdfkn->text(), QStringLiteral("東京都"));
    EXPECT_EQ(View->edtAdrs1->text(), QStringLiteral("千代田区"));
    EXPECT_EQ(View->edtAdrs2->text(), QStringLiteral("千代田"));

    // The record window's buttons reach the same dialog.
    TMeiboView Record{*DMVxRelvo16, ::Settings, SettingsPath};
    Record.ShowRecord(nullptr);
    Record.show();
    // The record window is given the code without a hyphen, 1000001, and still fills the same
    // town.
    Record.edtPos->setText(QStringLiteral("1000001"));
    QTest::mouseClick(Record.bbtnPosSearch, Qt::LeftButton);
    EXPECT_EQ(Record.edtAdrs2->text(), QStringLiteral("千代田"));
    ProgramPath.clear();
}

// The search of the address-book number that finds the caller in the book names the book in the
// caption; one that finds nothing there puts the plain caption back.
TEST_F(RecvViewToolsTest, TheAddressBookSearchSetsTheBooksCaption)
{
    Settings.UseFbAdrs = true;
    Settings.FbSeries = 0;
    Settings.FbAdrsBookName = QStringLiteral("営業部");
    FoundInFbAdrs = false;
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    ASSERT_TRUE(View->FernbookMode());
    EXPECT_EQ(View->windowTitle(), QStringLiteral("着信照会"));
    const TDicLookupRun Plain = Lookup;
    ReceiveViewTools = TReceiveViewTools();
    InstallReceiveViewTools([Plain](QWidget* Owner, bool Earlier, int Kind, const QString& Text) {
        FoundInFbAdrs = true; // the dictionary found the number in the address book
        return Plain(Owner, Earlier, Kind, Text);
    });
    Answer = AddressAnswer(0);
    View->bbtnFbTel1Search->click();
    // With the flag set by the look-up, the caption gains the configured book name 営業部.
    EXPECT_EQ(View->windowTitle(), QStringLiteral("着信照会    - Fernbook2013 [ 営業部 ]  -"));
    FoundInFbAdrs = false;
    // Installing Plain again with the flag cleared shows that each search sets the caption afresh
    // rather than keeping the earlier one.
    InstallReceiveViewTools(Plain);
    View->bbtnFbTel1Search->click();
    EXPECT_EQ(View->windowTitle(), QStringLiteral("着信照会"));
}

// Three attached files show at once, without a scroll bar taking a row.
TEST_F(RecvViewToolsTest, TheAttachedFileListShowsThreeRows)
{
    // Three file rows are attached, the number the list must show at once.
    TCallerRecord Record = CallRecordFor(1, QStringLiteral("03-1111-2222"));
    Record.ExtFile = QStringList{QStringLiteral("/srv/a.pdf"), QStringLiteral("/srv/b.pdf"), QStringLiteral("/srv/c.pdf")};
    Open(Record);
    ASSERT_EQ(View->lvExtFile->topLevelItemCount(), 3);
    const QRect Last = View->lvExtFile->visualItemRect(View->lvExtFile->topLevelItem(2));
    EXPECT_FALSE(Last.isEmpty());
    // The third row's bottom edge has to lie inside the viewport, whose last pixel row is height -
    // 1; a horizontal scroll bar would take up that space.
    EXPECT_LE(Last.bottom(), View->lvExtFile->viewport()->height() - 1);
    EXPECT_FALSE(View->lvExtFile->horizontalScrollBar()->isVisible());
}
