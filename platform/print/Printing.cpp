#include "platform/print/Printing.h"

#include "platform/msg/MessageBoxFlags.h"
#include "platform/print/PageGeometry.h"
#include "platform/sys/Folders.h"
#include "platform/sys/UserFile.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

std::optional<QList<TPrinterEntry>>& TestPrinters()
{
    static std::optional<QList<TPrinterEntry>> List;
    return List;
}

QString PdfOverride()
{
    return qEnvironmentVariable("VX_PRINT_PDF");
}

// Whether this user may make a file in Folder: a folder the user may not write to (a read-only
// documents folder) is passed over, rather than the job failing once it has been drawn.
bool CanWriteIn(const QString& Folder)
{
    const QByteArray Path = QFile::encodeName(Folder);
    return QFileInfo(Folder).isDir() && ::access(Path.constData(), W_OK | X_OK) == 0;
}

// Where the PDF printer writes a job of that title unless the user chose another file: the user's
// documents folder, made (owner only) when the home has none; where that cannot be written, the
// home itself, else the temporary folder, so that the job is never lost for want of a folder. A
// file of that name already there is kept, and the job takes the next free numbered name beside it.
QString DefaultPdfFile(const QString& Title)
{
    QStringList Folders;
    const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!Documents.isEmpty() && (QFileInfo(Documents).isDir() || CreateOwnerOnlyFolder(Documents)))
        Folders << Documents;
    Folders << QDir::homePath() << QDir::tempPath();
    QString Folder = Folders.last();
    for (const QString& Each : Folders) {
        if (CanWriteIn(Each)) {
            Folder = Each;
            break;
        }
    }
    const QString Base = Folder + QLatin1Char('/') + (Title.isEmpty() ? QStringLiteral("印刷") : Title);
    QString File = Base + QStringLiteral(".pdf");
    for (int Number = 2; QFileInfo::exists(File); ++Number)
        File = Base + QStringLiteral(" (%1).pdf").arg(Number);
    return File;
}

// Makes the job's PDF file owner only before Qt writes into it: a list of calls holds the callers'
// numbers, which no other local user is to read. A file the user chose to write over keeps its own.
// The name is the user's: a FIFO, a device or a folder there is refused at once, never waited on.
bool CreateOwnerOnly(const QString& File)
{
    const TUserWriteTarget Opened = OpenUserFileForWrite(File, TUserWriteMode::Append);
    if (!Opened.Ok())
        return false;
    ::close(Opened.Fd);
    return true;
}

// Whether a PDF file ends with the end-of-file mark its writer puts last.
bool PdfEndsWhole(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly) || File.size() < 16 || !File.seek(File.size() - 16))
        return false;
    return File.read(16).contains("%%EOF");
}

// How the queue turns a landscape page onto its sheet. CUPS keeps it in the queue's PPD alone (its
// printer attributes do not carry it), so the PPD is fetched from the server the system's printing
// uses; a queue without one turns the page as CUPS does by default.
TLandscapeTurn QueueLandscapeTurn(const QString& Queue)
{
    char Path[1024] = "";
    time_t Modified = 0;
    const QByteArray Name = Queue.toUtf8();
    // The PPD interface is the only one that hands out the file; CUPS marks it as old, not as gone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const http_status_t Status = cupsGetPPD3(CUPS_HTTP_DEFAULT, Name.constData(), &Modified, Path, sizeof Path);
#pragma GCC diagnostic pop
    if (Status != HTTP_STATUS_OK || Path[0] == 0)
        return TLandscapeTurn::Plus90;
    TLandscapeTurn Turn = TLandscapeTurn::Plus90;
    QFile Ppd(QFile::decodeName(Path));
    if (Ppd.open(QIODevice::ReadOnly)) {
        while (!Ppd.atEnd()) {
            const QByteArray Line = Ppd.readLine().trimmed();
            if (Line.startsWith("*LandscapeOrientation:")) {
                if (Line.mid(22).trimmed() == "Minus90")
                    Turn = TLandscapeTurn::Minus90;
                break;
            }
        }
    }
    ::unlink(Path);
    return Turn;
}

