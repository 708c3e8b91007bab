#pragma once

#include "calls/RecvSave.h"

#include <deque>

// The incoming-call window's automatic save before a refill, as the call road runs it: quiet, since
// a disk, folder or lock that keeps the save from its tables keeps the call from the history too, and
// the call road tells of that once. A save that fails is kept and tried again, in order, with every
// later call; once the history takes calls again, a save that still fails is told once, naming its
// cause, and is kept for the calls after.
class TLaterSaves
{
public:
    // What a failed save could not write and why, in the program's words.
    struct TFailure
    {
        QString What;
        QString Cause;
    };

    // Runs the automatic save of Save over Input without a box of its failures; Failure says what
    // kept it from the disk.
    static bool SaveQuietly(TReceiveSave& Save, TRecvViewInput& Input, TFailure& Failure);

    // Keeps a save that failed, with the window's values at that time.
    void Keep(const TReceiveSave& Save, const TRecvViewInput& Input);
    // Tries the kept saves again, oldest first, up to the first that fails again. With Tell (the
    // history has just taken a call) that failure is told, once until every kept save is written.
    void Retry(bool Tell);
    // A failure of the window's own save once the history takes calls: told as Retry tells.
    void Told(const TFailure& Failure);
    [[nodiscard]] int Count() const { return static_cast<int>(FKept.size()); }

    // The box: what was not written, its cause, and that it is kept for the next call.
    [[nodiscard]] static QString FailureText(const TFailure& Failure);
    // Shows a box; unset, the product's message box.
    std::function<void(const QString& Text)> Tell;

private:
    struct TKept
    {
        TReceiveSave Save;
        TRecvViewInput Input;
    };
    std::deque<TKept> FKept;
    bool FTold = false;
};

// The saves the incoming-call windows of this program left to do.
extern TLaterSaves LaterSaves;
