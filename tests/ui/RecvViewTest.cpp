/*
 * Tests the receive window, which shows one incoming call together with the caller's directory
 * entry and can register or update that entry. The fixture resets the global Settings, points
 * SettingsPath at TRecvData's scratch folder and owns the window; Open builds it, fills it with
 * ShowCall and shows it. Tests then read widgets, drive clicks, keys and input-method events, and
 * read the Meibo and RecvHis tables back with Data.Rows, while TScriptedBoxes records message
 * boxes and answers them. Tests that go through ShowReceiveViewModal or the history list start
 * their checks from timers, since those calls run a modal loop.
 */
#include "calls/RecvView.h"

#include "calls/HisList.h"
#include "calls/RecvSaveLater.h"
#include "main/common/ProgramFiles.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/identify/AppSub.h"
#include "main/settings/Settings.h"
#include "tests/support/ReceiveViewTables.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class RecvViewTest : public ::testing::Test
{
protected:
    // Settings is a program-wide global that several tests change (UseFbAdrs, the select-item
    // captions), so each test starts from defaults.
    void SetUp() override
    {
        Settings = TSettings();
        Settings.NotMoveFocus = true;
        SettingsPath = Data.Folder;
    }
    // Clearing SettingsPath keeps later tests from writing into this test's scratch folder after
    // it is gone.
    void TearDown() override
    {
        Settings = TSettings();
        SettingsPath.clear();
    }
    // Fills the window and shows it, as the history list does before its modal loop.
    void Open(const TCallerRecord& Record)
    {
        // Assigning a new window destroys the previous one, so a test that calls Open twice always
        // gets a fresh window rather than a refill.
        View = std::make_unique<TReceiveView>(ProgramWideReceiveTables());
        View->ShowCall(Record);
        View->show();
        View->activateWindow();
        (void)QTest::qWaitForWindowActive(View.get());
    }
    // Focusing and selecting everything first makes insert replace the whole content, so the edit
    // ends holding exactly Text.
    void Type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        Edit->insert(Text); // as typed; the test's key tables know no Japanese
    }

    TRecvData Data;
    // Declared after Data, so the window is destroyed before the scratch folder it may still write
    // to.
    std::unique_ptr<TReceiveView> View;
};

