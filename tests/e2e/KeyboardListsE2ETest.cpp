#include "main/common/ProgramFiles.h"
#include "tests/support/ManyCalls.h"
#include "tests/support/MeiboFixture.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/XDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// The lists as someone who works from the keyboard alone meets them on a desktop with a window manager:
// the menu window's mnemonics open them, the opened window takes the keys, and a place stored on a
// screen that is gone opens on the screen there is.
class KeyboardListsE2ETest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString Missing = TXDesktop::Missing(true, true); !Missing.isEmpty())
            GTEST_SKIP() << Missing.toStdString();
        Desktop = std::make_unique<TXDesktop>(Program.TempPath(QStringLiteral("desktop-ready")));
        ASSERT_TRUE(Desktop->Ready);
        Desktop->Host(Program);
    }

    // Starts the program with its menu window shown and waits until the window manager has it.
    void StartWithMenuWindow()
    {
        Program.SetSetting(QStringLiteral("SCREEN VIEW"), QStringLiteral("MenuVisible"), QStringLiteral("1"));
        ASSERT_TRUE(Program.StartAndWaitForLine());
        Menu = Desktop->WaitForWindow(QStringLiteral("Tolvane１６ メニュー"));
        ASSERT_NE(Menu, 0u);
    }

    // Opens a list through the menu window's "ファイル(&F)" and its item's mnemonic Key, then, as its keys
    // go, moves to the second line and asks for it with "照会(&I)": Enter in the list goes to the button,
    // which the key Ask then presses.
    void InquireSecondLine(const QString& Key, const QString& Title, const QString& Ask)
    {
        Desktop->KeyIn(Menu, QStringLiteral("alt+f"));
        Type(Key);
        const qulonglong List = Desktop->WaitForWindow(Title);
        ASSERT_NE(List, 0u);
        ASSERT_TRUE(BecomesActive(List)) << "the list opened without the keyboard";
        Type(QStringLiteral("Down"));
        Type(QStringLiteral("Return"));
        Type(Ask);
    }

    void Type(const QString& Keys) const { Desktop->Type(Keys); }
    [[nodiscard]] bool BecomesActive(qulonglong Window) const { return Desktop->BecomesActive(Window); }

    // Whether the last fill of the window named Name shows Text anywhere.
    [[nodiscard]] bool LastFillShows(const QString& Name, const QString& Text) const
    {
        const QList<QJsonObject> Fills = Program.WindowFills(Name);
        return !Fills.isEmpty() && QString::fromUtf8(QJsonDocument(Fills.last()).toJson()).contains(Text);
    }

    // Clicks Button of the open window Name through its script and waits until that was done.
    void ClickAndWait(const QString& Name, const QString& Button)
    {
        const qsizetype Before = Program.WindowFills(Name).size();
        Program.ScriptLine(
            {{QStringLiteral("window"), Name}, {QStringLiteral("click"), Button}, {QStringLiteral("log"), true}});
        QElapsedTimer Clock;
        Clock.start();
        while (Program.WindowFills(Name).size() <= Before && Clock.elapsed() < TProgramHarness::Patience)
            QThread::msleep(100);
    }

    // The boxes shown so far, for a failure's message.
    [[nodiscard]] QString BoxTexts() const
    {
        QStringList Texts;
        for (const QJsonObject& Box : Program.Boxes())
            Texts << Box.value(QStringLiteral("text")).toString();
        return Texts.join(QStringLiteral(" | "));
    }

    TProgramHarness Program;
    std::unique_ptr<TXDesktop> Desktop;
    qulonglong Menu = 0;
};

