/*
 * Exercises the environment settings dialog and its IP line detail dialog against a temporary tree
 * of the test's own. The tree holds program, settings, data, device and network folders, a mount
 * table with one NFS share, and empty device files for two serial ports. The fixture points the
 * environment hooks at that tree, records port probes and the history and data-folder hook calls
 * in lists, and routes message boxes through two environment variables to a JSON-lines log with
 * scripted answers. Each test changes controls and presses Set or Cancel, then compares the logged
 * box texts, page, focus, settings file and program-wide state. TearDown closes any device library
 * the dialog opened.
 */
#include "main/settings/Env.h"

#include "main/common/ProductInfo.h"
#include "main/common/ProgramFiles.h"
#include "main/controls/NumberUpDown.h"
#include "main/device/VxComm.h"
#include "main/pipeline/CallPipeline.h"
#include "main/pipeline/CallWiring.h"
#include "main/settings/EnvApply.h"
#include "main/settings/IPPBXIni.h"
#include "main/settings/SetIPPBX.h"
#include "main/settings/Settings.h"
#include "main/start/MainWiring.h"
#include "main/tables/DBInfo.h"
#include "main/tables/HisInfo.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/msg/WindowMessage.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Joins box texts with " | " so a run of messages compares as one string and prints readably when
// an expectation fails.
QString Texts(const QStringList& List)
{
    return List.join(QStringLiteral(" | "));
}

// A settings folder, device folder, mount table and device libraries of the test's own, with every
// message box logged and answered from a script.
class EnvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below is inside Dir, so the tests read and write nothing outside the
        // temporary tree.
        ASSERT_TRUE(Dir.isValid());
        const QString Root = Dir.path() + QLatin1Char('/');
        for (const char* Sub : {"prog", "set", "data", "dev", "ippbx", "net"})
            QDir().mkpath(Root + QLatin1String(Sub));
        ProgramPath = Root + QStringLiteral("prog/");
        SettingsPath = Root + QStringLiteral("set/");
        IPPBXPath = Root + QStringLiteral("ippbx");
        // An empty settings file exists from the start; the tests compare its bytes before and
        // after a refused Set.
        QFile(SettingsFileName()).open(QIODevice::WriteOnly);
        // Only ttyS0 and ttyUSB0 exist, and the port list shows them as COM1 and COM5; a stored
        // COM6 then has no device.
        for (const char* Device : {"ttyS0", "ttyUSB0"})
            QFile(Root + QStringLiteral("dev/") + QLatin1String(Device)).open(QIODevice::WriteOnly);
        QFile Mounts(Root + QStringLiteral("mounts"));
        ASSERT_TRUE(Mounts.open(QIODevice::WriteOnly));
        // The mount table has two entries: the root on a local block device, and an NFS share
        // mounted on Root/net, the folder the network-share case uses.
        Mounts.write("/dev/vda / ext4 rw 0 0\nserver:/share " + QFile::encodeName(Root) + "net nfs4 rw 0 0\n");
        Mounts.close();

        // Settings is program-wide, so each test starts from a fresh value: the serial adapter on
        // COM1, a data folder in the tree, the default select items and no ring file.
        Settings = TSettings{};
        Settings.Adapter = 1; // the serial-port adapter of the stand-in library
        Settings.Port = QStringLiteral("COM1");
        Settings.DataPath = Root + QStringLiteral("data/");
        Settings.SelectItem1 = DefaultSelectItem1;
        Settings.SelectItem2 = DefaultSelectItem2;
        Settings.SelectItem3 = DefaultSelectItem3;
        Settings.WaveFile = QString();
        SettingsIncomplete = false;

        // The hooks are reset as a whole and then pointed at the test tree.
        EnvHooks() = TEnvHooks{};
        EnvHooks().DeviceLibraryFolder = QStringLiteral(VX_BIN_DIR "/");
        EnvHooks().DevFolder = Root + QStringLiteral("dev/");
        EnvHooks().MountsFile = Root + QStringLiteral("mounts");
        // Probing records the device's file name, for example ttyUSB0, and answers with PortFree,
        // which the busy-port case turns off.
        EnvHooks().ProbePort = [this](const QString& Device) {
            Probed.append(QFileInfo(Device).fileName());
            return PortFree;
        };
        // Waiting does nothing, so the tests never sleep.
        EnvHooks().Wait = [](int) {};
        EnvHooks().LineOwner = Target.Handle();
        // The history and folder hooks only log, in call order, so a test can check which of them
        // ran and with what.
        EnvHooks().ReloadHistoryList = [this] { Hooked.append(QStringLiteral("reload")); };
        EnvHooks().SetHistoryHeader = [this](int Section, const QString& Name) {
            Hooked.append(QStringLiteral("header %1 %2").arg(Section).arg(Name));
        };
        EnvHooks().ChangeDataFolder = [this](const QString& Path) { Hooked.append(QStringLiteral("data ") + Path); };
        // An empty script also starts a fresh box log for the test.
        SetAnswers({});
    }

    void TearDown() override
    {
        // The dialog may leave a device library open through the program-wide pointer; it is
        // closed and all three holders are cleared so the next test loads afresh.
        if (VxCommDLL)
            VxCommDLL->Close();
        VxCommDLL = nullptr;
        SerialCommDLL.reset();
        IPCommDLL.reset();
        qunsetenv("VX_MSGBOX_LOG");
        qunsetenv("VX_MSGBOX_ANSWERS");
        ResetMessageBoxAnswers();
    }

    void SetAnswers(const QByteArray& Answers)
    {
        // The log is removed first, so Boxes reads only what was shown after this call; the
        // answers are reset only after both variables are set.
        Log = Dir.filePath(QStringLiteral("boxes.jsonl"));
        QFile::remove(Log);
        qputenv("VX_MSGBOX_LOG", QFile::encodeName(Log));
        qputenv("VX_MSGBOX_ANSWERS", Answers);
        ResetMessageBoxAnswers();
    }

    // The texts of the boxes shown since the last SetAnswers.
    QStringList Boxes() const
    {
        // A missing log means no box was shown and gives an empty list. Each non-empty line is one
        // JSON object whose caption must be ProductName; its text is collected in order.
        QFile File(Log);
        QStringList Result;
        if (!File.open(QIODevice::ReadOnly))
            return Result;
        for (const QByteArray& Line : File.readAll().split('\n'))
            if (!Line.isEmpty()) {
                const QJsonObject Box = QJsonDocument::fromJson(Line).object();
                EXPECT_EQ(Box.value(QStringLiteral("caption")).toString(), ProductName);
                Result.append(Box.value(QStringLiteral("text")).toString());
            }
        return Result;
    }

    // Focus moves only inside the active window.
    static void ShowActive(QWidget& Dialog)
    {
        Dialog.show();
        Dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }

    static void SelectAdapter(QComboBox* List, int Kind)
    {
        // The item is found by its data. activated is then emitted by hand, because
        // setCurrentIndex does not emit it and a user's pick would.
        List->setCurrentIndex(List->findData(Kind));
        emit List->activated(List->currentIndex());
    }

    QTemporaryDir Dir;
    QString Log;
    TMessageTarget Target;
    QStringList Probed;
    QStringList Hooked;
    // Stays true unless a case wants the probed port reported busy.
    bool PortFree = true;
};

