/*
 * Draws and drives the paged lists' QListWidget. A delegate paints each line's tab-separated cells
 * in the widths of a separate header control. Free functions fill a list from a TListPages page,
 * remember and restore selection, focus and scroll position across reloads, keep the header level
 * with the list's sideways scroll, and ask the jump and delete dialogs. Each item carries its
 * row's RecNo under RecNoRole, and the remembering, restoring and deselecting functions match
 * lines by it rather than by position. Window bounds and column widths are read from an ini file
 * through ScaleByDpi(…, true) and written back through ScaleByDpi(…, false).
 */
#include "calls/PagedLines.h"

#include "calls/DelTrgt.h"
#include "calls/PgJump.h"
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/MyHdCtrl.h"
#include "platform/ini/IniFile.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace {

// Text drawn whole: in Cell when it fits there, else over the whole of Column, narrowed to its width
// when even that is too little.
void DrawWholeText(QPainter& Painter, const QRect& Cell, const QRect& Column, int Align, const QString& Text,
                   const QFontMetrics& Metrics)
{
    // The advance is measured once and picks one of three cases. With a 50 px cell, a 60 px text
    // fits the 70 px column and is drawn over it; a 100 px text is squeezed.
    const int Advance = Metrics.horizontalAdvance(Text);
    if (Advance <= Cell.width()) {
        Painter.drawText(Cell, Align, Text);
        return;
    }
    // A column of no width would give a zero or negative scale, so the text is drawn there
    // unscaled instead.
    if (Advance <= Column.width() || Column.width() <= 0) {
        Painter.drawText(Column, Align, Text);
        return;
    }
    // Save and restore keep the transform from reaching the next cells. The text is laid out at
    // its full advance from x 0, and the scale shrinks it to the column: advance 100 in a 70 px
    // column gives a factor of 0.7.
    Painter.save();
    Painter.translate(Column.left(), 0);
    Painter.scale(static_cast<double>(Column.width()) / Advance, 1.0);
    Painter.drawText(QRect(0, Column.top(), Advance, Column.height()), Align, Text);
    Painter.restore();
}

} // namespace

namespace PagedLines {

// MarkedRecNo is called at every paint, so the marked line is read afresh each time; an empty
// function marks none. Margin is unscaled and is scaled by DPI while painting.
TPagedLineDelegate::TPagedLineDelegate(QObject* Parent, TMyHeaderControl* Header, std::function<int()> MarkedRecNo,
                                       int Margin, bool FirstRight)
    : QAbstractItemDelegate(Parent), FHeader(Header), FMarkedRecNo(std::move(MarkedRecNo)), FMargin(Margin),
      FFirstRight(FirstRight)
{
}

// The display text is split on tabs and laid out across the header's sections, left to right from
// the item's left edge, so the cells follow the header's current widths.
void TPagedLineDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const bool Selected = Option.state & QStyle::State_Selected;
    const QPalette& Palette = Option.palette;
    Painter->fillRect(Option.rect, Selected ? Palette.highlight() : Palette.base());
    QColor Text = Selected ? Palette.color(QPalette::HighlightedText) : Palette.color(QPalette::Text);
    // The marked row's text is yellow on a selected line and blue otherwise.
    if (FMarkedRecNo && Index.data(RecNoRole).toInt() == FMarkedRecNo())
        Text = Selected ? QColor(255, 255, 0) : QColor(0, 0, 255);
    // TListLine::Text ends each cell with a tab, so the split leaves an extra empty cell;
    // Cells.value gives an empty text for any section beyond the cells.
    const QStringList Cells = Index.data(Qt::DisplayRole).toString().split(u'\t');
    const TMyCustomHeaderSections& Sections = FHeader->Sections();
    const int Margin = ScaleByDpi(FMargin, true);
    int Left = Option.rect.left();
    Painter->save();
    Painter->setFont(Option.font);
    for (int I = 0; I < Sections.Count(); ++I) {
        const int Width = Sections[I].Width();
        // The margin is taken off both sides, so a narrow section gives a cell of zero or negative
        // width; other cells are then skipped.
        const QRect Cell(Left + Margin, Option.rect.top(), Width - 2 * Margin, Option.rect.height());
        const int Align =
            Qt::TextSingleLine | Qt::AlignVCenter | (I == 0 && FFirstRight ? Qt::AlignRight : Qt::AlignLeft);
        Painter->setPen(Text);
        // The first cell may spill over the whole section, minus one pixel each side, which keeps
        // it off the divider drawn at Width - 1.
        if (I == 0) {
            // The running number is never cut: "12…" names no row.
            DrawWholeText(*Painter, Cell, QRect(Left + 1, Cell.top(), Width - 2, Cell.height()), Align, Cells.value(I),
                          Option.fontMetrics);
        } else if (Cell.width() > 0) {
            Painter->drawText(Cell, Align, Option.fontMetrics.elidedText(Cells.value(I), Qt::ElideRight, Cell.width()));
        }
        // Every section gets a grey divider at its right edge, whatever its content.
        Painter->setPen(QColor(128, 128, 128));
        Painter->drawLine(Left + Width - 1, Option.rect.top(), Left + Width - 1, Option.rect.bottom());
        Left += Width;
    }
    // The focus frame is drawn last, by the application style, over the painted cells.
    if (Option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect Focus;
        Focus.rect = Option.rect;
        Focus.state = Option.state;
        Focus.backgroundColor = Selected ? Palette.color(QPalette::Highlight) : Palette.color(QPalette::Base);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Focus, Painter);
    }
    Painter->restore();
}

