#include "main/pipeline/CallPipeline.h"

#include "main/common/CommonText.h"
#include "main/common/ProductInfo.h"
#include "main/common/ProgramFiles.h"
#include "main/device/VxComm.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/db/TableErrorText.h"
#include "platform/db/TableSession.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "platform/text/Cp932.h"

#include <QtDebug>
#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Keeps the hourglass up while a call is handled, whatever the way out, until the call is shown: a
// modal window that shows it must not carry the hourglass for its whole life. A call handled while
// that window is open stacks its own on top.
class TBusyCursor
{
public:
    explicit TBusyCursor(const std::function<void(bool)>& Set) : FSet(Set), FOuter(Active)
    {
        if (FSet)
            FSet(true);
        Active = this;
    }
    ~TBusyCursor()
    {
        End();
        Active = FOuter;
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // Ends the hourglass of the call being handled now.
    static void EndActive()
    {
        if (Active)
            Active->End();
    }

private:
    void End()
    {
        if (FOn && FSet)
            FSet(false);
        FOn = false;
    }

    static inline TBusyCursor* Active = nullptr;
    const std::function<void(bool)>& FSet;
    TBusyCursor* FOuter;
    bool FOn = true;
};

bool StartsWithDigit(const QString& Text)
{
    return !Text.isEmpty() && Text.at(0) >= u'0' && Text.at(0) <= u'9';
}

// More calls waiting for their rows than an office ever has: a flood, whose answers are paced, each
// by no more than the adapter can wait for its answer.
constexpr qsizetype MostCallsAhead = 100;
constexpr std::chrono::milliseconds LongestPacing(150);

// A lock another program holds is tried again soon: most are over in a moment, and the calls' rows
// then follow at once.
constexpr int BusyRetryInterval = 500;

QString ErrorText(const std::exception& Error)
{
    return UserErrorText(Error);
}

} // namespace

QString NotifyText(const TDeviceNotify* Notify)
{
    if (!Notify || !Notify->Text || Notify->Length <= 0)
        return {};
    const char* Text = Notify->Text;
    const void* Nul = std::memchr(Text, 0, static_cast<std::size_t>(Notify->Length));
    const qsizetype Length = Nul ? static_cast<const char*>(Nul) - Text : Notify->Length;
    return Cp932DecodeLenient(QByteArray(Text, Length));
}

void FillReceivedNumber(const QString& Number, TCallerRecord& Record)
{
    const bool IsNumber = !Number.isEmpty() && (StartsWithDigit(Number) || Number.at(0) == u' ');
    Record.SchTel[0] = IsNumber ? DigitsOnly(Number) : Number;
    Record.Tel[0] = Number;
    Record.TelIndex = 0;
    CutCallerRecordToWidths(Record);
}

TCallPipeline::TCallPipeline(TDMVxRelvo16* Data, const TSettings& Settings, TCallPipelineLinks Links)
    : Links(std::move(Links)), FData(Data), FSettings(Settings),
      FTarget([this](std::uint32_t Msg, TWParam WParam, TLParam LParam) { return HandleMessage(Msg, WParam, LParam); })
{
    FIntake.Now = [this] { return Now(); };
    FRetryTimer.setSingleShot(true);
    QObject::connect(&FRetryTimer, &QTimer::timeout, &FTarget, [this] { CallArrived(); });
}

bool TCallPipeline::Started() const
{
    return Links.ProgramStarted && Links.ProgramStarted();
}

QDateTime TCallPipeline::Now() const
{
    return Links.Now ? Links.Now() : QDateTime::currentDateTime();
}

void TCallPipeline::Show(const QString& Text, unsigned Flags) const
{
    if (Links.ShowMessage)
        Links.ShowMessage(Text, Flags);
    else
        (void)CoreMessageBox(Text, ProductName, Flags);
}

TLResult TCallPipeline::HandleMessage(std::uint32_t Msg, TWParam, TLParam LParam)
{
    const auto* Notify = reinterpret_cast<const TDeviceNotify*>(LParam);
    switch (Msg) {
    case WM_DEVICE_CALL:
        return DeviceCall(Notify) ? 0 : CallHeldInMemoryOnly;
    case WM_DEVICE_ERROR:
        DeviceError(Notify);
        break;
    case WM_CALL_ARRIVED:
        CallArrived();
        break;
    case WM_DEVICE_ERROR_SHOW:
        DeviceErrorShow();
        break;
    case WM_CALL_NOTE_SHOW:
        CallNoteShow();
        break;
    default:
        break;
    }
    return 0;
}

