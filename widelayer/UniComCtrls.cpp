/*
 * Provides a list-view widget built on QTreeView, with stored items and an owner-data mode in
 * which the owner supplies each row on demand. TUniListModel holds no data and answers from the
 * view's items and columns. Items and columns report their changes to the view, which turns them
 * into model signals and into OnChange and OnSelectItem calls. In owner-data mode one scratch item
 * is refilled through OnData for whichever row is asked for, after OnDataHint has announced the
 * range; each paint announces the visible rows. An open BeginUpdate on the items turns all changes
 * into a single model reset.
 */
#include "widelayer/UniComCtrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

// The model only answers from the view's items; all state stays with the view, so that the
// view's own calls read like the list-view interface the program's windows are written against.
class TUniListModel : public QAbstractTableModel
{
public:
    // Parented to the view, but the view's destructor deletes it itself.
    explicit TUniListModel(TUniCustomListView& View) : QAbstractTableModel(&View), FView(View) {}

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        // A flat list: a valid parent has no children.
        return Parent.isValid() ? 0 : FView.FItems.Count();
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        // At least one column, so a view without columns still shows captions.
        return Parent.isValid() ? 0 : std::max(1, FView.FColumns.Count());
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= rowCount())
            return QVariant();
        const int Column = Index.column();
        switch (Role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            // In owner-data mode this is the shared scratch item, refilled whenever another row is
            // asked for.
            const TUniListItem* Item = FView.RowItem(Index.row());
            if (Column == 0)
                return Item->Caption();
            // A row with fewer sub-items than columns shows empty cells.
            return Column - 1 < Item->SubItems().Count() ? Item->SubItems().Get(Column - 1) : QString();
        }
        case Qt::CheckStateRole:
            if (Column == 0 && FView.FCheckboxes)
                return FView.RowItem(Index.row())->Checked() ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        case Qt::TextAlignmentRole:
            // Item returns null for a column that does not exist, and then no alignment is given.
            if (TUniListColumn* Col = FView.FColumns.Item(Column))
                return QVariant::fromValue(Col->Alignment());
            return QVariant();
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (!Index.isValid() || Index.column() != 0)
            return false;
        TUniListItem* Item = FView.RowItem(Index.row());
        if (Role == Qt::EditRole) {
            QString S = Value.toString();
            // OnEdited is called before the new text is stored.
            if (FView.OnEdited)
                FView.OnEdited(Item, S);
            Item->SetCaption(S);
            return true;
        }
        if (Role == Qt::CheckStateRole) {
            // Only column 0 gets this far, since every other column was turned away above.
            Item->SetChecked(Value.toInt() == Qt::Checked);
            return true;
        }
        return false;
    }

    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        if (!Index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        // Only the caption column can be edited, and only while the view is not read-only.
        if (Index.column() == 0 && !FView.FReadOnly)
            Flags |= Qt::ItemIsEditable;
        if (Index.column() == 0 && FView.FCheckboxes)
            Flags |= Qt::ItemIsUserCheckable;
        return Flags;
    }

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal)
            return QVariant();
        TUniListColumn* Column = FView.FColumns.Item(Section);
        if (Column == nullptr)
            return QVariant();
        if (Role == Qt::DisplayRole)
            return Column->Caption();
        if (Role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Column->Alignment());
        return QVariant();
    }

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(int Row) { beginInsertRows(QModelIndex(), Row, Row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int First, int Last) { beginRemoveRows(QModelIndex(), First, Last); }
    void EndRemove() { endRemoveRows(); }
    // Covers every column of the rows, so whole rows repaint.
    void RowsChanged(int First, int Last) { emit dataChanged(index(First, 0), index(Last, columnCount() - 1)); }
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

    // Moves the persistent indexes (selection, current row) along with their items.
    template <typename Reorder> void Relayout(const Reorder& Apply)
    {
        emit layoutAboutToBeChanged();
        // Each persistent index's item pointer is noted before Apply and looked up by the item's
        // new Index() afterwards, so Apply must keep the items and renumber them.
        const QModelIndexList Old = persistentIndexList();
        std::vector<TUniListItem*> Before;
        for (const QModelIndex& I : Old)
            Before.push_back(FView.FItems.Item(I.row()));
        Apply();
        QModelIndexList New;
        for (qsizetype I = 0; I < Old.size(); ++I)
            New << index(Before[size_t(I)]->Index(), Old[I].column());
        changePersistentIndexList(Old, New);
        emit layoutChanged();
    }

private:
    TUniCustomListView& FView;
};

