#pragma once

#include "calls/HisSchCond.h"
#include "calls/SearchDialog.h"

class QCheckBox;
class QDateEdit;

// "着信対応履歴　検索条件": edits the search conditions of a call-history list. The opener loads
// its record, shows the dialog modally and, on result 1, stores the conditions back.
class THistorySearch : public TSearchDialog
{
    Q_OBJECT
public:
    explicit THistorySearch(QWidget* Owner = nullptr);

    void LoadConditions(const THistorySearchCondition& Condition);
    void StoreConditions(THistorySearchCondition& Condition) const;

    QCheckBox* chkDate;
    QDateEdit* dtpBeginDate;
    QDateEdit* dtpEndDate;

protected:
    bool EnterFrom(QObject* Watched) override;

private:
    void btnClearClick();
    void dtpBeginDateChange();
    void chkDateClick();
    void SetDatesEnabled(bool Enabled);
};