void TCallPipeline::PostArrival()
{
    // Any thread: one message waits at a time.
    if (!FArrivalPosted.exchange(true))
        FTarget.Post(WM_CALL_ARRIVED);
}

void TCallPipeline::Note(const QString& Text, unsigned Flags)
{
    FNotes.append({Text, Flags});
    if (Started() && !FShuttingDown)
        FTarget.Post(WM_CALL_NOTE_SHOW);
}

void TCallPipeline::CallNoteShow()
{
    if (FShowingNote || FShuttingDown)
        return;
    FShowingNote = true;
    while (!FNotes.isEmpty()) {
        const TNote Next = FNotes.takeFirst();
        Show(Next.Text, Next.Flags);
    }
    FShowingNote = false;
}

void TCallPipeline::OpenSpool()
{
    if (Links.SpoolFolder && !FIntake.IsOpen())
        FIntake.SetFolder(IncludeTrailingDelimiter(Links.SpoolFolder()));
    (void)FIntake.Keep();
    CollectCalls();
}

void TCallPipeline::CollectCalls()
{
    // What an earlier run left rang before anything that rings now; only a call being written
    // stays ahead of it.
    qsizetype At = FWorking && !CallQueue.isEmpty() ? 1 : 0;
    while (At < CallQueue.size() && CallQueue[At].Replayed)
        ++At;
    for (const TQueuedCall& Call : FIntake.Collect()) {
        if (Call.Replayed)
            CallQueue.insert(At++, Call);
        else
            CallQueue.append(Call);
    }
    if (const QString Spool = FIntake.TakeSpoolNote(); !Spool.isEmpty())
        Note(Spool, MB_OK | MB_ICONSTOP);
    if (FIntake.IsOpen() && FIntake.Folder() != FNotedFolder) {
        FNotedFolder = FIntake.Folder();
        NoteSpoolFolder(QString(), FNotedFolder);
    }
}

void TCallPipeline::NoteSpoolFolder(const QString& Left, const QString& Now)
{
    if (!Links.SpoolFolderList)
        return;
    const QString ListFile = Links.SpoolFolderList();
    const QStringList Noted = TCallSpool::ReadFolderList(ListFile);
    QStringList Folders;
    for (const QString& Folder : Noted)
        if (!(Left.isEmpty() ? false : IsSameFile(Folder, Left)))
            Folders.append(Folder);
    if (!std::any_of(Folders.cbegin(), Folders.cend(), [&Now](const QString& F) { return IsSameFile(F, Now); }))
        Folders.append(Now);
    if (Folders != Noted && !TCallSpool::WriteFolderList(ListFile, Folders))
        qWarning().noquote() << "Call spool: cannot note the data folder in" << ListFile;
}

void TCallPipeline::TakeEarlierSpools()
{
    if (FTookEarlier || !FIntake.IsOpen() || !Links.SpoolFolderList)
        return;
    FTookEarlier = true;
    const QStringList Folders = TCallSpool::ReadFolderList(Links.SpoolFolderList());
    // Behind what this folder's spool left, ahead of what rang during the start.
    qsizetype At = 0;
    while (At < CallQueue.size() && CallQueue[At].Replayed)
        ++At;
    for (const QString& Folder : Folders) {
        if (IsSameFile(Folder, FIntake.Folder()))
            continue;
        QList<TSpooledCall> Taken;
        switch (FIntake.TakeFrom(Folder, Taken)) {
        case TCallSpool::TTakeResult::Nothing:
            NoteSpoolFolder(Folder, FIntake.Folder());
            break;
        case TCallSpool::TTakeResult::Taken:
            for (const TSpooledCall& Spooled : std::as_const(Taken)) {
                TQueuedCall Call;
                static_cast<TSpooledCall&>(Call) = Spooled;
                Call.Replayed = true;
                CallQueue.insert(At++, Call);
            }
            NoteSpoolFolder(Folder, FIntake.Folder());
            Note(EarlierSpoolTakenText(Folder, static_cast<int>(Taken.size())), MB_OK | MB_ICONINFORMATION);
            break;
        case TCallSpool::TTakeResult::Failed:
            // It stays noted: the next start looks again.
            Note(EarlierSpoolKeptText(Folder, FIntake.LastError()), MB_OK | MB_ICONSTOP);
            break;
        }
    }
}

