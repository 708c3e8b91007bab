// The "書式", "罫線・色" and "範囲・プリンター" pages: the font and margins, the rules and colours,
// the print range, the copies and the printer.

#include "main/common/CommonFonts.h"
#include "main/common/CustomColors.h"
#include "main/common/FormParts.h"
#include "main/controls/NumberUpDown.h"
#include "main/settings/Settings.h"
#include "platform/ui/Prompts.h"
#include "transfer/print/ListPrtDlg.h"
#include "transfer/print/PaintPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Converts a colour value, as kept in item data and in the header panel's Color property, to a
// QColor through ColorOfValue; ValueOf is the reverse through ValueOfColor.
QColor ColorOf(int Value)
{
    return ColorOfValue(static_cast<unsigned>(Value));
}

int ValueOf(const QColor& Color)
{
    return static_cast<int>(ValueOfColor(Color));
}

// The line-type grid draws each type's sample instead of text.
class TLineTypeDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell's text is never drawn. The row number is passed as the line type, together with the
    // selection state and the base colour behind it.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        DrawLineTypeCell(*Painter, Option.rect, Index.row(), Option.state & QStyle::State_Selected,
                         Option.palette.color(QPalette::Base));
    }
};

// A data colour's row: its 1-based number in the first 16 pixels, then a swatch of the colour.
class TColorDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Selected rows fill with the highlight colour, so it shows round the swatch and behind
        // the number.
        const bool Selected = Option.state & QStyle::State_Selected;
        Painter->fillRect(Option.rect, Option.palette.color(Selected ? QPalette::Highlight : QPalette::Base));
        // The swatch is inset one pixel at the top, the bottom and the right. For a row rect at
        // 0,0 of 120 by 18, it covers 16,1 with a size of 104 by 16.
        const QRect Swatch(Option.rect.left() + 16, Option.rect.top() + 1, Option.rect.width() - 17,
                           Option.rect.height() - 2);
        Painter->fillRect(Swatch, ColorOf(Index.data(Qt::UserRole).toInt()));
        Painter->setPen(Option.palette.color(Selected ? QPalette::HighlightedText : QPalette::Text));
        // The number is the row plus one, centred in the 16-pixel strip left of the swatch.
        Painter->drawText(QRect(Option.rect.left(), Option.rect.top(), 16, Option.rect.height()), Qt::AlignCenter,
                          QString::number(Index.row() + 1));
    }
};

} // namespace

