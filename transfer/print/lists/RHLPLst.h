/*
 * Declares the history list print window; its two fields name the base window's list and header.
 */
#pragma once

#include "transfer/print/lists/LPLst.h"

// "一覧表印刷　着信対応履歴一覧".
class TRecvHisListPrintList : public TListPrintList
{
    Q_OBJECT
public:
    TRecvHisListPrintList(const TListData& Data, const TListPrintModel& Print, QWidget* Owner = nullptr);
    QListWidget* lbxRecvHis;
    TMyHeaderControl* myhcRecvHis;
};
