/*
 * Tests the wide-text layer: UTF-7 encoding and decoding, conversion to and from numbered code
 * pages, the raw UTF-16 buffer helpers, and the system error texts together with the check that
 * turns a zero result into an exception. Each test feeds literal inputs and compares the results
 * with fixed expected bytes or strings, so a change in any converter shows up as a mismatch in its
 * case. The UTF-7 tests check every case in both directions, and they require damaged input to
 * throw one fixed message. The code-page tests rely on 932 being the default code page recorded at
 * start.
 */
#include "widelayer/UniSystem.h"

#include "platform/text/Cp932.h"
#include "widelayer/UniSysUtils.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// One UTF-7 case: the UTF-16 text and the exact bytes it must encode to, checked in both
// directions.
struct TUtf7Case
{
    const char16_t* Text;
    const char* Utf7;
};

TEST(UniUtf7, EncodesAsMailReadersExpect)
{
    // The cases cover '+' written as '+-', and a base64 run closed by a letter, which needs a '-'.
    // They also cover a run followed by '-', which needs a second '-', and a run followed by '.',
    // which closes without one. Then come a surrogate pair, the printable characters that are
    // written directly, and the empty string.
    const TUtf7Case Cases[] = {
        {u"A+B", "A+-B"},
        {u"~", "+AH4"},
        {u"~a", "+AH4-a"},
        {u"~-", "+AH4--"},
        {u"~.", "+AH4."},
        {u"日本語", "+ZeVnLIqe"},
        {u"日本語.", "+ZeVnLIqe."},
        {u"😀", "+2D3eAA"},
        {u"a b\t\r\n!\"#$%&*;<=>@[]^_`{|}'(),-./:?", "a b\t\r\n!\"#$%&*;<=>@[]^_`{|}'(),-./:?"},
        {u"", ""},
    };
    for (const TUtf7Case& Case : Cases) {
        const QString Text = QString::fromUtf16(Case.Text);
        EXPECT_EQ(WideStringToUTF7(Text), QByteArray(Case.Utf7)) << Text.toStdString();
        EXPECT_EQ(UTF7ToWideString(Case.Utf7), Text) << Case.Utf7;
        // The generic code-page entry, given CP_UTF7, must produce the same bytes as the dedicated
        // encoder.
        EXPECT_EQ(WideStringToStringEx(Text, CP_UTF7), QByteArray(Case.Utf7));
    }
}

TEST(UniUtf7, DecodesRunsEndedByAnyCharacter)
{
    // A run may end with '-', which is dropped, or with any character outside the base64 alphabet,
    // which is kept, as the space in the third case shows.
    EXPECT_EQ(UTF7ToWideString("+-"), QStringLiteral("+"));
    EXPECT_EQ(UTF7ToWideString("x+ZeVnLIqe-y"), QStringLiteral("x日本語y"));
    EXPECT_EQ(UTF7ToWideString("+ZeVnLIqe y"), QStringLiteral("日本語 y"));
    EXPECT_EQ(UTF7ToWideString(""), QString());
}

TEST(UniUtf7, RefusesDamagedInput)
{
    // The cases are '+' before a non-base64 character, a lone '+' at the end, a byte above 127,
    // and a run cut by a high byte. '+AH5' differs from the valid '+AH4' only in bits past the
    // last whole character, and '+A-' holds too few bits for one character.
    const char* Damaged[] = {"+!", "+", "abc+", "a\x80", "+AH5", "+ZeVn\xE3", "+A-"};
    for (const char* Input : Damaged) {
        try {
            (void)UTF7ToWideString(Input);
            // Reached only if no exception was thrown; an exception of any other type escapes the
            // try and fails the test as well.
            ADD_FAILURE() << "accepted " << Input;
        } catch (const EUniGeneralError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Invalid UTF7"));
        }
    }
}

TEST(UniUtf7, RoundTripsEveryCharacterClass)
{
    QString All;
    // All code units below 0x300, plus a surrogate pair, halfwidth and fullwidth forms and U+FFFF,
    // so direct, optional and base64 characters all appear in one string.
    for (char16_t Ch = 0; Ch < 0x300; ++Ch)
        All += QChar(Ch);
    All += QString::fromUtf16(u"𠮷野家ｶﾞ～\uFFFF");
    EXPECT_EQ(UTF7ToWideString(WideStringToUTF7(All)), All);
    const QByteArray Encoded = WideStringToUTF7(All);
    // Whatever the input, the encoded form must be pure 7-bit ASCII.
    for (char Byte : Encoded) {
        EXPECT_LT(uchar(Byte), 128);
    }
    // Every character followed by every other class, so each way of closing a run is met.
    for (const char16_t* Tail : {u"A", u"-", u".", u" ", u"+", u"~", u"é"}) {
        // Each text starts a run with é, so the tail decides how that run is closed, and the final
        // x checks that decoding resumes correctly after it.
        const QString Text = QStringLiteral("é") + QString::fromUtf16(Tail) + QStringLiteral("x");
        EXPECT_EQ(UTF7ToWideString(WideStringToUTF7(Text)), Text);
    }
}

