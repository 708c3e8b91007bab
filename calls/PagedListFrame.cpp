/*
 * Builds and wires the controls that every paged list window shares: the page buttons, the header
 * panel over an owner-drawn list, and the header's width menu. The window makes the page buttons
 * and calls MakeList first, then Connect, which asserts that those controls exist and routes their
 * signals to the window's handlers. Key presses on the list and resizes of the header panel reach
 * the handlers through the frame's event filter. Around each page load the window asks
 * SelectionBeforeLoad what to keep and then calls ShowLoad with the result. The delete helpers
 * reload through the same LoadPage handler with mode 0 and page 0.
 */
#include "calls/PagedListFrame.h"

#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/MyHdCtrl.h"
#include "platform/db/TableErrorText.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/ClosedInput.h"
#include "platform/ui/WindowLog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

using namespace PagedLines;

// Which indexes the three tables as Prev 0, Next 1 and Jump 2, so the enum's order must match
// them. The button is also stored in its member, where Connect looks for it.
QPushButton* TPagedListFrame::MakePageButton(TPageButton Which)
{
    static const char* const Captions[3] = {"前ページ(&P)", "次ページ(&N)", "ジャンプ(&J)"};
    static const char* const Names[3] = {"bbtnPagePrev", "bbtnPageNext", "bbtnPageJump"};
    static const QStyle::StandardPixmap Glyphs[3] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown,
                                                     QStyle::SP_FileDialogContentsView};
    const int I = static_cast<int>(Which);
    auto* Button = new QPushButton(QString::fromUtf8(Captions[I]), FWindow);
    Button->setObjectName(QLatin1String(Names[I]));
    Button->setAutoDefault(false);
    Button->setIcon(FWindow->style()->standardIcon(Glyphs[I]));
    // A hidden page button keeps its place: on the last page "前ページ(&P)" must not slide under the
    // mouse that just clicked "次ページ(&N)".
    QSizePolicy Policy = Button->sizePolicy();
    Policy.setRetainSizeWhenHidden(true);
    Button->setSizePolicy(Policy);
    (Which == TPageButton::Prev ? PagePrev : Which == TPageButton::Next ? PageNext : PageJump) = Button;
    return Button;
}

// The empty first entry leaves the first column at its designed width, because FittedWidths only
// widens columns whose whole text is non-empty.
QStringList CallTimeWholeTexts()
{
    return {QString(), QStringLiteral("0000/00/00"), QStringLiteral("00:00:00")};
}

namespace {

// The designed widths, each widened where its whole text needs more in Metrics' font: the text, the cell's
// margin on both sides and the divider's pixel.
QList<int> FittedWidths(const TPagedListLook& Look, const QFontMetrics& Metrics)
{
    QList<int> Widths;
    for (int I = 0; I < Look.Captions.size(); ++I) {
        int Width = Look.DefaultWidths[I];
        if (const QString Whole = Look.WholeTexts.value(I); !Whole.isEmpty()) {
            // This is in device pixels: the advance of the text with each digit taken at the
            // widest, the scaled margin on both sides, and one pixel for the divider.
            const int Needed = WidestDigitsAdvance(Whole, Metrics) + 2 * ScaleByDpi(Look.Margin, true) + 1;
            // The width is converted back to design units and bumped by one if rounding lost a
            // pixel. For example, if 121 device pixels came back as 80 at 150%, 80 would scale to
            // 120 < 121, so Design becomes 81.
            int Design = ScaleByDpi(Needed, false);
            if (ScaleByDpi(Design, true) < Needed)
                ++Design;
            // A column is only ever widened, never made narrower than its designed default.
            Width = std::max(Width, Design);
        }
        Widths << Width;
    }
    return Widths;
}

} // namespace

void TPagedListFrame::MakeList(const TPagedListLook& Look)
{
    HeaderPanel = new QWidget(FWindow);
    HeaderPanel->setObjectName(QStringLiteral("pnlHeader"));
    Header = new TMyHeaderControl(HeaderPanel);
    Header->setObjectName(Look.HeaderName);
    Header->SetDragReorder(false);
    for (int I = 0; I < Look.Captions.size(); ++I) {
        TMyCustomHeaderSection& Column = Header->Sections().Add();
        Column.SetText(Look.Captions[I]);
        Column.SetAllowClick(false);
    }
    // The first caption is right-aligned to match the delegate, which right-aligns the first cell
    // by default.
    Header->Sections()[0].SetAlignment(TSectionAlignment::Right);
    // The panel's height is fixed to the header's hint, so the layout gives all extra height to
    // the list.
    HeaderPanel->setFixedHeight(Header->sizeHint().height());
    // Resizes of the panel reach HeaderPanelResize through eventFilter.
    HeaderPanel->installEventFilter(this);

    List = new QListWidget(FWindow);
    List->setObjectName(Look.ListName);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setUniformItemSizes(true);
    List->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (Look.InputClosed)
        CloseInputMethod(List);
    // Look.Margin is shared by the delegate, CutCells and FittedWidths, so all three agree on the
    // room a cell's text has.
    List->setItemDelegate(new TPagedLineDelegate(FWindow, Header, Look.MarkedRecNo, Look.Margin));
    List->installEventFilter(this);
    // The lambda captures the two pointers by value rather than this.
    SetCutCheck(List, [List = List, Header = Header, Margin = Look.Margin] { return CutCells(List, Header, Margin); });
    // The widths are measured in the list's own font. They are kept so that the menu's reset and
    // DefaultWidths() use the same values the header starts with.
    FDefaultWidths = FittedWidths(Look, List->fontMetrics());
    (void)ResetHeaderWidths(Header, FDefaultWidths.constData());

    HeaderMenu = new QMenu(FWindow);
    HeaderMenu->setObjectName(QStringLiteral("pmHeader"));
    // Connect finds this action as actions().constFirst(), so it must remain the first one added.
    HeaderMenu->addAction(QStringLiteral("項目幅を初期値に戻す(&R)"))
        ->setObjectName(QStringLiteral("pmiInitializesHeaderWidth"));
}