TEST_F(RecvViewTest, ShowsTheCallAndTheCallerAsIdentified)
{
    // The last argument names directory entry 4, so the caller counts as existing ("既存") and the
    // button offers an update; CallRecordFor without it gives a new caller.
    TCallerRecord Known = CallRecordFor(1, QStringLiteral("03-1111-2222"), 1, 4);
    Known.BeforeRecvDateTime = DateTimeToDays(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // Surrounding ASCII blanks are dropped when shown: the edit holds the bare name.
    Known.NameKanji = QStringLiteral(" 田中 ");
    Known.NameKana = QStringLiteral("ﾀﾅｶ");
    Known.Rank = QStringLiteral("Ｚ"); // not in the rank list
    Known.PrivCorp = 1;
    // One Unix and one Windows path: the list splits each into folder and file name with a running
    // number in the first column, while GatherInput hands both paths back unchanged.
    Known.ExtFile = QStringList{QStringLiteral("/srv/docs/a.pdf"), QStringLiteral("C:\\Docs\\b.xls")};
    Known.Note = QStringList{QStringLiteral("一"), QStringLiteral("二")};
    Known.CorpKanji = QStringLiteral("株式会社山田商事東京本社営業部第二課");
    // With VX_WINDOW_LOG set, showing the window appends one JSON line with its title and field
    // texts; unsetting it right after Open keeps later windows from logging.
    const QString Log = Data.Folder + QStringLiteral("windows.jsonl");
    qputenv("VX_WINDOW_LOG", QFile::encodeName(Log));
    Open(Known);
    qunsetenv("VX_WINDOW_LOG");
    QFile LogFile(Log);
    ASSERT_TRUE(LogFile.open(QIODevice::ReadOnly));
    const QJsonObject Shown = QJsonDocument::fromJson(LogFile.readLine()).object();
    EXPECT_EQ(Shown.value(QStringLiteral("title")).toString(), QStringLiteral("着信照会"));
    const QJsonObject Fields = Shown.value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(Fields.value(QStringLiteral("edtTel1")).toString(), QStringLiteral("03-1111-2222"));
    EXPECT_EQ(Fields.value(QStringLiteral("pnlDivision")).toString(), QStringLiteral("既存"));
    // The call's own time comes from CallRecordFor, the previous call's from BeforeRecvDateTime;
    // both are shown zero-padded, for example 1 January 03:04:05 becomes 01月 02日 and 03時 04分 05秒.
    EXPECT_EQ(View->pnlDate->text(), QStringLiteral("2026年 12月 09日"));
    EXPECT_EQ(View->pnlTime->text(), QStringLiteral("10時 20分 30秒"));
    EXPECT_EQ(View->pnlPrevDate->text(), QStringLiteral("2026年 01月 02日"));
    EXPECT_EQ(View->pnlPrevTime->text(), QStringLiteral("03時 04分 05秒"));
    EXPECT_EQ(View->pnlDivision->text(), QStringLiteral("既存"));
    EXPECT_EQ(View->btnAddUpd->text(), QStringLiteral("名簿変更(&U)"));
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1111-2222"));
    EXPECT_EQ(View->nmedtNameKanji->text(), QStringLiteral("田中"));
    EXPECT_EQ(View->nmedtNameKana->text(), QStringLiteral("ﾀﾅｶ"));
    // A name longer than its edit shows from its start.
    EXPECT_EQ(View->edtCorpKanji->cursorPosition(), 0);
    // A rank missing from the rank list leaves the combo empty in this mode.
    EXPECT_EQ(View->cbxRank->currentText(), QString());
    EXPECT_EQ(View->cbxPrivCorp->currentText(), QStringLiteral("法人"));
    EXPECT_EQ(View->mmoNote->toPlainText(), QStringLiteral("一\n二"));
    ASSERT_EQ(View->lvExtFile->topLevelItemCount(), 2);
    EXPECT_EQ(View->lvExtFile->topLevelItem(0)->text(1), QStringLiteral("/srv/docs/"));
    EXPECT_EQ(View->lvExtFile->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(View->lvExtFile->topLevelItem(1)->text(2), QStringLiteral("b.xls"));
    EXPECT_EQ(View->GatherInput().ExtFiles, *Known.ExtFile);
    EXPECT_EQ(View->windowTitle(), QStringLiteral("着信照会"));
    // In the normal number layout the focus starts on the first number edit.
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    // The attached files are the sortable list of the record windows, and a header click never reorders them.
    auto* Files = View->findChild<TSortListView*>(QStringLiteral("lvExtFile"));
    // findChild by object name succeeds only if lvExtFile really is a TSortListView.
    ASSERT_NE(Files, nullptr);
    EXPECT_EQ(Files->SortDirs(), TSortDirs{sdNone});
    EXPECT_EQ(Files->SortDir(), sdNone);
    // The click lands 20 px into the second column's header; direction and row order must both
    // stay as they were.
    QTest::mouseClick(Files->header()->viewport(), Qt::LeftButton, {}, {Files->columnWidth(0) + 20, 6});
    EXPECT_EQ(Files->SortDir(), sdNone);
    EXPECT_EQ(Files->topLevelItem(0)->text(0), QStringLiteral("1"));

    // A new caller; a message colour that is no colour leaves the panel its default colour.
    TCallerRecord Unknown = CallRecordFor(2, QStringLiteral("090-1234-5678"));
    // Msg set to 1 shows the message panel in place of the division panel.
    Unknown.Msg = 1;
    Unknown.Msg1 = QStringLiteral("至急");
    // Not a hex colour: the panel keeps the window's colour and GatherInput gives an empty
    // BGColor, so the bad value is not saved again.
    Unknown.BGColor = QStringLiteral("$zz0000");
    View->ShowCall(Unknown);
    EXPECT_EQ(View->pnlDivision->text(), QStringLiteral("新規"));
    EXPECT_EQ(View->btnAddUpd->text(), QStringLiteral("名簿登録(&A)"));
    EXPECT_TRUE(View->pnlPrevDate->text().isEmpty());
    EXPECT_TRUE(View->pnlMsg->isVisible());
    EXPECT_FALSE(View->pnlDivision->isVisible());
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), View->palette().color(QPalette::Window));
    // A refill clears what the previous caller filled in, including the attached files.
    EXPECT_TRUE(View->nmedtNameKanji->text().isEmpty());
    EXPECT_EQ(View->lvExtFile->topLevelItemCount(), 0);
    EXPECT_TRUE(View->GatherInput().BGColor.isEmpty());

    Unknown.BGColor = QStringLiteral("$0000ff"); // blue, green, red: red
    View->ShowCall(Unknown);
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The lowercase hex given in is read back uppercase.
    EXPECT_EQ(View->GatherInput().BGColor, QStringLiteral("$0000FF")) << "written as the directory keeps colours";
}

