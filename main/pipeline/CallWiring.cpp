/*
 * Creates the one call pipeline, fills its links with the main program's settings, windows, sound,
 * caller lookup and external library, and routes the main hooks' device messages and queued-call
 * writes to it. InstallCallPipeline comes first, StartCallPipeline once the program has started,
 * and FreeCallPipeline at the end. Every hook checks the global pointer, so messages that arrive
 * before installing or after freeing find nothing to call.
 */
#include "main/pipeline/CallWiring.h"

#include "directory/Dashrule.h"
#include "main/common/MsgBoxPos.h"
#include "main/identify/AppSub.h"
#include "main/identify/DBInfoFb.h"
#include "main/pipeline/CallPipeline.h"
#include "main/pipeline/ExtDLL.h"
#include "main/settings/Settings.h"
#include "main/start/MainForm.h"
#include "main/start/MainHooks.h"
#include "main/start/MainStartup.h"
#include "main/start/ProgramStart.h"
#include "main/tables/DBInfo.h"
#include "platform/sound/WavePlayer.h"

#include <QCursor>
#include <QGuiApplication>

// Null until InstallCallPipeline and again after FreeCallPipeline; the hooks answer 0 or false
// while it is null.
TCallPipeline* CallPipeline = nullptr;
// Optional; it is called after every default link is set, so any link it assigns replaces the
// default.
void (*LinkCallWindows)(TCallPipelineLinks& Links) = nullptr;

namespace {

void MarkUnseenCall()
{
    // Nothing is marked before the main form exists.
    if (!MainForm)
        return;
    MainForm->SetTrayIcon(TRAY_CALL);
    // The menu window's button only shows the mark while the window itself is shown.
    if (MainForm->actMenuVisible->data().toInt() == 0)
        MainForm->ShowHisListButton(true);
    MainForm->UnseenCall = true;
}

// A few pixels aside and straight back: enough for a screen saver or a sleeping display to wake up.
void NudgeCursor()
{
    const QPoint Pos = QCursor::pos();
    // Steps 5 pixels right near the left edge and left elsewhere, so the cursor never goes past
    // the edge: x=2 goes to 7, x=300 to 295.
    QCursor::setPos(Pos.x() <= 4 ? Pos.x() + 5 : Pos.x() - 5, Pos.y());
    QCursor::setPos(Pos);
}

void SetBusyCursor(bool Busy)
{
    if (Busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

void InstallCallPipeline()
{
    // Made only once; a second install fills the links and hooks anew on the same pipeline.
    if (!CallPipeline)
        CallPipeline = new TCallPipeline(DMVxRelvo16, ::Settings);
    TCallPipelineLinks& L = CallPipeline->Links;
    L.ProgramStarted = [] { return ProgramStarted; };
    L.SpoolFolder = [] { return ::Settings.DataPath; };
    L.SpoolFolderList = [] { return SettingsPath + TCallSpool::FolderListName; };
    L.UIIdle = [] { return UIIdle; };
    L.ShowMessage = [](const QString& Text, unsigned Flags) { (void)ShowMessage(Text, Flags); };
    L.SetBusyCursor = SetBusyCursor;
    L.UnseenCall = [] { return MainForm && MainForm->UnseenCall; };
    L.MarkUnseenCall = MarkUnseenCall;
    L.RingStream = [] { return MainForm && MainForm->RingStream ? *MainForm->RingStream : QByteArray(); };
    L.PlayRing = [](const QByteArray& Wave) { (void)PlayWaveAsync(Wave); };
    // A number the library refuses stays as it came; the history row trims it.
    L.Hyphenate = [](const QString& Number) {
        QString Hyphenated = Number;
        (void)HyphenateTel(Hyphenated);
        return Hyphenated;
    };
    L.IdentifyCaller = [](bool SearchDirectory, bool AskUser, const QString& Number, TCallerRecord& Record) {
        return ::IdentifyCaller({DMVxRelvo16, DMFbarea, ::Settings}, SearchDirectory, AskUser, Number, Record);
    };
    L.ExtDllLoaded = [] { return MainForm && MainForm->ExtDllLoaded; };
    L.CallExtDll = [](const TCallerRecord& Record) { return ::CallExtDll(Record, SettingsPath); };
    L.NudgeCursor = NudgeCursor;
    if (LinkCallWindows)
        LinkCallWindows(L);

    TMainHooks& Hooks = MainHooks();
    Hooks.DeviceMessage = [](std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
        return CallPipeline ? CallPipeline->HandleMessage(Msg, WParam, LParam) : 0;
    };
    // The pipeline outlives the line, so the library's thread never finds it gone.
    Hooks.TakeDeviceMessage = [](std::uint32_t Msg, std::uintptr_t, std::intptr_t LParam, std::intptr_t& Result) {
        return CallPipeline && CallPipeline->TakeOnAnyThread(Msg, LParam, Result);
    };
    Hooks.LoadExtDll = [] {
        // Loads only when the library file exists and LoadExtDll answers 0; its error texts are
        // shown as stop boxes.
        return ExtDllExists() &&
               LoadExtDll([](const QString& Text) { (void)ShowMessage(Text, MB_OK | MB_ICONSTOP); }) == 0;
    };
    Hooks.UnloadExtDll = FreeExtDll;
    Hooks.WriteQueuedCalls = [] {
        if (CallPipeline)
            CallPipeline->WriteQueuedCalls();
    };
}

void StartCallPipeline()
{
    if (CallPipeline)
        CallPipeline->ProgramHasStarted();
}

void FreeCallPipeline()
{
    // Nulling after the delete makes the hooks stop forwarding.
    delete CallPipeline;
    CallPipeline = nullptr;
}
