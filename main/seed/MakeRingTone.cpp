// Writes the ring the program offers by default, "Ringin.wav": a telephone's warble (two tones taking
// turns sixteen times a second) in two bursts, 16-bit PCM, mono. The ring plays it once a call.
//
//   MakeRingTone <output file>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 8000;
constexpr double LowTone = 640.0;
constexpr double HighTone = 800.0;
constexpr double WarbleRate = 16.0; // tone changes a second, each tone half of it
constexpr double Amplitude = 0.5 * 32767;
constexpr double Fade = 0.01; // seconds at each end of a burst, so the bursts do not click

// Seconds of tone and of silence, in order: two rings of 0.8 s, 2 s in all.
constexpr double Cadence[][2] = {{0.8, 0.2}, {0.8, 0.2}};

void Put16(std::string& Out, std::uint16_t Value)
{
    Out += char(Value & 0xFF);
    Out += char(Value >> 8);
}

void Put32(std::string& Out, std::uint32_t Value)
{
    Put16(Out, std::uint16_t(Value & 0xFFFF));
    Put16(Out, std::uint16_t(Value >> 16));
}

std::vector<std::int16_t> Samples()
{
    std::vector<std::int16_t> Out;
    // The phase runs on across the change of tone, so the warble has no steps in it.
    double Phase = 0;
    for (const auto& [On, Off] : Cadence) {
        const int OnCount = int(On * SampleRate);
        for (int I = 0; I < OnCount; ++I) {
            const double Time = double(I) / SampleRate;
            const bool High = int(Time * WarbleRate * 2) % 2 == 1;
            Phase += 2 * std::numbers::pi * (High ? HighTone : LowTone) / SampleRate;
            const double Edge = std::min({1.0, Time / Fade, (On - Time) / Fade});
            Out.push_back(std::int16_t(std::lround(Amplitude * Edge * std::sin(Phase))));
        }
        Out.insert(Out.end(), std::size_t(Off * SampleRate), 0);
    }
    return Out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeRingTone <output file>\n");
        return 2;
    }
    const std::vector<std::int16_t> Wave = Samples();
    const auto DataSize = std::uint32_t(Wave.size() * sizeof(std::int16_t));
    std::string Out = "RIFF";
    Put32(Out, 36 + DataSize);
    Out += "WAVEfmt ";
    Put32(Out, 16);
    Put16(Out, 1); // PCM
    Put16(Out, 1); // mono
    Put32(Out, SampleRate);
    Put32(Out, SampleRate * 2);
    Put16(Out, 2);
    Put16(Out, 16);
    Out += "data";
    Put32(Out, DataSize);
    for (const std::int16_t Sample : Wave)
        Put16(Out, std::uint16_t(Sample));

    std::ofstream File(argv[1], std::ios::binary | std::ios::trunc);
    File.write(Out.data(), std::streamsize(Out.size()));
    File.close();
    if (!File) {
        std::fprintf(stderr, "MakeRingTone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