// The queue's margins paper by paper: Qt answers them for the page size the printer holds, so the
// probe is set to each paper the queue offers in turn.
TUnprintable QueueUnprintable(QPrinter& Probe, const QPrinterInfo& Info)
{
    const auto Upright = [&Probe] {
        QPageLayout Layout = Probe.pageLayout();
        Layout.setOrientation(QPageLayout::Portrait);
        Layout.setUnits(QPageLayout::Millimeter);
        return Layout.minimumMargins();
    };
    TUnprintable Margins(Upright());
    for (const QPageSize& Paper : Info.supportedPageSizes()) {
        Probe.setPageSize(Paper);
        Margins.Papers.append({Paper, Upright()});
    }
    Margins.Turn = QueueLandscapeTurn(Info.printerName());
    return Margins;
}

// Runs Work, which may wait on a print server for seconds, on a thread of its own while the event
// loop turns: a call that rings meanwhile is taken at once, as between two pages.
template <typename TResult> TResult AwayFromWindows(const std::function<TResult()>& Work)
{
    if (!QCoreApplication::instance())
        return Work();
    TResult Result{};
    std::unique_ptr<QThread> Worker(QThread::create([&Result, &Work] { Result = Work(); }));
    QEventLoop Wait;
    QObject::connect(Worker.get(), &QThread::finished, &Wait, &QEventLoop::quit);
    Worker->start();
    if (!Worker->isFinished())
        Wait.exec();
    Worker->wait();
    return Result;
}

