#pragma once

#include "transfer/import/ImportStore.h"
#include "transfer/import/ImportText.h"

#include <QByteArray>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QFile;

// One line of an import's file as the run stores it: its bytes, for the error file, and either the
// reason it is refused before any table sees it or the mapping's item values, prepared.
struct TFedLine
{
    QByteArray Line;
    int Reason = 0; // ImportStored, ReasonOther or ReasonFieldCount
    QStringList Values;
    TPreparedLine Prepared;
};

// The lines of an import's file, read, checked, split into the mapping's item values and prepared
// for the table by a thread of its own, ahead of the run that stores them: that is half of a line's
// work, done meanwhile rather than before each row. The thread stays a bounded number of lines and bytes ahead, and
// takes back the blocks of lines the run is done with: what one thread allocated the other frees
// more slowly.
class TImportLineFeed
{
public:
    struct TShape
    {
        int SourceCount = 0; // the fields of line 1
        TImportEncoding Encoding = TImportEncoding::Cp932;
        TImportMapping Mapping;
        TImportDest Dest = TImportDest::RecvHis;
    };

    // Takes the file and its reader, standing at the first line to store: nothing else reads them
    // from now on.
    TImportLineFeed(std::unique_ptr<QFile> File, std::unique_ptr<TImportLineReader> Reader, TShape Shape);
    ~TImportLineFeed();
    TImportLineFeed(const TImportLineFeed&) = delete;
    TImportLineFeed& operator=(const TImportLineFeed&) = delete;

    // The next line, once the thread has it, until the next call; nothing where the file ended or
    // could not be read further (Failed). What the thread could not do is thrown here.
    [[nodiscard]] TFedLine* Next();
    // After Next gave nothing: whether the file failed to read rather than ended.
    [[nodiscard]] bool Failed() const { return FFailed; }

private:
    void Feed();
    [[nodiscard]] TFedLine Take(QByteArray Line) const;

    std::unique_ptr<QFile> FFile;
    std::unique_ptr<TImportLineReader> FReader;
    const TShape FShape;

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::vector<TFedLine>> FReady; // under FLock
    std::deque<std::vector<TFedLine>> FSpent; // under FLock
    bool FEnded = false;                      // under FLock: the thread gave its last block
    bool FStop = false;                       // under FLock
    bool FFailed = false;                     // under FLock until FEnded, then the run's alone
    std::exception_ptr FError;                // likewise

    std::vector<TFedLine> FTaking; // the run's own: the block it takes lines from
    size_t FTaken = 0;
    std::thread FThread; // last, so that it starts with everything above made
};