bool TCallPipeline::DeviceCall(const TDeviceNotify* Notify)
{
    // The notification's text lives only while it is sent, so it is copied now; and the call is on
    // disk before the device library hears that it was taken. A spool that cannot be written
    // still leaves the call to be handled from memory, and the library hears that too.
    OpenSpool();
    const bool Kept = FIntake.Take(NotifyText(Notify));
    CollectCalls();
    if (Started() && !FShuttingDown)
        PostArrival();
    return Kept;
}

bool TCallPipeline::TakeOnAnyThread(std::uint32_t Msg, TLParam LParam, TLResult& Result)
{
    // Until the UI thread has looked at the settings, it takes the calls itself.
    if (Msg != WM_DEVICE_CALL || !FIntake.HasFolder())
        return false;
    Result = FIntake.Take(NotifyText(reinterpret_cast<const TDeviceNotify*>(LParam))) ? 0 : CallHeldInMemoryOnly;
    PostArrival();
    // While the history takes no row, waiting would only hold the adapter up.
    if (!FOutage && FIntake.WaitForBacklog(MostCallsAhead, LongestPacing))
        ++FPacedAnswers;
    return true;
}

void TCallPipeline::DeviceError(const TDeviceNotify* Notify)
{
    // Each error waits for its own box: a second one never replaces the first.
    DeviceErrors.append({Notify ? Notify->Code : 0, NotifyText(Notify)});
    if (Started())
        FTarget.Post(WM_DEVICE_ERROR_SHOW);
}

void TCallPipeline::DeviceErrorShow()
{
    // One box at a time: errors that come while it is open follow it in their order.
    if (FShowingError)
        return;
    FShowingError = true;
    while (!DeviceErrors.isEmpty()) {
        const TDeviceErrorNote Note = DeviceErrors.takeFirst();
        // Code 1 is the adapter's own note that needs nobody's attention.
        if (Note.Code != 1)
            Show(QString::number(Note.Code) + QStringLiteral("\r\n") + Note.Text + DeviceErrorTail,
                 MB_OK | MB_ICONSTOP);
    }
    FShowingError = false;
}

void TCallPipeline::ProgramHasStarted()
{
    OpenSpool();
    TakeEarlierSpools();
    if (!CallQueue.isEmpty())
        PostArrival();
    if (!DeviceErrors.isEmpty())
        FTarget.Post(WM_DEVICE_ERROR_SHOW);
    if (!FNotes.isEmpty())
        FTarget.Post(WM_CALL_NOTE_SHOW);
}

void TCallPipeline::WriteQueuedCalls()
{
    FShuttingDown = true;
    FRetryTimer.stop();
    CollectCalls();
    // Without the tables nothing can be written: what waits stays in the spool.
    if (!FData)
        return;
    // One try for each, whatever the last outage: what the table cannot take now waits in the
    // spool for the next start.
    FOutage = false;
    while (!CallQueue.isEmpty() && !FWorking && HandleFirstCall()) {
    }
    // A call held in memory only has a last chance to reach the disk before the program goes.
    OpenSpool();
}

void TCallPipeline::MoveSpool(QString Folder)
{
    if (!Folder.endsWith(u'/'))
        Folder += u'/';
    CollectCalls();
    if (!FIntake.IsOpen()) {
        // No spool could be opened where the calls were: the new folder may take them.
        FIntake.SetFolder(Folder);
        (void)FIntake.Keep();
        CollectCalls();
        return;
    }
    if (Folder == FIntake.Folder())
        return;
    QList<TSpooledCall> Left;
    const QString Before = FIntake.Folder();
    if (!FIntake.MoveTo(Folder, Left)) {
        // They stay where they are, and so does the note of that folder: the calls are written all
        // the same, and a spool left there is found at the next start.
        Note(SpoolNotMovedText(Before, Folder, FIntake.LastError()), MB_OK | MB_ICONSTOP);
        return;
    }
    FNotedFolder = FIntake.Folder();
    NoteSpoolFolder(Before, FNotedFolder);
    for (const TSpooledCall& Spooled : std::as_const(Left)) {
        TQueuedCall Call;
        static_cast<TSpooledCall&>(Call) = Spooled;
        Call.Replayed = true;
        CallQueue.append(Call);
    }
    if (!CallQueue.isEmpty() && Started())
        PostArrival();
}

