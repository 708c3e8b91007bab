// A caller-ID modem or number-display adapter on a serial or USB port. The open only finds the port
// and takes it for this program alone; everything that talks to the modem, and every wait for it,
// happens on the line's own thread: switching caller ID on, reading the calls, dialling, and opening
// the port again after the modem was pulled out.

#include "ModemLine.h"

#include "LibrarySettings.h"
#include "ModemReports.h"
#include "WakePipe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A port that failed is tried again this often: a modem plugged back in works again at once.
constexpr std::int64_t RetryMs = 1500;
// A modem that answered wrong, or not at all, is talked to again after this long; it may be switched
// on meanwhile, but a modem without caller ID is not asked on and on.
constexpr std::int64_t DialogueRetryMs = 5000;
// How long a command's answer is waited for. The first command after the port is set up may be lost
// on the way, so the reset is sent more than once.
constexpr std::int64_t AnswerMs = 1500;
constexpr int ResetTries = 3;
// A voice dial answers once the modem has dialled; ten digits at the slowest pulse rate take this long.
constexpr std::int64_t DialMs = 15000;
// The longest the thread sleeps without looking whether the device node is still the one it opened.
constexpr int NodeCheckMs = 1000;

// Caller ID on, in the dialects of the modem makers; the first one the modem takes is used.
const char* const CallerIdCommands[] = {"AT+VCID=1", "AT#CID=1", "AT%CCID=1"};

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

speed_t SpeedOf(const std::string& Text)
{
    struct TSpeed
    {
        const char* Baud;
        speed_t Code;
    };
    static const TSpeed Speeds[] = {{"1200", B1200},   {"2400", B2400},     {"4800", B4800},
                                    {"9600", B9600},   {"19200", B19200},   {"38400", B38400},
                                    {"57600", B57600}, {"115200", B115200}, {"230400", B230400}};
    for (const TSpeed& Speed : Speeds) {
        if (Text == Speed.Baud)
            return Speed.Code;
    }
    // Number-display adapters talk at 9600 unless told otherwise.
    return B9600;
}

// COM1 .. COM9 name the devices the settings dialog lists under them (platform/sys/SerialPorts), so
// that the port the user picked there is the one opened here.
std::string ComPortDevice(std::int32_t Port)
{
    if (Port >= 1 && Port <= 4)
        return "/dev/ttyS" + std::to_string(Port - 1);
    if (Port >= 5 && Port <= 7)
        return "/dev/ttyUSB" + std::to_string(Port - 5);
    if (Port >= 8 && Port <= 9)
        return "/dev/ttyACM" + std::to_string(Port - 8);
    return {};
}

// A USB modem by the name its maker gave it, which stays the same whichever socket it is plugged into;
// empty when none is plugged in.
std::string FirstModemById()
{
    const std::string Folder = "/dev/serial/by-id/";
    std::vector<std::string> Names;
    if (DIR* Listing = opendir(Folder.c_str())) {
        while (const dirent* Entry = readdir(Listing)) {
            if (Entry->d_name[0] != '.')
                Names.emplace_back(Entry->d_name);
        }
        closedir(Listing);
    }
    if (Names.empty())
        return {};
    return Folder + *std::min_element(Names.begin(), Names.end());
}

enum class TFailure
{
    None,
    Busy,
    Missing,
    Denied,
    NotATty,
    Other,
};

struct TOpened
{
    int Fd = -1;
    TFailure Failure = TFailure::None;
    dev_t Device = 0;
};

TFailure FailureOf(int Error)
{
    switch (Error) {
    case EBUSY:
    case EWOULDBLOCK:
        return TFailure::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return TFailure::Missing;
    case EACCES:
    case EPERM:
        return TFailure::Denied;
    case ENOTTY:
        return TFailure::NotATty;
    default:
        return TFailure::Other;
    }
}

