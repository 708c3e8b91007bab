// The frame of the list print settings window: creation, the settings in and out of the controls,
// the counts, the page buttons, the printer and the two buttons that go on to printing.

#include "transfer/print/ListPrtDlg.h"

#include "main/common/CommonFonts.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/common/HelpContext.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/NumberUpDown.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "main/tables/DBInfo.h"
#include "platform/ini/IniFile.h"
#include "platform/msg/WindowMessage.h"
#include "platform/print/Printing.h"
#include "platform/ui/WindowScript.h"
#include "transfer/print/DevMode.h"
#include "transfer/print/PaintPanel.h"
#include "transfer/print/PrinterSetupDlg.h"
#include "transfer/print/SystemPrinters.h"
#include "transfer/print/lists/AMLPLst.h"
#include "transfer/print/lists/RHLPLst.h"
#include "transfer/print/preview/LPPrevw.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Points at the settings window while one exists. The constructor sets it, and the destructor and
// ShowListPrint clear it, so it is null whenever no window is open.
TListPrint* ListPrint = nullptr;

namespace {

// The help topic of each of the four pages, indexed by page tag. PageButtonClick switches to the
// entry of the page it shows.
constexpr int HelpContexts[4] = {68, 73, 74, 76};
const QStringList PosXItems{QStringLiteral("左"), QStringLiteral("中央"), QStringLiteral("右")};
const QStringList PosYItems{QStringLiteral("上"), QStringLiteral("下")};
// QColor takes red, green and blue, so this is pure blue. The note gives the same colour in the
// 0x00BBGGRR order of DefaultColor, where blue is the high byte.
const QColor CheckedCaption(0, 0, 255); // 0xFF0000 blue first

void Fill(QComboBox* Combo, const QStringList& Items, int Index)
{
    Combo->clear();
    Combo->addItems(Items);
    // An index outside the items selects the first item instead of none. For example, a stored
    // RowCount of 0 gives -1, which shows "1行".
    Combo->setCurrentIndex(Index >= 0 && Index < Items.size() ? Index : 0);
}

void SetEnabledLook(QWidget* Widget, bool Enabled)
{
    Widget->setEnabled(Enabled);
}

TSystemPrinters& SystemPrinterList()
{
    // One printer list for the whole process, built on first use. ShowListPrint hands its address
    // to SetPrinterDevices for as long as the window lives.
    static TSystemPrinters Printers;
    return Printers;
}

} // namespace

