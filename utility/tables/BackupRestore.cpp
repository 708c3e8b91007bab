/*
 * Backs up and restores the data folder's table files and reports each group as a titled row with
 * a result code, which ResultMark and ResultReason turn into a mark and a reason. Backups go into
 * a time-named folder. A restore is sized first, against the destination's cluster size and free
 * space, and then copied group by group. Every copy goes through WizardFileCopier. WriteDataPath
 * and SeedRankList prepare a folder as the new data folder.
 */
#include "utility/tables/BackupRestore.h"

#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Folders.h"
#include "transfer/common/TelRules.h"
#include "utility/tables/TableSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace Utility {

// It starts as CopyOneTableFile and can be swapped, which changes every backup and restore copy
// below.
TFileCopier WizardFileCopier = CopyOneTableFile;

namespace {

const QString HisTemplate = QStringLiteral("一覧表カスタムテンプレートファイル（履歴）");
const QString MeiboTemplate = QStringLiteral("一覧表カスタムテンプレートファイル（名簿）");

// All five groups together, the size a full restore needs.
QStringList AllLists()
{
    return RecvHisFileList + MeiboFileList + RankFileList + SelItemFileList + TemplateFileList;
}

} // namespace

QString ResultMark(int Code)
{
    // Only CopyTableFilesDone gives ○; every other code gives ×.
    return Code == CopyTableFilesDone ? QStringLiteral("○") : QStringLiteral("×");
}

QString ResultReason(int Code)
{
    if (Code == CopyTableFilesFailed)
        return QStringLiteral("コピー失敗");
    if (Code == CopyTableFilesNoFolder)
        return QStringLiteral("フォルダーの作成に失敗");
    // Done, and any code not named above, have no reason text.
    return {};
}

QString DefaultBackupFolder(const QString& DataFolder)
{
    // The subfolder is named by the time TelRulesNow gives, as year, month and day, a space, then
    // hours, minutes and seconds, and it ends in "/".
    return IncludeTrailingDelimiter(DataFolder) + TelRulesNow().toString(QStringLiteral("yyyyMMdd HHmmss")) + u'/';
}

QString FormatKB(std::int64_t Bytes)
{
    // Rounds up to whole KB: 1 byte gives 1, 1024 gives 1, 1025 gives 2, and zero or less gives 0.
    // For 1234567 bytes: (1234567+1023)/1024 = 1206, shown as "1,206 " with the trailing space.
    const std::int64_t KB = Bytes <= 0 ? 0 : (Bytes + 1023) / 1024;
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(KB)) + u' ';
}

QList<TResultRow> CopyBackupGroups(const QString& Source, const QString& Dest)
{
    QList<TResultRow> Rows;
    Rows.append(
        {QStringLiteral("着信対応履歴ファイル"), CopyTableFiles(Source, Dest, RecvHisFileList, WizardFileCopier)});
    Rows.append({QStringLiteral("登録名簿ファイル"), CopyTableFiles(Source, Dest, MeiboFileList, WizardFileCopier)});
    Rows.append({QStringLiteral("ランクファイル"), CopyTableFiles(Source, Dest, RankFileList, WizardFileCopier)});
    Rows.append({QStringLiteral("選択項目ファイル"), CopyTableFiles(Source, Dest, SelItemFileList, WizardFileCopier)});
    // If Dest cannot be made, the templates get a single NoFolder row and are not tried.
    if (!CreateOwnerOnlyFolder(Dest)) {
        Rows.append({QStringLiteral("一覧表カスタムテンプレートファイル"), CopyTableFilesNoFolder});
        return Rows;
    }
    QList<TResultRow> Templates;
    bool Failed = false;
    // Stops at the first failed copy. A template missing from Source gets no row. Index 0 is the
    // history template, and every later one is labelled as the register-list template.
    for (int I = 0; I < TemplateFileList.size() && !Failed; ++I) {
        const QString& Name = TemplateFileList[I];
        if (!QFileInfo(Source + Name).isFile())
            continue;
        QFile::remove(Dest + Name);
        Failed = !WizardFileCopier(Source + Name, Dest + Name);
        if (!Failed)
            Templates.append({I == 0 ? HisTemplate : MeiboTemplate, CopyTableFilesDone});
    }
    // Each template that was removed from Dest, or that exists in Source, gets a Failed row, so no
    // partial set is reported as done.
    if (Failed) {
        // The templates go together or not at all.
        Templates.clear();
        for (int I = 0; I < TemplateFileList.size(); ++I)
            if (QFile::remove(Dest + TemplateFileList[I]) || QFileInfo(Source + TemplateFileList[I]).isFile())
                Templates.append({I == 0 ? HisTemplate : MeiboTemplate, CopyTableFilesFailed});
    }
    return Rows + Templates;
}

