#pragma once

// Where a device library finds its own settings, and a reader of them. The program writes these
// files (UTF-8, LF, our INI syntax) or the user does by hand; the library only reads them, when the
// line opens. Sections and keys are case-insensitive, "Name=value" splits at the first "=", a line
// starting with ";" is a comment.

#include "ControlSocket.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <string>

namespace vxcomm {

inline std::string LowerAscii(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

class TLibrarySettings
{
public:
    // At most a megabyte is read: a settings file is a few lines, and a file that is not one must not
    // hold the line's thread.
    [[nodiscard]] bool Load(const std::string& Path)
    {
        FValues.clear();
        std::FILE* File = std::fopen(Path.c_str(), "rbe");
        if (File == nullptr)
            return false;
        std::string Text(1 << 20, '\0');
        Text.resize(std::fread(Text.data(), 1, Text.size(), File));
        std::fclose(File);
        Parse(Text);
        return true;
    }

    void Parse(const std::string& Text)
    {
        std::string Section;
        std::size_t Start = 0;
        while (Start < Text.size()) {
            // A carriage return ends a line as a line feed does: no value carries one into the next key.
            std::size_t End = Text.find_first_of("\r\n", Start);
            if (End == std::string::npos)
                End = Text.size();
            std::string Line = Trimmed(Text.substr(Start, End - Start));
            Start = End + 1;
            if (Line.empty() || Line.front() == ';')
                continue;
            if (Line.front() == '[' && Line.back() == ']') {
                Section = LowerAscii(Trimmed(Line.substr(1, Line.size() - 2)));
                continue;
            }
            const std::size_t Equals = Line.find('=');
            if (Equals == std::string::npos)
                continue;
            const std::string Key = Section + "/" + LowerAscii(Trimmed(Line.substr(0, Equals)));
            // The first of two equal keys stands, as the program's reader has it.
            FValues.emplace(Key, Trimmed(Line.substr(Equals + 1)));
        }
    }

    [[nodiscard]] std::string Read(const std::string& Section, const std::string& Key,
                                   const std::string& Default = {}) const
    {
        const auto Found = FValues.find(LowerAscii(Section) + "/" + LowerAscii(Key));
        return Found != FValues.end() ? Found->second : Default;
    }

private:
    std::map<std::string, std::string> FValues;
};

// The folder of the library's own file, with a trailing "/": the program folder.
inline std::string LibraryFolder()
{
    Dl_info Info{};
    if (dladdr(reinterpret_cast<const void*>(&LibraryFolder), &Info) == 0 || Info.dli_fname == nullptr)
        return {};
    std::string Path = Info.dli_fname;
    const std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The folder the text file "VxComm3ip" beside the library names on its last line, under the common
// application data folder's "Pelmar/", with a trailing "/"; empty when it names none there.
inline std::string IPPBXFolder()
{
    std::string Pointer;
    if (std::FILE* File = std::fopen((LibraryFolder() + "VxComm3ip").c_str(), "rbe")) {
        char Chunk[4096];
        const std::size_t Got = std::fread(Chunk, 1, sizeof(Chunk), File);
        Pointer.assign(Chunk, Got);
        std::fclose(File);
    }
    while (!Pointer.empty() && (Pointer.back() == '\n' || Pointer.back() == '\r'))
        Pointer.pop_back();
    const std::size_t LastBreak = Pointer.find_last_of('\n');
    std::string Line = Trimmed(LastBreak == std::string::npos ? Pointer : Pointer.substr(LastBreak + 1));
    std::replace(Line.begin(), Line.end(), '\\', '/');
    if (Line.empty() || Line.front() == '/' || Line.find("..") != std::string::npos)
        return {};
    if (Line.back() != '/')
        Line += '/';
    return CommonDataFolder() + "Pelmar/" + Line;
}

} // namespace vxcomm
