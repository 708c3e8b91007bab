/*
 * Tests drive the record window through its dictionary look-ups, attached-file list, message
 * colour, Enter key focus walk, call-history panel and column-width reset, and check how much
 * table work the panel costs as calls grow. The fixture swaps the global look-up hook for a lambda
 * that records each request as "Kind:Text" in Asked and returns Answer, so a test sets Answer
 * before it clicks a search button. Open builds a fresh window over the global data module, and
 * AddCall and AddAreaCalls write call-history rows straight into the table that the window reads.
 * The globals Settings, SettingsPath and MeiboViewTools are reset around each test, and one
 * end-to-end test fills the history through a running program instead.
 */
#include "directory/record/MeiboVw.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/identify/AppSub.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/UrlRecorder.h"
#include "widelayer/UniSortListView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The record window's look-ups, attached files, message colour, Enter walk and call-history panel.

namespace {

// Fixture around one record window; View is recreated by each Open, and TearDown releases it
// before the globals it was built from are reset.
class MeiboViewToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        SettingsPath = Data.Folder;
        // The parent widget and the flag are ignored; the request kind and the searched text are
        // logged, and Answer is returned unchanged, so an empty Answer makes every look-up find
        // nothing.
        MeiboViewTools.Dictionary = [this](QWidget*, bool, int Kind, const QString& Text) {
            Asked << QStringLiteral("%1:%2").arg(Kind).arg(Text);
            return Answer;
        };
    }
    void TearDown() override
    {
        // The window goes first, so it is destroyed while the tools and settings it was created
        // with still hold their test values.
        View.reset();
        MeiboViewTools = TMeiboViewTools();
        Settings = TSettings();
        SettingsPath.clear();
    }
    void Open(const TCallerRecord* Record)
    {
        // A null Record opens the window for a new entry, which shows no calls; waiting for the
        // window to become active lets the focus checks in the tests see real keyboard focus.
        View = std::make_unique<TMeiboView>(*DMVxRelvo16, ::Settings, SettingsPath);
        View->ShowRecord(Record);
        View->show();
        View->activateWindow();
        (void)QTest::qWaitForWindowActive(View.get());
    }
    // A history row of Tel at the given day.
    void AddCall(int RecNo, const QString& Tel, double When, const QString& Rank = {})
    {
        // The TTableUse keeps RecvHis open for this scope. SchTel holds only the digits, for
        // example "0312345678" for "03-1234-5678", and When is a day number whose fraction is the
        // time: 45001.5 is shown as 2023/03/16 12:00:00.
        TTableUse Use(*DMVxRelvo16, TDataTable::RecvHis);
        RecvHisTable->Append();
        RecvHisTable->FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo);
        RecvHisTable->FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(When);
        RecvHisTable->FieldByName(QStringLiteral("SchTel")).SetAsString(DigitsOnly(Tel));
        RecvHisTable->FieldByName(QStringLiteral("Tel")).SetAsString(Tel);
        RecvHisTable->FieldByName(QStringLiteral("Rank")).SetAsString(Rank);
        RecvHisTable->Post();
    }
    // The texts the panel shows for Row, as a user sees them.
    QStringList RowTexts(int Row) const
    {
        QStringList Texts;
        // Reads the display text of every column of the model, so a row is checked as it is drawn
        // rather than as it is stored.
        const QAbstractItemModel* Model = View->lvHisList->model();
        for (int Column = 0; Column < Model->columnCount(); ++Column)
            Texts << Model->index(Row, Column).data().toString();
        return Texts;
    }
    void Attach(const QByteArray& Paths, int Clicks)
    {
        // The file dialog takes its answers from this comma-separated list, one per click as these
        // tests use it; the variable is unset afterwards so that no later dialog reads stale
        // answers.
        qputenv("VX_FILEDIALOG_ANSWERS", Paths);
        for (int I = 0; I < Clicks; ++I)
            View->bbtnAddExtFile->click();
        qunsetenv("VX_FILEDIALOG_ANSWERS");
    }
    QStringList FileRows() const
    {
        QStringList Rows;
        for (int I = 0; I < View->lvExtFile->topLevelItemCount(); ++I) {
            const QTreeWidgetItem* Item = View->lvExtFile->topLevelItem(I);
            // Column 0 is the row number; the texts of columns 1 and 2 are joined without a
            // separator, which gives rows such as "1 /srv/a.pdf".
            Rows << Item->text(0) + u' ' + Item->text(1) + Item->text(2);
        }
        return Rows;
    }

    // Data supplies the settings folder and the directory entries used by AddEntry.
    TRecvData Data;
    std::unique_ptr<TMeiboView> View;
    QStringList Asked;
    // Stays empty unless a test sets it, and an empty value means the look-up finds nothing.
    std::optional<TDicLookup> Answer;
};

} // namespace

