/*
 * Runs a modal list of the directory table, one page at a time. The constructor builds the
 * buttons, the paged-list frame and the status bar, wires them and then calls FormCreate, which
 * loads the window and header settings and resets the paging state. The first show picks the
 * registration order, which loads page 1. LoadPage opens the directory table, lets Pager read the
 * page and lets Frame show it, filling FRowRecNos with the rows' record numbers. Settings are
 * saved on destruction, but only once FormCreate has run.
 */
#include "directory/list/MeiboLst.h"

#include "calls/PagedLines.h"
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/MyHdCtrl.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "main/tables/DBInfo.h"
#include "platform/db/TableErrorText.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/ClosedInput.h"
#include "platform/ui/WindowScript.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

// The directory list: its controls and settings, loading and paging, sort orders, keys and
// header. Its commands are in MeiboLstCommands.cpp.

using namespace PagedLines;

// In column order: No., telephone 1, telephone 2, address, company and name. LoadHeaderWidths
// falls back to these values.
const int TMeiboList::DefaultColumnWidths[6] = {40, 114, 114, 200, 170, 114};

namespace {

// The settings section that LoadSettings and SaveSettings share.
const QString Section = QStringLiteral("MEIBO LIST");

QPushButton* Button(QWidget* Parent, const QString& Caption, const char* Name)
{
    auto* Result = new QPushButton(Caption, Parent);
    Result->setObjectName(QLatin1String(Name));
    // With autoDefault off, no button becomes the dialog's default when it takes the focus.
    Result->setAutoDefault(false);
    return Result;
}

} // namespace

TMeiboList::TMeiboList(TDMVxRelvo16& Data, const TSettings& Settings, QString SettingsFolder, QWidget* Owner)
    : QDialog(Owner), FData(Data), FSettings(Settings), FSettingsFolder(std::move(SettingsFolder))
{
    setObjectName(QStringLiteral("MeiboList"));
    setWindowTitle(QStringLiteral("登録名簿一覧"));
    setProperty("HelpContext", 36);
    // These flags give the window a title, a system menu and a close button, but no minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    bbtnPagePrev = Frame.MakePageButton(TPageButton::Prev);
    bbtnPageNext = Frame.MakePageButton(TPageButton::Next);
    bbtnPageJump = Frame.MakePageButton(TPageButton::Jump);
    btnSearch = Button(this, QStringLiteral("検索条件(&S)"), "btnSearch");
    btnAdd = Button(this, QStringLiteral("新規登録(&A)"), "btnAdd");
    btnDelete = Button(this, QStringLiteral("削除(&D)"), "btnDelete");
    btnCancel = Button(this, QStringLiteral("キャンセル"), "btnCancel");
    btnInquiry = Button(this, QStringLiteral("照会(&I)"), "btnInquiry");
    bbtnSortAdd = Button(this, QStringLiteral("登録順"), "bbtnSortAdd");
    bbtnSortTel1 = Button(this, QStringLiteral("電話番号１順"), "bbtnSortTel1");
    bbtnSortTel2 = Button(this, QStringLiteral("電話番号２順"), "bbtnSortTel2");
    bbtnSortAdrs = Button(this, QStringLiteral("住所順"), "bbtnSortAdrs");
    bbtnSortCorp = Button(this, QStringLiteral("会社名順"), "bbtnSortCorp");
    bbtnSortName = Button(this, QStringLiteral("名前順"), "bbtnSortName");
    // A button's Tag is its position in SortButtons, and Pager.SortIndex holds a Tag, so
    // SortButtons()[SortIndex] finds the current order's button.
    for (int Tag = 0; Tag < 6; ++Tag)
        SortButtons()[Tag]->setProperty("Tag", Tag);

    TPagedListLook Look;
    Look.ListName = QStringLiteral("lbxAddMeibo");
    Look.HeaderName = QStringLiteral("myhcMeibo");
    for (const char* Caption : {"No.", "電話番号１", "電話番号２", "住所", "会社名", "名前"})
        Look.Captions << QString::fromUtf8(Caption);
    Look.DefaultWidths = DefaultColumnWidths;
    // The entry open in the record window stands out.
    Look.MarkedRecNo = [this] { return FViewedRecNo; };
    Frame.MakeList(Look);
    pnlHeader = Frame.HeaderPanel;
    myhcMeibo = Frame.Header;
    lbxAddMeibo = Frame.List;
    pmHeader = Frame.HeaderMenu;

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Three panels: the first two are at least 150 wide and the third at least 50, scaled for DPI.
    // The third has stretch factor 1 and takes the remaining width. The first two show the count
    // and the page.
    for (int I = 0; I < 3; ++I) {
        StatusPanels[I] = new QLabel(StatusBar);
        StatusPanels[I]->setObjectName(QStringLiteral("StatusPanel%1").arg(I + 1));
        StatusPanels[I]->setMinimumWidth(ScaleByDpi(I == 2 ? 50 : 150, true));
        StatusBar->addWidget(StatusPanels[I], I == 2 ? 1 : 0);
    }
    Frame.CountPanel = StatusPanels[0];
    Frame.PagePanel = StatusPanels[1];

    auto* Top = new QHBoxLayout;
    Top->addStretch();
    Top->addWidget(bbtnPagePrev);
    Top->addWidget(bbtnPageNext);
    Top->addWidget(bbtnPageJump);
    auto* Sorts = new QHBoxLayout;
    Sorts->setSpacing(2);
    for (QPushButton* Sort : SortButtons())
        Sorts->addWidget(Sort);
    Sorts->addStretch();
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(btnSearch);
    Buttons->addWidget(btnAdd);
    Buttons->addWidget(btnInquiry);
    Buttons->addWidget(btnDelete);
    Buttons->addStretch();
    Buttons->addWidget(btnCancel);
    Frame.LayOut(Top, {Sorts, Buttons}, StatusBar);

    // Each sort button passes itself, so bbtnSortClick can read its Tag.
    for (QPushButton* Sort : SortButtons())
        connect(Sort, &QPushButton::clicked, this, [this, Sort] { bbtnSortClick(Sort); });
    connect(btnCancel, &QPushButton::clicked, this, &TMeiboList::btnCancelClick);
    connect(btnSearch, &QPushButton::clicked, this, &TMeiboList::btnSearchClick);
    connect(btnAdd, &QPushButton::clicked, this, &TMeiboList::btnAddClick);
    connect(btnInquiry, &QPushButton::clicked, this, &TMeiboList::btnInquiryClick);
    connect(btnDelete, &QPushButton::clicked, this, &TMeiboList::btnDeleteClick);
    connect(lbxAddMeibo, &QListWidget::itemDoubleClicked, this, &TMeiboList::lbxAddMeiboDblClick);
    Frame.Connect(this, &TMeiboList::LoadPage, &TMeiboList::bbtnPagePrevClick, &TMeiboList::bbtnPageNextClick,
                  &TMeiboList::bbtnPageJumpClick, &TMeiboList::FormKeyDown, &TMeiboList::lbxAddMeiboKeyDown,
                  &TMeiboList::FitHeader);

    // FormCreate runs after every control exists, because it reads the header widths and hides the
    // page buttons.
    FormCreate();
    ScriptWindow(this);
}

