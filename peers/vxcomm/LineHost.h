#pragma once

// The program's side of a line, as the line's thread sees it: the window it was given at the open.
// Each notification is a sent message, so the record and its text may live on this thread's stack.

#include "VxCommApi.h"

#include <cstdint>
#include <iconv.h>
#include <mutex>
#include <string>

namespace vxcomm {

// Error codes of the notifications: 1 is the adapter's own note, which the program never shows (the
// line came back); 2 a fault the user must hear of.
inline constexpr std::int32_t NoteCode = 1;
inline constexpr std::int32_t FaultCode = 2;

inline std::string Utf8ToCp932(const std::string& Text)
{
    iconv_t Converter = iconv_open("CP932", "UTF-8");
    if (Converter == reinterpret_cast<iconv_t>(-1))
        return Text;
    std::string Out(Text.size() * 2 + 4, '\0');
    char* In = const_cast<char*>(Text.data());
    size_t InLeft = Text.size();
    char* OutPtr = Out.data();
    size_t OutLeft = Out.size();
    iconv(Converter, &In, &InLeft, &OutPtr, &OutLeft);
    iconv_close(Converter);
    Out.resize(Out.size() - OutLeft);
    return Out;
}

class TLineHost
{
public:
    explicit TLineHost(TWindowHandle* Window = nullptr) : FWindow(Window) {}

    // Set once at the open, before the line's thread starts.
    void Attach(TWindowHandle* Window)
    {
        std::lock_guard Guard(FLock);
        FWindow = Window;
        FToldFault.clear();
    }

    // Bytes as they go to the program (CP932). The program answers 0 once the call is on its disk.
    std::intptr_t Send(std::uint32_t Msg, std::int32_t Code, const std::string& Bytes) const
    {
        if (FWindow == nullptr || FWindow->Send == nullptr)
            return -1;
        const TDeviceNotify Record{Code, static_cast<std::int32_t>(Bytes.size()), Bytes.c_str()};
        return FWindow->Send(FWindow->Context, Msg, 0, reinterpret_cast<std::intptr_t>(&Record));
    }

    // A caller's number: digits, or one reason letter.
    std::intptr_t Call(const std::string& Number) const { return Send(VxCommMsgCall, 0, Number); }

    // A fault of the line, told once until the line is back (Utf8Text is the Japanese text); a fault
    // of another kind meanwhile (the equipment answers again, but refuses the password) is told too.
    void Fault(const std::string& Utf8Text)
    {
        {
            std::lock_guard Guard(FLock);
            if (FToldFault == Utf8Text)
                return;
            FToldFault = Utf8Text;
        }
        Send(VxCommMsgError, FaultCode, Utf8ToCp932(Utf8Text));
    }

    // The line works again after a fault: a note the program keeps to itself.
    void Back(const std::string& Utf8Text)
    {
        {
            std::lock_guard Guard(FLock);
            if (FToldFault.empty())
                return;
            FToldFault.clear();
        }
        Send(VxCommMsgError, NoteCode, Utf8ToCp932(Utf8Text));
    }

    [[nodiscard]] bool FaultTold() const
    {
        std::lock_guard Guard(FLock);
        return !FToldFault.empty();
    }

private:
    TWindowHandle* FWindow;
    mutable std::mutex FLock;
    std::string FToldFault;
};

} // namespace vxcomm