TEST_F(MeiboViewToolsTest, ANumberOfAnEntrySwitchesToThatEntryAndListsItsCallsNewestFirst)
{
    Data.AddEntry(3, QStringLiteral("03-1234-5678"), QString(), QStringLiteral("山田太郎"));
    // The entry's own number at 45000.25, shown as 2023/03/15 06:00:00 with rank "Ａ".
    AddCall(0, QStringLiteral("03-1234-5678"), 45000.25, QStringLiteral("Ａ"));
    AddCall(1, QStringLiteral("03-1234-56789"), 45001.5); // longer, beginning with the entry's number
    // A different number; it must not appear in the entry's list.
    AddCall(2, QStringLiteral("03-9876-5432"), 45002.0);
    Open(nullptr);
    // Opens the history panel first, so the switch below has to refill a list that is already
    // shown.
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
    EXPECT_EQ(View->btnOpenRecv->text(), QStringLiteral("照会データの履歴一覧を隠す(&H)"));
    EXPECT_EQ(View->lvHisList->Items().Count(), 0) << "a new entry has no calls";

    View->edtTel1->setText(QStringLiteral("0312345678"));
    TDicLookup Found;
    Found.Kind = 9;
    // The answer is built from the real directory so that the look-up points at entry 3, which the
    // window can switch to.
    ASSERT_EQ(SearchOwnDirectory(DMVxRelvo16, false, QStringLiteral("0312345678"), Found.Caller), IdentifyFound);
    Answer = Found;
    QTest::mouseClick(View->bbtnTel1Search, Qt::LeftButton);
    // Request kind 0 carries the telephone edit's text as typed, while the answer's own kind is 9.
    EXPECT_EQ(Asked, QStringList{QStringLiteral("0:0312345678")});
    EXPECT_EQ(View->windowTitle(), QStringLiteral("登録名簿　照会"));
    EXPECT_EQ(View->btnAddUpd->text(), QStringLiteral("変更(&U)"));
    EXPECT_TRUE(View->Inquiry());
    EXPECT_EQ(View->nmedtNameKanji->text(), QStringLiteral("山田太郎"));
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1234-5678"));
    // Call 1 at 45001.5 is newer than call 0 at 45000.25, so it comes first, and call 2 is left
    // out.
    EXPECT_EQ(View->HistoryRecNos(), (QList<int>{1, 0}));
    ASSERT_EQ(View->lvHisList->model()->rowCount(), 2);
    // Column 0 numbers the rows from 1 in display order, and the rank column is empty for call 1.
    EXPECT_EQ(RowTexts(0), (QStringList{QStringLiteral("1"), QStringLiteral("2023/03/16"), QStringLiteral("12:00:00"),
                                        QString(), QString(), QString(), QString()}));
    EXPECT_EQ(RowTexts(1), (QStringList{QStringLiteral("2"), QStringLiteral("2023/03/15"), QStringLiteral("06:00:00"),
                                        QStringLiteral("Ａ"), QString(), QString(), QString()}));
    // After the switch, focus is back in the edit where the search started.
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
}

