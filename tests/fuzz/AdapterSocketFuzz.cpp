// The simulated adapter's control socket of any bytes, served over a socket pair, with what the
// program reads of each notification. One request gets one answer line: a call hands the host the
// number as written and says whether the host kept it; an error its code, exactly as written or not
// at all; a history is stored entry by entry, each field the line's own (cut to its width), and its
// count answered. The program reads a call's number up to its NUL, whole, and keeps it within its
// columns.

#include "FuzzSupport.h"
#include "main/common/CallerRec.h"
#include "peers/vxcomm/ControlServe.h"
#include "platform/text/Cp932.h"

#include <sys/socket.h>
#include <unistd.h>

// The program's reading of a notification (main/pipeline/CallPipeline.h, which keeps its own copy of
// the record's declaration).
[[nodiscard]] QString NotifyText(const TDeviceNotify* Notify);
void FillReceivedNumber(const QString& Number, TCallerRecord& Record);

namespace {

struct TNotified
{
    std::uint32_t Msg;
    std::int32_t Code;
    std::string Text;
};

std::string Lines(const std::string& Stream, std::vector<std::string>& Out)
{
    std::string Rest = Stream;
    for (auto End = Rest.find('\n'); End != std::string::npos; End = Rest.find('\n')) {
        std::string Line = Rest.substr(0, End);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        Out.push_back(Line);
        Rest.erase(0, End + 1);
    }
    return Rest;
}

std::optional<long long> WholeNumber(const std::string& Text)
{
    char* End = nullptr;
    const long long Value = std::strtoll(Text.c_str(), &End, 10);
    if (Text.empty() || End != Text.c_str() + Text.size())
        return std::nullopt;
    return Value;
}

void CheckProgramReads(const std::string& Number)
{
    const TDeviceNotify Record{0, static_cast<std::int32_t>(Number.size()), Number.c_str()};
    const QString Text = NotifyText(&Record);
    VX_FUZZ_CHECK_EQ(Text, Cp932DecodeLenient(QByteArray(Number.c_str())));
    TCallerRecord Caller;
    FillReceivedNumber(Text, Caller);
    VX_FUZZ_CHECK(Cp932Width(Caller.Tel[0]) <= TCallerRecord::TelWidth &&
                  Cp932Width(Caller.SchTel[0]) <= TCallerRecord::SchTelWidth);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string Stream(reinterpret_cast<const char*>(Data), Size);
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
        return 0;
    int Buffer = 1 << 20;
    setsockopt(Pair[0], SOL_SOCKET, SO_SNDBUF, &Buffer, sizeof Buffer);
    setsockopt(Pair[1], SOL_SOCKET, SO_RCVBUF, &Buffer, sizeof Buffer);
    const bool Written = write(Pair[0], Stream.data(), Stream.size()) == ssize_t(Stream.size());
    shutdown(Pair[0], SHUT_WR);
    vxcomm::TControlState State;
    State.Dialed = {{1, "0312345678"}, {2, "117"}};
    std::vector<TNotified> Notified;
    const std::intptr_t HostAnswer = Size % 3 == 0 ? 1 : 0;
    vxcomm::Serve(Pair[1], State, [&](std::uint32_t Msg, std::int32_t Code, const std::string& Text) {
        Notified.push_back({Msg, Code, Text});
        return HostAnswer;
    });
    close(Pair[1]);
    std::string Answer;
    char Chunk[4096];
    for (ssize_t Got; (Got = read(Pair[0], Chunk, sizeof Chunk)) > 0;)
        Answer.append(Chunk, static_cast<std::size_t>(Got));
    close(Pair[0]);
    if (!Written)
        return 0;

    std::vector<std::string> Requests;
    Lines(Stream, Requests);
    std::vector<std::string> Answers;
    VX_FUZZ_CHECK(Lines(Answer, Answers).empty());
    if (Requests.empty()) {
        VX_FUZZ_CHECK(Answer.empty() && Notified.empty());
        return 0;
    }
    const std::string& Request = Requests[0];
    if (Request.rfind("CALL", 0) == 0 && (Request.size() == 4 || Request[4] == ' ')) {
        VX_FUZZ_CHECK(Notified.size() == 1 && Notified[0].Msg == VxCommMsgCall);
        VX_FUZZ_CHECK(Notified[0].Text == (Request.size() > 5 ? Request.substr(5) : std::string()));
        VX_FUZZ_CHECK(Answer == (HostAnswer == 0 ? "OK\n" : "HELD\n"));
        CheckProgramReads(Notified[0].Text);
    } else if (Request.rfind("ERROR ", 0) == 0) {
        VX_FUZZ_CHECK(Answers.size() == 1 && Notified.size() <= 1);
        if (Notified.empty())
            VX_FUZZ_CHECK(Answer.rfind("ERR ", 0) == 0);
        else
            VX_FUZZ_CHECK(Answer == "OK\n" &&
                          WholeNumber(Request.substr(6, Request.find(' ', 6) - 6)) == Notified[0].Code);
    } else if (Request == "HISTORY") {
        VX_FUZZ_CHECK(Notified.empty() && Answers.size() == 1);
        if (Answer.rfind("OK ", 0) != 0)
            return 0;
        VX_FUZZ_CHECK(Answer == "OK " + std::to_string(State.History.size()) + "\n");
        for (std::size_t I = 0; I < State.History.size(); ++I) {
            const std::string& Line = Requests[I + 1];
            const TDeviceHistoryEntry& Entry = State.History[I];
            const std::string Number(Entry.Number, strnlen(Entry.Number, sizeof Entry.Number));
            VX_FUZZ_CHECK(Line.compare(0, Number.size(), Number) == 0);
        }
        VX_FUZZ_CHECK(Requests.size() > State.History.size() + 1 && Requests[State.History.size() + 1] == "END");
    } else if (Request == "DIALED") {
        VX_FUZZ_CHECK(Answer == "1 0312345678\n2 117\nEND\n");
    } else {
        VX_FUZZ_CHECK(Answer == "ERR unknown request\n" && Notified.empty());
    }
    return 0;
}
