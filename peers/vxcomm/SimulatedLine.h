#pragma once

// The simulated adapter: a "line" that is a control socket in the settings folder (ControlSocket.h),
// on which vxcall and the tests ring, report faults and load the adapter's stored history. It keeps
// what was dialled and the stored history for as long as the library is loaded.

#include "Line.h"

#include <memory>

class TSimulatedLine : public TLine
{
public:
    // IP: the socket of the IP-PBX library (vxcommip.sock) rather than the other's (vxcomm.sock).
    explicit TSimulatedLine(bool IP);
    ~TSimulatedLine() override;

    [[nodiscard]] std::int32_t Open(const TLineRequest& Request) override;
    void Close() override;
    void Dial(std::int32_t Line, const std::string& Number) override;
    [[nodiscard]] std::int32_t CopyHistory(std::int32_t Kind, std::int32_t* Count,
                                           TDeviceHistoryEntry* Buffer) override;

private:
    struct TState;
    std::unique_ptr<TState> F;
};