TEST_F(MeiboViewToolsTest, AnAddressLookUpKeepsAnAddressThatGoesOnAndClearsTheRestOtherwise)
{
    Open(nullptr);
    View->edtTdfkn->setText(QStringLiteral("東京都"));
    View->edtAdrs1->setText(QStringLiteral("千代田区"));
    View->edtAdrs2->setText(QStringLiteral("丸の内一丁目"));
    View->edtAdrs3->setText(QStringLiteral("１－１"));
    TDicLookup Found;
    Found.Kind = 1;
    Found.Address.Pos = QStringLiteral("100-0005");
    Found.Address.Tdfkn = QStringLiteral("東京都");
    Found.Address.Adrs1 = QStringLiteral("千代田区");
    // "丸の内" begins the current third part "丸の内一丁目", so the current address is kept as the longer
    // form.
    Found.Address.Adrs2 = QStringLiteral("丸の内");
    Found.Address.NameKanji =
        QStringLiteral("株式会社丸の内中央郵便局サービスセンター東京本社営業部第一課お客様相談窓口受付係");
    Found.Address.NameKana = QStringLiteral("ﾏﾙﾉｳﾁﾕｳﾋﾞﾝｷｮｸ");
    Answer = Found;
    View->edtPos->setText(QStringLiteral("1000005"));
    QTest::mouseClick(View->bbtnPosSearch, Qt::LeftButton);
    // Request kind 2 carries the postal code digits, and the found code comes back formatted as
    // "100-0005".
    EXPECT_EQ(Asked, QStringList{QStringLiteral("2:1000005")});
    const QStringList Address{View->edtTdfkn->text(), View->edtAdrs1->text(), View->edtAdrs2->text(),
                              View->edtAdrs3->text()};
    EXPECT_EQ(Address, (QStringList{QStringLiteral("東京都"), QStringLiteral("千代田区"),
                                    QStringLiteral("丸の内一丁目"), QStringLiteral("１－１")}));
    EXPECT_EQ(View->edtPos->text(), QStringLiteral("100-0005"));
    EXPECT_EQ(View->edtCorpKanji->text(),
              QStringLiteral("株式会社丸の内中央郵便局サービスセンター東京本社営業部第一課お客様相談窓口受付係"));
    // A company name from the look-up switches the private/company selector to index 1.
    EXPECT_EQ(View->cbxPrivCorp->currentIndex(), 1);
    // A name wider than its edit shows from its first character, as an entry opened shows it.
    ASSERT_GT(View->edtCorpKanji->fontMetrics().horizontalAdvance(View->edtCorpKanji->text()),
              View->edtCorpKanji->width());
    EXPECT_EQ(View->edtCorpKanji->cursorPosition(), 0);

    // With the second part changed, the found address no longer agrees with the one entered, so
    // the look-up replaces it.
    View->edtAdrs1->setText(QStringLiteral("中央区"));
    QTest::mouseClick(View->bbtnPosSearch, Qt::LeftButton);
    EXPECT_EQ(View->edtAdrs1->text(), QStringLiteral("千代田区"));
    EXPECT_EQ(View->edtAdrs2->text(), QStringLiteral("丸の内"));
    EXPECT_TRUE(View->edtAdrs3->text().isEmpty()) << "a replaced address loses its fourth part";
}

TEST_F(MeiboViewToolsTest, AColourFromAnEntryFoundThatIsNoColourShowsTheButtonFace)
{
    Open(nullptr);
    TDicLookup Found;
    Found.Kind = 9;
    Found.Caller.Tel[0] = QStringLiteral("0312345678");
    Found.Caller.Msg = 1;
    Found.Caller.Msg1 = QStringLiteral("至急");
    // "red" is not written in the "$" hex form used elsewhere for colours, so the panel falls back
    // to the button face.
    Found.Caller.BGColor = QStringLiteral("red");
    Answer = Found;
    QTest::mouseClick(View->bbtnTel1Search, Qt::LeftButton);
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), View->palette().color(QPalette::Button));
    EXPECT_EQ(View->lblMsg1->text(), QStringLiteral("至急"));
    // The answer's number is not in the own directory, so the window keeps the new entry and only
    // shows the message.
    EXPECT_FALSE(View->Inquiry()) << "a number the dictionary knows is no entry to switch to";
}

