/*
 * Shows a map drawn by a map host in a dialog and lets the user drag it, select a rectangle of it,
 * copy it and print it. TMapSurfaceWidget paints by having the host draw into a white image, then
 * adds the picked place's red cross and, while selecting, a blue frame. It converts between pixels
 * and positions through the host and reports scrolls, finished selections, double-clicks and
 * context menus through its On callbacks. TMapWindow asks the host for a surface named after the
 * program, keeps it until destruction and ties its tool buttons to the widget's Clipping and
 * MouseScroll modes. Copying goes through the virtual FillClipboard and printing through
 * PrintTitle, which derived windows supply.
 */
#include "directory/maps/windows/MapWindow.h"

#include "directory/maps/drivers/MapDriver.h"
#include "directory/maps/host/MapHost.h"
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "peers/maps/MapCentre.h"
#include "platform/msg/MessageBoxFlags.h"
#include "platform/print/Printing.h"
#include "platform/ui/WindowScript.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

TMapSurfaceWidget::TMapSurfaceWidget(TMapHost& Host, void* Surface, QWidget* Parent)
    : QWidget(Parent), FHost(Host), FSurface(Surface)
{
    setMinimumSize(320, 240);
    // Mouse tracking delivers moves without a pressed button, so FLastMouse follows the pointer
    // for commands that use the last mouse place.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QPoint TMapSurfaceWidget::PointOf(int Latitude, int Longitude) const
{
    int X = 0, Y = 0;
    // The host writes the pixel through the pointers; if it writes nothing the result is (0, 0).
    FHost.ToPoint(FSurface, Latitude, Longitude, &X, &Y);
    return {X, Y};
}

void TMapSurfaceWidget::PositionAt(QPoint Point, int& Latitude, int& Longitude) const
{
    FHost.ToPosition(FSurface, Point.x(), Point.y(), &Latitude, &Longitude);
}

QImage TMapSurfaceWidget::Picture(const QRect& Part) const
{
    // The image is exactly the widget's size, so host pixels and widget pixels match one to one
    // and a selection in widget coordinates cuts the same part.
    QImage Whole(size(), QImage::Format_ARGB32);
    Whole.fill(Qt::white);
    // The host draws straight into the image's bits, given bytesPerLine as the row stride.
    FHost.Draw(FSurface, Whole.bits(), Whole.width(), Whole.height(), static_cast<int>(Whole.bytesPerLine()));
    // The picked place is what the user copies or prints the map for: its cross goes with it.
    QPainter Painter(&Whole);
    DrawMark(Painter);
    Painter.end();
    // An invalid rectangle, such as a default QRect, stands for the whole picture.
    return Part.isValid() ? Whole.copy(Part) : Whole;
}

void TMapSurfaceWidget::DrawMark(QPainter& Painter) const
{
    // A latitude of zero counts as no mark: nothing is drawn until SetMark gives another value.
    if (FMarkLat == 0)
        return;
    const QPoint P = PointOf(FMarkLat, FMarkLon);
    Painter.setPen(QPen(Qt::red, 3, Qt::SolidLine));
    // A cross 11 pixels each way and 3 pixels thick, centred on the mark's pixel.
    Painter.drawLine(P.x() - 5, P.y(), P.x() + 5, P.y());
    Painter.drawLine(P.x(), P.y() - 5, P.x(), P.y() + 5);
}

void TMapSurfaceWidget::SetMark(int Latitude, int Longitude)
{
    FMarkLat = Latitude;
    FMarkLon = Longitude;
    update();
}

void TMapSurfaceWidget::ClearSelection()
{
    FSelecting = false;
    FSelected = false;
    update();
}

void TMapSurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    // Each paint asks the host for a full new picture. The selection frame is drawn over it but
    // left out of Picture, so copies and prints carry no frame.
    Painter.drawImage(0, 0, Picture({}));
    if (FSelecting || FSelected) {
        Painter.setPen(QPen(Qt::blue, 2));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Selection());
    }
}

void TMapSurfaceWidget::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The surface takes the new size, then the selection is dropped, since a pixel rectangle no
    // longer covers the same place after a resize.
    FHost.Size(FSurface, width(), height());
    ClearSelection();
}