// The queue's own name: "queue/instance" names a set of options on the queue.
QByteArray QueueOf(const QString& Printer)
{
    return Printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// A queue's document is drawn into a file of the temporary folder named with the drawing process's
// id; a program killed mid-job (SIGKILL, a session killed) leaves its file behind, with the callers'
// numbers in it. Each later job removes those of this user whose process is gone.
QString SpoolPattern()
{
    return QStringLiteral("vxprint-%1-XXXXXX.pdf").arg(::getpid());
}

void RemoveOrphanedSpools()
{
    const QDir Temp(QDir::tempPath());
    const QStringList Spools{QStringLiteral("vxprint-*.pdf")};
    for (const QFileInfo& File : Temp.entryInfoList(Spools, QDir::Files | QDir::Hidden)) {
        bool Number = false;
        const pid_t Owner = File.fileName().section(u'-', 1, 1).toInt(&Number);
        if (!Number || Owner <= 0 || Owner == ::getpid() || File.ownerId() != ::getuid())
            continue;
        if (::kill(Owner, 0) == -1 && errno == ESRCH)
            QFile::remove(File.filePath());
    }
}

// Whether the queue is there, runs and takes jobs, asked of the server now: a stopped queue keeps a
// job to print it whenever someone starts it again, and a server that is gone answers nothing.
bool QueueTakesJobs(const QByteArray& Queue)
{
    char Uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, Uri, sizeof Uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     Queue.constData());
    ipp_t* Request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(Request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri);
    static const char* const Wanted[] = {"printer-state", "printer-is-accepting-jobs"};
    ippAddStrings(Request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, Wanted);
    ipp_t* Response = cupsDoRequest(CUPS_HTTP_DEFAULT, Request, "/");
    bool Ready = false;
    if (Response && ippGetStatusCode(Response) <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t* State = ippFindAttribute(Response, "printer-state", IPP_TAG_ENUM);
        ipp_attribute_t* Accepting = ippFindAttribute(Response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        Ready = State && ippGetInteger(State, 0) != IPP_PSTATE_STOPPED && Accepting && ippGetBoolean(Accepting, 0);
    }
    ippDelete(Response);
    return Ready;
}

// What the queue is to make of the document: the paper, the turn, the copies and the sides chosen
// for the job, which a PDF file does not carry.
struct TQueueOptions
{
    QByteArray Media;
    bool Landscape = false;
    int Copies = 1;
    bool Collate = false;
    QPrinter::DuplexMode Duplex = QPrinter::DuplexNone;
};

// Hands the finished document to the queue; the job's number, or 0 when the queue did not take it
// (it refuses jobs, it is full, stopped, or the server is gone). A job that went in while the queue
// stopped is taken back: it would print whenever someone starts the queue again.
int SubmitToQueue(const QByteArray& Queue, const QString& File, const QString& Title, const TQueueOptions& Job)
{
    if (!QueueTakesJobs(Queue))
        return 0;
    cups_option_t* Options = nullptr;
    int Count = 0;
    if (!Job.Media.isEmpty())
        Count = cupsAddOption("media", Job.Media.constData(), Count, &Options);
    if (Job.Copies > 1) {
        Count = cupsAddOption("copies", QByteArray::number(Job.Copies).constData(), Count, &Options);
        if (Job.Collate)
            Count = cupsAddOption("Collate", "True", Count, &Options);
    }
    const char* Sides = "one-sided";
    if (Job.Duplex == QPrinter::DuplexLongSide || (Job.Duplex == QPrinter::DuplexAuto && !Job.Landscape))
        Sides = "two-sided-long-edge";
    else if (Job.Duplex == QPrinter::DuplexShortSide || Job.Duplex == QPrinter::DuplexAuto)
        Sides = "two-sided-short-edge";
    Count = cupsAddOption("sides", Sides, Count, &Options);
    if (Job.Landscape)
        Count = cupsAddOption("landscape", "", Count, &Options);
    const int Id = cupsPrintFile2(CUPS_HTTP_DEFAULT, Queue.constData(), QFile::encodeName(File).constData(),
                                  Title.toUtf8().constData(), Count, Options);
    cupsFreeOptions(Count, Options);
    if (Id > 0 && !QueueTakesJobs(Queue)) {
        (void)cupsCancelJob2(CUPS_HTTP_DEFAULT, Queue.constData(), Id, 0);
        return 0;
    }
    return Id;
}

// Places the set-up dialog once it knows its size, before the window system draws it elsewhere.
class TPlaceOnShow : public QObject
{
public:
    TPlaceOnShow(QWidget* Dialog, QWidget* Owner) : QObject(Dialog), FOwner(Owner) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show && FOwner) {
            auto* Dialog = static_cast<QWidget*>(Watched);
            const QPoint Corner = FOwner->frameGeometry().topLeft() + QPoint(15, 15);
            const QScreen* Screen = FOwner->screen() ? FOwner->screen() : QGuiApplication::primaryScreen();
            const QRect Work = Screen ? Screen->availableGeometry() : QRect();
            Dialog->move(PlaceInside(Corner, Dialog->frameGeometry().size(), Work));
        }
        return false;
    }

private:
    QWidget* FOwner;
};

} // namespace

QPoint PlaceInside(QPoint Corner, QSize Size, const QRect& Work)
{
    if (Work.isEmpty())
        return Corner;
    int X = Corner.x();
    int Y = Corner.y();
    if (X + Size.width() > Work.right() + 1)
        X = Work.right() + 1 - Size.width();
    if (Y + Size.height() > Work.bottom() + 1)
        Y = Work.bottom() + 1 - Size.height();
    return {std::max(X, 0), std::max(Y, 0)};
}

void PlaceAtOwnerCorner(QWidget* Dialog, QWidget* Owner)
{
    Dialog->installEventFilter(new TPlaceOnShow(Dialog, Owner ? Owner->window() : nullptr));
}

QString PdfPrinterName()
{
    return QStringLiteral("PDF");
}

QList<TPrinterEntry> Printers()
{
    if (TestPrinters())
        return *TestPrinters();
    QList<TPrinterEntry> List;
    const QString Default = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& Info : QPrinterInfo::availablePrinters()) {
        QPrinter Probe(Info, QPrinter::HighResolution);
        const bool Color = Probe.colorMode() == QPrinter::Color || Info.supportedColorModes().contains(QPrinter::Color);
        const int Dpi = Probe.resolution();
        List.append({Info.printerName(), Color, Info.printerName() == Default, Dpi, QueueUnprintable(Probe, Info)});
    }
    List.append({PdfPrinterName(), true, Default.isEmpty()});
    return List;
}

