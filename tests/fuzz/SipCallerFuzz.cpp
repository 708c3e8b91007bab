// The headers of an INVITE and the equipment's address of any bytes, as the SIP line reads them. What
// it reports is always what the program's number field takes: up to sixteen digits, or exactly one
// reason letter; a caller asking for privacy is withheld whatever else the headers say. An address
// it takes reads back as itself.
//
// Input: P-Asserted-Identity, From, Privacy and Host, one a line.

#include "FuzzSupport.h"
#include "peers/vxcomm/SipCaller.h"

namespace {

bool IsReported(const std::string& Number)
{
    if (Number.size() == 1 && (Number == "P" || Number == "O"))
        return true;
    return !Number.empty() && Number.size() <= 16 &&
           std::all_of(Number.begin(), Number.end(), [](unsigned char C) { return C >= '0' && C <= '9'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QList<QByteArray> Lines = SplitInput(FuzzBytes(Data, Size), "\n", 4);
    const std::string AssertedIdentity = Lines[0].toStdString();
    const std::string From = Lines[1].toStdString();
    const std::string Privacy = Lines[2].toStdString();

    const std::string Number = vxcomm::SipCallerNumber(AssertedIdentity, From, Privacy);
    VX_FUZZ_CHECK(IsReported(Number));
    VX_FUZZ_CHECK(vxcomm::SipCallerNumber(AssertedIdentity, From, Privacy + ";id") == "P");
    VX_FUZZ_CHECK(IsReported(vxcomm::SipCallerNumber(From, AssertedIdentity)));

    if (const auto Host = vxcomm::ParseSipHost(Lines[3].toStdString())) {
        VX_FUZZ_CHECK(Host->Port >= 1);
        const auto Again = vxcomm::ParseSipHost(Host->Address + ":" + std::to_string(Host->Port));
        VX_FUZZ_CHECK(Again && Again->Address == Host->Address && Again->Port == Host->Port);
    }
    return 0;
}
