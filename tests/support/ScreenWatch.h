#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <functional>

struct _XDisplay;

// What a person sees of a part of the screen, read straight from the X server of a test's own desktop
// (TXDesktop), and how long the program takes to paint there what a key asked for: the clock stops at
// the last change of the picture, once it has stayed as it is for a while.
class TScreenWatch
{
public:
    explicit TScreenWatch(const QString& Display);
    ~TScreenWatch();
    TScreenWatch(const TScreenWatch&) = delete;
    TScreenWatch& operator=(const TScreenWatch&) = delete;

    [[nodiscard]] bool Ready() const { return Connection != nullptr; }
    [[nodiscard]] QRect Screen() const;
    // The pixels of Area (cut to the screen); empty when it cannot be read.
    [[nodiscard]] QByteArray Picture(const QRect& Area) const;

    // Runs Act (the key or click) and reads Area again and again: the milliseconds from just before
    // Act to the reading that first showed the last picture, once no change came for Quiet ms; -1 when
    // the picture did not change within Limit ms. A caret that blinks more slowly than Quiet is no change
    // that counts, as long as it blinks after the paint.
    [[nodiscard]] qint64 TimeToSettled(const QRect& Area, const std::function<void()>& Act, int Quiet = 300,
                                       int Limit = 20000) const;

private:
    _XDisplay* Connection = nullptr;
};
