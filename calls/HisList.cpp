/*
 * Builds the call-history window and drives its loading. The constructor makes the weekday, page
 * and command buttons and the status bar, and leaves the list, header and paging wiring to Frame.
 * FormCreate then reads the saved bounds and widths, checks today's weekday button, may purge old
 * rows and loads the first page. LoadPage is the only path to the table: it gives Pager the search
 * condition and weekday state, lets it read one page, and hands the result to Frame along with
 * FRowRecNos. Loading and Busy stop loads and the page-jump dialog from re-entering. Closing only
 * hides the window; settings are saved on destruction, and only if FormCreate got past its early
 * return.
 */
#include "calls/HisList.h"

#include "calls/HisListParts.h"
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/controls/MyHdCtrl.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "main/tables/DBInfo.h"
#include "platform/db/TableError.h"
#include "platform/db/TableErrorText.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/WindowScript.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

// The call-history list: its controls and settings, loading and paging, keys and header. Its
// commands are in HisListCommands.cpp.

using namespace HisListParts;
using namespace PagedLines;

// The start-up sets it; the destructor clears it only while it still points at this instance.
THistoryList* HistoryList = nullptr;

// The first eight columns have fixed captions; the last three are the select items, named later
// from the settings.
const int THistoryList::DefaultColumnWidths[11] = {40, 90, 64, 114, 168, 112, 54, 52, 80, 80, 80};

int HisListParts::Message(QWidget* Owner, const QString& Text, unsigned Flags)
{
    return MessageBoxPos(Owner, Text, ProductName, Flags, 2);
}

namespace {

const QString Section = QStringLiteral("HISTORY LIST");

QToolButton* DayButton(QWidget* Parent, const QString& Caption, const char* Name, int Tag)
{
    auto* Button = new QToolButton(Parent);
    Button->setText(Caption);
    Button->setObjectName(QLatin1String(Name));
    Button->setProperty("Tag", Tag);
    Button->setCheckable(true);
    Button->setAutoRaise(false);
    // Tag 0 is the all-days button, which is wider than the one-character day buttons.
    Button->setMinimumWidth(Tag == 0 ? 56 : 28);
    return Button;
}

QPushButton* Button(QWidget* Parent, const QString& Caption, const char* Name)
{
    auto* Result = new QPushButton(Caption, Parent);
    Result->setObjectName(QLatin1String(Name));
    return Result;
}

} // namespace