TEST_F(RecvViewTest, AddressBookModeShowsTheNumberThatRangAndTheOthers)
{
    // Address-book mode: the number that rang has its own edit and the caller's other numbers go
    // into a combo.
    Settings.UseFbAdrs = true;
    Settings.FbSeries = 1;
    Settings.FbAdrsBookName = QStringLiteral("得意先");
    FoundInFbAdrs = true;
    TCallerRecord R = CallRecordFor(1, QStringLiteral("03-1111-2222"), 1, 3);
    // Slot 2 rang; the combo lists the other two numbers, the entry's first number first, so it
    // holds 2 items showing 03-1111-2222.
    R.TelIndex = 2;
    R.SchTel[2] = QStringLiteral("09011112222");
    R.Tel[2] = QStringLiteral("090-1111-2222");
    R.SchTel[3] = QStringLiteral("08033334444");
    R.Tel[3] = QStringLiteral("080-3333-4444");
    R.Rank = QStringLiteral("特別"); // not in the list: shown as text in this mode
    Open(R);
    EXPECT_TRUE(View->pnlFbTel->isVisible());
    EXPECT_FALSE(View->pnlTel->isVisible());
    EXPECT_EQ(View->edtFbTel->text(), QStringLiteral("090-1111-2222"));
    ASSERT_EQ(View->cbxFbTel->count(), 2);
    EXPECT_EQ(View->cbxFbTel->currentText(), QStringLiteral("03-1111-2222"));
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("特別"));
    // While FoundInFbAdrs is set the title carries the series and book name; after it is cleared
    // the plain title returns.
    EXPECT_EQ(View->windowTitle(), QStringLiteral("着信照会    - Fernbook2013 Trade [ 得意先 ]  -"));
    EXPECT_EQ(View->property("HelpContext").toInt(), 30);
    EXPECT_EQ(QApplication::focusWidget(), View->edtFbTel);

    // The slot that rang has no number: both number controls stay empty.
    R.SchTel[2].clear();
    // With the ringing slot empty, neither the edit nor the combo is filled.
    FoundInFbAdrs = false;
    View->ShowCall(R);
    EXPECT_TRUE(View->edtFbTel->text().isEmpty());
    EXPECT_EQ(View->cbxFbTel->count(), 0);
    EXPECT_EQ(View->windowTitle(), QStringLiteral("着信照会"));
    // Saves an extra screenshot only when VX_SCREENSHOT_DIR is set; the test's checks never depend
    // on it.
    if (const QString Folder = qEnvironmentVariable("VX_SCREENSHOT_DIR"); !Folder.isEmpty()) {
        View->ShowCall(CallRecordFor(1, QStringLiteral("03-1111-2222")));
        View->grab().save(QDir(Folder).filePath(QStringLiteral("recvview-fernbook.png")));
    }

    // A stored name longer than what may be typed is shown whole; typing stops at the limit.
    R.NameKanji = QStringLiteral("長谷川　龍之介様");
    View->ShowCall(R);
    EXPECT_EQ(View->nmedtNameKanji->text(), R.NameKanji);
    View->edtMemo1->setFocus();
    // 120 characters typed leave 100 in the memo edit.
    QTest::keyClicks(View->edtMemo1, QString(120, u'x'));
    EXPECT_EQ(View->edtMemo1->text().size(), 100);
}

TEST_F(RecvViewTest, RegisteringANewCallerWritesTheDirectoryAndCloses)
{
    // No answers are scripted; Texts collects every box shown, so an empty list means the save
    // asked nothing.
    TScriptedBoxes Boxes;
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    Type(View->edtTel2, QStringLiteral("090-1234-5678"));
    Type(View->edtTdfkn, QStringLiteral("東京都"));
    Type(View->edtMemo1, QStringLiteral("memo"));
    // The chosen item is written to RecvHis as SelItem1 and moves to the top of its list once the
    // lists are reloaded.
    View->cbxSelectItem1->setEditText(QStringLiteral("見積"));
    // The name typed through the input method fills its reading.
    View->nmedtNameKanji->setFocus();
    // The reading arrives as preedit text before the kanji is committed; the name edit turns that
    // reading into the half-width kana of nmedtNameKana.
    QInputMethodEvent PreEdit(QStringLiteral("たなか"), {});
    QApplication::sendEvent(View->nmedtNameKanji, &PreEdit);
    QInputMethodEvent Commit;
    Commit.setCommitString(QStringLiteral("田中"));
    QApplication::sendEvent(View->nmedtNameKanji, &Commit);
    EXPECT_EQ(View->nmedtNameKana->text(), QStringLiteral("ﾀﾅｶ"));
    // The company's reading takes half-width katakana whatever the input method gives.
    QInputMethodEvent CorpKana;
    // Full-width katakana is committed and the edit keeps it as half-width, voiced marks split
    // into their own characters.
    CorpKana.setCommitString(QStringLiteral("カブシキガイシャ"));
    QApplication::sendEvent(View->edtCorpKana, &CorpKana);
    EXPECT_EQ(View->edtCorpKana->text(), QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ"));

    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    // Result 1 is the registered ending; the window hides at once.
    EXPECT_EQ(View->result(), 1);
    EXPECT_FALSE(View->isVisible());
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    // SchTel1 keeps only the digits of the first number, while Tel2 is stored as typed with its
    // hyphens.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT RecNo, SchTel1, Tel2, Tdfkn, NameKana, NameKanji, Memo1 FROM Meibo"),
              QStringList{QStringLiteral("0|0311112222|090-1234-5678|東京都|ﾀﾅｶ|田中|memo")});
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT NameKanji, SelItem1 FROM RecvHis"),
              QStringList{QStringLiteral("田中|見積")});
    EXPECT_EQ(View->cbxSelectItem1->itemText(0), QStringLiteral("見積")); // the promoted list was reloaded
}