TListPrint::TListPrint(const TListData& Data, QWidget* Owner) : QDialog(Owner), FData(Data)
{
    const TSettings& Program = FData.Program;
    // These name the history's items 11 to 13 for the model, and are set before anything below
    // reads the model.
    Model.SelectItems = {Program.SelectItem1, Program.SelectItem2, Program.SelectItem3};
    setObjectName(QStringLiteral("ListPrint"));
    setWindowTitle(QStringLiteral("一覧表の印刷"));
    SetHelpContext(this, 68);
    ListPrint = this;

    auto* Root = new QVBoxLayout(this);
    auto* Buttons = new QHBoxLayout;
    const QStringList Captions{QStringLiteral("印刷内容"), QStringLiteral("書式"), QStringLiteral("罫線・色"),
                               QStringLiteral("範囲・プリンター")};
    pgctlListPrint = NewNamed<QStackedWidget>(this, "pgctlListPrint");
    // Each tag ties a tool button to the stacked page of the same index. The buttons act as tabs,
    // and PageButtonClick keeps only the current one checked.
    for (int Tag = 0; Tag < 4; ++Tag) {
        auto* Button = NewNamed<QToolButton>(this, qPrintable(QStringLiteral("sbtnPage%1").arg(Tag)));
        Button->setText(Captions[Tag]);
        Button->setCheckable(true);
        Button->setProperty("Tag", Tag);
        // NoFocus keeps the page buttons out of the focus order, so Tab and the Enter walk pass
        // over them.
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setMinimumWidth(110);
        connect(Button, &QToolButton::clicked, this, [this, Tag] { PageButtonClick(Tag); });
        PageButtons[Tag] = Button;
        Buttons->addWidget(Button);
        auto* Page = new QWidget(pgctlListPrint);
        pgctlListPrint->addWidget(Page);
    }
    PageButtons[3]->setToolTip(QStringLiteral("印刷範囲／部数／プリンタの設定"));
    Buttons->addStretch();
    Root->addLayout(Buttons);
    Root->addWidget(pgctlListPrint);
    // The pages are filled only after the loop has added all four, because each CreatePage gets
    // its widget by index from the stack.
    CreatePage0(pgctlListPrint->widget(0));
    CreatePage1(pgctlListPrint->widget(1));
    CreatePage2(pgctlListPrint->widget(2));
    CreatePage3(pgctlListPrint->widget(3));
    // The Enter walk: these controls take Enter as "next" instead of closing the window.
    for (QWidget* Control : std::initializer_list<QWidget*>{
             rbRecvHis, rbAddMeibo, cbxTemplateName, chkIgnoreTdfkn, cbxTitlePosX, chkViewDate, dtpViewDate,
             cbxDatePosX, cbxDatePosY, chkViewPage, cbxPageType, cbxPagePosX, cbxPagePosY, lbxFontName, cbxFontSize,
             chkBold, chkItalic, cbxRows})
        Control->installEventFilter(this);

    auto* Bottom = new QHBoxLayout;
    btnPreview = NewNamed<QPushButton>(this, "btnPreview", QStringLiteral("プレビュー(&V)"));
    btnList = NewNamed<QPushButton>(this, "btnList", QStringLiteral("一覧(&L)"));
    btnCancel = NewNamed<QPushButton>(this, "btnCancel", QStringLiteral("キャンセル"));
    // With no auto-default button, Enter in a field is never taken as a click of Preview, List or
    // Cancel.
    for (QPushButton* Button : {btnPreview, btnList, btnCancel})
        Button->setAutoDefault(false);
    Bottom->addStretch();
    Bottom->addWidget(btnPreview);
    Bottom->addWidget(btnList);
    Bottom->addWidget(btnCancel);
    Root->addLayout(Bottom);
    connect(btnPreview, &QPushButton::clicked, this, &TListPrint::btnPreviewClick);
    connect(btnList, &QPushButton::clicked, this, &TListPrint::btnListClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The settings file is read into memory once. LoadPrintSettings and the window's place read
    // from this copy, while saving goes through SaveSettingsFile.
    FIni = std::make_unique<TMemIniFile>(SettingsFileName());
    adjustSize();
    FitLayoutToScreen(this);
    // The stored place is in 96-dpi units; a fresh file centres the window on the screen.
    const QRect Screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect();
    // The default centres the window by its size after adjustSize and FitLayoutToScreen, which is
    // why those run first. For example, a 1920-pixel-wide screen and an 800-pixel window give a
    // Left of 560.
    const int Left = FIni->ReadInteger(ListPrintSection, QStringLiteral("Left"), (Screen.width() - width()) / 2);
    const int Top = FIni->ReadInteger(ListPrintSection, QStringLiteral("Top"), (Screen.height() - height()) / 2);
    // ScaleByDpi with true turns the stored 96-dpi units into screen pixels. SaveWindowPosition
    // turns them back with false.
    MoveToStoredPlace(this, QPoint(ScaleByDpi(Left, true), ScaleByDpi(Top, true)));

    // The settings and templates must be in the model before ShowPrintSettings puts them into the
    // controls. The layout buttons are updated only after that.
    LoadPrintSettings();
    Model.LoadTemplates(FData.Program.DataPath);
    ShowPrintSettings();
    UpdateLayoutButtons();
    ScriptWindow(this);
}

TListPrint::~TListPrint()
{
    // The place is saved on every close, whether the window was cancelled or not.
    SaveWindowPosition();
    // The pointer is cleared only while it still points here, so a pointer to a different window
    // is left alone.
    if (ListPrint == this)
        ListPrint = nullptr;
}

void TListPrint::SaveWindowPosition()
{
    // Only the place is written here: a cancelled window leaves every setting as it was on disk.
    (void)SaveSettingsFile(TSettingsSave::Kept, [this](TMemIniFile& Ini) {
        Ini.WriteInteger(ListPrintSection, QStringLiteral("Left"), ScaleByDpi(x(), false));
        Ini.WriteInteger(ListPrintSection, QStringLiteral("Top"), ScaleByDpi(y(), false));
    });
}

void TListPrint::LoadPrintSettings()
{
    Model.LoadPrintSettings(*FIni, FData.SettingsFolder + PrinterFileName);
}

bool TListPrint::SavePrintSettings()
{
    bool Printer = true;
    // The model writes its settings inside the save callback and passes the printer's result out
    // through Printer. The return is true only when the file was written and the printer was saved
    // as well.
    const bool Written = SaveSettingsFile(
        TSettingsSave::Kept, [this, &Printer](TMemIniFile& Ini) { Printer = Model.SavePrintSettings(Ini); });
    return Written && Printer;
}

void TListPrint::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Only the first show resets the page. Later shows keep the page the user left.
    if (FShown)
        return;
    FShown = true;
    // -1 matches no tag, so PageButtonClick(0) skips its early return and really switches to page
    // 0.
    FCurrentPage = -1;
    PageButtonClick(0);
    // The notice comes once per window, and only when UseFbAdrs is set and the loaded source is
    // Meibo.
    if (FData.Program.UseFbAdrs && Model.PrintSource == SourceMeibo)
        (void)MessageBoxPos(this, FernbookNotice, ProductName, MB_OK | MB_ICONINFORMATION);
}