TEST_F(MeiboViewToolsTest, AttachedFilesAreListedOnceUpToTenAndRenumbered)
{
    TScriptedBoxes Boxes;
    Open(nullptr);
    // The second "/srv/a.pdf" is dropped as a repeat, "/srv/A.pdf" differs in case and is kept,
    // and "cancel" adds nothing.
    Attach("/srv/a.pdf,/srv/a.pdf,/srv/A.pdf,cancel", 4);
    EXPECT_EQ(FileRows(), (QStringList{QStringLiteral("1 /srv/a.pdf"), QStringLiteral("2 /srv/A.pdf")}))
        << "the same path once; names that differ in letter case are two files here";
    QByteArray More;
    for (int I = 3; I <= 10; ++I)
        More += "/srv/f" + QByteArray::number(I) + ".txt,";
    Attach(More, 8);
    EXPECT_EQ(View->lvExtFile->topLevelItemCount(), 10);
    // At ten files the add button is disabled.
    EXPECT_FALSE(View->bbtnAddExtFile->isEnabled());

    // Deleting row index 1 from ten rows leaves nine, numbered again from 1 to 9 with no gap.
    View->lvExtFile->setCurrentItem(View->lvExtFile->topLevelItem(1));
    View->bbtnDelExtFile->click();
    EXPECT_TRUE(View->bbtnAddExtFile->isEnabled());
    const QStringList Rows = FileRows();
    ASSERT_EQ(Rows.size(), 9);
    for (int I = 0; I < Rows.size(); ++I) {
        EXPECT_TRUE(Rows[I].startsWith(QString::number(I + 1) + u' ')) << qPrintable(Rows[I]);
    }
    EXPECT_EQ(View->lvExtFile->currentItem(), View->lvExtFile->topLevelItem(1)) << "the row in the same place";
    // The gathered input has the same nine paths that the list shows.
    EXPECT_EQ(View->GatherInput().ExtFiles.size(), 9);

    Attach("/srv/f11.txt", 1);
    // Back at ten, so the add button is disabled again before the reset.
    ASSERT_FALSE(View->bbtnAddExtFile->isEnabled());
    View->ShowRecord(nullptr); // the next new entry starts with no files
    EXPECT_TRUE(View->bbtnAddExtFile->isEnabled());
    EXPECT_FALSE(View->bbtnDelExtFile->isEnabled());
}

TEST_F(MeiboViewToolsTest, AnAttachedProgramIsNotStarted)
{
    TScriptedBoxes Boxes;
    TUrlRecorder Urls;
    QTemporaryDir Dir;
    const QString Program = Dir.filePath(QStringLiteral("見積.pdf"));
    QFile File(Program);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // A shell script under a ".pdf" name with its owner's execute bit set.
    File.write("#!/bin/sh\ntouch /tmp/started\n");
    File.close();
    File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Open(nullptr);
    Attach(Program.toUtf8(), 1);
    View->bbtnOpenExtFile->click();
    // No URL was handed to the desktop; one message box containing "開けません" was shown instead.
    EXPECT_TRUE(Urls.Opened.isEmpty());
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(Boxes.Texts().constFirst().contains(QStringLiteral("開けません")));
}

