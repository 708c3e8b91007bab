#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string_view>
#include <vector>

// CP932 bytes of the characters of the Basic Multilingual Plane, each asked of the converter once
// and kept: an export's lines and a long pick list's items are mostly the same few hundred
// characters, and the converter costs a round through UTF-8 per text. The converter is stateless,
// so a character's bytes are the same alone as within a line; a line with surrogates (characters
// beyond the plane, lone halves, tags) goes to the converter whole, as the substitutes of those
// depend on their neighbours.
class TCp932Characters
{
public:
    // Appends Line's bytes to Out; false when Line holds a surrogate and nothing was appended.
    // Substituted is set when a character CP932 lacks was written as the substitute.
    bool Append(QStringView Line, QByteArray& Out, bool& Substituted);
    // Appends Line's bytes to Out whatever it holds, through the converter where Append cannot;
    // whether a character CP932 lacks was written as the substitute.
    bool AppendAny(const QString& Line, QByteArray& Out);
    // Appends the bytes of UTF-8 text as a table hands it over, without a string made of it; false,
    // with nothing appended, unless every character is one CP932 writes as itself (a character it
    // lacks, one beyond the plane or bytes that are no UTF-8 are left to the converter of the text).
    bool AppendUtf8(std::string_view Text, QByteArray& Out);

private:
    // An entry: the byte count in the low two bits, the bytes above them, and these marks; 0 is
    // a character not yet asked.
    static constexpr std::uint32_t Asked = 1U << 2;
    static constexpr std::uint32_t Lacking = 1U << 3;
    static constexpr std::uint32_t Unfit = 1U << 4; // more than two bytes: left to the converter

    static std::uint32_t Learn(char16_t Code);
    std::uint32_t Known(char16_t Code)
    {
        std::uint32_t& Entry = FCodes[Code];
        if (Entry == 0)
            Entry = Learn(Code);
        return Entry;
    }
    static char* Put(std::uint32_t Entry, char* To)
    {
        const int Length = static_cast<int>(Entry & 3U);
        if (Length > 0)
            *To++ = static_cast<char>(Entry >> 8 & 0xFF);
        if (Length > 1)
            *To++ = static_cast<char>(Entry >> 16 & 0xFF);
        return To;
    }

    std::vector<std::uint32_t> FCodes = std::vector<std::uint32_t>(0x10000, 0);
};
