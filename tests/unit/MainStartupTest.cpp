/*
 * Drives TMainStartup through TRecordingHost, a scripted host that records each call it receives
 * as a step name and answers from its public fields. Each test sets fields, runs RunCreation,
 * RunAfterStartup or RunShutdown, and compares the recorded steps and messages with a list. The
 * fixture resets the globals UIIdle, ClosingForUpdate and ProgramEnding, and gives adapter 5 on
 * COM3; tests that build their own host repeat that setup. A session end is simulated by naming a
 * step in SessionEndsDuring, which sets ProgramEnding during that step, so those tests clear it
 * again. PortNumberFromText and CloseQuestion are checked by table.
 */
#include "main/start/MainStartup.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records every step the start-up takes and answers from a script.
class TRecordingHost : public TStartupHost
{
public:
    // The settings handed out by Settings; the startup changes them through SetSettingsIncomplete,
    // and the settings dialog may change the adapter.
    TStartupSettings S;
    QStringList Steps;
    QStringList Messages;
    // Scripted answers, read by the overrides below; each default lets creation run through.
    bool WrapperLoads = true;
    bool KindsLoad = true;
    bool KindListed = true;
    bool BookChangedAnswer = false;
    bool PasswordGiven = true;
    std::optional<int> EnvironmentResult; // none: the settings dialog is not in the program
    QList<int> OpenResults;               // one per open; 0 when used up
    bool RingReadable = true;
    bool SerialInUse = true;
    int HistoryCount = 0;
    int RegistAnswer = 1;
    bool UpdateRestart = false;
    // Set by NextOpen from the last open result and read back through LineOpen.
    bool Open = false;
    // When set, ShowEnvironment writes it into S.Adapter before returning, as if the user had
    // picked that adapter in the dialog.
    std::optional<int> AdapterChosenInEnvironment;
    // The step during which the session ends: its loop is ended from outside, and a dialog then
    // answers as QDialog does (0), the registration prompt NoRegistAnswer.
    QString SessionEndsDuring;