void TPagedListFrame::Connect(TPagedListHandlers Handlers)
{
    // MakePageButton must have run for all three buttons, and MakeList must have run, before this
    // call.
    Q_ASSERT(PagePrev && PageNext && PageJump && List);
    Q_ASSERT(Handlers.LoadPage && Handlers.PagePrevClick && Handlers.PageNextClick && Handlers.PageJumpClick &&
             Handlers.ListKeyDown && Handlers.HeaderPanelResize);
    // The connections call the stored copies through this, not the argument that was passed in.
    FHandlers = std::move(Handlers);
    connect(PagePrev, &QPushButton::clicked, this, [this] { FHandlers.PagePrevClick(); });
    connect(PageNext, &QPushButton::clicked, this, [this] { FHandlers.PageNextClick(); });
    connect(PageJump, &QPushButton::clicked, this, [this] { FHandlers.PageJumpClick(); });
    // The header's menu and widths are the frame's own in every list.
    connect(HeaderMenu->actions().constFirst(), &QAction::triggered, this, [this] { ResetWidths(); });
    connect(
        Header, &TMyCustomHeaderControl::MouseDown, this,
        [this](Qt::MouseButton Pressed, Qt::KeyboardModifiers, const QPoint& Pos) { HeaderMouseDown(Pressed, Pos); });
    connect(Header, &TMyCustomHeaderControl::SectionTrack, this,
            [this](TMyCustomHeaderControl*, TMyCustomHeaderSection* Section, int Width, TMySectionTrackState State) {
                SectionTrack(Section, Width, State);
            });
    // Ctrl+A on the window's other controls; in the list the form's key handler takes it.
    auto* SelectAll = new QShortcut(QKeySequence::SelectAll, FWindow);
    connect(SelectAll, &QShortcut::activated, this, [this] { SelectAllLines(List); });
    // The header scrolls sideways with the list.
    FollowScroll(List, Header);
}

// ListKeyDown's answer becomes the filter's answer, so true stops the list from seeing the key. A
// resize is only reported and is always passed on.
bool TPagedListFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == List && Event->type() == QEvent::KeyPress && FHandlers.ListKeyDown)
        return FHandlers.ListKeyDown(static_cast<QKeyEvent*>(Event));
    if (Watched == HeaderPanel && Event->type() == QEvent::Resize && FHandlers.HeaderPanelResize)
        FHandlers.HeaderPanelResize();
    return QObject::eventFilter(Watched, Event);
}

// The inner scope restores the cursor before the list takes the focus.
void TPagedListFrame::StepPage(int Mode)
{
    {
        TWaitCursor Wait;
        // Page 1 is above zero, so ShowLoad lands on the page: mode 1 (the page before) lands on
        // the bottom line, mode 2 on the top. SelectionBeforeLoad keeps nothing for this call.
        FHandlers.LoadPage(Mode, 1);
    }
    List->setFocus();
}

bool TPagedListFrame::PageEdgeKey(const QKeyEvent* Key, int PageSize)
{
    QPushButton* Edge = PageEdgeButton(List, Key, PagePrev, PageNext, PageSize);
    if (!Edge)
        return false;
    // Only the two step buttons can come back from PageEdgeButton, so any other value here means
    // PageNext.
    Edge == PagePrev ? FHandlers.PagePrevClick() : FHandlers.PageNextClick();
    return true;
}

bool TPagedListFrame::SelectAllKey(const QKeyEvent* Key)
{
    if (!Key->matches(QKeySequence::SelectAll))
        return false;
    SelectAllLines(List);
    return true;
}

void TPagedListFrame::FocusListOr(QWidget* Other)
{
    // An empty page leaves nothing to focus in the list, so the window's other control takes the
    // focus.
    if (List->count() > 0)
        List->setFocus();
    else
        Other->setFocus();
}

