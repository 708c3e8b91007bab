#pragma once

#include "platform/sys/Exceptions.h"

#include <QString>

// The engine's failures, apart from the table object: a unit that only reports them needs no more.

// Every failure of the engine: the message names the table's file.
class EDatabaseError : public Exception
{
public:
    // SQLite's code for a lock held elsewhere.
    static constexpr int BusyCode = 5;

    explicit EDatabaseError(QString Message, int Code = 0) : Exception(std::move(Message)), FCode(Code) {}
    // SQLite's result code of the failure; 0 when it did not come from SQLite.
    [[nodiscard]] int Code() const noexcept { return FCode; }
    // Another connection held its lock for longer than the session waits: trying again later may
    // succeed, unlike any other failure.
    [[nodiscard]] bool Busy() const noexcept;
    // The disk had no room for what was written (SQLite's SQLITE_FULL) or refused the write (SQLITE_IOERR).
    [[nodiscard]] bool DiskFailed() const noexcept { return (FCode & 0xFF) == 13 || (FCode & 0xFF) == 10; }

private:
    int FCode = 0;
};

// A file that holds what the definition it is used with does not (another table, a trigger, a view,
// other columns): no table of the program's. The engine leaves such a file as it is.
class EForeignTableError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};