void TCallPipeline::MarkUnseenCallIfQuiet()
{
    if (Links.UnseenCall && Links.UnseenCall())
        return;
    if (Links.HistoryListShowing && Links.HistoryListShowing())
        return;
    if (Links.ReceiveViewExists && Links.ReceiveViewExists())
        return;
    const bool NoPopup = !FSettings.HisListPopup && !FSettings.RecvViewPopup;
    const bool Idle = !Links.UIIdle || Links.UIIdle();
    // The mark is for a call nobody will see pop up.
    if ((NoPopup || !Idle) && Links.MarkUnseenCall)
        Links.MarkUnseenCall();
}

int TCallPipeline::RetryWait() const
{
    return FLastFault == THistoryFault::Busy ? std::min(RetryInterval, BusyRetryInterval) : RetryInterval;
}

bool TCallPipeline::RetryDue() const
{
    return !FOutage || FSinceFailedTry.elapsed() >= RetryWait();
}

void TCallPipeline::CallArrived()
{
    FArrivalPosted = false;
    // The calls taken on the device library's thread, and a spool file that went away made anew.
    OpenSpool();
    // A call that comes while the oldest is being written waits for it, so that the rows keep the
    // order of the calls; the one being written goes on with the rest when it is done.
    if (FWorking || FShuttingDown || !Started())
        return;
    QElapsedTimer Slice;
    Slice.start();
    while (!CallQueue.isEmpty()) {
        if (!RetryDue()) {
            if (!FRetryTimer.isActive())
                FRetryTimer.start(std::max<int>(0, RetryWait() - static_cast<int>(FSinceFailedTry.elapsed())));
            break;
        }
        if (!HandleFirstCall())
            break;
        // The rest after the event loop's turn: a call that rings meanwhile is taken at once, and
        // written behind those that wait.
        if (!CallQueue.isEmpty() && Slice.elapsed() >= SliceInterval) {
            PostArrival();
            break;
        }
    }
    if (FOutage && !FShuttingDown)
        ShowCallsAhead();
    // Calls written without pop-ups show in the list once for the whole slice.
    if (FReloadDue && !FShuttingDown && Links.ReloadHistoryList) {
        FReloadDue = false;
        Links.ReloadHistoryList();
    }
}

void TCallPipeline::CountCaughtUp(bool Written)
{
    if (FCatchUp.Left == 0)
        return;
    FCatchUp.Written += Written ? 1 : 0;
    if (--FCatchUp.Left == 0 && FCatchUp.Written > 0 && !FShuttingDown)
        Note(WaitingCallsWrittenText(FCatchUp.Written), MB_OK | MB_ICONINFORMATION);
}

void TCallPipeline::Announce(qsizetype Index)
{
    const TQueuedCall Call = CallQueue[Index];
    if (Call.Announced || FShuttingDown)
        return;
    CallQueue[Index].Announced = true;
    try {
        if (Call.Replayed) {
            // A call from before the last end rang unseen.
            if (Links.MarkUnseenCall && !(Links.UnseenCall && Links.UnseenCall()))
                Links.MarkUnseenCall();
        } else {
            MarkUnseenCallIfQuiet();
            if (FSettings.RingSound && Links.RingStream && Links.PlayRing) {
                const QByteArray Wave = Links.RingStream();
                if (!Wave.isEmpty())
                    Links.PlayRing(Wave);
            }
        }
    } catch (const std::exception& Error) {
        // The ring or the mark failed; the call itself is still to be written.
        qWarning().noquote() << "Call arrival:" << Error.what();
        Show(CallDataError, MB_OK | MB_ICONSTOP);
    }
}

