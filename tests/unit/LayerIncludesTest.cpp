/*
 * Checks the source tree's layering by reading the source files themselves. IncludesUnder collects
 * every quoted include below a folder. Offending keeps the includes whose header starts with a
 * forbidden prefix and with no allowed one. Each test first asserts that its folder yielded
 * includes, then expects no offenders. The last test searches the product folders for the
 * program's file names written as QStringLiteral literals anywhere outside ProgramFiles.h.
 */
#include "main/common/ProgramFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// The layers may only reach down: a stand-in of an outside library shares nothing with the program
// but the interface it implements, the platform knows nothing of the product, and the dictionary
// bindings take what they need of the program through interfaces of their own.

namespace {

// File is the including file relative to the source root; Header is the quoted path as written.
struct TInclude
{
    QString File;
    QString Header;
};

// Every quoted include of the sources below Folder (relative to the checkout).
QList<TInclude> IncludesUnder(const QString& Folder)
{
    // Matches a quoted include at the start of any line, with blanks allowed around the #. It is
    // static so the pattern is built once for all calls.
    static const QRegularExpression Include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    QList<TInclude> Result;
    const QString Root = QStringLiteral(VX_SOURCE_DIR "/");
    QDirIterator It(Root + Folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        QFile File(Path);
        // A file that cannot be opened contributes no includes.
        if (!File.open(QIODevice::ReadOnly))
            continue;
        const QString Text = QString::fromUtf8(File.readAll());
        for (auto Match = Include.globalMatch(Text); Match.hasNext();)
            Result.append({Path.mid(Root.size()), Match.next().captured(1)});
    }
    return Result;
}

QStringList Offending(const QString& Folder, const QStringList& Forbidden, const QStringList& Allowed = {})
{
    QStringList Found;
    for (const TInclude& Each : IncludesUnder(Folder)) {
        const auto Starts = [&](const QString& Prefix) { return Each.Header.startsWith(Prefix); };
        // A prefix test on the header path. For example, Forbidden {"main/"} with Allowed
        // {"main/common/"} reports main/start/x.h but not main/common/y.h.
        if (std::any_of(Forbidden.begin(), Forbidden.end(), Starts) &&
            std::none_of(Allowed.begin(), Allowed.end(), Starts))
            Found << Each.File + QStringLiteral(" -> ") + Each.Header;
    }
    return Found;
}

// The product's top folders. peers and platform lie below them and are checked against this list.
const QStringList ProductFolders = {
    QStringLiteral("apps/"),      QStringLiteral("utility/"),  QStringLiteral("main/"),     QStringLiteral("calls/"),
    QStringLiteral("directory/"), QStringLiteral("transfer/"), QStringLiteral("widelayer/")};

} // namespace

TEST(LayerIncludes, LowerLayersIncludeNothingOfTheProduct)
{
    // Guards against a wrong VX_SOURCE_DIR, since a scan that finds nothing would pass every
    // Offending check.
    ASSERT_FALSE(IncludesUnder(QStringLiteral("peers")).isEmpty()) << "the sources were not found";
    EXPECT_EQ(Offending(QStringLiteral("peers"), ProductFolders), QStringList());
    // platform may reach neither the product nor peers.
    EXPECT_EQ(Offending(QStringLiteral("platform"), ProductFolders + QStringList{QStringLiteral("peers/")}),
              QStringList());
}

TEST(LayerIncludes, DictionaryBindingsUseOnlyTheCommonHelpersOfTheCore)
{
    const QStringList Above = {QStringLiteral("main/"), QStringLiteral("apps/"), QStringLiteral("utility/")};
    for (const QString& Folder : {QStringLiteral("directory/dic"), QStringLiteral("directory/dicdialog")}) {
        ASSERT_FALSE(IncludesUnder(Folder).isEmpty()) << Folder.toStdString();
        // Dictionary bindings may include from main/ only through main/common/.
        EXPECT_EQ(Offending(Folder, Above, {QStringLiteral("main/common/")}), QStringList());
    }
}

TEST(LayerIncludes, WindowsReachNothingOfTheProgramsStart)
{
    // The start-up wires the windows together; a window that reached back into it would tie every
    // part to the whole program.
    for (const QString& Folder : {QStringLiteral("calls"), QStringLiteral("directory"), QStringLiteral("transfer")}) {
        ASSERT_FALSE(IncludesUnder(Folder).isEmpty()) << Folder.toStdString();
        // Neither main/start/ nor anything under apps/ may be included from these folders.
        EXPECT_EQ(Offending(Folder, {QStringLiteral("main/start/"), QStringLiteral("apps/")}), QStringList())
            << Folder.toStdString();
    }
}

TEST(LayerIncludes, TheProgramsOwnFileNamesAreWrittenInOnePlace)
{
    // A name spelled again elsewhere drifts from the list OwnedFiles protects.
    QStringList Names = {
        RecvHisFileName,           MeiboFileName,           AdrsFileName,        RankFileName,
        CallSpoolFileName,         CallSpoolFolderListName, ImportErrorFileName, ImportUnfinishedFileName,
        ImportRecvHisBackupFolder, ImportMeiboBackupFolder, RecvHisTemplateFile, MeiboTemplateFile,
        OptimizeBackupFolder,      RepairBackupFolder,      SettingsIniName,     PrinterFileName,
        CustomColorsFile,          ExportPasswordFileName};
    // SelItemFileNames is a list of its own, so it is appended after the single names.
    Names += SelItemFileNames;
    const QString Root = QStringLiteral(VX_SOURCE_DIR "/");
    QStringList Found;
    for (const QString& Folder : ProductFolders) {
        QDirIterator It(Root + Folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString Path = It.next();
            QFile File(Path);
            // ProgramFiles.h is where the names are defined, so it is the one file skipped.
            if (Path.endsWith(QStringLiteral("main/common/ProgramFiles.h")) || !File.open(QIODevice::ReadOnly))
                continue;
            const QString Text = QString::fromUtf8(File.readAll());
            for (const QString& Name : Names)
                if (Text.contains(QStringLiteral("QStringLiteral(\"") + Name + QStringLiteral("\")")))
                    Found << Path.mid(Root.size()) + QStringLiteral(": ") + Name;
        }
    }
    EXPECT_EQ(Found, QStringList());
}