// When no IdleFlag is given it points at FOwnIdle, so the member is never null for the TIdleOff
// guards below.
THistoryList::THistoryList(TDMVxRelvo16* Data, const TSettings& Settings, QWidget* Owner, bool* IdleFlag)
    : QWidget(Owner, Qt::Window), IdleFlag(IdleFlag ? IdleFlag : &FOwnIdle), FData(Data), FSettings(Settings)
{
    setObjectName(QStringLiteral("HistoryList"));
    setWindowTitle(QStringLiteral("着信対応履歴一覧"));
    setProperty("HelpContext", 23);
    ScriptWindow(this);

    sbtnAllWeek = DayButton(this, QStringLiteral("全曜日"), "sbtnAllWeek", 0);
    sbtnSunday = DayButton(this, QStringLiteral("日"), "sbtnSunday", 1);
    sbtnMonday = DayButton(this, QStringLiteral("月"), "sbtnMonday", 2);
    sbtnTuesday = DayButton(this, QStringLiteral("火"), "sbtnTuesday", 3);
    sbtnWednesday = DayButton(this, QStringLiteral("水"), "sbtnWednesday", 4);
    sbtnThursday = DayButton(this, QStringLiteral("木"), "sbtnThursday", 5);
    sbtnFriday = DayButton(this, QStringLiteral("金"), "sbtnFriday", 6);
    sbtnSaturday = DayButton(this, QStringLiteral("土"), "sbtnSaturday", 7);
    bbtnPageJump = Frame.MakePageButton(TPageButton::Jump);
    bbtnPagePrev = Frame.MakePageButton(TPageButton::Prev);
    bbtnPageNext = Frame.MakePageButton(TPageButton::Next);
    btnSearch = Button(this, QStringLiteral("検索条件(&S)"), "btnSearch");
    btnInquiry = Button(this, QStringLiteral("照会(&I)"), "btnInquiry");
    btnDelete = Button(this, QStringLiteral("削除(&D)"), "btnDelete");
    btnCancel = Button(this, QStringLiteral("キャンセル"), "btnCancel");
    // None of the command buttons becomes a default button, so Enter in the list presses nothing;
    // lbxRecvHisKeyDown moves the focus instead.
    for (QPushButton* Command : {btnSearch, btnInquiry, btnDelete, btnCancel})
        Command->setAutoDefault(false);

    static const char* const Captions[8] = {"No.", "日付", "時刻", "電話番号", "会社名", "名前", "区分", "ランク"};
    TPagedListLook Look;
    Look.ListName = QStringLiteral("lbxRecvHis");
    Look.HeaderName = QStringLiteral("myhcRecvHis");
    // Eleven columns: the eight captions, then three empty ones that RenameSelectItemSections
    // fills in.
    for (int I = 0; I < 11; ++I)
        Look.Captions << (I < 8 ? QString::fromUtf8(Captions[I]) : QString());
    Look.DefaultWidths = DefaultColumnWidths;
    Look.WholeTexts = CallTimeWholeTexts();
    Look.Margin = 4;
    // The call the incoming-call window shows stands out.
    Look.MarkedRecNo = [this] { return FShownCallRecNo; };
    Look.InputClosed = false;
    Frame.MakeList(Look);
    pnlHeader = Frame.HeaderPanel;
    myhcRecvHis = Frame.Header;
    lbxRecvHis = Frame.List;
    pmHeader = Frame.HeaderMenu;

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    for (int I = 0; I < 5; ++I) {
        StatusPanels[I] = new QLabel(StatusBar);
        StatusPanels[I]->setObjectName(QStringLiteral("StatusPanel%1").arg(I + 1));
        // Panels 0 and 1 go to Frame for the count and the page, and 3 and 4 show today's date and
        // weekday. Only panel 2 stretches to take the spare width.
        StatusPanels[I]->setMinimumWidth(I == 2 ? 0 : 90);
        StatusBar->addWidget(StatusPanels[I], I == 2 ? 1 : 0);
    }
    Frame.CountPanel = StatusPanels[0];
    Frame.PagePanel = StatusPanels[1];

    auto* Days = new QHBoxLayout;
    Days->setSpacing(1);
    for (QToolButton* Day : DayButtons())
        Days->addWidget(Day);
    Days->addStretch();
    Days->addWidget(bbtnPageJump);
    Days->addWidget(bbtnPagePrev);
    Days->addWidget(bbtnPageNext);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(btnSearch);
    Buttons->addWidget(btnInquiry);
    Buttons->addWidget(btnDelete);
    Buttons->addStretch();
    Buttons->addWidget(btnCancel);
    Frame.LayOut(Days, {Buttons}, StatusBar);

    for (QToolButton* Day : DayButtons())
        connect(Day, &QToolButton::clicked, this, [this, Day] { SpeedButtonWeekClick(Day); });
    connect(btnCancel, &QPushButton::clicked, this, &THistoryList::btnCancelClick);
    connect(btnSearch, &QPushButton::clicked, this, &THistoryList::btnSearchClick);
    connect(btnInquiry, &QPushButton::clicked, this, &THistoryList::btnInquiryClick);
    connect(btnDelete, &QPushButton::clicked, this, &THistoryList::btnDeleteClick);
    connect(lbxRecvHis, &QListWidget::itemDoubleClicked, this, &THistoryList::lbxRecvHisDblClick);
    Frame.Connect(this, &THistoryList::LoadPage, &THistoryList::bbtnPagePrevClick, &THistoryList::bbtnPageNextClick,
                  &THistoryList::bbtnPageJumpClick, &THistoryList::FormKeyDown, &THistoryList::lbxRecvHisKeyDown,
                  &THistoryList::FitHeader);

    FormCreate();
}