TEST_F(EnvTest, ChecksStopAtTheFirstProblemWithItsMessagePageAndFocus)
{
    const QString Root = Dir.path() + QLatin1Char('/');
    // Each case names a change made on a fresh dialog, the one message Set must show, the page the
    // check must turn to (or -1 for none), and the control that must end up with focus (or none to
    // check).
    struct TCase
    {
        const char* Name;
        std::function<void(TEnvironment&)> Change;
        QString Message;
        int Page; // -1: the page does not change
        QString Focus;
    };
    // Every case starts on page 5, so a case expecting -1 shows that the dialog stayed where it
    // was.
    const QList<TCase> Cases = {
        {"IP line without its detail file",
         [](TEnvironment& D) { D.rbIPPBX->click(); },
         EnvText::NoIPPBXDetail,
         -1,
         {}},
        {"USB adapter on a COM port",
         [](TEnvironment& D) { D.cbxnmlAdapter->setCurrentIndex(D.cbxnmlAdapter->findData(2)); }, EnvText::NeedUsb, 0,
         QStringLiteral("cbxPort")},
        {"telephony adapter on a COM port",
         [](TEnvironment& D) { D.cbxnmlAdapter->setCurrentIndex(D.cbxnmlAdapter->findData(5)); }, EnvText::NeedTapi, 0,
         QStringLiteral("cbxPort")},
        {"COM adapter on USB", [](TEnvironment& D) { D.cbxPort->setCurrentIndex(D.cbxPort->count() - 2); },
         EnvText::NeedCom, 0, QStringLiteral("cbxPort")},
        {"COM port held by another program",
         [this](TEnvironment& D) {
             // PortFree is set false before the switch to index 1, so the probe of that port
             // answers busy.
             PortFree = false;
             D.cbxPort->setCurrentIndex(1);
         },
         EnvText::ComUnusable, 0, QStringLiteral("cbxPort")},
        {"no data folder", [](TEnvironment& D) { D.edtDataPath->setText(QStringLiteral("  ")); }, EnvText::NoFolder, 0,
         QStringLiteral("edtDataPath")},
        {"one character", [](TEnvironment& D) { D.edtDataPath->setText(QStringLiteral("d")); }, EnvText::InvalidFolder2,
         0, QStringLiteral("edtDataPath")},
        {"relative folder", [](TEnvironment& D) { D.edtDataPath->setText(QStringLiteral("Data/x")); },
         EnvText::InvalidFolder1, 0, QStringLiteral("edtDataPath")},
        {"missing top folder", [](TEnvironment& D) { D.edtDataPath->setText(QStringLiteral("/no-such-top/Data")); },
         EnvText::InvalidFolder2, 0, QStringLiteral("edtDataPath")},
        {"network share", [Root](TEnvironment& D) { D.edtDataPath->setText(Root + QStringLiteral("net/Data")); },
         EnvText::NeedLocalDrive, 0, QStringLiteral("edtDataPath")},
        {"new folder declined", [Root](TEnvironment& D) { D.edtDataPath->setText(Root + QStringLiteral("new/Data")); },
         EnvText::AskCreateFolder, 0, QStringLiteral("edtDataPath")},
        {"missing ring file",
         [Root](TEnvironment& D) {
             D.chkRingSound->click();
             D.edtWaveFile->setText(Root + QStringLiteral("none.wav"));
         },
         EnvText::NoWaveFile, 1, QStringLiteral("edtWaveFile")},
        {"blank select item", [](TEnvironment& D) { D.edtSelectItem2->setText(QStringLiteral("　 ")); },
         EnvText::NoSelectItem, 3, QStringLiteral("edtSelectItem2")},
        // Linux names may hold line breaks; saved, they would add keys and sections to the file.
        {"drive mounted on a folder with a line break",
         [](TEnvironment& D) {
             D.cbxCD->addItem(QStringLiteral("cd"), QStringLiteral("/media/cd\n[BASE]\nRegister=1"));
             D.cbxCD->setCurrentIndex(D.cbxCD->count() - 1);
         },
         EnvText::CDHasLineBreak,
         0,
         {}},
        {"folder named with a line break",
         [Root](TEnvironment& D) {
             const QString Folder = Root + QStringLiteral("data\n[BASE]\nRegister=1");
             QDir().mkpath(Folder);
             D.edtDataPath->setText(Folder);
         },
         EnvText::FolderHasLineBreak, 0, QStringLiteral("edtDataPath")},
        {"ring file named with a line break",
         [Root](TEnvironment& D) {
             const QString Wave = Root + QStringLiteral("ring\n[BASE]\nRegister=1.wav");
             QFile(Wave).open(QIODevice::WriteOnly);
             D.chkRingSound->click();
             D.edtWaveFile->setText(Wave);
         },
         EnvText::WaveFileHasLineBreak, 1, QStringLiteral("edtWaveFile")},
        {"select item with a line break",
         [](TEnvironment& D) { D.edtSelectItem1->setText(QStringLiteral("a\r\n[BASE]")); },
         EnvText::SelectItemHasLineBreak, 3, QStringLiteral("edtSelectItem1")},
        {"link without an installed edition", [](TEnvironment& D) { D.chkUseFbAdrs->click(); }, EnvText::FbUnavailable,
         6, QStringLiteral("chkUseFbAdrs")},
        {"keyword used twice, link off", [](TEnvironment& D) { D.cbxLine2->setCurrentIndex(0); },
         EnvText::FbKeywordTwice, 6, QStringLiteral("chkUseFbAdrs")},
        {"keyword used twice, link on",
         [](TEnvironment& D) {
             // The availability label and the memo box are set by hand so the link counts as
             // usable; the duplicate keyword is then reported with focus on cbxMemo1 rather than
             // on the link box.
             D.chkUseFbAdrs->click();
             D.lblOKNG->setText(QStringLiteral("使用可能"));
             D.cbxMemo1->setEnabled(true);
             D.cbxLine2->setCurrentIndex(0);
         },
         EnvText::FbKeywordTwice, 6, QStringLiteral("cbxMemo1")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The script answers No to the one question a case can ask, creating a new folder, so that
        // folder is never made; PortFree is reset for each case.
        SetAnswers("No");
        PortFree = true;
        // The settings file's text is kept so each refused Set can be shown to have written
        // nothing.
        const QString SettingsBefore = QString::fromUtf8(TMemIniFile(SettingsFileName()).ToBytes());
        TEnvironment Dialog(::Settings, SettingsPath, nullptr);
        ShowActive(Dialog);
        // Page 5 is the starting page for every case.
        Dialog.pgctlEnv->setCurrentIndex(5);
        Case.Change(Dialog);
        Dialog.btnSet->click();
        EXPECT_EQ(Texts(Boxes()), Case.Message);
        EXPECT_TRUE(Dialog.isVisible());
        EXPECT_EQ(Dialog.pgctlEnv->currentIndex(), Case.Page < 0 ? 5 : Case.Page);
        if (!Case.Focus.isEmpty()) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), Case.Focus);
        }
        EXPECT_EQ(QString::fromUtf8(TMemIniFile(SettingsFileName()).ToBytes()), SettingsBefore);
    }
    // The port the adapter needs is chosen for the user, so a second press passes that check.
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    SetAnswers({});
    // The USB adapter is chosen without emitting activated, so the COM port stays. The first Set
    // shows NeedUsb and switches the port to USB; the second passes, shows the restart notice and
    // its confirmation, and accepts.
    Dialog.cbxnmlAdapter->setCurrentIndex(Dialog.cbxnmlAdapter->findData(2));
    Dialog.btnSet->click();
    EXPECT_EQ(Dialog.cbxPort->currentText(), PortUsb);
    Dialog.btnSet->click();
    EXPECT_EQ(Texts(Boxes()), EnvText::NeedUsb + QStringLiteral(" | ") + EnvText::RestartNotice +
                                  QStringLiteral(" | ") + EnvText::RestartDone);
    EXPECT_EQ(Dialog.result(), 1);
}