// Alt+F, R opens the call-history list with its list in hand: Down moves to the older call, Enter to
// "照会(&I)", and Enter there opens that call in the incoming-call window.
TEST_F(KeyboardListsE2ETest, TheCallHistoryListOpenedByKeysTakesTheKeys)
{
    StartWithMenuWindow();
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    ASSERT_TRUE(Program.WaitForRows(1));
    ASSERT_EQ(Program.Ring(QStringLiteral("0698765432")), 0);
    ASSERT_TRUE(Program.WaitForRows(2));

    InquireSecondLine(QStringLiteral("r"), QStringLiteral("着信対応履歴一覧"), QStringLiteral("Return"));
    if (HasFatalFailure())
        return;
    ASSERT_NE(Desktop->WaitForWindow(QStringLiteral("着信照会")), 0u);
    EXPECT_TRUE(LastFillShows(QStringLiteral("ReceiveView"), QStringLiteral("03-1234-5678")))
        << "the incoming-call window shows another call than the one Down selected";
    Desktop->Screenshot(QStringLiteral("keyboard-history-inquiry"));
}

// Alt+F, M opens the directory list, modal, with its list in hand: Down, Enter and Space on "照会(&I)"
// open the second entry.
TEST_F(KeyboardListsE2ETest, TheDirectoryListOpenedByKeysTakesTheKeys)
{
    WriteMeiboEntries(Program.DataFolder(), {{{QStringLiteral("RecNo"), 1},
                                              {QStringLiteral("SchTel1"), QStringLiteral("0312345678")},
                                              {QStringLiteral("Tel1"), QStringLiteral("03-1234-5678")},
                                              {QStringLiteral("NameKanji"), QStringLiteral("田中　一郎")}},
                                             {{QStringLiteral("RecNo"), 2},
                                              {QStringLiteral("SchTel1"), QStringLiteral("0698765432")},
                                              {QStringLiteral("Tel1"), QStringLiteral("06-9876-5432")},
                                              {QStringLiteral("NameKanji"), QStringLiteral("鈴木　花子")}}});
    StartWithMenuWindow();
    InquireSecondLine(QStringLiteral("m"), QStringLiteral("登録名簿一覧"), QStringLiteral("space"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MeiboView")));
    EXPECT_TRUE(LastFillShows(QStringLiteral("MeiboView"), QStringLiteral("鈴木　花子")))
        << "the record window shows another entry than the one Down selected";
    Desktop->Screenshot(QStringLiteral("keyboard-directory-inquiry"));
}

// Alt+F, M, Enter and Space open an entry from the directory list: its record window comes with the call
// panel filled at once, however many of the 100,000 calls the entry owns (the clock runs from the key
// until the window is mapped).
TEST_F(KeyboardListsE2ETest, ARecordWindowComesWithItsCallsAtOnceWhateverTheirNumber)
{
    QTemporaryDir Calls;
    ASSERT_TRUE(Calls.isValid());
    WriteManyCalls(Calls.path() + u'/');
    const struct
    {
        const char* Tel;
        int Calls;
    } Entries[] = {{"0", 100000}, {"03", 32667}, {"06-6123-4567", 2000}};
    for (const auto& Entry : Entries) {
        SCOPED_TRACE(Entry.Tel);
        TProgramHarness Own;
        Desktop->Host(Own);
        ASSERT_TRUE(QFile::copy(Calls.path() + u'/' + RecvHisFileName, Own.DataFolder() + RecvHisFileName));
        const QString Tel = QString::fromLatin1(Entry.Tel);
        WriteMeiboEntry(Own.DataFolder(), {{QStringLiteral("SchTel1"), QString(Tel).remove(u'-')},
                                           {QStringLiteral("Tel1"), Tel},
                                           {QStringLiteral("NameKanji"), QStringLiteral("多数の着信")}});
        Own.SetSetting(QStringLiteral("SCREEN VIEW"), QStringLiteral("MenuVisible"), QStringLiteral("1"));
        Own.SetSetting(QStringLiteral("MEIBO VIEW"), QStringLiteral("RecvList"), QStringLiteral("1"));
        ASSERT_TRUE(Own.StartAndWaitForLine());
        const qulonglong OwnMenu = Desktop->WaitForWindow(QStringLiteral("Tolvane１６ メニュー"));
        ASSERT_NE(OwnMenu, 0u);
        Desktop->KeyIn(OwnMenu, QStringLiteral("alt+f"));
        Type(QStringLiteral("m"));
        const qulonglong List = Desktop->WaitForWindow(QStringLiteral("登録名簿一覧"));
        ASSERT_NE(List, 0u);
        ASSERT_TRUE(BecomesActive(List));
        Type(QStringLiteral("Return"));

        QElapsedTimer Clock;
        Clock.start();
        Desktop->XDoTool({QStringLiteral("key"), QStringLiteral("space")});
        // One search a look (the title is no pattern of its own), so that the clock stops close behind the window.
        QString Shown;
        while (Shown.isEmpty() && Clock.elapsed() < TProgramHarness::Patience)
            Shown = Desktop->XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("登録名簿　照会")});
        const qint64 Opened = Clock.elapsed();
        ASSERT_FALSE(Shown.isEmpty()) << BoxTexts().toStdString();
        std::cout << "record window of " << Entry.Tel << " (" << Entry.Calls << " calls): " << Opened << " ms"
                  << std::endl;
        RecordProperty(std::string("open_ms_") + Entry.Tel, static_cast<int>(Opened));

        const QJsonObject State = Own.WindowStateNow(QStringLiteral("MeiboView"));
        EXPECT_TRUE(State.value(QStringLiteral("places")).toObject().contains(QStringLiteral("lvHisList")))
            << "the call panel is not shown";
        EXPECT_TRUE(
            State.value(QStringLiteral("bars")).toObject().value(QStringLiteral("lvHisList")).toArray().at(1).toBool())
            << "the panel does not hold more calls than it shows";
        // The key's own way through X and the polling of the window manager add to it; the window itself
        // takes a fraction of this.
        EXPECT_LT(Opened, 1000);

        // End in the panel shows the oldest call as soon, read from that end of the calls.
        const QJsonArray Panel = State.value(QStringLiteral("places")).toObject().value(QStringLiteral("lvHisList")).toArray();
        Desktop->ClickAt(QPoint(Panel.at(0).toInt() + Panel.at(2).toInt() / 2, Panel.at(1).toInt() + 30));
        const QString Oldest = QString::number(Entry.Calls) + u'\t';
        QString Current;
        Clock.restart();
        Type(QStringLiteral("End"));
        while (!Current.startsWith(Oldest) && Clock.elapsed() < TProgramHarness::Patience)
            Current = Own.WindowStateNow(QStringLiteral("MeiboView"))
                          .value(QStringLiteral("fields")).toObject().value(QStringLiteral("lvHisList")).toString();
        const qint64 Ended = Clock.elapsed();
        EXPECT_TRUE(Current.startsWith(Oldest)) << Current.toStdString();
        std::cout << "End in the panel of " << Entry.Tel << ": " << Ended << " ms" << std::endl;
        EXPECT_LT(Ended, 1000);
        Desktop->Screenshot(QStringLiteral("record-calls-") + QString(Tel).remove(u'-'));
        ASSERT_TRUE(Own.Terminate());
    }
}