// --- items ---------------------------------------------------------------------------------------

void TWideSubItems::Changed()
{
    TUniStringList::Changed();
    // A sub-item change counts as a text change of the item that owns it.
    FOwner.Changed();
}

void TUniListItem::SetCaption(const QString& Value)
{
    // An equal caption raises no notification.
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed();
}

void TUniListItem::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    FChecked = Value;
    FOwner.ItemChanged(*this, TItemChange::ctState);
}

void TUniListItem::Changed()
{
    FOwner.ItemChanged(*this, TItemChange::ctText);
}

bool TUniListItem::Selected() const
{
    // Selection is asked of the view's selection model by row; the item does not store it.
    return FOwner.selectionModel()->isRowSelected(FIndex, QModelIndex());
}

void TUniListItem::SetSelected(bool Value)
{
    FOwner.selectionModel()->select(FOwner.model()->index(FIndex, 0),
                                    (Value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

void TUniListItem::Assign(const TUniListItem& Source)
{
    // Data and check state are copied without notice; the only notification comes from SetCaption,
    // and it comes only if the caption differs.
    FSubItems.Assign(Source.FSubItems);
    FData = Source.FData;
    FChecked = Source.FChecked;
    SetCaption(Source.FCaption);
}

int TUniListItems::Count() const
{
    // In owner-data mode the count is only a number; no items exist behind it.
    return FOwner.FOwnerData ? FVirtualCount : int(FItems.size());
}

void TUniListItems::SetCount(int Value)
{
    Value = std::max(0, Value);
    if (!FOwner.FOwnerData) {
        // In stored mode items are added or removed one at a time, each with its own row signals
        // unless an update is open.
        while (Count() > Value)
            Delete(Count() - 1);
        while (Count() < Value)
            Add();
        return;
    }
    // Inside an update the reset has already been opened by BeginUpdate.
    if (FUpdateCount == 0)
        FOwner.FModel->BeginReset();
    FVirtualCount = Value;
    // The scratch row is dropped, because the same row number may now stand for other data.
    FOwner.ForgetRows();
    if (FUpdateCount == 0)
        FOwner.FModel->EndReset();
}

TUniListItem* TUniListItems::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    // Owner-data items come from RowItem, which is the same scratch item for every index.
    return FOwner.FOwnerData ? FOwner.RowItem(Index) : FItems[size_t(Index)].get();
}

TUniListItem* TUniListItems::Add()
{
    return Insert(Count());
}

TUniListItem* TUniListItems::Insert(int Index)
{
    // Owner-data mode stores no items, so this returns null; AddItem checks for that.
    if (FOwner.FOwnerData)
        return nullptr;
    // Out-of-range positions are clamped: -5 inserts first, and anything past Count appends.
    Index = std::clamp(Index, 0, Count());
    if (FUpdateCount == 0)
        FOwner.FModel->BeginInsert(Index);
    FItems.insert(FItems.begin() + Index, std::make_unique<TUniListItem>(FOwner, Index));
    // Items after the new one move up by one index.
    Renumber(Index + 1);
    if (FUpdateCount == 0)
        FOwner.FModel->EndInsert();
    return FItems[size_t(Index)].get();
}

void TUniListItems::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    if (FOwner.FOwnerData) {
        SetCount(Count() - 1);
        return;
    }
    if (FUpdateCount == 0)
        FOwner.FModel->BeginRemove(Index, Index);
    FItems.erase(FItems.begin() + Index);
    Renumber(Index);
    if (FUpdateCount == 0)
        FOwner.FModel->EndRemove();
}

void TUniListItems::Clear()
{
    if (FUpdateCount == 0)
        FOwner.FModel->BeginReset();
    FItems.clear();
    FVirtualCount = 0;
    FOwner.ForgetRows();
    if (FUpdateCount == 0)
        FOwner.FModel->EndReset();
}

void TUniListItems::BeginUpdate()
{
    // The first BeginUpdate opens a model reset; until the matching EndUpdate, no row signals are
    // sent and ItemChanged stays quiet.
    if (FUpdateCount++ == 0)
        FOwner.FModel->BeginReset();
}

void TUniListItems::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        // The scratch row is forgotten before the view reads the data again.
        FOwner.ForgetRows();
        FOwner.FModel->EndReset();
    }
}