// Opens the port without waiting for a carrier, and takes it as modem programs do, with an advisory
// lock and the tty's exclusive mode; then sets it raw. TCSANOW: a flush here would drop the answer
// to a command sent by whoever had the port before.
TOpened OpenPort(const std::string& Path, speed_t Speed)
{
    TOpened Result;
    if (Path.empty()) {
        Result.Failure = TFailure::Missing;
        return Result;
    }
    const int Fd = open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Result.Failure = FailureOf(errno);
        return Result;
    }
    termios Settings{};
    struct stat Info
    {
    };
    if (flock(Fd, LOCK_EX | LOCK_NB) != 0 || fstat(Fd, &Info) != 0 || tcgetattr(Fd, &Settings) != 0) {
        Result.Failure = FailureOf(errno);
        close(Fd);
        return Result;
    }
    // Refused only where the device is no tty, which tcgetattr has already found.
    (void)ioctl(Fd, TIOCEXCL);
    cfmakeraw(&Settings);
    Settings.c_cflag |= CLOCAL | CREAD;
    Settings.c_cc[VMIN] = 1;
    Settings.c_cc[VTIME] = 0;
    cfsetispeed(&Settings, Speed);
    cfsetospeed(&Settings, Speed);
    if (tcsetattr(Fd, TCSANOW, &Settings) != 0) {
        Result.Failure = FailureOf(errno);
        close(Fd);
        return Result;
    }
    Result.Fd = Fd;
    Result.Device = Info.st_rdev;
    return Result;
}

// The texts the user reads, as the program shows its own: each line ends in two blanks.
std::string FailureText(TFailure Failure, const std::string& Path)
{
    const std::string Name = "「" + Path + "」";
    switch (Failure) {
    case TFailure::Missing:
        return Path.empty() ? "モデムが見つかりません  \r\nモデムの接続と電源を確かめてください  "
                            : Name + "が見つかりません  \r\nモデムの接続と電源を確かめてください  ";
    case TFailure::Denied:
        return Name + "を開く権限がありません  \r\nこのユーザーを dialout グループに追加し、ログインし直してください  ";
    case TFailure::Busy:
        return Name + "は別のアプリケーションで使用されています  \r\nそのアプリケーションが終わると接続します  ";
    case TFailure::NotATty:
        return Name + "はモデムではありません  \r\nVxComm3.ini の Device= を確かめてください  ";
    default:
        return Name + "を開けません  \r\nモデムの接続と電源を確かめてください  ";
    }
}

std::string LostText(const std::string& Path)
{
    return "「" + Path + "」との接続が切れました  \r\nモデムがつながると自動的に再接続します  ";
}

std::string BackText(const std::string& Path)
{
    return "「" + Path + "」の回線が復旧しました  ";
}

const std::string NoAnswerText = "モデムが応答しません  \r\nモデムの電源と通信速度を確かめてください  ";
const std::string NoCallerIdText =
    "モデムが着信番号表示のコマンドを受け付けません  \r\nナンバーディスプレイ対応のモデムかどうか確かめてください  ";

class TModemLine final : public TLine
{
public:
    ~TModemLine() override { Close(); }

    [[nodiscard]] std::int32_t Open(const TLineRequest& Request) override;
    void Close() override;
    void Dial(std::int32_t Line, const std::string& Number) override;

private:
    enum class TStep
    {
        Closed,    // no port: opened again at the deadline
        Resetting, // ATZ sent
        CallerId,  // one of the caller-ID commands sent
        Waiting,   // the modem did not answer as it should: the dialogue starts again at the deadline
        Ready,     // reading calls
        Dialling,  // ATDT sent
        HangingUp, // ATH sent
    };

