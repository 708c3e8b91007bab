// The simulated caller-ID adapter: the device library the program loads when no adapter is
// attached, or for tests. It lists adapter kinds like a real library, opens a "line" that is a
// control socket in the settings folder, and turns each request on it into the notification a
// real adapter's ring or fault would give. Built twice: VxComm3.so (VXCOMM_IP 0) and
// VxComm3ip.so (VXCOMM_IP 1).

#include "ControlServe.h"
#include "ControlSocket.h"
#include "VxCommApi.h"
#include "platform/sys/FileVersionNote.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <utility>
#include <vector>

#ifndef VXCOMM_IP
// Unless the build defines it, VXCOMM_IP is 0. It chooses the kind table below and, through
// ControlSocketName, which control socket the line listens on.
#define VXCOMM_IP 0
#endif

namespace {

// Holds one version part per byte, highest part first. For example, 0x02000008 is reported as 2,
// 0, 0, 8 by the VX_FILE_VERSION shifts below.
constexpr std::int32_t LibraryVersion = 0x02000008;
// These are the values Open returns, and OpenCommLine and OpenCommLineEx hand them back unchanged.
constexpr std::int32_t ResultOpen = 0;
constexpr std::int32_t ResultPortBusy = 1;
constexpr std::int32_t ResultLineFault = 2;

// Holds the same fields as TAdapterKind, but the name is a UTF-8 pointer. GetKinds2 converts the
// name and copies each field into the packed record.
struct TKindInfo
{
    const char* Name; // UTF-8 here; handed out in CP932
    std::int32_t Kind;
    std::int32_t HistoryCount;
    std::int32_t DialPorts;
    std::int32_t PortType;
};

#if VXCOMM_IP
const TKindInfo KindTable[] = {
    {"ひかり電話ルーター", 200, 0, 0x01, 0},
    {"ひかり電話ホームゲートウェイ", 211, 0, 0x00, 0},
    {"ＩＰ－ＰＢＸ（子機登録）", 220, 0, 0x01, 0},
};
#else
// Rows are handed out in this order. FindKind matches Open's and GetHistory's Kind against the
// Kind column, and only kind 3 keeps a stored history (50 calls).
const TKindInfo KindTable[] = {
    {"ナンバーディスプレイアダプター（シリアル）", 1, 0, 0x00, 0},
    {"ナンバーディスプレイアダプター（ＵＳＢ）", 2, 0, 0x00, 1},
    {"アナログ回線アダプター（履歴・発信対応）", 3, 50, 0x03, 1},
    {"デジタル回線アダプター（ＩＳＤＮ）", 4, 0, 0x00, 0},
    {"ＴＡＰＩモデム", 5, 0, 0x01, 2},
};
#endif
constexpr std::int32_t KindCount = static_cast<std::int32_t>(std::size(KindTable));

// If iconv cannot open the UTF-8 to CP932 converter, the text comes back unconverted. The output
// buffer is twice the input plus 4 bytes, which is ample because a CP932 character never takes
// more bytes than its UTF-8 form.
std::string Utf8ToCp932(const std::string& Text)
{
    iconv_t Converter = iconv_open("CP932", "UTF-8");
    if (Converter == reinterpret_cast<iconv_t>(-1))
        return Text;
    std::string Out(Text.size() * 2 + 4, '\0');
    char* In = const_cast<char*>(Text.data());
    size_t InLeft = Text.size();
    char* OutPtr = Out.data();
    size_t OutLeft = Out.size();
    iconv(Converter, &In, &InLeft, &OutPtr, &OutLeft);
    iconv_close(Converter);
    // Trims the buffer to the bytes iconv actually wrote.
    Out.resize(Out.size() - OutLeft);
    return Out;
}

// Searches the table linearly. Any unlisted kind, including 0, gives nullptr, and callers treat
// that as a fault.
const TKindInfo* FindKind(std::int32_t Kind)
{
    for (const TKindInfo& Info : KindTable) {
        if (Info.Kind == Kind)
            return &Info;
    }
    return nullptr;
}

// Handles one open line at a time. Open starts a reader thread that serves the control socket, and
// Stop wakes that thread and joins it. FOpenLock serialises Open and Stop, while FState is shared
// by the reader and the exported calls under its own lock.
class TLine
{
public:
    // Runs for TheLine when the library is unloaded, so the thread is joined and the socket file
    // is removed even without CloseCommLine.
    ~TLine() { Stop(); }

