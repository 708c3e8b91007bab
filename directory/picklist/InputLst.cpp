/*
 * A fixed-size dialog for editing several pick lists, one per tab, where names are added, renamed,
 * deleted and moved. FTabs holds every tab's stored items, a Changed flag per tab and the copies
 * kept when the user leaves a tab. The list widget is the working copy of the shown tab: ShownList
 * reads it back and ShowList rewrites it after each edit. A user's tab change first asks
 * tabctlInputListChanging, which may refuse, and then tabctlInputListChange restores the new tab.
 * OK saves the changed lists through FTabs and ends with 1; Cancel, Escape and the close button
 * end with 2, after asking when anything changed.
 */
#include "directory/picklist/InputLst.h"

#include "main/common/FormParts.h"
#include "main/common/HelpContext.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/NMDEdit.h"
#include "main/settings/Settings.h"
#include "platform/ui/ClosedInput.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <functional>

// A tab bar whose owner may refuse a change before it happens: the user's clicks and arrow keys
// ask first. Changes the program makes itself are not asked about.
class TInputListTabs : public QTabBar
{
public:
    using QTabBar::QTabBar;
    // Asked before a user's change; returning false keeps the current tab. Unset, every change is
    // allowed.
    std::function<bool()> OnChanging;

protected:
    void mousePressEvent(QMouseEvent* Event) override
    {
        const int To = tabAt(Event->position().toPoint());
        // Only a left press on another tab asks; a press on the current tab or outside any tab
        // goes on as usual.
        if (Event->button() == Qt::LeftButton && To >= 0 && To != currentIndex() && !Allowed())
            return Event->accept();
        QTabBar::mousePressEvent(Event);
    }
    void keyPressEvent(QKeyEvent* Event) override
    {
        // Left and Right step one tab; other keys give 0 and are not asked about.
        const int Step = Event->key() == Qt::Key_Left ? -1 : Event->key() == Qt::Key_Right ? 1 : 0;
        const int To = currentIndex() + Step;
        // A step past either end, such as Left on tab 0, moves nothing and is not asked about
        // either.
        if (Step != 0 && To >= 0 && To < count() && !Allowed())
            return Event->accept();
        QTabBar::keyPressEvent(Event);
    }
    // The wheel does not turn the tabs, as on the platform the form was made for.
    void wheelEvent(QWheelEvent* Event) override { Event->ignore(); }

private:
    bool Allowed() const { return !OnChanging || OnChanging(); }
};

namespace {

constexpr int HelpContext = 51;

QPushButton* NewPush(QWidget* Parent, const char* Name, const QString& Caption, int X, int Y, int W = 76)
{
    auto* Button = NewNamed<QPushButton>(Parent, Name, Caption);
    // Every button is 26 pixels high; the width defaults to 76.
    Button->setGeometry(X, Y, W, 26);
    return Button;
}

} // namespace

