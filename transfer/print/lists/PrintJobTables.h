#pragma once

#include <memory>

class TDMVxRelvo16;
class TTable;

// The tables a print job walks: table objects of the job's own on the files the data module has
// open. Between two pages the program writes the calls that ring and looks their callers up in the
// module's tables; those move no cursor of the job's and meet no filter of the job's.
class TPrintJobTables
{
public:
    // Opens the source (the directory when Meibo, else the call history and, for its caller items,
    // the directory); throws the table's error when the source does not open. A directory that does
    // not open beside the history leaves the caller items empty, as the module's tables would.
    TPrintJobTables(const TDMVxRelvo16& Data, bool Meibo);
    ~TPrintJobTables();
    TPrintJobTables(const TPrintJobTables&) = delete;
    TPrintJobTables& operator=(const TPrintJobTables&) = delete;

    [[nodiscard]] TTable& Table() const { return *FSource; }
    // The directory beside the history; null for the directory itself and when it did not open.
    [[nodiscard]] TTable* CallerDirectory() const { return FCallers.get(); }

private:
    std::unique_ptr<TTable> FSource;
    std::unique_ptr<TTable> FCallers;
};