    TStartupSettings Settings() const override { return S; }
    void SetSettingsIncomplete(bool Value) override { S.SettingsIncomplete = Value; }
    // Records the kind and text as "kind|text", the same form Msg builds, and always answers 1.
    int ShowMessage(const QString& Text, TMsgKind Kind) override
    {
        Messages << QString::number(int(Kind)) + QLatin1Char('|') + Text;
        Steps << QStringLiteral("Message");
        return 1;
    }
    void CreateManual() override { Steps << QStringLiteral("CreateManual"); }
    void WaitForSplash() override { Step(QStringLiteral("WaitForSplash")); }
    // Always false here.
    bool ReadIPPBX() override
    {
        Steps << QStringLiteral("ReadIPPBX");
        return false;
    }
    bool CreateDeviceWrapper(bool IP) override
    {
        Steps << QStringLiteral("CreateDeviceWrapper");
        return WrapperLoads;
    }
    void ReadSettings() override { Steps << QStringLiteral("ReadSettings"); }
    bool AskStartupPassword() override
    {
        Steps << QStringLiteral("AskStartupPassword");
        return PasswordGiven;
    }
    void ShowInfoDialog() override { Step(QStringLiteral("ShowInfoDialog")); }
    bool LoadKinds(bool Option) override
    {
        Steps << QStringLiteral("LoadKinds");
        return KindsLoad;
    }
    bool SelectKind(int Code) override
    {
        Steps << QStringLiteral("SelectKind %1").arg(Code);
        return KindListed;
    }
    // The name carries surrounding spaces; the busy-port test expects them gone from the driver
    // warning.
    QString SelectedKindName() const override { return QStringLiteral(" USBアダプター "); }
    int SelectedKindHistoryCount() const override { return HistoryCount; }
    bool CheckFbAdrsBook() override
    {
        Steps << QStringLiteral("CheckFbAdrsBook");
        return BookChangedAnswer;
    }
    // Returns nullopt while EnvironmentResult is unset, which stands for a program without the
    // dialog. Otherwise it records the message, then the step "Environment". It answers 0 if the
    // session ended there, else it applies any chosen adapter and returns the scripted result.
    std::optional<int> ShowEnvironment(const QString& Message, TMsgKind Kind) override
    {
        if (!EnvironmentResult)
            return std::nullopt;
        ShowMessage(Message, Kind);
        if (Step(QStringLiteral("Environment")))
            return 0;
        if (AdapterChosenInEnvironment)
            S.Adapter = *AdapterChosenInEnvironment;
        return EnvironmentResult;
    }
    bool LoadRingStream(const QString& FileName) override
    {
        Steps << QStringLiteral("LoadRing");
        return RingReadable;
    }
    void KeepDeviceVersion() override { Steps << QStringLiteral("KeepDeviceVersion"); }
    bool SerialLibraryInUse() const override { return SerialInUse; }
    void SetLinePort(int Kind, int Port) override { Steps << QStringLiteral("SetLinePort %1 %2").arg(Kind).arg(Port); }
    int OpenLine() override { return NextOpen(QStringLiteral("Open")); }
    // CTISet is recorded as 0 or 1, for example "OpenEx 0 1".
    int OpenLineEx(int Mode, bool CTISet) override
    {
        return NextOpen(QStringLiteral("OpenEx %1 %2").arg(Mode).arg(int(CTISet)));
    }
    bool LineOpen() const override { return Open; }
    void ShowUsbSerialNote(const QString& Text) override { Steps << QStringLiteral("UsbNote ") + Text; }
    void CreateDataModule() override { Steps << QStringLiteral("CreateDataModule"); }
    void EnableGetHistory(bool Enabled) override { Steps << QStringLiteral("EnableGetHistory %1").arg(int(Enabled)); }
    void LoadLibraries() override { Steps << QStringLiteral("LoadLibraries"); }
    void ShowTrayIcon() override { Steps << QStringLiteral("ShowTrayIcon"); }
    void ArrangeMenuWindow() override { Steps << QStringLiteral("ArrangeMenuWindow"); }
    void PostAfterStartup() override { Steps << QStringLiteral("PostAfterStartup"); }
    // If the session ends during the prompt, the answer is NoRegistAnswer rather than the scripted
    // RegistAnswer.
    int ShowRegistDialog() override { return Step(QStringLiteral("RegistDialog")) ? NoRegistAnswer : RegistAnswer; }
    void OpenRegistrationPage() override { Steps << QStringLiteral("RegistrationPage"); }
    void WriteRegistered(bool Registered) override
    {
        Steps << QStringLiteral("WriteRegistered %1").arg(int(Registered));
    }
    bool StartupUpdateCheck() override
    {
        Steps << QStringLiteral("UpdateCheck");
        return UpdateRestart;
    }
    void CloseForUpdate() override { Steps << QStringLiteral("CloseForUpdate"); }
    void RunAutoBackup() override { Steps << QStringLiteral("AutoBackup"); }
    void WriteShutdownSettings() override { Steps << QStringLiteral("WriteShutdownSettings"); }
    void UnloadExtDll() override { Steps << QStringLiteral("UnloadExtDll"); }
    void FreeDictionaries() override { Steps << QStringLiteral("FreeDictionaries"); }
    void FreeDataModule() override { Steps << QStringLiteral("FreeDataModule"); }
    void RemoveHelpHandler() override { Steps << QStringLiteral("RemoveHelpHandler"); }
    void FreeManual() override { Steps << QStringLiteral("FreeManual"); }
    void CloseLines() override { Steps << QStringLiteral("CloseLines"); }
    void WriteQueuedCalls() override { Steps << QStringLiteral("WriteQueuedCalls"); }
    void FreeRingAndQueue() override { Steps << QStringLiteral("FreeRingAndQueue"); }
    void FreeDeviceWrappers() override { Steps << QStringLiteral("FreeDeviceWrappers"); }

private:
    // Records the step; true when the session ended during it.
    bool Step(const QString& Name)
    {
        Steps << Name;
        if (Name != SessionEndsDuring)
            return false;
        // ProgramEnding is global and outlives this host, so the tests that set it clear it again.
        ProgramEnding = true;
        return true;
    }

