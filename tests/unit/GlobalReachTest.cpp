#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

// The tables and the settings are handed to whoever works on them; only the programs' start sets
// and reads the program-wide pointers. A window, run or store that reached them again would work
// on whatever module the start last made, not the one its caller meant.

namespace {

// A use of the program-wide data module, its tables and pick lists, the address book's module or
// the settings; a member or a qualified name of the same spelling is not one.
const QRegularExpression GlobalUse(
    QStringLiteral(R"((?<![\w.>])(::)?(DMVxRelvo16|RecvHisTable|MeiboTable|RankHistory|SelItemHistory|DMFbarea|)"
                   R"(SettingsPath)\b(?!\.h)|(?<![\w.>&])(::)?Settings\.(?!h\b)|::Settings\b)"));

// The programs' start and the owners that define the variables.
const QStringList Starts = {
    QStringLiteral("apps/"),
    QStringLiteral("main/start/"),
    QStringLiteral("utility/start/"),
    QStringLiteral("main/pipeline/CallWiring.cpp"),
    QStringLiteral("main/tables/DBInfo.cpp"),
    QStringLiteral("main/tables/DBInfo.h"),
    QStringLiteral("main/settings/Settings.cpp"),
    QStringLiteral("main/settings/Settings.h"),
    QStringLiteral("main/identify/DBInfoFb.cpp"),
    QStringLiteral("main/identify/DBInfoFb.h"),
};

// A "Settings" of their own (the export's or the self-extractor's), which the pattern cannot tell apart.
const QSet<QString> OwnSettings = {
    QStringLiteral("transfer/export/ExportEncrypt.cpp"),
    QStringLiteral("transfer/export/ExportItems.cpp"),
    QStringLiteral("transfer/export/ExportSettings.h"),
    QStringLiteral("transfer/export/SfxLibrary.cpp"),
};

// The sources of the product that use a program-wide variable outside a comment.
QSet<QString> FilesReachingGlobals()
{
    QSet<QString> Found;
    const QString Root = QStringLiteral(VX_SOURCE_DIR "/");
    for (const char* Folder : {"apps", "main", "calls", "directory", "transfer", "utility", "widelayer"}) {
        QDirIterator It(Root + QLatin1String(Folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            QFile File(It.next());
            if (!File.open(QIODevice::ReadOnly))
                continue;
            for (const QString& Line : QString::fromUtf8(File.readAll()).split(u'\n'))
                if (Line.section(QStringLiteral("//"), 0, 0).contains(GlobalUse)) {
                    Found << File.fileName().mid(Root.size());
                    break;
                }
        }
    }
    return Found;
}

} // namespace

TEST(GlobalReach, OnlyTheStartsReachTheTablesAndSettings)
{
    const QSet<QString> Found = FilesReachingGlobals();
    ASSERT_TRUE(Found.contains(QStringLiteral("main/start/MainFormHost.cpp"))) << "the sources were not found";
    QStringList Reaching;
    for (const QString& File : Found) {
        const auto Under = [&File](const QString& Start) { return File.startsWith(Start); };
        if (std::none_of(Starts.begin(), Starts.end(), Under) && !OwnSettings.contains(File))
            Reaching << File;
    }
    Reaching.sort();
    EXPECT_EQ(Reaching, QStringList()) << "take the tables and settings from the constructor";
    QStringList Handed;
    for (const QString& File : OwnSettings)
        if (!Found.contains(File))
            Handed << File;
    Handed.sort();
    EXPECT_EQ(Handed, QStringList()) << "no own \"Settings\" there now: take them off OwnSettings";
}