// Builds the font group and the print position group. The margin edits are registered as number
// edits 1 and 2, each with a 0..500 up-down and four digits, and the records-per-page label sits
// below.
void TListPrint::CreatePage1(QWidget* Page)
{
    auto* Layout = new QVBoxLayout(Page);
    auto* Font = NewNamed<QGroupBox>(Page, "gbxFont", QStringLiteral("印刷フォント"));
    auto* Grid = new QGridLayout(Font);
    Grid->addWidget(new QLabel(QStringLiteral("フォント名："), Font), 0, 0);
    lbxFontName = NewNamed<QListWidget>(Font, "lbxFontName");
    lbxFontName->setMinimumSize(220, 150);
    // Every row as high as the window's font and two pixels, whatever fallback a font's name needs.
    lbxFontName->setUniformItemSizes(true);
    // The name list spans rows 1 to 5 of column 0, beside the charset, sample, size and style
    // rows.
    Grid->addWidget(lbxFontName, 1, 0, 5, 1);
    Grid->addWidget(new QLabel(QStringLiteral("書体："), Font), 0, 1);
    pnlCharset = NewNamed<QLabel>(Font, "pnlCharset");
    pnlCharset->setFrameShape(QFrame::StyledPanel);
    Grid->addWidget(pnlCharset, 0, 2);
    Grid->addWidget(new QLabel(QStringLiteral("サンプル："), Font), 1, 1);
    pnlSample = NewNamed<QLabel>(Font, "pnlSample");
    pnlSample->setFrameShape(QFrame::StyledPanel);
    pnlSample->setAlignment(Qt::AlignCenter);
    pnlSample->setMinimumSize(200, 50);
    Grid->addWidget(pnlSample, 1, 2);
    Grid->addWidget(new QLabel(QStringLiteral("サイズ："), Font), 2, 1);
    cbxFontSize = NewNamed<QComboBox>(Font, "cbxFontSize");
    Grid->addWidget(cbxFontSize, 2, 2, Qt::AlignLeft);
    Grid->addWidget(new QLabel(QStringLiteral("スタイル："), Font), 3, 1);
    chkBold = NewNamed<QCheckBox>(Font, "chkBold", QStringLiteral("太字"));
    chkItalic = NewNamed<QCheckBox>(Font, "chkItalic", QStringLiteral("斜体"));
    auto* Styles = new QHBoxLayout;
    Styles->addWidget(chkBold);
    Styles->addWidget(chkItalic);
    Styles->addStretch();
    Grid->addLayout(Styles, 3, 2);
    Layout->addWidget(Font);

    auto* Place = NewNamed<QGroupBox>(Page, "gbxPlace", QStringLiteral("印刷位置"));
    auto* Row = new QHBoxLayout(Place);
    Row->addWidget(new QLabel(QStringLiteral("１件の行数："), Place));
    cbxRows = NewNamed<QComboBox>(Place, "cbxRows");
    Row->addWidget(cbxRows);
    Row->addSpacing(16);
    Row->addWidget(new QLabel(QStringLiteral("余白：  左"), Place));
    edtOffsetX = NewNamed<QLineEdit>(Place, "edtOffsetX");
    udOffsetX = NewNamed<TNumberUpDown>(Place, "udOffsetX", 0, 500);
    // Tag 1 marks this edit as a margin, so CreateNumberEdit shows its value through MarginText.
    CreateNumberEdit(1, edtOffsetX, udOffsetX, 4);
    Row->addWidget(edtOffsetX);
    Row->addWidget(udOffsetX);
    Row->addWidget(new QLabel(QStringLiteral("mm   上"), Place));
    edtOffsetY = NewNamed<QLineEdit>(Place, "edtOffsetY");
    udOffsetY = NewNamed<TNumberUpDown>(Place, "udOffsetY", 0, 500);
    CreateNumberEdit(2, edtOffsetY, udOffsetY, 4);
    Row->addWidget(edtOffsetY);
    Row->addWidget(udOffsetY);
    Row->addWidget(new QLabel(QStringLiteral("mm"), Place));
    Row->addStretch();
    Layout->addWidget(Place);
    auto* Count = new QHBoxLayout;
    Count->addWidget(new QLabel(QStringLiteral("１ページ当たりの件数："), Page));
    lblLineCount = NewNamed<QLabel>(Page, "lblLineCount");
    Count->addWidget(lblLineCount);
    Count->addStretch();
    Layout->addLayout(Count);
    Layout->addStretch();

    // Only a mouse click on a name changes the sample; moving through the list with the keys does
    // not come here.
    connect(lbxFontName, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        const int Charset = Item->data(Qt::UserRole).toInt();
        // The charset comes from the item's user data, while the style bits and point size are
        // kept from the sample font as it is.
        SetFontAttributes(&FSampleFont, Charset, Item->text(), GetFontStyleBits(FSampleFont), FSampleFont.pointSize());
        pnlSample->setFont(FSampleFont);
        ShowCharsetSample(Charset);
    });
    connect(cbxFontSize, qOverload<int>(&QComboBox::activated), this, [this] {
        // Activated fires on the user's choice only. The size is read from the item's text, so
        // text that is not a number gives 0.
        FSampleFont.setPointSize(cbxFontSize->currentText().toInt());
        pnlSample->setFont(FSampleFont);
        CountRecordsPerPage();
    });
    // Both boxes share one handler that reads both, so the sample carries the two styles as they
    // are checked.
    for (QCheckBox* Box : {chkBold, chkItalic})
        connect(Box, &QCheckBox::clicked, this, [this] {
            FSampleFont.setBold(chkBold->isChecked());
            FSampleFont.setItalic(chkItalic->isChecked());
            pnlSample->setFont(FSampleFont);
            ShowCheckedColors();
        });
    // The rows per record change what fits on a page, so the count is redone.
    connect(cbxRows, qOverload<int>(&QComboBox::activated), this, [this] { CountRecordsPerPage(); });
}

