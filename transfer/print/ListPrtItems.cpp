// The "印刷内容" page: the source, the items and their order and widths, the templates, and the
// title, date and page-number options.

#include "main/common/CommonForms.h"
#include "main/common/FormParts.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/NumberUpDown.h"
#include "main/settings/Settings.h"
#include "transfer/print/ListPrtDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

// The "印刷内容" page has two groups. The item group's grid puts the source on row 0, the templates on
// row 1, the headings on row 2, the two lists with the move buttons on row 3, and the width edit
// with the prefecture check on row 4. The extra group holds title, date and page-number rows.
void TListPrint::CreatePage0(QWidget* Page)
{
    auto* Layout = new QVBoxLayout(Page);
    auto* Items = NewNamed<QGroupBox>(Page, "gbxItems", QStringLiteral("印刷項目の設定"));
    auto* Grid = new QGridLayout(Items);
    Grid->addWidget(new QLabel(QStringLiteral("印刷情報："), Items), 0, 0);
    rbRecvHis = NewNamed<QRadioButton>(Items, "rbRecvHis", QStringLiteral("着信対応履歴"));
    rbAddMeibo = NewNamed<QRadioButton>(Items, "rbAddMeibo", QStringLiteral("登録名簿"));
    auto* Sources = new QHBoxLayout;
    Sources->addWidget(rbRecvHis);
    Sources->addWidget(rbAddMeibo);
    Sources->addStretch();
    Grid->addLayout(Sources, 0, 1, 1, 3);
    Grid->addWidget(new QLabel(QStringLiteral("テンプレート："), Items), 1, 0);
    cbxTemplateName = NewNamed<QComboBox>(Items, "cbxTemplateName");
    cbxTemplateName->setEditable(true);
    cbxTemplateName->setInsertPolicy(QComboBox::NoInsert);
    cbxTemplateName->lineEdit()->setMaxLength(30);
    bbtnSaveTemplate = NewNamed<QPushButton>(Items, "bbtnSaveTemplate", QStringLiteral("保存"));
    bbtnDeleteTemplate = NewNamed<QPushButton>(Items, "bbtnDeleteTemplate", QStringLiteral("削除"));
    auto* Templates = new QHBoxLayout;
    Templates->addWidget(cbxTemplateName, 1);
    Templates->addWidget(bbtnSaveTemplate);
    Templates->addWidget(bbtnDeleteTemplate);
    Grid->addLayout(Templates, 1, 1, 1, 3);
    Grid->addWidget(new QLabel(QStringLiteral("項目名："), Items), 2, 0);
    Grid->addWidget(new QLabel(QStringLiteral("印刷順："), Items), 2, 2);
    lbxSrc = NewNamed<QListWidget>(Items, "lbxSrc");
    lbxDest = NewNamed<QListWidget>(Items, "lbxDest");
    for (QListWidget* List : {lbxSrc, lbxDest}) {
        List->setMinimumSize(170, 170);
        // The dialog's eventFilter sees both lists' events.
        List->installEventFilter(this);
    }
    // An item dragged from the item list and dropped on the print order is set there.
    lbxSrc->setDragEnabled(true);
    lbxSrc->setDragDropMode(QAbstractItemView::DragOnly);
    lbxDest->setAcceptDrops(true);
    // An item view receives drop events on its viewport, so the filter for dropping onto the print
    // order goes on lbxDest's viewport rather than on the list itself.
    lbxDest->viewport()->installEventFilter(this);
    Grid->addWidget(lbxSrc, 3, 0, 1, 2);
    auto* Moves = new QVBoxLayout;
    bbtnSet = NewNamed<QPushButton>(Items, "bbtnSet", QStringLiteral("セット"));
    bbtnDelete = NewNamed<QPushButton>(Items, "bbtnDelete", QStringLiteral("削除"));
    bbtnAllClear = NewNamed<QPushButton>(Items, "bbtnAllClear", QStringLiteral("全削除"));
    bbtnUp = NewNamed<QPushButton>(Items, "bbtnUp");
    bbtnDown = NewNamed<QPushButton>(Items, "bbtnDown");
    // Each button of the page carries its glyph, as the other windows' bitmap buttons do; the two
    // moves are known by their arrows alone.
    const std::pair<QPushButton*, QStyle::StandardPixmap> Glyphs[] = {{bbtnSaveTemplate, QStyle::SP_DialogSaveButton},
                                                                      {bbtnDeleteTemplate, QStyle::SP_TrashIcon},
                                                                      {bbtnSet, QStyle::SP_ArrowRight},
                                                                      {bbtnDelete, QStyle::SP_ArrowLeft},
                                                                      {bbtnAllClear, QStyle::SP_DialogResetButton},
                                                                      {bbtnUp, QStyle::SP_ArrowUp},
                                                                      {bbtnDown, QStyle::SP_ArrowDown}};
    for (const auto& [Button, Glyph] : Glyphs)
        Button->setIcon(Button->style()->standardIcon(Glyph, nullptr, Button));
    for (QPushButton* Button : {bbtnSet, bbtnDelete, bbtnAllClear, bbtnUp, bbtnDown}) {
        // With autoDefault off, a focused move button does not become the dialog's default, so
        // Enter does not press it.
        Button->setAutoDefault(false);
        Moves->addWidget(Button);
    }
    Moves->addStretch();
    Grid->addLayout(Moves, 3, 2);
    Grid->addWidget(lbxDest, 3, 3);
    auto* SizeRow = new QHBoxLayout;
    SizeRow->addWidget(new QLabel(QStringLiteral("項目幅："), Items));
    edtSize = NewNamed<QLineEdit>(Items, "edtSize");
    udSize = NewNamed<TNumberUpDown>(Items, "udSize", 1, 999);
    // The width edit is slot 0 of FEdits, holding up to three digits for widths 1..999.
    // UpdateSizeEdit keeps that slot's Last in step.
    CreateNumberEdit(0, edtSize, udSize, 3);
    SizeRow->addWidget(edtSize);
    SizeRow->addWidget(udSize);
    SizeRow->addWidget(new QLabel(QStringLiteral("(半角文字数)"), Items));
    SizeRow->addStretch();
    Grid->addLayout(SizeRow, 4, 3);
    chkIgnoreTdfkn = NewNamed<QCheckBox>(Items, "chkIgnoreTdfkn", QStringLiteral("都道府県名は印刷しない"));
    Grid->addWidget(chkIgnoreTdfkn, 4, 0, 1, 2);
    Layout->addWidget(Items);

    auto* Extra = NewNamed<QGroupBox>(Page, "gbxExtra", QStringLiteral("付加情報"));
    auto* ExtraGrid = new QGridLayout(Extra);
    ExtraGrid->addWidget(new QLabel(QStringLiteral("タイトル："), Extra), 0, 0);
    edtTitle = NewNamed<QLineEdit>(Extra, "edtTitle");
    edtTitle->setMaxLength(200);
    cbxTitlePosX = NewNamed<QComboBox>(Extra, "cbxTitlePosX");
    ExtraGrid->addWidget(edtTitle, 0, 1, 1, 2);
    ExtraGrid->addWidget(cbxTitlePosX, 0, 3);
    chkViewDate = NewNamed<QCheckBox>(Extra, "chkViewDate", QStringLiteral("日付を表示する"));
    dtpViewDate = NewNamed<QDateEdit>(Extra, "dtpViewDate");
    dtpViewDate->setCalendarPopup(true);
    dtpViewDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    cbxDatePosX = NewNamed<QComboBox>(Extra, "cbxDatePosX");
    cbxDatePosY = NewNamed<QComboBox>(Extra, "cbxDatePosY");
    ExtraGrid->addWidget(chkViewDate, 1, 0);
    ExtraGrid->addWidget(dtpViewDate, 1, 1);
    ExtraGrid->addWidget(cbxDatePosX, 1, 2);
    ExtraGrid->addWidget(cbxDatePosY, 1, 3);
    chkViewPage = NewNamed<QCheckBox>(Extra, "chkViewPage", QStringLiteral("ページ数を表示する"));
    cbxPageType = NewNamed<QComboBox>(Extra, "cbxPageType");
    cbxPagePosX = NewNamed<QComboBox>(Extra, "cbxPagePosX");
    cbxPagePosY = NewNamed<QComboBox>(Extra, "cbxPagePosY");
    ExtraGrid->addWidget(chkViewPage, 2, 0);
    ExtraGrid->addWidget(cbxPageType, 2, 1);
    ExtraGrid->addWidget(cbxPagePosX, 2, 2);
    ExtraGrid->addWidget(cbxPagePosY, 2, 3);
    Layout->addWidget(Extra);

    // clicked fires only on user action, so setting the radio buttons from code does not run
    // SourceClick.
    connect(rbRecvHis, &QRadioButton::clicked, this, [this] { SourceClick(SourceRecvHis); });
    connect(rbAddMeibo, &QRadioButton::clicked, this, [this] { SourceClick(SourceMeibo); });
    // activated also fires only on a user choice, so filling the combo in FillTemplateNames does
    // not reach cbxTemplateNameClick through this signal.
    connect(cbxTemplateName, qOverload<int>(&QComboBox::activated), this, [this] { cbxTemplateNameClick(); });
    connect(bbtnSaveTemplate, &QPushButton::clicked, this, &TListPrint::bbtnSaveTemplateClick);
    connect(bbtnDeleteTemplate, &QPushButton::clicked, this, &TListPrint::bbtnDeleteTemplateClick);
    connect(bbtnSet, &QPushButton::clicked, this, &TListPrint::bbtnSetClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TListPrint::bbtnDeleteClick);
    connect(bbtnAllClear, &QPushButton::clicked, this, &TListPrint::bbtnAllClearClick);
    connect(bbtnUp, &QPushButton::clicked, this, [this] { MoveClick(true); });
    connect(bbtnDown, &QPushButton::clicked, this, [this] { MoveClick(false); });
    connect(lbxSrc, &QListWidget::itemDoubleClicked, this, [this] { bbtnSetClick(); });
    connect(lbxDest, &QListWidget::itemDoubleClicked, this, [this] { bbtnDeleteClick(); });
    // Each change of the print-order row refreshes the width edit and the move buttons for that
    // row.
    connect(lbxDest, &QListWidget::currentRowChanged, this, [this] {
        UpdateSizeEdit();
        UpdateMoveButtons();
    });
    // toggled fires on changes made from code as well, so loading this check also refreshes the
    // checked colours.
    connect(chkIgnoreTdfkn, &QCheckBox::toggled, this, [this] { ShowCheckedColors(); });
    // Showing the date or page number, and each of their positions, leads to a recount of the
    // records per page.
    connect(chkViewDate, &QCheckBox::clicked, this, [this] {
        SetDateControls();
        ShowCheckedColors();
        CountRecordsPerPage();
    });
    connect(chkViewPage, &QCheckBox::clicked, this, [this] {
        SetPageControls();
        ShowCheckedColors();
        CountRecordsPerPage();
    });
    for (QComboBox* Combo : {cbxDatePosX, cbxDatePosY, cbxPagePosX, cbxPagePosY})
        connect(Combo, qOverload<int>(&QComboBox::activated), this, [this] { CountRecordsPerPage(); });
    // The title edit is filtered as well, so the dialog's eventFilter sees its keys.
    edtTitle->installEventFilter(this);
}

