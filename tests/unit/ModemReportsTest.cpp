// What a caller-ID modem's bytes say, as the modem line takes them: one report per call, its number
// digits or one reason letter, whatever pieces the port hands the bytes out in and whatever else
// shares the line; and the answers to the line's own commands.

#include "peers/vxcomm/ModemReports.h"

#include <gtest/gtest.h>

namespace {

using vxcomm::TModemEvent;
using vxcomm::TModemReports;

// One piece of the byte stream as the port hands it out. AtMs is the time the test passes to Feed,
// and the ring-timing cases depend on it.
struct TChunk
{
    std::string Bytes;
    std::int64_t AtMs = 0;
    // When set, the test calls Reset before feeding these bytes, just as it would on a real
    // reopening.
    bool Reopened = false; // the port was opened anew before these bytes
};

struct TReportsCase
{
    const char* Name;
    std::vector<TChunk> Stream;
    // "OK", "ERROR", or "call <number>".
    std::vector<std::string> Expected;
};

// A literal's bytes, NULs included.
template <std::size_t N> std::string Bytes(const char (&Text)[N])
{
    // N - 1 drops the literal's closing NUL. The (pointer, length) constructor keeps the NULs
    // inside the text, where a plain const char* would stop at the first one.
    return std::string(Text, N - 1);
}

// A full caller block whose number, 0312345678, most cases expect in their report.
const std::string Block = "DATE = 0412\r\nTIME = 1015\r\nNMBR = 0312345678\r\n";
// 300 digits; the overlong cases expect any line built on it to be dropped whole.
const std::string Long(300, '1');

// Worked edges: "NMBR = 0312345678" is 4+1+1+1+10 = 17 bytes, so MostLineBytes - 17 spaces make a
// line of exactly MostLineBytes before CR LF, which is taken; one space more is dropped with no
// report. A 20-digit number is cut to its first 16. In ReopenedPortForgetsTheCall the half line
// "NMBR = 0398" is lost at Reset, and the same number counts as a new call. In
// SameNumberAfterTheRingsEnded the third piece comes 7001 ms after the last RING, and the number
// is reported again; in RingsGoingOnKeepTheCall RINGs 6000 ms apart keep it one call.
const TReportsCase ReportsCases[] = {
    {"NumberWithName", {{"RING\r\n\r\n" + Block + "NAME = TANAKA ICHIRO\r\n\r\nRING\r\n"}}, {"call 0312345678"}},
    {"NumberWithoutName", {{"RING\r\n\r\n" + Block + "\r\nRING\r\n"}}, {"call 0312345678"}},
    {"Withheld", {{"RING\r\nDATE = 0412\r\nTIME = 1015\r\nNMBR = P\r\n"}}, {"call P"}},
    {"OutOfArea", {{"RING\r\nNMBR = O\r\nNAME = O\r\n"}}, {"call O"}},
    {"PublicPhone", {{"RING\r\nNMBR = C\r\n"}}, {"call C"}},
    {"ServiceConflict", {{"RING\r\nNMBR = S\r\n"}}, {"call S"}},
    {"NumberBeforeTheFirstRing", {{Block + "RING\r\nRING\r\n"}}, {"call 0312345678"}},
    {"SpacingCaseAndLineEnds",
     {{"NMBR=0311111111\r\nRING\r\n  nmbr  =  0322222222  \r\nRING\nNMBR =0333333333\nRING\rNMBR= 0344444444\r"
       "RING\n\rNMBR\t=\t0355555555\n\r"}},
     {"call 0311111111", "call 0322222222", "call 0333333333", "call 0344444444", "call 0355555555"}},
    {"SeparatorsDropped",
     {{"NMBR = 03-1234-5678\r\nRING\r\nNMBR = (06) 9876.5432\r\n"}},
     {"call 0312345678", "call 0698765432"}},
    {"LongNumberCutToTheField", {{"NMBR = 01234567890123456789\r\n"}}, {"call 0123456789012345"}},
    {"NoNumberIsUnavailable", {{"RING\r\nNMBR =\r\n"}}, {"call O"}},
    {"WordIsUnavailable", {{"RING\r\nNMBR = PRIVATE\r\n"}}, {"call O"}},
    {"GarbledDigitIsUnavailable",
     {{"RING\r\nNMBR = 0312\x8f"
       "45678\r\n"}},
     {"call O"}},
    {"TwoLettersAreUnavailable", {{"RING\r\nNMBR = PO\r\n"}}, {"call O"}},
    {"BlockRepeatedOnEachRing",
     {{"RING\r\n" + Block + "RING\r\n" + Block + "NAME = X\r\nRING\r\n" + Block + "RING\r\n"}},
     {"call 0312345678"}},
    {"RepeatWithTheNumberAlone",
     {{"RING\r\n" + Block + "RING\r\nNMBR = 0312345678\r\nRING\r\nNMBR = 03-1234-5678\r\n"}},
     {"call 0312345678"}},
    {"AnotherNumberIsAnotherCall",
     {{"RING\r\n" + Block + "RING\r\nDATE = 0412\r\nTIME = 1015\r\nNMBR = 0698765432\r\n"}},
     {"call 0312345678", "call 0698765432"}},
    {"SameNumberAnotherMinute",
     {{"RING\r\n" + Block + "RING\r\nDATE = 0412\r\nTIME = 1016\r\nNMBR = 0312345678\r\n"}},
     {"call 0312345678", "call 0312345678"}},
    {"SameNumberAfterTheRingsEnded",
     {{"RING\r\n" + Block + "RING\r\n", 0}, {"RING\r\n", 3000}, {"RING\r\n" + Block, 3000 + 7001}},
     {"call 0312345678", "call 0312345678"}},
    {"RingsGoingOnKeepTheCall",
     {{"RING\r\n" + Block, 0}, {"RING\r\n", 6000}, {"RING\r\n", 12000}, {"RING\r\n" + Block, 18000}},
     {"call 0312345678"}},
    {"ReopenedPortForgetsTheCall",
     {{"RING\r\n" + Block + "NMBR = 0398"}, {"RING\r\n" + Block, 0, true}},
     {"call 0312345678", "call 0312345678"}},
    {"PiecesSplitAnywhere",
     {{"RI"},
      {"NG\r"},
      {"\nDATE = 04"},
      {"12\r\nTIME = 1015\r\nNM"},
      {"BR = 0312"},
      {"345678"},
      {"\r"},
      {"\nNAME"},
      {" = X\r\n"}},
     {"call 0312345678"}},
    {"NulsAndGarbageAround",
     {{Bytes("\0\0RING\r\n\xff\xfe\x01 ~~ =\r\nNM\0BR = 0312345678\r\n\x1b[0m\r\nRIN")}},
     {"call 0312345678"}},
    {"OverlongLineDropped", {{"NMBR = " + Long + "\r\nRING\r\nNMBR = 0698765432\r\n"}}, {"call 0698765432"}},
    {"OverlongLineAcrossPieces",
     {{"NMBR = " + Long.substr(0, 200)}, {Long.substr(200) + "\r\nNMBR = 0698765432\r\n"}},
     {"call 0698765432"}},
    {"LineOfTheMostBytesTaken",
     {{"NMBR = 0312345678" + std::string(TModemReports::MostLineBytes - 17, ' ') + "\r\n"}},
     {"call 0312345678"}},
    {"LineOfOneByteMoreDropped",
     {{"NMBR = 0312345678" + std::string(TModemReports::MostLineBytes - 16, ' ') + "\r\n"}},
     {}},
    {"AnswersBesideTheirEcho",
     {{"ATZ\r\r\nOK\r\nAT+VCID=1\r\r\nERROR\r\nATDT0312345678;\r\r\nNO DIALTONE\r\nATH\r\r\nOK\r\n"}},
     {"OK", "ERROR", "ERROR", "OK"}},
    {"CallAmongAnswers",
     {{"AT#CID=1\r\r\nOK\r\n\r\nRING\r\n" + Block + "ATDT117;\r\r\nOK\r\n"}},
     {"OK", "call 0312345678", "OK"}},
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const TReportsCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ModemReportsTest : public ::testing::TestWithParam<TReportsCase>
{
};

TEST_P(ModemReportsTest, StreamGivesItsReports)
{
    // One reader per case, so a half line or the current call carries over from chunk to chunk
    // until Reset.
    TModemReports Reports;
    std::vector<std::string> Got;
    for (const TChunk& Chunk : GetParam().Stream) {
        if (Chunk.Reopened)
            Reports.Reset();
        // The events come back in stream order, and they are mapped to the strings Expected uses.
        for (const TModemEvent& Event : Reports.Feed(Chunk.Bytes, Chunk.AtMs)) {
            switch (Event.Kind) {
            case TModemEvent::TKind::Ok:
                Got.push_back("OK");
                break;
            case TModemEvent::TKind::Error:
                Got.push_back("ERROR");
                break;
            case TModemEvent::TKind::Call:
                Got.push_back("call " + Event.Number);
                break;
            }
        }
        // Checked after every chunk: however a line is split, the reader never holds more than one
        // line's worth of bytes.
        EXPECT_LE(Reports.BufferedBytes(), TModemReports::MostLineBytes);
    }
    // The whole ordered list must match, so a missing, doubled or reordered report fails the case.
    EXPECT_EQ(Got, GetParam().Expected);
}

// Names each instance by its case; the names must stay letters, digits and underscores for gtest
// to accept them.
INSTANTIATE_TEST_SUITE_P(Streams, ModemReportsTest, ::testing::ValuesIn(ReportsCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
