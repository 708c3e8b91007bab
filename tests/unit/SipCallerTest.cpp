// What the SIP line reports for the headers an INVITE brings, as fibre-line gateways, IP-PBXs and
// carriers write them, and how it reads the equipment's address from its settings.
#include "peers/vxcomm/SipCaller.h"

#include <gtest/gtest.h>

namespace {

using vxcomm::ParseSipHost;
using vxcomm::SipCallerNumber;

TEST(SipCaller, HeadersGiveTheNumberTheProgramShows)
{
    struct TCase
    {
        const char* AssertedIdentity;
        const char* From;
        const char* Privacy;
        const char* Reported;
    };
    const TCase Cases[] = {
        // The gateway's plain form, and the From the caller wrote where nothing is asserted.
        {"", "<sip:0312345678@192.168.1.1>;tag=a1", "", "0312345678"},
        // The asserted number stands over the From, in whatever form it comes.
        {"<sip:0698765432@ntt-east.ne.jp;user=phone>", "<sip:0312345678@192.168.1.1>", "", "0698765432"},
        {"<tel:+81-3-1234-5678>", "\"Caller\" <sip:caller@192.168.1.1>;tag=x", "", "0312345678"},
        {"\"Office\" <sip:office@pbx.local>, <tel:+81312345678>", "<sip:office@pbx.local>", "", "0312345678"},
        {"<sip:%2B81312345678@carrier.ne.jp>", "", "", "0312345678"},
        // User parameters, a password, sips: and a phone context are no part of the number.
        {"", "sip:09012345678;cpc=ordinary@192.168.1.1;tag=9", "", "09012345678"},
        {"", "<sip:09012345678;npdi;rn=0901@192.168.1.1>", "", "09012345678"},
        {"", "<sip:0312345678:secret@192.168.1.1>", "", "0312345678"},
        {"", "<sips:0312345678@192.168.1.1>", "", "0312345678"},
        {"<tel:0312345678;phone-context=+81>", "", "", "0312345678"},
        // Visual separators, escaped or not.
        {"", "<sip:(03)1234.5678@192.168.1.1>", "", "0312345678"},
        {"", "<sip:03%201234%205678@192.168.1.1>", "", "0312345678"},
        // Japan's international form back to the national one; other countries behind 010.
        {"", "<sip:819012345678@192.168.1.1>", "", "09012345678"},
        {"<tel:+81-(0)3-1234-5678>", "", "", "0312345678"},
        {"<tel:+1-212-555-0100>", "", "", "01012125550100"},
        // A short number beginning with 81 is an extension, not Japan dialled from abroad.
        {"", "<sip:8112345@192.168.1.1>", "", "8112345"},
        // The number field holds sixteen digits.
        {"", "<sip:01201234567890123456@192.168.1.1>", "", "0120123456789012"},
        // Withheld: the anonymous URI, the display name alone, or Privacy over an asserted number.
        {"", "\"Anonymous\" <sip:anonymous@anonymous.invalid>;tag=x", "", "P"},
        {"", "\"anonymous\" <sip:0312345678@192.168.1.1>", "", "P"},
        {"<sip:0312345678@192.168.1.1>", "<sip:0312345678@192.168.1.1>", "id", "P"},
        {"<sip:0312345678@192.168.1.1>", "\"Anonymous\" <sip:anonymous@anonymous.invalid>", "", "P"},
        {"<sip:0312345678@192.168.1.1>", "<sip:0312345678@192.168.1.1>", "none", "0312345678"},
        // The equipment cannot tell, or tells no number: the call still shows.
        {"", "<sip:unavailable@192.168.1.1>", "", "O"},
        {"", "\"Unknown\" <sip:Unknown@192.168.1.1>", "", "O"},
        {"", "<sip:alice@192.168.1.1>", "", "O"},
        {"", "<sip:192.168.1.1>", "", "O"},
        {"<tel:+81>", "", "", "O"},
        {"", "<sip:03-1234-5678x@192.168.1.1>", "", "O"},
        {"", "", "", "O"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(SipCallerNumber(Case.AssertedIdentity, Case.From, Case.Privacy), Case.Reported)
            << "P-Asserted-Identity: " << Case.AssertedIdentity << "\nFrom: " << Case.From
            << "\nPrivacy: " << Case.Privacy;
}

TEST(SipCaller, TheEquipmentsAddressIsAnIPv4AddressAndAnOptionalPort)
{
    struct TCase
    {
        const char* Host;
        const char* Address; // nullptr: refused
        int Port;
    };
    const TCase Cases[] = {
        {"192.168.1.1", "192.168.1.1", 5060},
        {"127.0.0.1:5070", "127.0.0.1", 5070},
        {" 10.0.0.254 ", "10.0.0.254", 5060},
        {"192.168.001.010", "192.168.1.10", 5060},
        {"", nullptr},
        {"192.168.1", nullptr},
        {"192.168.1.1.1", nullptr},
        {"192.168.1.1.", nullptr},
        {"1..2.3", nullptr},
        {"256.1.1.1", nullptr},
        {"1.2.3.4:0", nullptr},
        {"1.2.3.4:65536", nullptr},
        {"1.2.3.4:50a", nullptr},
        {"gateway.local", nullptr},
        {"fe80::1", nullptr},
    };
    for (const TCase& Case : Cases) {
        const auto Host = ParseSipHost(Case.Host);
        if (Case.Address == nullptr) {
            EXPECT_FALSE(Host.has_value()) << Case.Host;
            continue;
        }
        ASSERT_TRUE(Host.has_value()) << Case.Host;
        EXPECT_EQ(Host->Address, Case.Address) << Case.Host;
        EXPECT_EQ(Host->Port, Case.Port) << Case.Host;
    }
}

} // namespace
