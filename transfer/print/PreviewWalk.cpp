/*
 * Walks one page of records for the print preview and draws it into a scaled image. TPreviewWalk
 * opens the history or directory table, moves its cursor to the page's first record and steps
 * forwards through the directory or backwards through the history. For history items that need the
 * caller's directory record, it looks up that record lazily once per row. MakeListPage turns the
 * model into a TListPage, and RenderPreviewPage combines page, walk and renderer; PreviewPageImage
 * wraps that in a white image scaled from sheet to image pixels.
 */
#include "transfer/print/PreviewWalk.h"

#include "calls/HisPager.h"
#include "platform/db/Table.h"

#include <QPainter>

namespace {

// Index that orders the call history by receive time, which is what makes "from the last record
// backwards" newest first.
const QString DateIndex = QStringLiteral("RecvDateTime");

} // namespace

// Any early return leaves FAtEnd true, so the walk yields no rows and the renderer draws the
// header alone.
TPreviewWalk::TPreviewWalk(TDMVxRelvo16& Module, int Source, int PageNo, int RecordsPerPage, bool IgnoreTdfkn)
    : FSource(Source), FIgnoreTdfkn(IgnoreTdfkn)
{
    // The directory is opened for either source: for the history it supplies the caller entries.
    if (Source == SourceRecvHis)
        FHistoryUse.emplace(Module, TDataTable::RecvHis);
    FMeiboUse.emplace(Module, TDataTable::Meibo);
    const bool Opened = Source == SourceRecvHis ? FHistoryUse->Opened() : FMeiboUse->Opened();
    FMeibo = Module.Meibo();
    FTable = Source == SourceRecvHis ? Module.RecvHis() : FMeibo;
    if (!Opened || !FTable || RecordsPerPage <= 0)
        return;
    FRow = std::make_unique<TTableFieldValues>(*FTable);
    if (Source == SourceMeibo)
        FEntry = std::make_unique<TTableFieldValues>(*FTable);
    else if (FMeiboUse->Opened() && FMeibo)
        FEntry = std::make_unique<TTableFieldValues>(*FMeibo);

    // An empty index name selects the directory's primary index.
    FTable->SetIndexName(Source == SourceRecvHis ? DateIndex : QString());
    const int Count = FTable->RecordCount();
    // Computed in long long so that a large page number times RecordsPerPage cannot overflow; for
    // example page 3 at 50 per page skips 100 records and starts the running number at 101.
    const long long Skip = static_cast<long long>(qMax(1, PageNo) - 1) * RecordsPerPage;
    if (Skip >= Count)
        return;
    FRunning = static_cast<int>(Skip) + 1;
    FAtEnd = false;
    if (Source == SourceMeibo) {
        FTable->First();
        FTable->MoveBy(static_cast<int>(Skip));
        return;
    }
    // Newest first: the page's first record is Skip records before the last one. Reach it from the
    // nearer end, so that the last pages of a long history cost no more than the first; in the
    // middle the newer records are counted by date rather than passed one by one.
    if (Count - 1 - Skip < 2000) {
        // With Count 500 and Skip 100 this moves 399 records from the first, which lands 100
        // records before the newest.
        FTable->First();
        FTable->MoveBy(Count - 1 - static_cast<int>(Skip));
    } else {
        MoveBehindNewest(*FTable, static_cast<int>(Skip));
    }
}

TPreviewWalk::~TPreviewWalk() = default;

void TPreviewWalk::Next()
{
    if (FAtEnd)
        return;
    // The cached lookup belongs to the previous row, so it is dropped before the cursor moves.
    FEntryFound.reset();
    ++FRunning;
    if (FSource == SourceMeibo) {
        FTable->Next();
        FAtEnd = FTable->Eof();
    } else {
        FTable->Prior();
        FAtEnd = FTable->Bof();
    }
}

const TFieldValues* TPreviewWalk::DirectoryEntry()
{
    if (!FEntry || !FMeibo)
        return nullptr;
    // Looked up on first use and cached until Next, so several directory items in one row cost a
    // single lookup.
    if (!FEntryFound)
        FEntryFound = LocateCallerEntry(*FTable, *FMeibo);
    return *FEntryFound ? FEntry.get() : nullptr;
}

