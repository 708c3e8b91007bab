// The list-print settings in VxRelvo16.ini: section LIST PRINT and the two layout sections.

#include "main/common/CommonFonts.h"
#include "main/common/CommonText.h"
#include "platform/ini/IniFile.h"
#include "transfer/print/ListPrt.h"

namespace {

// S names the section that every LIST PRINT key below is read from and written to; only the two
// layout sections use other names, through LayoutSection.
const QString& S = ListPrintSection;

// A value outside Low..High takes Default; the test is unsigned, so a negative value fails it.
int Ranged(const TMemIniFile& Ini, const QString& Key, unsigned Low, unsigned High, int Default)
{
    // Default is not itself checked against Low..High. For example, a stored TitlePosX of 5 with
    // Low 0 and High 2 returns the default 1.
    const unsigned Value = static_cast<unsigned>(Ini.ReadInteger(S, Key, Default));
    return Value >= Low && Value <= High ? static_cast<int>(Value) : Default;
}

// Any source other than SourceMeibo maps to the reception-history layout section.
QString LayoutSection(int Source)
{
    return Source == SourceMeibo ? MeiboLayoutSection : RecvHisLayoutSection;
}

} // namespace

void TListPrintModel::LoadPrintSettings(const TMemIniFile& Ini, const QString& PrinterFile)
{
    // The settings are reset before reading. Otherwise a second load would append its colours to
    // the Colors of the first, and fields with no key would keep stale values.
    PrintSettings = TPrintSettings{};
    TPrintSettings& P = PrintSettings;
    PrintSource = Ranged(Ini, QStringLiteral("PrintSource"), 0, 1, 0);
    P.IgnoreTdfkn = Ini.ReadBool(S, QStringLiteral("IgnoreTdfkn"), false);
    // MbcsLeft cuts the title to 200, the same limit edtTitle's max length uses.
    P.Title = MbcsLeft(Ini.ReadString(S, QStringLiteral("Title"), QString()), 200);
    P.TitlePosX = Ranged(Ini, QStringLiteral("TitlePosX"), 0, 2, 1);
    P.ViewDate = Ini.ReadBool(S, QStringLiteral("ViewDate"), true);
    P.DatePosX = Ranged(Ini, QStringLiteral("DatePosX"), 0, 2, 2);
    P.DatePosY = Ranged(Ini, QStringLiteral("DatePosY"), 0, 1, 0);
    P.ViewPage = Ini.ReadBool(S, QStringLiteral("ViewPage"), true);
    P.PageType = Ranged(Ini, QStringLiteral("PageType"), 0, 5, 0);
    P.PagePosX = Ranged(Ini, QStringLiteral("PagePosX"), 0, 2, 1);
    P.PagePosY = Ranged(Ini, QStringLiteral("PagePosY"), 0, 1, 1);
    P.FontName = Ini.ReadString(S, QStringLiteral("FontName"), QString()).trimmed();
    // An empty or all-blank font name falls back to MsGothicFontName.
    if (P.FontName.isEmpty())
        P.FontName = MsGothicFontName;
    // The font size is stored as an offset from MinFontSize, and SavePrintSettings writes FontSize
    // - MinFontSize back. A missing key gives MinFontSize + 2, and a stored 3 gives MinFontSize +
    // 3.
    P.FontSize = MinFontSize + Ranged(Ini, QStringLiteral("FontSize"), 0, MaxFontSize - MinFontSize, 2);
    P.FontStyle = Ranged(Ini, QStringLiteral("FontStyle"), 0, 3, 0);
    const int Charset = Ini.ReadInteger(S, QStringLiteral("FontCharset"), SHIFTJIS_CHARSET);
    // Any stored charset other than ANSI_CHARSET becomes SHIFTJIS_CHARSET.
    P.FontCharset = Charset == ANSI_CHARSET ? ANSI_CHARSET : SHIFTJIS_CHARSET;
    // iRowCount is stored zero-based: 0..2 gives RowCount 1..3, and the save writes RowCount - 1.
    P.RowCount = 1 + Ranged(Ini, QStringLiteral("iRowCount"), 0, 2, 0);
    P.OffsetX = Ranged(Ini, QStringLiteral("OffsetX"), 0, 500, 0);
    P.OffsetY = Ranged(Ini, QStringLiteral("OffsetY"), 0, 500, 0);
    for (int I = 0; I < 6; ++I) {
        P.Line[I] = Ini.ReadBool(S, QStringLiteral("Line%1").arg(I + 1), false);
        // Line types are read without a range check, unlike most keys here.
        P.LineType[I] = Ini.ReadInteger(S, QStringLiteral("LineType%1").arg(I + 1), 0);
    }
    P.HorzInterval = Ranged(Ini, QStringLiteral("HorzInterval"), 1, 20, 1);
    P.HeaderColor = Ini.ReadInteger(S, QStringLiteral("HeaderColor"), DefaultColor);
    P.HeaderColorExists = Ini.ReadBool(S, QStringLiteral("HeaderColorExists"), false);
    // An out-of-range count gives no colours at all. Color keys beyond the count are never read,
    // even if they remain in the file.
    const int ColorCount = Ranged(Ini, QStringLiteral("ColorCount"), 0, MaxRowColors, 0);
    for (int I = 1; I <= ColorCount; ++I)
        P.Colors.append(Ini.ReadInteger(S, QStringLiteral("Color%1").arg(I), DefaultColor));
    P.DataSelect = Ranged(Ini, QStringLiteral("DataSelect"), 0, 2, 0);
    P.Copies = Ranged(Ini, QStringLiteral("Copies"), 1, 100, 1);

    for (int Source : {SourceRecvHis, SourceMeibo}) {
        const QString Section = LayoutSection(Source);
        // When the stored text does not parse, LayoutFromText yields no value and the source gets
        // an empty layout. Otherwise CleanLayout checks the layout against that source's item
        // count.
        const auto Layout = LayoutFromText({Ini.ReadString(Section, QStringLiteral("ItemNo"), QString()),
                                            Ini.ReadString(Section, QStringLiteral("ItemSize"), QString())});
        const int ItemCount = PrintItemCount(Source);
        Layouts[SourceIndex(Source)] = Layout ? CleanLayout(*Layout, ItemCount) : TLayout{};
    }
    // The item table is built only after PrintSource has been read, the same order SourceClick
    // keeps.
    BuildItemTable();
    // Each load replaces the printer information with a new object read from PrinterFile.
    PrinterInfo = std::make_unique<TPrinterInfo>(PrinterFile);
}

