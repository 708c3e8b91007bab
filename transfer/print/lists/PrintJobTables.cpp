/*
 * Opens the print job's own TTable objects on the data module's path. The source table's open
 * error propagates as the table's exception. For the call history the directory table is opened
 * too, and a failure there is swallowed, leaving CallerDirectory null.
 */
#include "transfer/print/lists/PrintJobTables.h"

#include "main/common/ProgramFiles.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"

namespace {

std::unique_ptr<TTable> OpenTable(const TDMVxRelvo16& Data, const QString& FileName)
{
    auto Table = std::make_unique<TTable>(DefaultSession());
    Table->SetDatabaseName(Data.DataPath());
    Table->SetTableName(FileName);
    Table->Open();
    return Table;
}

} // namespace

TPrintJobTables::TPrintJobTables(const TDMVxRelvo16& Data, bool Meibo)
    : FSource(OpenTable(Data, Meibo ? MeiboFileName : RecvHisFileName))
{
    if (Meibo)
        return;
    try {
        FCallers = OpenTable(Data, MeiboFileName);
    } catch (const Exception&) {
        FCallers.reset();
    }
}

TPrintJobTables::~TPrintJobTables() = default;
