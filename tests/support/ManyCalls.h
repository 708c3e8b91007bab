#pragma once

#include "main/common/ProgramFiles.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"

#include <QString>

// A call history of Count calls in Folder, one a minute, written as the program writes it before the
// program starts: a third from numbers of the area 03, one in fifty from the caller 06-6123-4567, the
// rest from other numbers of the area 06.
inline void WriteManyCalls(const QString& Folder, int Count = 100000)
{
    DefaultSession().AddPassword(MasterPassword);
    TTable RecvHis;
    RecvHis.SetDatabaseName(Folder);
    RecvHis.SetTableName(RecvHisFileName);
    RecvHis.CreateTable(RecvHisTableDef(), MasterPassword);
    RecvHis.Open();
    TTableTransaction Transaction(RecvHis);
    for (int I = 0; I < Count; ++I) {
        const QString Tel = I % 50 == 7  ? QStringLiteral("0661234567")
                            : I % 3 == 0 ? QStringLiteral("03%1").arg(30000000 + I)
                                         : QStringLiteral("06%1").arg(70000000 + I);
        RecvHis.Append();
        RecvHis.FieldByName(QStringLiteral("RecNo")).SetAsInteger(I);
        RecvHis.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(45000.0 + I / 1440.0);
        RecvHis.FieldByName(QStringLiteral("SchTel")).SetAsString(Tel);
        RecvHis.FieldByName(QStringLiteral("Tel")).SetAsString(Tel);
        RecvHis.Post();
    }
    Transaction.Commit();
    RecvHis.Close();
}