void TUniListItems::Renumber(int From)
{
    // Keeps FIndex equal to each item's position, which selection, RowsChanged and Relayout rely
    // on.
    for (size_t I = size_t(From); I < FItems.size(); ++I)
        FItems[I]->FIndex = int(I);
}

// --- columns -------------------------------------------------------------------------------------

void TUniListColumn::SetCaption(const QString& Value)
{
    FCaption = Value;
    FOwner.FModel->HeaderChanged();
}

int TUniListColumn::Width() const
{
    // The width is read from the header section at the column's logical index.
    return FOwner.header()->sectionSize(FIndex);
}

void TUniListColumn::SetWidth(int Value)
{
    FOwner.SetColumnWidth(FIndex, Value);
}

void TUniListColumn::SetAlignment(Qt::Alignment Value)
{
    FAlignment = Value;
    FOwner.FModel->HeaderChanged();
    FOwner.viewport()->update();
}

TUniListColumn* TUniListColumns::Item(int Index) const
{
    return Index >= 0 && Index < Count() ? FColumns[size_t(Index)].get() : nullptr;
}

TUniListColumn* TUniListColumns::Add(const QString& Caption, int Width)
{
    // The index is the count before the push, so it is the new column's position.
    FColumns.push_back(std::unique_ptr<TUniListColumn>(new TUniListColumn(FOwner, Count())));
    TUniListColumn* Column = FColumns.back().get();
    Column->FCaption = Caption;
    // The model reset makes the view read the new column count again.
    FOwner.ColumnsChanged();
    // A new column's first width is no change to veto.
    FOwner.header()->resizeSection(Column->FIndex, Width);
    return Column;
}

void TUniListColumns::Clear()
{
    FColumns.clear();
    FOwner.ColumnsChanged();
}

// --- the view ------------------------------------------------------------------------------------

TUniCustomListView::TUniCustomListView(QWidget* Parent)
    : QTreeView(Parent), FModel(new TUniListModel(*this)), FTempItem(std::make_unique<TUniListItem>(*this, -1))
{
    // Uniform rows keep the view from measuring every row of a long owner-data list.
    setUniformRowHeights(true);
    // No root decoration and no expanding, so the view looks like a flat list.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(SelectedClicked | EditKeyPressed);
    setModel(FModel);
    SetupHeader();
    // Selection changes reach OnChange and OnSelectItem through SelectionChanged.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TUniCustomListView::SelectionChanged);
}

void TUniCustomListView::SetupHeader()
{
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Passes the column under the point (null past the last one) and the global position.
    connect(header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& Pos) {
        if (OnColumnRightClick)
            OnColumnRightClick(FColumns.Item(header()->logicalIndexAt(Pos)), header()->mapToGlobal(Pos));
    });
}

void TUniCustomListView::SetColumnWidth(int Column, int Width)
{
    header()->resizeSection(Column, Width);
}

TUniCustomListView::~TUniCustomListView()
{
    // The model answers from members that go before QObject deletes its children.
    OnChange = nullptr;
    OnSelectItem = nullptr;
    // Disconnected and detached before the model is deleted, so the teardown calls no slot and no
    // model member of the partly destroyed view.
    selectionModel()->disconnect(this);
    setModel(nullptr);
    delete FModel;
}

