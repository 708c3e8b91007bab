/*
 * Google Test cases drive the main menu window and its start-up dialogs under Qt. Most tests put
 * recording function objects into MainHooks, so each one sees what the form would open without
 * opening it. TBoxLog routes message boxes through environment variables to a log of JSON lines
 * and a script of answers, so a test can read back each box's text and steer its choices. The
 * fixture resets the shared globals MainHooks, Settings, UIIdle and ClosingForUpdate before each
 * test, because the form reads them when it is built and on each command. The last group runs the
 * real Startup over the simulated adapter with temporary settings and data folders, then checks
 * what the form's destruction frees and writes back.
 */
#include "main/start/MainForm.h"

#include "main/device/VxComm.h"
#include "main/settings/Settings.h"
#include "main/start/InfoDialog.h"
#include "main/start/MainHooks.h"
#include "main/start/MainWiring.h"
#include "main/start/MessageView.h"
#include "main/start/RegistDialog.h"
#include "main/start/SplashForm.h"
#include "main/tables/DBInfo.h"
#include "main/tables/HisInfo.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Folders.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Message boxes go to a log and are answered from a script.
class TBoxLog
{
public:
    // Both variables are set before ResetMessageBoxAnswers, so the answer script is read from its
    // start; Answers is a comma-separated script, as "No,No" answers two boxes further down.
    explicit TBoxLog(const QByteArray& Answers = {})
    {
        qputenv("VX_MSGBOX_LOG", FileName().toLocal8Bit());
        qputenv("VX_MSGBOX_ANSWERS", Answers);
        ResetMessageBoxAnswers();
    }
    // Unsetting the variables stops later boxes from logging into this object's folder, which the
    // QTemporaryDir removes together with the object.
    ~TBoxLog()
    {
        qunsetenv("VX_MSGBOX_LOG");
        qunsetenv("VX_MSGBOX_ANSWERS");
    }
    // The log sits in the object's own temporary folder, so each TBoxLog starts with no log at
    // all.
    [[nodiscard]] QString FileName() const { return Dir.filePath(QStringLiteral("boxes.log")); }
    // Each non-empty line is parsed as one JSON object and only its "text" value is kept, in
    // order; a log file that does not exist yields an empty list, meaning no box was shown.
    [[nodiscard]] QStringList Texts() const
    {
        QFile File(FileName());
        QStringList Result;
        if (!File.open(QIODevice::ReadOnly))
            return Result;
        for (const QByteArray& Line : File.readAll().split('\n'))
            if (!Line.isEmpty())
                Result << QJsonDocument::fromJson(Line).object().value(QStringLiteral("text")).toString();
        return Result;
    }

private:
    QTemporaryDir Dir;
};

class MainFormTest : public ::testing::Test
{
protected:
    // Without this reset, a setting changed by one test, such as TopView or MenuVisible, would
    // carry into the next test's form.
    void SetUp() override
    {
        MainHooks() = {};
        Settings = {};
        UIIdle = true;
        ClosingForUpdate = false;
    }
    // Clearing the hooks after each test drops lambdas that capture the finished test's locals by
    // reference, such as Opened or Pages, before anything can call them.
    void TearDown() override { MainHooks() = {}; }
};

// The search is by object name at any depth and returns nullptr when no child of that type and
// name exists; most callers dereference the result at once.
template <typename T> T* Child(QObject* Parent, const char* Name)
{
    return Parent->findChild<T*>(QLatin1String(Name));
}