TEST_F(RecvViewTest, RefusalsAndFailuresKeepTheWindowAndTheInput)
{
    TScriptedBoxes Boxes;
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    // An entry at RecNo 99999 leaves the record counter no room, so a new registration fails.
    Data.AddEntry(99999, QStringLiteral("06-0000-0000"), QString());
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));

    // The second number equals the first: the box MsgSameTel refuses the save, the window stays,
    // and focus returns to the first number with its text selected.
    Type(View->edtTel2, QStringLiteral("0311112222"));
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_TRUE(View->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    EXPECT_EQ(View->edtTel1->selectedText(), QStringLiteral("03-1111-2222"));

    // The counter is full: told, and the registration ends as the window always did.
    View->edtTel2->clear();
    // With the duplicate gone the counter-full box follows and the window still ends with result
    // 1.
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts(), (QStringList{MsgSameTel, MsgMeiboCounterFull, QStringLiteral("登録できませんでした  ")}));
    EXPECT_EQ(View->result(), 1);

    // A write that fails leaves the window open with what the user typed.
    Data.BreakWrites(MeiboFileName, "Meibo");
    Open(CallRecordFor(1, QStringLiteral("06-0000-0000"), 1, 99999));
    Type(View->edtCorpKanji, QStringLiteral("株式会社"));
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_TRUE(View->isVisible());
    EXPECT_EQ(View->result(), 0);
    EXPECT_EQ(View->edtCorpKanji->text(), QStringLiteral("株式会社"));
    EXPECT_TRUE(Boxes.Texts().last().startsWith(MsgMeiboWriteFailed));
    // A failed save does not lock the window against the next call.
    EXPECT_FALSE(View->RefillGuard());

    // The automatic save that fails before the next call is written says nothing and never locks the
    // window; once the history took that call it is tried again, told once, and kept for later.
    const QStringList Told = Boxes.Texts();
    // Before the call is in the history a failed save shows no box, leaves the lock button
    // unlocked and keeps the save due.
    View->SaveBeforeRefill(false);
    EXPECT_FALSE(View->RefillGuard());
    EXPECT_EQ(View->btnLockUnlock->text(), QStringLiteral("ロック(&L)"));
    EXPECT_TRUE(View->SaveDue());
    EXPECT_EQ(Boxes.Texts(), Told);
    const int Kept = LaterSaves.Count();
    // Two saves after the call was written add two entries to LaterSaves but show only one box,
    // and clear the due save.
    View->SaveBeforeRefill(true);
    View->SaveBeforeRefill(true);
    EXPECT_FALSE(View->SaveDue());
    EXPECT_EQ(LaterSaves.Count(), Kept + 2);
    ASSERT_EQ(Boxes.Texts().size(), Told.size() + 1);
    EXPECT_TRUE(Boxes.Texts().last().contains(MsgMeiboWriteFailed.trimmed()));
    EXPECT_EQ(View->edtCorpKanji->text(), QStringLiteral("株式会社"));
    // LaterSaves is a global; resetting it keeps these saves from reaching later tests.
    LaterSaves = TLaterSaves(); // kept for this test's tables only
}

