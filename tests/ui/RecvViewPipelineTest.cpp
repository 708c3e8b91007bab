/*
 * Drives three incoming calls through the call pipeline, the history list and the receive window
 * together, with each device notification built by hand and passed to the pipeline's
 * HandleMessage. Settings and data files live in TRecvData's scratch folder, the list is installed
 * as the receive window's host, and the pipeline's links are pointed at caller identification, the
 * list and the window's save-before-refill hook. The first call opens the window modally, so the
 * checks run from a timer inside that modal loop: lock, second call, unlock, third call, then
 * Escape. The program-wide globals are cleared at the end because later tests share them.
 */
#include "calls/CallLinks.h"
#include "calls/HisList.h"
#include "calls/RecvView.h"
#include "main/common/ProgramFiles.h"
#include "main/controls/NMDEdit.h"
#include "main/device/VxComm.h"
#include "main/identify/AppSub.h"
#include "main/pipeline/CallPipeline.h"
#include "main/settings/Settings.h"
#include "tests/support/ReceiveViewTables.h"
#include "tests/support/RecvData.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Calls through the program's own pipeline, list and window, with the device library's
// notifications handed in as the main window hands them on.
TEST(RecvViewPipelineTest, ALockedWindowStaysAsItIsWhileTheNextCallIsWritten)
{
    // SettingsPath points at the scratch folder so the settings and the RecvHis file the checks
    // read all come from this test's data.
    TRecvData Data;
    SettingsPath = Data.Folder;
    Settings = TSettings();
    Settings.NotMoveFocus = true;
    Settings.SelectItem1 = DefaultSelectItem1;
    Settings.SelectItem2 = DefaultSelectItem2;
    Settings.SelectItem3 = DefaultSelectItem3;
    SettingsIncomplete = false;
    // One directory entry matches the first number, so that call is identified as an existing
    // caller whose name keeps its trailing ideographic space in both the window and the history
    // row.
    Data.AddEntry(0, QStringLiteral("03-1234-5678"), QString(), QStringLiteral("田中　"));

    {
        THistoryList List(DMVxRelvo16, ::Settings);
        HistoryList = &List;
        InstallReceiveView(List, ProgramWideReceiveTables());
        TCallPipeline Pipeline(DMVxRelvo16, ::Settings);
        Pipeline.Links.ProgramStarted = [] { return true; };
        // Identification runs through the same IdentifyCaller the window tests call directly,
        // searching the directory without asking.
        Pipeline.Links.IdentifyCaller = [](bool Search, bool Ask, const QString& Number, TCallerRecord& Record) {
            return IdentifyCaller({DMVxRelvo16, nullptr, ::Settings}, Search, Ask, Number, Record);
        };
        LinkCallPipelineToHistoryList(Pipeline.Links);
        // Assigned after LinkCallPipelineToHistoryList so this hook is the one in place whatever
        // the linking set.
        Pipeline.Links.SaveShownCall = ReceiveViewSaveBeforeRefill;
        // Each busy call pushes or pops the override cursor, so a null overrideCursor later shows
        // every push was matched by a pop.
        Pipeline.Links.SetBusyCursor = [](bool Busy) {
            Busy ? QGuiApplication::setOverrideCursor(Qt::WaitCursor) : QGuiApplication::restoreOverrideCursor();
        };
        // Builds the notification as the device library sends it: 0, the number's length and a
        // pointer into Number, which stays valid only while HandleMessage runs.
        const auto Ring = [&Pipeline](const QByteArray& Number) {
            const TDeviceNotify Notify{0, static_cast<std::int32_t>(Number.size()), Number.constData()};
            Pipeline.HandleMessage(WM_DEVICE_CALL, 0, reinterpret_cast<TLParam>(&Notify));
            QApplication::processEvents();
        };

        // The first Ring does not return until the window closes, so the checks run from a
        // repeating timer; Checked makes them run once, and only after the window exists.
        bool Checked = false;
        QTimer Inside;
        QObject::connect(&Inside, &QTimer::timeout, [&] {
            if (!ReceiveViewExists() || Checked)
                return;
            Checked = true;
            // The hourglass of the call's handling ended before the window showed the call.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            TReceiveView& View = *ReceiveView;
            EXPECT_EQ(View.nmedtNameKanji->text(), QStringLiteral("田中　"));
            EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT NameKanji || '|' FROM RecvHis"),
                      QStringList{QStringLiteral("田中　|")});
            EXPECT_EQ(View.pnlDivision->text(), QStringLiteral("既存"));

            // Locked, the second call is still written to history as RecNo 1, but the window keeps
            // showing the first call.
            QTest::mouseClick(View.btnLockUnlock, Qt::LeftButton);
            Ring("0698765432");
            EXPECT_EQ(View.edtTel1->text(), QStringLiteral("03-1234-5678"));
            EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT RecNo, SchTel FROM RecvHis ORDER BY RecNo"),
                      (QStringList{QStringLiteral("0|0312345678"), QStringLiteral("1|0698765432")}));

            // Unlocked, the third call refills the window and is shown as a new caller.
            QTest::mouseClick(View.btnLockUnlock, Qt::LeftButton);
            Ring("0311112222");
            EXPECT_EQ(View.edtTel1->text(), QStringLiteral("0311112222"));
            EXPECT_EQ(View.pnlDivision->text(), QStringLiteral("新規"));
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the refills' hourglasses ended too
            // Escape closes the window, which ends the modal loop and lets the first Ring return.
            QTest::keyClick(&View, Qt::Key_Escape);
        });
        Inside.start(10);
        Ring("0312345678");
        EXPECT_TRUE(Checked);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(ReceiveViewExists());
        EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT count(*) FROM RecvHis"), QStringList{QStringLiteral("3")});
        // Both globals would otherwise point into List after it is destroyed at the closing brace.
        HistoryList = nullptr;
        ReceiveViewReloadHistory = nullptr;
    } // the list writes its place when it goes
    SettingsPath.clear();
    Settings = TSettings();
}

} // namespace
