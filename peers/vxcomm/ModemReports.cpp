#include "ModemReports.h"

#include "CallerNumber.h"

#include <algorithm>

namespace vxcomm {

namespace {

std::string_view TrimBlanks(std::string_view Text)
{
    const auto First = Text.find_first_not_of(" \t");
    if (First == std::string_view::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

std::string UpperAscii(std::string_view Text)
{
    std::string Upper(Text);
    std::transform(Upper.begin(), Upper.end(), Upper.begin(),
                   [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; });
    return Upper;
}

// The final answers that end a command other than with OK. A voice dial ends in OK when the modem has
// dialled; without a line it answers one of the others.
bool IsRefusal(const std::string& Line)
{
    return Line == "ERROR" || Line == "NO CARRIER" || Line == "BUSY" || Line == "NO DIALTONE" ||
           Line == "NO DIAL TONE" || Line == "NO ANSWER";
}

// A value only digits and the separators a modem or an exchange writes into a number ("03-1234-5678",
// "(03) 1234 5678") stands for its digits. Anything else is no number we can trust: a letter that names
// no reason, a digit garbled into another byte on the line. The call did ring, so it is reported as
// one whose number is not available ("O") and shows in the history, rather than lost or shown as
// somebody else's number that the directory would then name.
std::string CallerNumberOfValue(std::string_view Value)
{
    const std::string Text(TrimBlanks(Value));
    if (IsReasonLetter(Text))
        return Text;
    std::string Digits;
    for (const char C : Text) {
        if (C >= '0' && C <= '9')
            Digits += C;
        else if (C != ' ' && C != '\t' && C != '-' && C != '(' && C != ')' && C != '.')
            return "O";
    }
    return Digits.empty() ? std::string("O") : CutToNumberField(Digits);
}

// Two fields of the same call agree unless both were sent and differ: some modems send the date and
// time with the first block only and repeat just the number after the following RINGs.
bool Agree(const std::string& Left, const std::string& Right)
{
    return Left.empty() || Right.empty() || Left == Right;
}

} // namespace

std::vector<TModemEvent> TModemReports::Feed(std::string_view Bytes, std::int64_t NowMs)
{
    std::vector<TModemEvent> Events;
    for (const char C : Bytes) {
        if (C == '\0') {
            // Some adapters pad their lines with NULs; they are no part of any line.
            continue;
        }
        if (C == '\r' || C == '\n') {
            if (!FOverlong)
                TakeLine(NowMs, Events);
            FOverlong = false;
            FLine.clear();
            continue;
        }
        if (FOverlong)
            continue;
        if (FLine.size() == MostLineBytes) {
            FOverlong = true;
            FLine.clear();
            continue;
        }
        FLine += C;
    }
    return Events;
}

void TModemReports::Reset()
{
    FLine.clear();
    FOverlong = false;
    FDate.clear();
    FTime.clear();
    FReported.reset();
    FLastCallLine.reset();
}

void TModemReports::TakeLine(std::int64_t NowMs, std::vector<TModemEvent>& Events)
{
    const std::string_view Line = TrimBlanks(FLine);
    if (Line.empty())
        return;
    const std::string Upper = UpperAscii(Line);
    if (Upper == "OK") {
        Events.push_back({TModemEvent::TKind::Ok, {}});
        return;
    }
    if (IsRefusal(Upper)) {
        Events.push_back({TModemEvent::TKind::Error, {}});
        return;
    }
    if (Upper == "RING" || Upper.rfind("RING ", 0) == 0) {
        NoteCallLine(NowMs);
        FDate.clear();
        FTime.clear();
        return;
    }
    // Our own commands come back as echo ("AT+VCID=1"); their names are none of the fields below.
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos)
        return;
    TakeField(UpperAscii(TrimBlanks(Line.substr(0, Equals))), std::string(TrimBlanks(Line.substr(Equals + 1))), NowMs,
              Events);
}

void TModemReports::TakeField(const std::string& Key, const std::string& Value, std::int64_t NowMs,
                              std::vector<TModemEvent>& Events)
{
    if (Key != "DATE" && Key != "TIME" && Key != "NMBR" && Key != "NAME")
        return;
    NoteCallLine(NowMs);
    if (Key == "DATE") {
        FDate = Value;
    } else if (Key == "TIME") {
        FTime = Value;
    } else if (Key == "NMBR") {
        const std::string Number = CallerNumberOfValue(Value);
        if (FReported && FReported->Number == Number && Agree(FReported->Date, FDate) && Agree(FReported->Time, FTime))
            return;
        FReported = TReported{Number, FDate, FTime};
        Events.push_back({TModemEvent::TKind::Call, Number});
    }
    // The name goes nowhere: the device interface hands the program the number alone, and the
    // program names the caller from its own directory.
}

void TModemReports::NoteCallLine(std::int64_t NowMs)
{
    if (FLastCallLine && NowMs - *FLastCallLine > RingGapMs)
        FReported.reset();
    FLastCallLine = NowMs;
}

} // namespace vxcomm
