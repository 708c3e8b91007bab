#pragma once

// What the SIP line reads of an INVITE and of its own settings, as plain text: the caller's number in
// the form the program takes it (CallerNumber.h), the number a call was dialled to, and the
// equipment's address. No SIP stack here, so that the rules are tried on their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxcomm {

// The user part of one header value ("name" <sip:user;params@host>;tag=..., sip:user@host,
// <tel:+81-3-...;params>): percent escapes decoded, user parameters dropped. The first entry of a
// comma-separated list that has one; empty when none has.
[[nodiscard]] std::string SipUserPart(std::string_view HeaderValue);

// A dialled or calling number as a Japanese line shows it: visual separators dropped, the country's
// own international form ("+81 3...", "813...") back to the national "03...", any other country
// behind the international prefix ("+1 212..." -> "0101212..."). Empty when what is left is not
// all digits.
[[nodiscard]] std::string NationalNumber(std::string_view User);

// The number to report for an INVITE: the asserted identity's user part where there is one, else
// the From's; "P" for a caller who withholds the number (either header anonymous, or Privacy asking
// for it), "O" where the equipment cannot tell it ("unavailable", "unknown", nothing readable). Always
// digits that fit the number field, or one reason letter.
[[nodiscard]] std::string SipCallerNumber(std::string_view AssertedIdentity, std::string_view From,
                                          std::string_view Privacy = {});

// "a.b.c.d" or "a.b.c.d:port" as the settings hold the equipment's address; SIP's own port when
// none is given. Nothing for anything else.
struct TSipHost
{
    std::string Address;
    std::uint16_t Port = 5060;
};
[[nodiscard]] std::optional<TSipHost> ParseSipHost(std::string_view Host);

} // namespace vxcomm
