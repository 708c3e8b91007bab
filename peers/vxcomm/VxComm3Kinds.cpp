// VxComm3.so: caller-ID modems and number-display adapters on a serial or USB port, and the
// simulated adapter for trying the program without a telephone line.

#include "Line.h"
#include "ModemLine.h"
#include "SimulatedLine.h"

namespace {
std::unique_ptr<TLine> MakeSimulatedLine()
{
    return std::make_unique<TSimulatedLine>(false);
}
} // namespace

const std::int32_t LibraryVersion = 0x02000008;

// Kind 4 (an ISDN terminal adapter) is not listed: no such line can be reached from this system.
const TKindEntry LibraryKinds[] = {
    {"ナンバーディスプレイアダプター（シリアル）", 1, 0, 0x00, 0, &MakeModemLine},
    {"ナンバーディスプレイアダプター（ＵＳＢ）", 2, 0, 0x00, 1, &MakeModemLine},
    {"シミュレーション（履歴・発信対応）", 3, 50, 0x03, 1, &MakeSimulatedLine},
    {"ＴＡＰＩモデム", 5, 0, 0x01, 2, &MakeModemLine},
};
const std::int32_t LibraryKindCount = static_cast<std::int32_t>(std::size(LibraryKinds));
