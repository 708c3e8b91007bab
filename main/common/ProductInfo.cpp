/*
 * Turns version numbers into display text; the program's own version comes from the compiled-in
 * constants.
 */
#include "main/common/ProductInfo.h"

QString VersionText(int Major, int Minor, int Release)
{
    // With the constants 16, 0, 0 the release is 0, so the text is "Version 16.0".
    if (Release != 0)
        return QStringLiteral("Version %1.%2.%3").arg(Major).arg(Minor).arg(Release);
    return QStringLiteral("Version %1.%2").arg(Major).arg(Minor);
}

QString ProductVersionText()
{
    return VersionText(ProductVersionMajor, ProductVersionMinor, ProductVersionRelease);
}