bool HasPrinters()
{
    return !Printers().isEmpty();
}

QString DefaultPrinterName()
{
    const QList<TPrinterEntry> List = Printers();
    for (const TPrinterEntry& Info : List) {
        if (Info.IsDefault)
            return Info.Name;
    }
    return List.isEmpty() ? QString() : List.first().Name;
}

bool PrinterHasColor(const QString& Name)
{
    const std::optional<TPrinterEntry> Entry = FindPrinter(Name);
    return Entry && Entry->Color;
}

std::optional<TPrinterEntry> FindPrinter(const QString& Name)
{
    for (const TPrinterEntry& Info : Printers()) {
        if (Info.Name == Name)
            return Info;
    }
    return std::nullopt;
}

void SetPrintersForTest(std::optional<QList<TPrinterEntry>> List)
{
    TestPrinters() = std::move(List);
}

struct TPrintJob::TState
{
    QString Name;
    QPrinter Printer{QPrinter::HighResolution};
    QPainter Painter;
    bool Color = true;
    // The printer a PDF file stands in for; the "PDF" printer's own page is 600 per inch, as an
    // office printer's, with no margin it cannot print on.
    TPrinterEntry Device;
    // Whether the job has begun writing its output.
    bool Started = false;
    // The print queue the job goes to; empty when it goes to a PDF file. A queue's document is drawn
    // into Spool, a file of ours, and handed over whole once the last page is drawn: the system's
    // printing sends whatever was drawn when a job is given up, and says nothing of a queue that
    // does not take it.
    QString Queue;
    std::unique_ptr<QTemporaryFile> Spool;
    TQueueOptions QueueJob;
    int JobId = 0;

    [[nodiscard]] bool ToFile() const { return Printer.outputFormat() == QPrinter::PdfFormat; }

    // Turns a queue's job into one that draws into a private file of the temporary folder, owner
    // only, the page as the queue would have it. False when no such file can be made.
    [[nodiscard]] bool SpoolForQueue()
    {
        auto File = std::make_unique<QTemporaryFile>(QDir::tempPath() + QLatin1Char('/') + SpoolPattern());
        if (!File->open())
            return false;
        File->close();
        const QPageLayout Layout = Printer.pageLayout();
        const int Dpi = Printer.resolution();
        QueueJob.Media = Layout.pageSize().key().toUtf8();
        QueueJob.Landscape = Layout.orientation() == QPageLayout::Landscape;
        QueueJob.Copies = Printer.copyCount();
        QueueJob.Collate = Printer.collateCopies();
        QueueJob.Duplex = Printer.duplex();
        const QPrinter::ColorMode Mode = Printer.colorMode();
        if (!ToFile())
            Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(File->fileName());
        Printer.setPageLayout(Layout);
        Printer.setResolution(Dpi);
        Printer.setFullPage(true);
        Printer.setColorMode(Mode);
        // The queue makes the copies: the document holds each page once.
        Printer.setCopyCount(1);
        Spool = std::move(File);
        return true;
    }

    // The job draws on the whole sheet and lays the device's printable area on it by the painter's
    // viewport, from the margins the printer states for the upright sheet, turned with it. The list
    // printing's preview computes the area the same way, so that a page lands where it showed it,
    // in either orientation, whatever the system's own paint rectangle makes of the margins.
    void FitPage()
    {
        if (Printer.printerState() == QPrinter::Active)
            return;
        if (ToFile())
            Printer.setResolution(Device.Dpi);
        Printer.setFullPage(true);
        if (ToFile())
            Printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    }

