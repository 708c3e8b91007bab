/*
 * Checks the text helpers behind the version-information display: the version, device-version and
 * adapter-count strings, memory figures read from a meminfo-style file, the system name read from
 * an os-release-style file, and the library details collected from the settings. The memory and
 * system-name readers take a path, so each case writes its own file through WriteTemp. The last
 * test changes the global Settings and copies them back at the end.
 */
#include "main/help/VerInfoData.h"

#include "main/common/ProductInfo.h"

#include "main/settings/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes Bytes to Name in Dir and returns the path. Opening WriteOnly truncates, so reusing a name
// replaces the earlier case's contents.
QString WriteTemp(const QTemporaryDir& Dir, const char* Name, const QByteArray& Bytes)
{
    const QString Path = Dir.filePath(QLatin1String(Name));
    QFile File(Path);
    File.open(QIODevice::WriteOnly);
    File.write(Bytes);
    return Path;
}

} // namespace

TEST(VerInfoDataTest, FormatsVersionsAndCounts)
{
    // A zero release is dropped, but the minor number is kept even when it is zero.
    EXPECT_EQ(VersionText(16, 0, 3), QStringLiteral("Version 16.0.3"));
    EXPECT_EQ(VersionText(16, 1, 0), QStringLiteral("Version 16.1"));
    EXPECT_EQ(VersionText(16, 0, 0), QStringLiteral("Version 16.0"));
    // The splash draws the same text as the dialog's title.
    EXPECT_EQ(ProductVersionText(), VersionText(ProductVersionMajor, ProductVersionMinor, ProductVersionRelease));
    EXPECT_EQ(DeviceVersionText(0x02000007), QStringLiteral(":  2.0.0.7"));
    EXPECT_EQ(DeviceVersionText(0xFF10200A), QStringLiteral(":  255.16.32.10"));
    EXPECT_EQ(AdapterCountText(12, false), QStringLiteral(":  12"));
    EXPECT_EQ(AdapterCountText(3, true), QStringLiteral(":  3 (Extend Mode)"));
}

TEST(VerInfoDataTest, ReadsMemoryAndSystemName)
{
    QTemporaryDir Dir;
    const struct
    {
        QByteArray MemInfo;
        bool Valid;
        QString Available;
        QString Percent;
    } Cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    4000000 kB\n", true,
         QStringLiteral("利用可能なメモリ:  4,000,000 / 16,000,000 (KB)"), QStringLiteral("[25.0 %]")},
        {"MemTotal: 3000 kB\nMemFree: 1000 kB\n", true, QStringLiteral("利用可能なメモリ:  1,000 / 3,000 (KB)"),
         QStringLiteral("[33.3 %]")},
        {"nothing useful\n", false, {}, {}},
    };
    for (const auto& Case : Cases) {
        const TMemoryStatus Status = ReadMemoryStatus(WriteTemp(Dir, "meminfo", Case.MemInfo));
        EXPECT_EQ(Status.Valid, Case.Valid) << Case.MemInfo.constData();
        if (Case.Valid) {
            EXPECT_EQ(MemoryAvailableText(Status), Case.Available);
            EXPECT_EQ(MemoryPercentText(Status), Case.Percent);
        }
    }
    // A missing file gives an invalid status, not an error.
    EXPECT_FALSE(ReadMemoryStatus(Dir.filePath(QStringLiteral("missing"))).Valid);

    // PRETTY_NAME is preferred over NAME, and the result is followed by two spaces and a bracketed
    // part.
    const QString Pretty = SystemNameText(
        WriteTemp(Dir, "os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"));
    EXPECT_TRUE(Pretty.startsWith(QStringLiteral("Debian GNU/Linux 12 (bookworm)  ["))) << qPrintable(Pretty);
    EXPECT_TRUE(Pretty.endsWith(QLatin1Char(']')));
    // Single quotes are stripped too, and NAME is used when PRETTY_NAME is absent.
    EXPECT_TRUE(SystemNameText(WriteTemp(Dir, "os-release2", "NAME='Plain'\n")).startsWith(QStringLiteral("Plain  [")));
    // Even with no file, some non-empty name is returned.
    EXPECT_FALSE(SystemNameText(Dir.filePath(QStringLiteral("none"))).isEmpty());
}

TEST(VerInfoDataTest, AsksTheOtherDeviceLibrary)
{
    // Only EXPECT checks follow, so the restore at the end always runs.
    const TSettings Saved = Settings;
    // With IPPBX false the serial library is the one in use and the IP one is the other, and the
    // reverse when true. The other library is loaded only to report its version and kinds.
    for (const bool IP : {false, true}) {
        Settings.IPPBX = IP;
        Settings.AdapterExtend = IP;
        const TVersionInfoParams Params = CollectVersionInfoParams(::Settings, QStringLiteral(VX_BIN_DIR "/"));
        const TDeviceLibraryInfo& Other = IP ? Params.Serial : Params.IP;
        const TDeviceLibraryInfo& InUse = IP ? Params.IP : Params.Serial;
        EXPECT_TRUE(Other.Loaded) << IP;
        EXPECT_NE(Other.Version, 0u) << IP;
        EXPECT_GT(Other.KindCount, 0) << IP;
        EXPECT_FALSE(InUse.Loaded) << "no library in use yet";
        EXPECT_EQ(Params.AdapterExtend, IP);
    }
    QTemporaryDir Empty;
    Settings.IPPBX = false;
    // An empty folder holds no library, so the other library cannot be loaded.
    EXPECT_FALSE(CollectVersionInfoParams(::Settings, Empty.path() + QLatin1Char('/')).IP.Loaded);
    Settings = Saved;
}