void TMapSurfaceWidget::mousePressEvent(QMouseEvent* Event)
{
    FLastMouse = Event->position().toPoint();
    // In clipping mode a left press starts a new selection and does nothing else, so the map does
    // not scroll while a rectangle is drawn.
    if (Clipping && Event->button() == Qt::LeftButton) {
        FSelecting = true;
        FSelected = false;
        FMoved = false;
        FAnchor = FCurrent = FLastMouse;
        return;
    }
    // Any other press drops a finished selection.
    if (FSelected)
        ClearSelection();
    if (MouseScroll && Event->button() == Qt::LeftButton)
        FDrag = FLastMouse;
}

void TMapSurfaceWidget::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    FLastMouse = Point;
    if (FSelecting) {
        // The moving corner is kept inside the widget, so the selection never reaches outside the
        // picture.
        FCurrent = QPoint(qBound(0, Point.x(), width() - 1), qBound(0, Point.y(), height() - 1));
        // FMoved stays true once the corner has left the anchor, even if it comes back.
        FMoved = FMoved || FCurrent != FAnchor;
        update();
        return;
    }
    if (MouseScroll && (Event->buttons() & Qt::LeftButton) && !FDrag.isNull() && Point != FDrag) {
        // The place that was under the mouse follows it: the new centre is where the centre's
        // pixel stood, less the mouse's move, counted from the host's own centre.
        int Lat = 0, Lon = 0;
        // Example: if MapCentre gives (320, 240) and the mouse moves 10 pixels right, the position
        // at (310, 240) becomes the new centre, so the map moves right with the mouse.
        PositionAt(MapCentre(rect()) - (Point - FDrag), Lat, Lon);
        FHost.MoveTo(FSurface, Lat, Lon);
        // The drag origin moves with each step, so each move scrolls only by its own distance.
        FDrag = Point;
        update();
        // In TMapWindow this callback drops the selection, whose pixels now show another place.
        if (OnScrolled)
            OnScrolled();
    }
}

void TMapSurfaceWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    // Any release ends a drag.
    FDrag = {};
    if (!FSelecting || Event->button() != Qt::LeftButton)
        return;
    FSelecting = false;
    // A click without dragging marks nothing.
    FSelected = FMoved;
    update();
    // TMapWindow answers by unchecking the clip button, which turns clipping off and scrolling
    // back on.
    if (OnSelectionDone)
        OnSelectionDone();
}

void TMapSurfaceWidget::mouseDoubleClickEvent(QMouseEvent* Event)
{
    FLastMouse = Event->position().toPoint();
    // Double-clicks are ignored while clipping.
    if (!Clipping && OnDoubleClick)
        OnDoubleClick(FLastMouse);
}

void TMapSurfaceWidget::contextMenuEvent(QContextMenuEvent* Event)
{
    // The menu's position is kept, so a command picked from it can use the place where it was
    // opened.
    FLastMouse = Event->pos();
    if (OnContextMenu)
        OnContextMenu(Event->globalPos());
}

TMapWindow::TMapWindow(QWidget* Owner, const QString& Program, const QString& Title) : QDialog(Owner)
{
    // Host and surface are checked before any child widget is made; without them the constructor
    // throws.
    FHost = MapHost();
    FSurface = FHost ? FHost->Surface(Program.toUtf8().constData()) : nullptr;
    if (!FSurface)
        throw std::runtime_error("the map host has no map surface");
    setWindowTitle(Title);
    auto* Layout = new QVBoxLayout(this);
    FTools = new QHBoxLayout;
    Layout->addLayout(FTools);
    const auto Tool = [this](const char* Name, const QString& Text, const QString& Hint) {
        auto* Button = new QToolButton(this);
        Button->setObjectName(QLatin1String(Name));
        Button->setText(Text);
        Button->setToolTip(Hint);
        Button->setAutoRaise(true);
        return Button;
    };
    // The clip button is the only checkable one; its toggled signal switches the map's modes
    // below.
    sbtnClip = Tool("sbtnClip", QStringLiteral("範囲"), QStringLiteral("範囲選択"));
    sbtnClip->setCheckable(true);
    sbtnCopy = Tool("sbtnCopy", QStringLiteral("コピー"), QStringLiteral("コピー"));
    sbtnPrint = Tool("sbtnPrint", QStringLiteral("印刷"), QStringLiteral("印刷"));
    sbtnExit = Tool("sbtnExit", QStringLiteral("閉じる"), QStringLiteral("閉じる"));
    FTools->addStretch();
    for (QToolButton* Button : {sbtnClip, sbtnCopy, sbtnPrint, sbtnExit})
        FTools->addWidget(Button);
    // The widget holds the host by reference and the surface pointer; the destructor deletes it
    // before releasing the surface.
    Map = new TMapSurfaceWidget(*FHost, FSurface, this);
    Layout->addWidget(Map, 1);
    resize(640, 520);
    FitLayoutToScreen(this);
    ScriptWindow(this);

    actCopy = new QAction(QStringLiteral("コピー"), this);
    actCopy->setShortcut(QKeySequence::Copy);
    addAction(actCopy);
    // The shortcut action and the copy button run the same Copy.
    connect(actCopy, &QAction::triggered, this, &TMapWindow::Copy);
    connect(sbtnCopy, &QToolButton::clicked, this, &TMapWindow::Copy);
    connect(sbtnPrint, &QToolButton::clicked, this, &TMapWindow::Print);
    // The exit button ends the dialog with 2.
    connect(sbtnExit, &QToolButton::clicked, this, [this] { done(2); });
    connect(sbtnClip, &QToolButton::toggled, this, [this](bool Down) {
        Map->Clipping = Down;
        // Clipping and scrolling exclude each other: with the button down, left drags draw a
        // selection instead of moving the map.
        Map->MouseScroll = !Down;
        Map->setCursor(Down ? Qt::CrossCursor : Qt::ArrowCursor);
    });
    Map->OnSelectionDone = [this] { sbtnClip->setChecked(false); };
    Map->OnScrolled = [this] { Map->ClearSelection(); };
}

