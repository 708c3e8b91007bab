/*
 * Does the list-print model's work that needs no window: loading and saving the two sources'
 * template files, building the item table, bounds-checked reads of items and layout entries,
 * counting the source table's records and the records per page, and copying the model. Layouts and
 * Templates are two-slot arrays reached through SourceIndex, with the history in slot 0 and Meibo
 * in slot 1. Most calls act on the slot of PrintSource, so PrintSource must be set before they
 * run.
 */
#include "transfer/print/ListPrt.h"

#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"

#include <QDir>

void TListPrintModel::LoadTemplates(const QString& DataPath)
{
    // Both sources are loaded whatever PrintSource is, so switching source later needs no reload.
    // Each list is read with its own source's item count, and that source's last layout is then
    // added to it.
    for (int Source : {SourceRecvHis, SourceMeibo}) {
        const int ItemCount = PrintItemCount(Source);
        TTemplateList& List = Templates[SourceIndex(Source)];
        List = LoadTemplateFile(TemplateFileName(DataPath, Source), ItemCount);
        AddLastLayoutTemplate(List, Layouts[SourceIndex(Source)]);
    }
}

bool TListPrintModel::SaveTemplateFile(const QString& DataPath) const
{
    return ::SaveTemplateFile(TemplateFileName(DataPath, PrintSource), Templates[SourceIndex(PrintSource)]);
}

QString TListPrintModel::TemplateFileName(const QString& DataPath, int Source)
{
    // A slash is added only when one is missing, so "data" and "data/" give the same file name.
    const QString Folder = DataPath.endsWith(QLatin1Char('/')) ? DataPath : DataPath + QLatin1Char('/');
    return Folder + (Source == SourceMeibo ? MeiboTemplateFile : RecvHisTemplateFile);
}

void TListPrintModel::BuildItemTable()
{
    // Items depends on PrintSource and SelectItems and is not rebuilt by itself, so call this
    // again after changing either.
    Items = ::BuildItemTable(PrintSource, SelectItems[0], SelectItems[1], SelectItems[2]);
}

std::optional<PrintItem> TListPrintModel::GetPrintItem(int ItemNo) const
{
    // A number outside the table gives nothing rather than reaching QList's unchecked operator[].
    if (ItemNo < 0 || ItemNo >= Items.size())
        return std::nullopt;
    return Items[ItemNo];
}

std::optional<LayoutEntry> TListPrintModel::GetLayoutEntry(int Source, int Index) const
{
    const TLayout& Layout = Layouts[SourceIndex(Source)];
    if (Index < 0 || Index >= Layout.size())
        return std::nullopt;
    return Layout[Index];
}

int TListPrintModel::GetLayoutCount(int Source) const
{
    return static_cast<int>(Layouts[SourceIndex(Source)].size());
}

void TListPrintModel::CountSourceRecords(TDMVxRelvo16& Module)
{
    const TDataTable Which = PrintSource == SourceMeibo ? TDataTable::Meibo : TDataTable::RecvHis;
    TTableUse Use(Module, Which);
    TTable* Table = PrintSource == SourceMeibo ? Module.Meibo() : Module.RecvHis();
    // Reset first, so a table that cannot be opened leaves 0 rather than the previous source's
    // count.
    SourceRecordCount = 0;
    if (Use.Opened() && Table) {
        Table->SetIndexName(QString());
        SourceRecordCount = Table->RecordCount();
    }
}

TListFontSpec TListPrintModel::FontSpec() const
{
    return {PrintSettings.FontName, PrintSettings.FontSize, PrintSettings.FontStyle, PrintSettings.FontCharset};
}

int TListPrintModel::CountRecordsPerPage(const TListTextMetrics& Metrics)
{
    const TPrintSettings& S = PrintSettings;
    TRecordsPerPageInput In;
    // Without printer info, the page height, dpi and scale keep the defaults of
    // TRecordsPerPageInput.
    if (PrinterInfo) {
        In.PageHeight = PrinterInfo->PageHeight;
        In.DpiY = PrinterInfo->DpiY;
        In.ScaleY = PrinterInfo->ScaleY;
    }
    In.OffsetY = S.OffsetY;
    In.HasTitle = !S.Title.trimmed().isEmpty();
    In.Font = FontSpec();
    In.ViewDate = S.ViewDate;
    In.DatePosX = S.DatePosX;
    In.DatePosY = S.DatePosY;
    In.ViewPage = S.ViewPage;
    In.PagePosX = S.PagePosX;
    In.PagePosY = S.PagePosY;
    In.RowCount = S.RowCount;
    In.TopRule = S.Line[RuleTop];
    In.TopRuleType = S.LineType[RuleTop];
    In.BottomRule = S.Line[RuleBottom];
    In.BottomRuleType = S.LineType[RuleBottom];
    RecordsPerPage = ::CountRecordsPerPage(In, Metrics);
    return RecordsPerPage;
}

std::unique_ptr<TListPrintModel> TListPrintModel::Snapshot() const
{
    auto Copy = std::make_unique<TListPrintModel>();
    Copy->PrintSettings = PrintSettings;
    Copy->PrintSource = PrintSource;
    Copy->Layouts = Layouts;
    Copy->Templates = Templates;
    Copy->RecordsPerPage = RecordsPerPage;
    Copy->SourceRecordCount = SourceRecordCount;
    // PrinterInfo is copied into a new object, so the snapshot never shares the printer with this
    // model. Items is copied as well, so the snapshot needs no BuildItemTable of its own.
    if (PrinterInfo)
        Copy->PrinterInfo = std::make_unique<TPrinterInfo>(*PrinterInfo);
    Copy->SelectItems = SelectItems;
    Copy->Items = Items;
    return Copy;
}