    [[nodiscard]] std::string CurrentPath() const { return FById ? FirstModemById() : FDevice; }
    void Run();
    void Adopt(const TOpened& Opened, const std::string& Path);
    bool ReadAvailable(bool HungUp);
    void Handle(const std::vector<vxcomm::TModemEvent>& Events);
    void Answered(bool Ok);
    void TimeOut();
    void StartDialogue();
    void TryCallerId(std::size_t Index);
    void GoReady();
    void TryDial();
    void Reopen();
    void LoseLine();
    void Send(const std::string& Command, TStep Next, std::int64_t WaitMs);
    [[nodiscard]] bool NodeReplaced() const;

    // Set at the open, read by the thread.
    std::mutex FOpenLock;
    std::thread FThread;
    TWakePipe FWake;
    std::atomic<bool> FStopping = false;
    std::string FDevice;
    bool FById = false;
    speed_t FSpeed = B9600;
    vxcomm::TLineHost FHost;
    std::string FFirstFault;

    std::mutex FDialLock;
    std::deque<std::string> FDials;

    // The thread's own.
    int FFd = -1;
    std::string FPath;
    dev_t FNode = 0;
    vxcomm::TModemReports FReports;
    TStep FStep = TStep::Closed;
    int FResets = 0;
    std::size_t FCallerId = 0;
    std::optional<std::int64_t> FDeadline;
    bool FLost = false;
};

std::int32_t TModemLine::Open(const TLineRequest& Request)
{
    std::lock_guard Guard(FOpenLock);
    if (FThread.joinable())
        return ResultPortBusy;
    if (Request.Window == nullptr || Request.Window->Send == nullptr)
        return ResultLineFault;
    vxcomm::TLibrarySettings Settings;
    (void)Settings.Load(vxcomm::CommonDataFolder() + "Pelmar/VxComm3/VxComm3.ini");
    FDevice = Settings.Read("MODEM", "Device");
    FSpeed = SpeedOf(Settings.Read("MODEM", "Speed", "9600"));
    FById = false;
    if (FDevice.empty()) {
        FDevice = ComPortDevice(Request.Port);
        // A USB adapter or a modem of the system's own is found wherever it was plugged in.
        FById = FDevice.empty() && Request.Port == 0 && (Request.Kind == 2 || Request.Kind == 5);
        if (FDevice.empty() && !FById)
            return ResultLineFault;
    }
    const std::string Path = CurrentPath();
    const TOpened Opened = OpenPort(Path, FSpeed);
    // Held by another program: the program offers the settings at once, so that another port can be chosen.
    if (Opened.Failure == TFailure::Busy)
        return ResultPortBusy;
    if (!FWake.Open()) {
        if (Opened.Fd >= 0)
            close(Opened.Fd);
        return ResultLineFault;
    }
    // Anything else may heal (the modem plugged in, the user let into dialout): the line opens all the
    // same, tells the fault from its thread and keeps trying.
    FFirstFault = Opened.Fd < 0 ? FailureText(Opened.Failure, Path) : std::string();
    FReports.Reset();
    FLost = false;
    FDeadline.reset();
    if (Opened.Fd >= 0)
        Adopt(Opened, Path);
    FHost.Attach(Request.Window);
    FStopping = false;
    FThread = std::thread([this] { Run(); });
    return ResultOpen;
}

void TModemLine::Close()
{
    std::lock_guard Guard(FOpenLock);
    if (!FThread.joinable())
        return;
    FStopping = true;
    FWake.Wake();
    FThread.join();
    FWake.Close();
    std::lock_guard DialGuard(FDialLock);
    FDials.clear();
}

void TModemLine::Dial(std::int32_t /*Line*/, const std::string& Number)
{
    std::string Digits;
    std::copy_if(Number.begin(), Number.end(), std::back_inserter(Digits), [](char C) { return C >= '0' && C <= '9'; });
    if (Digits.empty() || !FWake.IsOpen())
        return;
    {
        std::lock_guard Guard(FDialLock);
        FDials.push_back(Digits);
    }
    FWake.Wake();
}

