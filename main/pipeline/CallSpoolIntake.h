#pragma once

#include "main/pipeline/CallSpool.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// A call waiting for its row.
struct TQueuedCall : TSpooledCall
{
    bool Replayed = false;  // left in the spool by an earlier run: written without pop-ups
    bool Announced = false; // its ring and unseen-call mark are done
    bool Tried = false;     // a try wrote no row: what the first try said is not said again
};

// Where the calls come in. The device library hands each call in on its own thread and hears the
// answer as soon as the call's line is on disk, whatever the UI thread is doing; the UI thread
// collects the calls, writes their rows and tells this when each is done.
//
// Everything here is shared by both threads and guarded by one lock: the spool file, the calls not
// done yet (each with its line's offset, or -1 while only memory holds it), the calls handed in and
// not collected yet, the last ring time and the note that calls cannot be kept on disk. The lock is
// held only for the spool's own reads and writes, never for a table, a box or anything else of the
// UI thread, so that a call waits for no more than a few small writes of the disk. Open, Collect,
// Done, MoveTo and TakeFrom are for the UI thread; Take for any thread.
class TCallIntake
{
public:
    TCallIntake() = default;
    TCallIntake(const TCallIntake&) = delete;
    TCallIntake& operator=(const TCallIntake&) = delete;

    // The clock of the ring times, called on the thread that hands a call in; set before the first.
    std::function<QDateTime()> Now;

    // The folder whose spool keeps the calls (with its trailing "/"), and opening that spool: the
    // calls an earlier run left in it are handed in as replayed ones. Empty: calls live in memory.
    void SetFolder(const QString& Folder);
    [[nodiscard]] bool HasFolder() const;
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] QString Folder() const;
    [[nodiscard]] int LastError() const;
    // The last call could not be kept on disk: its box has told the user that calls live in memory.
    [[nodiscard]] bool KeepFailed() const;

    // Takes a call: gives it its ring time, writes its line behind those of the calls memory still
    // holds and flushes it. True when it is on disk, or blank (nothing to keep).
    bool Take(const QString& Number);
    // Not on the UI thread: waits, at most Limit, until no more than Most calls wait for their rows.
    // Calls come far slower than rows are written; only a flood outruns the history, and it is then
    // paced to the rows rather than piling up without end. True when it held the caller back.
    bool WaitForBacklog(qsizetype Most, std::chrono::milliseconds Limit);
    // The calls handed in since the last look, oldest first.
    [[nodiscard]] QList<TQueuedCall> Collect();
    // The box that calls cannot be kept on disk, once for each time that begins; empty when none is due.
    [[nodiscard]] QString TakeSpoolNote();
    // Puts every call that memory alone holds on disk, in order: after a removed or replaced spool
    // file all of them, into a spool (and folder) made anew. True when every call is on disk.
    bool Keep();
    // The call's row is committed, or the call can never have one.
    void Done(const TSpooledCall& Call);
    // The spool moves to Folder with every call on disk; Left gets what an earlier run left there.
    [[nodiscard]] bool MoveTo(const QString& Folder, QList<TSpooledCall>& Left);
    [[nodiscard]] TCallSpool::TTakeResult TakeFrom(const QString& Folder, QList<TSpooledCall>& Taken);

    // For a look while no call comes in.
    [[nodiscard]] const TCallSpool& Spool() const { return FSpool; }

private:
    bool KeepLocked();
    qint64 NextRingTime(const QString& Number);
    TSpooledCall* Pending(const TSpooledCall& Call);

    mutable std::mutex FLock;
    std::condition_variable FBacklogShrank;
    TCallSpool FSpool;
    QString FFolder;
    QList<TSpooledCall> FPending; // not done yet, in the order they were handed in
    QList<TQueuedCall> FInbox;
    qint64 FLastRingTime = 0;
    QString FLastKey;
    bool FFault = false; // the last call could not be kept on disk
    QString FNote;
};
