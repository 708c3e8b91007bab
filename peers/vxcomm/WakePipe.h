#pragma once

// How another thread reaches a line's own thread, which sleeps in poll (or in the SIP stack's root):
// a byte written to a pipe whose read end it watches. The close asks it to end; the modem's dial asks
// it to look at its queue.

#include <fcntl.h>
#include <unistd.h>

class TWakePipe
{
public:
    TWakePipe() = default;
    ~TWakePipe() { Close(); }
    TWakePipe(const TWakePipe&) = delete;
    TWakePipe& operator=(const TWakePipe&) = delete;

    [[nodiscard]] bool Open() { return pipe2(FEnds, O_CLOEXEC | O_NONBLOCK) == 0; }
    [[nodiscard]] bool IsOpen() const { return FEnds[1] >= 0; }
    // What the line's thread watches.
    [[nodiscard]] int ReadEnd() const { return FEnds[0]; }

    void Wake() const
    {
        const char Byte = 1;
        if (FEnds[1] >= 0) [[maybe_unused]]
            const auto Written = write(FEnds[1], &Byte, 1);
    }

    // On the line's thread: the wakes so far are seen.
    void Drain() const
    {
        char Bytes[64];
        while (read(FEnds[0], Bytes, sizeof(Bytes)) > 0) {
        }
    }

    // Once the line's thread has ended.
    void Close()
    {
        for (int& End : FEnds) {
            if (End >= 0)
                close(End);
            End = -1;
        }
    }

private:
    int FEnds[2] = {-1, -1};
};