bool TCallPipeline::HandleFirstCall()
{
    TBusyCursor Busy(Links.SetBusyCursor);
    if (Links.ShowToday && !FShuttingDown)
        Links.ShowToday();
    if (CallQueue.first().Number.trimmed().isEmpty()) {
        // A line of the spool may hold a blank number too: it waits for nothing either.
        FIntake.Done(CallQueue.first());
        CallQueue.removeFirst();
        CountCaughtUp(false);
        return true;
    }
    Announce(0);

    TCallerRecord Record;
    TAttempt Result = TAttempt::Done;
    FIdentified = false;
    FWorking = true;
    try {
        // A copy: calls that come while this one is written grow the queue.
        const TQueuedCall First = CallQueue.first();
        TBusyPatience Patience(CallRoadPatience);
        TKeepTablesOpen KeepOpen(FData);
        Result = WriteCall(First, Record);
    } catch (const std::exception& Error) {
        // Whatever failed, no row is known to be committed: the call waits, as in any outage.
        qWarning().noquote() << "Call of" << CallQueue.first().Number << "waits:" << Error.what();
        FLastFault = FaultOfError(Error);
        Result = TAttempt::TryLater;
    }
    FWorking = false;

    if (Result == TAttempt::TryLater) {
        CallQueue.first().Tried = true;
        const TQueuedCall First = CallQueue.first();
        FSinceFailedTry.start();
        if (!FShuttingDown)
            FRetryTimer.start(RetryWait());
        if (!FOutage) {
            FOutage = true;
            FOutageTold = false;
            FOutageLasted.start();
            FCatchUp = {};
        }
        // One box for the whole outage, after the caller is on the screen; the calls wait in the spool
        // meanwhile. A lock is told only once it has lasted as long as a table would wait for it: the
        // program's own import, another program's moment in the table, cost nobody a box.
        const bool Lasting =
            FLastFault != THistoryFault::Busy || FOutageLasted.elapsed() >= DefaultSession().BusyTimeout();
        if (!FOutageTold && Lasting) {
            FOutageTold = true;
            // The spool's box has told of these calls already: they are in memory only.
            if (!FShuttingDown && !FIntake.KeepFailed())
                Note(HistoryFaultText(FLastFault), MB_OK | MB_ICONSTOP);
        }
        if (!First.Replayed && !FShuttingDown && !FShownAhead.contains(First.RingTime))
            ShowAhead(First, FIdentified ? &Record : nullptr);
        ClearCallerRecord(&Record);
        return false;
    }
    if (FOutage && FOutageTold && !FShuttingDown)
        FCatchUp = {static_cast<int>(CallQueue.size()), 0};
    FOutage = false;
    const TQueuedCall Call = CallQueue.takeFirst();
    FIntake.Done(Call);
    // A call that rang here is in the history whoever wrote its row: another program on the data
    // folder may have been first. One from before the last end, found written, is not of this outage.
    CountCaughtUp(Result == TAttempt::Done && (FLastAppend == THistoryAppendResult::Appended ||
                                               FLastAppend == THistoryAppendResult::AlreadyWritten));
    if (Result == TAttempt::Done) {
        // A call that came meanwhile refills the windows this one opens.
        if (!CallQueue.isEmpty() && !FShuttingDown)
            PostArrival();
        try {
            ShowCall(Call, Record);
        } catch (const std::exception& Error) {
            Show(ErrorText(Error), MB_OK | MB_ICONSTOP);
        }
    }
    ClearCallerRecord(&Record);
    return true;
}

THistoryFault TCallPipeline::FaultOfError(const std::exception& Error) const
{
    // The engine's own refusal without a code of SQLite (an index its list lacks, a field it does not
    // know) is a table that needs the utility's repair.
    const auto* Database = dynamic_cast<const EDatabaseError*>(&Error);
    if (Database && Database->Code() == 0)
        return THistoryFault::Damaged;
    const QString Folder = FData ? FData->DataPath() : QString();
    return HistoryFaultOf(Database ? Database->Code() : 0, Folder, Folder + RecvHisFileName);
}

