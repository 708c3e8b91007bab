#include "main/pipeline/CallSpoolIntake.h"

#include "main/pipeline/CallFaults.h"

#include <QHash>
#include <QPair>
#include <QtDebug>
#include <algorithm>

void TCallIntake::SetFolder(const QString& Folder)
{
    std::lock_guard Guard(FLock);
    // An open spool changes its folder only by moving, with its calls.
    if (!FSpool.IsOpen())
        FFolder = Folder;
}

bool TCallIntake::HasFolder() const
{
    std::lock_guard Guard(FLock);
    return !FFolder.isEmpty();
}

bool TCallIntake::IsOpen() const
{
    std::lock_guard Guard(FLock);
    return FSpool.IsOpen();
}

QString TCallIntake::Folder() const
{
    std::lock_guard Guard(FLock);
    return FSpool.IsOpen() ? FSpool.Folder() : FFolder;
}

int TCallIntake::LastError() const
{
    std::lock_guard Guard(FLock);
    return FSpool.LastError();
}

bool TCallIntake::KeepFailed() const
{
    const std::lock_guard Guard(FLock);
    return FFault;
}

namespace {

// What tells two calls apart in the history besides their ring times: the digits of the number.
QString CallKey(const QString& Number)
{
    QString Digits;
    for (const QChar C : Number)
        if (C >= u'0' && C <= u'9')
            Digits += C;
    return Digits.isEmpty() ? Number : Digits;
}

} // namespace

qint64 TCallIntake::NextRingTime(const QString& Number)
{
    // A call rings at the clock's time, even a clock just set back. Only two calls of one number in
    // one moment are told apart, by a millisecond: the next start tells by ring time and number
    // whether a waiting call's row was committed before the program died.
    const QString Key = CallKey(Number);
    qint64 Time = (Now ? Now() : QDateTime::currentDateTime()).toMSecsSinceEpoch();
    auto Taken = [this, &Key](qint64 Time) {
        return (Time == FLastRingTime && Key == FLastKey) ||
               std::any_of(FPending.cbegin(), FPending.cend(), [Time, &Key](const TSpooledCall& C) {
                   return C.RingTime == Time && CallKey(C.Number) == Key;
               });
    };
    while (Taken(Time))
        ++Time;
    FLastRingTime = Time;
    FLastKey = Key;
    return Time;
}

bool TCallIntake::KeepLocked()
{
    if (FFolder.isEmpty())
        return false;
    if (FSpool.IsOpen() && !FSpool.StillAtPath()) {
        // The folder or the file was removed (or replaced): lines written to the open file would be
        // found by nobody. Every call not done goes into a spool made anew.
        qWarning().noquote() << "Call spool:" << FSpool.Folder() + TCallSpool::FileName
                             << "is no longer the file written to; the waiting calls go into a new one";
        FSpool.Close();
        for (TSpooledCall& Call : FPending)
            Call.Offset = -1;
    }
    if (!FSpool.IsOpen()) {
        QList<TSpooledCall> Left;
        if (!FSpool.Open(FFolder, Left))
            return false;
        // A line of a call memory holds (the file replaced by a copy of itself while the call
        // waited) is that call's line, not a second call. What else waits there (left by an
        // earlier run, or another program's) rang before anything that memory holds.
        // Found by identity, as the device library's thread waits for this lock: the re-read of a long
        // spool is one pass over its lines, not a pass over the calls held for each of them.
        QHash<QPair<qint64, QString>, qsizetype> Held;
        for (qsizetype I = FPending.size() - 1; I >= 0; --I)
            Held.insert({FPending[I].RingTime, FPending[I].Number}, I);
        QList<TSpooledCall> Others;
        for (const TSpooledCall& Spooled : std::as_const(Left)) {
            if (const auto It = Held.constFind({Spooled.RingTime, Spooled.Number}); It != Held.cend())
                FPending[*It].Offset = Spooled.Offset;
            else
                Others.append(Spooled);
        }
        FPending = Others + FPending;
        for (const TSpooledCall& Spooled : std::as_const(Others)) {
            TQueuedCall Call;
            static_cast<TSpooledCall&>(Call) = Spooled;
            Call.Replayed = true;
            FInbox.append(Call);
        }
    }
    // In their order: one that cannot be written keeps those after it out too.
    for (TSpooledCall& Call : FPending)
        if (Call.Offset < 0 && !FSpool.Append(Call))
            return false;
    return true;
}

bool TCallIntake::Take(const QString& Number)
{
    std::lock_guard Guard(FLock);
    TQueuedCall Call;
    Call.Number = Number;
    Call.RingTime = NextRingTime(Number);
    // A blank notification is dropped when its turn comes: there is no row to wait for.
    if (Number.trimmed().isEmpty()) {
        FInbox.append(Call);
        return true;
    }
    FPending.append(Call);
    const bool Kept = KeepLocked();
    Call.Offset = FPending.last().Offset;
    FInbox.append(Call);
    // The user hears of it once, when the UI thread can show a box.
    const bool Wanted = !FFolder.isEmpty();
    if (!Kept && Wanted && !FFault)
        FNote = SpoolFaultText(FFolder + TCallSpool::FileName, FSpool.LastError());
    FFault = !Kept && Wanted;
    return Kept;
}

bool TCallIntake::WaitForBacklog(qsizetype Most, std::chrono::milliseconds Limit)
{
    std::unique_lock Guard(FLock);
    if (FPending.size() <= Most)
        return false;
    FBacklogShrank.wait_for(Guard, Limit, [this, Most] { return FPending.size() <= Most; });
    return true;
}

QList<TQueuedCall> TCallIntake::Collect()
{
    std::lock_guard Guard(FLock);
    return std::exchange(FInbox, {});
}

QString TCallIntake::TakeSpoolNote()
{
    std::lock_guard Guard(FLock);
    return std::exchange(FNote, {});
}

bool TCallIntake::Keep()
{
    std::lock_guard Guard(FLock);
    const bool Kept = KeepLocked();
    if (Kept)
        FFault = false;
    return Kept;
}

TSpooledCall* TCallIntake::Pending(const TSpooledCall& Call)
{
    const auto It = std::find_if(FPending.begin(), FPending.end(), [&Call](const TSpooledCall& C) {
        return C.RingTime == Call.RingTime && C.Number == Call.Number;
    });
    return It == FPending.end() ? nullptr : &*It;
}

void TCallIntake::Done(const TSpooledCall& Call)
{
    std::lock_guard Guard(FLock);
    TSpooledCall* Found = Pending(Call);
    if (!Found)
        return;
    if (Found->Offset >= 0)
        FSpool.MarkDone(*Found);
    FPending.removeAt(Found - FPending.data());
    FBacklogShrank.notify_all();
}

bool TCallIntake::MoveTo(const QString& Folder, QList<TSpooledCall>& Left)
{
    std::lock_guard Guard(FLock);
    QList<TSpooledCall*> OnDisk;
    for (TSpooledCall& Call : FPending)
        if (Call.Offset >= 0)
            OnDisk.append(&Call);
    if (!FSpool.MoveTo(Folder, OnDisk, Left))
        return false;
    FFolder = Folder;
    FPending += Left;
    (void)KeepLocked();
    return true;
}

TCallSpool::TTakeResult TCallIntake::TakeFrom(const QString& Folder, QList<TSpooledCall>& Taken)
{
    std::lock_guard Guard(FLock);
    const TCallSpool::TTakeResult Result = FSpool.TakeFrom(Folder, Taken);
    if (Result == TCallSpool::TTakeResult::Taken)
        FPending += Taken;
    return Result;
}