THistoryList::~THistoryList()
{
    // FormDestroy
    if (Created)
        SaveSettings();
    if (HistoryList == this)
        HistoryList = nullptr;
}

QList<QToolButton*> THistoryList::DayButtons() const
{
    return {sbtnAllWeek, sbtnSunday, sbtnMonday, sbtnTuesday, sbtnWednesday, sbtnThursday, sbtnFriday, sbtnSaturday};
}

void THistoryList::FormCreate()
{
    if (SettingsIncomplete)
        return;
    TWaitCursor Wait;
    LoadSettings();
    // dayOfWeek runs from Monday 1 to Sunday 7, and the buttons from Sunday at index 1. Sunday
    // gives 7 % 7 + 1 = 1, which is sbtnSunday; Monday gives 1 % 7 + 1 = 2, which is sbtnMonday.
    DayButtons()[QDate::currentDate().dayOfWeek() % 7 + 1]->setChecked(true);
    RenameSelectItemSections();
    bbtnPageJump->hide();
    bbtnPagePrev->hide();
    bbtnPageNext->hide();
    ShowToday();
    if (FSettings.AutoDel) {
        TIdleOff Modal(IdleFlag);
        PurgeOldRows();
    }
    // The condition, the row numbers and the marked call are reset after the purge, so the first
    // load is unfiltered apart from the weekday buttons.
    FCondition = THistorySearchCondition();
    FRowRecNos.clear();
    FShownCallRecNo = -1;
    Created = true;
    // With no data, LoadPage returns at once and the list stays empty.
    if (!FData) {
        LoadPage(0, 1);
        return;
    }
    // A full disk or a lock at the start passes by itself: the call road tells of it when a call
    // meets it, and the list when the user opens it. So with another table's file in the history's
    // place: the call road's box says why the calls wait, and a box here too would say it twice.
    TQuietOpen Quiet(*FData);
    (void)FData->TakeQuietFailures();
    LoadPage(0, 1);
    // A box appears only when the open code is not one that passes by itself and the file is not
    // another table's.
    if (!TableFaultPasses(FData->LastOpenCode()) && !FData->LastOpenForeign())
        for (const QString& Failure : FData->TakeQuietFailures())
            Message(this, Failure, MB_OK | MB_ICONSTOP);
}

void THistoryList::RenameSelectItemSections()
{
    // Header sections 8 to 10 are the last three columns.
    myhcRecvHis->Sections()[8].SetText(FSettings.SelectItem1);
    myhcRecvHis->Sections()[9].SetText(FSettings.SelectItem2);
    myhcRecvHis->Sections()[10].SetText(FSettings.SelectItem3);
}

void THistoryList::LoadSettings()
{
    TMemIniFile Ini(SettingsFileName());
    PagedLines::LoadWindowBounds(this, Ini, Section, 750, 380);
    PagedLines::LoadHeaderWidths(myhcRecvHis, Ini, Section, Frame.DefaultWidths());
    // The saved all-days state is read before today's button is checked, so both can end up
    // checked.
    sbtnAllWeek->setChecked(Ini.ReadBool(Section, QStringLiteral("AllWeek"), false));
}

void THistoryList::SaveSettings()
{
    (void)SaveSettingsFile(TSettingsSave::Kept, [this](TMemIniFile& Ini) {
        PagedLines::SaveWindowBounds(this, Ini, Section);
        PagedLines::SaveHeaderWidths(myhcRecvHis, Ini, Section);
        Ini.WriteBool(Section, QStringLiteral("AllWeek"), sbtnAllWeek->isChecked());
    });
}