TEST_F(EnvTest, UnchangedFromTheMenuWritesTheFileWithoutRestart)
{
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    EXPECT_EQ(Dialog.cbxPort->currentText(), QStringLiteral("COM1 (ttyS0)"));
    Dialog.edtDataPath->setText(Dialog.edtDataPath->text() + QLatin1Char('/')); // the same folder
    Dialog.udListMaxCount->RequestChange(300);
    // The surrounding spaces are trimmed before saving, and the header hook receives the trimmed
    // name.
    Dialog.edtSelectItem3->setText(QStringLiteral(" 受付担当者テキスト "));
    Dialog.btnSet->click();
    EXPECT_EQ(Dialog.result(), 1);
    EXPECT_TRUE(Boxes().isEmpty()) << Texts(Boxes()).toStdString();
    EXPECT_TRUE(Probed.isEmpty()); // the port of the opening is not probed again
    // Only the reload and header hooks run; the data hook doesn't, because a trailing slash on the
    // same folder is not a change.
    EXPECT_EQ(Hooked, QStringList({QStringLiteral("reload"), QStringLiteral("header 10 受付担当者")}));
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("SCREEN VIEW"), QStringLiteral("ListMaxCount"), 0), 300);
    EXPECT_EQ(Ini.ReadString(QStringLiteral("SCREEN VIEW"), QStringLiteral("SelectItem3"), {}),
              QStringLiteral("受付担当者"));
    // The adapter and port keys are written with their unchanged values.
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("Port"), {}), QStringLiteral("COM1"));
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("COMMON"), QStringLiteral("Adapter"), 0), 1);
}

// Whatever the library of the line kind not in use does, the dialog opens: that kind is greyed, with
// the library's own message as its hint, and nothing asks the program to end.
TEST_F(EnvTest, OtherLineKindsFailingLibraryIsShownUnavailable)
{
    // Each case gives the line kind not in use a failing library: missing, lacking an export, or
    // reporting no adapter kinds. The expected hint is that library's own error text, with \n
    // between its parts.
    const struct
    {
        const char* Name;
        const char* SerialLibrary; // folder of the VxComm3.so, none: missing
        bool IPLibrary;
        bool IPInUse;
        QString Hint;
    } Cases[] = {
        {"IP library missing", VX_BIN_DIR, false, false,
         QStringLiteral("VxComm3ip.so LoadLibrary Error\nDLLのロードに失敗しました")},
        {"serial library missing", nullptr, true, true,
         QStringLiteral("VxComm3.so LoadLibrary Error\nDLLのロードに失敗しました")},
        {"serial export missing", VX_FIXTURE_DIR "/nohistory", true, true,
         QStringLiteral("GetHistory (VxComm3.so) GetProcAddress Error\n関数の割り当てに失敗しました")},
        {"serial kinds missing", VX_FIXTURE_DIR "/zerokinds", true, true,
         QStringLiteral("アダプター情報が取得できませんでした")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh folder per case holds only the copied libraries, and the dialog loads from it
        // through DeviceLibraryFolder.
        QTemporaryDir Libraries;
        if (Case.SerialLibrary) {
            ASSERT_TRUE(QFile::copy(QLatin1String(Case.SerialLibrary) + QStringLiteral("/VxComm3.so"),
                                    Libraries.filePath(QStringLiteral("VxComm3.so"))));
        }
        if (Case.IPLibrary) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(VX_BIN_DIR "/VxComm3ip.so"),
                                    Libraries.filePath(QStringLiteral("VxComm3ip.so"))));
        }
        EnvHooks().DeviceLibraryFolder = Libraries.path() + QLatin1Char('/');
        Settings.IPPBX = Case.IPInUse;
        // Adapter 200 is used with the IP line and 1 with the serial line.
        Settings.Adapter = Case.IPInUse ? 200 : 1;
        SetAnswers({});
        {
            TEnvironment Dialog(::Settings, SettingsPath, nullptr);
            ASSERT_FALSE(Dialog.LoadFailed());
            QRadioButton* Other = Case.IPInUse ? Dialog.rbNormal : Dialog.rbIPPBX;
            QComboBox* OtherAdapters = Case.IPInUse ? Dialog.cbxnmlAdapter : Dialog.cbxPBXAdapter;
            EXPECT_FALSE(Other->isEnabled());
            EXPECT_FALSE(OtherAdapters->isEnabled());
            EXPECT_EQ(Other->toolTip(), Case.Hint);
            EXPECT_EQ(OtherAdapters->toolTip(), Case.Hint);
            EXPECT_TRUE((Case.IPInUse ? Dialog.rbIPPBX : Dialog.rbNormal)->isChecked());
            EXPECT_TRUE(Boxes().isEmpty()) << Texts(Boxes()).toStdString();
        }
        // The libraries are dropped after each case so the next case loads from its own folder.
        VxCommDLL = nullptr;
        SerialCommDLL.reset();
        IPCommDLL.reset();
    }
    // IPPBX is put back here, although SetUp also starts every test from fresh Settings.
    Settings.IPPBX = false;
}