TEST_F(RecvViewTest, ExchangedNumbersAndAnUnchangedCallerSaveWithoutQuestions)
{
    TScriptedBoxes Boxes;
    // Entry 5 holds the two numbers in the opposite order, and entry 6 also lists 03-1111-2222 as
    // its second number.
    Data.AddCall(1, QStringLiteral("03-1111-2222"), 1);
    Data.AddEntry(5, QStringLiteral("03-1111-2222"), QStringLiteral("090-1234-5678"), QStringLiteral("田中"));
    Data.AddEntry(6, QStringLiteral("06-9999-9999"), QStringLiteral("03-1111-2222"));
    TCallerRecord R = CallRecordFor(1, QStringLiteral("03-1111-2222"), 1, 5);
    R.SchTel[1] = QStringLiteral("09012345678");
    R.Tel[1] = QStringLiteral("090-1234-5678");
    R.NameKanji = QStringLiteral("田中");
    Open(R);
    // Exchange swaps the first and second numbers and puts the focus back on the first.
    QTest::mouseClick(View->bbtnExchange, Qt::LeftButton);
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("090-1234-5678"));
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_EQ(View->result(), 1);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    // The swapped numbers are saved digits-only with no duplicate-number box, although entry 6
    // shares one of them.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT SchTel1, SchTel2 FROM Meibo WHERE RecNo = 5"),
              QStringList{QStringLiteral("09012345678|0311112222")});

    // Unchanged: the call's row and the lists, not the entry.
    Data.AddCall(2, QStringLiteral("06-9999-9999"), 1);
    // Shown exactly as entry 6 stores it, so the save changes nothing in the directory.
    TCallerRecord Same = CallRecordFor(2, QStringLiteral("06-9999-9999"), 1, 6);
    Same.SchTel[1] = QStringLiteral("0311112222");
    Same.Tel[1] = QStringLiteral("03-1111-2222");
    Same.Rank = QStringLiteral("Ａ");
    Same.Note = QStringList{QStringLiteral("一"), QStringLiteral("二")};
    // Ｂ at the top and Ａ below; a save that uses Ａ moves it to position 0.
    RankHistory->Insert(0, QStringLiteral("Ｂ"), 0);
    RankHistory->Insert(1, QStringLiteral("Ａ"), 0);
    Open(Same);
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("Ａ"));
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_EQ(View->result(), 1);
    // The entry's access time keeps its stored value, showing the entry was not rewritten, while
    // the call's history row gets the rank and an access time.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT AxsDateTime FROM Meibo WHERE RecNo = 6"),
              QStringList{QStringLiteral("1000.0")});
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT Rank, AxsDateTime > 0 FROM RecvHis WHERE RecNo = 2"),
              QStringList{QStringLiteral("Ａ|1")});
    EXPECT_EQ(RankHistory->GetText(0), QStringLiteral("Ａ"));
}

TEST_F(RecvViewTest, IdeographicSpacesAroundNamesSurviveShowingAndSaving)
{
    TScriptedBoxes Boxes;
    Data.AddCall(1, QStringLiteral("03-1111-2222"), 1);
    Data.AddEntry(5, QStringLiteral("03-1111-2222"), QString(), QStringLiteral("　田中　"));
    TCallerRecord Known;
    // The caller is identified from the directory, as the program does, so the name arrives with
    // its ideographic spaces; 0 is the expected return here.
    ASSERT_EQ(IdentifyCaller({DMVxRelvo16, nullptr, ::Settings}, true, false, QStringLiteral("03-1111-2222"), Known),
              0);
    // Links the record to the history row AddCall wrote, so the save also updates RecvHis.
    Known.HisRecNo = 1;
    Open(Known);
    EXPECT_EQ(View->nmedtNameKanji->text(), QStringLiteral("　田中　"));
    // Blanks go, the ideographic spaces the user wrote stay.
    Type(View->edtCorpKanji, QStringLiteral(" 　トルヴァネ商会　 "));
    // Both tables must hold the company name with only the ideographic spaces left around it, and
    // the name as stored.
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_EQ(View->result(), 1);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT '[' || CorpKanji || '][' || NameKanji || ']' FROM Meibo"),
              QStringList{QStringLiteral("[　トルヴァネ商会　][　田中　]")});
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT '[' || CorpKanji || '][' || NameKanji || ']' FROM RecvHis"),
              QStringList{QStringLiteral("[　トルヴァネ商会　][　田中　]")});
}

TEST_F(RecvViewTest, TwoEntriesSharingTheNumberOfferToReplaceTheFirst)
{
    // Every question is answered Yes.
    TScriptedBoxes Boxes("Yes");
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    Data.AddEntry(5, QStringLiteral("03-1111-2222"), QString(), QStringLiteral("田中"));
    Data.AddEntry(6, QStringLiteral("03-1111-2222"), QString(), QStringLiteral("鈴木"));
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    Type(View->edtMemo1, QStringLiteral("memo"));
    // Both entries share the number, so the save asks MsgReplace once; Yes writes into entry 5,
    // the lower RecNo, and leaves entry 6 untouched.
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts(), QStringList{MsgReplace});
    EXPECT_EQ(View->result(), 1);
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT RecNo, Memo1 FROM Meibo ORDER BY RecNo"),
              (QStringList{QStringLiteral("5|memo"), QStringLiteral("6|")}));
}

