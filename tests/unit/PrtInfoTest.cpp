/*
 * Tests TPrinterInfo against fake printers: how it picks a printer and its device mode from the
 * settings file, converts units at the printer's resolution, reads unprintable margins as the
 * sheet is turned, and writes the mode back. Each test gets a temporary folder and three printers,
 * and without a stored file the info settles on Office Laser. Store writes the file, and
 * WithLength puts a chosen length before a mode so that damaged files can be made.
 */
#include "transfer/print/PrtInfo.h"

#include "FakePrinters.h"
#include "platform/sys/SafeWrite.h"
#include "transfer/print/DevMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

class PrtInfoTest : public ::testing::Test
{
protected:
    QTemporaryDir Folder;
    TFakePrinters Printers;
    QString File = Folder.filePath(QStringLiteral("LstPrint.pi"));

    // Office Laser lists A4, A3 and JisB5, and Label Writer lists A5 then A4 at 300 dpi; later
    // tests rely on this order, since a rejected paper falls back to a printer's first one.
    PrtInfoTest()
    {
        Printers.Add(QStringLiteral("Office Laser"), FakeCaps({QPageSize::A4, QPageSize::A3, QPageSize::JisB5}));
        Printers.Add(QStringLiteral("Label Writer"), FakeCaps({QPageSize::A5, QPageSize::A4}, 300));
        Printers.Add(QStringLiteral("PDF"), PdfPrinterCaps());
    }

    void Store(const QByteArray& Bytes) { ASSERT_EQ(WriteFileSafely(File, Bytes), TSafeWriteResult::Written); }

    // The four-byte little-endian length before the mode lets a test state a length that disagrees
    // with the bytes that follow.
    static QByteArray WithLength(const QByteArray& Mode, int Length)
    {
        QByteArray Head(4, '\0');
        qToLittleEndian(static_cast<qint32>(Length), Head.data());
        return Head + Mode;
    }
};

TEST_F(PrtInfoTest, ConvertsTenthsOfMillimetresPointsAndSheetSizesAtTheResolution)
{
    TPrinterInfo Info(File);
    ASSERT_EQ(Info.DeviceName, QStringLiteral("Office Laser"));
    // 10 mm at 600 dpi is 236.2, so 236 pixels; 9 points are 9/72 of an inch, 75 pixels.
    EXPECT_EQ(Info.TenthMmToPixels(100, 100), QPoint(236, 236));
    EXPECT_EQ(Info.PointsToPixels(9), 75);
    Info.PhysicalWidth = 4960;
    // 4960 pixels at 600 dpi scaled to 96 dpi is 793.6, rounded to 794.
    EXPECT_EQ(Info.GetPhysicalPageSize().width(), 794);
    // An A4 sheet at 600 dpi without margins: the printable area is the sheet in 96-dpi units.
    Info.ReadDeviceMetrics();
    EXPECT_EQ(Info.PhysicalWidth, 4961);
    EXPECT_EQ(Info.PhysicalHeight, 7016);
    // The rect starts at the given left and top and loses the same amount again on the far side:
    // 794 by 1123 becomes 774 by 1083.
    EXPECT_EQ(Info.GetPrintableRect(10, 20), QRect(10, 20, 794 - 20, 1123 - 40));
}

