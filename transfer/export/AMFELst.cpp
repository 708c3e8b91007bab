#include "transfer/export/AMFELst.h"

TAddMeiboFileExportList::TAddMeiboFileExportList(const TListData& Data, QWidget* Owner)
    : TFileExportList(Data, Owner, ExportSourceMeibo)
{
    setObjectName(QStringLiteral("AddMeiboFileExportList"));
    setWindowTitle(QStringLiteral("テキストファイル出力　登録名簿一覧"));
}