// Builds the rules group, with nine rule buttons, the preview and the line-type grid, and then the
// background colour group. The horizontal interval is number edit 3, with a 1..20 up-down and two
// digits.
void TListPrint::CreatePage2(QWidget* Page)
{
    auto* Layout = new QVBoxLayout(Page);
    auto* Lines = NewNamed<QGroupBox>(Page, "gbxLines", QStringLiteral("罫線"));
    auto* Grid = new QGridLayout(Lines);
    // Names and captions go by tag. Tags 0 to 5 are the six rule positions: top, middle
    // horizontal, bottom, left, middle vertical and right. Tags 6 to 8 are the none, outer and
    // inner buttons.
    static const char* Names[9] = {"sbtnTop",   "sbtnHorzCenter", "sbtnBottom", "sbtnLeft", "sbtnVertCenter",
                                   "sbtnRight", "sbtnNone",       "sbtnOuter",  "sbtnInner"};
    static const char* Captions[9] = {"上", "中横", "下", "左", "中縦", "右", "なし", "外枠", "内側"};
    for (int Tag = 0; Tag < 9; ++Tag) {
        auto* Button = NewNamed<QToolButton>(Lines, Names[Tag]);
        Button->setText(QString::fromUtf8(Captions[Tag]));
        // Only the six positions keep a checked state; none, outer and inner are plain buttons.
        Button->setCheckable(Tag < 6);
        Button->setProperty("Tag", Tag);
        Button->setMinimumWidth(44);
        connect(Button, &QToolButton::clicked, this, [this, Tag] { RuleButtonClick(Tag); });
        RuleButtons[Tag] = Button;
        // Buttons go three to a row, so tag 4, the middle vertical rule, lands in row 1, column 1.
        Grid->addWidget(Button, Tag / 3, Tag % 3);
    }
    pnlLinePreview = NewNamed<TPaintPanel>(Lines, "pnlLinePreview");
    pnlLinePreview->Color = Qt::white;
    pnlLinePreview->BevelOuter = TPaintPanel::TBevel::Lowered;
    pnlLinePreview->setFixedSize(100, 80);
    pnlLinePreview->setFocusPolicy(Qt::NoFocus);
    // The preview paints from Rules as they are at paint time; RuleButtonClick calls update after
    // each change.
    pnlLinePreview->OnPaint = [this](TPaintPanel* Sender, const QRect&) {
        QPainter Painter(Sender);
        DrawLinePreview(Painter, Sender->size(), Rules);
    };
    Grid->addWidget(pnlLinePreview, 0, 3, 3, 1);
    dgLineType = NewNamed<QTableWidget>(Lines, "dgLineType", 6, 1);
    dgLineType->horizontalHeader()->hide();
    dgLineType->verticalHeader()->hide();
    dgLineType->horizontalHeader()->setStretchLastSection(true);
    dgLineType->setSelectionMode(QAbstractItemView::SingleSelection);
    dgLineType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgLineType->setItemDelegate(new TLineTypeDelegate(dgLineType));
    dgLineType->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgLineType->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgLineType->setShowGrid(false);
    // All six types in sight, with no scrolling.
    dgLineType->setFixedSize(110, 6 * 20 + 2 * dgLineType->frameWidth());
    // Each row is 20 pixels, matching the fixed height above, and holds an empty item for the
    // delegate to paint.
    for (int Row = 0; Row < 6; ++Row) {
        dgLineType->setRowHeight(Row, 20);
        dgLineType->setItem(Row, 0, new QTableWidgetItem);
    }
    // A current cell from the start gives RuleButtonClick a type, though it still falls back to 0
    // when there is none.
    dgLineType->setCurrentCell(0, 0);
    // Enter on the grid reaches EnterKeyDown through the filter and, not being named there, moves
    // to the next control.
    dgLineType->installEventFilter(this);
    Grid->addWidget(dgLineType, 0, 4, 3, 1);
    auto* IntervalRow = new QHBoxLayout;
    IntervalRow->addWidget(new QLabel(QStringLiteral("水平線の間隔："), Lines));
    edtInterval = NewNamed<QLineEdit>(Lines, "edtInterval");
    udInterval = NewNamed<TNumberUpDown>(Lines, "udInterval", 1, 20);
    CreateNumberEdit(3, edtInterval, udInterval, 2);
    IntervalRow->addWidget(edtInterval);
    IntervalRow->addWidget(udInterval);
    IntervalRow->addWidget(new QLabel(QStringLiteral("行おき"), Lines));
    IntervalRow->addStretch();
    Grid->addLayout(IntervalRow, 3, 0, 1, 5);
    Layout->addWidget(Lines);

    auto* Colors = NewNamed<QGroupBox>(Page, "gbxColors", QStringLiteral("背景色"));
    auto* ColorGrid = new QGridLayout(Colors);
    ColorGrid->addWidget(new QLabel(QStringLiteral("項目名："), Colors), 0, 0);
    pnlHeaderColor = NewNamed<QLabel>(Colors, "pnlHeaderColor");
    pnlHeaderColor->setFrameShape(QFrame::Panel);
    pnlHeaderColor->setFrameShadow(QFrame::Sunken);
    pnlHeaderColor->setAlignment(Qt::AlignCenter);
    // Without auto fill, the label would not paint the Window colour that ShowHeaderColor sets.
    pnlHeaderColor->setAutoFillBackground(true);
    pnlHeaderColor->setMinimumSize(90, 22);
    ColorGrid->addWidget(pnlHeaderColor, 0, 1);
    bbtnHeaderColor = NewNamed<QPushButton>(Colors, "bbtnHeaderColor", QStringLiteral("指定"));
    bbtnHeaderColor->setToolTip(QStringLiteral("項目名の背景色の指定"));
    bbtnClearHeaderColor = NewNamed<QPushButton>(Colors, "bbtnClearHeaderColor", QStringLiteral("削除"));
    bbtnClearHeaderColor->setToolTip(QStringLiteral("項目名の背景色を削除"));
    ColorGrid->addWidget(bbtnHeaderColor, 0, 2);
    ColorGrid->addWidget(bbtnClearHeaderColor, 0, 3);
    ColorGrid->addWidget(new QLabel(QStringLiteral("データ："), Colors), 1, 0, Qt::AlignTop);
    lbxColor = NewNamed<QListWidget>(Colors, "lbxColor");
    lbxColor->setItemDelegate(new TColorDelegate(lbxColor));
    // A colour dropped on another row changes places with it.
    lbxColor->setDragEnabled(true);
    lbxColor->setAcceptDrops(true);
    lbxColor->setDragDropMode(QAbstractItemView::DragDrop);
    lbxColor->setDefaultDropAction(Qt::MoveAction);
    // Drag and drop events arrive at the viewport, so the filter sits there for DropEvent. The
    // list itself is filtered for Enter, which calls PressPage with 3.
    lbxColor->viewport()->installEventFilter(this);
    lbxColor->setMinimumHeight(90);
    lbxColor->installEventFilter(this);
    ColorGrid->addWidget(lbxColor, 1, 1);
    bbtnDataColor = NewNamed<QPushButton>(Colors, "bbtnDataColor", QStringLiteral("追加"));
    bbtnDataColor->setToolTip(QStringLiteral("データ行の背景色を追加"));
    bbtnDeleteDataColor = NewNamed<QPushButton>(Colors, "bbtnDeleteDataColor", QStringLiteral("削除"));
    bbtnDeleteDataColor->setToolTip(QStringLiteral("データ行の背景色を削除"));
    ColorGrid->addWidget(bbtnDataColor, 1, 2, Qt::AlignTop);
    ColorGrid->addWidget(bbtnDeleteDataColor, 1, 3, Qt::AlignTop);
    Layout->addWidget(Colors);
    // These buttons are not auto-default, so none of them becomes the dialog's default button
    // while focused, and Enter does not press it.
    for (QPushButton* Button : {bbtnHeaderColor, bbtnClearHeaderColor, bbtnDataColor, bbtnDeleteDataColor})
        Button->setAutoDefault(false);

    connect(bbtnHeaderColor, &QPushButton::clicked, this, &TListPrint::HeaderColorClick);
    connect(bbtnClearHeaderColor, &QPushButton::clicked, this, &TListPrint::ClearHeaderColorClick);
    connect(bbtnDataColor, &QPushButton::clicked, this, &TListPrint::DataColorClick);
    connect(bbtnDeleteDataColor, &QPushButton::clicked, this, &TListPrint::DeleteDataColorClick);
}