void THistoryList::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FormShow();
}

void THistoryList::FormShow()
{
    FitHeader();
}

void THistoryList::FitHeader()
{
    Frame.FitHeader();
}

void THistoryList::closeEvent(QCloseEvent* Event)
{
    // Ignoring the close keeps the single instance and its state alive; the window is only hidden.
    Event->ignore();
    hide();
}

void THistoryList::btnCancelClick()
{
    hide();
}

TWeekdayButtons THistoryList::WeekdayState() const
{
    TWeekdayButtons State;
    State.AllWeek = sbtnAllWeek->isChecked();
    const QList<QToolButton*> Buttons = DayButtons();
    // Days is indexed 1 to 7 from Sunday, in the same order as the buttons' tags.
    for (int Day = 1; Day <= 7; ++Day)
        State.Days[Day] = Buttons[Day]->isChecked();
    return State;
}

bool THistoryList::RowMatches() const
{
    // This is false when there is no data or RecvHis gives no table, as well as when the row fails
    // the filters.
    return FData && FData->RecvHis() &&
           HistoryRowMatches(FCondition, WeekdayState(), CurrentRowKeys(*FData->RecvHis()));
}

QStringList THistoryList::LineCells(int Index) const
{
    return PagedLines::LineCells(lbxRecvHis, Index);
}

void THistoryList::DeferReloadsInPlace()
{
    // Only the first call in an event-loop turn starts the zero timer. When it fires, it runs one
    // LoadPage(0, 0), and only if a reload in place was put off meanwhile and no other load
    // cleared the flag first.
    if (FDeferReloads)
        return;
    FDeferReloads = true;
    QTimer::singleShot(0, this, [this] {
        FDeferReloads = false;
        if (std::exchange(FReloadDeferred, false))
            LoadPage(0, 0);
    });
}

void THistoryList::TellLoadFailure(const QString& Text)
{
    // The same failure text is shown once, not on every load; a working load clears it at the end
    // of LoadPage.
    if (Text == FLoadFailure)
        return;
    FLoadFailure = Text;
    Message(this, Text, MB_OK | MB_ICONSTOP);
}

void THistoryList::LoadPage(int Mode, int Page)
{
    // Loading stops a nested load, for example one started while a message box below is running
    // its own event loop.
    if (Loading || !FData)
        return;
    // Only a reload in place, mode 0 with page 0, is put off. Any other load runs now and clears
    // FReloadDeferred, so the deferred reload is dropped.
    if (FDeferReloads && Mode == 0 && Page == 0) {
        FReloadDeferred = true;
        return;
    }
    FReloadDeferred = false;
    TFlagGuard Guard(Loading);
    // What the user had selected, to select it again after a reload in place.
    const TLineSelection Memory = Frame.SelectionBeforeLoad(Mode, Page);

    TTableUse Use(*FData, TDataTable::RecvHis);
    // The pager takes the current page size, condition and weekday buttons on every load, so
    // changes show at the next load.
    Pager.ListMaxCount = FSettings.ListMaxCount;
    Pager.Condition = FCondition;
    Pager.Weekdays = WeekdayState();
    THistoryLoadResult Result = THistoryLoadResult::Empty;
    try {
        if (Use.Opened())
            Result = Pager.Load(*FData->RecvHis(), Mode, Page);
        else
            Pager.TotalRows = 0;
    } catch (const EDatabaseError& Error) {
        // A lock another program holds: a reload after a call leaves it to the call road, which tells
        // the user once and reloads again when the call is written; a reload the user asked for says
        // so in words, not with the engine's text.
        if (!Error.Busy())
            TellLoadFailure(UserErrorText(Error));
        else if (!FData->QuietWhenBusy)
            Message(this, HistoryListBusyText, MB_OK | MB_ICONSTOP);
        // A failed load returns before ShowLoad, so the page already shown stays as it was.
        return;
    } catch (const Exception& Error) {
        TellLoadFailure(UserErrorText(Error));
        return;
    }
    FLoadFailure.clear();
    Frame.ShowLoad(Result, Pager, FRowRecNos, Mode, Page, Memory);
}

