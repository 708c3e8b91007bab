// The name edits and the closed fields of the real program under a real Japanese input method
// (Mozc through fcitx5 or IBus), typed into with real keys and clicks. Run through
// tests/support/ime-session, once for each framework.
#include "tests/support/ImeDesktop.h"

#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace ImeDesktop;

const QString RecvView = QStringLiteral("ReceiveView");
const QString MeiboView = QStringLiteral("MeiboView");

// How many windows of the program the desktop shows now.
int VisibleWindows(TProgramHarness& Program)
{
    QProcess Tool;
    Tool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(Program.Process().processId())});
    Tool.waitForFinished(10000);
    return static_cast<int>(Tool.readAllStandardOutput().trimmed().split('\n').size());
}

class NameInputImeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VX_REQUIRE_IME_SESSION();
        Program.UseDesktop();
        Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("HisListPopup"), QStringLiteral("1"));
        Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    }

    // The incoming-call window of a new caller, active on the desktop.
    void OpenReceiveView()
    {
        ASSERT_TRUE(Program.StartAndWaitForLine()) << "the line did not open";
        ASSERT_EQ(Program.Ring(QStringLiteral("0399990000")), 0);
        ASSERT_FALSE(LastFill(Program, RecvView).isEmpty()) << "no incoming-call window";
        ASSERT_TRUE(Activate(QStringLiteral("着信照会")));
    }

    // The record window of a new entry, from the menu window's directory list.
    void OpenMeiboView()
    {
        ASSERT_TRUE(Program.StartAndWaitForLine()) << "the line did not open";
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("tbtnMeiboList"));
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MeiboList")));
        Program.AnswerDialog(QStringLiteral("MeiboList"), {}, QStringLiteral("btnAdd"));
        ASSERT_FALSE(LastFill(Program, MeiboView).isEmpty()) << "no record window";
        ASSERT_TRUE(Activate(QStringLiteral("登録名簿　新規登録")));
    }

    // Empties the name pair and puts the focus into Edit, ready for the next name.
    void StartName(const QString& Window, const QString& Edit = QStringLiteral("nmedtNameKanji"))
    {
        Program.ScriptLine({{QStringLiteral("window"), Window},
                            {QStringLiteral("fields"), QJsonObject{{QStringLiteral("nmedtNameKanji"), QString()},
                                                                   {QStringLiteral("nmedtNameKana"), QString()},
                                                                   {QStringLiteral("edtCorpKana"), QString()}}}});
        FocusOn(Program, Window, Edit);
    }

    void ExpectName(const QString& Window, const QString& Kanji, const QString& Kana, const char* Case)
    {
        const QJsonObject Now = Fields(Program, Window);
        EXPECT_EQ(Field(Now, QStringLiteral("nmedtNameKanji")), Kanji) << Case;
        EXPECT_EQ(Field(Now, QStringLiteral("nmedtNameKana")), Kana) << Case;
    }

    // A name longer than the field: the given name's kanji no longer fit, and the reading keeps only
    // what stayed. Twelve kanji, wider than the whole field, keep what fits with their reading. Each
    // cut is told in a note under the edit.
    void TypeNameTooLong(const QString& Window)
    {
        StartName(Window);
        ASSERT_TRUE(Type(QStringLiteral("watanabe")));
        ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return"), QStringLiteral("space")}));
        ASSERT_TRUE(Type(QStringLiteral("sayuri")));
        ASSERT_TRUE(Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(Type(QStringLiteral("tarou")));
        ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return")}));
        Screenshot(QStringLiteral("ime-name-too-long-") + Window); // the note under the edit
        const QJsonObject Now = Fields(Program, Window);
        const QString Kanji = Field(Now, QStringLiteral("nmedtNameKanji"));
        EXPECT_TRUE(Kanji.size() == 6 && Kanji.endsWith(QStringLiteral("　さゆり"))) << Kanji.toStdString();
        EXPECT_EQ(Field(Now, QStringLiteral("nmedtNameKana")), QStringLiteral("ﾜﾀﾅﾍﾞ ｻﾕﾘ"));
        EXPECT_TRUE(ToolTipShown(Program)) << "no note on the name cut";

        StartName(Window);
        ASSERT_TRUE(Type(QStringLiteral("odanobunagatoyotomihideyoshitokugawaieyasu")));
        ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return")}));
        Screenshot(QStringLiteral("ime-twelve-kanji-") + Window);
        ExpectName(Window, QStringLiteral("織田信長豊臣秀"), QStringLiteral("ｵﾀﾞﾉﾌﾞﾅｶﾞﾄﾖﾄﾐﾋﾃﾞﾖｼﾄｸｶﾞﾜｲｴ"),
                   "twelve kanji");
        EXPECT_TRUE(ToolTipShown(Program)) << "no note on the twelve kanji cut";
    }

    // Where the pop-up shows the Column-th name of its first row, once it showed.
    QPoint PopupName(qsizetype Shown, int Column)
    {
        const QJsonObject Popup = LastFill(Program, QStringLiteral("NameDicP"), Shown);
        const QRect Grid = Place(Popup, QStringLiteral("sgNameList"));
        EXPECT_FALSE(Grid.isEmpty()) << "the name-reading pop-up did not show";
        return Grid.topLeft() + QPoint(64 * Column + 32, 8);
    }

    TProgramHarness Program;
};

