/*
 * Drives the directory record window through its behaviours: how new and existing entries are
 * shown, numbering of new entries, checks on the two numbers, replacing and swapping numbers,
 * closing without a write, refused writes, colour and message controls, rank editing, the stored
 * window place, the dial button, notes, the byte limit of the address edit, and focus on the sub
 * tab. The fixture adds three ranks to the global RankHistory. It opens each window on the global
 * DMVxRelvo16 with a fixed clock. TScriptedBoxes answers and records message boxes, and TRecvData
 * reads rows back from the directory file. Save reports 0 while the window stays open and its
 * dialog result once it closes.
 */
#include "directory/list/MeiboPager.h"
#include "directory/picklist/InputLst.h"
#include "directory/record/MeiboVw.h"
#include "main/common/ProgramFiles.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/device/VxComm.h"
#include "main/identify/AppSub.h"
#include "main/settings/Settings.h"
#include "main/start/MainHooks.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp932.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// These are the box texts the window is expected to show, compared with what TScriptedBoxes
// recorded. Each line ends in two spaces, and lines are joined by CRLF.
const QString MsgCounterFull = QStringLiteral("データ管理カウンタが一杯になり登録できませんでした  \r\n"
                                              "最適化処理をおこなうことにより登録できるようになります  ");
const QString MsgSameNumbers = QStringLiteral("電話番号欄にはそれぞれ違う番号を入力してください  ");
const QString MsgBadNumber = QStringLiteral("電話番号は半角数字かハイフンのみが有効です  ");
const QString MsgReplaceIt =
    QStringLiteral("既に同じ電話番号のデータが登録されています  \r\n今回の内容で置き換えますか？  ");
const QString MsgTwoRows =
    QStringLiteral("２つの電話番号がそれぞれ違うデータとして登録されています  \r\n登録できません  ");
const QString MsgNumberTaken =
    QStringLiteral("変更した電話番号と同じ電話番号のデータが  \r\n既に登録されています  \r\n変更はできません  ");

// "$" + the six digits of the button face, blue first, as ColorText keeps it.
QString ButtonFaceText()
{
    // With a face of red 0x12, green 0x34 and blue 0x56, this returns "$563412": blue comes first,
    // and each part is two upper-case hex digits.
    const QColor Face = QApplication::palette().color(QPalette::Button);
    return QStringLiteral("$%1%2%3")
        .arg(Face.blue(), 2, 16, QLatin1Char('0'))
        .arg(Face.green(), 2, 16, QLatin1Char('0'))
        .arg(Face.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Types Text into Widget one character a key, as a keyboard layout that gives them would.
void Type(QWidget* Widget, const QString& Text)
{
    for (const QChar Char : Text) {
        // Qt::Key_unknown carries the character only as event text, so the widget can act on the
        // text alone. sendEvent delivers the press and release straight to the widget, whatever
        // has focus.
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Char));
        QApplication::sendEvent(Widget, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(Char));
        QApplication::sendEvent(Widget, &Release);
    }
}

// The moment the tests write at: 2026-12-09 10:20:30.123.
const QDateTime Moment(QDate(2026, 12, 9), QTime(10, 20, 30, 123));

class MeiboViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from default settings whose folder is the test's own data folder.
        Settings = TSettings();
        SettingsPath = Data.Folder;
        // The order of the three ranks makes Ａ the new-entry default. It also gives the combo
        // three items before the rank test adds a fourth.
        for (const char* Rank : {"Ａ", "Ｂ", "Ｃ"})
            RankHistory->Add(QString::fromUtf8(Rank), 45000);
    }
    void TearDown() override
    {
        Settings = TSettings();
        SettingsPath.clear();
        // Hooks such as the Dial replacement set by one test are cleared so they do not reach
        // later tests.
        MeiboViewTools = TMeiboViewTools();
    }
    void Open(const TCallerRecord* Record)
    {
        // Each call replaces the window; the previous one is destroyed once the new one is
        // assigned.
        View = std::make_unique<TMeiboView>(*DMVxRelvo16, ::Settings, SettingsPath);
        // The clock is fixed at Moment so that saved stamps can be compared exactly.
        View->SetClock([] { return Moment; });
        View->ShowRecord(Record);
        View->show();
        View->activateWindow();
        (void)QTest::qWaitForWindowActive(View.get());
    }
    // The entry of a row as the directory list hands it over.
    TCallerRecord Entry(const QString& Number) const
    {
        TCallerRecord Record;
        // The test fails here unless the look-up reports IdentifyFound. The record comes back
        // filled from the row.
        EXPECT_EQ(SearchOwnDirectory(DMVxRelvo16, false, Number, Record), IdentifyFound) << qPrintable(Number);
        return Record;
    }
    void SetField(int RecNo, const char* Field, const QVariant& Value)
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        // The index name is cleared, so the key given to FindKey is the RecNo.
        MeiboTable->SetIndexName(QString());
        ASSERT_TRUE(MeiboTable->FindKey({RecNo}));
        MeiboTable->Edit();
        TField& Target = MeiboTable->FieldByName(QString::fromLatin1(Field));
        // Only QVariant ints, such as the Msg flag, are written as integers. Everything else is
        // written as text, including digit strings like PrivCorp "1".
        if (Value.typeId() == QMetaType::Int)
            Target.SetAsInteger(Value.toInt());
        else
            Target.SetAsString(Value.toString());
        MeiboTable->Post();
    }
    QStringList Rows(const char* Sql) const { return Data.Rows(MeiboFileName, Sql); }
    // Entry 1 with its message on in the colour text Colour, as the directory list hands it over.
    TCallerRecord ColouredEntry(const QString& Colour)
    {
        // The entry has one number and no second. Colour and flag are set afterwards, then the
        // entry is read back by its digits so the record carries the stored colour text.
        Data.AddEntry(1, QStringLiteral("03-1234-5678"), QString());
        SetField(1, "BGColor", Colour);
        SetField(1, "Msg", 1);
        return Entry(QStringLiteral("0312345678"));
    }
    // Saves with the button; the window's result once it closed, 0 while it is open.
    int Save()
    {
        QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);
        // A window still visible after the click stayed open, so this returns 0. Otherwise it
        // returns the dialog result: 1 after a save, and 2 after a close with nothing written.
        return View->isVisible() ? 0 : View->result();
    }

    TRecvData Data;
    std::unique_ptr<TMeiboView> View;
};