void TListPrint::ShowPrintSettings()
{
    const TPrintSettings& P = Model.PrintSettings;
    (Model.PrintSource == SourceMeibo ? rbAddMeibo : rbRecvHis)->setChecked(true);
    SourceClick(Model.PrintSource);
    chkIgnoreTdfkn->setChecked(P.IgnoreTdfkn);
    edtTitle->setText(P.Title.trimmed());
    FTitleWasEmpty = edtTitle->text().isEmpty();
    Fill(cbxTitlePosX, PosXItems, P.TitlePosX);
    chkViewDate->setChecked(P.ViewDate);
    // The date always starts at today, because PrintDate is never loaded from the settings.
    dtpViewDate->setDate(QDate::currentDate());
    Fill(cbxDatePosX, PosXItems, P.DatePosX);
    Fill(cbxDatePosY, PosYItems, P.DatePosY);
    SetDateControls();
    chkViewPage->setChecked(P.ViewPage);
    Fill(cbxPageType,
         {QStringLiteral("Page. ***"), QStringLiteral("- *** -"), QStringLiteral("*** ページ"),
          QStringLiteral("Page. *** / [total]"), QStringLiteral("- *** / [total] -"),
          QStringLiteral("*** / [total] ページ")},
         P.PageType);
    Fill(cbxPagePosX, PosXItems, P.PagePosX);
    Fill(cbxPagePosY, PosYItems, P.PagePosY);
    SetPageControls();

    lbxFontName->clear();
    QList<TFontListEntry> Fonts = ListFonts(true, false);
    std::stable_sort(Fonts.begin(), Fonts.end(),
                     [](const TFontListEntry& A, const TFontListEntry& B) { return A.Name < B.Name; });
    int Selected = -1;
    for (int I = 0; I < Fonts.size(); ++I) {
        auto* Item = new QListWidgetItem(Fonts[I].Name, lbxFontName);
        Item->setSizeHint(QSize(lbxFontName->fontMetrics().horizontalAdvance(Fonts[I].Name) + 8,
                                2 + lbxFontName->fontMetrics().height()));
        Item->setData(Qt::UserRole, Fonts[I].Charset);
        if (Selected < 0 && Fonts[I].Name == P.FontName.trimmed())
            Selected = I;
    }
    // A font that is not installed selects the first one listed.
    Selected = std::max(Selected, 0);
    lbxFontName->setCurrentRow(Selected);
    // The charset comes from the selected font's entry, replacing the stored one, so falling back
    // to the first font also takes that font's charset. The stored charset stays only when no font
    // is listed.
    Model.PrintSettings.FontCharset =
        lbxFontName->currentItem() ? lbxFontName->currentItem()->data(Qt::UserRole).toInt() : P.FontCharset;
    ShowCharsetSample(Model.PrintSettings.FontCharset);
    QStringList Sizes;
    for (int Size = MinFontSize; Size <= MaxFontSize; ++Size)
        Sizes << QString::number(Size);
    // The sizes start at MinFontSize, so the index is the size minus 7: a stored 10 selects index
    // 3. A size below 7 or above 30 is out of range, and Fill then picks 7.
    Fill(cbxFontSize, Sizes, P.FontSize - MinFontSize);
    // P refers to the model, so this uses the charset set just above. The name, however, is the
    // stored one, even when the list fell back to another font.
    SetFontAttributes(&FSampleFont, P.FontCharset, P.FontName.trimmed(), P.FontStyle,
                      cbxFontSize->currentText().toInt());
    pnlSample->setFont(FSampleFont);
    chkBold->setChecked(FSampleFont.bold());
    chkItalic->setChecked(FSampleFont.italic());
    // RowCount is stored as 1 to 3 and shown at index RowCount - 1.
    Fill(cbxRows, {QStringLiteral("1行"), QStringLiteral("2行"), QStringLiteral("3行")}, P.RowCount - 1);
    udOffsetX->SetPosition(P.OffsetX);
    // The text is taken from the up-down's position rather than from P, so it matches what the
    // up-down holds.
    edtOffsetX->setText(MarginText(udOffsetX->Position()));
    udOffsetY->SetPosition(P.OffsetY);
    edtOffsetY->setText(MarginText(udOffsetY->Position()));
    // FEdits keeps the last value of each numeric edit: index 1 is OffsetX, 2 is OffsetY, 3 is the
    // interval and 4 is the copies.
    FEdits[1].Last = P.OffsetX;
    FEdits[2].Last = P.OffsetY;

    Rules.Line = P.Line;
    Rules.LineType = P.LineType;
    for (int Rule = 0; Rule < 6; ++Rule)
        RuleButtons[Rule]->setChecked(Rules.Line[Rule]);
    // The count runs only once the rules are in Rules, because CountRecordsPerPage reads
    // Rules.Line and Rules.LineType.
    CountRecordsPerPage();
    udInterval->SetPosition(P.HorzInterval);
    edtInterval->setText(QString::number(udInterval->Position()));
    FEdits[3].Last = udInterval->Position();
    ShowHeaderColor(P.HeaderColor, P.HeaderColorExists);
    lbxColor->clear();
    for (int Color : P.Colors) {
        auto* Item = new QListWidgetItem(QString(), lbxColor);
        Item->setData(Qt::UserRole, Color);
    }
    lbxColor->setCurrentRow(0);

    FDataSelect = P.DataSelect;
    (P.DataSelect == 1 ? rbRange : P.DataSelect == 2 ? rbAll : rbList)->setChecked(true);
    udCopies->SetPosition(P.Copies);
    edtCopies->setText(QString::number(udCopies->Position()));
    FEdits[4].Last = udCopies->Position();
    ShowPrinterPanels();
    // This runs last, so the caption colours match every check box and radio button set above.
    ShowCheckedColors();
}