TEST_F(NameInputImeTest, NumbersAndMailTakePlainLettersWithTheInputMethodOn)
{
    OpenReceiveView();
    for (const char* Name : {"edtTel2", "edtEMail"}) {
        FocusOn(Program, RecvView, QString::fromLatin1(Name));
        ASSERT_TRUE(Type(QString::fromLatin1(Name) == QStringLiteral("edtTel2") ? QStringLiteral("0312349999")
                                                                                : QStringLiteral("taro@example.jp")));
    }
    const QJsonObject Now = Fields(Program, RecvView);
    EXPECT_EQ(Field(Now, QStringLiteral("edtTel2")), QStringLiteral("0312349999"));
    EXPECT_EQ(Field(Now, QStringLiteral("edtEMail")), QStringLiteral("taro@example.jp"));
    // The window takes Japanese where it should: a name field right after is composed.
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("tanaka")));
    ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return")}));
    ExpectName(RecvView, QStringLiteral("田中"), QStringLiteral("ﾀﾅｶ"), "a name after the closed fields");
    TypeNameTooLong(RecvView);
}

TEST_F(NameInputImeTest, TheRecordWindowAndTheSearchDialogKeepNumbersClosedToo)
{
    OpenMeiboView();
    FocusOn(Program, MeiboView, QStringLiteral("edtTel1"));
    ASSERT_TRUE(Type(QStringLiteral("0312349999")));
    FocusOn(Program, MeiboView, QStringLiteral("edtEMail"));
    ASSERT_TRUE(Type(QStringLiteral("hanako@example.jp")));
    const QJsonObject Now = Fields(Program, MeiboView);
    EXPECT_EQ(Field(Now, QStringLiteral("edtTel1")), QStringLiteral("0312349999"));
    EXPECT_EQ(Field(Now, QStringLiteral("edtEMail")), QStringLiteral("hanako@example.jp"));

    // A composition with the pop-up open, for a person to look at.
    StartName(MeiboView);
    ASSERT_TRUE(Type(QStringLiteral("satou")));
    (void)PopupName(1, 1);
    Screenshot(QStringLiteral("ime-meiboview-composition"));
    ASSERT_TRUE(Keys({QStringLiteral("Return")}));
    ExpectName(MeiboView, QStringLiteral("さとう"), QStringLiteral("ｻﾄｳ"), "record window");
    TypeNameTooLong(MeiboView);

    Program.AnswerDialog(MeiboView, {}, QStringLiteral("btnCancel"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MeiboList")));
    Program.AnswerDialog(QStringLiteral("MeiboList"), {}, QStringLiteral("btnSearch"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MeiboSearch")));
    ASSERT_TRUE(Activate(QStringLiteral("登録名簿　検索条件")));
    FocusOn(Program, QStringLiteral("MeiboSearch"), QStringLiteral("edtTel"));
    ASSERT_TRUE(Type(QStringLiteral("0312349999")));
    EXPECT_EQ(Field(Fields(Program, QStringLiteral("MeiboSearch")), QStringLiteral("edtTel")),
              QStringLiteral("0312349999"));
}

TEST_F(NameInputImeTest, OrdinaryTypingStoresTheNameAndItsReading)
{
    OpenReceiveView();
    // Mozc's first candidates, so that what it learns in one test changes nothing in the next.
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("tanaka")));
    // The caret moved between the names, so that undo has a step between them.
    ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return"), QStringLiteral("Home"), QStringLiteral("End"),
                      QStringLiteral("space")}));
    ASSERT_TRUE(Type(QStringLiteral("hanako")));
    ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return")}));
    ExpectName(RecvView, QStringLiteral("田中　花子"), QStringLiteral("ﾀﾅｶ ﾊﾅｺ"), "two names");
    // Undo takes the reading back with the name, redo brings both again.
    ASSERT_TRUE(Keys({QStringLiteral("ctrl+z")}));
    const QJsonObject Undone = Fields(Program, RecvView);
    const QString Name = Field(Undone, QStringLiteral("nmedtNameKanji"));
    const QMap<QString, QString> Readings{{QStringLiteral("田中　"), QStringLiteral("ﾀﾅｶ ")},
                                          {QStringLiteral("田中"), QStringLiteral("ﾀﾅｶ")}};
    ASSERT_TRUE(Readings.contains(Name)) << Name.toStdString();
    EXPECT_EQ(Field(Undone, QStringLiteral("nmedtNameKana")), Readings.value(Name));
    ASSERT_TRUE(Keys({QStringLiteral("ctrl+shift+z")}));
    ExpectName(RecvView, QStringLiteral("田中　花子"), QStringLiteral("ﾀﾅｶ ﾊﾅｺ"), "redone");
    Program.AnswerDialog(RecvView, {}, QStringLiteral("btnAddUpd"));
    QStringList Rows;
    for (int Try = 0; Try < 50 && Rows.isEmpty(); ++Try) {
        QThread::msleep(100);
        Rows = Program.Rows(QStringLiteral("SELECT NameKana, NameKanji FROM Meibo"), QStringLiteral("Meibo.DB"));
        if (Rows == QStringList{QStringLiteral("sqlite3 failed")})
            Rows.clear();
    }
    EXPECT_EQ(Rows, QStringList{QStringLiteral("ﾀﾅｶ ﾊﾅｺ|田中　花子")});
}

