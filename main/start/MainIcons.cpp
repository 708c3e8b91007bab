/*
 * Draws every picture the program uses with QPainter at run time rather than loading image files.
 * Small drawing helpers paint into a Size-by-Size space, and the pixmap builders fill a
 * transparent square, turn on antialiasing and call them. The public functions put several sizes
 * of one picture into a QIcon so Qt can choose the nearest one. The telephone is defined in a unit
 * square and scaled, while the other helpers multiply each coordinate by Size. SplashPicture
 * builds a fixed 420 by 240 picture from a gradient, rings, a white telephone and the product's
 * name and version text.
 */
#include "main/start/MainIcons.h"

#include "main/common/ProductInfo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor HandsetColor(0x1F, 0x4E, 0x8C);
const QColor CallColor(0xD8, 0x2C, 0x20);

// A telephone handset lying across the square (0,0)-(1,1), scaled by the painter.
QPainterPath HandsetPath()
{
    // Coordinates are fractions of the side that DrawPhone scales, so at Size 48 the point (0.10,
    // 0.30) lands at (4.8, 14.4).
    QPainterPath Path;
    Path.moveTo(0.10, 0.30);
    Path.cubicTo(0.10, 0.12, 0.90, 0.12, 0.90, 0.30);
    Path.lineTo(0.90, 0.42);
    Path.lineTo(0.66, 0.42);
    Path.lineTo(0.64, 0.33);
    // The inward curve between x 0.64 and 0.36 leaves the gap between the handset's two ends.
    Path.cubicTo(0.55, 0.29, 0.45, 0.29, 0.36, 0.33);
    Path.lineTo(0.34, 0.42);
    Path.lineTo(0.10, 0.42);
    Path.closeSubpath();
    // The set's base below the handset.
    QPainterPath Base;
    Base.moveTo(0.30, 0.48);
    Base.lineTo(0.70, 0.48);
    Base.lineTo(0.88, 0.86);
    Base.lineTo(0.12, 0.86);
    Base.closeSubpath();
    // The base is a separate closed subpath in the same path, so one drawPath fills both with one
    // brush.
    Path.addPath(Base);
    return Path;
}

void DrawPhone(QPainter& Painter, qreal Size, const QColor& Color)
{
    // save/restore keeps the scale and brush from leaking into the caller's painter, which matters
    // where callers translate first, as UtilityPixmap and SplashPicture do.
    Painter.save();
    Painter.scale(Size, Size);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Color);
    Painter.drawPath(HandsetPath());
    // The dial on the base.
    Painter.setBrush(Qt::white);
    // This is still in the scaled unit space, so the radius 0.11 becomes about 5.3 pixels at Size
    // 48.
    Painter.drawEllipse(QPointF(0.5, 0.67), 0.11, 0.11);
    Painter.restore();
}

void DrawCallMark(QPainter& Painter, qreal Size)
{
    Painter.save();
    // The pen width grows with Size, so the white outline is 0.8 px at 16 and 2.4 px at 48.
    Painter.setPen(QPen(Qt::white, Size * 0.05));
    Painter.setBrush(CallColor);
    // With centre x 0.78 and radius 0.22, the disc reaches the right edge exactly (0.78 + 0.22 =
    // 1.0).
    Painter.drawEllipse(QPointF(Size * 0.78, Size * 0.24), Size * 0.22, Size * 0.22);
    Painter.restore();
}

QPixmap TrayPixmap(TTrayIconState State, int Size)
{
    QPixmap Pixmap(Size, Size);
    // A new QPixmap's contents are undefined until filled, and the transparent fill keeps the
    // corners see-through.
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    DrawPhone(Painter, Size, HandsetColor);
    // Only TRAY_CALL adds the mark, and any other state draws the plain phone.
    if (State == TRAY_CALL)
        DrawCallMark(Painter, Size);
    return Pixmap;
}

