#include "main/common/ProductInfo.h"
#include "tests/support/ElfSections.h"
#include "tests/support/ProgramHarness.h"
#include "utility/start/UtilityRunning.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The build installed into a prefix of the test's own, as a desktop's administrator installs it:
// a plain `cmake --install`, without `--strip`. Answers the prefix with a trailing "/"; empty when the
// installation failed.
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

// Every file and link under Folder, relative to it, with its time of change and size.
QMap<QString, QString> FilesUnder(const QString& Folder)
{
    QMap<QString, QString> Files;
    const QDir Base(Folder);
    for (QDirIterator It(Folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         It.hasNext();) {
        const QFileInfo Info(It.next());
        Files.insert(Base.relativeFilePath(Info.filePath()), QString::number(Info.lastModified().toMSecsSinceEpoch()) +
                                                                 QLatin1Char('/') + QString::number(Info.size()));
    }
    return Files;
}

// What an office runs and nothing else: the programs, the libraries and helpers they load or start
// from their folder, the files beside them, the two menu entries and the two icons at every size.
QSet<QString> ExpectedFiles()
{
    QSet<QString> Files;
    for (const char* Name : {"VxRelvo16",           "VxUtil16",    "vxstartpw",          "vtxrestore",
                             "MappleKick",          "VxComm3.so",  "VxComm3ip.so",       "VxComm3ip",
                             "VxMapHost.so",        "Areadex.so",  "AreadexGeocoder.so", "Postroll.so",
                             "Placedex.so",         "Placefix.so", "Addrmend.so",        "Postmend.so",
                             "Dashrule.so",         "Numfind.so",  "Geomark.so",         "Namelore.so",
                             "Vtxcrtpup.so",        "Ringin.wav",  "VxRelvo16.pdf",      "Common/History/Rank.mtd",
                             "AddConv/Addrmend.tsv"})
        Files << QStringLiteral("lib/tolvane16/") + QLatin1String(Name);
    // The dictionaries as this build made them (their data and terms depend on what it was made from).
    for (const QString& Name : QDir(QStringLiteral(VX_BUILD_DIR "/bin/Dic")).entryList(QDir::Files))
        Files << QStringLiteral("lib/tolvane16/Dic/") + Name;
    for (const QString& Program : {QStringLiteral("VxRelvo16"), QStringLiteral("VxUtil16")}) {
        Files << QStringLiteral("bin/") + Program << QStringLiteral("share/applications/%1.desktop").arg(Program);
        for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
            Files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(Size).arg(Program);
    }
    return Files;
}

// The installation lays out exactly what an office runs, stripped and readable by every user,
// without a write into the build folder; both programs start from their menu entries, each with
// an icon of its own, and find their libraries in their installed program folder.
TEST(InstallE2ETest, TheInstalledProgramsStartFromTheirMenuEntries)
{
    TProgramHarness Program;
    // ctest's records and the tests' own programs (the update tests' build) are written while other
    // tests run; the manifest is CMake's record of what it installed, which it always writes there.
    const auto BuildFolder = [] {
        QMap<QString, QString> Files = FilesUnder(QStringLiteral(VX_BUILD_DIR));
        for (auto It = Files.begin(); It != Files.end();)
            It = It.key().startsWith(QLatin1String("Testing/")) || It.key().startsWith(QLatin1String("tests/")) ||
                         It.key() == QLatin1String("install_manifest.txt")
                     ? Files.erase(It)
                     : std::next(It);
        return Files;
    };
    const QMap<QString, QString> Before = BuildFolder();
    const QString Prefix = InstallInto(Program.TempPath(QStringLiteral("usr")));
    ASSERT_FALSE(Prefix.isEmpty());
    const QMap<QString, QString> After = BuildFolder();
    for (auto It = After.cbegin(); It != After.cend(); ++It) {
        EXPECT_EQ(Before.value(It.key()), It.value()) << "written by the installation: " << It.key().toStdString();
    }

    const QMap<QString, QString> Installed = FilesUnder(Prefix);
    const QSet<QString> Listed(Installed.keyBegin(), Installed.keyEnd());
    for (const QString& Extra : Listed - ExpectedFiles())
        ADD_FAILURE() << "installed, not what an office runs: " << Extra.toStdString();
    for (const QString& Missing : ExpectedFiles() - Listed)
        ADD_FAILURE() << "not installed: " << Missing.toStdString();
    for (const QString& File : Listed) {
        SCOPED_TRACE(File.toStdString());
        // Installed by an administrator, every file serves every user: the rank list a new data
        // folder starts with too, which the build writes for its owner alone.
        EXPECT_TRUE(QFileInfo(Prefix + File).permissions() & QFileDevice::ReadOther);
        if (const std::optional<QStringList> Sections = ElfSectionNames(Prefix + File))
            for (const QString& Section : *Sections) {
                EXPECT_FALSE(Section.startsWith(QLatin1String(".debug")) ||
                             Section.startsWith(QLatin1String(".zdebug")) || Section == QLatin1String(".symtab"))
                    << "not stripped: " << Section.toStdString();
            }
    }

    const auto Picture = [&Prefix](const char* Program) {
        QFile File(Prefix + QStringLiteral("share/icons/hicolor/48x48/apps/%1.png").arg(QLatin1String(Program)));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    };
    EXPECT_NE(Picture("VxRelvo16"), Picture("VxUtil16")) << "the utility has an icon of its own";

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
        const QString Exec = Entry.value(QStringLiteral("Exec")).toString();
        EXPECT_EQ(Exec, Prefix + QStringLiteral("bin/") + Name);
        EXPECT_EQ(Entry.value(QStringLiteral("Path")).toString(), Prefix + QStringLiteral("lib/tolvane16"));
        EXPECT_EQ(Entry.value(QStringLiteral("Icon")).toString(), Name);

        // Started as the desktop starts an entry: its command in its folder.
        Program.SetProgram(Name, Instance);
        Program.Process().setProgram(Exec);
        Program.Process().setWorkingDirectory(Entry.value(QStringLiteral("Path")).toString());
        ASSERT_TRUE(Program.Start());
        ASSERT_TRUE(Program.WaitForInstance());
        if (Name == QLatin1String("VxRelvo16")) {
            EXPECT_TRUE(Program.WaitForLine());
        }
        EXPECT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        // A library the program folder lacks would be named in a box.
        for (const QJsonObject& Box : Program.Boxes()) {
            EXPECT_FALSE(Box.value(QStringLiteral("text")).toString().contains(QStringLiteral(".so")))
                << QJsonDocument(Box).toJson().toStdString();
        }
        ASSERT_TRUE(Program.Terminate());
    }
}

} // namespace