QSize TPagedLineDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const
{
    // The hint is as wide as all sections together, so the list's sideways extent follows the
    // header; the height is the font's plus two pixels.
    return {FHeader->Sections().TotalWidth(), Option.fontMetrics.height() + 2};
}

// Names each column, as the list's object name and the section's title, whose text is wider than
// the section minus both margins on any line inside the viewport. A column is named once, and the
// first column is never checked.
QStringList CutCells(const QListWidget* List, const TMyHeaderControl* Header, int Margin)
{
    const TMyCustomHeaderSections& Sections = Header->Sections();
    const QFontMetrics Metrics = List->fontMetrics();
    const int Room = 2 * ScaleByDpi(Margin, true);
    QStringList Cut;
    for (int Row = 0; Row < List->count(); ++Row) {
        const QListWidgetItem* Item = List->item(Row);
        if (!List->viewport()->rect().intersects(List->visualItemRect(Item)))
            continue;
        const QStringList Cells = Item->text().split(u'\t');
        // The first cell is drawn whole however narrow its column.
        for (int I = 1; I < Sections.Count() && I < Cells.size(); ++I) {
            const QString Column = List->objectName() + u' ' + Sections[I].Text();
            if (Metrics.horizontalAdvance(Cells[I]) > Sections[I].Width() - Room && !Cut.contains(Column))
                Cut << Column;
        }
    }
    return Cut;
}

// A focus RecNo is kept only while something is selected. The line under viewport point (1, 1) is
// the top visible line.
TLineSelection RememberLines(QListWidget* List)
{
    TLineSelection Memory;
    const QList<QListWidgetItem*> Selected = List->selectedItems();
    if (!Selected.isEmpty() && List->currentItem())
        Memory.FocusRecNo = List->currentItem()->data(RecNoRole).toInt();
    for (QListWidgetItem* Item : Selected)
        Memory.Selected << Item->data(RecNoRole).toInt();
    if (QListWidgetItem* Top = List->itemAt(1, 1))
        Memory.TopRecNo = Top->data(RecNoRole).toInt();
    return Memory;
}

// Updates are off while the items are made, so the list repaints once. RowRecNos ends up parallel
// to the rows.
void ShowLines(QListWidget* List, const QList<TListLine>& Lines, QList<int>& RowRecNos)
{
    List->setUpdatesEnabled(false);
    List->clear();
    RowRecNos.clear();
    for (const TListLine& Line : Lines) {
        auto* Item = new QListWidgetItem(Line.Text());
        Item->setData(RecNoRole, Line.RecNo);
        List->addItem(Item);
        RowRecNos << Line.RecNo;
    }
    List->setUpdatesEnabled(true);
}

// The last line when Bottom, else the first, becomes the only selection and is scrolled to the top
// of the view.
void LandOnPage(QListWidget* List, bool Bottom)
{
    QListWidgetItem* Line = List->item(Bottom ? List->count() - 1 : 0);
    List->setCurrentItem(Line, QItemSelectionModel::ClearAndSelect);
    List->scrollToItem(Line, QAbstractItemView::PositionAtTop);
}

