/*
 * Sets up the 着信対応履歴一覧 list print window: the shared list print window given this list's kind and
 * the history export source, with lbxRecvHis and myhcRecvHis naming its list and header.
 */
#include "transfer/print/lists/RHLPLst.h"

namespace {

TListWindowKind RecvHisKind()
{
    return {QStringLiteral("LIST PRINT RECVHIS LIST"),
            77,
            24,
            QStringLiteral("印刷(&L)"),
            QStringLiteral("btnPrint"),
            QStringLiteral("lbxRecvHis"),
            QStringLiteral("myhcRecvHis")};
}

} // namespace

TRecvHisListPrintList::TRecvHisListPrintList(const TListData& Data, const TListPrintModel& Print, QWidget* Owner)
    : TListPrintList(Data, Owner, ExportSourceHistory, Print, RecvHisKind()), lbxRecvHis(lbxList), myhcRecvHis(myhcList)
{
    setObjectName(QStringLiteral("RecvHisListPrintList"));
    setWindowTitle(QStringLiteral("一覧表印刷　着信対応履歴一覧"));
}