TEST_F(MainFormTest, MenuItemsAreNamedAndDisabledUntilTheirWindowsExist)
{
    TMainForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Tolvane１６ メニュー"));
    struct TItem
    {
        const char* Name;
        const char* Caption;
        int Tag;
        bool Enabled;
    };
    // Each popup action (pmi…) has a main-menu twin (mm…) with the same caption and the tag kept
    // in its data; entries that need a window start disabled, while utility, exit, registration
    // and the two view toggles start enabled.
    const TItem Items[] = {
        {"pmiReceiveHistory", "着信対応履歴(&R)", 0, false},
        {"mmHisList", "着信対応履歴(&R)", 0, false},
        {"pmiAdditionMeibo", "登録名簿(&M)", 1, false},
        {"mmMeiboList", "登録名簿(&M)", 1, false},
        {"pmiFileInput", "テキストファイル取り込み(&I)", 2, false},
        {"mmImportFile", "テキストファイル取り込み(&I)", 2, false},
        {"pmiFileOutput", "テキストファイル出力(&O)", 3, false},
        {"mmExportFile", "テキストファイル出力(&O)", 3, false},
        {"pmiGetHistory", "着信履歴取り込み(&G)", 4, false},
        {"mmGetHistory", "着信履歴取り込み(&G)", 4, false},
        {"pmiListPrint", "一覧表印刷(&L)", 5, false},
        {"mmListPrint", "一覧表印刷(&L)", 5, false},
        {"pmiEnvironment", "環境設定(&E)", 6, false},
        {"mmEnvironment", "環境設定(&E)", 6, false},
        {"pmiUtility", "ユーティリティ(&U)", 7, true},
        {"mmUtility", "ユーティリティ(&U)", 7, true},
        {"pmiExit", "終了(&X)", 8, true},
        {"mmExit", "終了(&X)", 8, true},
        {"pmiSearchforHelpOn", "操作ガイド(&H)", 0, false},
        {"mmiTopic", "操作ガイド(&H)", 0, false},
        {"pmiAbout", "バージョン情報(&A)", 1, false},
        {"mmiVersion", "バージョン情報(&A)", 1, false},
        {"pmiRegist", "ユーザー登録(&R)", 0, true},
        {"mmiRegist", "ユーザー登録(&R)", 0, true},
        {"actViewTop", "常に前面に表示する(&T)", 0, true},
        {"actMenuVisible", "メニューを非表示にする(&V)", 0, true},
    };
    for (const TItem& Item : Items) {
        // SCOPED_TRACE puts the action's name on every failure in this pass, and the ASSERT ends
        // the test before a missing action is dereferenced.
        SCOPED_TRACE(Item.Name);
        auto* Action = Child<QAction>(&Form, Item.Name);
        ASSERT_NE(Action, nullptr);
        EXPECT_EQ(Action->text(), QString::fromUtf8(Item.Caption));
        EXPECT_EQ(Action->data().toInt(), Item.Tag);
        EXPECT_EQ(Action->isEnabled(), Item.Enabled);
    }
    EXPECT_EQ(Child<QAction>(&Form, "mmHisList")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(Child<QAction>(&Form, "mmUtility")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    const QPair<const char*, const char*> Buttons[] = {{"tbtnHisList", " 着信履歴 "},
                                                       {"tbtnMeiboList", " 登録名簿 "},
                                                       {"tbtnEnv", " 環境設定 "},
                                                       {"tbtnExit", " 終了 "}};
    for (const auto& [Name, Caption] : Buttons) {
        EXPECT_EQ(Child<QToolButton>(&Form, Name)->text(), QString::fromUtf8(Caption)) << Name;
    }
    // The toolbar follows the menu: exit is usable at once, while the settings button waits like
    // the settings menu entries.
    EXPECT_TRUE(Form.tbtnExit->isEnabled());
    EXPECT_FALSE(Form.tbtnEnv->isEnabled());
}

TEST_F(MainFormTest, PresentWindowsOpenModallyWithUIIdleCleared)
{
    QStringList Opened;
    // Record captures Name by value and Opened by reference; the "+idle" suffix is added only if
    // UIIdle is still set when the window hook runs, so the expected list without it shows UIIdle
    // cleared during each window.
    const auto Record = [&Opened](const char* Name) {
        return [&Opened, Name](QWidget*) { Opened << QString::fromLatin1(Name) + (UIIdle ? "+idle" : ""); };
    };
    MainHooks().ShowMeiboList = Record("Meibo");
    MainHooks().ShowFileImport = Record("Import");
    MainHooks().ShowFileExport = Record("Export");
    MainHooks().ShowGetReceiveHistory = Record("GetHistory");
    MainHooks().ShowListPrint = Record("ListPrint");
    MainHooks().ShowVersionInfo = Record("Version");
    TMainForm Form;
    EXPECT_FALSE(Form.mmGetHistory->isEnabled());
    // The history-import action starts disabled, and triggering a disabled QAction does nothing,
    // so without this call "GetHistory" would be missing from the list.
    Form.EnableGetHistory(true);
    for (const char* Name : {"mmMeiboList", "pmiFileInput", "mmExportFile", "pmiGetHistory", "mmListPrint", "pmiAbout"})
        Child<QAction>(&Form, Name)->trigger();
    // The toolbar button opens the same window as the menu entry, hence the second "Meibo" in the
    // expected list.
    Form.tbtnMeiboList->click();
    EXPECT_EQ(Opened, (QStringList{"Meibo", "Import", "Export", "GetHistory", "ListPrint", "Version", "Meibo"}));
    // After every window has returned, UIIdle is set again.
    EXPECT_TRUE(UIIdle);
    // An adapter without a stored history disables the command again.
    Form.EnableGetHistory(false);
    EXPECT_FALSE(Form.pmiGetHistory->isEnabled());
    EXPECT_FALSE(Form.mmGetHistory->isEnabled());
}

TEST_F(MainFormTest, TrayOffersNothingWhileAModalWindowIsOpen)
{
    int HistoryShown = 0;
    MainHooks().ShowHistoryList = [&HistoryShown] { ++HistoryShown; };
    TMainForm Form;
    // UIIdle is cleared only after construction, because SetUp set it true for the form to build
    // normally.
    UIIdle = false;
    Form.tiMainMouseDown(Qt::RightButton);
    EXPECT_EQ(Form.TrayPopupMenu(), nullptr);
    Form.tiMainMouseDown(Qt::LeftButton);
    Form.tiMainDblClick();
    EXPECT_EQ(HistoryShown, 0);

    UIIdle = true;
    EXPECT_EQ(Form.TrayPopupMenu(), Form.pmTray);
    // A double click opens the history only after a left press: right then double click leaves the
    // count at 0, left then double click raises it to 1.
    Form.tiMainMouseDown(Qt::RightButton);
    Form.tiMainDblClick();
    EXPECT_EQ(HistoryShown, 0);
    Form.tiMainMouseDown(Qt::LeftButton);
    Form.tiMainDblClick();
    EXPECT_EQ(HistoryShown, 1);
}

TEST_F(MainFormTest, UnseenCallShowsWhenTheMenuComesBackAndTheHistoryCommandClearsIt)
{
    MainHooks().ShowHistoryList = [] {};
    TMainForm Form;
    // Hiding flips the caption and sets the data to 1, clears Settings.MenuVisible, and the tray's
    // pmMenuVisible follows with the same caption.
    Form.actMenuVisible->trigger(); // hide
    EXPECT_EQ(Form.actMenuVisible->text(), QStringLiteral("メニューを表示する(&V)"));
    EXPECT_EQ(Form.actMenuVisible->data().toInt(), 1);
    EXPECT_FALSE(Settings.MenuVisible);
    EXPECT_EQ(Child<QAction>(&Form, "pmMenuVisible")->text(), QStringLiteral("メニューを表示する(&V)"));

    // What the call pipeline does with the window hidden: only the tray icon changes.
    Form.SetTrayIcon(TRAY_CALL);
    // While the window is hidden the button caption stays unchanged; it switches to the call
    // caption only when the window is shown again.
    Form.UnseenCall = true;
    EXPECT_EQ(Form.tbtnHisList->text(), QStringLiteral(" 着信履歴 "));

    Form.actMenuVisible->trigger(); // show
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Settings.MenuVisible);
    EXPECT_EQ(Form.actMenuVisible->text(), QStringLiteral("メニューを非表示にする(&V)"));
    EXPECT_EQ(Form.tbtnHisList->text(), QStringLiteral(" 着信有り "));

    // Opening the history clears UnseenCall, returns the tray icon to TRAY_STAND and restores the
    // caption.
    Form.tbtnHisList->click();
    EXPECT_FALSE(Form.UnseenCall);
    EXPECT_EQ(Form.TrayIconState(), TRAY_STAND);
    EXPECT_EQ(Form.tbtnHisList->text(), QStringLiteral(" 着信履歴 "));
}

TEST_F(MainFormTest, ViewTopTogglesTheSettingAndTheWindow)
{
    TMainForm Form;
    // The three view-top actions stay in step: triggering either one flips Settings.TopView, the
    // stay-on-top window flag and the checked state of the others.
    Form.actViewTop->trigger();
    EXPECT_TRUE(Settings.TopView);
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Child<QAction>(&Form, "mmViewTop")->isChecked());
    Child<QAction>(&Form, "pmViewTop")->trigger();
    EXPECT_FALSE(Settings.TopView);
    EXPECT_FALSE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(Child<QAction>(&Form, "mmViewTop")->isChecked());
}