// Lines are found by RecNo, so remembered rows no longer on the page are simply missing. Focus
// goes to the remembered focus row, else the first selected line, else the remembered top line,
// else the first line.
void RestoreLines(QListWidget* List, const TLineSelection& Memory)
{
    QListWidgetItem* Focus = nullptr;
    QListWidgetItem* Top = nullptr;
    for (int I = 0; I < List->count(); ++I) {
        QListWidgetItem* Item = List->item(I);
        const int RecNo = Item->data(RecNoRole).toInt();
        if (Memory.Selected.contains(RecNo)) {
            Item->setSelected(true);
            if (!Focus)
                Focus = Item;
        }
        if (RecNo == Memory.FocusRecNo)
            Focus = Item;
        if (RecNo == Memory.TopRecNo)
            Top = Item;
    }
    if (!Focus && List->count() > 0)
        Focus = Top ? Top : List->item(0);
    // Focus first: moving it scrolls, and the top line has the last word.
    if (Focus)
        List->setCurrentItem(Focus, QItemSelectionModel::NoUpdate);
    if (Top)
        List->scrollToItem(Top, QAbstractItemView::PositionAtTop);
}

// Drops the empty cell the closing tab leaves: "1\tA\t" gives ["1", "A"]. A row out of range gives
// an empty list.
QStringList LineCells(const QListWidget* List, int Index)
{
    const QListWidgetItem* Item = List->item(Index);
    if (!Item)
        return {};
    QStringList Cells = Item->text().split(u'\t');
    if (!Cells.isEmpty() && Cells.last().isEmpty())
        Cells.removeLast();
    return Cells;
}

// The header is at least as wide as the panel, so no bare strip shows right of the last section.
// Answers the panel width it fitted to.
int FitHeader(QWidget* Panel, TMyHeaderControl* Header, QListWidget* List)
{
    const int PanelWidth = Panel->width();
    Header->resize(std::max(PanelWidth, Header->Sections().TotalWidth()), Panel->height());
    // Level with the lines inside the list's frame.
    Header->move(List->frameWidth() - List->horizontalScrollBar()->value(), 0);
    // The lines are as wide as the sections: the list's sideways extent follows them.
    List->doItemsLayout();
    List->viewport()->update();
    return PanelWidth;
}

// The header is the connection's context, so the link ends when the header is destroyed.
void FollowScroll(QListWidget* List, TMyHeaderControl* Header)
{
    QObject::connect(List->horizontalScrollBar(), &QScrollBar::valueChanged, Header,
                     [List, Header](int Value) { Header->move(List->frameWidth() - Value, 0); });
}

// Answers whether the lines must follow: always while the divider moves, and at the end only when
// the width differs from the start. A drag begun at 80 and ended at 80 answers false.
bool TrackSection(TMyCustomHeaderSection* Section, int Width, TMySectionTrackState State, int& TrackStartWidth)
{
    Section->SetWidth(Width);
    if (State == TMySectionTrackState::Begin) {
        TrackStartWidth = Width;
        return false;
    }
    // The lines and the sections to the right follow the divider while it moves.
    return State == TMySectionTrackState::Move || Width != TrackStartWidth;
}

// DefaultWidths must hold a width for every section. Each section is set even after a change is
// found; the answer tells whether any width differed.
bool ResetHeaderWidths(TMyHeaderControl* Header, const int* DefaultWidths)
{
    TMyCustomHeaderSections& Sections = Header->Sections();
    bool Changed = false;
    for (int I = 0; I < Sections.Count(); ++I) {
        const int Width = ScaleByDpi(DefaultWidths[I], true);
        Changed = Changed || Sections[I].Width() != Width;
        Sections[I].SetWidth(Width);
    }
    return Changed;
}

// selectAll can move the current row and the scroll position. Both are put back without touching
// the new selection, so the view stays where it was.
void SelectAllLines(QListWidget* List)
{
    const int Current = List->currentRow();
    const int Scroll = List->verticalScrollBar()->value();
    List->selectAll();
    if (Current >= 0)
        List->setCurrentRow(Current, QItemSelectionModel::NoUpdate);
    List->verticalScrollBar()->setValue(Scroll);
}

// The previous button gets its window's palette back, which clears its blue text.
void ShowSortOrder(QPushButton* Previous, QPushButton* Chosen)
{
    if (Previous) {
        QFont Font = Previous->font();
        Font.setBold(false);
        Previous->setFont(Font);
        Previous->setPalette(Previous->window()->palette());
    }
    QFont Font = Chosen->font();
    Font.setBold(true);
    Chosen->setFont(Font);
    QPalette Blue = Chosen->palette();
    Blue.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    Chosen->setPalette(Blue);
}