TEST_F(MeiboViewTest, ANewEntryAndAnExistingOneShowThemselves)
{
    Open(nullptr);
    EXPECT_EQ(View->windowTitle(), QStringLiteral("登録名簿　新規登録"));
    EXPECT_EQ(HelpContextOf(View.get()), 39);
    EXPECT_EQ(View->btnAddUpd->text(), QStringLiteral("登録(&A)"));
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("Ａ"));
    EXPECT_EQ(View->cbxPrivCorp->currentText(), QStringLiteral("個人"));
    EXPECT_FALSE(View->edtLine1->isEnabled());
    // A new entry's colour text is the button face, in the same blue-first form ButtonFaceText
    // builds.
    EXPECT_EQ(View->ColorText(), ButtonFaceText());
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    for (const char* Name : {"edtTel1", "lvExtFile", "pnlList", "btnOpenRecv", "mmoNote", "chkMsg", "pnlBGColor"}) {
        EXPECT_NE(View->findChild<QWidget*>(QLatin1String(Name)), nullptr) << Name;
    }
    EXPECT_NE(qobject_cast<TSortListView*>(View->lvExtFile), nullptr);

    // The second number "-" has no digits, so edtTel2 stays empty. The name comes with outer
    // spaces, and the edit shows it without them while the inner full-width space stays.
    Data.AddEntry(7, QStringLiteral("03-1234-5678"), QStringLiteral("-"), QStringLiteral(" 田中　一郎 "));
    SetField(7, "CorpKanji", QStringLiteral("株式会社山田商事東京本社営業部第二課"));
    SetField(7, "Rank", QStringLiteral("Ｂ"));
    SetField(7, "PrivCorp", QStringLiteral("1"));
    SetField(7, "Msg", 1);
    SetField(7, "Msg1", QStringLiteral("至急"));
    // These are two paths joined by CRLF with a trailing CRLF. Each becomes a list row of number,
    // folder and file name, split at "/" or "\" alike.
    SetField(7, "ExtFile", QStringLiteral("/srv/見積/a.pdf\r\nC:\\Docs\\b.xls\r\n"));
    SetField(7, "Note", QStringLiteral("一\r\n二"));
    TCallerRecord Known = Entry(QStringLiteral("0312345678"));
    // The creation stamp is set on the record after the look-up, and the window shows this value
    // with a leading space. The empty change stamp stays empty.
    Known.AddDateTime = DateTimeToDays(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    Open(&Known);
    EXPECT_EQ(View->windowTitle(), QStringLiteral("登録名簿　照会"));
    EXPECT_EQ(HelpContextOf(View.get()), 44);
    EXPECT_EQ(View->btnAddUpd->text(), QStringLiteral("変更(&U)"));
    EXPECT_EQ(View->edtTel2->text(), QString()) << "a number without digits is not shown";
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    EXPECT_FALSE(View->edtTel1->hasSelectedText());
    // The caret is at 12, the end of "03-1234-5678", with nothing selected.
    EXPECT_EQ(View->edtTel1->cursorPosition(), 12);
    EXPECT_EQ(View->nmedtNameKanji->text(), QStringLiteral("田中　一郎"));
    // A name longer than its edit shows from its start.
    EXPECT_EQ(View->edtCorpKanji->cursorPosition(), 0);
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("Ｂ"));
    // PrivCorp "1" selects index 1 of the combo.
    EXPECT_EQ(View->cbxPrivCorp->currentIndex(), 1);
    EXPECT_TRUE(View->chkMsg->isChecked());
    EXPECT_TRUE(View->edtLine1->isEnabled());
    EXPECT_EQ(View->lblMsg1->text(), QStringLiteral("至急"));
    // The stored CRLF shows as a single line break in the note.
    EXPECT_EQ(View->mmoNote->toPlainText(), QStringLiteral("一\n二"));
    ASSERT_EQ(View->lvExtFile->topLevelItemCount(), 2);
    EXPECT_EQ(View->lvExtFile->topLevelItem(0)->text(1), QStringLiteral("/srv/見積/"));
    EXPECT_EQ(View->lvExtFile->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(View->lvExtFile->topLevelItem(1)->text(2), QStringLiteral("b.xls"));
    EXPECT_EQ(View->edtAddDateTime->text(), QStringLiteral(" 2025/01/02 03:04:05"));
    EXPECT_TRUE(View->edtUpdDateTime->text().isEmpty());

    // A rank the list does not hold selects nothing; there is no near match.
    Known.Rank = QStringLiteral("ａ");
    // The lower-case form of a listed rank leaves the combo at -1.
    Open(&Known);
    EXPECT_EQ(View->cbxRank->currentIndex(), -1);
}