void TModemLine::Adopt(const TOpened& Opened, const std::string& Path)
{
    FFd = Opened.Fd;
    FNode = Opened.Device;
    FPath = Path;
}

void TModemLine::Run()
{
    if (FFd >= 0) {
        StartDialogue();
    } else {
        FHost.Fault(FFirstFault);
        FStep = TStep::Closed;
        FDeadline = NowMs() + RetryMs;
    }
    while (!FStopping) {
        int Timeout = NodeCheckMs;
        if (FDeadline)
            Timeout = static_cast<int>(std::clamp<std::int64_t>(*FDeadline - NowMs(), 0, NodeCheckMs));
        pollfd Waits[2] = {{FWake.ReadEnd(), POLLIN, 0}, {FFd, POLLIN, 0}};
        const int Ready = poll(Waits, FFd >= 0 ? 2 : 1, Timeout);
        if (Ready < 0 && errno != EINTR)
            break;
        if (Ready > 0 && Waits[0].revents != 0) {
            FWake.Drain();
            if (FStopping)
                break;
            TryDial();
        }
        if (Ready > 0 && FFd >= 0 && Waits[1].revents != 0) {
            const bool HungUp = (Waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
            if (!ReadAvailable(HungUp))
                LoseLine();
        }
        // A modem pulled out while nothing was being read may leave no hang-up behind, only its node gone.
        if (FFd >= 0 && NodeReplaced())
            LoseLine();
        if (FDeadline && NowMs() >= *FDeadline) {
            FDeadline.reset();
            TimeOut();
        }
    }
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
}

// Reads what the port holds; false once the port has hung up. What came before the hang-up is handled
// first: a call the modem reported is a call, however the line ends after it. A port that never runs
// dry is read in turns, so that a close is heard between them.
bool TModemLine::ReadAvailable(bool HungUp)
{
    char Chunk[1024];
    for (int Turn = 0; FFd >= 0 && Turn < 64; ++Turn) {
        const ssize_t Got = read(FFd, Chunk, sizeof(Chunk));
        if (Got > 0) {
            Handle(FReports.Feed(std::string_view(Chunk, static_cast<std::size_t>(Got)), NowMs()));
            continue;
        }
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0 && errno == EAGAIN)
            return !HungUp;
        return false;
    }
    return true;
}

void TModemLine::Handle(const std::vector<vxcomm::TModemEvent>& Events)
{
    for (const vxcomm::TModemEvent& Event : Events) {
        if (Event.Kind == vxcomm::TModemEvent::TKind::Call)
            FHost.Call(Event.Number);
        else
            Answered(Event.Kind == vxcomm::TModemEvent::TKind::Ok);
    }
}

void TModemLine::Answered(bool Ok)
{
    switch (FStep) {
    case TStep::Resetting:
        // A refused reset is tried again at the deadline, as one that went unanswered.
        if (Ok)
            TryCallerId(0);
        break;
    case TStep::CallerId:
        if (Ok)
            GoReady();
        else
            TryCallerId(FCallerId + 1);
        break;
    case TStep::Dialling:
        // The number is dialled, or cannot be: the modem lets the line go, and the handset the user
        // lifted keeps the call.
        Send("ATH", TStep::HangingUp, AnswerMs);
        break;
    case TStep::HangingUp:
        GoReady();
        break;
    default:
        // Answers nobody waits for (a command's echo of an earlier dialogue) change nothing.
        break;
    }
}

void TModemLine::TimeOut()
{
    switch (FStep) {
    case TStep::Closed:
        Reopen();
        break;
    case TStep::Resetting:
        if (++FResets < ResetTries) {
            Send("ATZ", TStep::Resetting, AnswerMs);
        } else {
            FHost.Fault(NoAnswerText);
            FStep = TStep::Waiting;
            FDeadline = NowMs() + DialogueRetryMs;
        }
        break;
    case TStep::CallerId:
        TryCallerId(FCallerId + 1);
        break;
    case TStep::Waiting:
        StartDialogue();
        break;
    case TStep::Dialling:
        Send("ATH", TStep::HangingUp, AnswerMs);
        break;
    case TStep::HangingUp:
        GoReady();
        break;
    case TStep::Ready:
        break;
    }
}

