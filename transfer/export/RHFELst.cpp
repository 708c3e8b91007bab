/*
 * Gives the shared export list the history source, then names and titles the window.
 */
#include "transfer/export/RHFELst.h"

TRecvHisFileExportList::TRecvHisFileExportList(const TListData& Data, QWidget* Owner)
    : TFileExportList(Data, Owner, ExportSourceHistory)
{
    setObjectName(QStringLiteral("RecvHisFileExportList"));
    setWindowTitle(QStringLiteral("テキストファイル出力　着信対応履歴一覧"));
}