TEST_F(MeiboViewToolsTest, TheColourDialogSetsTheColourAndKeepsTheCustomColours)
{
    {
        TMemIniFile Ini(SettingsPath + QStringLiteral("CstmClr.ini"));
        for (int I = 0; I < 16; ++I)
            Ini.WriteString(QStringLiteral("COMMON"), QString::number(I),
                            QStringLiteral("%1").arg(I * 0x111111 % 0x1000000, 6, 16, QLatin1Char('0')).toUpper());
        // Key 15 is overwritten with a value that is not a colour, so the reading of bad values is
        // checked.
        Ini.WriteString(QStringLiteral("COMMON"), QStringLiteral("15"), QStringLiteral("xyz"));
        ASSERT_TRUE(Ini.UpdateFile());
    }
    // The colour dialog first returns "$0000FF" and then cancels.
    TScriptedBoxes Boxes("$0000FF,cancel");
    Open(nullptr);
    View->pgcMeibo->setCurrentWidget(View->tabSub);
    // The message has to be turned on and given a first line before the message panel shows
    // anything.
    QTest::mouseClick(View->chkMsg, Qt::LeftButton);
    View->edtLine1->setText(QStringLiteral("お得意様"));
    View->bbtnBGColor->click();
    EXPECT_EQ(View->ColorText(), QStringLiteral("$0000FF"));
    // "$0000FF" is read with the last byte as red, so it gives QColor(255, 0, 0) on both the
    // message panel and the colour sample.
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(View->pnlBGColor->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(View->lblMsg1->text(), QStringLiteral("お得意様"));
    const TMemIniFile Ini(SettingsPath + QStringLiteral("CstmClr.ini"));
    // Keys 0 to 14 are written back as they were read.
    for (int I = 0; I < 15; ++I)
        EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QString::number(I), QString()),
                  QStringLiteral("%1").arg(I * 0x111111 % 0x1000000, 6, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("15"), QString()), QStringLiteral("000000"))
        << "a value that is no colour reads as black";

    // The cancelled dialog leaves the stored colour text unchanged.
    View->bbtnBGColor->click(); // cancelled
    EXPECT_EQ(View->ColorText(), QStringLiteral("$0000FF"));
    // Reset returns the message panel to the button face colour.
    View->bbtnResetColor->click();
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), View->palette().color(QPalette::Button));
}

TEST_F(MeiboViewToolsTest, EnterWalksTheFormAndTheNoteGivesNoNewLine)
{
    // No look-up hook is set for this test.
    MeiboViewTools.Dictionary = nullptr;
    Open(nullptr);
    View->mmoNote->setPlainText(QStringLiteral("メモ"));
    View->pgcMeibo->setCurrentWidget(View->tabSub);
    View->mmoNote->setFocus();
    // Return in the note neither adds a line nor stays there; it moves focus to the add/update
    // button.
    QTest::keyClick(View->mmoNote, Qt::Key_Return);
    EXPECT_EQ(View->mmoNote->toPlainText(), QStringLiteral("メモ"));
    EXPECT_EQ(QApplication::focusWidget(), View->btnAddUpd);

    View->pgcMeibo->setCurrentWidget(View->tabMain);
    struct TCase
    {
        QWidget* From;
        QWidget* To;
    } Cases[] = {{View->edtTel1, View->edtTel2},   {View->edtTel2, View->edtPos},
                 {View->edtAdrs1, View->edtAdrs2}, {View->edtAdrs3, View->edtCorpKana},
                 {View->edtEMail, View->cbxRank},  {View->cbxRank, View->btnAddUpd}};
    for (const TCase& Case : Cases) {
        Case.From->setFocus();
        QTest::keyClick(Case.From, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), Case.To) << qPrintable(Case.From->objectName());
    }
    // With the history panel shown, Return in the rank box goes to the call list instead of the
    // button; the second click hides the panel again.
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
    View->cbxRank->setFocus();
    QTest::keyClick(View->cbxRank, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), View->lvHisList) << "to the call list while it is shown";
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
}

TEST_F(MeiboViewToolsTest, TheColumnWidthsGoBackToTheFormsWidths)
{
    Open(nullptr);
    // Found by object name as the wide list class, whose column objects hold the widths.
    auto* List = View->findChild<TUniSortListView*>(QStringLiteral("lvHisList"));
    ASSERT_NE(List, nullptr);
    // Widens column 1 and narrows column 6 so that the reset has to change both.
    List->Columns().Item(1)->SetWidth(200);
    List->Columns().Item(6)->SetWidth(10);
    auto* Reset = View->pmColumn->findChild<QAction*>(QStringLiteral("pmiInitializesHeaderWidth"));
    ASSERT_NE(Reset, nullptr);
    EXPECT_EQ(Reset->text(), QStringLiteral("項目幅を初期値に戻す(&R)"));
    Reset->trigger();
    QList<int> Widths;
    for (int I = 0; I < 7; ++I)
        Widths << List->Columns().Item(I)->Width();
    // The widths set in the form for the seven columns, and the reset also clears the sort.
    EXPECT_EQ(Widths, (QList<int>{40, 95, 70, 52, 80, 80, 80}));
    EXPECT_EQ(List->SortDir(), sdNone);
}

