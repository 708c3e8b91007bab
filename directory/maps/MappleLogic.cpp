/*
 * Locates an installed Mapple and turns a request into the starter's switches. Two routes are
 * tried in order. First, a starter in ProgramFolder that answers "-I" with 0, whose "-V" status
 * gives the version. Second, a folder read from the registry that holds the document-driven
 * program, treated as version 1.
 */
#include "directory/maps/MappleLogic.h"

#include "main/common/CommonSys.h"
#include "main/common/CommonText.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"

#include <QFileInfo>

std::optional<TMappleInstall> FindMapple(const QString& ProgramFolder)
{
    const QString Folder = IncludeTrailingDelimiter(ProgramFolder);
    const QString Starter = Folder + QStringLiteral("MappleKick");
    if (RunProgram(Starter, {QStringLiteral("-I")}, Folder, false) == 0) {
        // The version is the exit status divided by 100, so a status of 500 gives 5.
        const int Status = RunProgram(Starter, {QStringLiteral("-V")}, Folder, false);
        return TMappleInstall{Folder, QStringLiteral("MappleKick"), Status / 100};
    }
    // The first edition came without the starter and is driven as a document instead.
    const QString Path = TrimBlanks(
        ReadRegistryString(QStringLiteral("HKEY_CURRENT_USER\\Software\\Super Mapple\\Version 1.0.1R\\Mapple\\App"),
                           QStringLiteral("Path"))
            .value_or(QString()));
    // The registry path must name an existing folder, and that folder must hold the "Mapple" file.
    if (Path.isEmpty() || !QFileInfo(Path).isDir())
        return std::nullopt;
    const QString AppFolder = IncludeTrailingDelimiter(Path);
    if (!QFileInfo(AppFolder + QStringLiteral("Mapple")).isFile())
        return std::nullopt;
    return TMappleInstall{AppFolder, QStringLiteral("Mapple"), 1};
}

QStringList MappleStarterArguments(const TMapRequest& Request)
{
    const bool Position = Request.Latitude != 0 && Request.Longitude != 0;
    const bool Address = !Request.Text.isEmpty();
    // Mode 1 uses the address whenever there is one; Mode 0 uses it only when there is no
    // position.
    const bool ByAddress = Request.Mode == 1 ? Address : !Position && Address;
    if (ByAddress)
        return {QStringLiteral("/ADDRESS=") + Request.Text};
    if (Position)
        return {QStringLiteral("/LAT=") + QString::number(Request.Latitude),
                QStringLiteral("/LON=") + QString::number(Request.Longitude)};
    // With neither an address nor a position, no switches are given.
    return {};
}
