// VxComm3ip.so: a SIP extension of a fibre-line gateway, router or IP-PBX, and a simulated line of
// its own for trying the program without the equipment.

#include "Line.h"
#include "SimulatedLine.h"
#include "SipLine.h"

namespace {
std::unique_ptr<TLine> MakeSimulatedLine()
{
    return std::make_unique<TSimulatedLine>(true);
}
} // namespace

const std::int32_t LibraryVersion = 0x02000008;

const TKindEntry LibraryKinds[] = {
    {"ひかり電話ルーター", 200, 0, 0x01, 0, &MakeSipLine},
    {"ひかり電話ホームゲートウェイ", 211, 0, 0x00, 0, &MakeSipLine},
    {"ＩＰ－ＰＢＸ（子機登録）", 220, 0, 0x01, 0, &MakeSipLine},
    {"シミュレーション（ひかり回線）", 299, 0, 0x01, 0, &MakeSimulatedLine},
};
const std::int32_t LibraryKindCount = static_cast<std::int32_t>(std::size(LibraryKinds));