TEST_F(MeiboViewTest, NewEntriesTakeTheNextRecNoAndTheUserMayGoOn)
{
    // Yes to going on keeps the window open after the first save. No after the second save closes
    // it with 1.
    TScriptedBoxes Boxes("Yes,No");
    Open(nullptr);
    View->edtTel1->setText(QStringLiteral("03-1234-5678"));
    View->edtCorpKanji->setText(QStringLiteral(" 株式会社トルヴァネ "));
    View->mmoNote->setPlainText(QStringLiteral(" 一行目\n二行目 "));
    View->chkMsg->click();
    EXPECT_TRUE(View->edtLine1->isEnabled());
    EXPECT_EQ(Save(), 0) << "the user goes on with the next entry";
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("登録しました  \r\n続けて登録しますか？  ")});
    EXPECT_EQ(View->windowTitle(), QStringLiteral("登録名簿　新規登録"));
    EXPECT_TRUE(View->edtTel1->text().isEmpty());
    EXPECT_TRUE(View->edtCorpKanji->text().isEmpty());
    EXPECT_FALSE(View->chkMsg->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    // The first entry takes RecNo 0, with the search number built from the digits. The company
    // name loses its outer spaces, but the note keeps them, and its LF is stored as CRLF.
    EXPECT_EQ(Rows("SELECT RecNo, Tel1, SchTel1, CorpKanji, Msg, Note FROM Meibo"),
              QStringList{QStringLiteral("0|03-1234-5678|0312345678|株式会社トルヴァネ|1| 一行目\r\n二行目 ")});

    // Only a second number: it becomes the first.
    View->edtTel2->setText(QStringLiteral("0466-12-3456"));
    EXPECT_EQ(Save(), 1) << "saved, and the user stops";
    // The second number alone is stored as Tel1, with its digits in SchTel1, while Tel2 and
    // SchTel2 stay empty. The RecNo is the next one, 1.
    EXPECT_EQ(Rows("SELECT RecNo, Tel1, SchTel1, Tel2, SchTel2 FROM Meibo WHERE RecNo = 1"),
              QStringList{QStringLiteral("1|0466-12-3456|0466123456||")});

    // Times: the creation in whole seconds, the change and the access to the millisecond.
    const QStringList Stamps = Rows("SELECT AddDateTime, UpdDateTime, AxsDateTime FROM Meibo WHERE RecNo = 1");
    ASSERT_EQ(Stamps.size(), 1);
    const QStringList Parts = Stamps[0].split(u'|');
    // Stamps are stored as day numbers, and DaysToDateTime turns each back into a date and time
    // for the comparison.
    EXPECT_EQ(DaysToDateTime(Parts[0].toDouble()), QDateTime(QDate(2026, 12, 9), QTime(10, 20, 30)));
    EXPECT_EQ(DaysToDateTime(Parts[1].toDouble()), Moment);
    EXPECT_EQ(DaysToDateTime(Parts[2].toDouble()), Moment);
}

TEST_F(MeiboViewTest, TheCounterRunsOutAt99999)
{
    TScriptedBoxes Boxes;
    // An entry already at RecNo 99999 leaves no next number. The save is refused with two boxes,
    // and the row count stays 1.
    Data.AddEntry(99999, QStringLiteral("03-1111-1111"), QString());
    Open(nullptr);
    View->edtTel1->setText(QStringLiteral("03-2222-2222"));
    EXPECT_EQ(Save(), 2) << "refused: nothing was saved in this window";
    EXPECT_EQ(Boxes.Texts(), QStringList({MsgCounterFull, QStringLiteral("登録できませんでした  ")}));
    EXPECT_EQ(Rows("SELECT count(*) FROM Meibo"), QStringList{QStringLiteral("1")});
}

