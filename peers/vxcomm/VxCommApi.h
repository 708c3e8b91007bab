#pragma once

// The caller-ID device library's interface as an adapter maker publishes it: records, exports
// and the messages the library sends. The program's binding (main/device/VxComm.h) and the
// libraries here include this one declaration, so the two sides cannot drift apart.

#include "platform/msg/WindowHandle.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One entry of the adapter kind list.
struct TAdapterKind
{
    char Name[52];             // CP932, NUL-terminated
    std::int32_t Kind;         // the value kept in COMMON/Adapter; 0 is never listed and means no adapter
    std::int32_t HistoryCount; // calls the adapter keeps itself; 0 = no stored history
    std::int32_t DialPorts;    // bit 0 = port 1 .. bit 4 = port 5; 0 = cannot dial
    std::int32_t PortType;     // 0 serial port, 1 USB, 2 telephony
};

// One call of an adapter's stored history; fixed text fields, space- or NUL-padded.
struct TDeviceHistoryEntry
{
    char Number[16];
    char Date[10]; // yyyymmdd in the first 8
    char Time[8];  // hhnnss in the first 6
};
#pragma pack(pop)

// What lParam of a notification points to; valid only while the message is handled. The text
// pointer has the native width.
struct TDeviceNotify
{
    std::int32_t Code;   // error code (error notifications)
    std::int32_t Length; // text bytes without the terminating NUL
    const char* Text;    // CP932: the caller number, or the error text
};

static_assert(sizeof(TAdapterKind) == 68);
static_assert(offsetof(TAdapterKind, Kind) == 52 && offsetof(TAdapterKind, HistoryCount) == 56 &&
              offsetof(TAdapterKind, DialPorts) == 60 && offsetof(TAdapterKind, PortType) == 64);
static_assert(sizeof(TDeviceHistoryEntry) == 34);
static_assert(offsetof(TDeviceHistoryEntry, Date) == 16 && offsetof(TDeviceHistoryEntry, Time) == 26);
static_assert(offsetof(TDeviceNotify, Code) == 0 && offsetof(TDeviceNotify, Length) == 4 &&
              offsetof(TDeviceNotify, Text) == 8 && sizeof(TDeviceNotify) == 8 + sizeof(void*));

// Sent (never posted) by the library to the window it was given at the open.
inline constexpr std::uint32_t VxCommMsgCall = 0x400 + 0x2BE;
inline constexpr std::uint32_t VxCommMsgError = 0x400 + 0x2C0;

#define VXCOMM_EXPORT extern "C" __attribute__((visibility("default")))