// With Shift held the key is left to the list. A page turns only from the first row with PageUp or
// from row PageSize - 1 with PageDown; with a page size of 200 that is row 199, so a short page
// never turns forward this way.
QPushButton* PageEdgeButton(const QListWidget* List, const QKeyEvent* Key, QPushButton* Prev, QPushButton* Next,
                            int PageSize)
{
    if (Key->modifiers() & Qt::ShiftModifier)
        return nullptr;
    if (Key->key() == Qt::Key_PageUp && Prev->isVisible() && List->currentRow() == 0)
        return Prev;
    if (Key->key() == Qt::Key_PageDown && Next->isVisible() && List->currentRow() == PageSize - 1)
        return Next;
    return nullptr;
}

// Empties the list and hides all three page buttons; both panels show dashes in place of numbers.
void ShowNoLines(const TPageControls& Controls, QList<int>& RowRecNos)
{
    Controls.List->clear();
    RowRecNos.clear();
    Controls.List->setCurrentItem(nullptr);
    Controls.Jump->hide();
    Controls.Prev->hide();
    Controls.Next->hide();
    Controls.CountPanel->setText(QStringLiteral("件数 ： ---"));
    Controls.PagePanel->setText(QStringLiteral("ページ ： ---"));
}

// Fills the list, then takes the count, the page number and each button's visibility from Pages.
void ShowPage(const TPageControls& Controls, const TListPages& Pages, QList<int>& RowRecNos)
{
    ShowLines(Controls.List, Pages.Lines, RowRecNos);
    Controls.CountPanel->setText(QStringLiteral("件数 ： ") + QString::number(Pages.TotalRows));
    Controls.PagePanel->setText(QStringLiteral("ページ ： ") + QString::number(Pages.CurrentPage));
    Controls.Jump->setVisible(Pages.JumpVisible());
    Controls.Prev->setVisible(Pages.PrevVisible());
    Controls.Next->setVisible(Pages.NextVisible());
}

// Answers true only when a message was shown; Loaded and Empty show none.
bool ReportLoadFailure(QWidget* Owner, TListLoadResult Result)
{
    QString Text;
    switch (Result) {
    case TListLoadResult::Gone:
        Text = QStringLiteral("該当するデータが見つかりませんでした  ");
        break;
    case TListLoadResult::NoPrevious:
        Text = QStringLiteral("前頁のデータが見つかりませんでした  ");
        break;
    case TListLoadResult::NoNext:
        Text = QStringLiteral("次頁のデータが見つかりませんでした  ");
        break;
    case TListLoadResult::Loaded:
    case TListLoadResult::Empty:
        return false;
    }
    (void)MessageBoxPos(Owner, Text, ProductName, MB_OK | MB_ICONSTOP, 2);
    return true;
}

// Answers 0 when the dialog is not accepted or the chosen page is the current one, so 0 always
// means no jump.
int AskJumpPage(QWidget* Owner, int HelpContext, const TListPages& Pages)
{
    TPageJump Dialog(Owner);
    Dialog.setProperty("HelpContext", HelpContext);
    Dialog.adjustSize();
    PlaceFormBottomRight(&Dialog, Owner, 15, 15);
    Dialog.SetPages(Pages.PageCount(), Pages.CurrentPage);
    if (Dialog.exec() != 1)
        return 0;
    int Page = 0;
    Dialog.GetPage(Page);
    return Page != Pages.CurrentPage ? Page : 0;
}

// A dialog result of 2 means nothing is deleted; any other result reads the dialog's
// all-or-selected choice.
TDeleteChoice AskDeleteTarget(QWidget* Owner, const QString& Caption, int HelpContext, int SelectedCount)
{
    TDeleteTarget Dialog(Owner);
    Dialog.SetCaption(Caption);
    Dialog.setProperty("HelpContext", HelpContext);
    Dialog.SetSelectedCount(SelectedCount);
    Dialog.adjustSize();
    PlaceFormBottomRight(&Dialog, Owner, 15, 15);
    if (Dialog.exec() == 2)
        return TDeleteChoice::None;
    return Dialog.DeleteAll() ? TDeleteChoice::Matching : TDeleteChoice::Selected;
}

// Any answer but No counts as consent. The second button, No, is the default.
bool ConfirmDeletion(QWidget* Owner, int Count)
{
    return MessageBoxPos(Owner,
                         QString::number(Count) + QStringLiteral("件のデータを削除します  ") + QStringLiteral("\r\n") +
                             QStringLiteral("よろしいですか？  "),
                         ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 2) != IDNO;
}

