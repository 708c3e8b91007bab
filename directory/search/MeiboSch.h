#pragma once

#include "calls/SearchDialog.h"
#include "directory/search/MeiboSchCond.h"

// "登録名簿　検索条件": edits the display conditions of a directory list. The opener loads its
// record, shows the dialog modally and, on result 1, stores the conditions back.
class TMeiboSearch : public TSearchDialog
{
    Q_OBJECT
public:
    explicit TMeiboSearch(QWidget* Owner = nullptr);

    void LoadConditions(const TMeiboSearchCondition& Condition);
    void StoreConditions(TMeiboSearchCondition& Condition) const;

    QLineEdit* edtAdrs;

private:
    void btnClearClick();
};
