// The version note of a program file, read before an update decides what is newer: of any bytes, a
// version is only ever one that the bytes carry after a "FileVersion" owner; and a file put together
// from the input's choices (32 or 64 bits, either byte order, notes of others before ours, a section
// of another name) reads as exactly the version written into it, or as none when it has no note.

#include "FuzzSupport.h"
#include "platform/sys/FileVersion.h"

#include <QBuffer>
#include <QtEndian>

namespace {

struct TElfWriter
{
    bool Big = false;
    QByteArray Bytes;

    void Put(qsizetype At, quint64 Value, int Width)
    {
        if (Bytes.size() < At + Width)
            Bytes.resize(At + Width, '\0');
        for (int I = 0; I < Width; ++I)
            Bytes[At + (Big ? Width - 1 - I : I)] = static_cast<char>((Value >> (8 * I)) & 0xFF);
    }
    void Append(quint64 Value, int Width) { Put(Bytes.size(), Value, Width); }
    void Note(const QByteArray& Owner, quint32 Type, const QByteArray& Description)
    {
        Append(static_cast<quint32>(Owner.size()), 4);
        Append(static_cast<quint32>(Description.size()), 4);
        Append(Type, 4);
        for (const QByteArray& Part : {Owner, Description}) {
            Bytes += Part;
            Bytes.resize((Bytes.size() + 3) & ~qsizetype(3), '\0');
        }
    }
};

std::optional<std::array<int, 4>> Read(const QByteArray& Bytes)
{
    QBuffer Device;
    Device.setData(Bytes);
    Device.open(QIODevice::ReadOnly);
    return ReadFileVersion(Device);
}

// Whether Bytes hold Version as the description of a note owned by "FileVersion", in either order.
bool Carries(const QByteArray& Bytes, const std::array<int, 4>& Version)
{
    const QByteArray Owner = QByteArrayLiteral("FileVersion") + '\0';
    for (qsizetype At = Bytes.indexOf(Owner); At >= 0; At = Bytes.indexOf(Owner, At + 1)) {
        const QByteArray Description = Bytes.mid(At + Owner.size(), 16);
        if (Description.size() < 16)
            continue;
        for (const bool Big : {false, true}) {
            bool Same = true;
            for (int I = 0; I < 4; ++I) {
                const uchar* Word = reinterpret_cast<const uchar*>(Description.constData()) + 4 * I;
                const quint32 Value = Big ? qFromBigEndian<quint32>(Word) : qFromLittleEndian<quint32>(Word);
                Same = Same && static_cast<int>(Value) == Version[I];
            }
            if (Same)
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Raw = FuzzBytes(Data, Size);
    if (const auto Found = Read(Raw))
        VX_FUZZ_CHECK(Carries(Raw, *Found));

    TFuzzInput In(Data, Size);
    const std::uint8_t Shape = In.Byte();
    const bool Wide = Shape & 1;
    const bool Ours = !(Shape & 2);
    TElfWriter Elf{(Shape & 4) != 0, {}};
    std::array<quint32, 4> Version{};
    for (quint32& Part : Version)
        Part = In.Number<quint32>();
    const int Others = Shape >> 5;

    const int HeaderSize = Wide ? 64 : 52;
    Elf.Bytes = QByteArray("\x7f"
                           "ELF",
                           4);
    Elf.Put(4, Wide ? 2 : 1, 1);
    Elf.Put(5, Elf.Big ? 2 : 1, 1);
    Elf.Put(HeaderSize - 1, 0, 1);
    const qsizetype NotesAt = Elf.Bytes.size();
    for (int I = 0; I < Others; ++I)
        Elf.Note(In.Bytes(In.Byte() % 24), 2 + In.Byte() % 3, In.Bytes(In.Byte() % 40));
    QByteArray Description;
    for (const quint32 Part : Version)
        for (int I = 0; I < 4; ++I)
            Description += static_cast<char>(Elf.Big ? Part >> (24 - 8 * I) : Part >> (8 * I));
    Elf.Note(QByteArrayLiteral("FileVersion") + '\0', 1, Description);
    const qsizetype NotesSize = Elf.Bytes.size() - NotesAt;
    const QByteArray Names = QByteArrayLiteral("\0.note.file-version\0.shstrtab\0.note.other-version\0");
    const qsizetype NamesAt = Elf.Bytes.size();
    Elf.Bytes += Names;
    Elf.Bytes.resize((Elf.Bytes.size() + 7) & ~qsizetype(7), '\0');

    // The section table: none, the notes (under our name or another), the names.
    const int EntrySize = Wide ? 64 : 40;
    const qsizetype TableAt = Elf.Bytes.size();
    const struct
    {
        quint32 Name;
        quint64 Offset, Size;
    } Sections[] = {{0, 0, 0},
                    {Ours ? 1u : 30u, quint64(NotesAt), quint64(NotesSize)},
                    {20, quint64(NamesAt), quint64(Names.size())}};
    for (const auto& Section : Sections) {
        const qsizetype At = Elf.Bytes.size();
        Elf.Put(At + EntrySize - 1, 0, 1);
        Elf.Put(At, Section.Name, 4);
        Elf.Put(At + (Wide ? 24 : 16), Section.Offset, Wide ? 8 : 4);
        Elf.Put(At + (Wide ? 32 : 20), Section.Size, Wide ? 8 : 4);
    }
    Elf.Put(Wide ? 0x28 : 0x20, quint64(TableAt), Wide ? 8 : 4);
    Elf.Put(Wide ? 0x3A : 0x2E, EntrySize, 2);
    Elf.Put(Wide ? 0x3C : 0x30, 3, 2);
    Elf.Put(Wide ? 0x3E : 0x32, 2, 2);

    const std::optional<std::array<int, 4>> Read0 = Read(Elf.Bytes);
    VX_FUZZ_CHECK_EQ(Read0.has_value(), Ours);
    if (Read0)
        for (int I = 0; I < 4; ++I)
            VX_FUZZ_CHECK_EQ((*Read0)[I], static_cast<int>(Version[I]));
    return 0;
}