TEST(UniCodePage, Cp932GoesThroughTheProgramCodec)
{
    const QString Text = QStringLiteral("～①ｶﾞ");
    // The fixed bytes are checked in both directions, so any change to the 932 table shows here.
    EXPECT_EQ(WideStringToStringEx(Text, 932), QByteArray::fromHex("81608740B6DE"));
    EXPECT_EQ(StringToWideStringEx(QByteArray::fromHex("81608740B6DE"), 932), Text);
    // 0 stands for the code page recorded at start.
    EXPECT_EQ(DefaultCodePage(), 932);
    EXPECT_EQ(WideStringToStringEx(Text, 0), QByteArray::fromHex("81608740B6DE"));
    EXPECT_EQ(StringToWideStringEx(QByteArray::fromHex("81608740B6DE"), 0), Text);
    // A character CP932 lacks is shown as the geta mark, an invalid byte as U+FFFD.
    EXPECT_EQ(WideStringToStringEx(QStringLiteral("a😀"), 932), QByteArray("a") + Cp932Substitute);
    // In CP932, 0x81 is a lead byte; with no trail byte after it, it decodes to a single U+FFFD.
    EXPECT_EQ(StringToWideStringEx(QByteArray("a\x81"), 932), QStringLiteral("a\uFFFD"));
}

TEST(UniCodePage, OtherCodePagesAndRefusals)
{
    // In 1252, é maps to 0xE9 and € to 0x80, while a character the code page lacks becomes '?'
    // instead of CP932's substitute.
    EXPECT_EQ(WideStringToStringEx(QStringLiteral("é€"), 1252), QByteArray("\xE9\x80"));
    EXPECT_EQ(StringToWideStringEx(QByteArray("\xE9\x80"), 1252), QStringLiteral("é€"));
    EXPECT_EQ(WideStringToStringEx(QStringLiteral("a日b"), 1252), QByteArray("a?b"));
    // UTF-8 carries the surrogate pair as one four-byte sequence, not as two three-byte halves.
    EXPECT_EQ(WideStringToStringEx(QStringLiteral("𠮷"), CP_UTF8), QByteArray("\xF0\xA0\xAE\xB7"));
    EXPECT_EQ(StringToWideStringEx(QByteArray("\xF0\xA0\xAE\xB7"), CP_UTF8), QStringLiteral("𠮷"));
    // An undefined byte of a single-byte code page is shown, and the bytes after it still read.
    EXPECT_EQ(StringToWideStringEx(QByteArray("a\x81z"), 1252), QStringLiteral("a\uFFFDz"));
    // Unknown numbers, whether negative or too large, are reported as unsupported and make both
    // directions throw instead of falling back to a default.
    for (int Unknown : {12345, -1, 99999}) {
        EXPECT_FALSE(IsCodePageSupported(Unknown));
        EXPECT_THROW((void)WideStringToStringEx(QStringLiteral("a"), Unknown), EUniGeneralError);
        EXPECT_THROW((void)StringToWideStringEx("a", Unknown), EUniGeneralError);
    }
    // 0 is supported because it means the recorded default code page.
    EXPECT_TRUE(IsCodePageSupported(0));
    EXPECT_TRUE(IsCodePageSupported(1251));
    // Code pages the converter knows by another name than their number.
    EXPECT_EQ(WideStringToStringEx(QStringLiteral("日本"), 20932), QByteArray("\xC6\xFC\xCB\xDC"));
    EXPECT_EQ(StringToWideStringEx(QByteArray("\xE9"), 28591), QStringLiteral("é"));
    EXPECT_TRUE(IsCodePageSupported(20127));
}

TEST(UniText, SwapsAndReadsRawBuffers)
{
    char16_t Big[] = {0x3042, 0x0041, 0};
    // Swaps the two bytes of each code unit in place, so 0x3042 becomes 0x4230.
    StrSwapByteOrder(Big);
    EXPECT_EQ(Big[0], 0x4230);
    EXPECT_EQ(Big[1], 0x4100);
    EXPECT_EQ(Big[2], 0);
    const char16_t Buffer[] = u"日本語\0後";
    // With -1 the helper reads up to the first zero. With a count it reads exactly that many
    // units, including an embedded zero.
    EXPECT_EQ(WideStringFromBuffer(Buffer, -1), QStringLiteral("日本語"));
    EXPECT_EQ(WideStringFromBuffer(Buffer, 2), QStringLiteral("日本"));
    EXPECT_EQ(WideStringFromBuffer(Buffer, 5), QString::fromUtf16(u"日本語\0後", 5));
    // A null buffer with -1 gives an empty string.
    EXPECT_EQ(WideStringFromBuffer(nullptr, -1), QString());
    // A leading 0xFFFE is kept as a character and is not taken as a byte-order mark.
    const char16_t Marks[] = {0xFFFE, 0x0041, 0};
    EXPECT_EQ(WideStringFromBuffer(Marks, -1), QString(QChar(0xFFFE)) + u'A');
}

TEST(UniSysUtils, SystemErrorTextsAndChecks)
{
    // A code with no known text falls back to an 'Unspecified error' message that names the code
    // and its source, which is 'system' unless one is given.
    EXPECT_EQ(SysErrorMessage(123456), QStringLiteral("Unspecified error (123456) from system."));
    EXPECT_EQ(SysErrorMessage(-5, QStringLiteral("VxComm3.so")),
              QStringLiteral("Unspecified error (-5) from VxComm3.so."));
    EXPECT_FALSE(SysErrorMessage(ENOENT).isEmpty());
    EXPECT_FALSE(SysErrorMessage(ENOENT).startsWith(QStringLiteral("Unspecified")));

    // UniCheck passes a nonzero value through. On 0 it throws EUniOSError carrying the current
    // errno and its text, which is why errno is set just before the call.
    EXPECT_EQ(UniCheck(7), 7);
    errno = EACCES;
    try {
        (void)UniCheck(0);
        ADD_FAILURE() << "0 passed the check";
    } catch (const EUniOSError& E) {
        EXPECT_EQ(E.ErrorCode(), EACCES);
        EXPECT_TRUE(E.Message().contains(SysErrorMessage(EACCES)));
    }
}

} // namespace