TEST_F(PrtInfoTest, ReadsUnprintableMarginsTurnedWithTheSheet)
{
    Printers.List[0].second.Unprintable = QMarginsF(4, 5, 6, 7);
    TPrinterInfo Info(File);
    // 4 mm left and 5 mm top at 600 dpi are 94 and 118 pixels; the page width also loses the 6 mm
    // right margin, 142 pixels.
    EXPECT_EQ(Info.PhysicalOffsetX, 94);
    EXPECT_EQ(Info.PhysicalOffsetY, 118);
    EXPECT_EQ(Info.PageWidth, 4961 - 94 - 142);
    auto Fields = *DecodeDevMode(Info.DeviceMode);
    Fields.Orientation = DMORIENT_LANDSCAPE;
    Info.DeviceMode = EncodeDevMode(Fields);
    Info.ReadDeviceMetrics();
    // Turned a quarter to the left: the page's left is the sheet's bottom, its top the sheet's left.
    EXPECT_EQ(Info.PhysicalWidth, 7016);
    // Landscape puts the 7 mm bottom margin, 165 pixels, at the page's left and the 4 mm left
    // margin at its top.
    EXPECT_EQ(Info.PhysicalOffsetX, 165);
    EXPECT_EQ(Info.PhysicalOffsetY, 94);
    EXPECT_EQ(Info.PageHeight, 4961 - 94 - 142);

    // Each paper has margins of its own, and a printer may turn the page a quarter to the right: the
    // page's left is then the sheet's top and its top the sheet's right.
    TUnprintable Margins(QMarginsF(4, 5, 6, 7));
    // Only A3 gets margins of its own; the other papers use the printer-wide 4, 5, 6 and 7 mm.
    Margins.Papers.append({QPageSize(QPageSize::A3), QMarginsF(10, 3, 8, 12)});
    // Each case gives the margins expected on the page as drawn; the upright A3 row shows that the
    // turn has no effect on a portrait page, and B5 falls back to the printer-wide margins.
    const struct
    {
        const char* What;
        QPageSize::PageSizeId Paper;
        bool Landscape;
        TLandscapeTurn Turn;
        QMarginsF Page; // left, top, right, bottom of the page as it is drawn
    } Cases[] = {
        {"A4 turned left", QPageSize::A4, true, TLandscapeTurn::Plus90, {7, 4, 5, 6}},
        {"A4 turned right", QPageSize::A4, true, TLandscapeTurn::Minus90, {5, 6, 7, 4}},
        {"A3 upright", QPageSize::A3, false, TLandscapeTurn::Minus90, {10, 3, 8, 12}},
        {"A3 turned left", QPageSize::A3, true, TLandscapeTurn::Plus90, {12, 10, 3, 8}},
        {"A3 turned right", QPageSize::A3, true, TLandscapeTurn::Minus90, {3, 8, 12, 10}},
        {"B5, no margins of its own", QPageSize::JisB5, false, TLandscapeTurn::Minus90, {4, 5, 6, 7}},
    };
    // Converts millimetres to 600-dpi pixels; the checks below allow one pixel for rounding.
    const auto Px = [](double Millimetres) { return Millimetres / 25.4 * 600; };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Margins.Turn = Case.Turn;
        Printers.List[0].second.Unprintable = Margins;
        Fields.Paper = QPageSize(Case.Paper);
        Fields.PaperCode = PaperCodeOf(Case.Paper);
        Fields.Orientation = Case.Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        Info.DeviceMode = EncodeDevMode(Fields);
        Info.ReadDeviceMetrics();
        EXPECT_NEAR(Info.PhysicalOffsetX, Px(Case.Page.left()), 1);
        EXPECT_NEAR(Info.PhysicalOffsetY, Px(Case.Page.top()), 1);
        // Right and bottom margins are not held as fields, so they are derived as the sheet size
        // less the offset and the page size.
        EXPECT_NEAR(Info.PhysicalWidth - Info.PhysicalOffsetX - Info.PageWidth, Px(Case.Page.right()), 1);
        EXPECT_NEAR(Info.PhysicalHeight - Info.PhysicalOffsetY - Info.PageHeight, Px(Case.Page.bottom()), 1);
    }
}

