// The records the program and the outside libraries hand each other, of any bytes: an adapter kind's
// name is read within its field, up to its NUL; a library version shows as the four numbers it holds;
// and each text of the extension library's call block is the start of the caller's text in CP932, cut
// only before a character that would not fit, with room left for its NUL.

#include "FuzzSupport.h"
#include "main/common/CallerRec.h"
#include "main/device/VxComm.h"
#include "main/help/VerInfoData.h"
#include "main/pipeline/ExtDLL.h"
#include "platform/text/Cp932.h"

namespace {

template <std::size_t N> void CheckSlot(const char (&Slot)[N], const QString& Text)
{
    VX_FUZZ_CHECK(Slot[N - 1] == 0);
    const QByteArray Whole = Cp932Encode(Text);
    QByteArray Put(Slot, N - 1);
    while (Put.size() > Whole.size() || (Put.endsWith('\0') && !Whole.startsWith(Put)))
        Put.chop(1);
    VX_FUZZ_CHECK(Whole.startsWith(Put));
    VX_FUZZ_CHECK(Put.size() == Whole.size() || Put.size() >= qsizetype(N) - 2);
    if (Cp932Decode(Whole, TDecodeMode::Strict))
        VX_FUZZ_CHECK(Cp932Decode(Put, TDecodeMode::Strict).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    TAdapterKind Kind{};
    const QByteArray Record = In.Bytes(sizeof Kind);
    std::memcpy(&Kind, Record.constData(), static_cast<std::size_t>(Record.size()));
    const QByteArray Name(Kind.Name, sizeof Kind.Name);
    VX_FUZZ_CHECK_EQ(AdapterKindName(Kind),
                     Cp932DecodeLenient(Name.left(Name.indexOf('\0') < 0 ? 52 : Name.indexOf('\0'))));

    const quint32 Version = In.Number<quint32>();
    const QStringList Parts = DeviceVersionText(Version).mid(3).split(QLatin1Char('.'));
    VX_FUZZ_CHECK_EQ(Parts.size(), qsizetype(4));
    for (int I = 0; I < 4; ++I)
        VX_FUZZ_CHECK_EQ(Parts[I].toUInt(), (Version >> (24 - 8 * I)) & 0xFF);

    TCallerRecord Caller;
    Caller.Tel[0] = TFuzzInput::Utf16(In.Piece());
    Caller.Adrs1 = TFuzzInput::Utf16(In.Piece());
    Caller.CorpKanji = TFuzzInput::Utf16(In.Piece());
    Caller.EMail = TFuzzInput::Utf16(In.Rest());
    const TExtDLLBlock Block = MakeExtDLLBlock(Caller);
    CheckSlot(Block.Tel0, Caller.Tel[0]);
    CheckSlot(Block.Adrs1, Caller.Adrs1);
    CheckSlot(Block.CorpKanji, Caller.CorpKanji);
    CheckSlot(Block.EMail, Caller.EMail);
    return 0;
}