// The stored port's cable is unplugged when the dialog opens: the port stays chosen, and the check
// says it cannot be used instead of another port being written in its place.
TEST_F(EnvTest, StoredPortWithoutItsDeviceIsKept)
{
    Settings.Port = QStringLiteral("COM6"); // ttyUSB1: not in the test's device folder
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    ShowActive(Dialog);
    EXPECT_EQ(Dialog.cbxPort->currentText(), QStringLiteral("COM6 (なし)"));
    QStringList Items;
    for (int I = 0; I < Dialog.cbxPort->count(); ++I)
        Items << Dialog.cbxPort->itemText(I);
    // The two device files give COM1 and COM5. The stored COM6 is added and marked as having no
    // device, followed by the USB and telephony entries.
    EXPECT_EQ(Items, QStringList({"COM1 (ttyS0)", "COM5 (ttyUSB0)", "COM6 (なし)", "USB", "TAPI制御"}));

    // Set refuses the port without a device with ComUnusable. It keeps focus on the port list,
    // leaves the choice as it was and writes no Port key.
    Dialog.btnSet->click();
    EXPECT_EQ(Dialog.result(), 0) << "the dialog stays open";
    EXPECT_EQ(Boxes(), QStringList{EnvText::ComUnusable});
    EXPECT_EQ(QApplication::focusWidget(), Dialog.cbxPort);
    EXPECT_EQ(Dialog.cbxPort->currentText(), QStringLiteral("COM6 (なし)"));
    EXPECT_EQ(TMemIniFile(SettingsFileName()).ReadString(QStringLiteral("COMMON"), QStringLiteral("Port"), {}),
              QString());

    // Index 1 is COM5, which Set accepts and stores.
    Dialog.cbxPort->setCurrentIndex(1);
    Dialog.btnSet->click();
    EXPECT_EQ(Dialog.result(), 1);
    EXPECT_EQ(Settings.Port, QStringLiteral("COM5"));
}

// A Linux user is never sent to Windows: no caption or hint of the dialog names it.
TEST_F(EnvTest, NoTextNamesWindows)
{
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    EXPECT_EQ(Dialog.chkWindowsEnd->text(), QStringLiteral("ログアウト時に確認ダイアログを表示する"));
    // For every child widget, its tooltip and its button or label text are searched.
    for (const QWidget* Control : Dialog.findChildren<QWidget*>()) {
        QString Text = Control->toolTip();
        if (const auto* Button = qobject_cast<const QAbstractButton*>(Control))
            Text += Button->text();
        else if (const auto* Label = qobject_cast<const QLabel*>(Control))
            Text += Label->text();
        EXPECT_FALSE(Text.contains(QStringLiteral("Windows"))) << Control->objectName().toStdString();
    }
}

TEST_F(EnvTest, ChangedPortAndFolderReopenLineAndTables)
{
    const QString Root = Dir.path() + QLatin1Char('/');
    // Yes agrees to creating the new folder, and the restart notice and its confirmation follow.
    SetAnswers("Yes");
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    Dialog.cbxPort->setCurrentIndex(1);
    Dialog.edtDataPath->setText(Root + QStringLiteral("other/Data"));
    Dialog.btnSet->click();
    ASSERT_EQ(Dialog.result(), 1);
    EXPECT_EQ(Texts(Boxes()), Texts({EnvText::AskCreateFolder, EnvText::RestartNotice, EnvText::RestartDone}));
    // Only the newly chosen port is probed, under its device name.
    EXPECT_EQ(Probed, QStringList{QStringLiteral("ttyUSB0")});
    EXPECT_TRUE(QFileInfo(Root + QStringLiteral("other/Data")).isDir());
    // The data hook gets the new folder with a trailing slash, and runs before the reload.
    EXPECT_EQ(Hooked,
              QStringList({QStringLiteral("data ") + Root + QStringLiteral("other/Data/"), QStringLiteral("reload")}));
    // After Set the serial library is the open one and the IP holder is empty; the line opened on
    // port 5, the COM5 of ttyUSB0.
    ASSERT_NE(VxCommDLL, nullptr);
    EXPECT_EQ(VxCommDLL, SerialCommDLL.get());
    EXPECT_EQ(IPCommDLL, nullptr);
    EXPECT_EQ(VxCommDLL->OpenResult(), VxCommLineOpen);
    EXPECT_EQ(VxCommDLL->Port(), 5);
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("Port"), {}), QStringLiteral("COM5"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("DataPath"), {}),
              Root + QStringLiteral("other/Data/"));
    EXPECT_EQ(Ini.ReadString(QStringLiteral("VERSION"), QStringLiteral("DLL"), {}), QString::number(0x02000008));
}

// A data folder whose pick list is damaged cannot be taken: the program says which list, stays on its
// folder with its tables and loaded lists, and so do its settings.
TEST_F(EnvTest, DamagedPickListInTheChosenFolderKeepsTheProgramOnItsFolder)
{
    const QString Root = Dir.path() + QLatin1Char('/');
    const QString Old = Settings.DataPath;
    {
        // The old folder's first pick list gets one saved entry, so the lists kept after the
        // refusal can be recognised by its text.
        THistoryData Kept(Old + QStringLiteral("SelItem1.mtd"), true, 60);
        ASSERT_TRUE(Kept.Load());
        Kept.Insert(0, QStringLiteral("見積"), 1.0);
        ASSERT_TRUE(Kept.Save());
    }
    const QString New = Root + QStringLiteral("other/");
    ASSERT_TRUE(QDir().mkpath(New));
    // The new folder holds only a damaged second pick list.
    QFile Damaged(New + QStringLiteral("SelItem2.mtd"));
    ASSERT_TRUE(Damaged.open(QIODevice::WriteOnly));
    Damaged.write(QByteArray("\x05\x00", 2)); // shorter than its count
    Damaged.close();

    // The data module as the start-up makes it, and the program's own wiring of the folder change.
    DMVxRelvo16 = new TDMVxRelvo16(Old, ProgramPath);
    DMVxRelvo16->CreateRecvHisTable();
    DMVxRelvo16->CreateMeiboTable();
    DMVxRelvo16->CreateRankHistory();
    for (int I = 0; I < 3; ++I)
        DMVxRelvo16->CreateSelItemHistory(I);
    ASSERT_TRUE(DMVxRelvo16->LoadRankHistory());
    for (int I = 0; I < 3; ++I) {
        ASSERT_TRUE(DMVxRelvo16->LoadSelItemHistory(I));
    }
    // A call waits in the old folder's spool for its row (the start is not over yet).
    CallPipeline = new TCallPipeline(DMVxRelvo16, Settings);
    CallPipeline->Links.SpoolFolder = [] { return Settings.DataPath; };
    const QByteArray Number("0311111111");
    const TDeviceNotify Note{0, static_cast<std::int32_t>(Number.size()), Number.constData()};
    // One call notification is handled, so the old folder's spool holds one waiting call.
    ASSERT_EQ(CallPipeline->HandleMessage(WM_DEVICE_CALL, 0, reinterpret_cast<TLParam>(&Note)), 0);
    // InstallMainHooks replaces the hooks; the test restores its own hooks and keeps only the
    // program's folder-change hook from them.
    const TEnvHooks Test = EnvHooks();
    InstallMainHooks();
    const auto ProgramsChange = EnvHooks().ChangeDataFolder;
    EnvHooks() = Test;
    EnvHooks().ChangeDataFolder = ProgramsChange;

    {
        TEnvironment Dialog(::Settings, SettingsPath, nullptr);
        Dialog.show();
        Dialog.edtDataPath->setText(New);
        Dialog.btnSet->click();
        EXPECT_EQ(Dialog.result(), 1);
    }
    // The refused change still shows the restart notice, then a box naming the damaged list, then
    // the confirmation, and the dialog returns 1.
    EXPECT_EQ(Texts(Boxes()),
              Texts({EnvText::RestartNotice, New + QStringLiteral("SelItem2.mtd\r\nデータが読み込めませんでした"),
                     EnvText::RestartDone}));
    EXPECT_TRUE(Hooked.isEmpty()) << Texts(Hooked).toStdString(); // nothing to reload
    EXPECT_EQ(DMVxRelvo16->DataPath(), Old);
    ASSERT_NE(RecvHisTable, nullptr);
    EXPECT_EQ(RecvHisTable->FileName(), Old + RecvHisFileName);
    ASSERT_NE(SelItemHistory[0], nullptr);
    ASSERT_NE(SelItemHistory[0]->Items(), nullptr);
    ASSERT_EQ(SelItemHistory[0]->Items()->size(), 1);
    EXPECT_EQ(SelItemHistory[0]->Items()->at(0).Text, QStringLiteral("見積"));
    EXPECT_EQ(SelItemHistory[1]->FileName(), Old + QStringLiteral("SelItem2.mtd"));
    EXPECT_EQ(Settings.DataPath, Old);
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadString(QStringLiteral("COMMON"), QStringLiteral("DataPath"), {}), Old);
    // The waiting call went with the folder and came back with it: nothing waits in the refused one.
    EXPECT_EQ(CallPipeline->Spool().Folder(), Old);
    EXPECT_EQ(CallPipeline->Spool().WaitingCount(), 1);
    EXPECT_EQ(QFileInfo(New + TCallSpool::FileName).size(), 0);
    // The pipeline was made on the data module, so it is freed before the module.
    FreeCallPipeline();

    // The test created the pick lists, rank history and data module itself, so it frees them by
    // hand.
    for (int I = 0; I < 3; ++I)
        DMVxRelvo16->FreeSelItemHistory(I);
    DMVxRelvo16->FreeRankHistory();
    delete DMVxRelvo16;
    DMVxRelvo16 = nullptr;
}