    std::int32_t Open(TWindowHandle* Window, std::int32_t Port, std::int32_t Kind)
    {
        std::lock_guard Guard(FOpenLock);
        // A running reader means this line is already open, so a second Open reports busy instead
        // of reopening.
        if (FReader.joinable())
            return ResultPortBusy;
        if (Window == nullptr || Window->Send == nullptr || FindKind(Kind) == nullptr)
            return ResultLineFault;
        const std::string Folder = vxcomm::SettingsFolder();
        if (!MakeFolder(Folder))
            return ResultLineFault;
        FSocketPath = Folder + vxcomm::ControlSocketName(VXCOMM_IP);
        // If a live listener answers on the path, another program holds the line. The file is then
        // left alone and the result is busy.
        if (SomeoneListens(FSocketPath))
            return ResultPortBusy;
        // Only a stale file is left by now, and bind would fail on an existing path.
        unlink(FSocketPath.c_str());
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        // Uses >= because the terminating NUL must also fit in sun_path.
        if (FSocketPath.size() >= sizeof(Address.sun_path))
            return ResultLineFault;
        std::memcpy(Address.sun_path, FSocketPath.c_str(), FSocketPath.size() + 1);
        FListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FListen < 0)
            return ResultLineFault;
        // The socket is the owner's alone before anybody can connect: a connection waits for listen().
        if (bind(FListen, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
            chmod(FSocketPath.c_str(), 0600) != 0 || listen(FListen, 8) != 0 || pipe2(FWake, O_CLOEXEC) != 0) {
            // Undoes the partial setup so a later Open starts from nothing.
            close(FListen);
            FListen = -1;
            unlink(FSocketPath.c_str());
            return ResultLineFault;
        }
        // These are set before the thread starts, so ReadLine and Notify always see them.
        FWindow = Window;
        FPort = Port;
        FKind = Kind;
        FReader = std::thread([this] { ReadLine(); });
        return ResultOpen;
    }

    void Stop()
    {
        std::lock_guard Guard(FOpenLock);
        if (!FReader.joinable())
            return;
        // The byte wakes ReadLine's poll on FWake[0], and ReadLine then returns, so the join below
        // finishes.
        const char Byte = 1;
        [[maybe_unused]] const auto Written = write(FWake[1], &Byte, 1);
        FReader.join();
        close(FWake[0]);
        close(FWake[1]);
        close(FListen);
        FListen = -1;
        unlink(FSocketPath.c_str());
    }

    void RecordDial(std::int32_t Line, const char* Number)
    {
        std::lock_guard Guard(FState.Lock);
        FState.Dialed.emplace_back(Line, Number != nullptr ? Number : "");
    }