void TListPrint::CollectPrintSettings()
{
    TPrintSettings& P = Model.PrintSettings;
    // The settings are reset to their defaults first, so no field keeps a value the controls did
    // not supply.
    P = TPrintSettings{};
    P.IgnoreTdfkn = chkIgnoreTdfkn->isChecked();
    // The title is trimmed and cut to 200 bytes by MbcsLeft, the limit the settings keep.
    P.Title = MbcsLeft(edtTitle->text().trimmed(), 200);
    P.TitlePosX = cbxTitlePosX->currentIndex();
    P.DatePosX = cbxDatePosX->currentIndex();
    P.DatePosY = cbxDatePosY->currentIndex();
    P.PageType = cbxPageType->currentIndex();
    P.PagePosX = cbxPagePosX->currentIndex();
    P.PagePosY = cbxPagePosY->currentIndex();
    P.ViewDate = chkViewDate->isChecked();
    P.ViewPage = chkViewPage->isChecked();
    // The date is stored as days since 1899-12-30, so 1900-01-01 gives 2.
    P.PrintDate = QDate(1899, 12, 30).daysTo(dtpViewDate->date());
    // With no font selected, MsGothicFontName and SHIFTJIS_CHARSET are the fallback pair.
    P.FontName = lbxFontName->currentItem() ? lbxFontName->currentItem()->text() : MsGothicFontName;
    P.FontSize = cbxFontSize->currentText().toInt();
    P.FontStyle = GetFontStyleBits(FSampleFont);
    P.FontCharset =
        lbxFontName->currentItem() ? lbxFontName->currentItem()->data(Qt::UserRole).toInt() : SHIFTJIS_CHARSET;
    P.RowCount = cbxRows->currentIndex() + 1;
    P.OffsetX = udOffsetX->Position();
    P.OffsetY = udOffsetY->Position();
    P.HorzInterval = udInterval->Position();
    P.Copies = udCopies->Position();
    P.Line = Rules.Line;
    P.LineType = Rules.LineType;
    P.HeaderColorExists = pnlHeaderColor->text().isEmpty();
    P.HeaderColor = pnlHeaderColor->property("Color").toInt();
    P.Colors = DataColors();
    P.DataSelect = FDataSelect;
}