// The export and print lists, opened from their windows with "一覧(&L)": Down and Shift+Down select the
// second and third lines of the list, and its command asks about those two.
TEST_F(KeyboardListsE2ETest, TheExportAndPrintListsOpenedByKeysTakeTheKeys)
{
    // The start-up's notice that no CD drive is there, then no to both questions.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,No,No"));
    StartWithMenuWindow();
    for (const char* Number : {"0312340001", "0312340002", "0312340003"}) {
        ASSERT_EQ(Program.Ring(QString::fromLatin1(Number)), 0);
    }
    ASSERT_TRUE(Program.WaitForRows(3));

    // Plain text of every item, chosen as in any other test; the list is opened from the keyboard.
    Desktop->KeyIn(Menu, QStringLiteral("alt+f"));
    Type(QStringLiteral("o"));
    const qulonglong Export = Desktop->WaitForWindow(QStringLiteral("テキストファイル出力"));
    ASSERT_NE(Export, 0u);
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("FileExport")));
    Program.AnswerDialog(QStringLiteral("FileExport"), {}, QStringLiteral("rbNormal"));
    ClickAndWait(QStringLiteral("FileExport"), QStringLiteral("bbtnAllSet"));
    ASSERT_TRUE(BecomesActive(Export));
    Type(QStringLiteral("alt+l"));
    const qulonglong ExportList = Desktop->WaitForWindow(QStringLiteral("テキストファイル出力　着信対応履歴一覧"));
    ASSERT_NE(ExportList, 0u);
    ASSERT_TRUE(BecomesActive(ExportList)) << "the export list opened without the keyboard";
    for (const char* Key : {"Down", "shift+Down", "alt+e"})
        Type(QString::fromLatin1(Key));
    ASSERT_TRUE(Program.WaitForBox(QStringLiteral("2件のデータをテキストファイルに出力します  \r\nよろしいですか？  ")))
        << "the export list did not take the keys: " << BoxTexts().toStdString();
    Desktop->Screenshot(QStringLiteral("keyboard-export-list"));
    Type(QStringLiteral("Escape"));
    Desktop->KeyIn(Export, QStringLiteral("Escape"));

    Desktop->KeyIn(Menu, QStringLiteral("alt+f"));
    Type(QStringLiteral("l"));
    const qulonglong Print = Desktop->WaitForWindow(QStringLiteral("一覧表の印刷"));
    ASSERT_NE(Print, 0u);
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("ListPrint")));
    ClickAndWait(QStringLiteral("ListPrint"), QStringLiteral("bbtnSet"));
    ASSERT_TRUE(BecomesActive(Print));
    Type(QStringLiteral("alt+l"));
    const qulonglong PrintList = Desktop->WaitForWindow(QStringLiteral("一覧表印刷　着信対応履歴一覧"));
    ASSERT_NE(PrintList, 0u) << BoxTexts().toStdString();
    ASSERT_TRUE(BecomesActive(PrintList)) << "the print list opened without the keyboard";
    for (const char* Key : {"Down", "shift+Down", "alt+l"})
        Type(QString::fromLatin1(Key));
    ASSERT_TRUE(Program.WaitForBox(QStringLiteral("2件のデータを印刷します  \r\nよろしいですか？  ")))
        << "the print list did not take the keys: " << BoxTexts().toStdString();
    Desktop->Screenshot(QStringLiteral("keyboard-print-list"));
}

