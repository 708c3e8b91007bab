/*
 * Reads the caller's and the dialled number out of SIP header values, and checks the equipment's
 * address, working on plain strings only. Entries splits a header into its comma-separated
 * entries, SplitNameAddr takes each apart into display name and URI, and UriUser pulls out the
 * percent-decoded user part of a sip:, sips: or tel: URI. SipCallerNumber first looks for a
 * Privacy request or an anonymous name in either header, then passes each entry's user part to
 * NationalNumber and cuts the first one that gives digits. ParseSipHost stands apart: it takes
 * only a dotted four-octet IPv4 address with an optional port.
 */
#include "SipCaller.h"

#include "CallerNumber.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vxcomm {

namespace {

std::string Lower(std::string_view Text)
{
    std::string Out(Text);
    // Through unsigned char, so a byte above 127 does not reach tolower as a negative value.
    std::transform(Out.begin(), Out.end(), Out.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Out;
}

std::string_view Trim(std::string_view Text)
{
    const auto First = Text.find_first_not_of(" \t\r\n");
    if (First == std::string_view::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t\r\n") - First + 1);
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    // Only Text's head is lowered; Prefix must already be lower case.
    return Text.size() >= Prefix.size() && Lower(Text.substr(0, Prefix.size())) == Prefix;
}

bool AllDigits(std::string_view Text)
{
    // An empty text is not all digits, so an empty port or octet fails.
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isdigit(C); });
}

// The entries of a header that may list several (P-Asserted-Identity carries a sip: and a tel: one):
// split at commas outside quotes and angle brackets.
std::vector<std::string_view> Entries(std::string_view Value)
{
    std::vector<std::string_view> Out;
    bool Quoted = false;
    int Angle = 0;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Value.size(); ++I) {
        const char C = Value[I];
        // Inside quotes a backslash skips the next character, so an escaped quote does not end the
        // quoted text.
        if (Quoted && C == '\\')
            ++I;
        else if (C == '"')
            Quoted = !Quoted;
        else if (!Quoted && C == '<')
            ++Angle;
        else if (!Quoted && C == '>' && Angle > 0)
            --Angle;
        else if (!Quoted && Angle == 0 && C == ',') {
            // Only commas outside quotes and angle brackets split: "\"A, B\" <sip:1@h>, <tel:2>"
            // gives two entries.
            Out.push_back(Trim(Value.substr(Start, I - Start)));
            Start = I + 1;
        }
    }
    // The rest is always pushed, so an empty value gives one empty entry and a trailing comma an
    // empty last one.
    Out.push_back(Trim(Value.substr(std::min(Start, Value.size()))));
    return Out;
}

struct TNameAddr
{
    std::string Display;
    std::string_view Uri;
};

// One entry's display name (unquoted) and its URI: the text in angle brackets, else the bare URI.
TNameAddr SplitNameAddr(std::string_view Entry)
{
    TNameAddr Out;
    std::size_t At = 0;
    if (!Entry.empty() && Entry.front() == '"') {
        // Copies the display name up to the closing quote, dropping backslash escapes; At ends
        // just past that quote, or past the end when it is unclosed, hence the min below.
        for (At = 1; At < Entry.size() && Entry[At] != '"'; ++At) {
            if (Entry[At] == '\\' && At + 1 < Entry.size())
                ++At;
            Out.Display += Entry[At];
        }
        ++At;
    }
    // The search starts after the quoted name, so a '<' inside it is not taken for the URI's.
    const std::size_t Open = Entry.find('<', std::min(At, Entry.size()));
    if (Open == std::string_view::npos) {
        Out.Uri = Trim(Entry.substr(std::min(At, Entry.size())));
        return Out;
    }
    // Without a quoted name, the text before '<' is the display name.
    if (Out.Display.empty())
        Out.Display = std::string(Trim(Entry.substr(At, Open - At)));
    const std::size_t Close = Entry.find('>', Open);
    // A missing '>' runs the URI to the end of the entry.
    Out.Uri = Entry.substr(Open + 1, (Close == std::string_view::npos ? Entry.size() : Close) - Open - 1);
    return Out;
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view Text)
{
    std::string Out;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // Only a '%' followed by two hex digits is decoded; "%zz" or a '%' near the end stays as
        // it is.
        if (Text[I] == '%' && I + 2 < Text.size() && HexValue(Text[I + 1]) >= 0 && HexValue(Text[I + 2]) >= 0) {
            Out += char(HexValue(Text[I + 1]) * 16 + HexValue(Text[I + 2]));
            I += 2;
        } else {
            Out += Text[I];
        }
    }
    return Out;
}

std::string UriUser(std::string_view Uri)
{
    std::string_view Rest;
    // A tel: user is all after the scheme; a sip: or sips: one lies between the colon and '@', and
    // without an '@' there is none.
    if (StartsWithNoCase(Uri, "tel:")) {
        Rest = Uri.substr(4);
    } else if (StartsWithNoCase(Uri, "sip:") || StartsWithNoCase(Uri, "sips:")) {
        Rest = Uri.substr(Uri.find(':') + 1);
        const std::size_t At = Rest.find('@');
        if (At == std::string_view::npos)
            return {};
        Rest = Rest.substr(0, At);
        // "user:password@host": the password is nobody's number.
        Rest = Rest.substr(0, Rest.find(':'));
    } else {
        return {};
    }
    // Parameters are cut at ';' before decoding, so an escaped ";" stays in the user:
    // "03%2D1234;x" gives "03-1234".
    return PercentDecoded(Rest.substr(0, Rest.find(';')));
}

