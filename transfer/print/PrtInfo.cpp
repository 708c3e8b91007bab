/*
 * Keeps the list printing's printer: the device list in use, the printer stored in a file as a
 * length-prefixed device mode, and the pixel metrics derived from that mode. Loading, choosing by
 * index and taking the current selection each build device-mode fields, encode them and hand them
 * to Adopt. Adopt sets the names and runs ReadDeviceMetrics, which recomputes sheet, margins and
 * scale from the device's caps and copies the printer into the shared CurrentPrinter selection.
 * Until SetPrinterDevices installs a list, PrinterDevices returns a list holding only the PDF
 * printer.
 */
#include "transfer/print/PrtInfo.h"

#include "main/common/CommonText.h"
#include "platform/print/PageGeometry.h"
#include "platform/sys/SafeWrite.h"
#include "transfer/print/DevMode.h"

#include <QFile>
#include <QtEndian>
#include <cstdlib>

namespace {

// Gives PdfPrinterCaps for any name it is asked about.
class TPdfOnly final : public TPrinterDevices
{
public:
    QStringList Names() const override { return {PdfPrinterDeviceName}; }
    QString DefaultName() const override { return PdfPrinterDeviceName; }
    TPrinterCaps Caps(const QString&) const override { return PdfPrinterCaps(); }
};

// Not owned; null selects the PDF-only list.
const TPrinterDevices* Installed = nullptr;

// There are 25.4 mm to an inch; for example, 210 mm at 600 dpi is about 4960.6 before RoundOff.
int Pixels(double Millimetres, int Dpi)
{
    return static_cast<int>(RoundOff(Millimetres / 25.4 * Dpi));
}

QPageSize::PageSizeId FirstPaper(const TPrinterCaps& Caps)
{
    // A printer that names no papers is treated as having A4 first.
    return Caps.Papers.isEmpty() ? QPageSize::A4 : Caps.Papers.first();
}

} // namespace

// The product is taken in 64 bits so that A × B cannot overflow. The magnitude is rounded half up
// and the sign applied afterwards: MulDiv(10, 600, 72) is (6000 + 36) / 72 = 83, and MulDiv(-3, 1,
// 2) is -(3 + 1) / 2 = -2.
int MulDiv(int A, int B, int C)
{
    if (C == 0)
        return -1;
    const long long Product = static_cast<long long>(A) * B;
    const long long Half = std::llabs(static_cast<long long>(C)) / 2;
    const bool Negative = (Product < 0) != (C < 0);
    const long long Result = (std::llabs(Product) + Half) / std::llabs(static_cast<long long>(C));
    return static_cast<int>(Negative ? -Result : Result);
}

TPrinterCaps PdfPrinterCaps()
{
    TPrinterCaps Caps;
    // Takes each code below DMPAPER_USER that PaperOfCode maps to a Qt paper.
    for (int Code = 1; Code < DMPAPER_USER; ++Code)
        if (const auto Id = PaperOfCode(Code))
            Caps.Papers.append(*Id);
    // A4 first: the paper a new list starts on here.
    Caps.Papers.removeAll(QPageSize::A4);
    // Removing A4 before prepending leaves exactly one A4, at the front, whether or not the loop
    // produced it.
    Caps.Papers.prepend(QPageSize::A4);
    return Caps;
}

const TPrinterDevices& PrinterDevices()
{
    static const TPdfOnly PdfOnly;
    return Installed ? *Installed : PdfOnly;
}

void SetPrinterDevices(const TPrinterDevices* Devices)
{
    Installed = Devices;
}

TPrinterSelection& CurrentPrinter()
{
    static TPrinterSelection Selection;
    return Selection;
}

TPrinterInfo::TPrinterInfo(const QString& FileName) : FileName(FileName)
{
    // The file is read at construction, so every object has a device mode and metrics from the
    // start.
    LoadPrinterSettings();
}