TEST_F(PrtInfoTest, AFileNamingTheSecondPrinterSelectsItWithItsPaperOrientationAndCopies)
{
    // The mode names the second printer in landscape with 4 copies on A5; loading it must also
    // make that printer the current one.
    Store(
        WithLength(EncodeDevMode({QStringLiteral("Label Writer"), DMORIENT_LANDSCAPE, 11, 4, QPageSize(QPageSize::A5)}),
                   DevModeMinSize + 12));
    TPrinterInfo Info(File);
    EXPECT_EQ(Info.DeviceName, QStringLiteral("Label Writer"));
    EXPECT_EQ(Info.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(Info.GetCopies(), 4);
    // The resolution comes from the selected printer's caps, 300 dpi, and not from the first
    // printer's 600.
    EXPECT_EQ(Info.DpiY, 300);
    EXPECT_EQ(Info.GetPaperName().Name, QPageSize::name(QPageSize::A5));
    EXPECT_EQ(CurrentPrinter().Name, QStringLiteral("Label Writer"));
    EXPECT_TRUE(CurrentPrinter().Landscape);
}

TEST_F(PrtInfoTest, APrinterNameOfFortyBytesIsFoundAgain)
{
    const QString Long = QStringLiteral("Accounting Department Colour Laser No 12");
    // Pins the name at exactly forty UTF-8 bytes, so that a change to the string cannot quietly
    // shorten the case.
    ASSERT_EQ(Long.toUtf8().size(), 40);
    Printers.Add(Long, FakeCaps({QPageSize::A4}));
    TPrinterInfo First(File);
    // Index 3 is the printer just added, after the three from the fixture.
    First.UsePrinter(3);
    First.SetCopies(2);
    ASSERT_TRUE(First.SavePrinterSettings());
    // Naming a different default shows that the long name is read back from the file and not taken
    // from the default.
    Printers.Default = QStringLiteral("Office Laser");
    TPrinterInfo Again(File);
    EXPECT_EQ(Again.DeviceName, Long);
    EXPECT_EQ(Again.GetCopies(), 2);
}

TEST_F(PrtInfoTest, AStoredPaperThePrinterLacksGivesItsFirstPaperAndChangesTheCode)
{
    TPrinterInfo Info(File);
    auto Fields = *DecodeDevMode(Info.DeviceMode);
    Fields.PaperCode = 5; // Legal
    Fields.Paper = QPageSize(QPageSize::Legal);
    Info.DeviceMode = EncodeDevMode(Fields);
    const TPrinterInfo::TPaperName Paper = Info.GetPaperName();
    // Legal is not among Office Laser's papers, so its first paper, A4, is answered, and the
    // mode's paper word is rewritten from 5 to 9.
    EXPECT_EQ(Paper.Code, 0);
    EXPECT_EQ(Paper.Name, QPageSize::name(QPageSize::A4));
    EXPECT_EQ(DevModeWord(Info.DeviceMode, DevModePaperOffset), 9);
}

TEST_F(PrtInfoTest, AStoredSheetWithNothingPrintableInsideTheMarginsGivesThePrintersFirstPaper)
{
    // With 4 mm on every side, the label printer has nothing printable on a sheet 8 mm or less
    // across.
    Printers.List[1].second.Unprintable = QMarginsF(4, 4, 4, 4);
    struct
    {
        const char* What;
        QString Printer;
        int Orientation;
        QSizeF Sheet;
        bool Kept;
    } const Cases[] = {
        {"a thousandth of a millimetre high", QStringLiteral("PDF"), DMORIENT_PORTRAIT, {34.464, 0.001}, false},
        {"narrower than the margins", QStringLiteral("Label Writer"), DMORIENT_PORTRAIT, {8, 100}, false},
        {"lower than the margins once turned", QStringLiteral("Label Writer"), DMORIENT_LANDSCAPE, {7, 100}, false},
        {"a small label that still fits", QStringLiteral("Label Writer"), DMORIENT_LANDSCAPE, {20, 12}, true},
    };
    // In each case the printer, copies and orientation survive, and only an unusable sheet is
    // replaced, by A4 for PDF and A5 for the label printer; turned, the 20 by 12 mm label still
    // leaves 4 by 12 mm inside the margins and is kept.
    for (const auto& Case : Cases) {
        const QPageSize Sheet(Case.Sheet, QPageSize::Millimeter);
        const QByteArray Mode = EncodeDevMode({Case.Printer, Case.Orientation, DMPAPER_USER, 2, Sheet});
        Store(WithLength(Mode, static_cast<int>(Mode.size())));
        TPrinterInfo Info(File);
        EXPECT_EQ(Info.DeviceName, Case.Printer) << Case.What;
        EXPECT_EQ(Info.GetCopies(), 2) << Case.What;
        EXPECT_EQ(Info.GetOrientation(), Case.Orientation) << Case.What;
        EXPECT_GT(Info.PageWidth, 0) << Case.What;
        EXPECT_GT(Info.PageHeight, 0) << Case.What;
        const QPageSize Expected =
            Case.Kept ? Sheet : QPageSize(Case.Printer == QStringLiteral("PDF") ? QPageSize::A4 : QPageSize::A5);
        EXPECT_TRUE(Info.Paper().isEquivalentTo(Expected)) << Case.What;
        // What is saved restores the same sheet.
        ASSERT_TRUE(Info.SavePrinterSettings());
        // Reloading the saved file must give the same device mode byte for byte.
        EXPECT_EQ(TPrinterInfo(File).DeviceMode, Info.DeviceMode) << Case.What;
    }
}

TEST_F(PrtInfoTest, APrinterWithoutPapersAnswersCodeOne)
{
    Printers.List[0].second.Papers.clear();
    TPrinterInfo Info(File);
    EXPECT_EQ(Info.GetPaperName().Code, 1);
}

TEST_F(PrtInfoTest, ShortForeignOrOversizedFilesGiveTheDefaultPrinter)
{
    // Every damaged file below must give this default printer with one copy.
    Printers.Default = QStringLiteral("PDF");
    const QByteArray Good = EncodeDevMode({QStringLiteral("Label Writer"), 1, 9, 1, QPageSize(QPageSize::A4)});
    QByteArray OtherVersion = Good;
    // Only the version word differs from Good, so this case is refused on the version alone.
    SetDevModeWord(OtherVersion, DevModeVersionOffset, 7);
    QByteArray Gone = EncodeDevMode({QStringLiteral("Removed Printer"), 1, 9, 1, QPageSize(QPageSize::A4)});
    const QList<std::pair<const char*, QByteArray>> Cases{
        {"three bytes", QByteArray("\x10\0\0", 3)},
        {"length beyond the bytes", WithLength(Good, static_cast<int>(Good.size()) + 1)},
        {"length short of the bytes", WithLength(Good, static_cast<int>(Good.size()) - 1)},
        {"negative length", WithLength(Good, -1)},
        {"oversized", WithLength(QByteArray(DevModeMaxSize + 1, 'x'), DevModeMaxSize + 1)},
        {"a foreign block", WithLength(QByteArray(200, '\x7f'), 200)},
        {"another format version", WithLength(OtherVersion, static_cast<int>(OtherVersion.size()))},
        {"a printer that is gone", WithLength(Gone, static_cast<int>(Gone.size()))},
    };
    for (const auto& [What, Bytes] : Cases) {
        Store(Bytes);
        TPrinterInfo Info(File);
        EXPECT_EQ(Info.DeviceName, QStringLiteral("PDF")) << What;
        EXPECT_EQ(Info.GetCopies(), 1) << What;
    }
    // The same bytes with their true length load Label Writer, showing that the cases above failed
    // on their damage and not on Store.
    Store(WithLength(Good, static_cast<int>(Good.size())));
    EXPECT_EQ(TPrinterInfo(File).DeviceName, QStringLiteral("Label Writer"));
}

TEST_F(PrtInfoTest, SavesTheDeviceModeAsTheRecordWrittenByHand)
{
    TPrinterInfo Info(File);
    auto Fields = *DecodeDevMode(Info.DeviceMode);
    Fields.Orientation = DMORIENT_LANDSCAPE;
    Info.DeviceMode = EncodeDevMode(Fields);
    Info.SetCopies(3);
    ASSERT_TRUE(Info.SavePrinterSettings());
    QFile Saved(File);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));

    // The expected file is built by hand rather than through EncodeDevMode, so a change to the
    // saved layout fails here even if encoding and decoding change together.
    QByteArray Public(DevModePublicSize, '\0');
    Public.replace(0, 12, "Office Laser");
    const char Words[] = "\x01\x04"
                         "\x01\x00"
                         "\x9c\x00"
                         "\x16\x00"
                         "\x03\x01\x00\x00"
                         "\x02\x00"
                         "\x09\x00";
    Public.replace(32, 16, QByteArray(Words, 16));
    Public[54] = 3;
    const QByteArray Tail =
        QByteArray("\x0c\x00", 2) + "Office Laser" + QByteArray("\x50\x34\x03\x00\x28\x88\x04\x00", 8);
    // Compared as spaced hex so that a failure points at the byte that differs.
    EXPECT_EQ(Saved.readAll().toHex(' '), (QByteArray("\xb2\x00\x00\x00", 4) + Public + Tail).toHex(' '));
}

} // namespace
