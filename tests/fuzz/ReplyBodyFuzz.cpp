// The update check's reading of a reply body as it comes over the line, of any body in any pieces,
// under any limit and announced length: the receiver gets the body's own bytes in order, never more
// than the limit and one byte; a body announced or found longer than the limit is known as too long;
// a receiver's refusal stops the reading at once; and a body within the limit arrives whole.
//
// Input: the limit, the piece size, how many pieces the receiver takes, an announced length (a byte,
// 0xFF for none), then the body.

#include "FuzzSupport.h"
#include "main/update/UpdInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    const qint64 Limit = In.Byte();
    const qint64 PieceSize = 1 + In.Byte() % 64;
    const int Takes = In.Byte();
    const std::uint8_t Announce = In.Byte();
    const QByteArray Stream = In.Rest();

    QByteArray Delivered;
    int Taken = 0;
    TReplyBody Body(Limit, [&](const QByteArray& Piece) {
        VX_FUZZ_CHECK(!Piece.isEmpty());
        Delivered += Piece;
        return ++Taken <= Takes;
    });
    bool Fetch = true;
    if (Announce != 0xFF)
        Fetch = Body.Announced(Announce);
    VX_FUZZ_CHECK_EQ(Fetch, Announce == 0xFF || Announce <= Limit);
    // The reply hands out at most what is asked of it, as a network reply's read does.
    for (qsizetype At = 0; Fetch && Body.Reading() && At < Stream.size();) {
        const QByteArray Piece = Stream.mid(At, std::min<qint64>(Body.Room(PieceSize), 1 + At % PieceSize));
        if (Piece.isEmpty())
            break;
        At += Piece.size();
        (void)Body.Take(Piece);
    }
    VX_FUZZ_CHECK(Stream.startsWith(Delivered));
    VX_FUZZ_CHECK(Delivered.size() <= Limit + 1);
    VX_FUZZ_CHECK(!(Body.TooLong() && Body.SinkFailed()));
    if (!Fetch)
        VX_FUZZ_CHECK(Body.TooLong() && Delivered.isEmpty());
    else if (Body.SinkFailed())
        VX_FUZZ_CHECK_EQ(Taken, Takes + 1);
    else
        VX_FUZZ_CHECK_EQ(Body.TooLong(), Stream.size() > Limit);
    if (!Body.TooLong() && !Body.SinkFailed())
        VX_FUZZ_CHECK(Delivered == Stream);
    return 0;
}