// The calls a running program took are those the record window lists for the entry afterwards.
TEST(MeiboViewHistoryE2ETest, TheCallsTheProgramTookAreListedForTheEntry)
{
    TProgramHarness Program;
    Settings = TSettings();
    {
        // First pass: one directory entry, RecNo 0 with the search number "0312345678", is written
        // and the tables are closed before the program starts on the same folder.
        TDMVxRelvo16 Module(Program.DataFolder(), Program.DataFolder());
        DMVxRelvo16 = &Module;
        Module.CreateMeiboTable();
        Module.CreateRecvHisTable();
        {
            TTableUse Use(Module, TDataTable::Meibo);
            MeiboTable->Append();
            MeiboTable->FieldByName(QStringLiteral("RecNo")).SetAsInteger(0);
            MeiboTable->FieldByName(QStringLiteral("SchTel1")).SetAsString(QStringLiteral("0312345678"));
            MeiboTable->FieldByName(QStringLiteral("Tel1")).SetAsString(QStringLiteral("03-1234-5678"));
            MeiboTable->Post();
        }
        Module.FreeRecvHisTable();
        Module.FreeMeiboTable();
        // The global module pointer is cleared before the local module goes out of scope.
        DMVxRelvo16 = nullptr;
    }
    ASSERT_TRUE(Program.StartAndWaitForLine()) << "the line did not open";
    // The exact number, a longer number that begins with it, and an unrelated number are each rung
    // once.
    for (const char* Number : {"0312345678", "03123456789", "0398765432"}) {
        ASSERT_EQ(Program.Ring(QString::fromLatin1(Number)), 0);
        QTest::qWait(1100); // one second apart, so the times tell the calls apart
    }
    // The program has to have stored all three calls before it is stopped, so that the folder
    // holds them.
    ASSERT_TRUE(Program.WaitForRows(3));
    ASSERT_TRUE(Program.Terminate());

    TScriptedBoxes Boxes;
    // Second pass: the same folder is reopened in this process to read what the program wrote.
    TDMVxRelvo16 Module(Program.DataFolder(), Program.DataFolder());
    DMVxRelvo16 = &Module;
    Module.CreateMeiboTable();
    Module.CreateRecvHisTable();
    TCallerRecord Entry;
    {
        TTableUse Use(Module, TDataTable::Meibo);
        ASSERT_EQ(SearchOwnDirectory(DMVxRelvo16, false, QStringLiteral("0312345678"), Entry), IdentifyFound);
    }
    {
        TMeiboView View(*DMVxRelvo16, ::Settings, SettingsPath);
        View.ShowRecord(&Entry);
        View.show();
        // A short wait lets the event loop fill the list before it is read.
        QTest::qWait(10);
        const QAbstractItemModel* Model = View.lvHisList->model();
        ASSERT_EQ(Model->rowCount(), 2);
        EXPECT_EQ(View.HistoryRecNos(), (QList<int>{1, 0})) << "newest first, the third number's call not listed";
        // The exact times depend on when the test runs, so only the shape of the date and time is
        // checked.
        const QRegularExpression Date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
        const QRegularExpression Time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
        for (int Row = 0; Row < 2; ++Row) {
            EXPECT_EQ(Model->index(Row, 0).data().toString(), QString::number(Row + 1));
            EXPECT_TRUE(Date.match(Model->index(Row, 1).data().toString()).hasMatch());
            EXPECT_TRUE(Time.match(Model->index(Row, 2).data().toString()).hasMatch());
        }
    }
    // The tables are freed before the global pointer is cleared, and the module is destroyed at
    // the end of the test.
    Module.FreeRecvHisTable();
    Module.FreeMeiboTable();
    DMVxRelvo16 = nullptr;
}

