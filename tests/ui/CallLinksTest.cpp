/*
 * Two device calls go through a TCallPipeline joined to a THistoryList by
 * LinkCallPipelineToHistoryList, and the test checks the result from the list's side. The list's
 * incoming-call links are replaced by stubs, so the modal window only records the records it is
 * handed. After both calls the list must be visible and hold two rows with the later number on
 * top. The modal link must have been given both calls.
 */
#include "calls/CallLinks.h"

#include "calls/HisList.h"
#include "main/device/VxComm.h"
#include "main/pipeline/CallPipeline.h"
#include "main/settings/Settings.h"
#include "tests/unit/HisTableFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A call through the pipeline lands on the first line of the list, which pops up and hands the call
// to the incoming-call window with the number of the row just written.
TEST(CallLinksTest, ACallReloadsShowsTheListAndOpensTheIncomingCallWindow)
{
    QTemporaryDir Dir;
    // The settings path points into the temporary folder, so what the list and pipeline write
    // there is removed with Dir.
    SettingsPath = Dir.path() + u'/';
    Settings = TSettings();
    Settings.SelectItem1 = DefaultSelectItem1;
    Settings.SelectItem2 = DefaultSelectItem2;
    Settings.SelectItem3 = DefaultSelectItem3;
    SettingsIncomplete = false;
    THisFixtureData Data(Dir.path());
    {
        THistoryList List(DMVxRelvo16, ::Settings);
        // The link code reaches the list through this global, so it is cleared at the end of the
        // block, before List is destroyed, to leave no dangling pointer.
        HistoryList = &List;
        List.sbtnAllWeek->setChecked(true);
        QList<TCallerRecord> Shown;
        List.ReceiveViewLink.Exists = [] { return false; };
        List.ReceiveViewLink.RefillGuard = [] { return false; };
        List.ReceiveViewLink.ShowCall = [](const TCallerRecord&) {};
        List.ReceiveViewLink.BringForward = [] {};
        // Stands in for the incoming-call window: it keeps each record it is handed and returns 2
        // without showing anything.
        List.ReceiveViewLink.ShowModal = [&Shown](QWidget*, const TCallerRecord& Record) {
            Shown << Record;
            return 2;
        };

        TCallPipeline Pipeline(DMVxRelvo16, ::Settings);
        Pipeline.Links.ProgramStarted = [] { return true; };
        LinkCallPipelineToHistoryList(Pipeline.Links);
        EXPECT_FALSE(List.isVisible());

        for (const QByteArray& Number : {QByteArray("0312345678"), QByteArray("0698765432")}) {
            // The notify points into Number, which lives until the end of this loop pass, after
            // HandleMessage has returned.
            const TDeviceNotify Notify{0, static_cast<std::int32_t>(Number.size()), Number.constData()};
            Pipeline.HandleMessage(WM_DEVICE_CALL, 0, reinterpret_cast<TLParam>(&Notify));
            // Lets the list's queued work run before the next call arrives.
            QApplication::processEvents();
        }
        EXPECT_TRUE(List.isVisible());
        ASSERT_EQ(List.lbxRecvHis->count(), 2);
        // Column 3 of the first line holds the second number, so the latest call is on top.
        EXPECT_EQ(List.LineCells(0).value(3), u"0698765432"_qs);
        ASSERT_EQ(Shown.size(), 2);
        EXPECT_EQ(Shown[1].HisRecNo, 1);
        EXPECT_EQ(Shown[1].Tel[0], u"0698765432"_qs);
        HistoryList = nullptr;
    }
    // Cleared before Dir is removed, so no later test writes settings into a deleted folder.
    SettingsPath.clear();
}

} // namespace
