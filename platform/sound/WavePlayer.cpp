#include "platform/sound/WavePlayer.h"

#include <QtEndian>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr quint16 WaveFormatPcm = 1;
constexpr quint16 WaveFormatFloat = 3;
constexpr quint16 WaveFormatExtensible = 0xFFFE;

quint32 Le32(const QByteArray& Bytes, qsizetype Offset)
{
    return qFromLittleEndian<quint32>(Bytes.constData() + Offset);
}

quint16 Le16(const QByteArray& Bytes, qsizetype Offset)
{
    return qFromLittleEndian<quint16>(Bytes.constData() + Offset);
}

snd_pcm_format_t AlsaFormat(const TWaveFormat& Format)
{
    if (Format.Float)
        return SND_PCM_FORMAT_FLOAT_LE;
    switch (Format.BitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S32_LE;
    }
}

// ALSA reports a missing device on stderr by itself; a machine without sound is no error here.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

using TClock = std::chrono::steady_clock;

// How long a sound waits on its own thread for the one before it to let the device go. The ring belongs
// to the moment of the call: one that cannot start by then is dropped, not played late.
constexpr auto HandOverWait = std::chrono::milliseconds(500);
// How long the device may take no samples before the sound is given up.
constexpr auto StallLimit = std::chrono::milliseconds(1000);
// The longest a playing thread goes without looking at its stop request.
constexpr int PollMs = 50;
// What the device buffers ahead: short enough that a stop is heard at once.
constexpr auto Latency = std::chrono::milliseconds(200);

// The sound device as the playing threads share it. Each thread keeps it alive by its own reference, so
// nothing here is ever destroyed under a thread that the sound library still holds; the threads are
// detached, and no caller, not even the program's end, waits for one.
struct TDevice
{
    std::mutex Mutex;
    std::condition_variable Released;
    bool Held = false;                        // a thread is inside the sound library
    std::shared_ptr<std::atomic_bool> Newest; // the stop request of the sound started last
};

std::shared_ptr<TDevice> Device()
{
    static const std::shared_ptr<TDevice> Shared = std::make_shared<TDevice>();
    return Shared;
}

// Lets the device go however the play ends, so that the next sound need not wait out its hand-over.
class TDeviceHold
{
public:
    explicit TDeviceHold(TDevice& Device) : FDevice(Device) {}
    ~TDeviceHold()
    {
        std::lock_guard Lock(FDevice.Mutex);
        FDevice.Held = false;
        FDevice.Released.notify_all();
    }
    TDeviceHold(const TDeviceHold&) = delete;
    TDeviceHold& operator=(const TDeviceHold&) = delete;

private:
    TDevice& FDevice;
};

// Plays the samples on an opened device without blocking in it where the library lets us: a device that
// takes nothing for StallLimit, or a stop request, ends the sound.
void PlayOn(snd_pcm_t* Pcm, const QByteArray& Wave, const TWaveFormat& Format, const std::atomic_bool& Stop)
{
    const qsizetype FrameBytes = qsizetype(Format.Channels) * (Format.BitsPerSample / 8);
    const char* Data = Wave.constData() + Format.DataOffset;
    snd_pcm_uframes_t Left = Format.DataSize / FrameBytes;
    // Small pieces, so that a stop request is heard within a few milliseconds.
    constexpr snd_pcm_uframes_t Piece = 1024;
    TClock::time_point LastTaken = TClock::now();
    while (Left > 0 && !Stop.load()) {
        snd_pcm_sframes_t Written = snd_pcm_writei(Pcm, Data, std::min(Left, Piece));
        if (Written == -EAGAIN) {
            if (TClock::now() - LastTaken > StallLimit)
                return;
            (void)snd_pcm_wait(Pcm, PollMs);
            continue;
        }
        if (Written < 0)
            Written = snd_pcm_recover(Pcm, int(Written), 1);
        if (Written < 0)
            return;
        if (Written > 0)
            LastTaken = TClock::now();
        Data += Written * FrameBytes;
        Left -= snd_pcm_uframes_t(Written);
    }
    if (Stop.load())
        return;
    // A sound shorter than the device's buffer has not started yet.
    if (snd_pcm_state(Pcm) == SND_PCM_STATE_PREPARED)
        (void)snd_pcm_start(Pcm);
    // The tail still in the buffer, waited for in steps rather than by a drain that a stalled device never
    // ends.
    const TClock::time_point GiveUp = TClock::now() + Latency + StallLimit;
    snd_pcm_sframes_t Delay = 0;
    while (!Stop.load() && TClock::now() < GiveUp && snd_pcm_delay(Pcm, &Delay) == 0 && Delay > 0)
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::clamp<qint64>(Delay * 1000 / Format.SampleRate, 1, PollMs)));
}

