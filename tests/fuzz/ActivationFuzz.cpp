// The activation socket of the running copy, of any bytes arriving in any pieces: only a stream that
// begins with the request activates, however it was cut; a connection is held only while what came
// can still become the request, and is decided once the request's length has come.
//
// Input: a byte for how the stream is cut, then the stream.

#include "FuzzSupport.h"
#include "platform/sys/SingleInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    using TRequest = TSingleInstance::TActivationRequest;
    const QByteArray Request = QByteArrayLiteral("ACTIVATE\n");
    TFuzzInput In(Data, Size);
    const int Cut = 1 + In.Byte() % 5;
    const QByteArray Stream = In.Rest();
    QByteArray Received;
    TRequest Decided = TRequest::Incomplete;
    for (qsizetype At = 0; At < Stream.size() && Decided == TRequest::Incomplete; At += Cut) {
        Received += Stream.mid(At, Cut);
        // The server looks at no more than the request's length of what is waiting.
        Decided = TSingleInstance::ReadActivationRequest(Received.left(Request.size()));
        if (Decided == TRequest::Incomplete)
            VX_FUZZ_CHECK(Received.size() < Request.size() && Request.startsWith(Received));
    }
    VX_FUZZ_CHECK_EQ(Decided == TRequest::Activate, Stream.startsWith(Request));
    if (Stream.size() >= Request.size() || !Request.startsWith(Stream))
        VX_FUZZ_CHECK(Decided != TRequest::Incomplete);
    return 0;
}