void TListPrint::CountSourceRecords()
{
    Model.CountSourceRecords(FData.Tables);
}

void TListPrint::CountRecordsPerPage()
{
    // The count reads the controls as they stand, not the settings of the last collect.
    TPrintSettings& P = Model.PrintSettings;
    P.OffsetY = udOffsetY->Position();
    // The untrimmed title is passed here, and the model trims it when it decides HasTitle.
    P.Title = edtTitle->text();
    P.FontSize = cbxFontSize->currentText().toInt();
    P.ViewDate = chkViewDate->isChecked();
    P.DatePosX = cbxDatePosX->currentIndex();
    P.DatePosY = cbxDatePosY->currentIndex();
    P.ViewPage = chkViewPage->isChecked();
    P.PagePosX = cbxPagePosX->currentIndex();
    P.PagePosY = cbxPagePosY->currentIndex();
    P.RowCount = cbxRows->currentIndex() + 1;
    P.Line = Rules.Line;
    P.LineType = Rules.LineType;
    // The metrics are built once and shared by every count.
    static const TListTextMetrics Metrics;
    const int Count = Model.CountRecordsPerPage(Metrics);
    // A page too small for one record shows 0, not a negative count nobody can read.
    lblLineCount->setText(RecordsPerPageLabel(std::max(Count, 0)));
    ++RecountCount;
}

bool TListPrint::RecordsPerPageRefused()
{
    // This reads the count kept by the last CountRecordsPerPage, because CollectPrintSettings does
    // not recount. Zero or a negative count stops both preview and list with a message.
    if (Model.RecordsPerPage > 0)
        return false;
    (void)MessageBoxPos(this, PageTooSmallMessage, ProductName, MB_OK | MB_ICONINFORMATION);
    return true;
}