// Keeps row positions, not RecNos, so it is only meaningful when the same lines come back in the
// same order.
TListPlace RememberPlace(QListWidget* List)
{
    QListWidgetItem* TopItem = List->itemAt(1, 1);
    return {TopItem ? List->row(TopItem) : 0, List->currentRow()};
}

// Both rows are clamped to the last line: a remembered top of 180 on a 150-line list scrolls to
// row 149. On an empty list item(-1) gives none, and the count check skips the focus.
void RestorePlace(QListWidget* List, const TListPlace& Place)
{
    if (QListWidgetItem* Line = List->item(std::min(Place.Top, List->count() - 1)))
        List->scrollToItem(Line, QAbstractItemView::PositionAtTop);
    if (List->currentRow() != Place.Focused && List->count() > 0)
        List->setCurrentRow(std::min(Place.Focused, List->count() - 1), QItemSelectionModel::NoUpdate);
}

// Clears the selection on each line whose RecNo is listed in Gone; all other lines keep theirs.
void DeselectGone(QListWidget* List, const QList<int>& Gone)
{
    for (int Row = 0; Row < List->count(); ++Row)
        if (Gone.contains(List->item(Row)->data(RecNoRole).toInt()))
            List->item(Row)->setSelected(false);
}

// Sizes are stored unscaled. A missing Left or Top centres the window on the primary screen's free
// area: an 800 px window on a 1920 px area gets left 560.
void LoadWindowBounds(QWidget* Window, TMemIniFile& Ini, const QString& Section, int Width, int Height)
{
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    Width = ScaleByDpi(Ini.ReadInteger(Section, QStringLiteral("Width"), Width), true);
    Height = ScaleByDpi(Ini.ReadInteger(Section, QStringLiteral("Height"), Height), true);
    Window->resize(Width, Height);
    // A position left of or above the primary screen is a real one on another screen, and stays.
    MoveToStoredPlace(Window, QPoint(Ini.ValueExists(Section, QStringLiteral("Left"))
                                         ? ScaleByDpi(Ini.ReadInteger(Section, QStringLiteral("Left"), 0), true)
                                         : Screen.left() + (Screen.width() - Width) / 2,
                                     Ini.ValueExists(Section, QStringLiteral("Top"))
                                         ? ScaleByDpi(Ini.ReadInteger(Section, QStringLiteral("Top"), 0), true)
                                         : Screen.top() + (Screen.height() - Height) / 2));
}

// A maximized or minimized window stores its normal geometry, so the next opening restores the
// normal size and place.
void SaveWindowBounds(const QWidget* Window, TMemIniFile& Ini, const QString& Section)
{
    const bool Normal = !Window->isMaximized() && !Window->isMinimized();
    const QSize Size = Normal ? Window->size() : Window->normalGeometry().size();
    const QPoint Corner = Normal ? Window->pos() : Window->normalGeometry().topLeft();
    Ini.WriteInteger(Section, QStringLiteral("Width"), ScaleByDpi(Size.width(), false));
    Ini.WriteInteger(Section, QStringLiteral("Height"), ScaleByDpi(Size.height(), false));
    Ini.WriteInteger(Section, QStringLiteral("Left"), ScaleByDpi(Corner.x(), false));
    Ini.WriteInteger(Section, QStringLiteral("Top"), ScaleByDpi(Corner.y(), false));
}

// Keys run List1, List2 and on; DefaultWidths must cover every section.
void LoadHeaderWidths(TMyHeaderControl* Header, TMemIniFile& Ini, const QString& Section, const int* DefaultWidths)
{
    TMyCustomHeaderSections& Sections = Header->Sections();
    for (int I = 0; I < Sections.Count(); ++I)
        Sections[I].SetWidth(
            ScaleByDpi(Ini.ReadInteger(Section, QStringLiteral("List%1").arg(I + 1), DefaultWidths[I]), true));
}

void SaveHeaderWidths(const TMyHeaderControl* Header, TMemIniFile& Ini, const QString& Section)
{
    const TMyCustomHeaderSections& Sections = Header->Sections();
    for (int I = 0; I < Sections.Count(); ++I)
        Ini.WriteInteger(Section, QStringLiteral("List%1").arg(I + 1), ScaleByDpi(Sections[I].Width(), false));
}

} // namespace PagedLines