    // On entry *Count is the buffer's room, and on exit it is the number of entries copied. For
    // example, with HistoryCount 50, 70 recorded calls and a room of 10: Kept 50, First 20, and
    // entries 20 to 29 are copied, oldest first. A null Buffer counts as no room.
    std::int32_t CopyHistory(std::int32_t Kind, std::int32_t* Count, TDeviceHistoryEntry* Buffer)
    {
        const TKindInfo* Info = FindKind(Kind);
        if (Info == nullptr || Count == nullptr)
            return 1;
        if (Info->HistoryCount == 0) {
            *Count = 0;
            return 0;
        }
        std::lock_guard Guard(FState.Lock);
        const std::int32_t Room = Buffer != nullptr ? std::max(*Count, 0) : 0;
        // The adapter's memory holds its newest HistoryCount calls.
        const std::size_t Kept =
            std::min<std::size_t>(FState.History.size(), static_cast<std::size_t>(Info->HistoryCount));
        const std::size_t First = FState.History.size() - Kept;
        const std::int32_t Copied =
            static_cast<std::int32_t>(std::min<std::size_t>(Kept, static_cast<std::size_t>(Room)));
        for (std::int32_t I = 0; I < Copied; ++I)
            Buffer[I] = FState.History[First + static_cast<std::size_t>(I)];
        *Count = Copied;
        return 0;
    }

private:
    static bool MakeFolder(const std::string& Folder)
    {
        // Only prefixes that end before a slash are created, starting after a leading '/'. The
        // last level is therefore made only if Folder ends in '/', and the stat below checks that
        // a directory exists.
        for (std::size_t Slash = Folder.find('/', 1); Slash != std::string::npos; Slash = Folder.find('/', Slash + 1)) {
            const std::string Level = Folder.substr(0, Slash);
            if (mkdir(Level.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        struct stat Info
        {
        };
        return stat(Folder.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
    }

    // Another program that has this line open answers on the socket; a file left by one that
    // died does not.
    static bool SomeoneListens(const std::string& Path)
    {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        if (Path.size() >= sizeof(Address.sun_path))
            return false;
        std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
        const int Probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Probe < 0)
            return false;
        // connect succeeds only while some process listens on the path.
        const bool Answered = connect(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
        close(Probe);
        return Answered;
    }

    // Serves one connection at a time, all the way through, until the wake pipe fires or poll
    // fails with something other than EINTR.
    void ReadLine()
    {
        for (;;) {
            pollfd Waits[2] = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
            if (poll(Waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The wake pipe is checked before the listener, so Stop wins even when a connection is
            // waiting.
            if (Waits[1].revents != 0)
                return;
            if ((Waits[0].revents & POLLIN) == 0)
                continue;
            const int Connection = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (Connection < 0)
                continue;
            // After 5 seconds a silent client's reads time out, so it cannot hold the reader, and
            // with it Stop's join, indefinitely.
            timeval Timeout{5, 0};
            setsockopt(Connection, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
            // Serve reads requests into the shared FState and reports each event through Notify.
            vxcomm::Serve(Connection, FState, [this](std::uint32_t Msg, std::int32_t Code, const std::string& Text) {
                return Notify(Msg, Code, Text);
            });
            close(Connection);
        }
    }

    std::intptr_t Notify(std::uint32_t Msg, std::int32_t Code, const std::string& Text)
    {
        // A sent message: the host handles it before Send returns, so the record may live here.
        const TDeviceNotify Record{Code, static_cast<std::int32_t>(Text.size()), Text.c_str()};
        // Passes the host window's result back to Serve.
        return FWindow->Send(FWindow->Context, Msg, 0, reinterpret_cast<std::intptr_t>(&Record));
    }

    // FOpenLock serialises Open and Stop. In FWake, [0] is polled by the reader and [1] is written
    // by Stop.
    std::mutex FOpenLock;
    std::thread FReader;
    int FListen = -1;
    int FWake[2] = {-1, -1};
    std::string FSocketPath;
    TWindowHandle* FWindow = nullptr;
    std::int32_t FPort = 0;
    std::int32_t FKind = 0;
    vxcomm::TControlState FState;
};

// This is the single line behind every exported function.
TLine TheLine;

} // namespace

// The file states the version the library reports, so that the update check can read it from the file.
VX_FILE_VERSION((LibraryVersion >> 24) & 0xFF, (LibraryVersion >> 16) & 0xFF, (LibraryVersion >> 8) & 0xFF,
                LibraryVersion & 0xFF);

VXCOMM_EXPORT void GetVxComm3Version(std::int32_t* Version)
{
    if (Version != nullptr)
        *Version = LibraryVersion;
}

// A null Buffer asks only for the count. Otherwise *Count is the room, clamped to 0..KindCount:
// with room 2 in the non-IP build, kinds 1 and 2 are filled and Count becomes 2. Option is
// ignored.
VXCOMM_EXPORT void GetKinds2(std::uint8_t /*Option*/, std::int32_t* Count, TAdapterKind* Buffer)
{
    if (Count == nullptr)
        return;
    if (Buffer == nullptr) {
        *Count = KindCount;
        return;
    }
    const std::int32_t Filled = std::clamp(*Count, 0, KindCount);
    for (std::int32_t I = 0; I < Filled; ++I) {
        const TKindInfo& Info = KindTable[I];
        TAdapterKind& Out = Buffer[I];
        // Zeroing first leaves the name's padding and all unused bytes NUL.
        std::memset(&Out, 0, sizeof(Out));
        // Keeps at most 51 bytes, so the terminating NUL always fits.
        vxcomm::SetField(Out.Name, Utf8ToCp932(Info.Name).substr(0, sizeof(Out.Name) - 1));
        Out.Kind = Info.Kind;
        Out.HistoryCount = Info.HistoryCount;
        Out.DialPorts = Info.DialPorts;
        Out.PortType = Info.PortType;
    }
    *Count = Filled;
}

VXCOMM_EXPORT std::int32_t OpenCommLine(TWindowHandle* Window, std::int32_t Port, std::int32_t Kind)
{
    return TheLine.Open(Window, Port, Kind);
}

// Mode and CTISet are ignored, so this behaves exactly like OpenCommLine.
VXCOMM_EXPORT std::int32_t OpenCommLineEx(std::int32_t /*Mode*/, TWindowHandle* Window, std::int32_t Port,
                                          std::int32_t Kind, std::int32_t /*CTISet*/)
{
    return TheLine.Open(Window, Port, Kind);
}

// Always returns 0, whether or not a line was open.
VXCOMM_EXPORT std::int32_t CloseCommLine()
{
    TheLine.Stop();
    return 0;
}

// Only records the number and line in FState under its lock, and always returns 0.
VXCOMM_EXPORT std::int32_t VxCommDial(std::int32_t LineNumber, const char* Number)
{
    TheLine.RecordDial(LineNumber, Number);
    return 0;
}

VXCOMM_EXPORT std::int32_t GetHistory(std::int32_t Kind, std::int32_t* Count, TDeviceHistoryEntry* Buffer)
{
    return TheLine.CopyHistory(Kind, Count, Buffer);
}