    // Where the device can put ink on the sheet the job has chosen and turned, in its pixels.
    [[nodiscard]] QRect PrintableArea() const
    {
        const QPageLayout Layout = Printer.pageLayout();
        const QSizeF Sheet = Layout.fullRect(QPageLayout::Millimeter).size();
        const QMarginsF Margins =
            Device.Unprintable.On(Layout.pageSize(), Layout.orientation() == QPageLayout::Landscape);
        const int Dpi = Printer.resolution();
        const auto Pixels = [Dpi](double Millimetres) { return qRound(Millimetres / 25.4 * Dpi); };
        return QRect(QPoint(Pixels(Margins.left()), Pixels(Margins.top())),
                     QPoint(Pixels(Sheet.width()) - Pixels(Margins.right()) - 1,
                            Pixels(Sheet.height()) - Pixels(Margins.bottom()) - 1));
    }
};

TPrintJob::TPrintJob(const QString& PrinterName, const QString& Title) : State(std::make_unique<TState>())
{
    State->Printer.setDocName(Title);
    State->Name = PrinterName.isEmpty() ? DefaultPrinterName() : PrinterName;
    const std::optional<TPrinterEntry> Entry = FindPrinter(State->Name);
    State->Color = Entry && Entry->Color;
    // A queue the system does not list now (its server is gone) is still the queue that was chosen:
    // the job fails there rather than becoming a file nobody asked for.
    if (PdfOverride().isEmpty() && !State->Name.isEmpty() && State->Name != PdfPrinterName())
        State->Queue = State->Name;
    const bool ToFile = State->Queue.isEmpty() || QPrinterInfo::printerInfo(State->Name).isNull();
    if (Entry)
        State->Device = *Entry;
    if (ToFile) {
        State->Printer.setOutputFormat(QPrinter::PdfFormat);
        State->Printer.setPageSize(QPageSize(QPageSize::A4));
    } else {
        State->Printer.setPrinterName(State->Name);
    }
    State->FitPage();
    State->Printer.setColorMode(State->Color ? QPrinter::Color : QPrinter::GrayScale);
}

TPrintJob::~TPrintJob()
{
    // A job never ended (the program ends, a step threw) is given up, never sent as it stands.
    if (State->Painter.isActive())
        Abort();
}