// Tries the SchTel1 index, then SchTel2, and leaves Meibo on whichever index was tried last. A
// blank number never matches.
bool LocateCallerEntry(TTable& History, TTable& Meibo)
{
    const QString SchTel = History.FieldByName(QStringLiteral("SchTel")).AsString().trimmed();
    if (SchTel.isEmpty())
        return false;
    for (const QString& Index : {QStringLiteral("SchTel1"), QStringLiteral("SchTel2")}) {
        Meibo.SetIndexName(Index);
        if (Meibo.FindKey({SchTel}))
            return true;
    }
    return false;
}

QString TPreviewWalk::GetItemText(int ItemNo)
{
    if (FAtEnd || !FRow)
        return QString();
    if (FSource == SourceMeibo)
        return MeiboItemText(ItemNo, *FRow, FIgnoreTdfkn);
    // The directory lookup runs only for items that ask for it, so rows printing no directory
    // column never search Meibo.
    return HistoryItemText(ItemNo, *FRow, NeedsDirectoryRecord(ItemNo) ? DirectoryEntry() : nullptr, FIgnoreTdfkn);
}

// Layout and Headers are filled in one loop, so Headers[I] always titles Layout[I].
TListPage MakeListPage(const TListPrintModel& Model, int PageNo, int PageCount, bool Preview)
{
    TListPage Page;
    Page.Settings = &Model.PrintSettings;
    Page.Source = Model.PrintSource;
    for (int I = 0; I < Model.GetLayoutCount(Model.PrintSource); ++I) {
        const LayoutEntry Entry = *Model.GetLayoutEntry(Model.PrintSource, I);
        Page.Layout << Entry;
        Page.Headers << GetHeaderText(Model.PrintSource, Entry.ItemNo, Model.ItemTable());
    }
    Page.RecordsPerPage = Model.RecordsPerPage;
    Page.PageNo = PageNo;
    Page.PageCount = PageCount;
    if (const TPrinterInfo* Printer = Model.PrinterInfo.get()) {
        Page.DpiX = Printer->DpiX;
        Page.DpiY = Printer->DpiY;
        // The preview draws on the whole sheet, so the printable area is shifted by the printer's
        // physical offsets. The printer's own page already starts at that area, so printing uses
        // the origin. Without printer info, the DPI stays 0 and the frame stays empty.
        Page.Frame =
            Preview ? QRect(Printer->PhysicalOffsetX, Printer->PhysicalOffsetY, Printer->PageWidth, Printer->PageHeight)
                    : QRect(0, 0, Printer->PageWidth, Printer->PageHeight);
    }
    Page.Outline = Preview;
    Page.Screen = Preview;
    return Page;
}

void RenderPreviewPage(QPainter& Painter, const TListPrintModel& Model, TDMVxRelvo16& Module, int PageNo,
                       const TListTextMetrics& Metrics)
{
    const int PageCount = PageCountOf(Model.SourceRecordCount, Model.RecordsPerPage);
    const TListPage Page = MakeListPage(Model, PageNo, PageCount, true);
    // The walk, and with it the opened tables, lives only for this one page. Whether a further
    // page exists is not used here.
    TPreviewWalk Walk(Module, Model.PrintSource, PageNo, Model.RecordsPerPage, Model.PrintSettings.IgnoreTdfkn);
    TListPageRenderer(Metrics).Render(Painter, Page, Walk);
}

// An empty sheet or pixel size gives a null image.
QImage PreviewPageImage(const TListPrintModel& Model, TDMVxRelvo16& Module, int PageNo, QSize Sheet, QSize Pixels,
                        const TListTextMetrics& Metrics)
{
    if (Sheet.isEmpty() || Pixels.isEmpty())
        return {};
    QImage Image(Pixels, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    // Maps sheet pixels onto image pixels per axis; for example, a 2000×3000 sheet drawn at
    // 500×750 scales both axes by 0.25.
    Painter.scale(double(Pixels.width()) / Sheet.width(), double(Pixels.height()) / Sheet.height());
    RenderPreviewPage(Painter, Model, Module, PageNo, Metrics);
    return Image;
}