TEST_F(NameInputImeTest, ThePopupChoosesByMouseAndByKeysWhileAComposingNameIsOpen)
{
    OpenReceiveView();
    // A double click on the third name of the row replaces the composition.
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("satou")));
    const QPoint Third = PopupName(1, 3);
    Screenshot(QStringLiteral("ime-recvview-composition"));
    ASSERT_TRUE(Click(Third, 2));
    ExpectName(RecvView, QStringLiteral("左藤　"), QStringLiteral("ｻﾄｳ "), "mouse");

    // From the keyboard: Down enters the list, Right walks it, Enter chooses, none of them for Mozc.
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("satou")));
    (void)PopupName(2, 1);
    ASSERT_TRUE(
        Keys({QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Return")}));
    ExpectName(RecvView, QStringLiteral("左藤　"), QStringLiteral("ｻﾄｳ "), "keys");

    // A given name that overflows the field stays out of the name and of the reading, and a note
    // says so.
    Program.ScriptLine(
        {{QStringLiteral("window"), RecvView},
         {QStringLiteral("fields"), QJsonObject{{QStringLiteral("nmedtNameKanji"), QStringLiteral("渡辺　さゆり")},
                                                {QStringLiteral("nmedtNameKana"), QStringLiteral("ﾜﾀﾅﾍﾞ ｻﾕﾘ")}}}});
    FocusOn(Program, RecvView, QStringLiteral("nmedtNameKanji"));
    ASSERT_TRUE(Type(QStringLiteral("tarou")));
    (void)PopupName(3, 1);
    ASSERT_TRUE(Keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    Screenshot(QStringLiteral("ime-recvview-popup-cut"));
    ExpectName(RecvView, QStringLiteral("渡辺　さゆり"), QStringLiteral("ﾜﾀﾅﾍﾞ ｻﾕﾘ"), "overflowing choice");
    EXPECT_TRUE(ToolTipShown(Program)) << "no note on the choice left out";
}

TEST_F(NameInputImeTest, ReadingsFollowWhatWasCommitted)
{
    OpenReceiveView();
    // Committed in pieces: the first segment, then the rest taken back to kana.
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("satouhanako")));
    ASSERT_TRUE(Keys(
        {QStringLiteral("space"), QStringLiteral("ctrl+Down"), QStringLiteral("Escape"), QStringLiteral("Return")}));
    ExpectName(RecvView, QStringLiteral("佐藤はなこ"), QStringLiteral("ｻﾄｳﾊﾅｺ"), "pieces");

    // A prediction: the framework reports no reading through Qt; the name dictionary knows the rest.
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("takaha")));
    ASSERT_TRUE(Keys({QStringLiteral("Tab"), QStringLiteral("Return")}));
    ExpectName(RecvView, QStringLiteral("高橋"), QStringLiteral("ﾀｶﾊｼ"), "prediction");

    // Re-converted, a committed name keeps its reading: a whole name, and a part and the whole of
    // family and given name.
    struct TReConversion
    {
        QStringList Typing;
        QStringList Selecting;
        QString Kana;
    };
    const TReConversion ReConversions[] = {
        {{QStringLiteral("satou"), QStringLiteral("space Return")},
         {QStringLiteral("shift+Home")},
         QStringLiteral("ｻﾄｳ")},
        {{QStringLiteral("End space"), QStringLiteral("hanako"), QStringLiteral("space Return")},
         {QStringLiteral("Home"), QStringLiteral("shift+Right"), QStringLiteral("shift+Right")},
         QStringLiteral("ｻﾄｳ ﾊﾅｺ")},
        {{}, {QStringLiteral("Home"), QStringLiteral("shift+End")}, QStringLiteral("ｻﾄｳ ﾊﾅｺ")},
    };
    StartName(RecvView);
    for (const TReConversion& Case : ReConversions) {
        for (const QString& Step : Case.Typing) {
            // A word of small letters is typed; anything else names keys.
            const bool Word = std::all_of(Step.begin(), Step.end(), [](QChar C) { return C >= u'a' && C <= u'z'; });
            ASSERT_TRUE(Word ? Type(Step) : Keys(Step.split(u' ')));
        }
        const QString Before = Field(Fields(Program, RecvView), QStringLiteral("nmedtNameKanji"));
        ASSERT_TRUE(Keys(Case.Selecting));
        ASSERT_TRUE(Keys({QStringLiteral("Henkan"), QStringLiteral("space"), QStringLiteral("Return")}));
        const QJsonObject Now = Fields(Program, RecvView);
        const std::string Name = Case.Selecting.join(u' ').toStdString() + " of " + Before.toStdString();
        EXPECT_NE(Field(Now, QStringLiteral("nmedtNameKanji")), QString()) << Name;
        EXPECT_EQ(Field(Now, QStringLiteral("nmedtNameKana")), Case.Kana) << Name;
    }

    // Katakana by F7 closes the pop-up; the name keeps its reading.
    StartName(RecvView);
    const int Before = VisibleWindows(Program);
    ASSERT_TRUE(Type(QStringLiteral("satou")));
    (void)PopupName(1, 1);
    EXPECT_EQ(VisibleWindows(Program), Before + 1) << "the pop-up";
    ASSERT_TRUE(Keys({QStringLiteral("F7")}));
    EXPECT_EQ(VisibleWindows(Program), Before) << "the pop-up stayed after F7";
    Screenshot(QStringLiteral("ime-recvview-katakana"));
    ASSERT_TRUE(Keys({QStringLiteral("Return")}));
    ExpectName(RecvView, QStringLiteral("サトウ"), QStringLiteral("ｻﾄｳ"), "katakana");

    // The company's kana field takes the kana of a conversion, never its kanji.
    // (Mozc has learnt サトウ by now, and learns 田中 in the tests before.)
    StartName(RecvView, QStringLiteral("edtCorpKana"));
    ASSERT_TRUE(Type(QStringLiteral("tanaka")));
    ASSERT_TRUE(Keys({QStringLiteral("space"), QStringLiteral("Return")}));
    EXPECT_EQ(Field(Fields(Program, RecvView), QStringLiteral("edtCorpKana")), QStringLiteral("ﾀﾅｶ"));
}