bool TListPrintModel::SavePrintSettings(TMemIniFile& Ini)
{
    for (int Source : {SourceRecvHis, SourceMeibo}) {
        const TLayout& Layout = Layouts[SourceIndex(Source)];
        // An empty layout writes nothing, so its section keeps whatever it held before.
        if (Layout.isEmpty())
            continue;
        const TLayoutText Text = LayoutToText(Layout);
        Ini.WriteString(LayoutSection(Source), QStringLiteral("ItemNo"), Text.ItemNo);
        Ini.WriteString(LayoutSection(Source), QStringLiteral("ItemSize"), Text.ItemSize);
    }
    const TPrintSettings& P = PrintSettings;
    Ini.WriteInteger(S, QStringLiteral("PrintSource"), PrintSource);
    Ini.WriteBool(S, QStringLiteral("IgnoreTdfkn"), P.IgnoreTdfkn);
    // Title and font name are trimmed on write only; the load trims the font name but not the
    // title.
    Ini.WriteString(S, QStringLiteral("Title"), P.Title.trimmed());
    Ini.WriteInteger(S, QStringLiteral("TitlePosX"), P.TitlePosX);
    Ini.WriteBool(S, QStringLiteral("ViewDate"), P.ViewDate);
    Ini.WriteInteger(S, QStringLiteral("DatePosX"), P.DatePosX);
    Ini.WriteInteger(S, QStringLiteral("DatePosY"), P.DatePosY);
    Ini.WriteBool(S, QStringLiteral("ViewPage"), P.ViewPage);
    Ini.WriteInteger(S, QStringLiteral("PageType"), P.PageType);
    Ini.WriteInteger(S, QStringLiteral("PagePosX"), P.PagePosX);
    Ini.WriteInteger(S, QStringLiteral("PagePosY"), P.PagePosY);
    Ini.WriteString(S, QStringLiteral("FontName"), P.FontName.trimmed());
    Ini.WriteInteger(S, QStringLiteral("FontSize"), P.FontSize - MinFontSize);
    Ini.WriteInteger(S, QStringLiteral("FontStyle"), P.FontStyle);
    Ini.WriteInteger(S, QStringLiteral("FontCharset"), P.FontCharset);
    Ini.WriteInteger(S, QStringLiteral("iRowCount"), P.RowCount - 1);
    Ini.WriteInteger(S, QStringLiteral("OffsetX"), P.OffsetX);
    Ini.WriteInteger(S, QStringLiteral("OffsetY"), P.OffsetY);
    for (int I = 0; I < 6; ++I)
        Ini.WriteBool(S, QStringLiteral("Line%1").arg(I + 1), P.Line[I]);
    for (int I = 0; I < 6; ++I)
        Ini.WriteInteger(S, QStringLiteral("LineType%1").arg(I + 1), P.LineType[I]);
    Ini.WriteInteger(S, QStringLiteral("HorzInterval"), P.HorzInterval);
    Ini.WriteInteger(S, QStringLiteral("HeaderColor"), P.HeaderColor);
    Ini.WriteBool(S, QStringLiteral("HeaderColorExists"), P.HeaderColorExists);
    // The count goes first so the load knows how many ColorN keys to read. Keys above the new
    // count stay in the file but are ignored.
    Ini.WriteInteger(S, QStringLiteral("ColorCount"), static_cast<int>(P.Colors.size()));
    for (int I = 0; I < P.Colors.size(); ++I)
        Ini.WriteInteger(S, QStringLiteral("Color%1").arg(I + 1), P.Colors[I]);
    Ini.WriteInteger(S, QStringLiteral("DataSelect"), P.DataSelect);
    Ini.WriteInteger(S, QStringLiteral("Copies"), P.Copies);
    // With no printer information (LoadPrintSettings has not run), the ini writes alone count as
    // success. Otherwise the result is that of saving the printer settings, after the copy count
    // is passed on.
    if (!PrinterInfo)
        return true;
    PrinterInfo->SetCopies(P.Copies);
    return PrinterInfo->SavePrinterSettings();
}