TEST_F(EnvTest, EnablingRulesFollowTheirBoxes)
{
    // Every controlling box starts unticked, so each box's followers start disabled.
    Settings.RingSound = false;
    Settings.NewDataView = false;
    Settings.AutoDel = false;
    Settings.MenuVisible = false;
    Settings.AutoBU = false;
    Settings.FbBackup = false;
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    // Each rule names a box and the controls it enables; a single click on the box must enable all
    // of them.
    struct TRule
    {
        QCheckBox* Box;
        QList<QWidget*> Follow;
    };
    const QList<TRule> Rules = {
        {Dialog.chkRingSound, {Dialog.edtWaveFile, Dialog.bbtnBrowseWaveFile, Dialog.bbtnPlay}},
        {Dialog.chkNewDataView, {Dialog.chkAutoAdd, Dialog.chkSameTelUpdate}},
        {Dialog.chkAutoDel,
         {Dialog.lblAutoDel1, Dialog.edtDeleteDay, Dialog.udDeleteDay, Dialog.lblAutoDel2, Dialog.chkAutoDelConfirm}},
        {Dialog.chkMenuVisible, {Dialog.chkMenuMsgView}},
        {Dialog.chkAutoBU, {Dialog.edtAutoBU, Dialog.udAutoBUCount, Dialog.lblAutoBU1, Dialog.lblAutoBU2}},
    };
    for (const TRule& Rule : Rules) {
        SCOPED_TRACE(Rule.Box->objectName().toStdString());
        for (QWidget* Control : Rule.Follow) {
            EXPECT_FALSE(Control->isEnabled()) << Control->objectName().toStdString();
        }
        Rule.Box->click();
        for (QWidget* Control : Rule.Follow) {
            EXPECT_TRUE(Control->isEnabled()) << Control->objectName().toStdString();
        }
    }
    // Same-number update needs both boxes above it.
    Dialog.chkAutoAdd->click();
    EXPECT_FALSE(Dialog.chkSameTelUpdate->isEnabled());
    Dialog.chkAutoAdd->click();
    Dialog.chkNewDataView->click();
    EXPECT_FALSE(Dialog.chkAutoAdd->isEnabled());
    EXPECT_FALSE(Dialog.chkSameTelUpdate->isEnabled());

    // The link page: everything but the link box is off while the link is off; no edition installed.
    for (QWidget* Control : {static_cast<QWidget*>(Dialog.cbxFbSeries), static_cast<QWidget*>(Dialog.cbxAdrs),
                             static_cast<QWidget*>(Dialog.cbxMemo1), static_cast<QWidget*>(Dialog.chkRunFbDlg)})
        EXPECT_FALSE(Control->isEnabled());
    EXPECT_TRUE(Dialog.chkUseFbAdrs->isEnabled());
    EXPECT_TRUE(Dialog.imgFbKind->isHidden());
    EXPECT_TRUE(Dialog.lblOKNG->isHidden());
    Dialog.chkUseFbAdrs->click();
    // With no edition installed, the label reads unusable once the link is on. The kind picture
    // shows, the series list is enabled, and the address list stays disabled with one item.
    EXPECT_EQ(Dialog.lblOKNG->text(), QStringLiteral("使用不可"));
    EXPECT_FALSE(Dialog.imgFbKind->isHidden());
    EXPECT_TRUE(Dialog.cbxFbSeries->isEnabled());
    EXPECT_FALSE(Dialog.cbxAdrs->isEnabled());
    EXPECT_EQ(Dialog.cbxAdrs->count(), 1);

    // Line kind panels, and the capability marks of the adapter in view.
    Dialog.rbIPPBX->click();
    EXPECT_TRUE(Dialog.pnlNormal->isHidden());
    EXPECT_FALSE(Dialog.pnlIPPBX->isHidden());
    // Adapter 200 marks analogue dialling but not history; adapter 3 marks both.
    SelectAdapter(Dialog.cbxPBXAdapter, 200);
    EXPECT_EQ(Dialog.lblAnalogDial->text() + Dialog.lblGetHistory->text(), QStringLiteral("○×"));
    Dialog.rbNormal->click();
    SelectAdapter(Dialog.cbxnmlAdapter, 3);
    EXPECT_EQ(Dialog.lblAnalogDial->text() + Dialog.lblGetHistory->text(), QStringLiteral("○○"));
}

TEST_F(EnvTest, AdapterPortTypeChoosesThePort)
{
    Settings.Port = QStringLiteral("COM5");
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    // The stored COM5 is the second entry of the port list.
    EXPECT_EQ(Dialog.cbxPort->currentIndex(), 1);
    // Adapter 2 needs USB and 5 the telephony entry; back on adapter 1, the COM port chosen before
    // returns.
    SelectAdapter(Dialog.cbxnmlAdapter, 2);
    EXPECT_EQ(Dialog.cbxPort->currentText(), PortUsb);
    SelectAdapter(Dialog.cbxnmlAdapter, 5);
    EXPECT_EQ(Dialog.cbxPort->currentText(), PortTapi);
    SelectAdapter(Dialog.cbxnmlAdapter, 1);
    EXPECT_EQ(Dialog.cbxPort->currentText(), QStringLiteral("COM5 (ttyUSB0)"));

    // A port the list does not hold, and the analogue lists while the IP line is in use: first items.
    for (const bool IP : {false, true}) {
        Settings.IPPBX = IP;
        Settings.Adapter = IP ? 220 : 1;
        Settings.Port = QStringLiteral("COM12");
        TEnvironment Other(::Settings, SettingsPath, nullptr);
        EXPECT_EQ(Other.cbxPort->currentIndex(), 0);
        EXPECT_EQ(Other.cbxnmlAdapter->currentIndex(), IP ? 0 : Other.cbxnmlAdapter->findData(1));
        EXPECT_EQ(Other.cbxPBXAdapter->currentIndex(), IP ? Other.cbxPBXAdapter->findData(220) : 0);
        EXPECT_EQ(Other.rbIPPBX->isChecked(), IP);
    }
}