TEST_F(MeiboViewTest, NumbersAreCheckedBeforeAnythingIsLookedUp)
{
    TScriptedBoxes Boxes;
    Open(nullptr);
    // The same digits written two ways count as the same number, so the check compares digits
    // rather than text.
    View->edtTel1->setText(QStringLiteral("03-1234-5678"));
    View->edtTel2->setText(QStringLiteral("0312345678"));
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(Boxes.Texts(), QStringList{MsgSameNumbers});
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel1);
    // Focus returns to the first number with its whole text selected, ready to be retyped.
    EXPECT_EQ(View->edtTel1->selectedText(), QStringLiteral("03-1234-5678"));

    View->edtTel1->clear();
    // Full-width digits and a full-width dash fail the half-width check, and focus goes to the
    // edit that holds them.
    View->edtTel2->setText(QStringLiteral("０３－１２３４"));
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(Boxes.Texts().last(), MsgBadNumber);
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel2);
    // value(0, "0") reads an empty result as a zero count; either way no row was written.
    EXPECT_EQ(Rows("SELECT count(*) FROM Meibo").value(0, QStringLiteral("0")), QStringLiteral("0"));
}

TEST_F(MeiboViewTest, BothNumbersOfOneEntryOfferItsReplacement)
{
    // No declines the first replacement offer. Yes accepts the second, and the closing No declines
    // going on, so that save closes with 1.
    TScriptedBoxes Boxes("No,Yes,No");
    // Entry 3 already holds both numbers, in the opposite order.
    Data.AddEntry(3, QStringLiteral("03-1234-5678"), QStringLiteral("0466-12-3456"), QStringLiteral("旧"));
    Open(nullptr);
    View->edtTel1->setText(QStringLiteral("0466-12-3456"));
    View->edtTel2->setText(QStringLiteral("03-1234-5678"));
    View->nmedtNameKanji->setText(QStringLiteral("新"));
    EXPECT_EQ(Save(), 0) << "declined";
    EXPECT_EQ(Boxes.Texts(), QStringList{MsgReplaceIt});
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel2) << "the second number hit as well";

    EXPECT_EQ(Save(), 1);
    EXPECT_EQ(Boxes.Texts().mid(1),
              QStringList({MsgReplaceIt, QStringLiteral("変更しました  \r\n続けて登録しますか？  ")}));
    // The replacement keeps RecNo 3, writes the numbers in their new order with the new name, and
    // adds no row.
    EXPECT_EQ(Rows("SELECT RecNo, Tel1, Tel2, NameKanji FROM Meibo"),
              QStringList{QStringLiteral("3|0466-12-3456|03-1234-5678|新")});

    // The numbers of two entries cannot become one entry.
    Data.AddEntry(4, QStringLiteral("090-1111-2222"), QString());
    // Entry 4 owns the first number and entry 3 the second, so the save is refused without a
    // replacement offer.
    Open(nullptr);
    View->edtTel1->setText(QStringLiteral("090-1111-2222"));
    View->edtTel2->setText(QStringLiteral("0466-12-3456"));
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(Boxes.Texts().last(), MsgTwoRows);
}

TEST_F(MeiboViewTest, AnExistingEntrysNumbersMayBeSwappedButNotTakenFromAnother)
{
    TScriptedBoxes Boxes;
    Data.AddEntry(1, QStringLiteral("03-1234-5678"), QStringLiteral("0466-12-3456"));
    // An import left a second entry with the same number: a look-up of it would refuse the swap.
    Data.AddEntry(2, QStringLiteral("0466-12-3456"), QString());
    TCallerRecord Known = Entry(QStringLiteral("0312345678"));
    ASSERT_EQ(Known.RecNo, 1);
    Open(&Known);
    // The exchange button swaps the two edits. Both numbers already belong to entry 1, so the save
    // goes through with no box, even though entry 2 also holds the new first number.
    QTest::mouseClick(View->bbtnExchange, Qt::LeftButton);
    EXPECT_EQ(View->edtTel1->text(), QStringLiteral("0466-12-3456"));
    EXPECT_EQ(Save(), 1);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    EXPECT_EQ(Rows("SELECT Tel1, Tel2 FROM Meibo WHERE RecNo = 1"),
              QStringList{QStringLiteral("0466-12-3456|03-1234-5678")});

    // Read again so that the record carries the swapped numbers.
    Known = Entry(QStringLiteral("0312345678"));
    Data.AddEntry(5, QStringLiteral("090-5555-5555"), QString());
    Open(&Known);
    // The second number is changed to the number entry 5 owns; the save is refused and focus
    // returns to that edit.
    View->edtTel2->setText(QStringLiteral("090-5555-5555"));
    EXPECT_EQ(Save(), 0);
    EXPECT_EQ(Boxes.Texts(), QStringList{MsgNumberTaken});
    EXPECT_EQ(QApplication::focusWidget(), View->edtTel2);
}

