#pragma once

// One kind of line a device library can open: the simulated adapter's control socket, a modem on a
// serial port, a SIP extension. The library's exports hand each call to the line of the kind the
// program opened; every line reports through the same host (LineHost.h).

#include "LineHost.h"

#include <cstdint>
#include <memory>
#include <string>

struct TDeviceHistoryEntry;

// Open results the program tells apart (0 open, 1 the port is held by another program); any other
// value is fatal at its start, so a line that can still come back answers 0 and reports the fault.
inline constexpr std::int32_t ResultOpen = 0;
inline constexpr std::int32_t ResultPortBusy = 1;
inline constexpr std::int32_t ResultLineFault = 2;

// What the program passed to the open: the window to notify, the port (1..9 for COM1..COM9, 0
// otherwise) and the adapter kind.
struct TLineRequest
{
    TWindowHandle* Window = nullptr;
    std::int32_t Port = 0;
    std::int32_t Kind = 0;
};

class TLine
{
public:
    virtual ~TLine() = default;
    // Never waits for the equipment: what takes time happens on the line's own thread.
    [[nodiscard]] virtual std::int32_t Open(const TLineRequest& Request) = 0;
    // Stops the line's thread; no notification is sent once it returns.
    virtual void Close() = 0;
    // Number is CP932 digits; Line the adapter's port (1..5).
    virtual void Dial(std::int32_t /*Line*/, const std::string& /*Number*/) {}
    // The calls the adapter kept itself; only a kind with a stored history has any.
    [[nodiscard]] virtual std::int32_t CopyHistory(std::int32_t /*Kind*/, std::int32_t* Count,
                                                   TDeviceHistoryEntry* /*Buffer*/)
    {
        if (Count != nullptr)
            *Count = 0;
        return 0;
    }
};

// One row of a library's adapter kind list and the line that serves it.
struct TKindEntry
{
    const char* Name; // UTF-8 here; handed out in CP932
    std::int32_t Kind;
    std::int32_t HistoryCount;
    std::int32_t DialPorts;
    std::int32_t PortType;
    std::unique_ptr<TLine> (*MakeLine)();
};

// Each library defines its list (VxComm3Kinds.cpp, VxComm3ipKinds.cpp) and its version.
extern const TKindEntry LibraryKinds[];
extern const std::int32_t LibraryKindCount;
extern const std::int32_t LibraryVersion;

// The library's row of Kind; null for a kind it does not list.
[[nodiscard]] const TKindEntry* FindLibraryKind(std::int32_t Kind);