void TListPrint::ShowCharsetSample(int Charset)
{
    // Any other charset leaves the sample and its label as they were.
    if (Charset == ANSI_CHARSET) {
        pnlSample->setText(QStringLiteral("Pelmar Corp."));
        pnlCharset->setText(QStringLiteral("欧文"));
    } else if (Charset == SHIFTJIS_CHARSET) {
        pnlSample->setText(QStringLiteral("Tolvane１６"));
        pnlCharset->setText(QStringLiteral("日本語"));
    }
}

void TListPrint::PageButtonClick(int Tag)
{
    // Clicking the current page's button would uncheck it, so it is checked again and nothing else
    // changes.
    if (Tag == FCurrentPage) {
        PageButtons[Tag]->setChecked(true);
        return;
    }
    for (int I = 0; I < 4; ++I)
        PageButtons[I]->setChecked(I == Tag);
    FCurrentPage = Tag;
    pgctlListPrint->setCurrentIndex(Tag);
    SetHelpContext(this, HelpContexts[Tag]);
    // Focus goes to the first control of each page. On the last page it goes to the radio button
    // of the current data selection.
    QWidget* Focus = Tag == 0   ? static_cast<QWidget*>(lbxSrc)
                     : Tag == 1 ? static_cast<QWidget*>(lbxFontName)
                     : Tag == 2 ? static_cast<QWidget*>(dgLineType)
                                : static_cast<QWidget*>(FDataSelect == 1   ? rbRange
                                                        : FDataSelect == 2 ? rbAll
                                                                           : rbList);
    Focus->setFocus();
}

void TListPrint::PressPage(int Tag)
{
    PageButtons[Tag]->setChecked(true);
    PageButtonClick(Tag);
}

void TListPrint::SetDateControls()
{
    // The date, its place across and its place up and down can be changed only while the date is
    // shown.
    for (QWidget* W : std::initializer_list<QWidget*>{dtpViewDate, cbxDatePosX, cbxDatePosY})
        SetEnabledLook(W, chkViewDate->isChecked());
}

void TListPrint::SetPageControls()
{
    for (QWidget* W : std::initializer_list<QWidget*>{cbxPageType, cbxPagePosX, cbxPagePosY})
        SetEnabledLook(W, chkViewPage->isChecked());
}

void TListPrint::ShowCheckedColors()
{
    // Checked boxes and buttons get blue captions, and the others get the window's text colour.
    // Call this after any change of their state.
    for (QAbstractButton* Box :
         std::initializer_list<QAbstractButton*>{chkIgnoreTdfkn, chkViewDate, chkViewPage, chkBold, chkItalic, rbList,
                                                 rbRange, rbAll, rbRecvHis, rbAddMeibo})
        SetCaptionColor(Box, Box->isChecked() ? CheckedCaption : palette().color(QPalette::WindowText));
}

void TListPrint::ShowPrinterPanels()
{
    TPrinterInfo* Printer = Model.PrinterInfo.get();
    if (!Printer)
        return;
    pnlPrinterName->setText(Printer->DeviceName);
    const TPrinterInfo::TPaperName Paper = Printer->GetPaperName();
    static const QString PaperMessages[] = {QString(), QStringLiteral("用紙の種類数が取得できませんでした  "),
                                            QStringLiteral("用紙名が取得できませんでした  "),
                                            QStringLiteral("用紙サイズが取得できませんでした  ")};
    // Codes 1 to 3 each name a paper query that failed. The message is shown, but the panels are
    // still filled with whatever was returned.
    if (Paper.Code >= 1 && Paper.Code <= 3)
        (void)MessageBoxPos(this, PaperMessages[Paper.Code], ProductName, MB_OK | MB_ICONSTOP);
    pnlPaperSize->setText(Paper.Name);
    // Orientation 2 is landscape, and any other value shows portrait.
    pnlOrientation->setText(Printer->GetOrientation() == 2 ? QStringLiteral("横") : QStringLiteral("縦"));
}