TRestoreMeasure MeasureRestore(const QString& Source, const QString& Dest)
{
    TRestoreMeasure Measure;
    // Sizes are counted in Dest's clusters, so NeededSize is the space the files will take there.
    Measure.ClusterSize = GetClusterSize(Dest);
    Measure.RecvHisSize = GetFilesSize(RecvHisFileList, Source, Measure.ClusterSize);
    Measure.MeiboSize = GetFilesSize(MeiboFileList, Source, Measure.ClusterSize);
    Measure.NeededSize = GetFilesSize(AllLists(), Source, Measure.ClusterSize);
    Measure.FreeSpace = GetDriveFreeSpace(Dest);
    return Measure;
}

QList<TResultRow> CopyRestoreGroups(const QString& Source, const QString& Dest, const TRestoreMeasure& Measure)
{
    QList<TResultRow> Rows;
    // A group with nothing in Source is neither copied nor listed, and Dest keeps its own files.
    if (Measure.RecvHisSize > 0)
        Rows.append(
            {QStringLiteral("着信対応履歴ファイル"), CopyTableFiles(Source, Dest, RecvHisFileList, WizardFileCopier)});
    if (Measure.MeiboSize > 0)
        Rows.append(
            {QStringLiteral("登録名簿ファイル"), CopyTableFiles(Source, Dest, MeiboFileList, WizardFileCopier)});
    const QList<std::pair<QString, QString>> Singles{
        {RankFileName, QStringLiteral("ランクファイル")},
        {SelItemFileNames[0], QStringLiteral("選択項目1ファイル")},
        {SelItemFileNames[1], QStringLiteral("選択項目2ファイル")},
        {SelItemFileNames[2], QStringLiteral("選択項目3ファイル")},
        {RecvHisTemplateFile, HisTemplate},
        {MeiboTemplateFile, MeiboTemplate},
    };
    for (const auto& [File, Title] : Singles) {
        if (!QFileInfo(Source + File).isFile())
            continue;
        // The file is written beside its place and renamed over it, so a failed copy keeps the old one.
        const QString Temporary = Dest + QStringLiteral(".") + File + QStringLiteral(".restoring");
        QFile::remove(Temporary);
        const bool Copied =
            WizardFileCopier(Source + File, Temporary) &&
            std::rename(QFile::encodeName(Temporary).constData(), QFile::encodeName(Dest + File).constData()) == 0;
        // After a successful rename this finds nothing; after a failure it clears the leftover.
        QFile::remove(Temporary);
        Rows.append({Title, Copied ? CopyTableFilesDone : CopyTableFilesFailed});
    }
    return Rows;
}

bool WriteDataPath(const QString& Folder)
{
    TMemIniFile Ini(SettingsFileName());
    Ini.WriteString(QStringLiteral("COMMON"), QStringLiteral("DataPath"), IncludeTrailingDelimiter(Folder));
    // False when the settings file could not be written.
    return Ini.UpdateFile();
}

void SeedRankList(const QString& Folder)
{
    // An existing rank file is never overwritten.
    if (QFileInfo::exists(IncludeTrailingDelimiter(Folder) + RankFileName))
        return;
    // The data module's rank list starts a new folder with the shipped list.
    TDMVxRelvo16 Module(Folder, ProgramPath, TModuleReach::Private);
    // A failed seeding is ignored, and the rank history is freed either way.
    try {
        Module.CreateRankHistory();
    } catch (const Exception&) {
    }
    Module.FreeRankHistory();
}

} // namespace Utility