TUniListItem* TUniCustomListView::RowItem(int Row) const
{
    // Stored mode indexes directly, so Row must already be in range.
    if (!FOwnerData)
        return FItems.FItems[size_t(Row)].get();
    if (FTempRow != Row) {
        // Whatever the owner left in the scratch item belongs to another row.
        auto* Self = const_cast<TUniCustomListView*>(this);
        // While this is set, ItemChanged ignores what OnData writes into the scratch item.
        Self->FFetching = true;
        FTempItem->FIndex = Row;
        FTempItem->FCaption.clear();
        FTempItem->FSubItems.Clear();
        FTempItem->FData = nullptr;
        FTempItem->FChecked = false;
        // Remembered so that repeated asks for one row, one per painted cell, call OnData only
        // once.
        FTempRow = Row;
        // A row asked for outside a paint (a size measure, a search) still comes after its hint.
        if (Row < FHintFirst || Row > FHintLast)
            Self->RaiseDataHint(Row, Row);
        if (OnData) {
            try {
                OnData(FTempItem.get());
            } catch (...) {
                // The flag is cleared before the exception passes on, so later changes notify
                // again.
                Self->FFetching = false;
                throw;
            }
        }
        Self->FFetching = false;
    }
    return FTempItem.get();
}

void TUniCustomListView::ItemChanged(TUniListItem& Item, TItemChange Change)
{
    // Ignored while OnData fills the scratch item, for items with a negative index, and during an
    // update whose reset repaints everything anyway.
    if (FFetching || Item.FIndex < 0 || FItems.FUpdateCount > 0)
        return;
    FModel->RowsChanged(Item.FIndex, Item.FIndex);
    if (OnChange)
        OnChange(&Item, Change);
}

void TUniCustomListView::ColumnsChanged()
{
    // The reset can change the header's section sizes, so the old widths are put back for every
    // column that still exists.
    std::vector<int> Widths;
    for (int I = 0; I < header()->count(); ++I)
        Widths.push_back(header()->sectionSize(I));
    FModel->BeginReset();
    FModel->EndReset();
    for (int I = 0; I < int(Widths.size()) && I < header()->count(); ++I)
        header()->resizeSection(I, Widths[size_t(I)]);
}

void TUniCustomListView::SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected)
{
    auto Raise = [this](const QItemSelection& Range, bool IsSelected) {
        std::vector<int> Rows;
        // A row selection holds every column; only column 0 is taken so each row is reported once,
        // in ascending order.
        for (const QModelIndex& I : Range.indexes())
            if (I.column() == 0)
                Rows.push_back(I.row());
        std::sort(Rows.begin(), Rows.end());
        for (int Row : Rows) {
            TUniListItem* Item = RowItem(Row);
            if (OnChange)
                OnChange(Item, TItemChange::ctState);
            if (OnSelectItem)
                OnSelectItem(Item, IsSelected);
        }
    };
    // Deselections come first, so handlers see the old row leave before the new one arrives.
    Raise(Deselected, false);
    Raise(Selected, true);
}

TUniListColumn* TUniCustomListView::ColumnFromIndex(int Index) const
{
    // Index is a visual position; columns can be moved, so it is mapped to the logical column.
    return FColumns.Item(header()->logicalIndex(Index));
}

void TUniCustomListView::AddItem(const QString& Caption, void* Data)
{
    // Add gives null in owner-data mode, and then nothing is added.
    if (TUniListItem* Item = FItems.Add()) {
        // Data is set before the caption, so the OnChange raised by SetCaption already sees the
        // data.
        Item->SetData(Data);
        Item->SetCaption(Caption);
    }
}

void TUniCustomListView::CopySelection(QWidget* Destination) const
{
    QModelIndexList Rows = selectionModel()->selectedRows();
    // selectedRows is not ordered by row, so it is sorted to copy the rows in list order.
    std::sort(Rows.begin(), Rows.end(), [](const QModelIndex& A, const QModelIndex& B) { return A.row() < B.row(); });
    for (const QModelIndex& Row : Rows) {
        const TUniListItem* Item = RowItem(Row.row());
        WideListControlAddItem(Destination, Item->Caption(), Item->Data());
    }
}

bool TUniCustomListView::AlphaSort()
{
    // Owner-data lists are not sorted here; false tells the caller so.
    if (FOwnerData)
        return false;
    auto Less = [this](const std::unique_ptr<TUniListItem>& A, const std::unique_ptr<TUniListItem>& B) {
        if (OnCompare) {
            int Compare = 0;
            // OnCompare writes its result into Compare; a negative value puts A first.
            OnCompare(A.get(), B.get(), 0, Compare);
            return Compare < 0;
        }
        return QString::localeAwareCompare(A->Caption(), B->Caption()) < 0;
    };
    FModel->Relayout([&] {
        // stable_sort keeps equal items in their earlier order, and Renumber restores FIndex
        // before Relayout maps the selection.
        std::stable_sort(FItems.FItems.begin(), FItems.FItems.end(), Less);
        FItems.Renumber(0);
    });
    return true;
}

