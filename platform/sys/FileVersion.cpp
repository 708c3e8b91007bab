/*
 * Reads a four-number version from an ELF file's note section. ReadFileVersion checks the ELF
 * header, loads the section header table and the section-name table, finds the section named
 * .note.file-version, and passes its bytes to FindVersionNote, which walks the notes for the owner
 * FileVersion. TElfBytes carries the file's byte order, so every multi-byte field is decoded the
 * same way, and ReadAt keeps each read inside the device. Any malformed, truncated or oversized
 * structure ends the search with std::nullopt.
 */
#include "platform/sys/FileVersion.h"

#include <QFile>
#include <QtEndian>

namespace {

const QByteArray SectionName = QByteArrayLiteral(".note.file-version");
const QByteArray OwnerName = QByteArrayLiteral("FileVersion");
// The note type that, together with the owner name, marks the version note.
constexpr std::uint32_t VersionNoteType = 1;
// No note section of ours comes near this; anything larger is not read.
constexpr qint64 MaxNoteSectionBytes = 4096;
// Caps the section-name table read into memory; a larger claimed size gives no version.
constexpr qint64 MaxNameTableBytes = 1024 * 1024;

// Reads integers of either width in the file's byte order.
struct TElfBytes
{
    // Set from byte 5 of the ELF header, where 2 means big-endian.
    bool BigEndian = false;