TEST_F(EnvTest, NumberEditsRevertWhatTheyCannotTake)
{
    Settings.AutoDel = true;
    Settings.DeleteDay = 7;
    Settings.ListMaxCount = 995;
    Settings.AutoBUCount = 5;
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    ShowActive(Dialog);
    Dialog.pgctlEnv->setCurrentIndex(2);
    // Leaving the edit puts back the stored 7 for each of these texts: a letter, 20, 0 and an
    // empty edit. The steps below show that 14 is the top, so 20 is out of range.
    for (const char* Typed : {"12a", "20", "0", ""}) {
        Dialog.edtDeleteDay->setFocus();
        Dialog.edtDeleteDay->setText(QString::fromUtf8(Typed));
        Dialog.chkAutoDelConfirm->setFocus();
        EXPECT_EQ(Dialog.edtDeleteDay->text(), QStringLiteral("7")) << Typed;
        EXPECT_EQ(Dialog.udDeleteDay->Position(), 7) << Typed;
    }
    Dialog.edtDeleteDay->setFocus();
    Dialog.edtDeleteDay->setText(QStringLiteral("14"));
    QTest::keyClick(Dialog.edtDeleteDay, Qt::Key_Return); // a changed value stays in the edit
    EXPECT_EQ(Dialog.udDeleteDay->Position(), 14);
    EXPECT_EQ(QApplication::focusWidget(), Dialog.edtDeleteDay);
    // A second Enter, with nothing changed, moves focus on to the next control.
    QTest::keyClick(Dialog.edtDeleteDay, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Dialog.chkAutoDelConfirm);

    Dialog.pgctlEnv->setCurrentIndex(3);
    Dialog.edtListMaxCount->setFocus();
    // From the stored 995, PageUp adds ten but stops at 1000, and further steps up stay there;
    // PageDown from 1000 gives 990.
    QTest::keyClick(Dialog.edtListMaxCount, Qt::Key_PageUp);
    EXPECT_EQ(Dialog.edtListMaxCount->text(), QStringLiteral("1000"));
    QTest::keyClick(Dialog.edtListMaxCount, Qt::Key_PageUp);
    QTest::keyClick(Dialog.edtListMaxCount, Qt::Key_Up);
    EXPECT_EQ(Dialog.udListMaxCount->Position(), 1000);
    QTest::keyClick(Dialog.edtListMaxCount, Qt::Key_PageDown);
    EXPECT_EQ(Dialog.edtListMaxCount->text(), QStringLiteral("990"));

    // Fewer backup generations than stored: the warning names the first one no longer kept.
    Dialog.pgctlEnv->setCurrentIndex(4);
    EXPECT_TRUE(Dialog.lblGeneration->isHidden());
    Dialog.edtAutoBU->setFocus();
    // From the stored 5, one Down and one PageDown leave 3, below the stored count, so the warning
    // shows and names the 4th generation onwards.
    QTest::keyClick(Dialog.edtAutoBU, Qt::Key_Down);
    QTest::keyClick(Dialog.edtAutoBU, Qt::Key_PageDown);
    EXPECT_EQ(Dialog.edtAutoBU->text(), QStringLiteral("3"));
    EXPECT_FALSE(Dialog.lblGeneration->isHidden());
    EXPECT_EQ(Dialog.lblGeneration->text(), QStringLiteral("4 世代目以降のバックアップデータ"));
    // Back at the stored count, the warning hides again.
    Dialog.edtAutoBU->setText(QStringLiteral("5"));
    EXPECT_TRUE(Dialog.lblGeneration->isHidden());

    // A step of a key or of the up-down's buttons starts from what was typed, taken as leaving the edit takes
    // it; what the edit cannot take is put back before the step. Stored: 7 days, 210 lines, 5 generations.
    struct TStep
    {
        int Page;
        const char* Edit;
        const char* UpDown;
        const char* Typed;
        int Step; // a key, or a click of one of the up-down's buttons
        int Expected;
    };
    // Negative codes mark the two button steps; Qt key codes are never negative, so the two cannot
    // collide.
    constexpr int ButtonUp = -1;
    constexpr int ButtonDown = -2;
    // The rows trace the rules. 12 then Up gives 13, and 14 is the top, so Up stays 14. 12 then
    // PageDown gives 2, and 20 is first put back to 7, so Up gives 8. For the lines, 995 then
    // PageUp gives 1000 and 5 then PageDown gives 1, the two limits.
    const TStep Steps[] = {
        {2, "edtDeleteDay", "udDeleteDay", "12", Qt::Key_Up, 13},
        {2, "edtDeleteDay", "udDeleteDay", "14", Qt::Key_Up, 14},
        {2, "edtDeleteDay", "udDeleteDay", "12", Qt::Key_PageDown, 2},
        {2, "edtDeleteDay", "udDeleteDay", "20", Qt::Key_Up, 8},
        {2, "edtDeleteDay", "udDeleteDay", "12", ButtonUp, 13},
        {3, "edtListMaxCount", "udListMaxCount", "995", Qt::Key_PageUp, 1000},
        {3, "edtListMaxCount", "udListMaxCount", "995", Qt::Key_Up, 996},
        {3, "edtListMaxCount", "udListMaxCount", "1000", Qt::Key_Up, 1000},
        {3, "edtListMaxCount", "udListMaxCount", "5", Qt::Key_PageDown, 1},
        {3, "edtListMaxCount", "udListMaxCount", "995", ButtonDown, 994},
        {4, "edtAutoBU", "udAutoBUCount", "8", Qt::Key_PageUp, 9},
        {4, "edtAutoBU", "udAutoBUCount", "2", Qt::Key_Down, 1},
        {4, "edtAutoBU", "udAutoBUCount", "9", ButtonUp, 9},
    };
    Settings.ListMaxCount = 210;
    for (const TStep& Row : Steps) {
        // The trace names each row by its index in Steps.
        SCOPED_TRACE(QStringLiteral("row %1").arg(&Row - Steps).toStdString());
        TEnvironment Fresh(::Settings, SettingsPath, nullptr);
        ShowActive(Fresh);
        Fresh.pgctlEnv->setCurrentIndex(Row.Page);
        auto* Edit = Fresh.findChild<QLineEdit*>(QLatin1String(Row.Edit));
        auto* UpDown = Fresh.findChild<TNumberUpDown*>(QLatin1String(Row.UpDown));
        ASSERT_TRUE(Edit && UpDown);
        Edit->setFocus();
        // After selectAll, the typed text replaces the whole value.
        Edit->selectAll();
        QTest::keyClicks(Edit, QString::fromLatin1(Row.Typed));
        if (Row.Step == ButtonUp || Row.Step == ButtonDown) {
            // The up-down holds exactly two tool buttons, and the first one steps up.
            const QList<QToolButton*> Buttons = UpDown->findChildren<QToolButton*>();
            ASSERT_EQ(Buttons.size(), 2);
            QTest::mouseClick(Buttons[Row.Step == ButtonUp ? 0 : 1], Qt::LeftButton);
        } else {
            QTest::keyClick(Edit, static_cast<Qt::Key>(Row.Step));
        }
        EXPECT_EQ(UpDown->Position(), Row.Expected);
        EXPECT_EQ(Edit->text(), QString::number(Row.Expected));
    }
}