    int NextOpen(const QString& Step)
    {
        Steps << Step;
        // Takes the next scripted result, or 0 once the list is used up, so {1, 31, 0} fails twice
        // and then opens. The line counts as open only after a 0.
        const int Result = OpenResults.isEmpty() ? 0 : OpenResults.takeFirst();
        Open = Result == 0;
        return Result;
    }
};

// Builds the "kind|text" form that ShowMessage records, for comparing message lists.
QString Msg(TMsgKind Kind, const QString& Text)
{
    return QString::number(int(Kind)) + QLatin1Char('|') + Text;
}

class MainStartupTest : public ::testing::Test
{
protected:
    // These globals outlive a test, so each one starts from known values.
    void SetUp() override
    {
        UIIdle = false;
        ClosingForUpdate = false;
        ProgramEnding = false;
        Host.S.Adapter = 5;
        Host.S.Port = QStringLiteral("COM3");
    }
    TRecordingHost Host;
    // Host is declared first, so it already exists when Startup is built with a reference to it.
    TMainStartup Startup{Host};
};

TEST_F(MainStartupTest, CompleteCreationRunsEveryStepInOrder)
{
    Host.S.ShowInfo = true;
    Host.S.UseFbAdrs = true;
    Host.S.RingSound = true;
    Host.HistoryCount = 50;
    ASSERT_TRUE(Startup.RunCreation());
    // "SelectKind 5" comes from the adapter and "SetLinePort 5 3" from the adapter and the 3 of
    // COM3. "EnableGetHistory 1" follows a history count of 50.
    const QStringList Expected = {
        "CreateManual",       "WaitForSplash",   "ReadIPPBX",    "CreateDeviceWrapper", "ReadSettings",
        "AskStartupPassword", "ShowInfoDialog",  "LoadKinds",    "SelectKind 5",        "CheckFbAdrsBook",
        "LoadRing",           "SetLinePort 5 3", "Open",         "KeepDeviceVersion",   "CreateDataModule",
        "EnableGetHistory 1", "LoadLibraries",   "ShowTrayIcon", "ArrangeMenuWindow",   "PostAfterStartup",
    };
    EXPECT_EQ(Host.Steps, Expected);
    EXPECT_TRUE(Host.Messages.isEmpty());
    // Only a full creation leaves the program marked idle.
    EXPECT_TRUE(UIIdle);
    EXPECT_FALSE(Host.S.SettingsIncomplete);
}

// Every way out that ends the program leaves the settings marked incomplete and stops right there.
TEST_F(MainStartupTest, TerminatingStepsStopTheCreation)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TRecordingHost&)> Arrange;
        // The step expected to be recorded last, showing that creation stopped right there.
        QString LastStep;
        QStringList Messages;
    };
    const QList<TCase> Cases = {
        {"library missing", [](TRecordingHost& H) { H.WrapperLoads = false; }, "CreateDeviceWrapper", {}},
        {"password refused", [](TRecordingHost& H) { H.PasswordGiven = false; }, "AskStartupPassword", {}},
        {"no adapter kinds",
         [](TRecordingHost& H) { H.KindsLoad = false; },
         "Message",
         {Msg(TMsgKind::Stop, "アダプター情報が取得できませんでした  \r\nプログラムを終了します  ")}},
        {"settings dialog cancelled",
         [](TRecordingHost& H) {
             H.S.SettingsIncomplete = true;
             // With incomplete settings the dialog is shown; this case takes a result of 2 as
             // Cancel.
             H.EnvironmentResult = 2;
         },
         "Environment",
         {Msg(TMsgKind::Information, "動作環境を設定するため環境設定に入ります　")}},
        {"fatal open result",
         [](TRecordingHost& H) { H.OpenResults = {5}; },
         "Message",
         {Msg(TMsgKind::Stop, "通信ポートがオープンできません  \r\nコンピューターを再起動後、お試しください  ")}},
    };
    // Each case gets its own host, since open results are consumed and steps accumulate.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRecordingHost H;
        H.S.Adapter = 5;
        H.S.Port = QStringLiteral("COM3");
        Case.Arrange(H);
        TMainStartup S(H);
        EXPECT_FALSE(S.RunCreation());
        EXPECT_EQ(H.Steps.last(), Case.LastStep);
        EXPECT_EQ(H.Messages, Case.Messages);
        EXPECT_TRUE(H.S.SettingsIncomplete);
        // Nothing from the data module onwards may run after a terminating step.
        EXPECT_FALSE(H.Steps.contains("CreateDataModule"));
    }
}