TEST_F(MeiboViewTest, AnUnchangedEntryClosesWithoutAWrite)
{
    TScriptedBoxes Boxes;
    Data.AddEntry(1, QStringLiteral("03-1234-5678"), QString());
    SetField(1, "ExtFile", QStringLiteral("/home/office/Plan.pdf\r\n"));
    // "$0000FF" is read blue first, so both panels show pure red.
    SetField(1, "BGColor", QStringLiteral("$0000FF"));
    SetField(1, "Msg", 1);
    const QStringList Before = Rows("SELECT UpdDateTime, AxsDateTime FROM Meibo");
    TCallerRecord Known = Entry(QStringLiteral("0312345678"));
    Open(&Known);
    EXPECT_EQ(View->pnlBGColor->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Nothing changed, so the window closes with 2, shows no box and leaves both stamps as they
    // were.
    EXPECT_EQ(Save(), 2);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    EXPECT_EQ(Rows("SELECT UpdDateTime, AxsDateTime FROM Meibo"), Before);

    // Another file on this system, though it differs only in letter case.
    Open(&Known);
    // The edited name is joined back to its folder with the trailing CRLF, and BGColor keeps its
    // stored text.
    View->lvExtFile->topLevelItem(0)->setText(2, QStringLiteral("plan.pdf"));
    EXPECT_EQ(Save(), 1);
    EXPECT_EQ(Rows("SELECT ExtFile, BGColor FROM Meibo"),
              QStringList{QStringLiteral("/home/office/plan.pdf\r\n|$0000FF")});
}

TEST_F(MeiboViewTest, AWriteTheTableRefusesKeepsTheWindowAndTheInput)
{
    TScriptedBoxes Boxes;
    // Writes to the Meibo table of the directory file are made to fail.
    Data.BreakWrites(MeiboFileName, "Meibo");
    Open(nullptr);
    View->edtTel1->setText(QStringLiteral("03-1234-5678"));
    View->edtCorpKanji->setText(QStringLiteral("株式会社トルヴァネ"));
    EXPECT_EQ(Save(), 0) << "the window stays";
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("登録できませんでした  ")});
    EXPECT_EQ(View->edtCorpKanji->text(), QStringLiteral("株式会社トルヴァネ"));
    // After the failed write the window keeps its input and Saved stays false. Cancel then closes
    // it with 2.
    EXPECT_FALSE(View->Saved());
    QTest::mouseClick(View->btnCancel, Qt::LeftButton);
    EXPECT_EQ(View->result(), 2);
}

TEST_F(MeiboViewTest, AColourTextThatIsNoColourShowsTheButtonFaceUntilSaved)
{
    TScriptedBoxes Boxes;
    // "xyz" is no colour number, so the panel shows the button face. The row keeps "xyz" until a
    // save of another change writes the button-face text in its place.
    TCallerRecord Known = ColouredEntry(QStringLiteral("xyz"));
    Open(&Known);
    EXPECT_EQ(View->pnlBGColor->palette().color(QPalette::Window), View->palette().color(QPalette::Button));
    EXPECT_EQ(Rows("SELECT BGColor FROM Meibo"), QStringList{QStringLiteral("xyz")});
    View->edtMemo1->setText(QStringLiteral("変更"));
    EXPECT_EQ(Save(), 1);
    EXPECT_EQ(Rows("SELECT BGColor FROM Meibo"), QStringList{ButtonFaceText()});
}

TEST_F(MeiboViewTest, TheRankButtonEditsTheRankListAndRefillsTheCombo)
{
    Open(nullptr);
    // Index 1 is the second rank, Ｂ, and this selection must survive the refill.
    View->cbxRank->setCurrentIndex(1);
    // Queued before the click, this runs inside the editor's modal loop. It finds the editor as
    // the active modal widget, checks it shows one tab, adds a name and confirms with OK.
    QTimer::singleShot(0, [] {
        auto* Editor = qobject_cast<TInputList*>(QApplication::activeModalWidget());
        ASSERT_NE(Editor, nullptr);
        EXPECT_EQ(Editor->tabctlInputList->count(), 1);
        Editor->edtName->setText(QStringLiteral("特別"));
        Editor->bbtnAdd->click();
        Editor->btnOk->click();
    });
    QTest::mouseClick(View->bbtnRank, Qt::LeftButton);
    // The added rank comes first, giving four items. The current text is still Ｂ, and focus is
    // back on the combo.
    ASSERT_EQ(View->cbxRank->count(), 4);
    EXPECT_EQ(View->cbxRank->itemText(0), QStringLiteral("特別"));
    EXPECT_EQ(View->cbxRank->currentText(), QStringLiteral("Ｂ"));
    EXPECT_EQ(View->focusWidget(), View->cbxRank);
}