bool SaysAnonymous(std::string_view HeaderValue)
{
    for (const std::string_view Entry : Entries(HeaderValue)) {
        const TNameAddr Named = SplitNameAddr(Entry);
        if (Lower(Trim(Named.Display)) == "anonymous" || Lower(UriUser(Named.Uri)) == "anonymous")
            return true;
    }
    return false;
}

// Privacy asks the callee not to be shown who calls: by the identity ("id") or by every header that
// names the caller ("user", "header").
bool AsksPrivacy(std::string_view Privacy)
{
    std::size_t Start = 0;
    // Tokens are split at ';' or ','; the <= still reads the last token after a trailing
    // separator. "none" is no request, "header;id" is one.
    while (Start <= Privacy.size()) {
        std::size_t End = Privacy.find_first_of(";,", Start);
        if (End == std::string_view::npos)
            End = Privacy.size();
        const std::string Token = Lower(Trim(Privacy.substr(Start, End - Start)));
        if (Token == "id" || Token == "user" || Token == "header")
            return true;
        Start = End + 1;
    }
    return false;
}

} // namespace

std::string SipUserPart(std::string_view HeaderValue)
{
    for (const std::string_view Entry : Entries(HeaderValue)) {
        std::string User = UriUser(SplitNameAddr(Entry).Uri);
        if (!User.empty())
            return User;
    }
    return {};
}

std::string NationalNumber(std::string_view User)
{
    std::string Kept;
    for (const char C : User)
        if (C != '-' && C != '.' && C != '(' && C != ')' && C != ' ')
            Kept += C;
    const bool Plus = !Kept.empty() && Kept.front() == '+';
    const std::string Digits = Plus ? Kept.substr(1) : Kept;
    if (!AllDigits(Digits))
        return {};
    // "81" is read as Japan's code after '+', or bare when there are at least 11 digits:
    // "81312345678" gives "0312345678", while "8112345" stays as dialled.
    const bool Japan = Digits.rfind("81", 0) == 0 && (Plus || Digits.size() >= 11);
    if (Japan) {
        const std::string National = Digits.substr(2);
        if (National.empty())
            return {};
        // "+81 (0)3 ..." writes the trunk prefix itself.
        return National.front() == '0' ? National : "0" + National;
    }
    // Any other '+' number gets "010" in front; a bare national number such as "0312345678" comes
    // back unchanged.
    return Plus ? "010" + Digits : Digits;
}

std::string SipCallerNumber(std::string_view AssertedIdentity, std::string_view From, std::string_view Privacy)
{
    // Privacy and anonymity are checked before any number is read, so such a caller is "P" even
    // when a number is present.
    if (AsksPrivacy(Privacy) || SaysAnonymous(AssertedIdentity) || SaysAnonymous(From))
        return "P";
    // The equipment's assertion first (it may list a sip: name before the tel: number); the From,
    // which the caller writes, where it asserts no number.
    for (const std::string_view Header : {AssertedIdentity, From}) {
        for (const std::string_view Entry : Entries(Header)) {
            const std::string Number = NationalNumber(UriUser(SplitNameAddr(Entry).Uri));
            if (!Number.empty())
                return CutToNumberField(Number);
        }
    }
    // "unavailable", "unknown", a name: the call rang all the same, and the program shows it.
    return "O";
}

std::optional<TSipHost> ParseSipHost(std::string_view Host)
{
    Host = Trim(Host);
    TSipHost Out;
    const std::size_t Colon = Host.find(':');
    if (Colon != std::string_view::npos) {
        const std::string_view Port = Host.substr(Colon + 1);
        // At most five digits before stol, so it cannot overflow, and the value must lie in 1 to
        // 65535.
        if (!AllDigits(Port) || Port.size() > 5)
            return std::nullopt;
        const long Value = std::stol(std::string(Port));
        if (Value < 1 || Value > 65535)
            return std::nullopt;
        Out.Port = static_cast<std::uint16_t>(Value);
        Host = Host.substr(0, Colon);
    }
    int Octets = 0;
    // After the last octet End is the size and Start passes it, ending the loop. "1.2.3" fails the
    // count below, "1.2.3.4.5" fails at the fifth octet, and "1..2.3" or a trailing '.' leaves an
    // empty octet that fails AllDigits.
    for (std::size_t Start = 0; Start <= Host.size(); ++Octets) {
        const std::size_t End = std::min(Host.find('.', Start), Host.size());
        const std::string_view Octet = Host.substr(Start, End - Start);
        // The length check comes before stoi, so it never sees more than three digits.
        if (Octets == 4 || !AllDigits(Octet) || Octet.size() > 3 || std::stoi(std::string(Octet)) > 255)
            return std::nullopt;
        // Written without leading zeros: "010" is ten here, and octal nowhere.
        Out.Address += (Octets > 0 ? "." : "") + std::to_string(std::stoi(std::string(Octet)));
        Start = End + 1;
    }
    if (Octets != 4)
        return std::nullopt;
    // Port stays 5060 when no port was given.
    return Out;
}

} // namespace vxcomm