void TModemLine::StartDialogue()
{
    FResets = 0;
    Send("ATZ", TStep::Resetting, AnswerMs);
}

void TModemLine::TryCallerId(std::size_t Index)
{
    FCallerId = Index;
    if (Index < std::size(CallerIdCommands)) {
        Send(CallerIdCommands[Index], TStep::CallerId, AnswerMs);
        return;
    }
    FHost.Fault(NoCallerIdText);
    FStep = TStep::Waiting;
    FDeadline = NowMs() + DialogueRetryMs;
}

void TModemLine::GoReady()
{
    FStep = TStep::Ready;
    FDeadline.reset();
    FLost = false;
    FHost.Back(BackText(FPath));
    TryDial();
}

void TModemLine::TryDial()
{
    if (FStep != TStep::Ready || FFd < 0)
        return;
    std::string Digits;
    {
        std::lock_guard Guard(FDialLock);
        if (FDials.empty())
            return;
        Digits = FDials.front();
        FDials.pop_front();
    }
    // The ";" keeps the modem in command mode: it dials for the handset and does not wait for a carrier.
    Send("ATDT" + Digits + ";", TStep::Dialling, DialMs);
}

void TModemLine::Reopen()
{
    const std::string Path = CurrentPath();
    const TOpened Opened = OpenPort(Path, FSpeed);
    if (Opened.Fd >= 0) {
        Adopt(Opened, Path);
        FReports.Reset();
        StartDialogue();
        return;
    }
    // While the modem is out, its node is missing: that was told when the line was lost. Anything else
    // in the way of getting it back (the port taken meanwhile, a node without rights) is told too.
    if (!(FLost && Opened.Failure == TFailure::Missing))
        FHost.Fault(FailureText(Opened.Failure, Path));
    FStep = TStep::Closed;
    FDeadline = NowMs() + RetryMs;
}

void TModemLine::LoseLine()
{
    if (FFd < 0)
        return;
    close(FFd);
    FFd = -1;
    FLost = true;
    // A dial asked for before the fault is not made minutes later, when the modem is back.
    {
        std::lock_guard Guard(FDialLock);
        FDials.clear();
    }
    FHost.Fault(LostText(FPath));
    FStep = TStep::Closed;
    FDeadline = NowMs() + RetryMs;
}

void TModemLine::Send(const std::string& Command, TStep Next, std::int64_t WaitMs)
{
    FStep = Next;
    FDeadline = NowMs() + WaitMs;
    const std::string Line = Command + "\r";
    std::size_t Sent = 0;
    const std::int64_t GiveUp = NowMs() + AnswerMs;
    while (FFd >= 0 && Sent < Line.size()) {
        const ssize_t Done = write(FFd, Line.data() + Sent, Line.size() - Sent);
        if (Done > 0) {
            Sent += static_cast<std::size_t>(Done);
            continue;
        }
        if (Done < 0 && errno == EINTR)
            continue;
        // A port held back by flow control takes the rest a moment later; one that never does is
        // answered by the deadline like a modem that does not answer.
        if (Done < 0 && errno == EAGAIN && NowMs() < GiveUp) {
            pollfd Out{FFd, POLLOUT, 0};
            (void)poll(&Out, 1, 50);
            continue;
        }
        if (Done < 0 && errno != EAGAIN)
            LoseLine();
        return;
    }
}

bool TModemLine::NodeReplaced() const
{
    struct stat Info
    {
    };
    if (stat(FPath.c_str(), &Info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return Info.st_rdev != FNode;
}

} // namespace

std::unique_ptr<TLine> MakeModemLine()
{
    return std::make_unique<TModemLine>();
}