void Play(std::shared_ptr<TDevice> Shared, std::shared_ptr<std::atomic_bool> Stop, QByteArray Wave, TWaveFormat Format)
{
    {
        std::unique_lock Lock(Shared->Mutex);
        if (!Shared->Released.wait_for(Lock, HandOverWait, [&] { return !Shared->Held || Stop->load(); }) ||
            Stop->load())
            return;
        Shared->Held = true;
    }
    TDeviceHold Hold(*Shared);
    snd_pcm_t* Pcm = nullptr;
    // Not blocking: a card that another program holds answers "busy" at once. A plugin may still block
    // (a sound server that does not answer); then only this thread waits, and the device stays held, so
    // later sounds are dropped after their hand-over wait until it answers again.
    if (snd_pcm_open(&Pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return;
    if (snd_pcm_set_params(Pcm, AlsaFormat(Format), SND_PCM_ACCESS_RW_INTERLEAVED, Format.Channels, Format.SampleRate,
                           1, std::chrono::microseconds(Latency).count()) == 0)
        PlayOn(Pcm, Wave, Format, *Stop);
    (void)snd_pcm_drop(Pcm);
    snd_pcm_close(Pcm);
}

} // namespace

bool ParseWave(const QByteArray& Wave, TWaveFormat& Format)
{
    if (Wave.size() < 12 || !Wave.startsWith("RIFF") || Wave.mid(8, 4) != "WAVE")
        return false;
    bool HaveFormat = false;
    qsizetype Pos = 12;
    while (Pos + 8 <= Wave.size()) {
        const QByteArray Id = Wave.mid(Pos, 4);
        const qsizetype Size = Le32(Wave, Pos + 4);
        const qsizetype Body = Pos + 8;
        if (Id == "fmt ") {
            if (Size < 16 || Body + 16 > Wave.size())
                return false;
            quint16 Tag = Le16(Wave, Body);
            if (Tag == WaveFormatExtensible && Size >= 40 && Body + 26 <= Wave.size())
                Tag = Le16(Wave, Body + 24); // the sub-format's first two bytes
            Format.Channels = Le16(Wave, Body + 2);
            Format.SampleRate = int(Le32(Wave, Body + 4));
            Format.BitsPerSample = Le16(Wave, Body + 14);
            Format.Float = Tag == WaveFormatFloat;
            const bool PcmBits = Format.BitsPerSample == 8 || Format.BitsPerSample == 16 ||
                                 Format.BitsPerSample == 24 || Format.BitsPerSample == 32;
            if (!(Tag == WaveFormatPcm && PcmBits) && !(Format.Float && Format.BitsPerSample == 32))
                return false;
            if (Format.Channels < 1 || Format.Channels > 8 || Format.SampleRate <= 0)
                return false;
            HaveFormat = true;
        } else if (Id == "data") {
            if (!HaveFormat)
                return false;
            Format.DataOffset = Body;
            // A writer that died before fixing the size leaves it too large: play what is there.
            Format.DataSize = std::min(Size, Wave.size() - Body);
            return Format.DataSize > 0;
        }
        Pos = Body + Size + (Size & 1);
    }
    return false;
}

bool PlayWaveAsync(const QByteArray& Wave)
{
    TWaveFormat Format;
    if (!ParseWave(Wave, Format))
        return false;
    static std::once_flag Quiet;
    std::call_once(Quiet, [] { snd_lib_error_set_handler(SilentAlsaErrors); });
    const std::shared_ptr<TDevice> Shared = Device();
    auto Stop = std::make_shared<std::atomic_bool>(false);
    {
        std::lock_guard Lock(Shared->Mutex);
        if (Shared->Newest)
            Shared->Newest->store(true);
        Shared->Newest = Stop;
        // A sound still waiting for its hand-over gives way to this one.
        Shared->Released.notify_all();
    }
    try {
        std::thread(Play, Shared, Stop, Wave, Format).detach();
    } catch (const std::system_error&) {
        // No thread to play on: the sound is silent, as without a device.
    }
    return true;
}

void StopWave()
{
    const std::shared_ptr<TDevice> Shared = Device();
    std::lock_guard Lock(Shared->Mutex);
    if (Shared->Newest)
        Shared->Newest->store(true);
    Shared->Newest.reset();
    Shared->Released.notify_all();
}