TEST_F(MeiboViewToolsTest, Screenshots)
{
    // Pictures are taken only when a folder for them is given.
    if (qEnvironmentVariableIsEmpty("VX_SCREENSHOT_DIR"))
        GTEST_SKIP() << "VX_SCREENSHOT_DIR not set";
    Data.AddEntry(3, QStringLiteral("03-1234-5678"), QStringLiteral("090-1234-5678"), QStringLiteral("田中　一郎"));
    for (int I = 0; I < 12; ++I)
        AddCall(I, I % 3 ? QStringLiteral("03-1234-5678") : QStringLiteral("090-1234-5678"), 46000 + I * 0.37,
                I % 2 ? QStringLiteral("Ａ") : QStringLiteral("Ｂ"));
    TCallerRecord Known;
    ASSERT_EQ(SearchOwnDirectory(DMVxRelvo16, false, QStringLiteral("0312345678"), Known), IdentifyFound);
    Known.Msg = 1;
    Known.Msg1 = QStringLiteral("至急折り返し");
    Known.Msg2 = QStringLiteral("担当：佐藤");
    // A "$" hex colour, so the message panel shows a real colour in the picture.
    Known.BGColor = QStringLiteral("$80FFFF");
    Known.ExtFile =
        QStringList{QStringLiteral("/home/office/見積/2026-12.pdf"), QStringLiteral("/home/office/地図.png")};
    Open(&Known);
    View->pgcMeibo->setCurrentWidget(View->tabSub);
    SaveScreenshot(*View, QStringLiteral("meiboview-sub-message"));
    View->pgcMeibo->setCurrentWidget(View->tabMain);
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
    // A short wait lets the panel lay itself out before the picture is taken.
    QTest::qWait(50);
    SaveScreenshot(*View, QStringLiteral("meiboview-calls"));
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
}

namespace {

// Calls From .. To - 1 from distinct numbers of the area "03", one a minute, in one transaction.
void AddAreaCalls(int From, int To)
{
    // One transaction around all the appends keeps filling 1,600 rows quick.
    TTableUse Use(*DMVxRelvo16, TDataTable::RecvHis);
    TTableTransaction Transaction(*RecvHisTable);
    for (int I = From; I < To; ++I) {
        const QString Tel = QStringLiteral("03-%1-%2").arg(1000 + I / 1000).arg(I % 1000, 4, 10, QLatin1Char('0'));
        RecvHisTable->Append();
        RecvHisTable->FieldByName(QStringLiteral("RecNo")).SetAsInteger(I);
        // One minute apart from day 45000, so a higher RecNo is always a newer call.
        RecvHisTable->FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(45000.0 + I / 1440.0);
        RecvHisTable->FieldByName(QStringLiteral("SchTel")).SetAsString(DigitsOnly(Tel));
        RecvHisTable->FieldByName(QStringLiteral("Tel")).SetAsString(Tel);
        RecvHisTable->Post();
    }
    Transaction.Commit();
}

} // namespace

// An entry whose number is an area code owns every call from the area: the panel lists them all,
// newest first, at a cost that follows their number.
TEST_F(MeiboViewToolsTest, ThePanelOfAnAreaCodeEntryCostsStepsInProportionToItsCalls)
{
    Data.AddEntry(1, QStringLiteral("03"), QString(), QStringLiteral("東京の代表"));
    TCallerRecord Entry;
    ASSERT_EQ(SearchOwnDirectory(DMVxRelvo16, false, QStringLiteral("03"), Entry), IdentifyFound);
    long long Steps[2] = {};
    int Added = 0;
    // The calls are cumulative: 400 first, then 1,200 more for 1,600 in all.
    for (const int Count : {400, 1600}) {
        AddAreaCalls(Added, Count);
        Added = Count;
        // Only the steps taken while the window opens are counted.
        const long long Before = TableVmSteps();
        Open(&Entry);
        Steps[Count == 400 ? 0 : 1] = TableVmSteps() - Before;
        ASSERT_EQ(View->HistoryRecNos().size(), Count);
        EXPECT_EQ(View->HistoryRecNos().first(), Count - 1) << "newest first";
        EXPECT_EQ(View->HistoryRecNos().last(), 0);
        View.reset();
    }
    // Four times the calls may cost up to five times the steps, which allows linear growth with
    // some slack.
    EXPECT_LE(Steps[1], 5 * Steps[0]) << Steps[0] << " steps for 400 calls, " << Steps[1] << " for 1600";
}