void TPrinterInfo::LoadPrinterSettings()
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        UsePrinter(-1);
        return;
    }
    // The length is not trusted: the file must hold exactly that many bytes, of a record of ours.
    const QByteArray Bytes = File.read(4 + DevModeMaxSize + 1);
    if (Bytes.size() < 4) {
        UsePrinter(-1);
        return;
    }
    const qint32 Length = qFromLittleEndian<qint32>(Bytes.constData());
    const QByteArray Mode = Bytes.mid(4);
    // The declared length must equal the bytes that follow; a length of 100 followed by 120 bytes
    // is rejected without decoding.
    const auto Fields = Length == Mode.size() ? DecodeDevMode(Mode) : std::nullopt;
    if (!Fields || !PrinterDevices().Names().contains(Fields->Name)) {
        UsePrinter(-1);
        return;
    }
    // What a driver would validate: a copy count it can print and an orientation it knows.
    TDevModeFields Valid = *Fields;
    Valid.Copies = qBound(1, Valid.Copies, 9999);
    if (Valid.Orientation != DMORIENT_LANDSCAPE)
        Valid.Orientation = DMORIENT_PORTRAIT;
    // Adopt computes PageWidth and PageHeight, which the check below reads, so the adoption must
    // come first.
    Adopt(Valid.Name, EncodeDevMode(Valid));
    // And a sheet it can print on: a stored size that leaves nothing inside the printer's margins
    // (only a damaged file holds one) gives way to the printer's first paper.
    if (PageWidth <= 0 || PageHeight <= 0) {
        const QPageSize::PageSizeId First = FirstPaper(PrinterDevices().Caps(Valid.Name));
        Valid.Paper = QPageSize(First);
        Valid.PaperCode = PaperCodeOf(First);
        // The second adoption recomputes the metrics for the replacement paper.
        Adopt(Valid.Name, EncodeDevMode(Valid));
    }
}

void TPrinterInfo::UsePrinter(int Index)
{
    const TPrinterDevices& Devices = PrinterDevices();
    const QStringList Names = Devices.Names();
    // Any index out of range, including -1, picks the default printer; orientation and copies keep
    // TDevModeFields' defaults.
    const QString Name = Index >= 0 && Index < Names.size() ? Names[Index] : Devices.DefaultName();
    const TPrinterCaps Caps = Devices.Caps(Name);
    TDevModeFields Fields;
    Fields.Name = Name;
    const QPageSize::PageSizeId First = FirstPaper(Caps);
    Fields.Paper = QPageSize(First);
    Fields.PaperCode = PaperCodeOf(First);
    Adopt(Name, EncodeDevMode(Fields));
}

void TPrinterInfo::UseCurrentPrinter()
{
    const TPrinterSelection& Current = CurrentPrinter();
    TDevModeFields Fields;
    // An empty name means the default printer. Copies below 1 become 1, and no upper bound is
    // applied here.
    Fields.Name = Current.Name.isEmpty() ? PrinterDevices().DefaultName() : Current.Name;
    Fields.Paper = Current.Paper;
    Fields.PaperCode = PaperCodeOf(Current.Paper.id());
    Fields.Orientation = Current.Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    Fields.Copies = qMax(1, Current.Copies);
    Adopt(Fields.Name, EncodeDevMode(Fields));
}

void TPrinterInfo::Adopt(const QString& Name, const QByteArray& Mode)
{
    DeviceName = Name;
    // The driver name is "PDF" for the PDF device and "CUPS" for every other device.
    DriverName = Name == PdfPrinterDeviceName ? QStringLiteral("PDF") : QStringLiteral("CUPS");
    PortName.clear();
    DeviceMode = Mode;
    DeviceModeSize = static_cast<int>(Mode.size());
    // Metrics come last because they read DeviceMode through Paper and GetOrientation.
    ReadDeviceMetrics();
}

bool TPrinterInfo::SavePrinterSettings() const
{
    QByteArray Bytes(4, '\0');
    // The header is the signed 32-bit little-endian length that LoadPrinterSettings checks. The
    // file is written owner-only, and the call returns true only for Written.
    qToLittleEndian(static_cast<qint32>(DeviceMode.size()), Bytes.data());
    return WriteFileSafely(FileName, Bytes + DeviceMode, TFileAccess::OwnerOnly) == TSafeWriteResult::Written;
}

QPageSize TPrinterInfo::Paper() const
{
    // A mode that does not decode reports A4.
    if (const auto Fields = DecodeDevMode(DeviceMode))
        return Fields->Paper;
    return QPageSize(QPageSize::A4);
}