TMeiboList::~TMeiboList()
{
    // SaveSettings runs only if FormCreate has set Created.
    FormDestroy();
}

QList<QPushButton*> TMeiboList::SortButtons() const
{
    return {bbtnSortAdd, bbtnSortTel1, bbtnSortTel2, bbtnSortAdrs, bbtnSortCorp, bbtnSortName};
}

void TMeiboList::FormCreate()
{
    LoadSettings();
    bbtnPageJump->hide();
    bbtnPagePrev->hide();
    bbtnPageNext->hide();
    // The conditions do not outlive the window.
    Pager.Condition = TMeiboSearchCondition();
    FRowRecNos.clear();
    Loading = false;
    DialogOpen = false;
    // A SortIndex of -1 marks that no order has been chosen yet, so the first show loads a page.
    Pager.SortIndex = -1;
    FViewedRecNo = -1;
    Created = true;
}

void TMeiboList::FormDestroy()
{
    if (Created)
        SaveSettings();
    FRowRecNos.clear();
}

void TMeiboList::LoadSettings()
{
    TMemIniFile Ini(SettingsFileName());
    // With no saved bounds, the window is 780 by 380.
    LoadWindowBounds(this, Ini, Section, 780, 380);
    LoadHeaderWidths(myhcMeibo, Ini, Section, DefaultColumnWidths);
}

void TMeiboList::SaveSettings()
{
    (void)SaveSettingsFile(TSettingsSave::Kept, [this](TMemIniFile& Ini) {
        SaveWindowBounds(this, Ini, Section);
        SaveHeaderWidths(myhcMeibo, Ini, Section);
    });
}