// The list's place was stored on a monitor since unplugged, and larger than this screen: it opens whole
// inside the screen's work area.
TEST_F(KeyboardListsE2ETest, AListStoredOffTheScreenOpensOnIt)
{
    Program.SetSetting(QStringLiteral("HISTORY LIST"), QStringLiteral("Left"), QStringLiteral("2600"));
    Program.SetSetting(QStringLiteral("HISTORY LIST"), QStringLiteral("Top"), QStringLiteral("1900"));
    Program.SetSetting(QStringLiteral("HISTORY LIST"), QStringLiteral("Width"), QStringLiteral("1500"));
    Program.SetSetting(QStringLiteral("HISTORY LIST"), QStringLiteral("Height"), QStringLiteral("500"));
    StartWithMenuWindow();
    Desktop->KeyIn(Menu, QStringLiteral("ctrl+r"));
    const qulonglong List = Desktop->WaitForWindow(QStringLiteral("着信対応履歴一覧"));
    ASSERT_NE(List, 0u);
    QThread::msleep(300); // the window manager frames the window
    const QRect Screen(0, 0, 1280, 1024);
    const QRect Frame = Desktop->ClientArea(List);
    EXPECT_TRUE(Screen.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x"
                                        << Frame.height();
    EXPECT_LE(Frame.width(), 1280);
    Desktop->Screenshot(QStringLiteral("keyboard-history-offscreen"));
}

} // namespace