TEST_F(MainStartupTest, IncompleteSettingsMessageIsChosenByCause)
{
    struct TCase
    {
        bool DllReplaced;
        bool BookChanged;
        bool FileExists;
        QString Library;
        QString Text;
    };
    // The message is chosen in this order. A replaced library comes first and names the library,
    // then a changed address book, then an existing settings file. Otherwise the first-setup text
    // is shown.
    const QList<TCase> Cases = {
        {true, true, true, "VxComm3.so", "VxComm3.soが差し替えられました  \r\n環境設定に入ります  "},
        {true, false, false, "VxComm3ip.so", "VxComm3ip.soが差し替えられました  \r\n環境設定に入ります  "},
        {false, true, true, "VxComm3.so",
         "登録名簿として指定中のFernbookに変更または不備がありました  \r\n環境設定に入ります  "},
        {false, false, true, "VxComm3.so", "環境情報に変更がありました  \r\n環境設定に入ります  "},
        {false, false, false, "VxComm3.so", "動作環境を設定するため環境設定に入ります　"},
    };
    for (const TCase& Case : Cases) {
        TRecordingHost H;
        // Adapter 0 keeps the line closed, so only the dialog's path is exercised.
        H.S.Adapter = 0;
        // The book-changed cases start complete, so only the answer of CheckFbAdrsBook leads them
        // into the dialog.
        H.S.SettingsIncomplete = !Case.BookChanged;
        H.S.DllReplaced = Case.DllReplaced;
        H.S.DeviceLibraryName = Case.Library;
        H.S.SettingsFileExists = Case.FileExists;
        H.S.UseFbAdrs = true;
        H.BookChangedAnswer = Case.BookChanged;
        H.EnvironmentResult = 1;
        TMainStartup S(H);
        EXPECT_TRUE(S.RunCreation());
        EXPECT_EQ(H.Messages, QStringList{Msg(TMsgKind::Information, Case.Text)});
        // After the dialog the adapter is selected anew and the version the user confirmed is kept, so
        // that its message is not shown again; the settings are complete again at the end.
        const qsizetype Dialog = H.Steps.indexOf("Environment");
        // The last selection of adapter 0 must come directly after the dialog.
        EXPECT_EQ(Dialog + 1, H.Steps.lastIndexOf("SelectKind 0"));
        EXPECT_EQ(H.Steps.value(Dialog + 2), "KeepDeviceVersion");
        EXPECT_FALSE(H.S.SettingsIncomplete);
    }
}

TEST_F(MainStartupTest, UnlistedAdapterMarksSettingsIncompleteUnlessDllReplaced)
{
    // Adapter 5 is not in the kinds list, which brings one message and the dialog; result 1 lets
    // creation go on.
    Host.KindListed = false;
    Host.EnvironmentResult = 1;
    ASSERT_TRUE(Startup.RunCreation());
    EXPECT_EQ(Host.Messages.size(), 1);

    TRecordingHost Replaced;
    Replaced.S.Adapter = 0;
    // A replaced library leads into the dialog by itself, so the unlisted adapter adds no
    // selection before it.
    Replaced.S.DllReplaced = true;
    Replaced.S.SettingsIncomplete = true;
    Replaced.EnvironmentResult = 1;
    TMainStartup S(Replaced);
    ASSERT_TRUE(S.RunCreation());
    // Only the selection after the settings dialog; none before it.
    EXPECT_EQ(Replaced.Steps.count("SelectKind 0"), 1);
}