TEST_F(RecvViewTest, TheLockGuardsTheWindowAgainstRefillsAndSaves)
{
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    int Result = -1;
    // ShowReceiveViewModal blocks in its own loop, so the checks run from a zero-delay timer
    // inside it; ReceiveView points at the open window meanwhile.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(ReceiveViewExists());
        TReceiveView& Open = *ReceiveView;
        EXPECT_FALSE(ReceiveViewRefillGuard());
        // The map and dial buttons show only while the window is locked.
        EXPECT_FALSE(Open.bbtnMap->isVisibleTo(&Open));
        QTest::mouseClick(Open.btnLockUnlock, Qt::LeftButton);
        EXPECT_EQ(Open.btnLockUnlock->text(), QStringLiteral("アンロック(&L)"));
        EXPECT_TRUE(ReceiveViewRefillGuard());
        EXPECT_TRUE(Open.bbtnMap->isVisibleTo(&Open));
        EXPECT_TRUE(Open.bbtnDial->isVisibleTo(&Open));
        EXPECT_FALSE(Open.bbtnDial->isEnabled()); // no dial tool installed
        // Typed while locked: the save before the refill must not write it, but after unlocking it
        // is written, giving the second number in the final row.
        Open.edtTel2->setText(QStringLiteral("045-111-2222"));
        ReceiveViewSaveBeforeRefill(); // guarded: nothing happens
        QTest::mouseClick(Open.btnLockUnlock, Qt::LeftButton);
        EXPECT_FALSE(ReceiveViewRefillGuard());
        ReceiveViewSaveBeforeRefill();
        ReceiveViewShowCall(CallRecordFor(2, QStringLiteral("06-5555-6666")));
        EXPECT_EQ(Open.edtTel1->text(), QStringLiteral("06-5555-6666"));
        // Escape ends the modal loop; the window reports 2.
        QTest::keyClick(&Open, Qt::Key_Escape);
    });
    Result = ShowReceiveViewModal(ProgramWideReceiveTables(), nullptr, CallRecordFor(1, QStringLiteral("03-1111-2222")));
    EXPECT_EQ(Result, 2);
    EXPECT_FALSE(ReceiveViewExists());
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT SchTel1, SchTel2 FROM Meibo"),
              QStringList{QStringLiteral("0311112222|0451112222")});
}

TEST_F(RecvViewTest, TheHistoryListOpensRefillsAndLeavesALockedWindowAlone)
{
    Data.AddCall(1, QStringLiteral("03-1111-2222"));
    Data.AddCall(2, QStringLiteral("06-5555-6666"));
    Data.AddCall(3, QStringLiteral("045-777-8888"));
    THistoryList List(DMVxRelvo16, ::Settings);
    // Hooks the window to this list, so OpenReceiveView shows it modally on the first call and
    // refills the open window on later ones.
    InstallReceiveView(List, ProgramWideReceiveTables());
    // The first OpenReceiveView blocks until the window closes, so the later calls are made from
    // inside its loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(ReceiveViewExists());
        TReceiveView& Open = *ReceiveView;
        List.OpenReceiveView(CallRecordFor(2, QStringLiteral("06-5555-6666")));
        EXPECT_EQ(Open.edtTel1->text(), QStringLiteral("06-5555-6666"));
        QTest::mouseClick(Open.btnLockUnlock, Qt::LeftButton);
        // Locked, the refill is refused and the same window object stays open.
        List.OpenReceiveView(CallRecordFor(3, QStringLiteral("045-777-8888")));
        EXPECT_EQ(Open.edtTel1->text(), QStringLiteral("06-5555-6666"));
        EXPECT_EQ(ReceiveView, &Open);
        // Registers the shown caller, which is the second call's number, and closes the window.
        QTest::mouseClick(Open.btnAddUpd, Qt::LeftButton);
    });
    List.OpenReceiveView(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    EXPECT_FALSE(ReceiveViewExists());
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT SchTel1 FROM Meibo"), QStringList{QStringLiteral("0655556666")});
    // List is destroyed at the end of the test; the hook and the reload callback must not outlive
    // it.
    List.ReceiveViewLink = {};
    ReceiveViewReloadHistory = nullptr;
}

