/*
 * Encodes text to CP932 character by character through a per-object table of each BMP character's
 * bytes, filled on first use by Learn from Cp932EncodeChecked. Append works from UTF-16,
 * AppendUtf8 straight from UTF-8 bytes, and AppendAny hands the whole line to the converter when
 * Append refuses. Each appender grows Out by the most its bytes could need and writes through a
 * raw pointer. It then truncates Out to what was written, or back to where it started on refusal.
 */
#include "platform/text/Cp932Characters.h"

#include "platform/text/Cp932.h"

#include <QString>

bool TCp932Characters::Append(QStringView Line, QByteArray& Out, bool& Substituted)
{
    // Two bytes at most a unit: the room is made once and the bytes put in place, not appended one
    // call a byte.
    const qsizetype Start = Out.size();
    // Two bytes per unit always suffice, because entries needing more are marked Unfit and
    // refused.
    Out.resize(Start + 2 * Line.size());
    char* To = Out.data() + Start;
    Substituted = false;
    for (const QChar C : Line) {
        const char16_t Code = C.unicode();
        if (Code < 0x80) {
            *To++ = static_cast<char>(Code);
            continue;
        }
        // One surrogate refuses the whole line, since its substitute depends on its neighbours.
        if (C.isSurrogate()) {
            Out.truncate(Start);
            return false;
        }
        const std::uint32_t Entry = Known(Code);
        if (Entry & Unfit) {
            Out.truncate(Start);
            return false;
        }
        Substituted = Substituted || (Entry & Lacking);
        To = Put(Entry, To);
    }
    // A line of three ASCII units and one two-byte character grows Out by 8 and keeps 5.
    Out.truncate(To - Out.constData());
    return true;
}

bool TCp932Characters::AppendAny(const QString& Line, QByteArray& Out)
{
    bool Substituted = false;
    if (Append(Line, Out, Substituted))
        return Substituted;
    // A refused Append left Out as it was, so the converter's bytes land where the line belongs.
    const TCp932Encoded Encoded = Cp932EncodeChecked(Line);
    Out += Encoded.Bytes;
    return Encoded.Substituted > 0;
}

bool TCp932Characters::AppendUtf8(std::string_view Text, QByteArray& Out)
{
    // No character takes more bytes in CP932 than in UTF-8.
    const qsizetype Start = Out.size();
    Out.resize(Start + static_cast<qsizetype>(Text.size()));
    char* To = Out.data() + Start;
    const auto Refuse = [&] {
        Out.truncate(Start);
        return false;
    };
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Text.data());
    const size_t Size = Text.size();
    for (size_t I = 0; I < Size;) {
        const unsigned char Lead = Bytes[I];
        if (Lead < 0x80) {
            *To++ = static_cast<char>(Lead);
            ++I;
            continue;
        }
        // Only the shortest two- and three-byte forms of the plane's characters outside the
        // surrogates: whatever else the bytes hold, the text's own decoding decides.
        char32_t Code = 0;
        // A lead byte from 0xC2 upward excludes the overlong two-byte forms, and a truncated
        // sequence falls through to refusal.
        if (Lead >= 0xC2 && Lead < 0xE0 && I + 1 < Size && (Bytes[I + 1] & 0xC0) == 0x80) {
            Code = static_cast<char32_t>(Lead & 0x1F) << 6 | (Bytes[I + 1] & 0x3F);
            I += 2;
        } else if (Lead >= 0xE0 && Lead < 0xF0 && I + 2 < Size && (Bytes[I + 1] & 0xC0) == 0x80 &&
                   (Bytes[I + 2] & 0xC0) == 0x80) {
            Code = static_cast<char32_t>(Lead & 0x0F) << 12 | static_cast<char32_t>(Bytes[I + 1] & 0x3F) << 6 |
                   (Bytes[I + 2] & 0x3F);
            if (Code < 0x800 || (Code >= 0xD800 && Code < 0xE000))
                return Refuse();
            I += 3;
        } else {
            return Refuse();
        }
        const std::uint32_t Entry = Known(static_cast<char16_t>(Code));
        // A character CP932 lacks is refused too, so the converter of the text decides its
        // substitute.
        if (Entry & (Unfit | Lacking))
            return Refuse();
        To = Put(Entry, To);
    }
    Out.truncate(To - Out.constData());
    return true;
}

std::uint32_t TCp932Characters::Learn(char16_t Code)
{
    const TCp932Encoded Encoded = Cp932EncodeChecked(QString(QChar(Code)));
    // Asked keeps every learned entry non-zero, so even a character that encodes to no bytes is
    // never asked again. A two-byte result B1 B2 gives Asked | 2 | B1 << 8 | B2 << 16.
    std::uint32_t Entry = Asked | (Encoded.Substituted > 0 ? Lacking : 0U);
    if (Encoded.Bytes.size() > 2)
        return Entry | Unfit;
    Entry |= static_cast<std::uint32_t>(Encoded.Bytes.size());
    for (qsizetype I = 0; I < Encoded.Bytes.size(); ++I)
        Entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(Encoded.Bytes[I])) << (8 * (I + 1));
    return Entry;
}