void TListPrint::btnPrinterSetupClick()
{
    TPrinterInfo* Printer = Model.PrinterInfo.get();
    if (!Printer)
        return;
    // The copies in the edit go to the printer first, so the setup dialog opens with them.
    if (Printer->GetCopies() != udCopies->Position())
        Printer->SetCopies(udCopies->Position());
    TPrinterSelection Chosen{Printer->DeviceName, Printer->Paper(), Printer->GetOrientation() == DMORIENT_LANDSCAPE,
                             Printer->GetCopies()};
    if (!RunPrinterSetup(this, Chosen))
        return;
    THourglass Wait;
    // The choice becomes the current printer before UseCurrentPrinter reads it into Printer.
    CurrentPrinter() = Chosen;
    Printer->UseCurrentPrinter();
    // The setup may change the copies, so the edit and its last value follow the printer.
    udCopies->SetPosition(Printer->GetCopies());
    edtCopies->setText(QString::number(udCopies->Position()));
    FEdits[4].Last = udCopies->Position();
    ShowPrinterPanels();
    // Paper and orientation change the page, so the count per page is redone.
    CountRecordsPerPage();
    // The choice outlives a window closed without printing, as the set-up of a printer does.
    (void)Printer->SavePrinterSettings();
}

void TListPrint::btnPreviewClick()
{
    THourglass Wait;
    // The steps run in this order: count the records, collect the controls into the model, refuse
    // an unusable page before anything is saved, then save and show the preview.
    CountSourceRecords();
    CollectPrintSettings();
    if (RecordsPerPageRefused())
        return;
    (void)SavePrintSettings();
    if (ListPrintPreview)
        ListPrintPreview->RefreshPreview();
    else
        new TListPrintPreview(FData.Tables, Model, this);
    ListPrintPreview->show();
    ListPrintPreview->raise();
}

void TListPrint::btnListClick()
{
    // An empty layout for the current source leaves nothing to print, so focus goes back to the
    // source list to pick items.
    if (Model.CurrentLayout().isEmpty()) {
        (void)MessageBoxPos(this, QStringLiteral("印刷する項目をセットしてください"), ProductName,
                            MB_OK | MB_ICONINFORMATION);
        lbxSrc->setFocus();
        return;
    }
    std::unique_ptr<TListPrintList> List;
    {
        THourglass Wait;
        CountSourceRecords();
        CollectPrintSettings();
        if (RecordsPerPageRefused())
            return;
        (void)SavePrintSettings();
        if (Model.PrintSource == SourceMeibo)
            List = std::make_unique<TAddMeiboListPrintList>(FData, Model, this);
        else
            List = std::make_unique<TRecvHisListPrintList>(FData, Model, this);
    }
    List->exec();
}

bool TListPrint::event(QEvent* Event)
{
    // A WM_LISTPRINT_RECALC message sent to this window recounts the records per page. Every other
    // event goes on to QDialog.
    if (Event->type() == TWindowMessageEvent::EventType() &&
        static_cast<TWindowMessageEvent*>(Event)->Msg == WM_LISTPRINT_RECALC) {
        CountRecordsPerPage();
        return true;
    }
    return QDialog::event(Event);
}

void ShowListPrint(const TListData& Data, QWidget* Owner)
{
    // Without any printer, the window is not opened at all.
    if (!HasPrinters()) {
        (void)MessageBoxPos(Owner, NoPrinterMessage, ProductName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The window chooses among the system's printers for its life.
    SetPrinterDevices(&SystemPrinterList());
    // The window runs modally and is deleted as soon as it closes. Its destructor saves the place
    // and clears ListPrint, which is cleared here again before the printer list is unset.
    auto* Window = new TListPrint(Data, Owner);
    Window->exec();
    delete Window;
    ListPrint = nullptr;
    SetPrinterDevices(nullptr);
}