// Alt with a letter that no button of the window has as its mnemonic types nothing into an edit.
TEST_F(RecvViewTest, AnAltChordThatIsNoMnemonicTypesNothing)
{
    // Existing caller, so the button's mnemonic is U and Alt+A matches no button.
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222"), 1, 4));
    ASSERT_EQ(View->btnAddUpd->text(), QStringLiteral("名簿変更(&U)"));
    // One single-line and one multi-line edit, since they handle keys differently.
    for (QWidget* Edit : {static_cast<QWidget*>(View->edtTel1), static_cast<QWidget*>(View->mmoNote)}) {
        Edit->setFocus();
        QTest::keyClick(Edit, Qt::Key_A, Qt::AltModifier);
    }
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1111-2222"));
    EXPECT_EQ(View->mmoNote->toPlainText(), QString());
}

TEST_F(RecvViewTest, EnterWalksTheForm)
{
    // With a dictionary tool installed, the search buttons can take the focus.
    ReceiveViewTools.DicSearch = [](TReceiveView&, int) {};
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    struct TCase
    {
        QWidget* From;
        QString Tdfkn;
        QWidget* To;
    } Cases[] = {
        {View->edtTel1, QString(), View->bbtnTel1Search},
        {View->edtTel1, QStringLiteral("東京都"), View->edtTel2},
        {View->edtTel2, QStringLiteral("東京都"), View->edtPos},
        {View->edtPos, QString(), View->bbtnPosSearch},
        {View->edtPos, QStringLiteral("東京都"), View->edtTdfkn},
        {View->edtAdrs3, QString(), View->edtCorpKana},
        {View->edtCorpKana, QString(), View->edtCorpKanji},
        {View->edtEMail, QString(), View->cbxRank},
        {View->cbxRank, QString(), View->cbxSelectItem1},
        {View->cbxSelectItem3, QString(), View->lvExtFile},
        {View->lvExtFile, QString(), View->mmoNote},
    };
    for (const TCase& Case : Cases) {
        // An empty prefecture sends Enter from a number or postal-code edit to its search button;
        // a filled one skips to the next field.
        View->edtTdfkn->setText(Case.Tdfkn);
        Case.From->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* Now = QApplication::focusWidget();
        // An editable combo gives the focus to its line edit and the file list to its viewport, so
        // both are mapped back to the widget expected.
        if (auto* Combo = qobject_cast<QComboBox*>(Case.To); Combo && Now == Combo->lineEdit())
            Now = Combo;
        if (Case.To == View->lvExtFile && Now && Now->parentWidget() == View->lvExtFile)
            Now = View->lvExtFile;
        EXPECT_EQ(Now, Case.To) << Case.From->objectName().toStdString() << " -> "
                                << (Now ? Now->objectName().toStdString() : "none");
    }
    // Enter that lands on the prefecture edit leaves its cursor at the end of the text.
    EXPECT_EQ(View->edtTdfkn->cursorPosition(), View->edtTdfkn->text().size());
    // In the note Enter types a newline instead of moving on.
    QTest::keyClick(View->mmoNote, Qt::Key_Return);
    EXPECT_EQ(View->mmoNote->toPlainText(), QStringLiteral("\n"));
    // Enter on the search button it led to presses it.
    QList<int> Searched;
    // Records the tag each search press passes; the first number's search reports 0.
    ReceiveViewTools.DicSearch = [&Searched](TReceiveView&, int Tag) { Searched << Tag; };
    View->edtTdfkn->clear();
    View->edtTel1->setFocus();
    QTest::keyClick(View->edtTel1, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Searched, QList<int>{0});
    // ReceiveViewTools is a global; defaults are restored before the next window.
    ReceiveViewTools = TReceiveViewTools();

    // Without the dictionary the search button cannot take the focus; Enter goes on to the next field.
    Open(CallRecordFor(1, QStringLiteral("03-1111-2222")));
    // A fresh window without DicSearch: the search button is skipped and Enter goes to the second
    // number.
    View->edtTel1->setFocus();
    QTest::keyClick(View->edtTel1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel2);
}

