/*
 * Converts text between UTF-16 QStrings and byte strings in a numbered code page, and also holds
 * helpers for byte-order swapping and for wrapping raw UTF-16 buffers. Code page 0 stands for a
 * process-wide default, and negative numbers are refused with an exception. CP_SJIS goes through
 * the Cp932 routines, UTF-7 through the hand-written coder in this file, and UTF-8 through Qt;
 * every other page goes through iconv under a name looked up here. Iconv encoding writes '?' for a
 * character it cannot convert, and iconv decoding writes U+FFFD for each bad byte.
 */
#include "widelayer/UniSystem.h"

#include "platform/text/Cp932.h"
#include "widelayer/UniSysUtils.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <string>
#include <utility>

namespace {

// Atomic, so the default can be set and read from any thread without a lock; it starts as CP_SJIS.
std::atomic<int> GDefaultCodePage{CP_SJIS};

int Resolve(int CodePage)
{
    // Only 0 is replaced; negative numbers pass through unchanged, so callers must still refuse
    // them.
    return CodePage == 0 ? DefaultCodePage() : CodePage;
}

class TIconvHandle
{
public:
    TIconvHandle(const QByteArray& To, const QByteArray& From) : Handle(iconv_open(To.constData(), From.constData())) {}
    ~TIconvHandle()
    {
        if (Valid())
            iconv_close(Handle);
    }
    TIconvHandle(const TIconvHandle&) = delete;
    TIconvHandle& operator=(const TIconvHandle&) = delete;
    // iconv_open returns (iconv_t)-1 on failure, so this check guards iconv_close and lets callers
    // refuse the page.
    [[nodiscard]] bool Valid() const { return Handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle;
};

QByteArray IconvName(int CodePage)
{
    // The code pages the converter knows under another name than "CP" and the number; stateless
    // encodings only, since text is converted a character at a time.
    static const std::pair<int, const char*> Named[] = {
        {20127, "ASCII"},      {20866, "KOI8-R"},     {21866, "KOI8-U"},      {20932, "EUC-JP"},
        {51932, "EUC-JP"},     {51936, "EUC-CN"},     {51949, "EUC-KR"},      {54936, "GB18030"},
        {10000, "MACINTOSH"},  {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
        {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
        {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    };
    for (const auto& [Number, Name] : Named)
        if (Number == CodePage)
            return Name;
    // A page not in the table gets "CP" and its number, e.g. 1252 gives "CP1252".
    return "CP" + QByteArray::number(CodePage);
}

[[noreturn]] void RefuseCodePage(int CodePage)
{
    throw EUniGeneralError(QStringLiteral("コード ページ %1 の文字は変換できません。").arg(CodePage));
}

// One character at a time, so that a character the code page lacks costs only itself.
QByteArray IconvEncode(const QString& Text, int CodePage)
{
    // The source is UTF-32LE because toUcs4 joins surrogate pairs, so every code point is exactly
    // one 4-byte input.
    TIconvHandle Cd(IconvName(CodePage), "UTF-32LE");
    if (!Cd.Valid())
        RefuseCodePage(CodePage);
    QByteArray Out;
    for (char32_t Ch : Text.toUcs4()) {
        // The bytes are laid out little-endian to match the "UTF-32LE" source name.
        char In[4] = {char(Ch & 0xFF), char((Ch >> 8) & 0xFF), char((Ch >> 16) & 0xFF), char(Ch >> 24)};
        char Buf[16];
        char* InPtr = In;
        size_t InLeft = 4;
        char* OutPtr = Buf;
        size_t OutLeft = sizeof Buf;
        if (iconv(Cd.Handle, &InPtr, &InLeft, &OutPtr, &OutLeft) == size_t(-1)) {
            // This resets the converter state after a failure, so the next character starts clean
            // and the failed one becomes a single '?'.
            iconv(Cd.Handle, nullptr, nullptr, nullptr, nullptr);
            Out += '?';
            continue;
        }
        Out.append(Buf, OutPtr - Buf);
    }
    return Out;
}

QString IconvDecode(const QByteArray& Bytes, int CodePage)
{
    // The target is UTF-16LE so that the output bytes fill the char16_t buffer as QString units.
    TIconvHandle Cd("UTF-16LE", IconvName(CodePage));
    if (!Cd.Valid())
        RefuseCodePage(CodePage);
    QString Out;
    char* InPtr = const_cast<char*>(Bytes.constData());
    size_t InLeft = size_t(Bytes.size());
    while (InLeft > 0) {
        char16_t Buf[256];
        char* OutPtr = reinterpret_cast<char*>(Buf);
        size_t OutLeft = sizeof Buf;
        // Output made before a stop is appended whatever the result; on E2BIG the loop goes round
        // with an empty buffer and resumes where iconv stopped.
        const size_t Rc = iconv(Cd.Handle, &InPtr, &InLeft, &OutPtr, &OutLeft);
        Out.append(QStringView(Buf, (reinterpret_cast<char16_t*>(OutPtr) - Buf)));
        if (Rc == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off byte is shown, not dropped, and reading goes on after it.
            Out += QChar::ReplacementCharacter;
            ++InPtr;
            --InLeft;
            iconv(Cd.Handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return Out;
}

// --- UTF-7 -------------------------------------------------------------------------------------

constexpr char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Characters in these three sets are written literally instead of inside a base64 run.
constexpr char DirectChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
constexpr char OptionalDirectChars[] = "!\"#$%&*;<=>@[]^_`{|}";
constexpr char SpaceChars[] = "\t\r\n ";

struct TUtf7Tables
{
    // A value of -1 marks a byte that is not a base64 digit.
    std::array<int, 128> Base64Value{};
    std::array<bool, 128> Plain{};

    TUtf7Tables()
    {
        Base64Value.fill(-1);
        for (int I = 0; Base64Chars[I]; ++I)
            Base64Value[uchar(Base64Chars[I])] = I;
        for (const char* Set : {DirectChars, OptionalDirectChars, SpaceChars})
            for (const char* P = Set; *P; ++P)
                Plain[uchar(*P)] = true;
    }
};

const TUtf7Tables& Utf7()
{
    static const TUtf7Tables Tables;
    return Tables;
}

bool IsBase64(char16_t Ch)
{
    // The range check keeps the table lookup within its 128 entries.
    return Ch < 128 && Utf7().Base64Value[Ch] >= 0;
}

} // namespace

void SetDefaultCodePage(int CodePage)
{
    GDefaultCodePage = CodePage;
}

int DefaultCodePage()
{
    return GDefaultCodePage;
}

bool IsCodePageSupported(int CodePage)
{
    CodePage = Resolve(CodePage);
    // These three pages are converted without iconv, so they are supported without a probe.
    if (CodePage == CP_SJIS || CodePage == CP_UTF7 || CodePage == CP_UTF8)
        return true;
    // Support is probed only by opening a decoding handle; nothing is converted.
    return CodePage > 0 && TIconvHandle("UTF-16LE", IconvName(CodePage)).Valid();
}

QByteArray WideStringToStringEx(const QString& Text, int CodePage)
{
    switch (CodePage = Resolve(CodePage)) {
    case CP_SJIS:
        return Cp932EncodeChecked(Text).Bytes;
    case CP_UTF7:
        return WideStringToUTF7(Text);
    case CP_UTF8:
        return Text.toUtf8();
    default:
        if (CodePage < 0)
            RefuseCodePage(CodePage);
        return IconvEncode(Text, CodePage);
    }
}

QString StringToWideStringEx(const QByteArray& Bytes, int CodePage)
{
    switch (CodePage = Resolve(CodePage)) {
    case CP_SJIS:
        return *Cp932Decode(Bytes, TDecodeMode::Substitute);
    case CP_UTF7:
        return UTF7ToWideString(Bytes);
    case CP_UTF8:
        return QString::fromUtf8(Bytes);
    default:
        if (CodePage < 0)
            RefuseCodePage(CodePage);
        return IconvDecode(Bytes, CodePage);
    }
}

QByteArray WideStringToUTF7(const QString& Text)
{
    const TUtf7Tables& T = Utf7();
    QByteArray Out;
    bool Shifted = false;
    quint32 Bits = 0;
    int BitCount = 0;
    // Leftover bits are padded with zeros into one last digit: 16 bits give two digits, and the 4
    // bits left over are shifted up by 2 to form a third.
    auto CloseRun = [&] {
        if (BitCount > 0)
            Out += Base64Chars[(Bits << (6 - BitCount)) & 0x3F];
        Bits = 0;
        BitCount = 0;
        Shifted = false;
    };
    for (const QChar QCh : Text) {
        const char16_t Ch = QCh.unicode();
        if (Ch < 128 && T.Plain[Ch]) {
            if (Shifted) {
                CloseRun();
                // Only a character a decoder could take for more of the run needs the explicit end.
                if (IsBase64(Ch) || Ch == u'-')
                    Out += '-';
            }
            Out += char(Ch);
        } else if (Ch == u'+' && !Shifted) {
            Out += "+-";
        } else {
            if (!Shifted) {
                Out += '+';
                Shifted = true;
            }
            // Fewer than 6 bits remain before each shift, so at most 21 bits are ever held.
            Bits = (Bits << 16) | Ch;
            BitCount += 16;
            while (BitCount >= 6) {
                BitCount -= 6;
                Out += Base64Chars[(Bits >> BitCount) & 0x3F];
            }
            // This masks away the bits already written, leaving only BitCount bits.
            Bits &= (1u << BitCount) - 1;
        }
    }
    if (Shifted)
        CloseRun();
    return Out;
}

QString UTF7ToWideString(const QByteArray& Bytes)
{
    const TUtf7Tables& T = Utf7();
    auto Invalid = [] { return EUniGeneralError(QStringLiteral("Invalid UTF7")); };
    QString Out;
    const qsizetype N = Bytes.size();
    qsizetype I = 0;
    while (I < N) {
        const uchar Ch = uchar(Bytes[I]);
        // UTF-7 is 7-bit, so any byte above 127 makes the whole input invalid.
        if (Ch > 127)
            throw Invalid();
        if (Ch != '+') {
            Out += QChar(Ch);
            ++I;
            continue;
        }
        ++I;
        // "+-" decodes to a literal '+'.
        if (I < N && Bytes[I] == '-') {
            Out += u'+';
            ++I;
            continue;
        }
        quint32 Bits = 0;
        int BitCount = 0;
        bool Produced = false;
        while (I < N && uchar(Bytes[I]) < 128 && T.Base64Value[uchar(Bytes[I])] >= 0) {
            Bits = (Bits << 6) | quint32(T.Base64Value[uchar(Bytes[I])]);
            BitCount += 6;
            if (BitCount >= 16) {
                BitCount -= 16;
                // Every 16 bits make one unit. For "+AGE-", the digits 0, 6 and 4 give 18 bits; 18
                // >> 2 is 0x61, so the unit is 'a', with 2 zero bits left over.
                Out += QChar(char16_t((Bits >> BitCount) & 0xFFFF));
                Produced = true;
            }
            Bits &= (1u << BitCount) - 1;
            ++I;
        }
        // A run that yields no unit (such as a trailing "+"), or that leaves nonzero padding bits,
        // throws.
        if (!Produced || Bits != 0)
            throw Invalid();
        // The '-' that ends a run is optional and is consumed so that it is not output.
        if (I < N && Bytes[I] == '-')
            ++I;
    }
    return Out;
}

void StrSwapByteOrder(char16_t* Str)
{
    // Each unit is byte-swapped up to the first zero unit; the terminator itself is left as it is.
    for (; *Str; ++Str)
        *Str = char16_t((*Str << 8) | (*Str >> 8));
}

QString WideStringFromBuffer(const char16_t* Str, qsizetype Length)
{
    // A null pointer gives an empty QString whatever the length.
    if (Str == nullptr)
        return QString();
    // A negative length means the buffer ends with a zero unit, and the length is counted up to
    // it.
    if (Length < 0)
        Length = std::char_traits<char16_t>::length(Str);
    // Unit by unit: a leading U+FEFF or U+FFFE is a character here, not a byte-order mark.
    return QString(reinterpret_cast<const QChar*>(Str), Length);
}
