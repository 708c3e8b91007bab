#pragma once

// The simulated adapter's side of the control socket (ControlSocket.h): one request read from a
// connection, turned into the host's notification or into the adapter's stored history, and answered.

#include "VxCommApi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace vxcomm {

// Copies Text into a fixed field, NUL-padded; a long text is cut at the field's width.
template <std::size_t N> void SetField(char (&Field)[N], const std::string& Text)
{
    std::memset(Field, 0, N);
    std::memcpy(Field, Text.data(), std::min(N, Text.size()));
}

// What the requests change and report: the adapter's stored history and the numbers dialled.
struct TControlState
{
    std::mutex Lock;
    std::vector<TDeviceHistoryEntry> History;
    std::vector<std::pair<std::int32_t, std::string>> Dialed;
};

// Hands the host a notification (a message and its code and text) and answers what the host answered.
using TNotifyHost = std::function<std::intptr_t(std::uint32_t Msg, std::int32_t Code, const std::string& Text)>;

inline bool ReadRequestLine(int Connection, std::string& Pending, std::string& Line)
{
    for (;;) {
        const auto End = Pending.find('\n');
        if (End != std::string::npos) {
            Line = Pending.substr(0, End);
            Pending.erase(0, End + 1);
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            return true;
        }
        char Chunk[4096];
        const ssize_t Got = recv(Connection, Chunk, sizeof(Chunk), 0);
        if (Got <= 0)
            return false;
        Pending.append(Chunk, static_cast<std::size_t>(Got));
        if (Pending.size() > (1u << 20))
            return false;
    }
}

inline void Reply(int Connection, const std::string& Text)
{
    std::size_t Sent = 0;
    while (Sent < Text.size()) {
        const ssize_t Done = send(Connection, Text.data() + Sent, Text.size() - Sent, MSG_NOSIGNAL);
        if (Done <= 0)
            return;
        Sent += static_cast<std::size_t>(Done);
    }
}

inline void Serve(int Connection, TControlState& State, const TNotifyHost& Notify)
{
    std::string Pending;
    std::string Request;
    if (!ReadRequestLine(Connection, Pending, Request))
        return;
    if (Request.rfind("CALL ", 0) == 0 || Request == "CALL") {
        // The host answers a call it could not keep on disk with a value other than 0.
        const bool Kept = Notify(VxCommMsgCall, 0, Request.size() > 5 ? Request.substr(5) : std::string()) == 0;
        Reply(Connection, Kept ? "OK\n" : "HELD\n");
    } else if (Request.rfind("ERROR ", 0) == 0) {
        const std::string Rest = Request.substr(6);
        const auto Space = Rest.find(' ');
        const std::string CodeText = Rest.substr(0, Space);
        char* End = nullptr;
        const long Code = std::strtol(CodeText.c_str(), &End, 10);
        // The whole text is the number (a NUL in it ends no number), and one the notification's 32 bits
        // carry: any other is refused, never handed on cut or wrapped.
        if (CodeText.empty() || End != CodeText.c_str() + CodeText.size() || Code < INT32_MIN || Code > INT32_MAX) {
            Reply(Connection, "ERR the error code is not a number\n");
            return;
        }
        Notify(VxCommMsgError, static_cast<std::int32_t>(Code),
               Space == std::string::npos ? std::string() : Rest.substr(Space + 1));
        Reply(Connection, "OK\n");
    } else if (Request == "HISTORY") {
        std::vector<TDeviceHistoryEntry> Entries;
        std::string Line;
        for (;;) {
            if (!ReadRequestLine(Connection, Pending, Line)) {
                Reply(Connection, "ERR the history ended without END\n");
                return;
            }
            if (Line == "END")
                break;
            const auto Comma1 = Line.find(',');
            const auto Comma2 = Comma1 == std::string::npos ? Comma1 : Line.find(',', Comma1 + 1);
            if (Comma2 == std::string::npos) {
                Reply(Connection, "ERR a history line is not number,date,time\n");
                return;
            }
            TDeviceHistoryEntry Entry{};
            SetField(Entry.Number, Line.substr(0, Comma1));
            SetField(Entry.Date, Line.substr(Comma1 + 1, Comma2 - Comma1 - 1));
            SetField(Entry.Time, Line.substr(Comma2 + 1));
            Entries.push_back(Entry);
        }
        {
            std::lock_guard Guard(State.Lock);
            State.History = std::move(Entries);
            Reply(Connection, "OK " + std::to_string(State.History.size()) + "\n");
        }
    } else if (Request == "DIALED") {
        std::string Answer;
        {
            std::lock_guard Guard(State.Lock);
            for (const auto& [Line, Number] : State.Dialed)
                Answer += std::to_string(Line) + " " + Number + "\n";
        }
        Reply(Connection, Answer + "END\n");
    } else {
        Reply(Connection, "ERR unknown request\n");
    }
}

} // namespace vxcomm