// Builds the print range radios, the copies edit, and the printer panels with their setup button.
// The copies edit is number edit 4, with a 1..100 up-down and three digits.
void TListPrint::CreatePage3(QWidget* Page)
{
    auto* Layout = new QVBoxLayout(Page);
    auto* Range = NewNamed<QGroupBox>(Page, "gbxRange", QStringLiteral("印刷範囲"));
    auto* RangeRow = new QHBoxLayout(Range);
    rbList = NewNamed<QRadioButton>(Range, "rbList", QStringLiteral("一覧から選択"));
    rbRange = NewNamed<QRadioButton>(Range, "rbRange", QStringLiteral("数値で範囲を指定"));
    rbAll = NewNamed<QRadioButton>(Range, "rbAll", QStringLiteral("全件"));
    // Tag follows the order of the list below: rbList 0, rbRange 1, rbAll 2. Each handler captures
    // it by value and stores it in FDataSelect on click.
    int Tag = 0;
    for (QRadioButton* Radio : {rbList, rbRange, rbAll}) {
        RangeRow->addWidget(Radio);
        // Enter on a range radio goes to the copies edit.
        Radio->installEventFilter(this);
        connect(Radio, &QRadioButton::clicked, this, [this, Tag] {
            FDataSelect = Tag;
            ShowCheckedColors();
        });
        ++Tag;
    }
    RangeRow->addStretch();
    Layout->addWidget(Range);
    auto* Copies = NewNamed<QGroupBox>(Page, "gbxCopies", QStringLiteral("部数"));
    auto* CopiesRow = new QHBoxLayout(Copies);
    CopiesRow->addWidget(new QLabel(QStringLiteral("印刷部数："), Copies));
    edtCopies = NewNamed<QLineEdit>(Copies, "edtCopies");
    udCopies = NewNamed<TNumberUpDown>(Copies, "udCopies", 1, 100);
    CreateNumberEdit(4, edtCopies, udCopies, 3);
    CopiesRow->addWidget(edtCopies);
    CopiesRow->addWidget(udCopies);
    CopiesRow->addWidget(new QLabel(QStringLiteral("部"), Copies));
    CopiesRow->addStretch();
    Layout->addWidget(Copies);
    auto* Printer = NewNamed<QGroupBox>(Page, "gbxPrinter", QStringLiteral("プリンターの設定"));
    auto* Grid = new QGridLayout(Printer);
    const QStringList Captions{QStringLiteral("プリンター名："), QStringLiteral("用紙サイズ："),
                               QStringLiteral("印刷方向：")};
    pnlPrinterName = NewNamed<QLabel>(Printer, "pnlPrinterName");
    pnlPaperSize = NewNamed<QLabel>(Printer, "pnlPaperSize");
    pnlOrientation = NewNamed<QLabel>(Printer, "pnlOrientation");
    int Row = 0;
    // Captions are taken by the same running Row, so each panel sits beside its own caption.
    for (QLabel* Panel : {pnlPrinterName, pnlPaperSize, pnlOrientation}) {
        Panel->setFrameShape(QFrame::StyledPanel);
        Panel->setMinimumWidth(260);
        Grid->addWidget(new QLabel(Captions[Row], Printer), Row, 0);
        Grid->addWidget(Panel, Row, 1);
        ++Row;
    }
    btnPrinterSetup = NewNamed<QPushButton>(Printer, "btnPrinterSetup", QStringLiteral("設定"));
    btnPrinterSetup->setAutoDefault(false);
    Grid->addWidget(btnPrinterSetup, 0, 2);
    Layout->addWidget(Printer);
    Layout->addStretch();
    connect(btnPrinterSetup, &QPushButton::clicked, this, &TListPrint::btnPrinterSetupClick);
}