TEST_F(MeiboViewTest, TheWindowKeepsItsPlaceAndItsHistoryPanel)
{
    {
        // The braces end the ini object after UpdateFile has written the place, before the window
        // opens.
        TMemIniFile Ini(SettingsFileName());
        Ini.WriteInteger(QStringLiteral("MEIBO VIEW"), QStringLiteral("Left"), 40);
        Ini.WriteInteger(QStringLiteral("MEIBO VIEW"), QStringLiteral("Top"), 30);
        ASSERT_TRUE(Ini.UpdateFile());
    }
    Open(nullptr);
    EXPECT_EQ(View->pos(), QPoint(40, 30));
    EXPECT_FALSE(View->pnlList->isVisible());
    // This is the height with the panel hidden; showing the panel must make the window taller.
    const int Short = View->height();
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
    EXPECT_TRUE(View->pnlList->isVisible());
    EXPECT_GT(View->height(), Short);
    EXPECT_EQ(View->btnOpenRecv->text(), QStringLiteral("照会データの履歴一覧を隠す(&H)"));
    // Destroying the window stores RecvList as true, and the next window reads that and opens with
    // the panel shown.
    View.reset();
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_TRUE(Ini.ReadBool(QStringLiteral("MEIBO VIEW"), QStringLiteral("RecvList"), false));
    Open(nullptr);
    EXPECT_TRUE(View->pnlList->isVisible()) << "the next window opens as the last one closed";
}

// The place is fitted to the screen with the history panel's height: a window stored beyond the screen's
// bottom opens whole, panel and all.
TEST_F(MeiboViewTest, APlaceOffEveryScreenOpensInsideTheWorkArea)
{
    {
        // The stored place lies far beyond the screen, with the panel set to open.
        TMemIniFile Ini(SettingsFileName());
        Ini.WriteInteger(QStringLiteral("MEIBO VIEW"), QStringLiteral("Left"), 3000);
        Ini.WriteInteger(QStringLiteral("MEIBO VIEW"), QStringLiteral("Top"), 2000);
        Ini.WriteBool(QStringLiteral("MEIBO VIEW"), QStringLiteral("RecvList"), true);
        ASSERT_TRUE(Ini.UpdateFile());
    }
    Open(nullptr);
    ASSERT_TRUE(View->pnlList->isVisible());
    // The frame geometry, title bar included, must lie inside the screen's available area.
    const QRect Area = View->screen()->availableGeometry();
    EXPECT_TRUE(Area.contains(View->frameGeometry())) << View->frameGeometry().bottom() << " below " << Area.bottom();
}

TEST_F(MeiboViewTest, TheDialButtonFollowsTheAdaptersDialCapability)
{
    // The adapter library is loaded from VX_BIN_DIR, and LoadKinds must succeed before any case
    // runs.
    SerialCommDLL = TVxCommDLL::Create(nullptr, 0, QStringLiteral(VX_BIN_DIR "/"));
    ASSERT_NE(SerialCommDLL, nullptr);
    ASSERT_TRUE(SerialCommDLL->LoadKinds());
    VxCommDLL = SerialCommDLL.get();
    // A Dial hook that does nothing is installed before any window opens.
    MeiboViewTools.Dial = [](TMeiboView&, const QStringList&) {};
    // Each case pairs an adapter kind with the expected state of the dial button.
    const struct
    {
        int Adapter;
        bool Enabled;
    } Cases[] = {{1, false}, {3, true}, {999, true}}; // an unlisted kind may dial
    for (const auto& Case : Cases) {
        Settings.Adapter = Case.Adapter;
        Open(nullptr);
        EXPECT_EQ(View->bbtnDial->isEnabled(), Case.Enabled) << Case.Adapter;
    }
    // The window goes before the library. VxCommDLL is a raw alias of SerialCommDLL, so it is
    // cleared before the owner is reset.
    View.reset();
    VxCommDLL = nullptr;
    SerialCommDLL.reset();
}

