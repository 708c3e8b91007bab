// The exports of a device library, as the program binds them by name. Each library lists its kinds
// (VxComm3Kinds.cpp, VxComm3ipKinds.cpp); the open makes the line of the kind asked for, and every
// later call goes to that line until it is closed.

#include "ControlServe.h"
#include "Line.h"
#include "VxCommApi.h"
#include "platform/sys/FileVersionNote.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

const TKindEntry* FindLibraryKind(std::int32_t Kind)
{
    for (std::int32_t I = 0; I < LibraryKindCount; ++I) {
        if (LibraryKinds[I].Kind == Kind)
            return &LibraryKinds[I];
    }
    return nullptr;
}

namespace {

// The program opens, dials and closes from its UI thread; the lock only keeps a stray second caller
// from tearing the line down under the first.
std::mutex LineLock;
std::unique_ptr<TLine> OpenLine;
const TKindEntry* OpenKind = nullptr;

std::int32_t OpenAs(TWindowHandle* Window, std::int32_t Port, std::int32_t Kind)
{
    std::lock_guard Guard(LineLock);
    if (OpenLine != nullptr)
        return ResultPortBusy;
    const TKindEntry* Entry = FindLibraryKind(Kind);
    if (Entry == nullptr || Window == nullptr || Window->Send == nullptr)
        return ResultLineFault;
    std::unique_ptr<TLine> Line = Entry->MakeLine();
    const std::int32_t Result = Line->Open({Window, Port, Kind});
    if (Result == ResultOpen) {
        OpenLine = std::move(Line);
        OpenKind = Entry;
    }
    return Result;
}

} // namespace

// The file states the version the library reports, so that the update check can read it from the file.
VX_FILE_VERSION(2, 0, 0, 8);

VXCOMM_EXPORT void GetVxComm3Version(std::int32_t* Version)
{
    if (Version != nullptr)
        *Version = LibraryVersion;
}

VXCOMM_EXPORT void GetKinds2(std::uint8_t /*Option*/, std::int32_t* Count, TAdapterKind* Buffer)
{
    if (Count == nullptr)
        return;
    if (Buffer == nullptr) {
        *Count = LibraryKindCount;
        return;
    }
    const std::int32_t Filled = std::clamp(*Count, 0, LibraryKindCount);
    for (std::int32_t I = 0; I < Filled; ++I) {
        const TKindEntry& Info = LibraryKinds[I];
        TAdapterKind& Out = Buffer[I];
        std::memset(&Out, 0, sizeof(Out));
        vxcomm::SetField(Out.Name, vxcomm::Utf8ToCp932(Info.Name).substr(0, sizeof(Out.Name) - 1));
        Out.Kind = Info.Kind;
        Out.HistoryCount = Info.HistoryCount;
        Out.DialPorts = Info.DialPorts;
        Out.PortType = Info.PortType;
    }
    *Count = Filled;
}

VXCOMM_EXPORT std::int32_t OpenCommLine(TWindowHandle* Window, std::int32_t Port, std::int32_t Kind)
{
    return OpenAs(Window, Port, Kind);
}

VXCOMM_EXPORT std::int32_t OpenCommLineEx(std::int32_t /*Mode*/, TWindowHandle* Window, std::int32_t Port,
                                          std::int32_t Kind, std::int32_t /*CTISet*/)
{
    return OpenAs(Window, Port, Kind);
}

VXCOMM_EXPORT std::int32_t CloseCommLine()
{
    std::unique_ptr<TLine> Closing;
    {
        std::lock_guard Guard(LineLock);
        Closing = std::move(OpenLine);
        OpenKind = nullptr;
    }
    // Outside the lock: the line's thread may be handing the program a notification just now.
    if (Closing != nullptr)
        Closing->Close();
    return 0;
}

VXCOMM_EXPORT std::int32_t VxCommDial(std::int32_t LineNumber, const char* Number)
{
    std::lock_guard Guard(LineLock);
    if (OpenLine != nullptr && OpenKind != nullptr && OpenKind->DialPorts != 0)
        OpenLine->Dial(LineNumber, Number != nullptr ? Number : "");
    return 0;
}

VXCOMM_EXPORT std::int32_t GetHistory(std::int32_t Kind, std::int32_t* Count, TDeviceHistoryEntry* Buffer)
{
    const TKindEntry* Entry = FindLibraryKind(Kind);
    if (Entry == nullptr || Count == nullptr)
        return 1;
    std::lock_guard Guard(LineLock);
    if (OpenLine != nullptr && OpenKind == Entry)
        return OpenLine->CopyHistory(Kind, Count, Buffer);
    // The adapter's memory answers whether or not its line is open.
    return Entry->MakeLine()->CopyHistory(Kind, Count, Buffer);
}