void TListPrint::SourceClick(int Source)
{
    // The source is stored first; every step below reads the model afterwards.
    Model.PrintSource = Source;
    ShowCheckedColors();
    // The notice appears only after the window has been shown and only when the program uses the
    // Fernbook address book. Choosing the address book while the window is being set up stays
    // silent.
    if (FData.Program.UseFbAdrs && FShown && Source == SourceMeibo)
        (void)MessageBoxPos(this, FernbookNotice, ProductName, MB_OK | MB_ICONINFORMATION);
    CountSourceRecords();
    // The preview needs at least one record of the chosen source.
    btnPreview->setEnabled(Model.SourceRecordCount > 0);
    // The template name is cleared so FillTemplateNames cannot re-select a name remembered from
    // the other source, and falls back to the first entry instead.
    cbxTemplateName->setEditText(QString());
    Model.BuildItemTable();
    FillTemplateNames();
    ShowLayout();
    UpdateLayoutButtons();
}

void TListPrint::UpdateLayoutButtons()
{
    // Save, delete, clear-all and list printing all need at least one layout entry. Saving a
    // template also needs the template list to allow it.
    const bool Entries = !Model.CurrentLayout().isEmpty();
    bbtnSaveTemplate->setEnabled(Entries && Model.CurrentTemplates().CanSave());
    bbtnDelete->setEnabled(Entries);
    bbtnAllClear->setEnabled(Entries);
    btnList->setEnabled(Entries);
    UpdateMoveButtons();
}