// Without the settings dialog in the program the start goes on silently with what the reader gave.
TEST_F(MainStartupTest, MissingSettingsDialogIsSkipped)
{
    // Incomplete settings without a dialog, and an open result of 1 that would otherwise enter the
    // dialog: there is one open and no message.
    Host.S.SettingsIncomplete = true;
    Host.OpenResults = {1};
    ASSERT_TRUE(Startup.RunCreation());
    EXPECT_TRUE(Host.Messages.isEmpty());
    EXPECT_EQ(Host.Steps.count("Open"), 1);
    EXPECT_TRUE(Host.Steps.contains("PostAfterStartup"));
}

TEST_F(MainStartupTest, BusyPortAndMissingDriverEnterTheSettingsAndRetry)
{
    // 1 is treated as a busy port and 31 as a missing driver, each entering the dialog and
    // retrying; the final 0 opens.
    Host.OpenResults = {1, 31, 0};
    Host.EnvironmentResult = 1;
    ASSERT_TRUE(Startup.RunCreation());
    // One open per scripted result: two failures, then the successful one.
    EXPECT_EQ(Host.Steps.count("Open"), 3);
    const QStringList Expected = {
        Msg(TMsgKind::Information,
            "通信ポートがオープンできません  \r\nCOM3が別のアプリケーションで使用されている可能性があります  "
            "\r\n再設定のため環境設定に入ります  "),
        Msg(TMsgKind::Warning,
            "「USBアダプター」用のUSBドライバーが  \r\n正しくセットアップされていないようです  \r\n\r\n"
            "環境設定に入りますが、この機種をお使いになられる場合は  \r\n"
            "ドライバーをセットアップ後、お試しください  "),
    };
    EXPECT_EQ(Host.Messages, Expected);
    // A successful retry leaves the settings complete.
    EXPECT_FALSE(Host.S.SettingsIncomplete);
}

// The port's retry opens the adapter chosen in the settings dialog, and names it in its messages.
TEST_F(MainStartupTest, RetryAfterTheSettingsDialogSelectsTheChosenAdapter)
{
    Host.OpenResults = {1, 0};
    Host.EnvironmentResult = 1;
    // After the busy port, the dialog picks adapter 9.
    Host.AdapterChosenInEnvironment = 9;
    ASSERT_TRUE(Startup.RunCreation());
    const qsizetype Dialog = Host.Steps.indexOf("Environment");
    ASSERT_GT(Dialog, 0);
    // The three steps after the dialog select adapter 9, set its port and open it; COM3 still
    // gives port 3.
    EXPECT_EQ(Host.Steps.mid(Dialog + 1, 3), (QStringList{"SelectKind 9", "SetLinePort 9 3", "Open"}));
}

// The session ends while a dialog of the start-up is open: what the dialog gives back then is nobody's
// answer, and the start-up ends there as at Cancel, before the line and the tables.
TEST_F(MainStartupTest, SessionEndDuringAStartupDialogEndsTheCreation)
{
    struct TCase
    {
        const char* Step;
        std::function<void(TRecordingHost&)> Arrange;
    };
    // The splash, the info dialog, and the settings dialog reached twice: once from incomplete
    // settings, once from a busy port.
    const QList<TCase> Cases = {
        {"WaitForSplash", [](TRecordingHost&) {}},
        {"ShowInfoDialog", [](TRecordingHost& H) { H.S.ShowInfo = true; }},
        {"Environment",
         [](TRecordingHost& H) {
             H.S.SettingsIncomplete = true;
             H.EnvironmentResult = 1;
         }},
        {"Environment",
         [](TRecordingHost& H) {
             H.OpenResults = {1, 0};
             H.EnvironmentResult = 1;
         }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Step);
        // The previous case left ProgramEnding set.
        ProgramEnding = false;
        TRecordingHost H;
        H.S.Adapter = 5;
        H.S.Port = QStringLiteral("COM3");
        H.SessionEndsDuring = QString::fromLatin1(Case.Step);
        Case.Arrange(H);
        EXPECT_FALSE(TMainStartup(H).RunCreation());
        // The dialog during which the session ended is the last step recorded.
        EXPECT_EQ(H.Steps.last(), QString::fromLatin1(Case.Step));
        EXPECT_TRUE(H.S.SettingsIncomplete);
    }
    // Cleared so that later tests start without a session end.
    ProgramEnding = false;
}

