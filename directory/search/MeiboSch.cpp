/*
 * Builds the directory search dialog: an address edit limited to AdrsWidth CP932 bytes, set beside
 * the telephone edit on the shared condition grid. LoadConditions fills the edits from a condition
 * record, or clears them when it has none. StoreConditions writes them back, trimmed and cut to
 * the record's widths.
 */
#include "directory/search/MeiboSch.h"

#include "main/common/CommonText.h"
#include "platform/ui/FieldKinds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TMeiboSearch::TMeiboSearch(QWidget* Owner)
    : TSearchDialog(Owner, QStringLiteral("MeiboSearch"), QStringLiteral("登録名簿　検索条件"))
{
    setProperty("HelpContext", 38);
    edtAdrs = new QLineEdit(this);
    edtAdrs->setObjectName(QStringLiteral("edtAdrs"));
    HoldToCp932Bytes(edtAdrs, TMeiboSearchCondition::AdrsWidth);

    QGridLayout* Grid = ConditionGrid();
    Grid->addWidget(BuddyLabel(QStringLiteral("電話番号"), edtTel), 0, 0);
    Grid->addWidget(edtTel, 0, 1);
    Grid->addWidget(BuddyLabel(QStringLiteral("住所"), edtAdrs), 1, 0);
    Grid->addWidget(edtAdrs, 1, 1, 1, 3);
    FinishLayout({edtTel, edtAdrs});

    connect(btnClear, &QPushButton::clicked, this, &TMeiboSearch::btnClearClick);
    // The dialog opens with the edits already cleared.
    btnClearClick();
}

void TMeiboSearch::btnClearClick()
{
    edtAdrs->clear();
    ClearCommon();
}

void TMeiboSearch::LoadConditions(const TMeiboSearchCondition& Condition)
{
    if (!Condition.HasConditions) {
        btnClearClick();
        return;
    }
    edtAdrs->setText(Condition.Adrs);
    LoadCommon(Condition);
}

void TMeiboSearch::StoreConditions(TMeiboSearchCondition& Condition) const
{
    // Blank common fields together with a blank address mark the record as having no conditions,
    // and its other fields are left as they were.
    if (CommonBlank() && TrimBlanks(edtAdrs->text()).isEmpty()) {
        Condition.HasConditions = false;
        return;
    }
    Condition.HasConditions = true;
    StoreCommon(Condition);
    Condition.Adrs = TrimBlanks(edtAdrs->text());
    Condition.CutToWidths();
}