void TCallPipeline::Identify(const QString& Number, TCallerRecord& Record, bool Quiet)
{
    if (!Links.IdentifyCaller) {
        Record = TCallerRecord();
        FillReceivedNumber(Number, Record);
        return;
    }
    // A directory that cannot be read must not cost the call its row: it is kept with its number. A
    // history that another program holds (the earlier-call search reads it) makes the call wait for
    // its next try instead, as the row could not be written now either.
    try {
        // A table that does not open (a directory that cannot be made on a full disk) is said once
        // for as long as it lasts, not once a call.
        TQuietScope QuietTables(FData, &TDMVxRelvo16::QuietOnFailure);
        if (FData)
            (void)FData->TakeQuietFailures(); // the history's own, which the outage box tells
        Links.IdentifyCaller(FSettings.EarlierSearch, false, Number, Record);
        const QStringList Failures = FData ? FData->TakeQuietFailures() : QStringList();
        // Said once the call has its row: a history that cannot take it either has the outage's one box.
        FDirectoryFailures = FDirectoryFault || Quiet ? QStringList() : Failures;
        if (Failures.isEmpty())
            FDirectoryFault = false;
    } catch (const std::exception& Error) {
        if (const auto* Database = dynamic_cast<const EDatabaseError*>(&Error); Database && Database->Busy())
            throw;
        ClearCallerRecord(&Record);
        FillReceivedNumber(Number, Record);
        if (!Quiet)
            Show(ErrorText(Error), MB_OK | MB_ICONSTOP);
    }
}

TCallPipeline::TAttempt TCallPipeline::WriteCall(const TQueuedCall& Call, TCallerRecord& Record)
{
    QString Number = Call.Number;
    if (Number.startsWith(u'0') && Links.Hyphenate)
        Number = Links.Hyphenate(Number);

    // A call shown as it rang saved what the window showed then.
    if (!Call.Tried && !FShownAhead.contains(Call.RingTime))
        SaveShownCall(Call);

    // A history that fails to be read (its lock held, the disk, the file) would fail the row too: the
    // call waits for its next try. An error of the reading itself costs only what it would have read.
    FLastAppend = THistoryAppendResult::Appended;
    try {
        if (Call.Replayed && HistoryHasRow(Call))
            return TAttempt::AlreadyWritten;
        // A try after the first says nothing the first one said: the outage has its one box.
        Identify(Number, Record, Call.Tried);
        FIdentified = true;
        try {
            LookUpPreviousCall(Number, Record);
        } catch (const EDatabaseError& Error) {
            if (Error.Code() != 0)
                throw;
            if (!Call.Tried)
                Show(ErrorText(Error), MB_OK | MB_ICONSTOP);
        } catch (const std::exception& Error) {
            if (!Call.Tried)
                Show(ErrorText(Error), MB_OK | MB_ICONSTOP);
        }
    } catch (const EDatabaseError& Error) {
        if (Error.Code() == 0)
            throw;
        qWarning().noquote() << "Call of" << Call.Number << "waits for the history:" << Error.what();
        FLastFault = FaultOfError(Error);
        return TAttempt::TryLater;
    }
    Record.RecvDateTime = DateTimeToDays(QDateTime::fromMSecsSinceEpoch(Call.RingTime));

    // The row goes to disk before the call is handed to anything that might fail with it; the
    // extension library sees the same record either way. Only a full table refuses the call for good.
    FLastAppend = WriteHistoryRow(Record);
    switch (FLastAppend) {
    case THistoryAppendResult::NotOpened:
    case THistoryAppendResult::PostFailed:
    case THistoryAppendResult::Busy:
        qWarning().noquote() << "Call of" << Call.Number << "waits for the history";
        Record.HisRecNo = -1;
        return TAttempt::TryLater;
    case THistoryAppendResult::AlreadyWritten:
        // Another program on the data folder wrote the row first: a call from before the last end is
        // done; one that rang here is shown with that row.
        if (Call.Replayed)
            return TAttempt::AlreadyWritten;
        break;
    case THistoryAppendResult::Appended:
    case THistoryAppendResult::CounterFull:
    case THistoryAppendResult::RowsFull:
        break;
    }
    for (const QString& Failure : std::exchange(FDirectoryFailures, {})) {
        FDirectoryFault = true;
        Show(Failure, MB_OK | MB_ICONSTOP);
    }
    ReportAppend(Record);
    return TAttempt::Done;
}