void TListPrint::RuleButtonClick(int Tag)
{
    // With no current row, currentRow is -1 and the first line type is used.
    const int Type = std::max(dgLineType->currentRow(), 0);
    const bool Recount = ClickRuleButton(Rules, Tag, Type);
    // The six position buttons are synced from Rules after each click, whichever button was
    // clicked.
    for (int Rule = 0; Rule < 6; ++Rule)
        RuleButtons[Rule]->setChecked(Rules.Line[Rule]);
    pnlLinePreview->update();
    // ClickRuleButton's result decides whether the records per page are counted again.
    if (Recount)
        CountRecordsPerPage();
}

void TListPrint::ShowHeaderColor(int Color, bool Exists)
{
    // "なし" keeps the button-face colour, as the settings file has always stored it.
    const QColor Shown = Exists ? ColorOf(Color) : palette().color(QPalette::Button);
    // The Color property always holds a value: the chosen colour, or the button face's value when
    // there is none.
    pnlHeaderColor->setProperty("Color", Exists ? Color : ValueOf(Shown));
    QPalette Palette = pnlHeaderColor->palette();
    Palette.setColor(QPalette::Window, Shown);
    pnlHeaderColor->setPalette(Palette);
    // The caption shows only when no colour is set.
    pnlHeaderColor->setText(Exists ? QString() : QStringLiteral("なし"));
}

