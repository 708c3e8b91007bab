#pragma once

// A caller-ID modem for the tests, on a pair of ptys that socat joins: a thread of ours answers the
// AT commands on one end, the device library opens the other (LinePath()) as it would a modem's port.
// Ring shows a call as a modem does. PullOut ends socat, which hangs the library's end up and takes
// its node away as a USB modem pulled out does; PlugIn makes the pair again under the same names.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class TModemEmulator
{
public:
    struct TDialect
    {
        // The one caller-ID command the modem takes; it answers ERROR to the others.
        std::string CallerId = "AT+VCID=1";
        // Commands lost after each plug-in, as the first one after a port is set up may be.
        int Deaf = 0;
    };

    struct TCaller
    {
        std::string Number; // what follows "NMBR = ": digits or a reason letter
        std::string Name;   // no NAME line when empty
        std::string Date = "0412";
        std::string Time = "1015";
    };

    // Folder (ending in "/") takes the names of the two ends.
    TModemEmulator(const QString& Folder, TDialect Dialect)
        : FDialect(std::move(Dialect)), FModemEnd(Folder + QStringLiteral("modem-end")),
          FLineEnd(Folder + QStringLiteral("ttyModem"))
    {
        QDir().mkpath(Folder);
    }
    ~TModemEmulator() { PullOut(); }
    TModemEmulator(const TModemEmulator&) = delete;
    TModemEmulator& operator=(const TModemEmulator&) = delete;

    // Why the emulator cannot run here; empty when it can.
    static QString Missing()
    {
        return QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()
                   ? QStringLiteral("socat is not installed (scripts/bootstrap installs it)")
                   : QString();
    }

    [[nodiscard]] QString LinePath() const { return FLineEnd; }

    [[nodiscard]] bool PlugIn()
    {
        PullOut();
        FSocat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + FModemEnd,
                                               QStringLiteral("pty,raw,echo=0,link=") + FLineEnd});
        QElapsedTimer Clock;
        Clock.start();
        while (FSocat.waitForStarted(5000) && Clock.elapsed() < 5000 &&
               !(QFile::exists(FModemEnd) && QFile::exists(FLineEnd)))
            QThread::msleep(10);
        // Blocking: the thread reads only what poll says is there, and a write waits for room.
        FFd = ::open(QFile::encodeName(FModemEnd).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (FFd < 0 || ::pipe2(FStop, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        termios Settings{};
        ::tcgetattr(FFd, &Settings);
        ::cfmakeraw(&Settings);
        ::tcsetattr(FFd, TCSANOW, &Settings);
        FDeafLeft = FDialect.Deaf;
        FThread = std::thread([this] { Answer(); });
        return true;
    }

    void PullOut()
    {
        if (FSocat.state() != QProcess::NotRunning) {
            FSocat.terminate();
            if (!FSocat.waitForFinished(5000))
                FSocat.kill();
            FSocat.waitForFinished(5000);
        }
        if (FThread.joinable()) {
            [[maybe_unused]] const auto Written = ::write(FStop[1], "", 1);
            FThread.join();
        }
        for (int* Fd : {&FFd, &FStop[0], &FStop[1]}) {
            if (*Fd >= 0)
                ::close(*Fd);
            *Fd = -1;
        }
    }

    // Waits until the modem has heard Command at least Count times since it was made.
    [[nodiscard]] bool WaitForCommand(const std::string& Command, int Count = 1)
    {
        std::unique_lock Guard(FLock);
        return FHeard.wait_for(Guard, std::chrono::seconds(20),
                               [&] { return std::count(FCommands.begin(), FCommands.end(), Command) >= Count; });
    }

    [[nodiscard]] std::vector<std::string> Commands() const
    {
        std::lock_guard Guard(FLock);
        return FCommands;
    }

    // Rings Rings times, the caller's block after each RING, as modems repeat it for every ring.
    void Ring(const TCaller& Caller, int Rings = 3)
    {
        std::string Block = "\r\nDATE = " + Caller.Date + "\r\nTIME = " + Caller.Time + "\r\nNMBR = " + Caller.Number;
        Block += Caller.Name.empty() ? "\r\n" : "\r\nNAME = " + Caller.Name + "\r\n";
        for (int Ring = 0; Ring < Rings; ++Ring) {
            Write("\r\nRING\r\n" + Block);
            QThread::msleep(50);
        }
    }

private:
    void Write(const std::string& Bytes)
    {
        std::lock_guard Guard(FWriteLock);
        for (std::size_t Sent = 0; FFd >= 0 && Sent < Bytes.size();) {
            const ssize_t Done = ::write(FFd, Bytes.data() + Sent, Bytes.size() - Sent);
            if (Done < 0 && errno != EINTR)
                return;
            Sent += static_cast<std::size_t>(std::max<ssize_t>(Done, 0));
        }
    }

    // Each command answered as a modem with echo on answers it: the command back, then the result.
    void Answer()
    {
        std::string Line;
        for (;;) {
            pollfd Waits[2] = {{FStop[0], POLLIN, 0}, {FFd, POLLIN, 0}};
            if ((::poll(Waits, 2, -1) < 0 && errno != EINTR) || Waits[0].revents != 0)
                return;
            char Chunk[256];
            const ssize_t Got = ::read(FFd, Chunk, sizeof(Chunk));
            if (Got == 0 || (Got < 0 && errno != EINTR))
                return; // pulled out
            for (ssize_t I = 0; I < Got; ++I) {
                if (Chunk[I] != '\r' && Chunk[I] != '\n') {
                    Line += Chunk[I];
                    continue;
                }
                const std::string Command = std::exchange(Line, std::string());
                if (Command.empty())
                    continue;
                if (FDeafLeft > 0) {
                    --FDeafLeft;
                    continue;
                }
                const bool Ok = Command == "ATZ" || Command == "ATH" || Command == FDialect.CallerId ||
                                (Command.rfind("ATDT", 0) == 0 && Command.back() == ';');
                Write(Command + "\r\r\n" + (Ok ? "OK" : "ERROR") + "\r\n");
                {
                    std::lock_guard Guard(FLock);
                    FCommands.push_back(Command);
                }
                FHeard.notify_all();
            }
        }
    }

    TDialect FDialect;
    QString FModemEnd;
    QString FLineEnd;
    QProcess FSocat;
    std::thread FThread;
    int FFd = -1;
    int FStop[2] = {-1, -1};
    int FDeafLeft = 0;
    std::mutex FWriteLock;
    mutable std::mutex FLock;
    std::condition_variable FHeard;
    std::vector<std::string> FCommands;
};
