/*
 * Reads the whole file into memory and walks its section header table by copying each header out,
 * then finds each entry's name in the section-name string table. Any bound that fails gives no
 * list at all.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstring>
#include <optional>
#include <elf.h>

// The section names of a 64-bit little-endian ELF file, read from its section header table and the
// table's string section; nothing when File is no such ELF file.
[[nodiscard]] inline std::optional<QStringList> ElfSectionNames(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray Bytes = File.readAll();
    Elf64_Ehdr Header;
    // The size check comes first, so the EI_CLASS and EI_DATA bytes read here exist.
    if (Bytes.size() < qsizetype(sizeof Header) || !Bytes.startsWith(ELFMAG) || Bytes[EI_CLASS] != ELFCLASS64 ||
        Bytes[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    std::memcpy(&Header, Bytes.constData(), sizeof Header);
    const auto Section = [&Bytes, &Header](quint64 Index, Elf64_Shdr& Out) {
        // Entry Index lies Index entries past e_shoff: with e_shoff 4096 and 64-byte entries,
        // entry 2 starts at 4224.
        const quint64 At = Header.e_shoff + Index * sizeof(Elf64_Shdr);
        if (Header.e_shentsize != sizeof(Elf64_Shdr) || At + sizeof Out > quint64(Bytes.size()))
            return false;
        std::memcpy(&Out, Bytes.constData() + At, sizeof Out);
        return true;
    };
    Elf64_Shdr Names;
    if (!Section(Header.e_shstrndx, Names) || Names.sh_offset + Names.sh_size > quint64(Bytes.size()))
        return std::nullopt;
    QStringList Result;
    for (quint64 Index = 0; Index < Header.e_shnum; ++Index) {
        Elf64_Shdr Entry;
        // sh_name is an offset into the name table, so it must fall inside that table's size.
        if (!Section(Index, Entry) || Entry.sh_name >= Names.sh_size)
            return std::nullopt;
        const char* Name = Bytes.constData() + Names.sh_offset + Entry.sh_name;
        // strnlen stops at the table's end when a name lacks its terminating zero.
        Result << QString::fromLatin1(Name, qsizetype(strnlen(Name, Names.sh_size - Entry.sh_name)));
    }
    return Result;
}