void TMeiboList::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only the dialog's own show runs FormShow.
    if (!Event->spontaneous())
        FormShow();
}

void TMeiboList::FormShow()
{
    // The first show loads page 1 in the order of registration.
    if (Pager.SortIndex < 0)
        bbtnSortClick(bbtnSortAdd);
    FitHeader();
}

void TMeiboList::FitHeader()
{
    Frame.FitHeader();
}

bool TMeiboList::RowMatches() const
{
    // False when the directory table is not open.
    return FData.Meibo() && Pager.RowMatches(*FData.Meibo());
}

QStringList TMeiboList::LineCells(int Index) const
{
    return PagedLines::LineCells(lbxAddMeibo, Index);
}

int TMeiboList::Message(const QString& Text, unsigned Flags)
{
    return MessageBoxPos(this, Text, ProductName, Flags, 2);
}

void TMeiboList::LoadPage(int Mode, int Page)
{
    // A LoadPage reached while Loading is set returns at once, so a nested load cannot start
    // during a load.
    if (Loading)
        return;
    TFlagGuard Guard(Loading);
    // What the user had selected, to select it again after a reload in place.
    const TLineSelection Memory = Frame.SelectionBeforeLoad(Mode, Page);

    TListLoadResult Result = TListLoadResult::Empty;
    {
        TTableUse Use(FData, TDataTable::Meibo);
        // The maximum list count is taken from the settings on each load, so a changed setting
        // applies at the next load.
        Pager.ListMaxCount = FSettings.ListMaxCount;
        // A directory that cannot be opened is no empty directory: the lines stay as they were and
        // the user hears why (the counted open says so itself unless it was told to keep quiet).
        if (!Use.Opened()) {
            if (FData.QuietOnFailure || (FData.LastOpenBusy() && FData.QuietWhenBusy))
                Message(MeiboOpenError, MB_OK | MB_ICONSTOP);
            // The early return keeps the current lines and the selection as they were.
            return;
        }
        try {
            Result = Pager.Load(*FData.Meibo(), Mode, Page);
        } catch (const Exception& Error) {
            // A failed load shows why and leaves the lines as they were.
            Message(UserErrorText(Error), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    // The table use has ended before the frame draws the result and selects Memory again.
    Frame.ShowLoad(Result, Pager, FRowRecNos, Mode, Page, Memory);
}

void TMeiboList::bbtnSortClick(QPushButton* Clicked)
{
    const int Tag = Clicked->property("Tag").toInt();
    // Clicking the order already in use does nothing.
    if (Tag == Pager.SortIndex)
        return;
    // ShowSortOrder gets the previous order's button, or null on the first choice, and the new
    // button.
    ShowSortOrder(Pager.SortIndex >= 0 ? SortButtons()[Pager.SortIndex] : nullptr, Clicked);
    // SortIndex changes before the load, so page 1 is read in the new order.
    Pager.SortIndex = Tag;
    {
        TWaitCursor Wait;
        LoadPage(0, 1);
    }
    // The focus moves after the wait cursor's scope has ended.
    FocusListOrAdd();
}

void TMeiboList::FocusListOrAdd()
{
    Frame.FocusListOr(btnAdd);
}

void TMeiboList::bbtnPagePrevClick()
{
    // The same numbers as LoadPage's modes: 1 for the previous page and 2 for the next.
    Frame.StepPage(1);
}

void TMeiboList::bbtnPageNextClick()
{
    Frame.StepPage(2);
}

void TMeiboList::btnCancelClick()
{
    // Cancel ends the dialog with result 2.
    done(2);
}

void TMeiboList::reject()
{
    // Escape and the close button end with the same result 2 as Cancel.
    done(2);
}

bool TMeiboList::FormKeyDown(QKeyEvent* Key)
{
    // Ctrl+A in the list; the window's shortcut serves the other controls.
    return Frame.SelectAllKey(Key);
}

bool TMeiboList::lbxAddMeiboKeyDown(QKeyEvent* Key)
{
    // Page-edge keys are handled first, using the page size.
    if (Frame.PageEdgeKey(Key, Pager.PageSize()))
        return true;
    switch (Key->key()) {
    case Qt::Key_Delete:
        btnDeleteClick();
        return true;
    // Enter only moves the focus: to the inquiry button when the page has lines, otherwise to the
    // add button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (lbxAddMeibo->count() > 0 ? btnInquiry : btnAdd)->setFocus();
        return true;
    default:
        // Other keys are left to the list's own handling.
        return false;
    }
}