TMapWindow::~TMapWindow()
{
    // The map widget goes first, so no later paint or resize of it reaches a released surface.
    delete Map;
    Map = nullptr;
    if (FHost && FSurface)
        FHost->SurfaceRelease(FSurface);
}

QWidget* TMapWindow::MessageWindow() const
{
    return MapMessageWindow(const_cast<TMapWindow*>(this));
}

QImage TMapWindow::MapPicture() const
{
    // A finished selection is cut out; otherwise the whole map is taken.
    return Map->Picture(Map->HasSelection() ? Map->Selection() : QRect());
}

void TMapWindow::Copy()
{
    // A minimized window copies nothing.
    if (isMinimized())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FillClipboard(MapPicture());
    QApplication::restoreOverrideCursor();
}

void TMapWindow::Print()
{
    // Without any printer the user is told so and no job is made.
    if (!HasPrinters()) {
        (void)MessageBoxPos(MessageWindow(), QStringLiteral("プリンターがインストールされていません"), ProductName,
                            MB_OK | MB_ICONINFORMATION);
        return;
    }
    TPrintJob Job({}, PrintTitle());
    // Cancelling the print setup ends here with nothing printed.
    if (!Job.SetupDialog(this))
        return;
    // The picture is taken before other windows are disabled, at the widget's current size and
    // with any selection applied.
    const QImage Picture = MapPicture();
    // Nothing else of the program is worked while the page goes out. The window's own owners stay
    // as they are: disabling one would disable this window with it, and this window's modality
    // already keeps them from input.
    const auto Owns = [this](const QWidget* Window) {
        for (const QWidget* Owner = parentWidget(); Owner; Owner = Owner->parentWidget())
            if (Owner == Window)
                return true;
        return false;
    };
    // Guarded pointers, so a window destroyed during printing is skipped when enabling again.
    QList<QPointer<QWidget>> Disabled;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window != this && !Owns(Window) && Window->isVisible() && Window->isEnabled()) {
            Window->setEnabled(false);
            Disabled << Window;
        }
    bool Printed = false;
    if (Job.Begin(PrintTitle())) {
        // The picture keeps its size on paper: screen pixels become printer pixels by the inch.
        const double ScreenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
        // Example: a 600-dpi printer and a 96-dpi screen give 6.25, so a 640-pixel-wide map prints
        // 4000 printer pixels wide, about 6.7 inches on both.
        const double Scale = Job.Resolution() / ScreenDpi;
        QPainter& Painter = Job.Painter();
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.drawImage(QRect(0, 0, qRound(Picture.width() * Scale), qRound(Picture.height() * Scale)), Picture);
        Printed = Job.End();
    }
    // The windows are enabled again whether or not printing succeeded.
    for (const QPointer<QWidget>& Window : Disabled)
        if (Window)
            Window->setEnabled(true);
    // The confirmation shows only when the job ended without failure.
    if (Printed)
        (void)MessageBoxPos(MessageWindow(), QStringLiteral("印刷しました"), ProductName, MB_OK | MB_ICONINFORMATION);
}

void TMapWindow::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        // Escape goes through the exit button, so it ends the dialog with 2 like the button does,
        // instead of QDialog's own handling.
        sbtnExit->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}