void TListPrint::HeaderColorClick()
{
    // The custom colours are loaded from the settings folder and written back only once a colour
    // is chosen; a cancelled prompt saves nothing.
    QList<QColor> Custom = LoadCustomColors(FData.SettingsFolder);
    const std::optional<QColor> Chosen =
        PromptColor(this, ColorOf(pnlHeaderColor->property("Color").toInt()), Custom, true);
    if (!Chosen)
        return;
    ShowHeaderColor(ValueOf(*Chosen), true);
    (void)SaveCustomColors(FData.SettingsFolder, Custom);
}

void TListPrint::ClearHeaderColorClick()
{
    // The colour value 0 is not used, since Exists is false.
    ShowHeaderColor(0, false);
}

void TListPrint::DataColorClick()
{
    // At MaxRowColors rows, the button does nothing.
    if (lbxColor->count() >= MaxRowColors)
        return;
    const QListWidgetItem* Selected = lbxColor->currentItem();
    QList<QColor> Custom = LoadCustomColors(FData.SettingsFolder);
    const std::optional<QColor> Chosen =
        PromptColor(this, Selected ? ColorOf(Selected->data(Qt::UserRole).toInt()) : QColor(Qt::white), Custom, true);
    if (!Chosen)
        return;
    auto* Item = new QListWidgetItem;
    Item->setData(Qt::UserRole, ValueOf(*Chosen));
    const int Row = lbxColor->currentRow();
    // The new colour goes just after the current row, so with three rows and row 0 current it
    // becomes row 1. With no row current, or the last one current, it is appended.
    if (Row < 0 || Row == lbxColor->count() - 1)
        lbxColor->addItem(Item);
    else
        lbxColor->insertItem(Row + 1, Item);
    // The new row is made current, so a further add goes after it.
    lbxColor->setCurrentItem(Item);
    (void)SaveCustomColors(FData.SettingsFolder, Custom);
}

void TListPrint::DeleteDataColorClick()
{
    const int Row = lbxColor->currentRow();
    if (Row < 0)
        return;
    delete lbxColor->takeItem(Row);
    // The row now at the same index becomes current, or the last row when the deleted one was
    // last. Deleting row 2 of 3 makes row 1 current, and emptying the list gives -1, so no row is
    // current.
    lbxColor->setCurrentRow(std::min(Row, lbxColor->count() - 1));
}

// The colour values are returned in the order shown, which a drop on the list changes by swapping
// two rows.
QList<int> TListPrint::DataColors() const
{
    QList<int> Colors;
    for (int I = 0; I < lbxColor->count(); ++I)
        Colors << lbxColor->item(I)->data(Qt::UserRole).toInt();
    return Colors;
}
