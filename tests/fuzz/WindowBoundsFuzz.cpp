// A window's stored place and size, read from a settings section of any bytes and fitted to screens
// the input lays out: a place wholly on the work areas stays, any other lands inside the work area of
// one screen, no larger than it was, and fitting it again changes nothing. Stored values go to the
// screen and back to within one unit at any resolution.
//
// Input: a byte for the screen count and resolution, each screen's place and size and its work area's
// margins, then the settings file (section [Window]: Left, Top, Width, Height).

#include "FuzzSupport.h"
#include "main/common/CommonForms.h"

#include <QRegion>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    const std::uint8_t Shape = In.Byte();
    static constexpr double Resolutions[] = {96, 72, 120, 144, 168, 192, 288, 384};
    const double PixelsPerInch = Resolutions[Shape % 8];
    QList<TScreenArea> Screens;
    for (int I = 0; I < (Shape >> 3) % 4; ++I) {
        const QRect Geometry(In.Number<qint16>(), In.Number<qint16>(), 1 + In.Number<quint16>() % 8192,
                             1 + In.Number<quint16>() % 8192);
        const int Margins[] = {In.Byte() % 64, In.Byte() % 64, In.Byte() % 64, In.Byte() % 64};
        QRect Available = Geometry.adjusted(Margins[0], Margins[1], -Margins[2], -Margins[3]);
        Screens.append({Geometry, Available.isValid() ? Available : Geometry});
    }
    const TMemIniFile Ini = FuzzIni(In.Rest());
    const QString Section = QStringLiteral("Window");
    int Stored[4];
    const char* Keys[] = {"Left", "Top", "Width", "Height"};
    for (int I = 0; I < 4; ++I) {
        Stored[I] = Ini.ReadInteger(Section, QLatin1String(Keys[I]), I < 2 ? 0 : 400);
        const int OnScreen = ScaleByDpiAt(Stored[I], true, PixelsPerInch);
        if (std::abs(Stored[I]) <= 1000000)
            VX_FUZZ_CHECK(std::abs(ScaleByDpiAt(OnScreen, false, PixelsPerInch) - Stored[I]) <= 1);
        Stored[I] = OnScreen;
    }
    const QRect Rect(Stored[0], Stored[1], Stored[2], Stored[3]);
    const QRect Fitted = FitToScreens(Rect, Screens);
    VX_FUZZ_CHECK(FitToScreens(Fitted, Screens) == Fitted);
    QRegion Visible;
    for (const TScreenArea& Screen : Screens)
        Visible += Screen.Available;
    if (Screens.isEmpty() || QRegion(Rect).subtracted(Visible).isEmpty()) {
        VX_FUZZ_CHECK(Fitted == Rect);
        return 0;
    }
    VX_FUZZ_CHECK(Fitted.width() <= Rect.width() && Fitted.height() <= Rect.height());
    VX_FUZZ_CHECK(std::any_of(Screens.cbegin(), Screens.cend(),
                              [&](const TScreenArea& Screen) { return Screen.Available.contains(Fitted); }));
    return 0;
}