void TPagedListFrame::HeaderMouseDown(Qt::MouseButton Button, const QPoint& Pos)
{
    if (Button == Qt::RightButton)
        HeaderMenu->popup(Header->mapToGlobal(Pos));
}

void TPagedListFrame::SectionTrack(TMyCustomHeaderSection* Section, int Width, TMySectionTrackState State)
{
    // TrackStartWidth persists across the drag's signals, so the start width stays known until the
    // drag ends.
    if (PagedLines::TrackSection(Section, Width, State, TrackStartWidth))
        FitHeader();
}

void TPagedListFrame::ResetWidths()
{
    if (ResetHeaderWidths(Header, FDefaultWidths.constData()))
        FitHeader();
}

void TPagedListFrame::FitHeader()
{
    // The answer is stored so the window can compare it with later panel widths.
    HeaderPanelWidth = PagedLines::FitHeader(HeaderPanel, Header, List);
}

TLineSelection TPagedListFrame::SelectionBeforeLoad(int Mode, int Page) const
{
    // Only mode 0 with a page of 0 or below counts as a reload in place; every other load starts
    // from an empty selection.
    return Mode == 0 && Page <= 0 ? RememberLines(List) : TLineSelection();
}

void TPagedListFrame::ShowLoad(TListLoadResult Result, const TListPages& Pages, QList<int>& RowRecNos, int Mode,
                               int Page, const TLineSelection& Before)
{
    // A failure already told to the user leaves the list exactly as it was.
    if (ReportLoadFailure(FWindow, Result))
        return;
    const TPageControls Controls{List, PagePrev, PageNext, PageJump, CountPanel, PagePanel};
    if (Result == TListLoadResult::Empty) {
        ShowNoLines(Controls, RowRecNos);
        return;
    }
    ShowPage(Controls, Pages, RowRecNos);
    // A positive page means a chosen page or a step; page 0 restores what Before holds, which may
    // be nothing.
    if (Page > 0)
        LandOnPage(List, Mode == 1);
    else
        RestoreLines(List, Before);
}

void TPagedListFrame::LayOut(QLayout* Above, const QList<QLayout*>& Below, QWidget* StatusBar)
{
    auto* Lines = new QVBoxLayout;
    // Zero spacing keeps the header flush with the top of the list.
    Lines->setSpacing(0);
    Lines->addWidget(HeaderPanel);
    Lines->addWidget(List);
    auto* Layout = new QVBoxLayout(FWindow);
    // There is no bottom margin, so the status bar reaches the window's bottom edge.
    Layout->setContentsMargins(6, 6, 6, 0);
    Layout->addLayout(Above);
    Layout->addLayout(Lines, 1);
    for (QLayout* Row : Below)
        Layout->addLayout(Row);
    Layout->addWidget(StatusBar);
    FWindow->setMinimumSize(ScaleByDpi(480, true), ScaleByDpi(170, true));
}

namespace {

// Reports every count, including 0.
void TellDeleted(QWidget* Owner, int Deleted)
{
    (void)MessageBoxPos(Owner, QString::number(Deleted) + QStringLiteral("件のデータを削除しました  "), ProductName,
                        MB_OK | MB_ICONINFORMATION, 2);
}

} // namespace

void TPagedListFrame::DeleteSelectedLines(const std::function<QList<int>(const QList<int>& RecNos)>& Delete)
{
    // The RecNos are read from RecNoRole in selectedItems() order, which need not be line order.
    QList<int> RecNos;
    for (QListWidgetItem* Item : List->selectedItems())
        RecNos << Item->data(RecNoRole).toInt();
    QList<int> Gone;
    // If Delete throws, Gone stays empty: nothing is deselected, 0 is reported and there is no
    // reload.
    try {
        TWaitCursor Wait;
        Gone = Delete(RecNos);
    } catch (const Exception& Error) {
        (void)MessageBoxPos(FWindow, UserErrorText(Error), ProductName, MB_OK | MB_ICONSTOP, 2);
    }
    // Deselecting before the reload means that a reload which remembers the selection keeps only
    // the rows whose deletion failed.
    DeselectGone(List, Gone);
    TellDeleted(FWindow, static_cast<int>(Gone.size()));
    if (!Gone.isEmpty()) {
        // The place is taken after deselecting and before the reload, then put back once the
        // shorter page is shown.
        const TListPlace Place = RememberPlace(List);
        FHandlers.LoadPage(0, 0);
        RestorePlace(List, Place);
    }
}

void TPagedListFrame::DeleteMatchingLines(const std::function<int()>& Delete)
{
    int Deleted = 0;
    try {
        TWaitCursor Wait;
        // If Delete throws, Deleted stays 0: 0 is reported and the page is not reloaded.
        Deleted = Delete();
    } catch (const Exception& Error) {
        (void)MessageBoxPos(FWindow, UserErrorText(Error), ProductName, MB_OK | MB_ICONSTOP, 2);
    }
    TellDeleted(FWindow, Deleted);
    if (Deleted > 0)
        FHandlers.LoadPage(0, 0);
}
