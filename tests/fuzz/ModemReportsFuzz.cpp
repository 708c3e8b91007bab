// A caller-ID modem's bytes of any kind, in pieces of any size. The reports are the same whatever
// the pieces, the reader never holds more than one line's worth, and every call it reports carries
// what the device interface may hand the program: digits within the number field, or one reason
// letter.

#include "FuzzSupport.h"
#include "peers/vxcomm/CallerNumber.h"
#include "peers/vxcomm/ModemReports.h"

#include <string_view>
#include <vector>

namespace {

using vxcomm::TModemEvent;
using vxcomm::TModemReports;

bool IsDeliverable(const std::string& Number)
{
    if (vxcomm::IsReasonLetter(Number))
        return true;
    return !Number.empty() && Number.size() <= vxcomm::NumberField &&
           Number.find_first_not_of("0123456789") == std::string::npos;
}

// Feeds Stream in pieces whose sizes the stream's own bytes choose (1 .. 31, from Seed on).
std::vector<TModemEvent> FeedInPieces(std::string_view Stream, std::size_t Seed)
{
    TModemReports Reports;
    std::vector<TModemEvent> Events;
    std::size_t At = 0;
    for (std::size_t Step = Seed; At < Stream.size(); ++Step) {
        const std::size_t Size = static_cast<unsigned char>(Stream[Step % Stream.size()]) % 31 + 1;
        const std::string_view Piece = Stream.substr(At, Size);
        At += Piece.size();
        for (TModemEvent& Event : Reports.Feed(Piece, 0))
            Events.push_back(std::move(Event));
        VX_FUZZ_CHECK(Reports.BufferedBytes() <= TModemReports::MostLineBytes);
    }
    return Events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view Stream(reinterpret_cast<const char*>(Data), Size);
    TModemReports Whole;
    const std::vector<TModemEvent> Events = Whole.Feed(Stream, 0);
    VX_FUZZ_CHECK(Whole.BufferedBytes() <= TModemReports::MostLineBytes);
    for (const TModemEvent& Event : Events) {
        if (Event.Kind == TModemEvent::TKind::Call)
            VX_FUZZ_CHECK(IsDeliverable(Event.Number));
        else
            VX_FUZZ_CHECK(Event.Number.empty());
    }
    if (Stream.empty())
        return 0;
    VX_FUZZ_CHECK(FeedInPieces(Stream, 0) == Events);
    VX_FUZZ_CHECK(FeedInPieces(Stream, Size / 2) == Events);
    // Byte by byte.
    TModemReports Single;
    std::vector<TModemEvent> OneByOne;
    for (const char Byte : Stream)
        for (TModemEvent& Event : Single.Feed(std::string_view(&Byte, 1), 0))
            OneByOne.push_back(std::move(Event));
    VX_FUZZ_CHECK(OneByOne == Events);
    return 0;
}