// With VX_SCREENSHOT_DIR set, the window for a known and for an unknown caller is saved as PNG.
TEST_F(RecvViewTest, JapaneseTextFitsItsFieldsAndCaptionsKeepAGap)
{
    // The desktop's default font, as a Japanese desktop has it.
    const QFont Desktop = QApplication::font();
    // A 9-point Japanese font stands in for the desktop default.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
    Open(CallRecordFor(1, QStringLiteral("03-1234-5678")));
    const QString Sample = QStringLiteral("漢字カナ");
    int Checked = 0;
    for (QWidget* Field : View->findChildren<QWidget*>()) {
        // -1 stays only for widgets skipped below.
        int Room = -1; // the height the field gives a line of text
        if (auto* Edit = qobject_cast<QLineEdit*>(Field)) {
            const int Frame = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            // The height left inside the frame, less one pixel above and one below the text line.
            Room = Edit->height() - 2 * Frame - 2; // the edit keeps one pixel above and below its line
        } else if (auto* Combo = qobject_cast<QComboBox*>(Field); Combo && !Combo->isEditable()) {
            // Only non-editable combos are measured here; an editable combo's line edit is already
            // checked as a QLineEdit.
            QStyleOptionComboBox Option;
            Option.initFrom(Combo);
            Option.frame = true;
            Room = Combo->style()
                       ->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, Combo)
                       .height();
        } else {
            continue;
        }
        ++Checked;
        const QFontMetrics Metrics(Field->font());
        // The line the field centres reaches as high as the Japanese glyphs, and the field holds the line.
        EXPECT_GE(Metrics.ascent(), -Metrics.boundingRect(Sample).top()) << Field->objectName().toStdString();
        EXPECT_GE(Room, Metrics.height()) << Field->objectName().toStdString();
    }
    // Guards against the search silently matching few or no fields.
    EXPECT_GE(Checked, 20);
    // Every caption of the left column ends a clear gap before the values begin.
    for (QLabel* Caption : View->findChildren<QLabel*>()) {
        // Captions of the left column sit at x = 8; each must end at least 6 px before edtEMail's
        // left edge, where the values start.
        if (Caption->x() != 8 || Caption->text().isEmpty())
            continue;
        EXPECT_LE(8 + QFontMetrics(Caption->font()).horizontalAdvance(Caption->text()) + 6, View->edtEMail->x())
            << Caption->text().toStdString();
    }
    // The application font is global and must be restored for later tests.
    QApplication::setFont(Desktop);
}

TEST_F(RecvViewTest, Screenshots)
{
    // Only writes image files; skipped when no folder is given.
    const QString Folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (Folder.isEmpty())
        GTEST_SKIP() << "VX_SCREENSHOT_DIR not set";
    // Captions for the three select items, so the images show labelled combos.
    Settings.SelectItem1 = QStringLiteral("内容");
    Settings.SelectItem2 = QStringLiteral("メモ");
    Settings.SelectItem3 = QStringLiteral("受付");
    TCallerRecord Known = CallRecordFor(1, QStringLiteral("03-1234-5678"), 1, 4);
    Known.BeforeRecvDateTime = DateTimeToDays(QDateTime(QDate(2026, 12, 1), QTime(9, 5, 0)));
    Known.SchTel[1] = QStringLiteral("09012345678");
    Known.Tel[1] = QStringLiteral("090-1234-5678");
    Known.Pos = QStringLiteral("100-0001");
    Known.Tdfkn = QStringLiteral("東京都");
    Known.Adrs1 = QStringLiteral("千代田区");
    Known.Adrs2 = QStringLiteral("千代田１－１");
    Known.CorpKana = QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾄﾙｳﾞｧﾈ");
    Known.CorpKanji = QStringLiteral("株式会社トルヴァネ");
    Known.NameKana = QStringLiteral("ﾀﾅｶ ｲﾁﾛｳ");
    Known.NameKanji = QStringLiteral("田中　一郎");
    Known.PrivCorp = 1;
    Known.Memo1 = QStringLiteral("月末締め");
    Known.EMail = QStringLiteral("tanaka@example.jp");
    Known.SelItem1 = QStringLiteral("見積依頼");
    Known.ExtFile = QStringList{QStringLiteral("/home/office/見積/2026-12.pdf")};
    Known.Note = QStringList{QStringLiteral("午前中は不在")};
    Known.Msg = 1;
    Known.Msg1 = QStringLiteral("至急折り返し");
    Known.Msg2 = QStringLiteral("担当：佐藤");
    Known.BGColor = QStringLiteral("$80ffff");
    Open(Known);
    View->grab().save(QDir(Folder).filePath(QStringLiteral("recvview-known.png")));
    QTest::mouseClick(View->btnLockUnlock, Qt::LeftButton);
    View->grab().save(QDir(Folder).filePath(QStringLiteral("recvview-locked.png")));
    Open(CallRecordFor(2, QStringLiteral("090-8765-4321")));
    View->grab().save(QDir(Folder).filePath(QStringLiteral("recvview-unknown.png")));
    // Address-book mode with slot 2 holding the mobile number.
    Settings.UseFbAdrs = true;
    TCallerRecord Book = CallRecordFor(3, QStringLiteral("03-1234-5678"), 1, 4);
    Book.Tel[2] = QStringLiteral("090-1234-5678");
    Book.SchTel[2] = QStringLiteral("09012345678");
    Open(Book);
    View->grab().save(QDir(Folder).filePath(QStringLiteral("recvview-addressbook.png")));
}

} // namespace