TEST_F(MainStartupTest, SessionEndDuringTheRegistrationPromptRegistersNothing)
{
    Host.S.Registered = false;
    Host.RegistAnswer = 0;
    Host.S.UpdateCheck = true;
    Host.S.AutoBU = true;
    Host.SessionEndsDuring = QStringLiteral("RegistDialog");
    Startup.RunAfterStartup();
    // Only the prompt is recorded: no registration is written, no update check runs and no backup
    // is made.
    EXPECT_EQ(Host.Steps, QStringList{"RegistDialog"});
    ProgramEnding = false;
}

TEST_F(MainStartupTest, NoAdapterNeverOpensTheLine)
{
    Host.S.Adapter = 0;
    ASSERT_TRUE(Startup.RunCreation());
    EXPECT_FALSE(Host.Steps.contains("Open"));
    // Without an adapter the history fetch is disabled.
    EXPECT_TRUE(Host.Steps.contains("EnableGetHistory 0"));
}

TEST_F(MainStartupTest, UsbSerialNotesAndExtendedOpen)
{
    struct TCase
    {
        int UsbSerial;
        bool NewFunc;
        bool Serial;
        qint64 Version;
        QStringList Around; // steps from SetLinePort to the open, and after it
    };
    const QString Start = "USB-シリアル変換ケーブル使用時の処理を開始します  ";
    const QString Done = "USB-シリアル変換ケーブル使用時の処理を完了しました  ";
    // The first four rows show that the extended open needs NewFunc, the serial library in use and
    // a library version of at least 0x02000007. Modes 1 and 2 wrap the open in start and done
    // messages, and mode 10 shows a note after it.
    const QList<TCase> Cases = {
        {0, true, true, 0x02000007, {"OpenEx 0 1"}},
        {0, true, true, 0x02000006, {"Open"}},
        {0, true, false, 0x02000007, {"Open"}},
        {0, false, true, 0x02000007, {"Open"}},
        {1, false, true, 0, {"Message", "Open", "Message"}},
        {2, false, true, 0, {"Message", "Open", "Message"}},
        {10, false, true, 0, {"Open", "UsbNote USB-シリアル変換ケーブル使用時の処理中．．．  "}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.UsbSerial);
        TRecordingHost H;
        H.S.Adapter = 7;
        H.S.Port = QStringLiteral("USB");
        H.S.UsbSerial = Case.UsbSerial;
        H.S.NewFunc = Case.NewFunc;
        H.S.CTISet = true;
        H.S.DllVersion = Case.Version;
        H.SerialInUse = Case.Serial;
        TMainStartup S(H);
        ASSERT_TRUE(S.RunCreation());
        // The port "USB" gives number 0, so the steps of interest begin after "SetLinePort 7 0".
        const int From = H.Steps.indexOf("SetLinePort 7 0") + 1;
        EXPECT_EQ(H.Steps.mid(From, Case.Around.size()), Case.Around);
        if (Case.UsbSerial == 1 || Case.UsbSerial == 2) {
            // Mode 1 shows both messages with kind None, and mode 2 with kind Plain.
            const TMsgKind Kind = Case.UsbSerial == 1 ? TMsgKind::None : TMsgKind::Plain;
            EXPECT_EQ(H.Messages, (QStringList{Msg(Kind, Start), Msg(Kind, Done)}));
        }
    }
}