// With VX_SCREENSHOT_DIR set, both tabs of the window and the pick-list editor are saved as PNG.
TEST_F(MeiboViewTest, Screenshots)
{
    // The test is skipped unless the variable names a folder.
    const QString Folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (Folder.isEmpty())
        GTEST_SKIP() << "VX_SCREENSHOT_DIR not set";
    // These three captions become the select-item labels in the window.
    Settings.SelectItem1 = QStringLiteral("内容");
    Settings.SelectItem2 = QStringLiteral("メモ");
    Settings.SelectItem3 = QStringLiteral("受付");
    Data.AddEntry(12, QStringLiteral("03-1234-5678"), QStringLiteral("090-1234-5678"), QStringLiteral("田中　一郎"));
    const struct
    {
        const char* Field;
        QVariant Value;
    } Fields[] = {
        {"Pos", QStringLiteral("1000001")},
        {"Tdfkn", QStringLiteral("東京都")},
        {"Adrs1", QStringLiteral("千代田区")},
        {"Adrs2", QStringLiteral("千代田１－１")},
        {"Adrs3", QStringLiteral("トルヴァネビル３階")},
        {"CorpKana", QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾄﾙｳﾞｧﾈ")},
        {"CorpKanji", QStringLiteral("株式会社トルヴァネ")},
        {"NameKana", QStringLiteral("ﾀﾅｶ ｲﾁﾛｳ")},
        {"PrivCorp", QStringLiteral("1")},
        {"Memo1", QStringLiteral("月末締め")},
        {"Memo2", QStringLiteral("午前中は不在")},
        {"EMail", QStringLiteral("tanaka@example.jp")},
        {"Rank", QStringLiteral("Ｂ")},
        {"Msg", 1},
        {"Msg1", QStringLiteral("至急折り返し")},
        {"Msg2", QStringLiteral("担当：佐藤")},
        {"BGColor", QStringLiteral("$80FFFF")},
        {"ExtFile", QStringLiteral("/home/office/見積/2026-12.pdf\r\n/home/office/地図.png\r\n")},
        {"Note", QStringLiteral("駐車場は裏手\r\n請求書は郵送")},
    };
    // All fields are written to entry 12 before it is looked up, so the record carries them.
    for (const auto& F : Fields)
        SetField(12, F.Field, F.Value);
    TCallerRecord Known = Entry(QStringLiteral("0312345678"));
    Known.AddDateTime = DateTimeToDays(QDateTime(QDate(2025, 4, 1), QTime(9, 30, 0)));
    Known.UpdDateTime = DateTimeToDays(Moment);
    Open(&Known);
    // The main tab, the sub tab, the open history panel and a new entry are each grabbed in turn.
    // The second click hides the panel again before the new-entry window opens.
    View->grab().save(QDir(Folder).filePath(QStringLiteral("meiboview-main.png")));
    View->pgcMeibo->setCurrentWidget(View->tabSub);
    View->grab().save(QDir(Folder).filePath(QStringLiteral("meiboview-sub.png")));
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
    View->grab().save(QDir(Folder).filePath(QStringLiteral("meiboview-history.png")));
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);
    Open(nullptr);
    View->grab().save(QDir(Folder).filePath(QStringLiteral("meiboview-new.png")));

    // Three names are added to the first select-item list. The editor is prepared, shown on list 1
    // with its second row selected and a name typed, then grabbed.
    SelItemHistory[0]->Add(QStringLiteral("見積依頼"), 45000);
    SelItemHistory[0]->Add(QStringLiteral("注文"), 45000);
    SelItemHistory[0]->Add(QStringLiteral("苦情"), 45000);
    TInputList Editor(DMVxRelvo16, ::Settings);
    Editor.Prepare(false);
    Editor.SelectList(1);
    Editor.show();
    Editor.lbxList->item(1)->setSelected(true);
    Editor.edtName->setText(QStringLiteral("問い合わせ"));
    Editor.grab().save(QDir(Folder).filePath(QStringLiteral("inputlist.png")));
}

} // namespace

// A full address edit takes no more: a character typed into it is refused, the text around the
// caret stays whole, and of a longer insertion only what fits goes in.
TEST_F(MeiboViewTest, AFullEditRefusesWhatDoesNotFitAndKeepsItsText)
{
    TScriptedBoxes Boxes;
    Open(nullptr);
    QLineEdit* Edit = View->edtAdrs3;
    // 58 double-byte characters, 56 plus 2, fill the edit. A caret at 3 puts the typed character
    // inside the text rather than at its end.
    const QString Full = QString(56, QChar(u'ア')) + QStringLiteral("ビル"); // 116 bytes
    Edit->setText(Full);
    Edit->setFocus();
    Edit->setCursorPosition(3);
    Type(Edit, QStringLiteral("西"));
    EXPECT_EQ(Edit->text(), Full) << "the last character must not give way";
    // Backspace at 3 removes one character and frees 2 bytes, leaving 114.
    QTest::keyClick(Edit, Qt::Key_Backspace);
    EXPECT_EQ(Cp932Width(Edit->text()), 114);
    QInputMethodEvent Commit; // an input method commits two characters where one fits
    Commit.setCommitString(QStringLiteral("西東"));
    QApplication::sendEvent(Edit, &Commit);
    // Only 西 fits into the 2 freed bytes, at the caret after the two leading characters; 東 is
    // dropped.
    EXPECT_EQ(Edit->text(),
              QString(2, QChar(u'ア')) + QStringLiteral("西") + QString(53, QChar(u'ア')) + QStringLiteral("ビル"));
    Edit->selectAll();
    Type(Edit, QStringLiteral("南"));
    // Typing over a selection first removes it, so the replacement fits.
    EXPECT_EQ(Edit->text(), QStringLiteral("南")) << "a selection replaced makes room";

    // With a number set and the edit full again, a character typed at its start is refused. The
    // saved address is exactly the full text.
    View->edtTel1->setText(QStringLiteral("03-1234-5678"));
    Edit->setText(Full);
    Edit->setCursorPosition(0);
    Type(Edit, QStringLiteral("西"));
    (void)Save(); // a new entry: the window offers to go on with the next
    EXPECT_EQ(Rows("SELECT Adrs3 FROM Meibo"), QStringList{Full});
}

