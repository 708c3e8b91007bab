/*
 * Two threads share this feed. Feed, running on its own thread, reads lines in blocks, checks each
 * with Take and queues the block in FReady. Next, on the run's thread, hands the lines out one by
 * one. Emptied blocks go back through FSpent so the feeding thread can reuse them. FLock guards
 * the queues and the end flags, and the destructor stops and joins the thread.
 */
#include "transfer/import/ImportLineFeed.h"

#include "transfer/import/ImportStore.h"

#include <QFile>

namespace {

// A block is handed over at this many lines or bytes, whichever comes first, and the thread waits
// while this many blocks are ready: a few megabytes ahead at most, whatever the file's lines.
constexpr size_t BlockLines = 256;
constexpr qsizetype BlockBytes = 256 * 1024;
constexpr size_t ReadyBlocks = 4;

} // namespace

TImportLineFeed::TImportLineFeed(std::unique_ptr<QFile> File, std::unique_ptr<TImportLineReader> Reader,
                                 TShape Shape)
    : FFile(std::move(File)), FReader(std::move(Reader)), FShape(std::move(Shape)), FThread([this] { Feed(); })
{
}

TImportLineFeed::~TImportLineFeed()
{
    {
        const std::lock_guard Guard(FLock);
        // FStop is set under the lock so the wait in Feed sees it, but Feed checks it only after
        // finishing a block, so destruction may wait for that block's reads.
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
}

TFedLine TImportLineFeed::Take(QByteArray Line) const
{
    TFedLine Fed{std::move(Line), ImportStored, {}, {}};
    // A line the reader cut short is refused before its fields are counted.
    if (FReader->Cut()) {
        Fed.Reason = ReasonOther;
    } else if (CountFields(Fed.Line, FShape.Encoding) != FShape.SourceCount - 1) {
        Fed.Reason = ReasonFieldCount;
    } else if (const std::optional<QStringList> Fields = LineValues(Fed.Line, FShape.SourceCount, FShape.Encoding);
               !Fields) {
        Fed.Reason = ReasonOther;
    } else {
        Fed.Values = BuildItemValues(FShape.Mapping, *Fields);
        Fed.Prepared = PrepareLine(FShape.Dest, Fed.Values);
    }
    return Fed;
}

void TImportLineFeed::Feed()
{
    bool Ended = false;
    bool Failed = false;
    std::exception_ptr Error;
    while (!Ended) {
        std::vector<TFedLine> Block;
        {
            const std::lock_guard Guard(FLock);
            if (!FSpent.empty()) {
                Block = std::move(FSpent.front());
                FSpent.pop_front();
            }
        }
        // Clearing here destroys the previous lines on this thread and keeps the vector's capacity
        // for the new block.
        Block.clear();
        Block.reserve(BlockLines);
        qsizetype Bytes = 0;
        try {
            QByteArray Line;
            while (Block.size() < BlockLines && Bytes < BlockBytes) {
                if (!FReader->ReadLine(Line)) {
                    Ended = true;
                    Failed = FFile->error() != QFileDevice::NoError;
                    break;
                }
                Bytes += Line.size();
                // std::exchange leaves Line empty for the next ReadLine.
                Block.push_back(Take(std::exchange(Line, {})));
            }
        } catch (...) {
            Ended = true;
            // The exception is passed to Next through FError and rethrown on the run's thread.
            Error = std::current_exception();
        }
        std::unique_lock Guard(FLock);
        FChanged.wait(Guard, [this] { return FStop || FReady.size() < ReadyBlocks; });
        if (FStop)
            return;
        // An empty last block is not queued, so Next finds FEnded with FReady empty.
        if (!Block.empty())
            FReady.push_back(std::move(Block));
        if (Ended) {
            FEnded = true;
            FFailed = Failed;
            FError = Error;
        }
        Guard.unlock();
        FChanged.notify_all();
    }
}

TFedLine* TImportLineFeed::Next()
{
    if (FTaken >= FTaking.size()) {
        std::unique_lock Guard(FLock);
        // The first call has no block to give back, and after the end the thread takes none, so
        // the block is freed here.
        if (!FEnded && FTaking.capacity() > 0)
            FSpent.push_back(std::move(FTaking));
        FTaking.clear();
        FChanged.wait(Guard, [this] { return !FReady.empty() || FEnded; });
        if (FReady.empty()) {
            if (FError)
                std::rethrow_exception(std::exchange(FError, nullptr));
            return nullptr;
        }
        FTaking = std::move(FReady.front());
        FReady.pop_front();
        FTaken = 0;
        Guard.unlock();
        FChanged.notify_all();
    }
    // The pointer stays valid until the next call replaces FTaking.
    return &FTaking[FTaken++];
}
