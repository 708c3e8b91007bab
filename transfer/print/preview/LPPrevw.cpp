/*
 * Shows the pages that the list print settings would print, one at a time, zoomed and scrolled.
 * The constructor builds the controls, reads the stored bounds and zoom, and shows page 1 of a
 * snapshot of the model. RefreshPreview takes a new snapshot and starts again at page 1. SizePage
 * sizes the page area from the chosen zoom once the window is shown and whenever the viewport
 * resizes. The paint handler draws the page anew at the area's device pixels only when the page or
 * that size changed, and an event filter routes the scroll box's wheel and keys through
 * ScrollBoxWindowProc.
 */
#include "transfer/print/preview/LPPrevw.h"

#include "calls/PagedLines.h"
#include "main/common/CommonForms.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "main/tables/DBInfo.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/WindowScript.h"
#include "transfer/print/ListPrt.h"
#include "transfer/print/PaintPanel.h"
#include "transfer/print/PreviewWalk.h"
#include "transfer/print/preview/PreviewZoom.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so an earlier preview going away cannot clear a later one.
TListPrintPreview* ListPrintPreview = nullptr;

namespace {

const QString PreviewSection = QStringLiteral("LIST PRINT PREVIEW");
// Pixels left after the page's right and bottom edges inside the scroll space.
constexpr int Gap = 20;
// When above zero, SizePage takes this as the screen's pixels per inch instead of asking the
// screen.
double ScreenDpiForTests = 0;

// The page buttons' own glyphs, "LEFTEND", "LEFT", "RIGHT" and "RIGHTEND" by Tag 0 to 3: a
// triangle the way the button turns the pages, with a bar where it ends at the first or last page.
// The right-hand ones are the left-hand ones turned over, so the pairs match to the pixel.
QIcon PageGlyph(int Tag)
{
    // Drawn at 16 by 16 to match the buttons' icon size; the transparent fill leaves only the
    // triangle and bar showing.
    QImage Picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    Picture.fill(Qt::transparent);
    {
        QPainter Painter(&Picture);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(0x20, 0x20, 0x20));
        const bool End = Tag == 0 || Tag == 3;
        // The bar spans x 2.5 to 4.5, so an end glyph's tip at 5.5 leaves a pixel clear; without
        // the bar the triangle spans 4 to 10.5.
        const double Tip = End ? 5.5 : 4.0;
        Painter.drawPolygon(QPolygonF{QPointF(Tip, 8.0), QPointF(Tip + 6.5, 2.5), QPointF(Tip + 6.5, 13.5)});
        if (End)
            Painter.drawRect(QRectF(2.5, 2.5, 2.0, 11.0));
    }
    return QIcon(QPixmap::fromImage(Tag >= 2 ? Picture.mirrored(true, false) : Picture));
}

} // namespace

void TListPrintPreview::SetScreenDpiForTests(double Dpi)
{
    ScreenDpiForTests = Dpi;
}