TEST_F(MainFormTest, CloseQueryAsksAndNoKeepsTheProgram)
{
    struct TCase
    {
        bool EndSession, WindowsEnd, CloseMsg, Update;
        QByteArray Answer;
        bool Closes;
        QStringList Texts;
    };
    const QString Close = QStringLiteral("「Tolvane１６」を終了しますか？  ");
    const QString Session = QStringLiteral("「Tolvane１６」が起動しています  \r\n終了してもよろしいですか？  ");
    // Traced: no session end, CloseMsg on, "No" keeps the form with one close question; CloseMsg
    // off closes with no box; an update closes silently even with CloseMsg on; a session end with
    // WindowsEnd on asks the session question, and with WindowsEnd off closes without asking.
    const QList<TCase> Cases = {
        {false, true, true, false, "No", false, {Close}},  {false, true, true, false, "Yes", true, {Close}},
        {false, true, false, false, "", true, {}},         {false, true, true, true, "", true, {}},
        {true, true, true, false, "No", false, {Session}}, {true, false, true, false, "", true, {}},
    };
    for (const TCase& Case : Cases) {
        // A fresh log and form for each case, so the log holds only this case's boxes.
        TBoxLog Log(Case.Answer);
        TMainForm Form;
        // These are set after the form is built, and the results show FormCloseQuery reads them
        // when it runs.
        Settings.WindowsEnd = Case.WindowsEnd;
        Settings.CloseMsg = Case.CloseMsg;
        ClosingForUpdate = Case.Update;
        Form.EndSession = Case.EndSession;
        EXPECT_EQ(Form.FormCloseQuery(), Case.Closes);
        EXPECT_EQ(Log.Texts(), Case.Texts);
        // A refused end of the session is forgotten.
        if (Case.EndSession && !Case.Closes) {
            EXPECT_FALSE(Form.EndSession);
        }
    }
}