TEST_F(MainStartupTest, UnreadableRingFileGivesOneMessage)
{
    Host.S.RingSound = true;
    Host.RingReadable = false;
    ASSERT_TRUE(Startup.RunCreation());
    // An unreadable ring file gives one information message, and creation still succeeds.
    EXPECT_EQ(Host.Messages, QStringList{Msg(TMsgKind::Information, RingFileMessage)});
}

TEST_F(MainStartupTest, PortNumberFromText)
{
    // Only one digit after COM is read, so COM12 gives 1. Text without COM and a digit gives 0.
    const QList<QPair<QString, int>> Cases = {
        {"COM1", 1}, {"COM9", 9}, {"COM12", 1}, {"COM", 0}, {"COMx", 0}, {"USB", 0}, {"TAPI制御", 0}, {"", 0},
    };
    for (const auto& [Port, Number] : Cases) {
        EXPECT_EQ(PortNumberFromText(Port), Number) << Port.toStdString();
    }
}

TEST_F(MainStartupTest, AfterStartupRegistrationUpdateAndBackup)
{
    struct TCase
    {
        bool Registered;
        int Answer;
        bool UpdateCheck;
        bool Restart;
        bool AutoBU;
        bool DataPathDefaulted;
        QStringList Steps;
    };
    // Answer 0 opens the page and writes registered 1, answer 1 writes 0, and answer 2 writes 1
    // without the page. A restart closes the program for the update instead of backing up. In the
    // last row the data path is defaulted, and no backup is made.
    const QList<TCase> Cases = {
        {false, 0, false, false, false, false, {"RegistDialog", "RegistrationPage", "WriteRegistered 1"}},
        {false, 1, false, false, false, false, {"RegistDialog", "WriteRegistered 0"}},
        {false, 2, false, false, false, false, {"RegistDialog", "WriteRegistered 1"}},
        {true, 0, true, false, true, false, {"UpdateCheck", "AutoBackup"}},
        {true, 0, true, true, false, false, {"UpdateCheck", "CloseForUpdate"}},
        {true, 0, false, false, true, true, {}},
    };
    for (const TCase& Case : Cases) {
        TRecordingHost H;
        H.S.Registered = Case.Registered;
        H.RegistAnswer = Case.Answer;
        H.S.UpdateCheck = Case.UpdateCheck;
        H.UpdateRestart = Case.Restart;
        H.S.AutoBU = Case.AutoBU;
        H.S.DataPathDefaulted = Case.DataPathDefaulted;
        // Set before each run so the check below shows that RunAfterStartup clears it unless the
        // update asks for a restart.
        ClosingForUpdate = true;
        TMainStartup(H).RunAfterStartup();
        EXPECT_EQ(H.Steps, Case.Steps);
        EXPECT_EQ(ClosingForUpdate, Case.Restart);
    }
}

TEST_F(MainStartupTest, CloseQuestion)
{
    struct TCase
    {
        bool EndSession, WindowsEnd, Update, CloseMsg;
        TCloseQuestion Question;
    };
    // Only a session end together with its flag, or a close message asked for outside a session
    // end and an update, gives a question.
    const QList<TCase> Cases = {
        {true, true, false, false, TCloseQuestion::SessionEnd}, {true, false, false, true, TCloseQuestion::None},
        {false, true, false, true, TCloseQuestion::Close},      {false, true, false, false, TCloseQuestion::None},
        {false, true, true, true, TCloseQuestion::None},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(CloseQuestion(C.EndSession, C.WindowsEnd, C.Update, C.CloseMsg), C.Question);
    }
}

TEST_F(MainStartupTest, ShutdownOrder)
{
    Startup.RunShutdown();
    // The line closes first and its calls are written while the tables and libraries are there.
    const QStringList Expected = {"CloseLines",       "WriteQueuedCalls",  "WriteShutdownSettings", "UnloadExtDll",
                                  "FreeDictionaries", "FreeDataModule",    "RemoveHelpHandler",     "FreeManual",
                                  "FreeRingAndQueue", "FreeDeviceWrappers"};
    // The shutdown steps must come in exactly this order.
    EXPECT_EQ(Host.Steps, Expected);
}

} // namespace
