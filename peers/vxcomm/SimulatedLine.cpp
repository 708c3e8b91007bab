// The simulated adapter's line: it opens a control socket in the settings folder and turns each
// request on it into the notification a real adapter's ring or fault would give.

#include "SimulatedLine.h"

#include "ControlServe.h"
#include "ControlSocket.h"
#include "WakePipe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// What dialling and the stored history leave behind outlives a closed line, as an adapter's memory
// does; one per library.
vxcomm::TControlState& AdapterMemory()
{
    // Built on first use and shared by every TSimulatedLine in this library, IP or not, so a Close
    // and a later Open see the same dialled numbers and history.
    static vxcomm::TControlState State;
    return State;
}

// Only the prefixes that end before a slash are made (0700, existing ones tolerated), so "/a/b/"
// makes "/a" and "/a/b"; starting at index 1 skips the root slash of an absolute path.
bool MakeFolder(const std::string& Folder)
{
    for (std::size_t Slash = Folder.find('/', 1); Slash != std::string::npos; Slash = Folder.find('/', Slash + 1)) {
        const std::string Level = Folder.substr(0, Slash);
        if (mkdir(Level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Success needs the final path to exist as a directory, so a plain file of that name fails.
    struct stat Info
    {
    };
    return stat(Folder.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// Another program that has this line open answers on the socket; a file left by one that died does not.
bool SomeoneListens(const std::string& Path)
{
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // A path too long for sun_path with its NUL cannot be connected to, and counts as nobody
    // listening.
    if (Path.size() >= sizeof(Address.sun_path))
        return false;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    const int Probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Probe < 0)
        return false;
    // connect succeeds only while a process listens there; a stale socket file is refused.
    const bool Answered = connect(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
    close(Probe);
    return Answered;
}

} // namespace

struct TSimulatedLine::TState
{
    bool IP = false;
    // OpenLock serialises Open and Close, and a joinable Reader is what marks the line as open.
    std::mutex OpenLock;
    std::thread Reader;
    int Listen = -1;
    TWakePipe Wake;
    std::string SocketPath;
    vxcomm::TLineHost Host;

    // Runs on Reader and serves one connection at a time, to its end, before the next accept.
    void ReadLine()
    {
        for (;;) {
            pollfd Waits[2] = {{Listen, POLLIN, 0}, {Wake.ReadEnd(), POLLIN, 0}};
            // A signal interrupting the endless wait retries it; any other poll error ends the
            // thread.
            if (poll(Waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Any event on the wake pipe ends the loop, and is checked before the listening
            // socket, so a waiting connection does not hold off Close.
            if (Waits[1].revents != 0)
                return;
            if ((Waits[0].revents & POLLIN) == 0)
                continue;
            // A failed accept is skipped rather than ending the loop.
            const int Connection = accept4(Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (Connection < 0)
                continue;
            // Each blocking read on the connection returns after at most five seconds without
            // data.
            timeval Timeout{5, 0};
            setsockopt(Connection, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
            vxcomm::Serve(Connection, AdapterMemory(),
                          [this](std::uint32_t Msg, std::int32_t Code, const std::string& Text) {
                              return Host.Send(Msg, Code, Text);
                          });
            close(Connection);
        }
    }
};

TSimulatedLine::TSimulatedLine(bool IP) : F(std::make_unique<TState>())
{
    F->IP = IP;
}

TSimulatedLine::~TSimulatedLine()
{
    Close();
}

std::int32_t TSimulatedLine::Open(const TLineRequest& Request)
{
    std::lock_guard Guard(F->OpenLock);
    if (F->Reader.joinable())
        return ResultPortBusy;
    if (Request.Window == nullptr || Request.Window->Send == nullptr || FindLibraryKind(Request.Kind) == nullptr)
        return ResultLineFault;
    const std::string Folder = vxcomm::SettingsFolder();
    if (!MakeFolder(Folder))
        return ResultLineFault;
    F->SocketPath = Folder + vxcomm::ControlSocketName(F->IP);
    // Only a live listener keeps its socket file; a file nobody answers on is removed below and
    // bound anew.
    if (SomeoneListens(F->SocketPath))
        return ResultPortBusy;
    unlink(F->SocketPath.c_str());
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (F->SocketPath.size() >= sizeof(Address.sun_path))
        return ResultLineFault;
    std::memcpy(Address.sun_path, F->SocketPath.c_str(), F->SocketPath.size() + 1);
    F->Listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (F->Listen < 0)
        return ResultLineFault;
    // The socket is the owner's alone before anybody can connect: a connection waits for listen().
    if (bind(F->Listen, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
        chmod(F->SocketPath.c_str(), 0600) != 0 || listen(F->Listen, 8) != 0 || !F->Wake.Open()) {
        // On any failure the half-made socket and its file are removed, so the next Open starts
        // over.
        close(F->Listen);
        F->Listen = -1;
        unlink(F->SocketPath.c_str());
        return ResultLineFault;
    }
    // The host has its window before the thread starts, so the first notification has somewhere to
    // go.
    F->Host.Attach(Request.Window);
    F->Reader = std::thread([this] { F->ReadLine(); });
    return ResultOpen;
}

void TSimulatedLine::Close()
{
    std::lock_guard Guard(F->OpenLock);
    if (!F->Reader.joinable())
        return;
    // The listening socket is closed only after the join, since the thread polls it until it
    // returns.
    F->Wake.Wake();
    F->Reader.join();
    F->Wake.Close();
    close(F->Listen);
    F->Listen = -1;
    unlink(F->SocketPath.c_str());
}

void TSimulatedLine::Dial(std::int32_t Line, const std::string& Number)
{
    vxcomm::TControlState& State = AdapterMemory();
    std::lock_guard Guard(State.Lock);
    // Recorded in the shared memory whether or not the line is open.
    State.Dialed.emplace_back(Line, Number);
}

// Count is the buffer's capacity on entry and the number copied on return; an unknown kind or a
// null Count returns 1.
std::int32_t TSimulatedLine::CopyHistory(std::int32_t Kind, std::int32_t* Count, TDeviceHistoryEntry* Buffer)
{
    const TKindEntry* Info = FindLibraryKind(Kind);
    if (Info == nullptr || Count == nullptr)
        return 1;
    if (Info->HistoryCount == 0) {
        *Count = 0;
        return 0;
    }
    vxcomm::TControlState& State = AdapterMemory();
    std::lock_guard Guard(State.Lock);
    // A null Buffer or a negative capacity copies nothing and sets Count to 0.
    const std::int32_t Room = Buffer != nullptr ? std::max(*Count, 0) : 0;
    // The adapter's memory holds its newest HistoryCount calls.
    const std::size_t Kept = std::min<std::size_t>(State.History.size(), static_cast<std::size_t>(Info->HistoryCount));
    // With 10 calls held, HistoryCount 4 and room for 2: Kept 4, First 6, Copied 2, so entries 6
    // and 7 go out.
    const std::size_t First = State.History.size() - Kept;
    const std::int32_t Copied = static_cast<std::int32_t>(std::min<std::size_t>(Kept, static_cast<std::size_t>(Room)));
    for (std::int32_t I = 0; I < Copied; ++I)
        Buffer[I] = State.History[First + static_cast<std::size_t>(I)];
    *Count = Copied;
    return 0;
}