TEST_F(MainFormTest, EscapeAndCloseBoxAskButTheTrayExitDoesNot)
{
    TBoxLog Log("No,No");
    Settings.CloseMsg = true;
    TMainForm Form;
    Form.show();
    // Escape and the toolbar exit both go through the close question; each is answered "No" from
    // the script, so the form stays visible and two boxes are logged.
    QTest::keyClick(&Form, Qt::Key_Escape);
    EXPECT_TRUE(Form.isVisible());
    Form.tbtnExit->click();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Log.Texts().size(), 2);
    // The tray's exit ends the message loop at once, without the question.
    QTimer::singleShot(0, Form.pmiExit, &QAction::trigger);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(Log.Texts().size(), 2);
}

TEST_F(MainFormTest, SettingsDialogThatClosesForAnUpdateEndsTheProgramWithoutAsking)
{
    TBoxLog Log;
    Settings.CloseMsg = true;
    bool IdleInside = true;
    // The hook records UIIdle while the dialog would be open, asks for the update close and
    // returns 2; the test then expects the loop to end with 0, no box and the form hidden.
    MainHooks().ShowEnvironment = [&IdleInside](QWidget*) {
        IdleInside = UIIdle;
        ClosingForUpdate = true;
        return 2;
    };
    TMainForm Form;
    Form.show();
    // The click is queued so the dialog runs inside exec and the resulting quit can end that loop.
    QTimer::singleShot(0, Form.tbtnEnv, &QToolButton::click);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(IdleInside);
    EXPECT_TRUE(Log.Texts().isEmpty());
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(MainFormTest, HelpOpensTheManualPageOfTheActiveWindowOrExplainsWhyNot)
{
    QList<int> Pages;
    bool Unusable = false;
    // The hooks only record page numbers and report whether the manual can be shown, so no viewer
    // is started.
    MainHooks().ShowManualPage = [&Pages](int Context) { Pages << Context; };
    MainHooks().ManualUnusable = [&Unusable] { return Unusable; };
    MainHooks().ManualErrorText = [] { return QStringLiteral("PDFビューアーが見つかりません"); };
    TBoxLog Log;
    TMainForm Form;
    Form.CreateManual();
    Form.show();
    // F1 on the shown form opens page 3, and the help-topic entry opens page 999.
    QTest::keyClick(&Form, Qt::Key_F1);
    Form.mmiTopic->trigger();
    EXPECT_EQ(Pages, (QList<int>{3, 999}));

    Unusable = true;
    // With the manual unusable, ApplicationHelp returns false and shows one box: the hook's error
    // text followed by the fixed guidance lines.
    EXPECT_FALSE(Form.ApplicationHelp(3));
    EXPECT_EQ(
        Log.Texts(),
        QStringList{QStringLiteral(
            "PDFビューアーが見つかりません\r\n\r\n表示できるようにしてから「ヘルプ」メニューの「操作ガイド」を開き  "
            "\r\n「操作ガイドの使用について」をご確認ください  ")});
    Form.RemoveHelpHandler();
}

TEST_F(MainFormTest, StartupDialogs)
{
    // The info dialog built with false starts with its info box checked, its update box unchecked,
    // and help context 999.
    TInfoDialog Info(false);
    EXPECT_EQ(Info.windowTitle(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(Info.lblInfo1->text(), QStringLiteral("Tolvane１６  をお買い上げいただきましてありがとうございます。"));
    EXPECT_EQ(Info.lblInfo2->text(), QStringLiteral("詳しい使い方は、キーボードの ［Ｆ１］キーを押してください。"));
    EXPECT_TRUE(Info.ckbInfo->isChecked());
    EXPECT_FALSE(Info.ckbUpdate->isChecked());
    EXPECT_EQ(HelpContextOf(&Info), 999);

    // The registration prompt answers the tag of its button; any other way out means "later".
    const QPair<const char*, int> Buttons[] = {{"btnRegist", 0}, {"btnLater", 1}, {"btnRegistered", 2}};
    // A fresh dialog each pass, since exec returns after one click; the expected results are 0, 1
    // and 2 for the three buttons.
    for (const auto& [Name, Tag] : Buttons) {
        TRegistDialog Regist;
        QTimer::singleShot(0, Child<QPushButton>(&Regist, Name), &QPushButton::click);
        EXPECT_EQ(Regist.exec(), Tag) << Name;
    }
    TRegistDialog Regist;
    EXPECT_EQ(Regist.windowTitle(), QStringLiteral("ユーザー登録"));
    // Escape ends the dialog with 1, the same result as the "later" button.
    QTimer::singleShot(0, &Regist, [&Regist] { QTest::keyClick(&Regist, Qt::Key_Escape); });
    EXPECT_EQ(Regist.exec(), 1);

    TMessageView View;
    // The message is shown exactly as given, trailing spaces included, under a fixed title.
    View.SetMessage(QStringLiteral("USB-シリアル変換ケーブル使用時の処理中．．．  "));
    EXPECT_EQ(View.windowTitle(), QStringLiteral("処理中"));
    EXPECT_EQ(View.lblMsg->text(), QStringLiteral("USB-シリアル変換ケーブル使用時の処理中．．．  "));
}

TEST_F(MainFormTest, SplashClosesItselfAndWithoutItNothingWaits)
{
    QElapsedTimer Clock;
    Clock.start();
    // With no splash created, waiting returns at once; the 1000 ms bound is only this test's
    // margin.
    WaitForSplashClosed();
    EXPECT_LT(Clock.elapsed(), 1000); // far below the splash's 2.5 s, whatever the load

    ShowSplash();
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_EQ(SplashForm->tmrView->interval(), 2500);
    EXPECT_TRUE(SplashForm->tmrView->isActive());
    // Restarting the 2500 ms timer at 20 ms lets the splash close soon, after which the wait
    // returns and SplashForm is back to nullptr.
    SplashForm->tmrView->start(20);
    WaitForSplashClosed();
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(MainFormTest, MenuWindowArrangedFromTheSettingsStaysShownWithoutATray)
{
    Settings.MenuVisible = false;
    Settings.TopView = true;
    Settings.MenuLeft = 40;
    Settings.MenuTop = 30;
    TMainForm Form;
    // Arranging moves the window to MenuLeft and MenuTop, applies TopView to the action and the
    // window flag, and keeps the width at 286.
    Form.ArrangeMenuWindow();
    EXPECT_EQ(Form.pos(), QPoint(40, 30));
    EXPECT_TRUE(Form.actViewTop->isChecked());
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Form.width(), 286);
    // With a tray, MenuVisible false keeps the window hidden with data 1; without a tray it is
    // shown and both show/hide toggles are disabled.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_FALSE(Form.isVisible());
        EXPECT_EQ(Form.actMenuVisible->data().toInt(), 1);
    } else {
        // The menu window is then the only way into the program: it shows, and cannot be hidden.
        EXPECT_TRUE(Form.isVisible());
        EXPECT_FALSE(Form.actMenuVisible->isEnabled());
        EXPECT_FALSE(Form.findChild<QAction*>(QStringLiteral("pmMenuVisible"))->isEnabled());
    }
}

// The menu window's place on a monitor since unplugged: it opens in the screen's work area.
TEST_F(MainFormTest, MenuWindowStoredOffEveryScreenOpensOnTheScreen)
{
    Settings.MenuVisible = true;
    Settings.MenuLeft = 3000;
    Settings.MenuTop = 2000;
    TMainForm Form;
    Form.ArrangeMenuWindow();
    // Processing events lets the window manager place the window before frameGeometry is read.
    QApplication::processEvents();
    const QRect Area = Form.screen()->availableGeometry();
    // The whole frame must lie inside the screen's available area, while the width stays 286.
    EXPECT_TRUE(Area.contains(Form.frameGeometry())) << Form.frameGeometry().x() << "," << Form.frameGeometry().y()
                                                     << " in " << Area.width() << "x" << Area.height();
    EXPECT_EQ(Form.width(), 286) << "moved, not resized";
}

// The real start-up over the simulated adapter, then the real shut-down.
TEST_F(MainFormTest, StartsOnTheSimulatedLineAndSavesItsPlaceAtTheEnd)
{
    QTemporaryDir Folder;
    const QString DataPath = Folder.filePath(QStringLiteral("Data/"));
    ASSERT_TRUE(QDir().mkpath(DataPath));
    // ProgramPath and SettingsPath are globals that the form reads during Startup; both are
    // cleared at the end of the test.
    ProgramPath = QStringLiteral(VX_BIN_DIR "/");
    SettingsPath = Folder.path() + QLatin1Char('/');
    {
        QFile Ini(SettingsFileName());
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
        // Info=0 and Register=1, together with update checks and backups turned off, keep Startup
        // from asking anything, while Adapter=3 chooses the simulated adapter.
        Ini.write(
            QStringLiteral("[COMMON]\nInfo=0\nAdapter=3\nPort=COM1\nDataPath=%1\n[BASE]\nRegister=1\n"
                           "[AUTO UPDATE]\nUpdateCheck=0\n[AUTO BACKUP]\nAutoBU=0\n[SCREEN VIEW]\nMenuVisible=1\n")
                .arg(DataPath)
                .toUtf8());
    }
    TBoxLog Log;
    {
        TMainForm Form;
        ASSERT_TRUE(Form.Startup());
        EXPECT_FALSE(SettingsIncomplete);
        ASSERT_NE(VxCommDLL, nullptr);
        EXPECT_EQ(VxCommDLL->OpenResult(), 0);
        // The port number is taken from the "COM1" setting.
        EXPECT_EQ(VxCommDLL->Port(), 1);
        ASSERT_NE(DMVxRelvo16, nullptr);
        EXPECT_NE(RecvHisTable, nullptr);
        EXPECT_NE(SelItemHistory[2], nullptr);
        EXPECT_TRUE(Form.isVisible());
        EXPECT_TRUE(UIIdle);
        // Processing events runs Startup's queued steps; with these settings none of them shows a
        // box.
        QCoreApplication::processEvents(); // the deferred steps: nothing left to ask
        // The stored place is the window's own area, whatever frame the window manager draws.
        Form.setGeometry(QRect(QPoint(50, 60), Form.size()));
    }
    // These checks run after the form's scope has ended, so they show its destruction freed the
    // adapter, the data module and the tables.
    EXPECT_EQ(VxCommDLL, nullptr);
    EXPECT_EQ(SerialCommDLL, nullptr);
    EXPECT_EQ(DMVxRelvo16, nullptr);
    EXPECT_EQ(RankHistory, nullptr);
    QFile Ini(SettingsFileName());
    ASSERT_TRUE(Ini.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Ini.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("[MENU VIEW]\nLeft=50\nTop=60"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("MenuVisible=1")));
    ProgramPath.clear();
    SettingsPath.clear();
}

// The port is busy at start; in the settings the user picks another adapter. The line's next try opens
// that adapter, and the menu offers its stored history: the adapter now chosen is the one selected.
TEST_F(MainFormTest, RetryAfterABusyPortSelectsTheAdapterChosenInTheSettings)
{
    QTemporaryDir Folder;
    const QString DataPath = Folder.filePath(QStringLiteral("Data/"));
    ASSERT_TRUE(QDir().mkpath(DataPath));
    ProgramPath = QStringLiteral(VX_BIN_DIR "/");
    SettingsPath = Folder.path() + QLatin1Char('/');
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_TEST_DATA_DIR "/VxRelvo16.ini"), SettingsFileName()));
    // The copy is made writable for the owner so TMemIniFile can rewrite it.
    QFile::setPermissions(SettingsFileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The serial adapter at COM1, which keeps no history.
        TMemIniFile Ini(SettingsFileName());
        Ini.WriteString(QStringLiteral("COMMON"), QStringLiteral("DataPath"), DataPath);
        Ini.WriteInteger(QStringLiteral("COMMON"), QStringLiteral("Adapter"), 1);
        Ini.WriteString(QStringLiteral("COMMON"), QStringLiteral("Port"), QStringLiteral("COM1"));
        ASSERT_TRUE(Ini.UpdateFile());
    }
    // The port is a terminal that another program holds with its exclusive lock, as modem programs do.
    const int Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(Master, 0);
    ASSERT_TRUE(grantpt(Master) == 0 && unlockpt(Master) == 0);
    const QByteArray Port = ptsname(Master);
    const int Holder = open(Port.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(Holder, 0);
    ASSERT_EQ(flock(Holder, LOCK_EX | LOCK_NB), 0);
    const QString ModemFolder = GetCommonAppDataFolder() + QStringLiteral("Pelmar/VxComm3/");
    ASSERT_TRUE(QDir().mkpath(ModemFolder));
    {
        QFile Ini(ModemFolder + QStringLiteral("VxComm3.ini"));
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
        // The slave's path is written as Device under [MODEM], so the adapter's open attempt goes
        // to the locked terminal.
        Ini.write("[MODEM]\nDevice=" + Port + "\n");
    }
    // The settings hook switches to the simulated adapter on "USB" and returns 1; after it,
    // Startup is expected to open that adapter with kind 3 and to enable history import.
    MainHooks().ShowEnvironment = [](QWidget*) {
        Settings.Adapter = 3; // the simulated adapter, which keeps a history
        Settings.Port = QStringLiteral("USB");
        return 1;
    };
    MainHooks().ShowGetReceiveHistory = [](QWidget*) {};
    TBoxLog Log;
    {
        TMainForm Form;
        ASSERT_TRUE(Form.Startup());
        ASSERT_NE(VxCommDLL, nullptr);
        EXPECT_EQ(VxCommDLL->OpenResult(), 0);
        EXPECT_EQ(VxCommDLL->Kind(), 3);
        EXPECT_EQ(VxCommDLL->SelectedKind().Kind, 3);
        EXPECT_TRUE(Form.pmiGetHistory->isEnabled());
        EXPECT_TRUE(Form.mmGetHistory->isEnabled());
        // The filter counts boxes carrying the port-open error for COM1; exactly one shows the
        // failure was reported once, and the joined texts are printed if the count is wrong.
        EXPECT_EQ(Log.Texts().filter(QStringLiteral("通信ポートがオープンできません  \r\nCOM1")).size(), 1)
            << Log.Texts().join(QLatin1Char('|')).toStdString();
    }
    // The lock holder and master are closed only after the form is gone, and the modem ini is
    // removed because it lives in the shared common-data folder rather than a temporary one.
    close(Holder);
    close(Master);
    QFile::remove(ModemFolder + QStringLiteral("VxComm3.ini"));
    ProgramPath.clear();
    SettingsPath.clear();
}