// A page of lines: the call history.
void DrawList(QPainter& Painter, qreal Size)
{
    // There is no save/restore here, so the pen and brush stay set afterwards. Case 4 of
    // ToolPixmap copes because DrawCallMark sets its own pen and brush.
    Painter.setPen(QPen(QColor(0x55, 0x55, 0x55), Size * 0.05));
    Painter.setBrush(Qt::white);
    Painter.drawRoundedRect(QRectF(Size * 0.14, Size * 0.08, Size * 0.72, Size * 0.84), Size * 0.06, Size * 0.06);
    Painter.setPen(QPen(HandsetColor, Size * 0.07, Qt::SolidLine, Qt::RoundCap));
    for (int Row = 0; Row < 4; ++Row) {
        // The rows fall at 0.26, 0.43, 0.60 and 0.77 of the side, all inside the page, which ends
        // at 0.92.
        const qreal Y = Size * (0.26 + Row * 0.17);
        Painter.drawLine(QPointF(Size * 0.28, Y), QPointF(Size * 0.72, Y));
    }
}

// A closed book: the directory.
void DrawBook(QPainter& Painter, qreal Size)
{
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x2E, 0x7D, 0x32));
    Painter.drawRoundedRect(QRectF(Size * 0.18, Size * 0.08, Size * 0.66, Size * 0.84), Size * 0.05, Size * 0.05);
    Painter.setBrush(QColor(0x1B, 0x5E, 0x20));
    Painter.drawRect(QRectF(Size * 0.18, Size * 0.08, Size * 0.12, Size * 0.84));
    Painter.setBrush(Qt::white);
    Painter.drawRect(QRectF(Size * 0.42, Size * 0.24, Size * 0.30, Size * 0.14));
}

// A cog wheel: the settings.
void DrawCog(QPainter& Painter, qreal Size)
{
    Painter.save();
    // Working from the centre lets every tooth use the same rectangle while the painter rotates.
    Painter.translate(Size / 2, Size / 2);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(0x60, 0x60, 0x60));
    for (int Tooth = 0; Tooth < 8; ++Tooth) {
        // A tooth spans radius 0.24 to 0.44, overlapping the body of radius 0.3 so no gap shows.
        Painter.drawRect(QRectF(-Size * 0.08, -Size * 0.44, Size * 0.16, Size * 0.2));
        // Eight turns of 45 degrees make a full circle, so the rotation ends where it began.
        Painter.rotate(45);
    }
    Painter.drawEllipse(QPointF(0, 0), Size * 0.3, Size * 0.3);
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(0, 0), Size * 0.12, Size * 0.12);
    Painter.restore();
}

// A door with an arrow leaving it: exit.
void DrawExit(QPainter& Painter, qreal Size)
{
    Painter.setPen(QPen(QColor(0x6D, 0x4C, 0x41), Size * 0.07));
    Painter.setBrush(QColor(0xD7, 0xCC, 0xC8));
    Painter.drawRect(QRectF(Size * 0.14, Size * 0.1, Size * 0.44, Size * 0.8));
    Painter.setPen(QPen(CallColor, Size * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft starts inside the door, whose right side is at 0.58, and the two short strokes
    // meet its tip at 0.88.
    Painter.drawLine(QPointF(Size * 0.42, Size * 0.5), QPointF(Size * 0.88, Size * 0.5));
    Painter.drawLine(QPointF(Size * 0.74, Size * 0.36), QPointF(Size * 0.88, Size * 0.5));
    Painter.drawLine(QPointF(Size * 0.74, Size * 0.64), QPointF(Size * 0.88, Size * 0.5));
}

// The utility's picture: the program's telephone, a little smaller, with the settings' cog wheel
// on a white disc at its lower right, so that the two entries of the desktop's menu tell apart at
// every size and still belong together.
QPixmap UtilityPixmap(int Size)
{
    QPixmap Pixmap(Size, Size);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.save();
    // Moves the shrunken phone up and left, out of the badge's corner.
    Painter.translate(-Size * 0.04, -Size * 0.06);
    DrawPhone(Painter, Size * 0.86, HandsetColor);
    Painter.restore();
    const qreal Badge = Size * 0.54;
    // The badge sits flush with the lower right corner: at Size 32, Badge is 17.28 and its origin
    // is 14.72.
    Painter.translate(Size - Badge, Size - Badge);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QRectF(0, 0, Badge, Badge));
    // An inset of 0.06 plus a cog of 0.88 leaves 0.06 on the far side, so the cog is centred in
    // the disc.
    Painter.translate(Badge * 0.06, Badge * 0.06);
    DrawCog(Painter, Badge * 0.88);
    return Pixmap;
}

QPixmap ToolPixmap(int Index, int Size)
{
    QPixmap Pixmap(Size, Size);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    // An index outside 0 to 4 gives a blank transparent pixmap.
    switch (Index) {
    case 0:
        DrawList(Painter, Size);
        break;
    case 1:
        DrawBook(Painter, Size);
        break;
    case 2:
        DrawCog(Painter, Size);
        break;
    case 3:
        DrawExit(Painter, Size);
        break;
    case 4:
        DrawList(Painter, Size);
        DrawCallMark(Painter, Size);
        break;
    default:
        break;
    }
    return Pixmap;
}

} // namespace