void TPrinterInfo::ReadDeviceMetrics()
{
    const TPrinterCaps Caps = PrinterDevices().Caps(DeviceName);
    DpiX = Caps.DpiX;
    DpiY = Caps.DpiY;
    QSizeF Sheet = Paper().size(QPageSize::Millimeter);
    const bool Landscape = GetOrientation() == DMORIENT_LANDSCAPE;
    // Landscape swaps the sheet's sides, and the margins are turned the same way by
    // Unprintable.On.
    if (Landscape)
        Sheet.transpose();
    const QMarginsF Margins = Caps.Unprintable.On(Paper(), Landscape);
    PhysicalWidth = Pixels(Sheet.width(), DpiX);
    PhysicalHeight = Pixels(Sheet.height(), DpiY);
    PhysicalOffsetX = Pixels(Margins.left(), DpiX);
    PhysicalOffsetY = Pixels(Margins.top(), DpiY);
    // For example, an A4 portrait sheet at 600 dpi is 4961 wide; 5 mm margins are 118 each, so
    // PageWidth is 4961 − 118 − 118 = 4725.
    PageWidth = PhysicalWidth - PhysicalOffsetX - Pixels(Margins.right(), DpiX);
    PageHeight = PhysicalHeight - PhysicalOffsetY - Pixels(Margins.bottom(), DpiY);
    // The scale is printer pixels per 96-dpi pixel, so 600 dpi gives 6.25.
    ScaleX = DpiX / 96.0;
    ScaleY = DpiY / 96.0;
    // The adopted printer becomes the shared selection, so the next job and the setup dialog start
    // from it.
    TPrinterSelection& Current = CurrentPrinter();
    Current.Name = DeviceName;
    Current.Paper = Paper();
    Current.Landscape = GetOrientation() == DMORIENT_LANDSCAPE;
    Current.Copies = GetCopies();
}

// Not const: a paper the printer lacks is replaced in DeviceMode by its first paper. Code 1 with
// an empty name means the printer names no papers.
TPrinterInfo::TPaperName TPrinterInfo::GetPaperName()
{
    TPaperName Result;
    const TPrinterCaps Caps = PrinterDevices().Caps(DeviceName);
    if (Caps.Papers.isEmpty()) {
        Result.Code = 1;
        return Result;
    }
    const QPageSize Current = Paper();
    for (QPageSize::PageSizeId Id : Caps.Papers) {
        if (QPageSize(Id).isEquivalentTo(Current)) {
            Result.Name = QPageSize::name(Id);
            return Result;
        }
    }
    const QPageSize::PageSizeId First = Caps.Papers.first();
    Result.Name = QPageSize::name(First);
    if (auto Fields = DecodeDevMode(DeviceMode)) {
        Fields->Paper = QPageSize(First);
        Fields->PaperCode = PaperCodeOf(First);
        DeviceMode = EncodeDevMode(*Fields);
        DeviceModeSize = static_cast<int>(DeviceMode.size());
    }
    return Result;
}

int TPrinterInfo::GetOrientation() const
{
    // Orientation and copies are read straight from the mode bytes at fixed offsets.
    return DevModeWord(DeviceMode, DevModeOrientationOffset);
}

int TPrinterInfo::GetCopies() const
{
    return DevModeWord(DeviceMode, DevModeCopiesOffset);
}

void TPrinterInfo::SetCopies(int Copies)
{
    // The mode is written only on a change, and the shared selection is kept matching.
    if (GetCopies() != Copies) {
        SetDevModeWord(DeviceMode, DevModeCopiesOffset, Copies);
        CurrentPrinter().Copies = Copies;
    }
}

QPoint TPrinterInfo::TenthMmToPixels(int X, int Y) const
{
    // There are 254 tenths of a millimetre to an inch; 100 (10 mm) at 600 dpi is about 236.2
    // before RoundOff.
    return {static_cast<int>(RoundOff(X / 254.0 * DpiX)), static_cast<int>(RoundOff(Y / 254.0 * DpiY))};
}

int TPrinterInfo::PointsToPixels(int Points) const
{
    // There are 72 points to an inch, using the vertical resolution: 12 pt at 600 dpi is 100.
    return MulDiv(Points, DpiY, 72);
}

QSize TPrinterInfo::GetPhysicalPageSize() const
{
    // Before any metrics the scale is 0, and an empty size is returned instead of dividing by it.
    if (ScaleX <= 0 || ScaleY <= 0)
        return {};
    // Converts printer pixels back to 96-dpi units: 4961 / 6.25 ≈ 793.8.
    return {static_cast<int>(RoundOff(PhysicalWidth / ScaleX)), static_cast<int>(RoundOff(PhysicalHeight / ScaleY))};
}

QRect TPrinterInfo::GetPrintableRect(int MarginX, int MarginY) const
{
    if (ScaleX <= 0 || ScaleY <= 0)
        return {};
    // Each margin is applied on both sides, so the width and height shrink by twice the margin.
    return QRect(MarginX + static_cast<int>(RoundOff(PhysicalOffsetX / ScaleX)),
                 MarginY + static_cast<int>(RoundOff(PhysicalOffsetY / ScaleY)),
                 static_cast<int>(RoundOff(PageWidth / ScaleX)) - 2 * MarginX,
                 static_cast<int>(RoundOff(PageHeight / ScaleY)) - 2 * MarginY);
}
