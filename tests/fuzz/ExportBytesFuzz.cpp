// The export's CP932 from a table's stored bytes, on any bytes: a table file need not be one this
// program wrote. Whatever the kept characters take, they write exactly what the converter writes
// for the same text, and bytes they leave to the converter leave the line as it was.

#include "FuzzSupport.h"
#include "platform/text/Cp932.h"
#include "platform/text/Cp932Characters.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes = FuzzBytes(Data, Size);
    const QByteArray Before("\"head,");
    TCp932Characters Characters;

    QByteArray Out = Before;
    if (Characters.AppendUtf8(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())), Out)) {
        const QString Text = QString::fromUtf8(Bytes);
        VX_FUZZ_CHECK_EQ(Text.toUtf8(), Bytes); // taken bytes are UTF-8
        const TCp932Encoded Encoded = Cp932EncodeChecked(Text);
        VX_FUZZ_CHECK_EQ(Encoded.Substituted, 0);
        VX_FUZZ_CHECK_EQ(Out, Before + Encoded.Bytes);
    } else {
        VX_FUZZ_CHECK_EQ(Out, Before);
        const bool Ascii = std::all_of(Bytes.begin(), Bytes.end(), [](char C) { return (C & 0x80) == 0; });
        VX_FUZZ_CHECK(!Ascii);
    }

    // The same characters met again, now as text: the kept bytes answer as the converter did.
    const QString Text = TFuzzInput::Utf16(Bytes);
    Out = Before;
    bool Substituted = false;
    if (Characters.Append(Text, Out, Substituted)) {
        const TCp932Encoded Encoded = Cp932EncodeChecked(Text);
        VX_FUZZ_CHECK_EQ(Out, Before + Encoded.Bytes);
        VX_FUZZ_CHECK_EQ(Substituted, Encoded.Substituted > 0);
    } else {
        VX_FUZZ_CHECK_EQ(Out, Before);
    }
    return 0;
}