// FTabs gets the data and the three item choices from the settings. CreateControls must run before
// FormCreate, which adds the first tab to the bar it makes.
TInputList::TInputList(TDMVxRelvo16* Data, const TSettings& Chosen, QWidget* Owner)
    : QDialog(Owner), FTabs(Data, {Chosen.SelectItem1, Chosen.SelectItem2, Chosen.SelectItem3})
{
    setObjectName(QStringLiteral("InputList"));
    setWindowTitle(QStringLiteral("入力リストの編集"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(EntryFormFont());
    setFixedSize(360, 340);
    SetHelpContext(this, HelpContext);
    CreateControls();
    FormCreate();
}

TInputList::~TInputList() = default;

void TInputList::CreateControls()
{
    FTabBar = NewNamed<TInputListTabs>(this, "tabctlInputList");
    tabctlInputList = FTabBar;
    FTabBar->setGeometry(8, 8, 344, 24);
    FTabBar->setExpanding(false);
    FTabBar->setDrawBase(false);
    auto* Page = new QFrame(this);
    Page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    Page->setGeometry(8, 31, 344, 262);

    lblName = NewNamed<QLabel>(Page, "lblName", QStringLiteral("名称："));
    lblName->setGeometry(12, 10, 120, 18);
    // The first tab's name limit applies until SelectList or a tab change sets another.
    edtName = NewEdit(Page, "edtName", TPickListTabs::NameLimit(0), QRect(12, 30, 230, EditRowHeight(this)));
    bbtnAdd = NewPush(Page, "bbtnAdd", QStringLiteral("追加"), 252, 28);
    lblList = NewNamed<QLabel>(Page, "lblList", QStringLiteral("入力リスト："));
    lblList->setGeometry(12, 60, 120, 18);
    lbxList = NewNamed<QListWidget>(Page, "lbxList");
    lbxList->setGeometry(12, 80, 230, 170);
    // Several names can be selected at once for deleting and moving.
    lbxList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbxList->setUniformItemSizes(true);
    // The names are picked, not typed, here.
    CloseInputMethod(lbxList);
    bbtnUpdate = NewPush(Page, "bbtnUpdate", QStringLiteral("変更"), 252, 80);
    bbtnDelete = NewPush(Page, "bbtnDelete", QStringLiteral("削除"), 252, 110);
    bbtnUp = NewPush(Page, "bbtnUp", QStringLiteral("上"), 252, 194);
    bbtnDown = NewPush(Page, "bbtnDown", QStringLiteral("下"), 252, 224);

    btnOk = NewPush(this, "btnOk", QStringLiteral("OK"), 188, 304, 78);
    btnCancel = NewPush(this, "btnCancel", QStringLiteral("キャンセル"), 274, 304, 78);

    connect(bbtnAdd, &QPushButton::clicked, this, &TInputList::bbtnAddClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TInputList::bbtnUpdateClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TInputList::bbtnDeleteClick);
    connect(bbtnUp, &QPushButton::clicked, this, &TInputList::bbtnUpClick);
    connect(bbtnDown, &QPushButton::clicked, this, &TInputList::bbtnDownClick);
    connect(btnOk, &QPushButton::clicked, this, &TInputList::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TInputList::btnCancelClick);
    connect(lbxList, &QListWidget::itemSelectionChanged, this, &TInputList::lbxListClick);
    connect(lbxList, &QListWidget::itemDoubleClicked, this, &TInputList::lbxListDblClick);
    // The bar asks this dialog before a user's change; currentChanged then reloads the new tab.
    FTabBar->OnChanging = [this] { return tabctlInputListChanging(); };
    connect(FTabBar, &QTabBar::currentChanged, this, &TInputList::tabctlInputListChange);

    // Enter in the name edit and in the list goes to their handlers, not to a default button.
    edtName->installEventFilter(this);
    lbxList->installEventFilter(this);
}

void TInputList::FormCreate()
{
    // Only the first tab exists until Prepare adds the rest.
    FTabs.Prepare(true);
    FTabBar->addTab(FTabs.Caption(0));
}

void TInputList::Prepare(bool RankOnly)
{
    // Signals are blocked so removing and adding tabs does not run tabctlInputListChange.
    const QSignalBlocker Quiet(FTabBar);
    // All but the first tab are removed and the rest added anew, so the first tab and its shown
    // list stay.
    while (FTabBar->count() > 1)
        FTabBar->removeTab(FTabBar->count() - 1);
    FTabs.Prepare(RankOnly);
    for (int I = 1; I < FTabs.Count(); ++I)
        FTabBar->addTab(FTabs.Caption(I));
}

void TInputList::SelectList(int Index)
{
    // The index is kept within the tabs: with three tabs, 5 gives 2 and -1 gives 0.
    const int Tab = std::clamp(Index, 0, FTabs.Count() - 1);
    {
        // Setting the tab quietly skips tabctlInputListChange; the list appears through FormShow
        // when the dialog is shown.
        const QSignalBlocker Quiet(FTabBar);
        FTabBar->setCurrentIndex(Tab);
    }
    SetByteLimit(edtName, TPickListTabs::NameLimit(Tab));
}

void TInputList::GetChangedLists(int& Bits) const
{
    Bits = FTabs.ChangedBits();
}

void TInputList::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void TInputList::FormShow()
{
    ShowList(TPickList::Of(FTabs.ShownItems(FTabBar->currentIndex())));
    UpdateMoveButtons();
    FocusName();
}

TPickList TInputList::ShownList() const
{
    TPickList List;
    // Items and selection are read from the widget in row order, with the current row, which is -1
    // when there is none.
    for (int I = 0; I < lbxList->count(); ++I) {
        List.Items << lbxList->item(I)->text();
        List.Selected << lbxList->item(I)->isSelected();
    }
    List.Current = lbxList->currentRow();
    return List;
}

void TInputList::ShowList(const TPickList& List)
{
    // Signals are blocked so rebuilding and reselecting does not run lbxListClick for each item.
    const QSignalBlocker Quiet(lbxList);
    lbxList->clear();
    // Every row gets the font's height plus 2 pixels.
    const int Height = lbxList->fontMetrics().height() + 2;
    for (int I = 0; I < List.Items.size(); ++I) {
        auto* Item = new QListWidgetItem(List.Items[I], lbxList);
        Item->setSizeHint(QSize(0, Height));
        // Rows beyond List.Selected stay unselected.
        Item->setSelected(List.Selected.value(I));
    }
    // The current row is set without touching the selection, and only when it is in range.
    if (List.Current >= 0 && List.Current < lbxList->count())
        lbxList->setCurrentRow(List.Current, QItemSelectionModel::NoUpdate);
}

void TInputList::UpdateMoveButtons()
{
    const TMoveButtons Buttons = MoveButtonsFor(ShownList());
    bbtnUp->setEnabled(Buttons.Up);
    bbtnDown->setEnabled(Buttons.Down);
}

void TInputList::MarkChanged()
{
    FTabs.Tab(FTabBar->currentIndex()).Changed = true;
}

void TInputList::FocusName()
{
    CaretToEnd(edtName);
}

int TInputList::Message(const QString& Text, unsigned Flags)
{
    return MessageBoxPos(this, Text, ProductName, Flags);
}

void TInputList::bbtnAddClick()
{
    TPickList List = ShownList();
    // A refused name changes nothing; the message says why and the name stays in the edit.
    if (const TPickRefusal Refusal = AddName(List, edtName->text()); Refusal != TPickRefusal::None) {
        Message(RefusalText(Refusal), MB_OK | MB_ICONINFORMATION);
        FocusName();
        return;
    }
    ShowList(List);
    lbxList->scrollToTop();
    MarkChanged();
    UpdateMoveButtons();
    // The edit is cleared only after a successful add.
    edtName->clear();
    FocusName();
}

void TInputList::bbtnUpdateClick()
{
    TPickList List = ShownList();
    const TPickRefusal Refusal = RenameSelected(List, edtName->text());
    if (Refusal != TPickRefusal::None) {
        Message(RefusalText(Refusal), MB_OK | MB_ICONINFORMATION);
        // Selection problems send focus to the list, where they are fixed; other refusals go back
        // to the name.
        if (Refusal == TPickRefusal::NothingSelected || Refusal == TPickRefusal::SeveralSelected)
            lbxList->setFocus();
        else
            FocusName();
        return;
    }
    ShowList(List);
    MarkChanged();
    edtName->clear();
    FocusName();
}

void TInputList::bbtnDeleteClick()
{
    TPickList List = ShownList();
    DeleteSelected(List);
    ShowList(List);
    // Even a press without a selection counts: OK then writes the list as it is shown.
    MarkChanged();
    UpdateMoveButtons();
    FocusName();
}

void TInputList::bbtnUpClick()
{
    TPickList List = ShownList();
    // When nothing can move, nothing is marked as changed.
    if (!MoveSelected(List, true))
        return;
    ShowList(List);
    MarkChanged();
    UpdateMoveButtons();
}

void TInputList::bbtnDownClick()
{
    TPickList List = ShownList();
    if (!MoveSelected(List, false))
        return;
    ShowList(List);
    MarkChanged();
    UpdateMoveButtons();
}

void TInputList::lbxListClick()
{
    UpdateMoveButtons();
}

void TInputList::lbxListDblClick()
{
    // The double-clicked name is copied into the edit, ready for renaming.
    if (const QListWidgetItem* Item = lbxList->currentItem())
        edtName->setText(Item->text());
    FocusName();
}

void TInputList::lbxListKeyPress()
{
    // Enter in the list only sends focus back to the name edit.
    FocusName();
}

void TInputList::edtNameKeyPress()
{
    // Enter with a name adds it. With an empty edit it moves focus to OK when any list has
    // changed, and to Cancel otherwise.
    if (!edtName->text().isEmpty()) {
        bbtnAddClick();
        return;
    }
    (FTabs.ChangedBits() != 0 ? btnOk : btnCancel)->setFocus();
}

bool TInputList::tabctlInputListChanging()
{
    const int From = FTabBar->currentIndex();
    const TPickList List = ShownList();
    // The first tab must keep at least one name; leaving it empty is refused.
    if (From == 0 && List.Items.isEmpty()) {
        Message(MsgRankRequired, MB_OK | MB_ICONINFORMATION);
        FocusName();
        return false;
    }
    TPickListTab& Tab = FTabs.Tab(From);
    // The tab's edit text, items and selected rows are kept so tabctlInputListChange can restore
    // them on return.
    Tab.EditText = edtName->text();
    Tab.ItemsCopy = List.Items;
    Tab.SelectedCopy = List.SelectedIndexes();
    return true;
}

void TInputList::tabctlInputListChange()
{
    const int Index = FTabBar->currentIndex();
    const TPickListTab& Tab = FTabs.Tab(Index);
    SetByteLimit(edtName, TPickListTabs::NameLimit(Index));
    edtName->setText(Tab.EditText);
    TPickList List = TPickList::Of(FTabs.ShownItems(Index));
    // Stored selected rows outside the list are skipped.
    if (Tab.SelectedCopy)
        for (int Row : *Tab.SelectedCopy)
            if (Row >= 0 && Row < List.Selected.size())
                List.Selected[Row] = true;
    ShowList(List);
    UpdateMoveButtons();
    FocusName();
}

void TInputList::btnOkClick()
{
    // The wait cursor is restored before each message, so the message box does not show it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int Index = FTabBar->currentIndex();
    const TPickList List = ShownList();
    if (Index == 0 && List.Items.isEmpty()) {
        QApplication::restoreOverrideCursor();
        Message(MsgRankRequired, MB_OK | MB_ICONINFORMATION);
        FocusName();
        return;
    }
    // Only the shown tab is read back here; the others were copied when the user left them.
    FTabs.Tab(Index).ItemsCopy = List.Items;
    const QString Failure = FTabs.SaveChanged();
    QApplication::restoreOverrideCursor();
    if (!Failure.isEmpty()) {
        // The dialog stays with the edits, so that nothing the user did is lost to a failed write.
        Message(Failure, MB_OK | MB_ICONSTOP);
        return;
    }
    // Ends with 1 only after a save without failure.
    done(1);
}

void TInputList::reject()
{
    // Escape and the window's close button go through the same question as Cancel.
    btnCancelClick();
}

void TInputList::btnCancelClick()
{
    // With changes the user is asked, with No as the default; No keeps the dialog open.
    if (FTabs.ChangedBits() != 0 && Message(FTabs.CancelQuestion(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
        return;
    done(2);
}

bool TInputList::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            if (Watched == edtName) {
                edtNameKeyPress();
                return true;
            }
            if (Watched == lbxList) {
                lbxListKeyPress();
                return true;
            }
        }
    }
    // Other keys and watched objects go on as usual.
    return QDialog::eventFilter(Watched, Event);
}
