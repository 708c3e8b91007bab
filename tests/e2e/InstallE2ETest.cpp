#include "main/common/ProductInfo.h"
#include "tests/support/ProgramHarness.h"
#include "utility/start/UtilityRunning.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The build installed into a prefix of the test's own, as a desktop's administrator installs it.
// Answers the prefix with a trailing "/"; empty when the installation failed.
QString InstallInto(const QString& Prefix)
{
    QProcess Install;
    Install.setProcessChannelMode(QProcess::MergedChannels);
    Install.start(QStringLiteral(VX_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VX_BUILD_DIR), QStringLiteral("--prefix"), Prefix});
    if (!Install.waitForFinished(120000) || Install.exitStatus() != QProcess::NormalExit || Install.exitCode() != 0) {
        ADD_FAILURE() << Install.readAll().toStdString();
        return {};
    }
    return Prefix + QLatin1Char('/');
}

// Both programs start from the prefix's bin/ and find their libraries in their installed program
// folder; the desktop's menu entries start them there, with the icon of the theme.
TEST(InstallE2ETest, TheInstalledProgramsStartFromThePrefix)
{
    TProgramHarness Program;
    const QString Prefix = InstallInto(Program.TempPath(QStringLiteral("usr")));
    ASSERT_FALSE(Prefix.isEmpty());
    const QString Folder = Prefix + QStringLiteral("lib/tolvane16/");

    for (const QString& Size : {QStringLiteral("16x16"), QStringLiteral("48x48"), QStringLiteral("256x256")})
        EXPECT_TRUE(QFileInfo::exists(Prefix + QStringLiteral("share/icons/hicolor/%1/apps/VxRelvo16.png").arg(Size)))
            << Size.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("VxRelvo16.desktop")));
    // Installed by an administrator, every file serves every user: the rank list a new data folder
    // starts with too, which the build writes for its owner alone.
    for (QDirIterator It(Prefix, QDir::Files, QDirIterator::Subdirectories); It.hasNext();)
        EXPECT_TRUE(QFileInfo(It.next()).permissions() & QFileDevice::ReadOther) << qPrintable(It.filePath());
    const struct
    {
        QString Name;
        QString Instance;
    } Programs[] = {{QStringLiteral("VxRelvo16"), MAIN_INSTANCE_NAME},
                    {QStringLiteral("VxUtil16"), Utility::UTILITY_INSTANCE_NAME}};
    for (const auto& [Name, Instance] : Programs) {
        SCOPED_TRACE(Name.toStdString());
        QSettings Entry(Prefix + QStringLiteral("share/applications/%1.desktop").arg(Name), QSettings::IniFormat);
        Entry.beginGroup(QStringLiteral("Desktop Entry"));
        EXPECT_EQ(Entry.value(QStringLiteral("Exec")).toString(), Prefix + QStringLiteral("bin/") + Name);
        EXPECT_EQ(Entry.value(QStringLiteral("Path")).toString(), Prefix + QStringLiteral("lib/tolvane16"));
        EXPECT_EQ(Entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("VxRelvo16"));

        Program.SetProgram(Name, Instance);
        Program.Process().setProgram(Prefix + QStringLiteral("bin/") + Name);
        ASSERT_TRUE(Program.Start());
        ASSERT_TRUE(Program.WaitForInstance());
        if (Name == QLatin1String("VxRelvo16")) {
            EXPECT_TRUE(Program.WaitForLine());
        }
        EXPECT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        // A library the program folder lacks would be named in a box.
        for (const QJsonObject& Box : Program.Boxes())
            EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().contains(QStringLiteral(".so")))
                << QJsonDocument(Box).toJson().toStdString();
        ASSERT_TRUE(Program.Terminate());
    }
}

} // namespace