// A colour is a number however it is written; the entry keeps the text it had, and the colour
// controls follow the message switch.
TEST_F(MeiboViewTest, AShortColourNumberIsAColourAndTheColourButtonsFollowTheMessage)
{
    TScriptedBoxes Boxes;
    // "$FF" is read as the number 0xFF, which is red in blue-first order, and both panels show
    // red.
    TCallerRecord Known = ColouredEntry(QStringLiteral("$FF"));
    Open(&Known);
    EXPECT_EQ(View->pnlBGColor->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(View->pnlMsg->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(Save(), 2) << "nothing changed";
    Open(&Known);
    View->edtMemo1->setText(QStringLiteral("変更"));
    EXPECT_EQ(Save(), 1);
    // Saving another change writes the colour text back as "$FF", not in a six-digit form, and the
    // message flag stays 1.
    EXPECT_EQ(Rows("SELECT BGColor, Msg FROM Meibo"), QStringList{QStringLiteral("$FF|1")});

    // With the message switched off, the colour buttons and the message panel are disabled.
    SetField(1, "Msg", 0);
    TCallerRecord Quiet = Entry(QStringLiteral("0312345678"));
    Open(&Quiet);
    EXPECT_FALSE(View->bbtnBGColor->isEnabled());
    EXPECT_FALSE(View->bbtnResetColor->isEnabled());
    EXPECT_FALSE(View->pnlMsg->isEnabled());
    // Further boxes are answered OK. click() on a disabled button does nothing, so after the save
    // the colour is still "$FF" and Msg is still 0.
    qputenv("VX_MSGBOX_ANSWERS", "OK");
    View->bbtnBGColor->click();
    View->edtMemo1->setText(QStringLiteral("変更２"));
    EXPECT_EQ(Save(), 1);
    EXPECT_EQ(Rows("SELECT BGColor, Msg FROM Meibo"), QStringList{QStringLiteral("$FF|0")});
    Open(&Quiet);
    // Turning the message on enables the colour button and the message panel.
    QTest::mouseClick(View->chkMsg, Qt::LeftButton);
    EXPECT_TRUE(View->bbtnBGColor->isEnabled());
    EXPECT_TRUE(View->pnlMsg->isEnabled());
}

// A note read from the list keeps its last line break through a save of something else, and the
// keyboard can break a line: Ctrl+Enter, since Enter moves on.
TEST_F(MeiboViewTest, TheNoteKeepsItsLastBreakAndCtrlEnterBreaksALine)
{
    TScriptedBoxes Boxes;
    Data.AddEntry(1, QStringLiteral("03-1234-5678"), QString());
    SetField(1, "Note", QStringLiteral("折り返し連絡\r\n"));
    // Listed is filled straight from the row by MeiboRowToRecord, so its note keeps the trailing
    // CRLF.
    TCallerRecord Listed;
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        MeiboTable->SetIndexName(QString());
        ASSERT_TRUE(MeiboTable->FindKey({1}));
        MeiboRowToRecord(*MeiboTable, Listed);
    }
    Open(&Listed);
    // The note reads back with its trailing break, so nothing counts as changed.
    EXPECT_EQ(Save(), 2) << "nothing changed";
    Open(&Listed);
    View->edtMemo1->setText(QStringLiteral("変更"));
    EXPECT_EQ(Save(), 1);
    // Saving a change to another field writes the note back with its trailing CRLF.
    EXPECT_EQ(Rows("SELECT Note FROM Meibo"), QStringList{QStringLiteral("折り返し連絡\r\n")});

    Open(&Listed);
    View->mmoNote->setFocus();
    View->mmoNote->moveCursor(QTextCursor::End);
    Type(View->mmoNote, QStringLiteral("午後"));
    QTest::keyClick(View->mmoNote, Qt::Key_Return, Qt::ControlModifier);
    Type(View->mmoNote, QStringLiteral("再度"));
    EXPECT_TRUE(View->mmoNote->hasFocus());
    QTest::keyClick(View->mmoNote, Qt::Key_Return);
    // Plain Return takes focus to the save button without adding a line.
    EXPECT_TRUE(View->btnAddUpd->hasFocus());
    EXPECT_EQ(Save(), 1);
    // The typed text follows the kept trailing break directly, and the Ctrl+Return break is stored
    // as CRLF.
    EXPECT_EQ(Rows("SELECT Note FROM Meibo"), QStringList{QStringLiteral("折り返し連絡\r\n午後\r\n再度")});
}

// Opening the sub tab puts the caret where something can be typed, not into the date stamps.
TEST_F(MeiboViewTest, TheSubTabDoesNotFocusItsDateStamps)
{
    TScriptedBoxes Boxes;
    Open(nullptr);
    View->edtTel1->setFocus();
    // The sub tab is opened while the first number has focus. Neither the switch nor a Tab from
    // the page may land on the creation or change stamp edits.
    View->pgcMeibo->setCurrentIndex(1);
    QWidget* Focused = QApplication::focusWidget();
    EXPECT_NE(Focused, View->edtAddDateTime);
    EXPECT_NE(Focused, View->edtUpdDateTime);
    QTest::keyClick(View->pgcMeibo->currentWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), View->edtAddDateTime);
}