// The start-up check of the linked address book: a book that is gone, out of the list or renamed
// counts as changed; a book in order is backed up as the settings ask.
TEST_F(MainFormTest, LinkedAddressBookIsCheckedAndBackedUpAtStart)
{
    QTemporaryDir Fb;
    QTemporaryDir Data;
    ASSERT_TRUE(QDir().mkpath(Fb.filePath(QStringLiteral("Adrs/Book1"))));
    for (const char* Name : {"Adrs/Book1/Adrs.DB", "Adrs/Book1/Keyword1.mtd"}) {
        QFile File(Fb.filePath(QString::fromLatin1(Name)));
        // Two empty files stand for the address book's table files in Book1.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly)); // an empty file is an empty table file
    }
    const QString Pelmar = GetCommonAppDataFolder() + QStringLiteral("Pelmar/");
    ASSERT_TRUE(QDir().mkpath(Pelmar + QStringLiteral("fbarea18")));
    const auto Write = [](const QString& Name, const QByteArray& Text) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    };
    // registry.ini gives an install path for an executable key, and the second ini points that
    // program's DataPath at the temporary book folder.
    Write(Pelmar + QStringLiteral("registry.ini"),
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fbarea18.exe]\n"
          "Path=/opt/fernbook\n");
    Write(Pelmar + QStringLiteral("fbarea18/fbarea18.ini"), "[BASE]\nDataPath=" + Fb.path().toUtf8() + "\n");

    TBoxLog Log;
    // InstallMainHooks fills MainHooks with the program's real steps, so CheckFbAdrsBook here is
    // the real check.
    InstallMainHooks();
    TMainForm Form;
    Settings.DataPath = Data.path() + QLatin1Char('/');
    Settings.FbSeries = 0;
    Settings.FbBackup = false;
    struct TCase
    {
        int Book;
        const char* Name;
        bool Changed;
    };
    // Book 0 named "Book1" is unchanged; the wrong name, index 1 (only one book exists) and index
    // -1 each count as changed; with FbBackup off no backup folder appears.
    const TCase Cases[] = {{0, "Book1", false}, {0, "Other", true}, {1, "Book1", true}, {-1, "Book1", true}};
    for (const TCase& Case : Cases) {
        Settings.FbAdrsBook = Case.Book;
        Settings.FbAdrsBookName = QString::fromLatin1(Case.Name);
        EXPECT_EQ(MainHooks().CheckFbAdrsBook(&Form), Case.Changed) << Case.Book << Case.Name;
    }
    EXPECT_FALSE(QFileInfo::exists(Data.filePath(QStringLiteral("backup.FbAdrs"))));

    Settings.FbAdrsBook = 0;
    Settings.FbAdrsBookName = QStringLiteral("Book1");
    Settings.FbBackup = true;
    Settings.FbBackupDlg = false;
    // With FbBackup on and its dialog off, an unchanged book returns false and is copied under
    // backup.FbAdrs with its relative path kept, without a box.
    EXPECT_FALSE(MainHooks().CheckFbAdrsBook(&Form));
    EXPECT_TRUE(QFileInfo::exists(Data.filePath(QStringLiteral("backup.FbAdrs/Adrs/Book1/Keyword1.mtd"))));
    EXPECT_TRUE(Log.Texts().isEmpty());

    QFile::remove(Pelmar + QStringLiteral("registry.ini"));
    QDir(Pelmar + QStringLiteral("fbarea18")).removeRecursively();
}

} // namespace