TEST_F(EnvTest, CancelAtStartAsksAndEnvironmentSectionSurvives)
{
    // InitTab 7 is stored beforehand, yet the start-up dialog opens on page 0; the page the dialog
    // closes on is written back.
    TMemIniFile Ini(SettingsFileName());
    Ini.WriteInteger(QStringLiteral("ENVIRONMENT"), QStringLiteral("InitTab"), 7);
    ASSERT_TRUE(Ini.UpdateFile());
    // SettingsIncomplete marks the start-up run, where Cancel asks whether to end. The first
    // answer, No, keeps the dialog open; the second, Yes, closes it with result 2.
    SettingsIncomplete = true;
    SetAnswers("No,Yes");
    {
        TEnvironment Dialog(::Settings, SettingsPath, nullptr);
        Dialog.show();
        EXPECT_EQ(Dialog.pgctlEnv->currentIndex(), 0);
        Dialog.pgctlEnv->setCurrentIndex(3);
        Dialog.chkTip->click();
        Dialog.btnCancel->click();
        EXPECT_TRUE(Dialog.isVisible());
        Dialog.btnCancel->click();
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), 2);
    }
    const QString Ask = QStringLiteral("環境設定をキャンセルした場合  \r\nアプリケーションが起動できません  \r\n"
                                       "終了してもよろしいですか？  ");
    EXPECT_EQ(Boxes(), QStringList({Ask, Ask}));
    const TMemIniFile After(SettingsFileName());
    // Even after Cancel, the ENVIRONMENT section keeps page 3 and the tip box change.
    EXPECT_EQ(After.ReadInteger(QStringLiteral("ENVIRONMENT"), QStringLiteral("InitTab"), -1), 3);
    EXPECT_FALSE(After.ReadBool(QStringLiteral("ENVIRONMENT"), QStringLiteral("TipView"), true));

    // From the menu Cancel closes without a word.
    SettingsIncomplete = false;
    SetAnswers({});
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    // The menu run opens on the page the start-up run closed on.
    EXPECT_EQ(Dialog.pgctlEnv->currentIndex(), 3);
    Dialog.btnCancel->click();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(EnvTest, UpdateByHandThatRestartsClosesTheDialog)
{
    SettingsIncomplete = true; // even at start-up: no question, the program ends for the update
    int Checks = 0;
    bool Restart = false;
    // The hook counts its calls and returns whether the update restarts; the dialog passes itself,
    // named Environment.
    EnvHooks().UpdateCheckByHand = [&](QWidget* Dialog) {
        EXPECT_EQ(Dialog->objectName(), QStringLiteral("Environment"));
        ++Checks;
        return Restart;
    };
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    // Without a restart the dialog stays and UpdateQuit stays false. With one, the dialog closes
    // with result 2 and sets ClosedForUpdate and UpdateQuit without asking.
    Dialog.bbtnUpdateConfirm->click();
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_FALSE(UpdateQuit);
    Restart = true;
    Dialog.bbtnUpdateConfirm->click();
    EXPECT_EQ(Checks, 2);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), 2);
    EXPECT_TRUE(Dialog.ClosedForUpdate());
    EXPECT_TRUE(UpdateQuit);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(EnvTest, WheelOverTheTabsTurnsThePagesRound)
{
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    QTabBar* Bar = Dialog.pgctlEnv->tabBar();
    const auto Wheel = [&](QWidget* Over, QPoint At, int Delta) {
        QWheelEvent Event(At, Over->mapToGlobal(At), {}, {0, Delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Over, &Event);
    };
    // From the last page, 6, a step down over any tab wraps to page 0 and a step up goes back to
    // 6; a wheel over the page itself turns nothing.
    Dialog.pgctlEnv->setCurrentIndex(6);
    Wheel(Bar, Bar->tabRect(2).center(), -120);
    EXPECT_EQ(Dialog.pgctlEnv->currentIndex(), 0);
    Wheel(Bar, Bar->tabRect(0).center(), 120);
    EXPECT_EQ(Dialog.pgctlEnv->currentIndex(), 6);
    Wheel(Dialog.pgctlEnv->currentWidget(), {20, 20}, -120);
    EXPECT_EQ(Dialog.pgctlEnv->currentIndex(), 6);
}

TEST_F(EnvTest, DetailDialogWritesAnOwnerOnlyFile)
{
    // The adapter name and kind are program-wide and are set before the dialog is built; 220 shows
    // the name and password edits, while 211 below hides them.
    IPPBXAdapterName = QStringLiteral("ＩＰ－ＰＢＸ（子機登録）");
    IPPBXAdapterKind = 220;
    const QString FileName = IPPBXPath + QStringLiteral("/VxComm3ip.ini");
    {
        // OK answers each of the two refusals and Yes the confirmation; the fourth box, the done
        // notice, comes after the script is used up.
        SetAnswers("OK,OK,Yes");
        TSetIPPBXDetail Detail(nullptr, false);
        Detail.show();
        EXPECT_FALSE(Detail.FileExisted());
        // Full-width digits and dots are taken and converted, but the trailing letter is refused;
        // the next try fails on the blank telephone number.
        Detail.edtHost->setText(QStringLiteral("１９２．１６８．１．１a"));
        Detail.btnSet->click();
        Detail.edtHost->setText(QStringLiteral(" １９２．１６８．１．１ "));
        Detail.edtFrom->setText(QStringLiteral("２０１"));
        Detail.edtTelno->setText(QStringLiteral("   "));
        Detail.btnSet->click();
        Detail.edtTelno->setText(QStringLiteral("０５０１２３４５６７８"));
        Detail.edtUser->setText(QStringLiteral(" 受付ＰＣ "));
        Detail.edtPassword->setText(QStringLiteral("ｓｅｃｒｅｔ"));
        Detail.btnSet->click();
        EXPECT_EQ(Detail.result(), 1);
        EXPECT_EQ(Boxes(), QStringList({QStringLiteral("IPアドレスには数字とピリオド以外は設定できません  "),
                                        QStringLiteral("電話番号を入力してください  "),
                                        QStringLiteral("入力した内容で設定を行います　\r\nよろしいですか？  "),
                                        QStringLiteral("設定が完了しました  ")}));
    }
    EXPECT_TRUE(IPPBXDetailChanged);
    // stat reads the file's mode bits: only the owner may read and write it.
    struct stat Info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(FileName).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    const TIPPBXValues Saved = LoadIPPBXSettings(FileName);
    // Full-width input is saved trimmed and half-width, except the user name, which keeps its
    // full-width letters.
    EXPECT_EQ(Saved.Host, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(Saved.From, QStringLiteral("201"));
    EXPECT_EQ(Saved.Telno, QStringLiteral("05012345678"));
    EXPECT_EQ(Saved.User, QStringLiteral("受付ＰＣ"));
    EXPECT_EQ(Saved.Password, QStringLiteral("secret"));

    // A kind without extension registration neither asks for nor touches the name and password.
    IPPBXAdapterKind = 211;
    SetAnswers("Yes");
    // The file now exists, so the dialog opens with it and its confirmation asks to set it again.
    TSetIPPBXDetail Detail(nullptr, true);
    EXPECT_TRUE(Detail.FileExisted());
    EXPECT_EQ(Detail.edtTelno->toolTip(),
              QStringLiteral(
                  "IP電話番号を入力します。\nここで設定した番号に電話かかってきた時に発信者の電話番号を取得します"));
    EXPECT_TRUE(Detail.edtUser->isHidden());
    // Clearing the hidden name and password edits does not erase the stored password.
    Detail.edtUser->clear();
    Detail.edtPassword->clear();
    Detail.edtFrom->setText(QStringLiteral("202"));
    Detail.btnSet->click();
    EXPECT_EQ(Boxes().value(0), QStringLiteral("入力した内容で再設定します　\r\nよろしいですか？  "));
    EXPECT_EQ(LoadIPPBXSettings(FileName).From, QStringLiteral("202"));
    EXPECT_EQ(LoadIPPBXSettings(FileName).Password, QStringLiteral("secret"));
}

// Each value is one line of the file the device library reads: a line break in any of them is refused
// with its own message, and the file stays as it was.
TEST_F(EnvTest, DetailDialogRefusesALineBreakInAnyValue)
{
    IPPBXAdapterName = QStringLiteral("ＩＰ－ＰＢＸ（子機登録）");
    IPPBXAdapterKind = 220;
    const QString FileName = IPPBXPath + QStringLiteral("/VxComm3ip.ini");
    // The known contents are rewritten before each case, so the byte comparison shows that a
    // refused Set left the file untouched.
    const QByteArray Before = "[SIP]\nFrom=201\n[IPPBX]\nHost=192.168.1.1\nTelno=0501\nUser=pc\nPassword=pw\n";
    // Appended to an edit's value, this would add a second IPPBX section with another host if it
    // were written.
    const QString Injected = QStringLiteral("\n[IPPBX]\nHost=10.6.6.6");
    struct TCase
    {
        const char* Edit;
        QString Message;
    };
    const TCase Cases[] = {
        {"edtFrom", QStringLiteral("内線番号に改行は使用できません  ")},
        {"edtTelno", QStringLiteral("電話番号に改行は使用できません  ")},
        {"edtUser", QStringLiteral("名前に改行は使用できません  ")},
        {"edtPassword", QStringLiteral("パスワードに改行は使用できません  ")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Edit);
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Before);
        File.close();
        SetAnswers("Yes");
        TSetIPPBXDetail Detail(nullptr, true);
        // The dialog is made active so focus can be checked on the refused edit.
        ShowActive(Detail);
        auto* Edit = Detail.findChild<QLineEdit*>(QLatin1String(Case.Edit));
        ASSERT_NE(Edit, nullptr);
        Edit->setText(Edit->text() + Injected);
        Detail.btnSet->click();
        EXPECT_EQ(Texts(Boxes()), Case.Message);
        EXPECT_TRUE(Detail.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Edit);
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        EXPECT_EQ(File.readAll(), Before);
    }
}

// Every page and the detail dialog keep their size and show each label whole; with
// VX_SCREENSHOT_DIR set their pictures are saved there for a look by eye.
TEST_F(EnvTest, EveryPageShowsItsLabelsWhole)
{
    // Five generations are stored, so typing 3 on page 4 brings the generation warning label into
    // the check.
    Settings.AutoBUCount = 5;
    TEnvironment Dialog(::Settings, SettingsPath, nullptr);
    Dialog.show();
    const QSize Size = Dialog.size();
    // Every page must keep the size the dialog had when first shown.
    for (int Page = 0; Page < Dialog.pgctlEnv->count(); ++Page) {
        Dialog.pgctlEnv->setCurrentIndex(Page);
        if (Page == 4)
            Dialog.edtAutoBU->setText(QStringLiteral("3"));
        QApplication::processEvents();
        EXPECT_EQ(Dialog.size(), Size) << Page;
        ExpectLabelsWhole(Dialog, QStringLiteral("page %1").arg(Page));
        SaveScreenshot(Dialog, QStringLiteral("env_page_%1").arg(Page));
    }
    // The IP line panel and the link-on state of page 6 show other labels, so both are checked
    // too.
    Dialog.rbIPPBX->click();
    Dialog.pgctlEnv->setCurrentIndex(0);
    QApplication::processEvents();
    ExpectLabelsWhole(Dialog, QStringLiteral("page 0, IP-PBX"));
    SaveScreenshot(Dialog, QStringLiteral("env_page_0_ip"));
    Dialog.chkUseFbAdrs->click();
    Dialog.pgctlEnv->setCurrentIndex(6);
    QApplication::processEvents();
    ExpectLabelsWhole(Dialog, QStringLiteral("page 6, address book on"));
    SaveScreenshot(Dialog, QStringLiteral("env_page_6_on"));
    EXPECT_EQ(Dialog.size(), Size);
    IPPBXAdapterKind = 220;
    // The detail dialog is built as a child of the environment dialog with kind 220, so its name
    // and password edits are shown and checked.
    TSetIPPBXDetail Detail(&Dialog, true);
    Detail.show();
    QApplication::processEvents();
    ExpectLabelsWhole(Detail, QStringLiteral("IP-PBX detail"));
    SaveScreenshot(Detail, QStringLiteral("env_ippbx_detail"));
}

} // namespace

TEST_F(EnvTest, TheDialogShowsTheSettingsItIsHandedNotTheProgramWideOnes)
{
    // The copy differs from the program-wide Settings in two values, so the dialog must show the
    // copy's values, proving it reads what it is handed.
    TSettings Own = ::Settings;
    Own.ListMaxCount = 123;
    Own.SelectItem1 = QStringLiteral("用件");
    ASSERT_NE(::Settings.ListMaxCount, 123);
    TEnvironment Dialog(Own, SettingsPath, nullptr);
    EXPECT_EQ(Dialog.udListMaxCount->Position(), 123);
    EXPECT_EQ(Dialog.edtSelectItem1->text(), QStringLiteral("用件"));
}
