#pragma once

// What a caller-ID modem or number-display adapter says on its port, taken apart: the answers to our
// commands and one caller's number per call. The bytes come in whatever pieces the port hands out;
// nothing here reads or writes the port.
//
// A call shows as lines between RINGs: "DATE = MMDD", "TIME = HHMM", "NMBR = <digits>" (or a reason
// letter instead of the digits) and maybe "NAME = ...". Many modems repeat the block after every RING
// of the same call, and adapters of this country send it before the first RING.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxcomm {

struct TModemEvent
{
    enum class TKind
    {
        Ok,    // the modem took the command
        Error, // the modem refused it, or the dial ended without a line
        Call,  // a caller's number: digits, or one reason letter
    };
    TKind Kind;
    std::string Number;

    bool operator==(const TModemEvent&) const = default;
};

class TModemReports
{
public:
    // A line longer than this is no line of a modem's: it is dropped whole, and never held.
    static constexpr std::size_t MostLineBytes = 256;
    // Rings come every three seconds while a call rings; a silence longer than two of them ends the
    // call, so that the same caller ringing again is a call of its own.
    static constexpr std::int64_t RingGapMs = 7000;

    // Bytes as they came, at NowMs (any steady clock in milliseconds).
    [[nodiscard]] std::vector<TModemEvent> Feed(std::string_view Bytes, std::int64_t NowMs);
    // The port was opened anew: what came before belongs to no call that follows.
    void Reset();
    // What is held of a line not yet ended; never more than MostLineBytes.
    [[nodiscard]] std::size_t BufferedBytes() const { return FLine.size(); }

private:
    void TakeLine(std::int64_t NowMs, std::vector<TModemEvent>& Events);
    void TakeField(const std::string& Key, const std::string& Value, std::int64_t NowMs,
                   std::vector<TModemEvent>& Events);
    void NoteCallLine(std::int64_t NowMs);

    std::string FLine;
    bool FOverlong = false;
    // The block since the last RING.
    std::string FDate;
    std::string FTime;
    // The call last reported while the rings go on: its number and the block's date and time.
    struct TReported
    {
        std::string Number;
        std::string Date;
        std::string Time;
    };
    std::optional<TReported> FReported;
    std::optional<std::int64_t> FLastCallLine;
};

} // namespace vxcomm