    [[nodiscard]] quint64 Read(const QByteArray& Bytes, qsizetype Offset, int Width) const
    {
        // A read that would run past the array gives 0, so a truncated buffer yields zero fields
        // and never bytes beyond its end.
        if (Offset < 0 || Offset + Width > Bytes.size())
            return 0;
        const uchar* At = reinterpret_cast<const uchar*>(Bytes.constData()) + Offset;
        switch (Width) {
        case 2:
            return BigEndian ? qFromBigEndian<quint16>(At) : qFromLittleEndian<quint16>(At);
        case 4:
            return BigEndian ? qFromBigEndian<quint32>(At) : qFromLittleEndian<quint32>(At);
        default:
            // Width 8, and any other width, reads eight bytes.
            return BigEndian ? qFromBigEndian<quint64>(At) : qFromLittleEndian<quint64>(At);
        }
    }
};

QByteArray ReadAt(QIODevice& File, quint64 Offset, quint64 Size)
{
    // Size is compared with the room left after Offset instead of being added to it, so a huge
    // Offset plus Size cannot wrap past the file size; an out-of-range request gives an empty
    // array, which callers detect by its length.
    if (Offset > static_cast<quint64>(File.size()) || Size > static_cast<quint64>(File.size()) - Offset ||
        !File.seek(static_cast<qint64>(Offset)))
        return {};
    return File.read(static_cast<qint64>(Size));
}

std::optional<std::array<int, 4>> FindVersionNote(const QByteArray& Notes, const TElfBytes& Elf)
{
    qsizetype At = 0;
    // Each note is a 12-byte header (name size, description size, type) followed by the name and
    // then the description, each padded to a multiple of four.
    while (At + 12 <= Notes.size()) {
        const quint64 NameSize = Elf.Read(Notes, At, 4);
        const quint64 DescriptionSize = Elf.Read(Notes, At + 4, 4);
        const quint64 Type = Elf.Read(Notes, At + 8, 4);
        const quint64 NameStart = At + 12;
        // For the version note the name "FileVersion" plus its NUL is 12 bytes, so the description
        // starts at At + 24 and, being 16 bytes, the next note at At + 40.
        const quint64 DescriptionStart = NameStart + ((NameSize + 3) & ~quint64(3));
        const quint64 Next = DescriptionStart + ((DescriptionSize + 3) & ~quint64(3));
        // Sizes are capped before the name is sliced, and a note running past the section ends the
        // whole walk, since no later offset could be trusted.
        if (NameSize > MaxNoteSectionBytes || DescriptionSize > MaxNoteSectionBytes ||
            Next > static_cast<quint64>(Notes.size()))
            return std::nullopt;
        const QByteArray Name = Notes.mid(static_cast<qsizetype>(NameStart), static_cast<qsizetype>(NameSize));
        // The stored name must include its terminating NUL, and the description must be exactly
        // four 32-bit words.
        if (Type == VersionNoteType && DescriptionSize == 16 && Name == OwnerName + '\0') {
            std::array<int, 4> Version{};
            for (int I = 0; I < 4; ++I)
                Version[I] = static_cast<int>(Elf.Read(Notes, static_cast<qsizetype>(DescriptionStart) + 4 * I, 4));
            return Version;
        }
        At = static_cast<qsizetype>(Next);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<int, 4>> ReadFileVersion(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadFileVersion(File);
}

std::optional<std::array<int, 4>> ReadFileVersion(QIODevice& File)
{
    if (!File.seek(0))
        return std::nullopt;
    // An ELF32 header is 52 bytes and an ELF64 header 64, so 64 are requested and the length is
    // checked again once the class is known.
    const QByteArray Header = File.read(64);
    if (Header.size() < 52 || !Header.startsWith("\x7f"
                                                 "ELF"))
        return std::nullopt;
    // Byte 4 is the ELF class (1 for 32-bit, 2 for 64-bit) and byte 5 the byte order (1
    // little-endian, 2 big-endian); anything else is rejected.
    const bool Wide = Header[4] == 2;
    if ((Header[4] != 1 && !Wide) || (Header[5] != 1 && Header[5] != 2) || (Wide && Header.size() < 64))
        return std::nullopt;
    const TElfBytes Elf{Header[5] == 2};

    // Where the section headers lie, and which of them names the sections.
    const quint64 TableOffset = Elf.Read(Header, Wide ? 0x28 : 0x20, Wide ? 8 : 4);
    const quint64 EntrySize = Elf.Read(Header, Wide ? 0x3A : 0x2E, 2);
    const quint64 Count = Elf.Read(Header, Wide ? 0x3C : 0x30, 2);
    const quint64 NamesIndex = Elf.Read(Header, Wide ? 0x3E : 0x32, 2);
    // An entry smaller than the standard section header would make SectionAt read into the next
    // entry, and a names index outside the table is rejected before it is used.
    if (EntrySize < (Wide ? 64u : 40u) || Count == 0 || NamesIndex >= Count)
        return std::nullopt;
    const QByteArray Table = ReadAt(File, TableOffset, EntrySize * Count);
    // A short read means the table lies partly outside the file.
    if (static_cast<quint64>(Table.size()) != EntrySize * Count)
        return std::nullopt;
    struct TSection
    {
        quint64 Name, Offset, Size;
    };
    // Reads the name offset, file offset and size of entry Index; the table's length was checked
    // above, so every index below Count lies inside it.
    const auto SectionAt = [&](quint64 Index) {
        const qsizetype Base = static_cast<qsizetype>(Index * EntrySize);
        return TSection{Elf.Read(Table, Base, 4), Elf.Read(Table, Base + (Wide ? 24 : 16), Wide ? 8 : 4),
                        Elf.Read(Table, Base + (Wide ? 32 : 20), Wide ? 8 : 4)};
    };
    const TSection NamesSection = SectionAt(NamesIndex);
    if (NamesSection.Size > MaxNameTableBytes)
        return std::nullopt;
    // An unreadable names table comes back empty, and then every name offset fails the check
    // below, so no section matches.
    const QByteArray Names = ReadAt(File, NamesSection.Offset, NamesSection.Size);

    // The first section with the wanted name decides the result; a later one of the same name is
    // never looked at.
    for (quint64 Index = 0; Index < Count; ++Index) {
        const TSection Section = SectionAt(Index);
        if (Section.Name >= static_cast<quint64>(Names.size()))
            continue;
        const qsizetype NameStart = static_cast<qsizetype>(Section.Name);
        const qsizetype NameEnd = Names.indexOf('\0', NameStart);
        // A name with no terminating NUL in the table is skipped.
        if (NameEnd < 0 || Names.mid(NameStart, NameEnd - NameStart) != SectionName)
            continue;
        if (Section.Size > MaxNoteSectionBytes)
            return std::nullopt;
        return FindVersionNote(ReadAt(File, Section.Offset, Section.Size), Elf);
    }
    return std::nullopt;
}