bool TPrintJob::SetupDialog(QWidget* Owner)
{
    if (MessageBoxIsScripted())
        return ShowMessageBox(Owner, State->Name, QStringLiteral("印刷"), MB_OKCANCEL) == IDOK;
    if (State->Printer.outputFormat() == QPrinter::PdfFormat && State->Printer.outputFileName().isEmpty())
        State->Printer.setOutputFileName(DefaultPdfFile(State->Printer.docName()));
    QPrintDialog Dialog(&State->Printer, Owner);
    // On a queue, Qt's own choice of a PDF file proposes "<title>.pdf" in the home or the current
    // folder; a PDF file chosen there is the PDF printer's, in its folder under its free name.
    // The dialog fills its widgets again as it is shown: the name goes in once it stands.
    if (State->Printer.outputFileName().isEmpty()) {
        const QString Proposed = DefaultPdfFile(State->Printer.docName());
        QTimer::singleShot(0, &Dialog, [&Dialog, Proposed] {
            if (auto* File = Dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
                File->setText(Proposed);
        });
    }
    PlaceAtOwnerCorner(&Dialog, Owner);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // A printer chosen in the dialog may differ from the one the job began with, and printing into a
    // file there makes the job a file's.
    State->Queue.clear();
    if (State->Printer.outputFormat() == QPrinter::NativeFormat) {
        State->Name = State->Printer.printerName();
        State->Queue = State->Name;
        State->Color = PrinterHasColor(State->Name) && State->Printer.colorMode() == QPrinter::Color;
        State->Device = FindPrinter(State->Name).value_or(TPrinterEntry());
        State->FitPage();
    }
    return true;
}

QString TPrintJob::PrinterName() const
{
    return State->Name;
}

bool TPrintJob::Color() const
{
    return State->Color;
}

int TPrintJob::Resolution() const
{
    State->FitPage();
    return State->Printer.resolution();
}

QRect TPrintJob::PageRect() const
{
    State->FitPage();
    return {QPoint(0, 0), State->PrintableArea().size()};
}

bool TPrintJob::Begin(const QString& Title)
{
    State->Printer.setDocName(Title);
    if (State->Printer.outputFormat() == QPrinter::PdfFormat) {
        if (!PdfOverride().isEmpty())
            State->Printer.setOutputFileName(PdfOverride());
        else if (State->Printer.outputFileName().isEmpty())
            State->Printer.setOutputFileName(DefaultPdfFile(Title));
    }
    State->FitPage();
    RemoveOrphanedSpools();
    if (!State->Queue.isEmpty()) {
        // A queue that will not take the job is known before a page is drawn for it.
        const QByteArray Queue = QueueOf(State->Queue);
        if (!AwayFromWindows<bool>([&Queue] { return QueueTakesJobs(Queue); }) || !State->SpoolForQueue())
            return false;
        if (!State->Painter.begin(&State->Printer)) {
            State->Spool.reset();
            return false;
        }
    } else {
        const QString File = State->ToFile() ? State->Printer.outputFileName() : QString();
        const bool Made = !File.isEmpty() && !QFileInfo::exists(File);
        if (!File.isEmpty() && !CreateOwnerOnly(File))
            return false;
        if (!State->Painter.begin(&State->Printer)) {
            if (Made)
                QFile::remove(File);
            return false;
        }
    }
    State->Started = true;
    // The origin is the printable area's corner, and the device puts no ink on its margins; the
    // viewport and the clip hold over the following pages.
    const QRect Area = State->PrintableArea();
    State->Painter.setViewport(Area);
    State->Painter.setWindow(0, 0, Area.width(), Area.height());
    State->Painter.setClipRect(0, 0, Area.width(), Area.height());
    return true;
}

QPainter& TPrintJob::Painter()
{
    return State->Painter;
}

bool TPrintJob::NewPage()
{
    return State->Printer.newPage();
}

bool TPrintJob::End()
{
    const bool Ended = State->Painter.end();
    // The PDF writer does not look at what its writes return: a full disk or a file size limit
    // leaves a file cut short that it calls done. The file is whole when its last line is there.
    const bool Whole = Ended && State->Printer.printerState() != QPrinter::Error &&
                       (!State->ToFile() || PdfEndsWhole(State->Printer.outputFileName()));
    if (State->Queue.isEmpty())
        return Whole;
    if (Whole && State->Spool) {
        const QByteArray Queue = QueueOf(State->Queue);
        const QString File = State->Spool->fileName();
        const QString Title = State->Printer.docName();
        const TQueueOptions Options = State->QueueJob;
        State->JobId = AwayFromWindows<int>(
            [&Queue, &File, &Title, &Options] { return SubmitToQueue(Queue, File, Title, Options); });
    }
    // The queue has its own copy once it took the job; ours goes either way.
    State->Spool.reset();
    return State->JobId > 0;
}

void TPrintJob::Abort()
{
    if (State->Painter.isActive()) {
        (void)State->Printer.abort();
        if (State->Painter.isActive())
            State->Painter.end();
    }
    if (!State->Queue.isEmpty()) {
        // Nothing of a queue's job reaches the queue before its last page; one given up even after
        // that (the user's cancel while it went over) is taken back from the queue.
        State->Spool.reset();
        if (State->JobId > 0) {
            const QByteArray Queue = QueueOf(State->Queue);
            const int Id = std::exchange(State->JobId, 0);
            (void)AwayFromWindows<int>(
                [&Queue, Id] { return static_cast<int>(cupsCancelJob2(CUPS_HTTP_DEFAULT, Queue.constData(), Id, 0)); });
        }
        return;
    }
    // Only a file the job has begun to write is removed: a job that could not open the file the
    // user chose leaves what was there.
    // A device named as the file (a test's /dev/full) is no file of the job's.
    const QString File = State->Printer.outputFileName();
    if (State->Started && State->ToFile() && !File.isEmpty() && QFileInfo(File).isFile())
        QFile::remove(File);
}

QString TPrintJob::SavedFile() const
{
    if (!State->ToFile() || !PdfOverride().isEmpty() || !State->Queue.isEmpty())
        return {};
    return State->Printer.outputFileName();
}

QPrinter& TPrintJob::Printer()
{
    return State->Printer;
}