namespace {

// The critical messages logged while it lives.
class TCriticalLog
{
public:
    // The previous handler is saved and restored by the destructor; copying is deleted so only one
    // object restores it.
    TCriticalLog() { FOld = qInstallMessageHandler(&TCriticalLog::Handle); }
    ~TCriticalLog() { qInstallMessageHandler(FOld); }
    TCriticalLog(const TCriticalLog&) = delete;
    TCriticalLog& operator=(const TCriticalLog&) = delete;
    // The list is static because Handle is a plain function with no object, and it outlives each
    // TCriticalLog, so tests clear it themselves.
    static QStringList& Lines()
    {
        static QStringList Logged;
        return Logged;
    }

private:
    // Only critical messages are kept; all others are dropped and not passed to the saved handler.
    static void Handle(QtMsgType Type, const QMessageLogContext&, const QString& Text)
    {
        if (Type == QtCriticalMsg)
            Lines() << Text;
    }
    QtMessageHandler FOld = nullptr;
};

} // namespace

TEST_F(MainFormTest, AStepWhoseHookTheWiringLeftEmptyIsReportedByNameNotPassedOver)
{
    TMainForm Form;
    // With the hooks emptied by SetUp, each of the three steps logs one critical message naming
    // itself, in call order, and AskStartupPassword still returns true.
    TCriticalLog::Lines().clear();
    {
        const TCriticalLog Log;
        Form.WriteQueuedCalls();
        Form.FreeDictionaries();
        EXPECT_TRUE(Form.AskStartupPassword()) << "without its part the start goes on, as it always did";
    }
    // The copy is taken after the log object is gone, so the saved handler is back before anything
    // is asserted.
    const QStringList Logged = TCriticalLog::Lines();
    ASSERT_EQ(Logged.size(), 3);
    EXPECT_TRUE(Logged[0].contains(QStringLiteral("WriteQueuedCalls")));
    EXPECT_TRUE(Logged[1].contains(QStringLiteral("FreeDictionaries")));
    EXPECT_TRUE(Logged[2].contains(QStringLiteral("AskStartupPassword")));

    // A hook that is there runs, and nothing is logged.
    int Written = 0;
    // With a hook present, the step calls it once and logs nothing.
    MainHooks().WriteQueuedCalls = [&Written] { ++Written; };
    TCriticalLog::Lines().clear();
    {
        const TCriticalLog Log;
        Form.WriteQueuedCalls();
    }
    EXPECT_EQ(Written, 1);
    EXPECT_TRUE(TCriticalLog::Lines().isEmpty());
}
