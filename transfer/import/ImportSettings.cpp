/*
 * Reads and writes the import window's choices in the FILE IMPORT section of an ini file held in
 * memory. Reading takes either a path, which it loads itself, or a file already loaded. Writing
 * only changes the TMemIniFile it is given; nothing here saves that file.
 */
#include "transfer/import/ImportSettings.h"

#include "platform/ini/IniFile.h"

#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("FILE IMPORT");
}

TFileImportSettings ReadFileImportSettings(const QString& IniFile)
{
    return ReadFileImportSettings(TMemIniFile(IniFile));
}

TFileImportSettings ReadFileImportSettings(const TMemIniFile& Ini)
{
    TFileImportSettings Value;
    // Only the number 1 selects the directory; 0, any other number or a missing key gives the
    // history.
    Value.ImportDest =
        Ini.ReadInteger(Section, QStringLiteral("ImportDest"), 0) == 1 ? TImportDest::Meibo : TImportDest::RecvHis;
    Value.File = Ini.ReadString(Section, QStringLiteral("File"), {});
    // A remembered name that no longer names an existing regular file is dropped, so the window
    // starts without one; an empty name is kept without a check.
    if (!Value.File.isEmpty() && !QFileInfo(Value.File).isFile())
        Value.File.clear();
    Value.SkipRecord = Ini.ReadBool(Section, QStringLiteral("SkipRecord"), false);
    Value.SameReplace = Ini.ReadBool(Section, QStringLiteral("SameReplace"), false);
    Value.NotAutoSupplement = Ini.ReadBool(Section, QStringLiteral("NotAutoSupplement"), false);
    return Value;
}

void WriteFileImportSettings(TMemIniFile& Ini, const TFileImportSettings& Value)
{
    Ini.WriteInteger(Section, QStringLiteral("ImportDest"), static_cast<int>(Value.ImportDest));
    Ini.WriteString(Section, QStringLiteral("File"), Value.File);
    Ini.WriteBool(Section, QStringLiteral("SkipRecord"), Value.SkipRecord);
    Ini.WriteBool(Section, QStringLiteral("SameReplace"), Value.SameReplace);
    Ini.WriteBool(Section, QStringLiteral("NotAutoSupplement"), Value.NotAutoSupplement);
}
