/*
 * Describes each older version's source layout (fields a conversion reads, directory indexes,
 * where selection items live, a password) and opens those source tables and lists for a data
 * module fixed to one version. MakeLayout builds one layout per version, Layouts caches them all
 * on first use, and OlderLayout clamps any version into the known range before looking one up. The
 * module registers the version's password with the default session for its whole life, opens each
 * source on request with its fields checked, and on destruction closes and frees everything before
 * removing the password.
 */
#include "utility/convert/OlderData.h"

#include "main/common/ProgramFiles.h"
#include "main/tables/HisInfo.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/UserFile.h"

namespace Utility {

namespace {

// Splits a space-separated Latin-1 list and drops empty pieces, so a doubled space where joined
// literals meet adds no name.
QStringList Split(const char* Names)
{
    return QString::fromLatin1(Names).split(u' ', Qt::SkipEmptyParts);
}

TOlderLayout MakeLayout(int Version)
{
    TOlderLayout Layout;
    // Versions 1 and 2 have no password; later ones use one derived from the version number.
    if (Version >= 3)
        Layout.Password = QStringLiteral("molgat") + QString::number(Version);
    // Selection items sit in tables up to version 6 and in lists afterwards, and only version 7
    // and later have a rank list, so exactly one of the two selection forms can be opened for any
    // version.
    Layout.SelItemTables = Version <= 6;
    Layout.RankList = Version >= 7;
    // Version 7 and later return early, with no selection field or order and no directory indexes.
    if (Version >= 7) {
        Layout.RecvHisFields = Split("RecvDateTime RecvWeek SchTel Tel CorpKana CorpKanji NameKana NameKanji Division "
                                     "Rank SelItem1 SelItem2 SelItem3");
        Layout.MeiboFields =
            Split("SchTel1 SchTel2 Tel1 Tel2 Pos Tdfkn Adrs1 Adrs2 JisCode KajoCode CorpKana CorpKanji "
                  "NameKana NameKanji PrivCorp Memo1 Memo2 Memo3 EMail Rank Latitude Longitude");
        // Only version 15's directory has the six extra fields.
        if (Version == 15)
            Layout.MeiboFields += Split("Msg Msg1 Msg2 BGColor ExtFile Note");
        return Layout;
    }
    if (Version >= 4) {
        Layout.RecvHisFields =
            Split("RecvDateTime SchTel Tel NameKana NameKanji Division Rank SelItem1 SelItem2 SelItem3");
        // Version 6 puts the weekday field second, e.g. RecvDateTime, RecvWeek, SchTel, Tel, and
        // so on.
        if (Version == 6)
            Layout.RecvHisFields.insert(1, QStringLiteral("RecvWeek"));
        Layout.SelItemField = QStringLiteral("Name");
        Layout.SelItemOrder = QStringLiteral("AxsDateTime");
    } else {
        Layout.RecvHisFields = Split("DATE TIME TEL NAME DIVISION RANK SELITEM1 SELITEM2 SELITEM3");
        // Version 1's history has no NAME field, and its selection tables name their item field
        // SELITEM.
        if (Version == 1)
            Layout.RecvHisFields.removeAll(QStringLiteral("NAME"));
        Layout.SelItemField = Version == 1 ? QStringLiteral("SELITEM") : QStringLiteral("NAME");
        // Version 3 orders selection items by AXS_DATETIME, version 2 by AXS, and version 1 has no
        // order field, so OpenSelItemTable then checks the item field alone.
        Layout.SelItemOrder = Version == 3   ? QStringLiteral("AXS_DATETIME")
                              : Version == 2 ? QStringLiteral("AXS")
                                             : QString();
    }
    // Versions 1 and 2 get no directory index.
    switch (Version) {
    case 6:
        Layout.MeiboFields =
            Split("SchTel1 SchTel2 Tel1 Tel2 Pos Tdfkn Adrs1 Adrs2 JisCode KajoCode NameKana NameKanji "
                  "PrivCorp Memo1 Memo2 EMail Rank Latitude Longitude");
        Layout.MeiboIndexes = Split("SchTel1 SchTel2");
        break;
    case 5:
    case 4:
        Layout.MeiboFields = Split("SchTel Tel PostCode Tdfkn Adrs1 Adrs2 JisCode KajoCode NameKana NameKanji PrivCorp "
                                   "Memo1 Memo2 Rank Latitude Longitude");
        Layout.MeiboIndexes = Split("SchTel");
        break;
    case 3:
        Layout.MeiboFields =
            Split("TEL1 TEL2 POS ADRS_JIS ADRS_REST JISCD KAJOCD KANA KANJI PRIVCORP MEMO RANK LAT LON");
        Layout.MeiboIndexes = Split("TEL1");
        break;
    case 2:
        Layout.MeiboFields = Split("TEL1 TEL2 ADRS_JIS ADRS_REST JISCD KANA KANJI MEMO RANK");
        break;
    default:
        Layout.MeiboFields = Split("TEL1 TEL2 ADRS_JIS ADRS_REST KANA KANJI MEMO RANK");
        break;
    }
    return Layout;
}

// Built once, on the first call, and shared afterwards; entry Version - 1 holds the layout of each
// version from FirstOlderVersion to LastOlderVersion.
const std::array<TOlderLayout, LastOlderVersion>& Layouts()
{
    static const std::array<TOlderLayout, LastOlderVersion> All = [] {
        std::array<TOlderLayout, LastOlderVersion> Made;
        for (int Version = FirstOlderVersion; Version <= LastOlderVersion; ++Version)
            Made[static_cast<size_t>(Version - 1)] = MakeLayout(Version);
        return Made;
    }();
    return All;
}

} // namespace

// Appends each decimal digit of the version in its full-width form, found by using the digit's
// value as the position in Digits; e.g. 12 gives the product name followed by full-width one and
// two.
QString OlderProductName(int Version)
{
    static const QString Digits = QStringLiteral("０１２３４５６７８９");
    QString Name = QStringLiteral("Tolvane");
    for (const QChar C : QString::number(Version))
        Name += Digits[C.digitValue()];
    return Name;
}

const TOlderLayout& OlderLayout(int Version)
{
    // A version outside the known range takes the nearest end's layout, e.g. one past
    // LastOlderVersion reads LastOlderVersion's.
    return Layouts().at(static_cast<size_t>(qBound(FirstOlderVersion, Version, LastOlderVersion) - 1));
}

TDMVxRelvoOlder::TDMVxRelvoOlder(int Version) : FVersion(Version)
{
    if (!OlderLayout(FVersion).Password.isEmpty())
        DefaultSession().AddPassword(OlderLayout(FVersion).Password);
}

TDMVxRelvoOlder::~TDMVxRelvoOlder()
{
    // Every source is closed first; the password added in the constructor is removed only
    // afterwards.
    CloseRecvHisTable();
    CloseMeiboTable();
    for (int I = 0; I < 3; ++I) {
        CloseSelItemTable(I);
        CloseSelItemList(I);
    }
    CloseRankList();
    if (!OlderLayout(FVersion).Password.isEmpty())
        DefaultSession().RemovePassword(OlderLayout(FVersion).Password);
}

void TDMVxRelvoOlder::Refuse(const QString& Text) const
{
    (void)CoreMessageBox(Text, ProductName(), MB_OK | MB_ICONSTOP);
}

// Answers false without a message when the file is missing, and with the refusal shown for any
// other file fault or table error, so the result alone cannot tell the two apart. A table that
// failed is closed but stays held in Table until its Close method resets it.
bool TDMVxRelvoOlder::OpenTable(std::unique_ptr<TParadoxTable>& Table, const QString& Folder, const QString& FileName,
                                const QStringList& Fields, const QStringList& Indexes, const QString& FailText)
{
    const TUserFileFault Fault = CheckUserFile(IncludeTrailingDelimiter(Folder) + FileName);
    if (Fault == TUserFileFault::Missing)
        return false;
    if (Fault != TUserFileFault::None) {
        Refuse(FailText);
        return false;
    }
    // Any table held before is replaced here.
    Table = std::make_unique<TParadoxTable>();
    Table->SetDatabaseName(IncludeTrailingDelimiter(Folder));
    Table->SetTableName(FileName);
    Table->SetExclusive(true);
    try {
        Table->Open();
        // A table without a field the conversion reads is not this version's table.
        for (const QString& Field : Fields)
            if (!Table->FindField(Field))
                throw EParadoxError(Table->FileName() + QStringLiteral(": no field ") + Field);
        // Each index is named after its field.
        for (const QString& Index : Indexes)
            Table->AddIndex(Index, Index);
    } catch (const EParadoxError&) {
        Table->Close();
        Refuse(FailText);
        return false;
    }
    return true;
}

bool TDMVxRelvoOlder::OpenRecvHisTable(const QString& Folder)
{
    return OpenTable(SourceRecvHisTable, Folder, RecvHisFileName, OlderLayout(FVersion).RecvHisFields, {},
                     OlderRecvHisOpenError);
}

bool TDMVxRelvoOlder::OpenMeiboTable(const QString& Folder)
{
    const TOlderLayout& Layout = OlderLayout(FVersion);
    return OpenTable(SourceMeiboTable, Folder, MeiboFileName, Layout.MeiboFields, Layout.MeiboIndexes,
                     OlderMeiboOpenError);
}

bool TDMVxRelvoOlder::OpenSelItemTable(int Index, const QString& Folder)
{
    const TOlderLayout& Layout = OlderLayout(FVersion);
    if (!Layout.SelItemTables || Index < 0 || Index > 2)
        return false;
    QStringList Fields{Layout.SelItemField};
    if (!Layout.SelItemOrder.isEmpty())
        Fields.append(Layout.SelItemOrder);
    return OpenTable(SourceSelItemTables[static_cast<size_t>(Index)], Folder,
                     QStringLiteral("SelItem%1.DB").arg(Index + 1), Fields, {}, OlderSelItemOpenError);
}

// Unlike OpenTable, only a missing file is told apart before loading; any other fault shows as a
// failed Load and a refusal, and the list stays held even then.
bool TDMVxRelvoOlder::OpenList(std::unique_ptr<THistoryData>& List, const QString& Folder, const QString& FileName,
                               int ItemBytes, const QString& FailText)
{
    const QString Path = IncludeTrailingDelimiter(Folder) + FileName;
    if (CheckUserFile(Path) == TUserFileFault::Missing)
        return false;
    List = std::make_unique<THistoryData>(Path, true, ItemBytes);
    if (List->Load())
        return true;
    Refuse(FailText);
    return false;
}

bool TDMVxRelvoOlder::OpenSelItemList(int Index, const QString& Folder)
{
    // The opposite test to OpenSelItemTable: lists exist only where the version has no selection
    // tables, that is, version 7 and later.
    if (OlderLayout(FVersion).SelItemTables || Index < 0 || Index > 2)
        return false;
    // Selection items are 30 bytes each; rank items are 20.
    return OpenList(SourceSelItemLists[static_cast<size_t>(Index)], Folder,
                    QStringLiteral("SelItem%1.mtd").arg(Index + 1), 30, OlderSelItemOpenError);
}

bool TDMVxRelvoOlder::OpenRankList(const QString& Folder)
{
    if (!OlderLayout(FVersion).RankList)
        return false;
    return OpenList(SourceRankList, Folder, RankFileName, 20, OlderRankOpenError);
}

void TDMVxRelvoOlder::CloseRecvHisTable()
{
    SourceRecvHisTable.reset();
}

void TDMVxRelvoOlder::CloseMeiboTable()
{
    SourceMeiboTable.reset();
}

void TDMVxRelvoOlder::CloseSelItemTable(int Index)
{
    if (Index >= 0 && Index <= 2)
        SourceSelItemTables[static_cast<size_t>(Index)].reset();
}

void TDMVxRelvoOlder::CloseSelItemList(int Index)
{
    // Items are freed before the list is destroyed; an unopened or out-of-range list is ignored.
    if (Index >= 0 && Index <= 2 && SourceSelItemLists[static_cast<size_t>(Index)]) {
        SourceSelItemLists[static_cast<size_t>(Index)]->FreeItems();
        SourceSelItemLists[static_cast<size_t>(Index)].reset();
    }
}

void TDMVxRelvoOlder::CloseRankList()
{
    if (SourceRankList) {
        SourceRankList->FreeItems();
        SourceRankList.reset();
    }
}

} // namespace Utility