void THistoryList::ShowToday()
{
    const QDate Today = QDate::currentDate();
    // Repeated calls on the same day change nothing; the panels are rewritten only when the date
    // has moved on.
    if (Today == LastDate)
        return;
    LastDate = Today;
    StatusPanels[3]->setText(Today.toString(QStringLiteral("yyyy/MM/dd")));
    // The weekday name is always Japanese, whatever the system locale is.
    StatusPanels[4]->setText(
        QLocale(QLocale::Japanese, QLocale::Japan).dayName(Today.dayOfWeek(), QLocale::LongFormat));
}

void THistoryList::BringForward()
{
    if (FSettings.NotMoveFocus)
        return;
    // Topmost and back again is what raises a window above the others; a window manager does
    // this with raise and activation.
    raise();
    ForceForegroundWindow(this);
}

void THistoryList::ShowAtUsersRequest()
{
    const bool WasShown = isVisible();
    show();
    raise();
    ForceForegroundWindow(this);
    if (!WasShown)
        FocusListOrCancel();
}

void THistoryList::FocusListOrCancel()
{
    Frame.FocusListOr(btnCancel);
}

void THistoryList::ApplyWeekdayColours()
{
    // The buttons are greyed when the condition ignores weekdays, and SpeedButtonWeekClick then
    // ignores their clicks.
    WeekdaysGreyed = WeekdaysIgnored(FCondition);
    const QColor Colour = palette().color(WeekdaysGreyed ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
    for (QToolButton* Day : DayButtons()) {
        QPalette Palette = Day->palette();
        Palette.setColor(QPalette::ButtonText, Colour);
        Day->setPalette(Palette);
    }
}

void THistoryList::bbtnPageJumpClick()
{
    if (Busy)
        return;
    TFlagGuard Guard(Busy);
    TIdleOff Modal(IdleFlag);
    constexpr int HelpContextPageJump = 24;
    // A zero answer means no page was chosen and nothing is loaded; the list takes the focus only
    // if it has rows.
    if (const int Page = AskJumpPage(this, HelpContextPageJump, Pager))
        LoadPage(0, Page);
    if (lbxRecvHis->count() > 0)
        lbxRecvHis->setFocus();
}

void THistoryList::bbtnPagePrevClick()
{
    Frame.StepPage(1);
}

void THistoryList::bbtnPageNextClick()
{
    Frame.StepPage(2);
}

void THistoryList::SpeedButtonWeekClick(QToolButton* Day)
{
    // Under "all days" the single days only change their own state; under a date range they do
    // not filter at all.
    if (sbtnAllWeek->isChecked() && Day->property("Tag").toInt() != 0)
        return;
    if (WeekdaysGreyed)
        return;
    LoadPage(0, 1);
    lbxRecvHis->setFocus();
}

bool THistoryList::lbxRecvHisKeyDown(QKeyEvent* Key)
{
    // Keys that page past the first or last line are handled before Delete and Enter.
    if (Frame.PageEdgeKey(Key, Pager.ListMaxCount))
        return true;
    switch (Key->key()) {
    case Qt::Key_Delete:
        btnDeleteClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (lbxRecvHis->count() > 0 ? btnInquiry : btnCancel)->setFocus();
        return true;
    default:
        return false;
    }
}

void THistoryList::keyPressEvent(QKeyEvent* Event)
{
    // Escape hides the window, the same as the cancel button.
    if (Event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    QWidget::keyPressEvent(Event);
}

bool THistoryList::FormKeyDown(QKeyEvent* Key)
{
    // Ctrl+A in the list; the window's shortcut serves the other controls.
    return Frame.SelectAllKey(Key);
}