// The history search's date pickers keep Mozc off: a year typed with it on goes in as digits.
TEST_F(NameInputImeTest, TheHistorySearchDatePickersKeepATypedYear)
{
    ASSERT_TRUE(Program.StartAndWaitForLine()) << "the line did not open";
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("tbtnHisList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("HistoryList")));
    Program.AnswerDialog(QStringLiteral("HistoryList"), {}, QStringLiteral("btnSearch"));
    ASSERT_FALSE(LastFill(Program, QStringLiteral("HistorySearch")).isEmpty()) << "no search dialog";
    ASSERT_TRUE(Activate(QStringLiteral("着信対応履歴　検索条件")));
    const QString Search = QStringLiteral("HistorySearch");
    Program.ScriptLine({{QStringLiteral("window"), Search}, {QStringLiteral("click"), QStringLiteral("chkDate")}});
    for (const char* Picker : {"dtpBeginDate", "dtpEndDate"}) {
        FocusOn(Program, Search, QString::fromLatin1(Picker)); // the year selected, as Tab selects it
        ASSERT_TRUE(Type(QStringLiteral("2025")));
        const QString Shown = Field(Fields(Program, Search), QString::fromLatin1(Picker));
        EXPECT_TRUE(Shown.startsWith(QStringLiteral("2025/"))) << Picker << ": " << Shown.toStdString();
    }
    Screenshot(QStringLiteral("ime-history-search-dates"));
}

TEST_F(NameInputImeTest, LeavingInMidCompositionGivesTheNameUp)
{
    OpenReceiveView();
    StartName(RecvView);
    ASSERT_TRUE(Type(QStringLiteral("yamada")));
    const QRect Memo = Place(Fields(Program, RecvView), QStringLiteral("edtMemo1"));
    ASSERT_FALSE(Memo.isEmpty());
    ASSERT_TRUE(Click(Memo.center()));
    ExpectName(RecvView, QString(), QString(), "left by a click");
    EXPECT_EQ(Field(Fields(Program, RecvView), QStringLiteral("edtMemo1")), QString()) << "nothing followed the focus";
}

} // namespace