void TUniCustomListView::UpdateItems(int First, int Last)
{
    First = std::max(First, 0);
    // Clamped to the list: (-3, 100) on 10 items becomes 0..9, and an empty range returns at once.
    Last = std::min(Last, FItems.Count() - 1);
    if (First > Last)
        return;
    // The scratch row is forgotten so the repaint fetches the rows again.
    ForgetRows();
    FModel->RowsChanged(First, Last);
}

int TUniCustomListView::ItemIndex() const
{
    // The lowest selected row, or -1 when nothing is selected.
    const TUniListItem* Item = Selected();
    return Item ? Item->Index() : -1;
}

void TUniCustomListView::SetItemIndex(int Value)
{
    // Any out-of-range value, -1 included, clears the selection.
    if (Value < 0 || Value >= FItems.Count()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex Index = FModel->index(Value, 0);
    // Makes the row current and the only selection, then scrolls it into view.
    selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(Index);
}

TUniListItem* TUniCustomListView::Selected() const
{
    const QModelIndexList Rows = selectionModel()->selectedRows();
    if (Rows.isEmpty())
        return nullptr;
    const auto First = std::min_element(Rows.begin(), Rows.end(),
                                        [](const QModelIndex& A, const QModelIndex& B) { return A.row() < B.row(); });
    return RowItem(First->row());
}

void TUniCustomListView::SetOwnerData(bool Value)
{
    if (FOwnerData == Value)
        return;
    FModel->BeginReset();
    FOwnerData = Value;
    // Switching modes discards every stored item and the virtual count.
    FItems.FItems.clear();
    FItems.FVirtualCount = 0;
    ForgetRows();
    FModel->EndReset();
}

void TUniCustomListView::SetCheckboxes(bool Value)
{
    FCheckboxes = Value;
    // Repainted so the check-state answers are read again.
    viewport()->update();
}

void TUniCustomListView::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    // Read-only removes the edit triggers, and flags() also drops the editable flag.
    setEditTriggers(Value ? NoEditTriggers : SelectedClicked | EditKeyPressed);
}

void TUniCustomListView::keyboardSearch(const QString& Search)
{
    if (!FOwnerData) {
        QTreeView::keyboardSearch(Search);
        return;
    }
    // Typed letters within the key-repeat interval make one search text, as in any list.
    if (!FTyped.isValid() || FTyped.elapsed() > QApplication::keyboardInputInterval())
        FTypedText.clear();
    FTyped.restart();
    FTypedText += Search;
    int Index = -1;
    // The search starts at the current row, or at 0 when there is none.
    const int Start = std::max(0, currentIndex().row());
    if (OnDataFind)
        OnDataFind(TItemFind::ifPartialString, FTypedText, Start, true, Index);
    // The owner leaves Index at -1 or out of range when it finds nothing, and the selection is
    // then left as it is.
    if (Index >= 0 && Index < FItems.Count())
        SetItemIndex(Index);
}

void TUniCustomListView::RaiseDataHint(int First, int Last)
{
    FHintFirst = First;
    FHintLast = Last;
    if (OnDataHint)
        OnDataHint(First, Last);
}

void TUniCustomListView::paintEvent(QPaintEvent* Event)
{
    const int Count = FItems.Count();
    if (FOwnerData && Count > 0) {
        // Each paint asks for the rows afresh: the owner's data may have moved on since.
        ForgetRows();
        const int First = indexAt(QPoint(0, 0)).row();
        // The bottom row is -1 when the rows end above the viewport's bottom, and then the last
        // row is used.
        int Last = indexAt(QPoint(0, viewport()->height() - 1)).row();
        if (Last < 0)
            Last = Count - 1;
        // No hint is raised when no row lies at the top of the viewport.
        if (First >= 0)
            RaiseDataHint(First, Last);
    }
    QTreeView::paintEvent(Event);
}