QIcon TrayIcon(TTrayIconState State)
{
    QIcon Icon;
    for (const int Size : {16, 22, 24, 32, 48})
        Icon.addPixmap(TrayPixmap(State, Size));
    return Icon;
}

QIcon ProgramIcon()
{
    QIcon Icon;
    // The program icon is the tray's resting picture, also drawn at the large sizes title bars and
    // menus use.
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        Icon.addPixmap(TrayPixmap(TRAY_STAND, Size));
    return Icon;
}

QIcon UtilityIcon()
{
    QIcon Icon;
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        Icon.addPixmap(UtilityPixmap(Size));
    return Icon;
}

QIcon ToolImage(int Index)
{
    QIcon Icon;
    for (const int Size : {24, 48})
        Icon.addPixmap(ToolPixmap(Index, Size));
    return Icon;
}

QPixmap SplashPicture()
{
    constexpr int Width = 420;
    constexpr int Height = 240;
    // No transparent fill is needed because the gradient covers every pixel.
    QPixmap Pixmap(Width, Height);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient Sky(0, 0, 0, Height);
    Sky.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    Sky.setColorAt(1, QColor(0x0B, 0x24, 0x47));
    Painter.fillRect(Pixmap.rect(), Sky);

    // Rings spreading from the telephone: a call coming in.
    Painter.setBrush(Qt::NoBrush);
    for (int Ring = 1; Ring <= 4; ++Ring) {
        // Alpha falls through 56, 42, 28 and 14 while the radii grow through 58, 76, 94 and 112,
        // so the rings fade outward.
        Painter.setPen(QPen(QColor(255, 255, 255, 70 - Ring * 14), 3));
        Painter.drawEllipse(QPointF(86, 104), 40.0 + Ring * 18, 40.0 + Ring * 18);
    }
    Painter.save();
    // An 80 px phone placed at (46, 64) has its centre at (86, 104), the rings' centre.
    Painter.translate(46, 64);
    DrawPhone(Painter, 80, Qt::white);
    Painter.restore();

    QFont TitleFont(QStringLiteral("Noto Sans CJK JP"));
    TitleFont.setPixelSize(40);
    TitleFont.setBold(true);
    Painter.setFont(TitleFont);
    Painter.setPen(Qt::white);
    Painter.drawText(QRect(170, 64, Width - 180, 60), Qt::AlignLeft | Qt::AlignVCenter, ProductName);

    QFont SmallFont(QStringLiteral("Noto Sans CJK JP"));
    SmallFont.setPixelSize(14);
    Painter.setFont(SmallFont);
    Painter.setPen(QColor(0xC8, 0xD8, 0xF0));
    Painter.drawText(QRect(172, 124, Width - 180, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     ProductVersionText());
    // The box is right-aligned, ending 16 px from the right edge and 10 px above the bottom.
    Painter.drawText(QRect(0, Height - 34, Width - 16, 24), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Pelmar"));

    Painter.setPen(QPen(QColor(0x8F, 0xB4, 0xE8), 1));
    Painter.drawLine(172, 122, Width - 24, 122);
    return Pixmap;
}
