/*
 * Builds the call-history search dialog: a date range switched on by a check box, plus a telephone
 * box, placed in the shared search dialog's condition grid, whose common fields go through
 * ClearCommon, LoadCommon and StoreCommon. Dates pass between the pickers and the condition as
 * whole day numbers since 1899-12-30, with 0 meaning no range. Each change of the begin date keeps
 * the end picker's range between that date and today, so the begin date has to be set before the
 * end date.
 */
#include "calls/HisSch.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

const QDate EarliestDate(1980, 1, 1);

// Days since 1899-12-30, as the tables keep dates.
double DateToDays(const QDate& Date)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(Date));
}

// The fraction of the day is dropped: 45000.75 becomes day 45000.
QDate DaysToDate(double Days)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(Days)));
}

} // namespace

THistorySearch::THistorySearch(QWidget* Owner)
    : TSearchDialog(Owner, QStringLiteral("HistorySearch"), QStringLiteral("着信対応履歴　検索条件"))
{
    chkDate = new QCheckBox(QStringLiteral("日付"), this);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    dtpBeginDate = new QDateEdit(this);
    dtpBeginDate->setObjectName(QStringLiteral("dtpBeginDate"));
    dtpEndDate = new QDateEdit(this);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    for (QDateEdit* Picker : {dtpBeginDate, dtpEndDate}) {
        Picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        Picker->setCalendarPopup(true);
    }

    QGridLayout* Grid = ConditionGrid();
    auto* Dates = new QHBoxLayout;
    Dates->addWidget(dtpBeginDate);
    Dates->addWidget(new QLabel(QStringLiteral("～"), Conditions()));
    Dates->addWidget(dtpEndDate);
    Dates->addStretch();
    Grid->addWidget(chkDate, 0, 0);
    Grid->addLayout(Dates, 0, 1, 1, 3);
    Grid->addWidget(BuddyLabel(QStringLiteral("電話番号"), edtTel), 1, 0);
    Grid->addWidget(edtTel, 1, 1);
    FinishLayout({chkDate, dtpBeginDate, dtpEndDate});

    connect(btnClear, &QPushButton::clicked, this, &THistorySearch::btnClearClick);
    // Connected before the dates are set, so btnClearClick's move of the begin date to today
    // already narrows the end picker to today.
    connect(dtpBeginDate, &QDateEdit::dateChanged, this, &THistorySearch::dtpBeginDateChange);
    connect(chkDate, &QCheckBox::clicked, this, &THistorySearch::chkDateClick);
    const QDate Today = QDate::currentDate();
    dtpBeginDate->setDateRange(EarliestDate, Today);
    dtpEndDate->setDateRange(Today, Today);
    btnClearClick();
}

void THistorySearch::SetDatesEnabled(bool Enabled)
{
    for (QDateEdit* Picker : {dtpBeginDate, dtpEndDate}) {
        Picker->setEnabled(Enabled);
        QPalette Palette = Picker->palette();
        // A disabled picker takes the dialog's Button colour as its base, so it reads as switched
        // off.
        Palette.setColor(QPalette::Base, Enabled ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        Picker->setPalette(Palette);
    }
}

void THistorySearch::dtpBeginDateChange()
{
    // The end can never lie before the beginning; both end today at the latest.
    dtpEndDate->setDateRange(dtpBeginDate->date(), QDate::currentDate());
}

void THistorySearch::chkDateClick()
{
    SetDatesEnabled(chkDate->isChecked());
}

void THistorySearch::btnClearClick()
{
    const QDate Today = QDate::currentDate();
    chkDate->setChecked(false);
    // setChecked does not emit clicked, so the pickers are switched off here directly.
    SetDatesEnabled(false);
    dtpBeginDate->setDate(Today);
    dtpEndDate->setDate(Today);
    ClearCommon();
}

void THistorySearch::LoadConditions(const THistorySearchCondition& Condition)
{
    if (!Condition.HasConditions) {
        btnClearClick();
        return;
    }
    const QDate Today = QDate::currentDate();
    // A range is loaded only when both dates are set; a ToDate before FromDate shows as the single
    // day FromDate.
    if (Condition.FromDate != 0 && Condition.ToDate != 0) {
        chkDate->setChecked(true);
        const QDate From = DaysToDate(Condition.FromDate);
        // The begin date goes first: it moves the end picker's minimum, and an end set against the
        // old minimum could be clamped.
        dtpBeginDate->setDate(From);
        dtpEndDate->setDate(Condition.ToDate < Condition.FromDate ? From : DaysToDate(Condition.ToDate));
    } else {
        chkDate->setChecked(false);
        dtpBeginDate->setDate(Today);
        dtpEndDate->setDate(Today);
    }
    // As in btnClearClick, chkDateClick does not run for setChecked, so the pickers follow the box
    // here.
    SetDatesEnabled(chkDate->isChecked());
    LoadCommon(Condition);
}

void THistorySearch::StoreConditions(THistorySearchCondition& Condition) const
{
    // With no dates and blank common fields the condition is only marked empty; its other fields
    // keep their old values.
    if (!chkDate->isChecked() && CommonBlank()) {
        Condition.HasConditions = false;
        return;
    }
    Condition.HasConditions = true;
    if (chkDate->isChecked()) {
        Condition.FromDate = DateToDays(dtpBeginDate->date());
        Condition.ToDate = DateToDays(dtpEndDate->date());
    } else {
        Condition.FromDate = 0;
        Condition.ToDate = 0;
    }
    StoreCommon(Condition);
    // The texts are cut to their column widths after the common fields are stored.
    Condition.CutToWidths();
}

bool THistorySearch::EnterFrom(QObject* Watched)
{
    // From the date's check box to the first date when it is on, else past the dates.
    if (Watched != chkDate)
        return false;
    // Returning true marks the move as handled; with the dates off, focus skips past them to the
    // telephone box.
    if (chkDate->isChecked())
        dtpBeginDate->setFocus(Qt::TabFocusReason);
    else
        FocusAtEnd(edtTel);
    return true;
}
