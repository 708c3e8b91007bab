/*
 * Maps registry keys and their string values onto INI files. A key path selects the files to
 * consult through FilesFor: machine keys get the system-wide files ahead of the user's file. Every
 * lookup opens a fresh TMemIniFile for each file, so nothing is cached between calls. Writes go
 * only to the user's file, while ReplaceRegistryString changes a value in a named file that
 * already holds it. The machine folder is process-wide state that SetMachineConfigFolder changes
 * for every later lookup.
 */
#include "platform/sys/Registry.h"

#include "platform/ini/IniFile.h"
#include "platform/sys/Folders.h"
#include "platform/sys/UserFile.h"

#include <QFileInfo>

namespace {

bool IsMachineKey(const QString& KeyPath)
{
    // The comparison ignores case, so "hkey_local_machine\..." counts as a machine key too.
    static const QString Root = QStringLiteral("HKEY_LOCAL_MACHINE\\");
    return KeyPath.startsWith(Root, Qt::CaseInsensitive);
}

} // namespace

QString RegistryFileName()
{
    return GetCommonAppDataFolder() + QStringLiteral("Pelmar/registry.ini");
}

#ifndef VX_MACHINE_CONFIG_DIR
#define VX_MACHINE_CONFIG_DIR "/etc/xdg"
#endif

namespace {

// A function-local static shared by the getter and the setter, so a change made through
// SetMachineConfigFolder is seen by every later file name.
QString& MachineFolder()
{
    static QString Folder = QStringLiteral(VX_MACHINE_CONFIG_DIR);
    return Folder;
}

} // namespace

QString MachineConfigFolder()
{
    return MachineFolder();
}

void SetMachineConfigFolder(const QString& Folder)
{
    MachineFolder() = Folder;
}

QString SystemRegistryFileName()
{
    return IncludeTrailingDelimiter(MachineConfigFolder()) + QStringLiteral("Pelmar/registry.ini");
}

QStringList SystemRegistryFileNames()
{
    QStringList Files{SystemRegistryFileName()};
    // Only the first absolute entry of XDG_CONFIG_DIRS is used: the loop breaks after it whether
    // or not it was added.
    for (const QString& Entry : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are to be ignored, as the base-directory rules say.
        if (!Entry.trimmed().startsWith(QLatin1Char('/')))
            continue;
        const QString File = IncludeTrailingDelimiter(Entry.trimmed()) + QStringLiteral("Pelmar/registry.ini");
        // With XDG_CONFIG_DIRS "x:/etc/xdg" and the default machine folder, "x" is skipped and
        // /etc/xdg/Pelmar/registry.ini is the machine file itself, so the list keeps one file.
        if (!IsSameFile(File, Files.front()))
            Files << File;
        break;
    }
    return Files;
}

bool SystemRegistryUnreadable()
{
    for (const QString& File : SystemRegistryFileNames()) {
        const TUserFileFault Fault = CheckUserFile(File);
        // A missing file sets nothing and counts as readable; any other fault leaves the
        // administrator's settings unknown.
        if (Fault != TUserFileFault::None && Fault != TUserFileFault::Missing)
            return true;
    }
    return false;
}

namespace {

QStringList FilesFor(const QString& KeyPath)
{
    QStringList Files;
    // Only machine keys consult the system-wide files, and these come before the user's file so
    // that their values win.
    if (IsMachineKey(KeyPath))
        Files = SystemRegistryFileNames();
    Files << RegistryFileName();
    return Files;
}

} // namespace

bool RegistryKeyExists(const QString& KeyPath)
{
    for (const QString& File : FilesFor(KeyPath))
        if (TMemIniFile(File).SectionExists(KeyPath))
            return true;
    return false;
}

QStringList RegistrySubKeys(const QString& KeyPath)
{
    const QStringList Files = FilesFor(KeyPath);
    QString Prefix = KeyPath;
    // Trailing backslashes are dropped and one is added, so "A\B" and "A\B\\" both give the prefix
    // "A\B\".
    while (Prefix.endsWith(QLatin1Char('\\')))
        Prefix.chop(1);
    Prefix += QLatin1Char('\\');
    QStringList Names;
    for (const QString& File : Files)
        for (const QString& Section : TMemIniFile(File).ReadSections()) {
            if (Section.size() <= Prefix.size() || !Section.startsWith(Prefix, Qt::CaseInsensitive))
                continue;
            // A deeper section names its child too: the key between exists as a path step. A path
            // with an empty step names no key at all, so it leads to no child either.
            const QStringList Steps = Section.mid(Prefix.size()).split(QLatin1Char('\\'));
            // Under prefix "A\B\", section "A\B\C\D" gives the steps C and D and so the child C,
            // while "A\B\\C" gives an empty first step and is skipped.
            if (Steps.contains(QString()))
                continue;
            const QString& Name = Steps.front();
            // Duplicates across files and spellings are dropped without regard to case, keeping
            // the first spelling met.
            if (!Names.contains(Name, Qt::CaseInsensitive))
                Names << Name;
        }
    return Names;
}

std::optional<QString> RegistryValueFileName(const QString& KeyPath, const QString& ValueName)
{
    for (const QString& File : FilesFor(KeyPath))
        if (TMemIniFile(File).ValueExists(KeyPath, ValueName))
            return File;
    return std::nullopt;
}

std::optional<QString> ReadRegistryString(const QString& KeyPath, const QString& ValueName)
{
    const auto File = RegistryValueFileName(KeyPath, ValueName);
    if (!File)
        return std::nullopt;
    return TMemIniFile(*File).ReadString(KeyPath, ValueName, QString());
}

bool WriteRegistryString(const QString& KeyPath, const QString& ValueName, const QString& Value)
{
    const QString FileName = RegistryFileName();
    // Missing folders are created owner-only; an existing folder keeps its mode.
    if (!CreateOwnerOnlyFolder(QFileInfo(FileName).absolutePath()))
        return false;
    // The user's file holds the keys of the machine that the user set up alone, a password among them.
    TMemIniFile Registry(FileName, TFileAccess::OwnerOnly);
    // A machine key written here lands in the user's file, which readers consult after the
    // system-wide files, so a system-wide value still shadows it.
    Registry.WriteString(KeyPath, ValueName, Value);
    return Registry.UpdateFile();
}

bool ReplaceRegistryString(const QString& FileName, const QString& KeyPath, const QString& ValueName,
                           const QString& Value)
{
    // The file keeps its mode: the administrator's must stay readable to every user.
    TMemIniFile Registry(FileName);
    // A value is never added: a file that lacks it is left untouched.
    if (!Registry.ValueExists(KeyPath, ValueName))
        return false;
    Registry.WriteString(KeyPath, ValueName, Value);
    return Registry.UpdateFile();
}