// Keeps a reference to the live model for RefreshPreview, so the model must outlive this window;
// everything drawn comes from the snapshot taken here.
TListPrintPreview::TListPrintPreview(TDMVxRelvo16& Tables, const TListPrintModel& Model, QWidget* Owner)
    : QDialog(Owner), FTables(Tables), FLive(Model), FShownModel(Model.Snapshot())
{
    setObjectName(QStringLiteral("ListPrintPreview"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    setProperty("HelpContext", 78);
    // Closing destroys the window, which runs the destructor that saves the bounds and zoom and
    // clears ListPrintPreview.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    ListPrintPreview = this;

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(41);
    const auto PageButton = [this](const char* Name, int Tag) {
        auto* Button = new QToolButton(pnlTop);
        Button->setObjectName(QLatin1String(Name));
        Button->setIcon(PageGlyph(Tag));
        Button->setIconSize(QSize(16, 16));
        Button->setAutoRaise(true);
        // Clicking a page button leaves keyboard focus where it was, so the scroll box keeps its
        // keys.
        Button->setFocusPolicy(Qt::NoFocus);
        connect(Button, &QToolButton::clicked, this, [this, Tag] { PageButtonClick(Tag); });
        return Button;
    };
    sbtnFirst = PageButton("sbtnFirst", 0);
    sbtnPrior = PageButton("sbtnPrior", 1);
    sbtnNext = PageButton("sbtnNext", 2);
    sbtnLast = PageButton("sbtnLast", 3);
    const auto NewLabel = [this](const char* Name, const QString& Text) {
        auto* Label = new QLabel(Text, pnlTop);
        Label->setObjectName(QLatin1String(Name));
        return Label;
    };
    lblNowPage = NewLabel("lblNowPage", QString());
    lblNowPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNowPage->setMinimumWidth(32);
    lblPageSlash = NewLabel("lblPageSlash", QStringLiteral("/"));
    lblTotalPage = NewLabel("lblTotalPage", QString());
    lblTotalPage->setMinimumWidth(32);
    lblZoom = NewLabel("lblZoom", QStringLiteral("倍率："));
    cbxZoom = new QComboBox(pnlTop);
    cbxZoom->setObjectName(QStringLiteral("cbxZoom"));
    btnClose = new QPushButton(QStringLiteral("閉じる"), pnlTop);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    // Right-aligned: the close button 16 from the edge, the zoom list 16 before it, its label 8.
    auto* Top = new QHBoxLayout(pnlTop);
    Top->setContentsMargins(8, 4, 16, 4);
    for (QWidget* Control :
         {static_cast<QWidget*>(sbtnFirst), static_cast<QWidget*>(sbtnPrior), static_cast<QWidget*>(lblNowPage),
          static_cast<QWidget*>(lblPageSlash), static_cast<QWidget*>(lblTotalPage), static_cast<QWidget*>(sbtnNext),
          static_cast<QWidget*>(sbtnLast)})
        Top->addWidget(Control);
    Top->addStretch();
    Top->addWidget(lblZoom);
    Top->addSpacing(8);
    Top->addWidget(cbxZoom);
    Top->addSpacing(16);
    Top->addWidget(btnClose);

    sbxPreview = new QScrollArea(this);
    sbxPreview->setObjectName(QStringLiteral("sbxPreview"));
    // The spacer keeps the size SizePage gives it, so the scroll range follows the zoomed page
    // rather than the viewport.
    sbxPreview->setWidgetResizable(false);
    sbxPreview->setFocusPolicy(Qt::StrongFocus);
    bvSpace = new QWidget;
    bvSpace->setObjectName(QStringLiteral("bvSpace"));
    sbxPreview->setWidget(bvSpace);
    pnlImage = new TPaintPanel(bvSpace);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    pnlImage->Color = Qt::white;
    pnlImage->BevelOuter = TPaintPanel::TBevel::None;
    pnlImage->setFocusPolicy(Qt::NoFocus);
    // An open hand while idle and a closed one while dragging, which the mouse-down and mouse-up
    // handlers switch between.
    pnlImage->setCursor(Qt::OpenHandCursor);
    pnlImage->OnPaint = [this](TPaintPanel*, const QRect&) { pnlImagePaint(); };
    pnlImage->OnMouseDown = [this](TPaintPanel*, QMouseEvent* Mouse) { pnlImageMouseDown(Mouse); };
    pnlImage->OnMouseMove = [this](TPaintPanel*, QMouseEvent* Mouse) { pnlImageMouseMove(Mouse); };
    pnlImage->OnMouseUp = [this](TPaintPanel*, QMouseEvent*) {
        FDragging = false;
        pnlImage->setCursor(Qt::OpenHandCursor);
    };
    // Key presses reach eventFilter from the scroll box itself; wheel, resize and clicks come from
    // its viewport.
    sbxPreview->installEventFilter(this);
    sbxPreview->viewport()->installEventFilter(this);

    stbarInfo = new QStatusBar(this);
    stbarInfo->setObjectName(QStringLiteral("stbarInfo"));
    stbarInfo->setSizeGripEnabled(true);
    for (int I = 0; I < 3; ++I) {
        StatusPanels[I] = new QLabel(stbarInfo);
        StatusPanels[I]->setObjectName(QStringLiteral("StatusPanel%1").arg(I + 1));
    }
    StatusPanels[1]->setText(QStringLiteral("  表示： 100%"));
    StatusPanels[1]->setFrameShape(QFrame::Panel);
    StatusPanels[1]->setFrameShadow(QFrame::Sunken);
    // Any zoom's text in the desktop's font, however large.
    const int ZoomText = WidestDigitsAdvance(QStringLiteral("  表示： 000%"), StatusPanels[1]->fontMetrics()) +
                         2 * StatusPanels[1]->frameWidth() + 2 * StatusPanels[1]->margin();
    StatusPanels[1]->setFixedWidth(std::max(ScaleByDpi(90, true), ZoomText));
    // The first panel takes the stretch; the zoom panel and the last one keep fixed widths.
    stbarInfo->addWidget(StatusPanels[0], 1);
    stbarInfo->addWidget(StatusPanels[1]);
    stbarInfo->addWidget(StatusPanels[2]);
    StatusPanels[2]->setFixedWidth(50);

    pmZoom = new QMenu(this);
    pmZoom->setObjectName(QStringLiteral("pmZoom"));
    QMenu* ZoomItems = pmZoom->addMenu(QStringLiteral("倍率"));
    auto* Group = new QActionGroup(this);
    // Menu items and combo entries share the index Tag, so a menu pick only sets the combo's
    // index, and cbxZoomChange does the rest.
    for (int Tag = 0; Tag < PreviewZoomCount; ++Tag) {
        QAction* Item = ZoomItems->addAction(PreviewZoomText(Tag));
        Item->setCheckable(true);
        Item->setData(Tag);
        Group->addAction(Item);
        connect(Item, &QAction::triggered, this, [this, Tag] { cbxZoom->setCurrentIndex(Tag); });
        cbxZoom->addItem(PreviewZoomText(Tag));
    }

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(pnlTop);
    Layout->addWidget(sbxPreview, 1);
    Layout->addWidget(stbarInfo);
    setMinimumSize(480, 240);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    cbxZoom->installEventFilter(this);

    // Creation: the stored bounds and zoom, then page 1.
    LoadPreviewSettings();
    // The index is set before the change signal is connected, so the stored zoom skips
    // cbxZoomChange; SizePage applies it at the first show.
    cbxZoom->setCurrentIndex(FZoomChosen);
    connect(cbxZoom, &QComboBox::currentIndexChanged, this, &TListPrintPreview::cbxZoomChange);
    PreparePreviewPage();
    FPageNo = 1;
    FPageCount = PageCountOf(Shown().SourceRecordCount, Shown().RecordsPerPage);
    UpdatePageControls();
    RenderPreviewPage();
    ScriptWindow(this);
}

TListPrintPreview::~TListPrintPreview()
{
    // Runs when the window closes, because of WA_DeleteOnClose.
    SavePreviewSettings();
    if (ListPrintPreview == this)
        ListPrintPreview = nullptr;
}

void TListPrintPreview::LoadPreviewSettings()
{
    TMemIniFile Ini(SettingsFileName());
    PagedLines::LoadWindowBounds(this, Ini, PreviewSection, 800, 572);
    FZoomChosen = PreviewZoomOf(Ini.ReadInteger(PreviewSection, QStringLiteral("Zoom"), 0));
}

void TListPrintPreview::SavePreviewSettings()
{
    (void)SaveSettingsFile(TSettingsSave::Kept, [this](TMemIniFile& Ini) {
        PagedLines::SaveWindowBounds(this, Ini, PreviewSection);
        // FZoomApplied is -1 until SizePage first runs, and again after RefreshPreview; in that
        // case the chosen index is stored instead.
        Ini.WriteInteger(PreviewSection, QStringLiteral("Zoom"), FZoomApplied < 0 ? FZoomChosen : FZoomApplied);
    });
}

void TListPrintPreview::PreparePreviewPage()
{
    const TPrinterInfo* Printer = Shown().PrinterInfo.get();
    // Without printer info the sheet size stays empty and the page falls back to 794 by 1123.
    FSheet = Printer ? QSize(Printer->PhysicalWidth, Printer->PhysicalHeight) : QSize();
    FPage96 = Printer ? PreviewPage96(Printer->PhysicalWidth, Printer->PhysicalHeight, Printer->DpiX, Printer->DpiY)
                      : QSize(794, 1123);
}

void TListPrintPreview::UpdatePageControls()
{
    // With a single page all four buttons are disabled.
    sbtnFirst->setEnabled(FPageNo > 1);
    sbtnPrior->setEnabled(FPageNo > 1);
    sbtnNext->setEnabled(FPageNo < FPageCount);
    sbtnLast->setEnabled(FPageNo < FPageCount);
    lblNowPage->setText(QString::number(FPageNo));
    lblTotalPage->setText(QString::number(FPageCount));
}

void TListPrintPreview::RenderPreviewPage()
{
    // Only marks the page; the image is redrawn at the next paint.
    FPageChanged = true;
    pnlImage->update();
}

QImage TListPrintPreview::PageImage(QSize Pixels) const
{
    // One metrics object is shared by every call.
    static const TListTextMetrics Metrics;
    return PreviewPageImage(Shown(), FTables, FPageNo, FSheet, Pixels, Metrics);
}

void TListPrintPreview::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // SizePage does nothing before this point, so the first show is what sizes the page from the
    // viewport.
    if (!FShown) {
        FShown = true;
        SizePage();
    }
}

void TListPrintPreview::SizePage()
{
    if (!FShown)
        return;
    const QSize Client = sbxPreview->viewport()->size();
    // Index 0 rescales on every call; any other index rescales only when it differs from the
    // applied one, as after RefreshPreview sets -1. Otherwise only the page's place is redone.
    if (FZoomApplied == 0 || FZoomApplied != FZoomChosen) {
        FZoomApplied = FZoomChosen;
        const double Dpi = ScreenDpiForTests > 0 ? ScreenDpiForTests
                           : screen()            ? screen()->logicalDotsPerInchX()
                                                 : 96.0;
        const double Scale = PreviewScale(FZoomApplied, Client, FPage96, Dpi);
        // For example, a page of 794 by 1123 at a scale of 0.5 gives a 397 by 562 area, since
        // qRound(561.5) is 562.
        pnlImage->resize(qRound(FPage96.width() * Scale), qRound(FPage96.height() * Scale));
        StatusPanels[1]->setText(QStringLiteral("  表示： %1%").arg(qRound(Scale * 100)));
    }
    const QRect Place = PlacePreviewPage(Client, pnlImage->size());
    // The spacer ends 20 pixels after the page, so the scroll range does too.
    bvSpace->resize(Place.right() + 1 + Gap, Place.bottom() + 1 + Gap);
    pnlImage->move(Place.topLeft());
    // Every viewport resize also returns the view to the top left.
    sbxPreview->horizontalScrollBar()->setValue(0);
    sbxPreview->verticalScrollBar()->setValue(0);
    pnlImage->update();
}

void TListPrintPreview::pnlImagePaint()
{
    QPainter Painter(pnlImage);
    const double Ratio = pnlImage->devicePixelRatioF();
    // Device pixels: at a ratio of 2, a 397 by 562 area asks for a 794 by 1124 image, so a move to
    // a screen with another ratio also triggers a redraw.
    const QSize Pixels = (QSizeF(pnlImage->size()) * Ratio).toSize();
    if (FPageChanged || FShownPage.size() != Pixels) {
        FShownPage = PageImage(Pixels);
        // With the ratio set, drawing at (0, 0) fills exactly the logical area.
        FShownPage.setDevicePixelRatio(Ratio);
        FPageChanged = false;
    }
    if (!FShownPage.isNull())
        Painter.drawImage(0, 0, FShownPage);
    Painter.setPen(QColor(128, 128, 128));
    Painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the grey border falls inside the area.
    Painter.drawRect(pnlImage->rect().adjusted(0, 0, -1, -1));
}

void TListPrintPreview::PageButtonClick(int Tag)
{
    // Tags 0 to 3 pick first, prior, next and last; qBound keeps the result in range, so prior on
    // page 1 stays on 1.
    const int Pages[4] = {1, FPageNo - 1, FPageNo + 1, FPageCount};
    FPageNo = qBound(1, Pages[Tag], FPageCount);
    UpdatePageControls();
    RenderPreviewPage();
    pnlImage->update();
}

void TListPrintPreview::cbxZoomChange(int Index)
{
    // Ignores -1, which the combo reports when it has no current item, and a zoom that is already
    // chosen.
    if (Index < 0 || Index == FZoomChosen)
        return;
    FZoomChosen = Index;
    SizePage();
}

void TListPrintPreview::RefreshPreview()
{
    FShownModel = FLive.Snapshot();
    // Forces SizePage to apply the chosen zoom afresh to the new snapshot's page size.
    FZoomApplied = -1;
    PreparePreviewPage();
    FPageNo = 1;
    FPageCount = PageCountOf(Shown().SourceRecordCount, Shown().RecordsPerPage);
    UpdatePageControls();
    RenderPreviewPage();
    SizePage();
}

void TListPrintPreview::pnlImageMouseDown(QMouseEvent* Mouse)
{
    sbxPreview->setFocus();
    if (Mouse->button() == Qt::RightButton) {
        // Ticks the item of the zoom actually applied; none is ticked while FZoomApplied is -1.
        for (QAction* Item : pmZoom->findChildren<QAction*>())
            if (Item->isCheckable())
                Item->setChecked(Item->data().toInt() == FZoomApplied);
        pmZoom->popup(Mouse->globalPosition().toPoint());
        return;
    }
    if (Mouse->button() == Qt::LeftButton) {
        FDragging = true;
        // Taken in the panel's coordinates, which move with the scrolling.
        FDragStart = Mouse->position().toPoint();
        pnlImage->setCursor(Qt::ClosedHandCursor);
    }
}

void TListPrintPreview::pnlImageMouseMove(QMouseEvent* Mouse)
{
    if (!FDragging)
        return;
    // The point grabbed stays under the cursor.
    QScrollBar* Bars[2] = {sbxPreview->horizontalScrollBar(), sbxPreview->verticalScrollBar()};
    const QPoint At = Mouse->position().toPoint();
    // If the grab was at y 300 and the cursor is now at 280, the bar moves by +20 and the panel
    // moves up 20. The grabbed point is then at 280 again, so FDragStart stays valid for the next
    // move.
    const int Moves[2] = {FDragStart.x() - At.x(), FDragStart.y() - At.y()};
    for (int I = 0; I < 2; ++I)
        Bars[I]->setValue(qBound(0, Bars[I]->value() + Moves[I], Bars[I]->maximum()));
}

bool TListPrintPreview::ScrollBoxWindowProc(QEvent* Event)
{
    QScrollBar* Vertical = sbxPreview->verticalScrollBar();
    // Scrolling happens only while the scroll box has focus and its vertical bar shows, but these
    // events are consumed either way.
    const bool Scrolls = sbxPreview->hasFocus() && Vertical->isVisible();
    if (Event->type() == QEvent::Wheel) {
        if (Scrolls) {
            const auto* Wheel = static_cast<QWheelEvent*>(Event);
            // One notch of 120 with 3 wheel lines and a step of 20 moves up by 60; integer
            // division makes deltas under 120 move nothing.
            Vertical->setValue(Vertical->value() - Wheel->angleDelta().y() / 120 * QApplication::wheelScrollLines() *
                                                       Vertical->singleStep());
        }
        return true;
    }
    // Only key presses and wheel events are passed here, so anything that is not a wheel event is
    // a key press.
    auto* Key = static_cast<QKeyEvent*>(Event);
    switch (Key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (Scrolls)
            Vertical->setValue(Vertical->value() +
                               (Key->key() == Qt::Key_PageUp ? -1 : 1) * sbxPreview->viewport()->height());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Scrolls)
            Vertical->setValue(Vertical->value() + (Key->key() == Qt::Key_Up ? -1 : 1) * Vertical->singleStep());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Left unconsumed so that focus still moves on.
        return false;
    default:
        // The scroll box does nothing with the other keys; the window's own keys (Esc) still work.
        QDialog::keyPressEvent(Key);
        return true;
    }
}

bool TListPrintPreview::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == sbxPreview && Event->type() == QEvent::KeyPress)
        return ScrollBoxWindowProc(Event);
    if (Watched == sbxPreview->viewport()) {
        if (Event->type() == QEvent::Wheel)
            return ScrollBoxWindowProc(Event);
        if (Event->type() == QEvent::Resize)
            SizePage();
        if (Event->type() == QEvent::MouseButtonPress)
            sbxPreview->setFocus();
    }
    if (Watched == cbxZoom && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Enter in the zoom list moves focus to the Close button and is consumed, so it goes no
        // further.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            btnClose->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