void TListPrint::FillTemplateNames()
{
    // A remembered name that is still in the list is selected again. For example, after a save
    // sets the edit text to the saved name, that entry is chosen; an empty or unknown name selects
    // entry 0.
    const QString Remembered = cbxTemplateName->currentText();
    const TTemplateList& List = Model.CurrentTemplates();
    cbxTemplateName->clear();
    cbxTemplateName->addItems(List.Names());
    bbtnDeleteTemplate->setEnabled(List.RealCount() > 0);
    int Index = List.Items.isEmpty() ? -1 : 0;
    const int Found = cbxTemplateName->findText(Remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (Found >= 0 && !Remembered.isEmpty())
        Index = Found;
    cbxTemplateName->setCurrentIndex(Index);
    // The reset keeps cbxTemplateNameClick from returning early when the new index equals the old
    // one, so the chosen template's layout is always loaded.
    FSelectedTemplate = -1;
    if (Index >= 0)
        cbxTemplateNameClick();
}

void TListPrint::cbxTemplateNameClick()
{
    const int Index = cbxTemplateName->currentIndex();
    // Re-choosing the entry already selected keeps any changes made to the layout since.
    if (Index == FSelectedTemplate || Index < 0)
        return;
    FSelectedTemplate = Index;
    TTemplateList& List = Model.CurrentTemplates();
    // The current source's layout is replaced by the chosen template's layout.
    Model.CurrentLayout() = List.Items[Index].Layout;
    ShowLayout();
    bbtnSaveTemplate->setEnabled(List.CanSave());
    // When the list has a last layout, entry 0 cannot be deleted.
    bbtnDeleteTemplate->setEnabled(!(List.HasLastLayout && Index <= 0));
    bbtnDelete->setEnabled(true);
    bbtnAllClear->setEnabled(true);
    btnList->setEnabled(true);
    UpdateMoveButtons();
}

void TListPrint::FillItemList()
{
    // Every item of the table is listed, with its table number in UserRole. This is used after All
    // Clear, when no item is in the layout any more.
    lbxSrc->clear();
    const QList<PrintItem>& Items = Model.ItemTable();
    for (int No = 0; No < Items.size(); ++No) {
        auto* Item = new QListWidgetItem(Items[No].Name, lbxSrc);
        Item->setData(Qt::UserRole, No);
    }
    lbxSrc->setCurrentRow(0);
}

void TListPrint::ShowLayout()
{
    const QList<PrintItem>& Items = Model.ItemTable();
    lbxSrc->clear();
    // Only the items AvailableItems returns are listed. UserRole holds each item's number, so set
    // and delete work by number rather than by row.
    for (int No : AvailableItems(Model.CurrentLayout(), static_cast<int>(Items.size()))) {
        auto* Item = new QListWidgetItem(Items[No].Name, lbxSrc);
        Item->setData(Qt::UserRole, No);
    }
    lbxSrc->setCurrentRow(0);
    lbxDest->clear();
    for (const LayoutEntry& Entry : Model.CurrentLayout())
        lbxDest->addItem(Model.GetPrintItem(Entry.ItemNo).value_or(PrintItem{}).Name);
    // lbxDest always keeps one row more than the layout, so row Layout.size() stands for the end
    // of the order.
    lbxDest->addItem(QString()); // the insertion row
    lbxDest->setCurrentRow(0);
    UpdateSizeEdit();
}

void TListPrint::UpdateSizeEdit()
{
    const int Row = lbxDest->currentRow();
    const TLayout& Layout = Model.CurrentLayout();
    // The width can be edited only on a real entry. On the insertion row, or with an empty layout,
    // the edit is disabled and shows 0.
    const bool Real = !Layout.isEmpty() && Row >= 0 && Row < Layout.size();
    edtSize->setEnabled(Real);
    udSize->setEnabled(Real);
    if (Real) {
        udSize->SetRange(1, 999);
        udSize->SetPosition(Layout[Row].ItemSize);
        FEdits[0].Last = udSize->Position();
        edtSize->setText(QString::number(Layout[Row].ItemSize));
        edtSize->selectAll();
    } else {
        edtSize->setText(QStringLiteral("0"));
    }
}

void TListPrint::UpdateMoveButtons()
{
    const int Row = lbxDest->currentRow();
    // Example: with three entries lbxDest has four rows. Row 0 can only move down, row 1 both
    // ways, and row 2 only up. Row 3, the insertion row, cannot move.
    const bool Real = !Model.CurrentLayout().isEmpty() && Row >= 0 && Row < lbxDest->count() - 1;
    bbtnUp->setEnabled(Real && Row > 0);
    bbtnDown->setEnabled(Real && Row < lbxDest->count() - 2);
}

void TListPrint::bbtnSetClick()
{
    TLayout& Layout = Model.CurrentLayout();
    // A full layout is refused before anything changes.
    if (Layout.size() >= MaxLayoutEntries) {
        (void)MessageBoxPos(this, LayoutFullMessage, ProductName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QListWidgetItem* Item = lbxSrc->currentItem();
    if (!Item)
        return;
    THourglass Wait;
    const int No = Item->data(Qt::UserRole).toInt();
    // With no current row, the item goes to the top.
    const int Row = std::max(lbxDest->currentRow(), 0);
    // When SetLayoutEntry refuses, both lists stay as they were.
    if (SetLayoutEntry(Layout, Row, No, Model.ItemTable()) != TLayoutEdit::Done)
        return;
    // Example: with rows A, B and the insertion row, and row 1 selected, setting C gives A, C, B
    // and selects row 2, which is B.
    lbxDest->insertItem(Row, Item->text());
    // The row that was selected stays selected below the new item, so that items set one after
    // another stand in the order they were set.
    lbxDest->setCurrentRow(Row + 1);
    UpdateSizeEdit();
    // The blank item stays in the item list, so it can be set any number of times.
    if (No != BlankItemNo) {
        const int SrcRow = lbxSrc->currentRow();
        delete lbxSrc->takeItem(SrcRow);
        // The selection moves to the item that followed the removed one, or to the last item when
        // the removed one was last.
        lbxSrc->setCurrentRow(std::min(SrcRow, lbxSrc->count() - 1));
    }
    bbtnSaveTemplate->setEnabled(Model.CurrentTemplates().CanSave());
    bbtnDelete->setEnabled(true);
    bbtnAllClear->setEnabled(true);
    btnList->setEnabled(true);
    UpdateMoveButtons();
}

void TListPrint::bbtnDeleteClick()
{
    TLayout& Layout = Model.CurrentLayout();
    if (Layout.isEmpty())
        return;
    THourglass Wait;
    // The row is clamped to a real entry, so deleting while the insertion row is selected removes
    // the last entry. For example, with three entries and row 3 selected, entry 2 is removed.
    const int Row = std::min(std::max(lbxDest->currentRow(), 0), static_cast<int>(Layout.size()) - 1);
    const int No = Layout[Row].ItemNo;
    if (RemoveLayoutEntry(Layout, Row) != TLayoutEdit::Done)
        return;
    delete lbxDest->takeItem(Row);
    if (No != BlankItemNo) {
        // Back into the item list in number order.
        int At = 0;
        // Example: with items numbered 1, 4 and 7 listed and item 5 coming back, At stops at 2, so
        // item 5 lands between 4 and 7.
        while (At < lbxSrc->count() && lbxSrc->item(At)->data(Qt::UserRole).toInt() < No)
            ++At;
        auto* Item = new QListWidgetItem(Model.GetPrintItem(No).value_or(PrintItem{}).Name);
        Item->setData(Qt::UserRole, No);
        lbxSrc->insertItem(At, Item);
        lbxSrc->setCurrentRow(At);
    }
    // The selection stays on the same row, or moves to the last row when the removed entry was the
    // last one.
    lbxDest->setCurrentRow(std::min(Row, lbxDest->count() - 1));
    UpdateSizeEdit();
    // When the last entry goes, the layout buttons are disabled and focus returns to the item
    // list.
    if (Layout.isEmpty()) {
        UpdateLayoutButtons();
        lbxSrc->setFocus();
    }
    UpdateMoveButtons();
}

void TListPrint::bbtnAllClearClick()
{
    THourglass Wait;
    Model.CurrentLayout().clear();
    lbxDest->clear();
    lbxDest->addItem(QString());
    lbxDest->setCurrentRow(0);
    // With the layout empty, every item is free again, so the whole table is listed.
    FillItemList();
    UpdateSizeEdit();
    UpdateLayoutButtons();
    lbxSrc->setFocus();
}

void TListPrint::MoveClick(bool Up)
{
    const int Row = lbxDest->currentRow();
    // When MoveLayoutEntry refuses, the list row is not moved either.
    if (MoveLayoutEntry(Model.CurrentLayout(), Row, Up) != TLayoutEdit::Done)
        return;
    const int Other = Up ? Row - 1 : Row + 1;
    QListWidgetItem* Item = lbxDest->takeItem(Row);
    lbxDest->insertItem(Other, Item);
    lbxDest->setCurrentRow(Other);
    UpdateMoveButtons();
}

void TListPrint::bbtnSaveTemplateClick()
{
    TTemplateList& List = Model.CurrentTemplates();
    const TTemplateResult Result =
        SaveTemplate(List, cbxTemplateName->currentText(), FSelectedTemplate, Model.CurrentLayout());
    if (Result.Answer == TTemplateAnswer::Refused) {
        // A refusal may come without a message. Either way, focus returns to the name, with the
        // cursor at its end.
        if (!Result.Message.isEmpty())
            (void)MessageBoxPos(this, Result.Message, ProductName, MB_OK | MB_ICONINFORMATION);
        cbxTemplateName->setFocus();
        cbxTemplateName->lineEdit()->end(false);
        return;
    }
    (void)Model.SaveTemplateFile(FData.Program.DataPath);
    bbtnSaveTemplate->setEnabled(List.CanSave());
    // The saved name is put in the edit text so FillTemplateNames selects it again. Through the
    // reset FSelectedTemplate, it then reloads that template's layout.
    cbxTemplateName->setEditText(List.Items[Result.Index].Name);
    FillTemplateNames();
    cbxTemplateName->setFocus();
}

void TListPrint::bbtnDeleteTemplateClick()
{
    TTemplateList& List = Model.CurrentTemplates();
    // The same Message serves as the refusal text and as the Yes/No question below.
    const TTemplateResult Found = FindTemplateToDelete(List, cbxTemplateName->currentText());
    if (Found.Answer == TTemplateAnswer::Refused) {
        (void)MessageBoxPos(this, Found.Message, ProductName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (MessageBoxPos(this, Found.Message, ProductName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The template is removed only after the user answers Yes, and the file is then written again.
    List.Items.removeAt(Found.Index);
    (void)Model.SaveTemplateFile(FData.Program.DataPath);
    cbxTemplateName->setEditText(QString());
    FillTemplateNames();
    // When no real template remains, the delete button is disabled and focus goes to the item
    // list.
    if (!bbtnDeleteTemplate->isEnabled())
        lbxSrc->setFocus();
}