// An entry numbered "0" owns every call: its window reads the rows its panel shows, whatever the calls,
// and counts the others in the number index alone, a few steps each.
TEST_F(MeiboViewToolsTest, OpeningAnEntryReadsTheRowsItShowsNotItsCalls)
{
    Data.AddEntry(1, QStringLiteral("0"), QString(), QStringLiteral("全国"));
    TCallerRecord Entry;
    ASSERT_EQ(SearchOwnDirectory(DMVxRelvo16, false, QStringLiteral("0"), Entry), IdentifyFound);
    TTableCounters Cost[2];
    TTableCounters Drag[2];
    int Added = 0;
    for (const int Count : {400, 1600}) {
        AddAreaCalls(Added, Count);
        Added = Count;
        ResetTableCounters();
        Open(&Entry);
        // Shows the history panel if it is not already open, so that its rows are drawn.
        if (!View->lvHisList->isVisible())
            QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
        // Repainting now makes the rows read for drawing count before the counters are taken.
        View->lvHisList->viewport()->repaint();
        EXPECT_EQ(RowTexts(0).value(0), QStringLiteral("1")) << "the newest call is drawn";
        // End shows the oldest calls, read from that end of the order, not through every call before them.
        View->lvHisList->setFocus();
        QTest::keyClick(View->lvHisList, Qt::Key_End);
        View->lvHisList->viewport()->repaint();
        // Counts the opening, the first drawing and the jump to the end together.
        Cost[Count == 400 ? 0 : 1] = TableCounters();
        ASSERT_EQ(View->lvHisList->Items().Count(), Count);
        EXPECT_EQ(RowTexts(Count - 1).value(0), QString::number(Count)) << "the oldest call is drawn";
        // The oldest call was written at day 45000.0, which is shown as 2023/03/15.
        EXPECT_EQ(RowTexts(Count - 1).value(1), QStringLiteral("2023/03/15")) << "the oldest call is drawn";
        // The thumb dragged to the middle shows the calls there, read where they lie, not every call
        // on the way to them.
        ResetTableCounters();
        QScrollBar* Thumb = View->lvHisList->verticalScrollBar();
        // Half the scroll range puts the top visible row past the first quarter of the calls,
        // which the check on Middle confirms.
        Thumb->setValue(Thumb->maximum() / 2);
        View->lvHisList->viewport()->repaint();
        Drag[Count == 400 ? 0 : 1] = TableCounters();
        const int Middle = View->lvHisList->indexAt(QPoint(4, 4)).row();
        EXPECT_GT(Middle, Count / 4);
        EXPECT_EQ(RowTexts(Middle).value(0), QString::number(Middle + 1)) << "the calls in the middle are drawn";
        View.reset();
    }
    // The same number of rows read at both sizes shows that the middle is reached without reading
    // the calls before it.
    EXPECT_EQ(Drag[1].RowsRead, Drag[0].RowsRead) << "rows read for the middle at 400 calls and at 1,600";
    EXPECT_LE(Drag[1].VmSteps, 5 * Drag[0].VmSteps)
        << Drag[0].VmSteps << " steps to the middle of 400 calls, " << Drag[1].VmSteps << " of 1,600";
    // Opening and the jump to the end read the same rows at both sizes, and fewer than 300.
    EXPECT_EQ(Cost[1].RowsRead, Cost[0].RowsRead) << "rows read at 400 calls and at 1,600";
    EXPECT_LT(Cost[1].RowsRead, 300);
    // The 1,200 extra calls may add at most four steps each.
    EXPECT_LE(Cost[1].VmSteps - Cost[0].VmSteps, 4 * 1200)
        << Cost[0].VmSteps << " steps at 400 calls, " << Cost[1].VmSteps << " at 1,600";
}