void TCallPipeline::SaveShownCall(const TQueuedCall& Call)
{
    // The call the open incoming-call window shows is saved before a new one replaces it, once; a
    // call written without pop-ups replaces nothing. A save that fails is reported and costs this call
    // nothing.
    if (!Call.Replayed && !FShuttingDown && Links.ReceiveViewExists && Links.ReceiveViewExists() &&
        FSettings.NewDataView && FSettings.AutoAdd && !(Links.ReceiveViewLocked && Links.ReceiveViewLocked()) &&
        Links.SaveShownCall) {
        try {
            Links.SaveShownCall();
        } catch (const std::exception& Error) {
            Show(ErrorText(Error), MB_OK | MB_ICONSTOP);
        }
    }
}

void TCallPipeline::ShowCallsAhead()
{
    // The calls not shown yet are the newest: they are looked for from the end, up to the newest one
    // shown. Looked for anew after each, as a window shown modally shows from within it the calls that
    // ring meanwhile.
    while (!FShuttingDown) {
        qsizetype First = CallQueue.size();
        for (qsizetype At = CallQueue.size() - 1; At >= 0; --At) {
            const TQueuedCall& Call = CallQueue[At];
            if (Call.Replayed || Call.Number.trimmed().isEmpty())
                continue;
            if (FShownAhead.contains(Call.RingTime))
                break;
            First = At;
        }
        if (First == CallQueue.size())
            return;
        Announce(First);
        ShowAhead(CallQueue[First], nullptr);
    }
}

void TCallPipeline::ShowAhead(const TQueuedCall& Call, const TCallerRecord* Identified)
{
    FShownAhead.insert(Call.RingTime);
    TBusyCursor Busy(Links.SetBusyCursor);
    // A call that was never tried has not saved what the window showed before it; the save, quiet,
    // waits with the calls when the tables cannot take it now.
    if (!Call.Tried) {
        TBusyPatience Patience(CallRoadPatience);
        SaveShownCall(Call);
    }
    TCallerRecord Record;
    if (Identified) {
        Record = *Identified;
    } else {
        QString Number = Call.Number;
        if (Number.startsWith(u'0') && Links.Hyphenate)
            Number = Links.Hyphenate(Number);
        // Whatever cannot be read now, the number is shown; the row's try says why.
        TBusyPatience Patience(CallRoadPatience);
        try {
            TKeepTablesOpen KeepOpen(FData);
            Identify(Number, Record, true);
        } catch (const std::exception& Error) {
            qWarning().noquote() << "Call of" << Call.Number << "shown by its number:" << Error.what();
            ClearCallerRecord(&Record);
            FillReceivedNumber(Number, Record);
        }
    }
    Record.RecvDateTime = DateTimeToDays(QDateTime::fromMSecsSinceEpoch(Call.RingTime));
    Record.HisRecNo = -1;
    TBusyCursor::EndActive();
    PopUp(Record);
    ClearCallerRecord(&Record);
}

void TCallPipeline::PopUp(TCallerRecord& Record)
{
    const bool Idle = !Links.UIIdle || Links.UIIdle();
    if (FSettings.HisListPopup && Idle && Links.ShowHistoryList) {
        if (Links.NudgeCursor)
            Links.NudgeCursor();
        Links.ShowHistoryList();
    }
    if (FSettings.RecvViewPopup && Links.OpenReceiveView) {
        if (Links.NudgeCursor)
            Links.NudgeCursor();
        Links.OpenReceiveView(Record);
    }
}

void TCallPipeline::ShowCall(const TQueuedCall& Call, TCallerRecord& Record)
{
    if (Links.ExtDllLoaded && Links.ExtDllLoaded() && Links.CallExtDll)
        Links.CallExtDll(Record);
    if (FShuttingDown)
        return;
    // A call from before the last end only marks the tray; the list shows it with the others of its
    // slice.
    if (Call.Replayed) {
        FReloadDue = true;
        TBusyCursor::EndActive();
        return;
    }
    FReloadDue = false;
    if (Links.ReloadHistoryList)
        Links.ReloadHistoryList();
    TBusyCursor::EndActive();
    // A call shown as it rang is not popped up again: the window that shows it learns its row.
    if (FShownAhead.remove(Call.RingTime)) {
        if (Links.CallRowWritten)
            Links.CallRowWritten(Record.RecvDateTime, Record.HisRecNo);
        return;
    }
    PopUp(Record);
}
