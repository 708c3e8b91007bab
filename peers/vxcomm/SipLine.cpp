// The SIP line: this PC as an extension ("子機") of the office's fibre-line gateway, router or IP-PBX.
// It registers with the equipment, lets every call to the office's number ring here too, reports the
// caller and never answers: the office's telephones take the call.
//
// sofia-sip's user agent runs on the line's own thread, in an su_root of its own: the program is a
// Qt program, and a device library must not assume whose loop its host runs. Every notification is
// sent from that thread (LineHost.h); Close wakes it through a pipe the root watches and joins it.

#include "SipLine.h"

#include "LibrarySettings.h"
#include "SipCaller.h"
#include "WakePipe.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sofia-sip/msg_addr.h>
#include <sofia-sip/msg_header.h>
#include <sofia-sip/nta_tag.h>
#include <sofia-sip/nua.h>
#include <sofia-sip/nua_tag.h>
#include <sofia-sip/sip_extra.h>
#include <sofia-sip/sip_header.h>
#include <sofia-sip/sip_status.h>
#include <sofia-sip/su.h>
#include <sofia-sip/su_log.h>
#include <sofia-sip/su_uniqueid.h>
#include <sofia-sip/su_wait.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

// The registration is renewed this often. Equipment that restarts forgets its extensions; renewing
// at this pace brings this one back within a few seconds of its return, even after a restart too
// short for any request to have failed, and each renewal tells whether the equipment still answers.
constexpr su_duration_t RenewEvery = 5000;
constexpr char const* RegistrationExpires = "120";
// A request the equipment does not answer counts as failed after this long (SIP's own 32 s would
// leave the user unaware of an equipment switched off for half a minute).
constexpr unsigned RequestTimeout = 4000;
// After a refusal (a wrong password) the equipment is asked again only this many renewals later, so
// as not to flood its log; it may have been set up meanwhile.
constexpr int RenewalsAfterRefusal = 6;
// How long the close waits for the equipment to take the extension off; the program waits with it.
constexpr su_duration_t UnregisterWait = 900;
constexpr su_duration_t ShutdownWait = 2000;
// Call-IDs kept to tell a retransmitted or forked copy of an INVITE from a new call.
constexpr std::size_t RememberedCalls = 256;

struct TSipSettings
{
    std::string HostText;
    vxcomm::TSipHost Host;
    std::string Telno;
    std::string AorUser;
    std::string Password;
    bool WithUser = false;
};

const std::string NoSettingsText =
    "ひかり回線対応機器の設定がありません  \r\n環境設定の「詳細設定」で機器のIPアドレスと番号を設定してください  ";

std::string BadHostText(const std::string& Host)
{
    return "詳細設定のIPアドレス「" + Host + "」は使えません  \r\n" +
           "環境設定の「詳細設定」で機器のIPアドレスを設定し直してください  ";
}

std::string NoAnswerText(const std::string& Host)
{
    return "ひかり回線対応機器（" + Host + "）に接続できません  \r\n" +
           "機器の電源とLANの接続、詳細設定のIPアドレスを確かめてください  \r\n" +
           "機器が応答すると自動的に登録します  ";
}

std::string WrongPasswordText(const std::string& Host, const std::string& User)
{
    return "ひかり回線対応機器（" + Host + "）が子機登録を受け付けません  \r\n" + "名前「" + User +
           "」またはパスワードが違います  \r\n環境設定の「詳細設定」で確かめてください  ";
}

std::string RefusedText(const std::string& Host, const std::string& User, int Status, const char* Phrase)
{
    return "ひかり回線対応機器（" + Host + "）が「" + User + "」の子機登録を受け付けません（" + std::to_string(Status) +
           " " + (Phrase != nullptr ? Phrase : "") + "）  \r\n" +
           "機器の子機登録と、環境設定の「詳細設定」を確かめてください  ";
}

std::string RegisteredText(const std::string& Host)
{
    return "ひかり回線対応機器（" + Host + "）に登録しました";
}

// A user part as it may stand in a SIP URI: anything but letters, digits and the few marks the user
// part allows is escaped, so that a name with a blank or an "@" still makes a URI.
std::string EscapedUser(const std::string& User)
{
    static const std::string Allowed = "-_.!~*'()&=+$,?/";
    std::string Out;
    char Escape[4];
    for (const unsigned char C : User) {
        if (std::isalnum(C) || Allowed.find(char(C)) != std::string::npos) {
            Out += char(C);
        } else {
            std::snprintf(Escape, sizeof(Escape), "%%%02X", C);
            Out += Escape;
        }
    }
    return Out;
}

// The address of this PC that the system routes to Address: a UDP socket connected there (which
// sends nothing) says which of its addresses it took. Empty when there is no route.
std::string LocalAddressTowards(const vxcomm::TSipHost& Host)
{
    const int Probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Probe < 0)
        return {};
    sockaddr_in Remote{};
    Remote.sin_family = AF_INET;
    Remote.sin_port = htons(Host.Port);
    sockaddr_in Local{};
    socklen_t Length = sizeof(Local);
    char Text[INET_ADDRSTRLEN] = {};
    const bool Routed = inet_pton(AF_INET, Host.Address.c_str(), &Remote.sin_addr) == 1 &&
                        connect(Probe, reinterpret_cast<sockaddr*>(&Remote), sizeof(Remote)) == 0 &&
                        getsockname(Probe, reinterpret_cast<sockaddr*>(&Local), &Length) == 0 &&
                        inet_ntop(AF_INET, &Local.sin_addr, Text, sizeof(Text)) != nullptr;
    close(Probe);
    return Routed ? std::string(Text) : std::string();
}

// One header's value as it came (every value of a header that lists several, joined by commas).
std::string HeaderValue(const void* Header)
{
    std::string Out;
    char Buffer[1024];
    for (auto* Each = static_cast<const msg_header_t*>(Header); Each != nullptr; Each = Each->sh_next) {
        const issize_t Length = msg_header_field_e(Buffer, sizeof(Buffer), Each, 0);
        if (Length <= 0 || std::size_t(Length) >= sizeof(Buffer))
            continue;
        Out += (Out.empty() ? "" : ", ") + std::string(Buffer, std::size_t(Length));
    }
    return Out;
}

std::once_flag ExtendedHeaders;

// sofia-sip (1.12.11) deletes the thread key of its random numbers when it is unloaded, whether or not
// it ever made one: unused, it deletes key 0, which belongs to whoever made a key first (GLib, under
// the program's Qt), and that one aborts at its next use. A random number drawn as this library loads
// makes the key sofia-sip's own, so the program may load the library to list its kinds and unload it.
[[maybe_unused]] const int SofiaKeyMade = su_randint(0, 1);

class TSipLine final : public TLine
{
public:
    ~TSipLine() override { Close(); }

    std::int32_t Open(const TLineRequest& Request) override;
    void Close() override;
    // Dialling stays with the office's telephones: the extension only listens, and this library
    // never places a call (VxCommDial is accepted and does nothing).
    void Dial(std::int32_t, const std::string&) override {}

private:
    // Everything below runs on the line's thread.
    void Run();
    bool StartStack();
    void Renew();
    void RegisterAnswered(int Status, const char* Phrase, const sip_t* Sip);
    void Authenticate(const sip_t* Sip);
    void CallOffered(nua_handle_t* Handle, const sip_t* Sip);
    [[nodiscard]] bool FromEquipment() const;
    [[nodiscard]] bool AddressedHere(const sip_t* Sip) const;
    [[nodiscard]] bool FirstCopy(const sip_t* Sip);
    void BeginClose();
    void FinishClose();
    void Shutdown();
    void Fault(const std::string& Text);
    void Event(nua_event_t Event, int Status, const char* Phrase, nua_handle_t* Handle, const sip_t* Sip,
               tagi_t Tags[]);

    // The root's callbacks: its magic is the line.
    static int WakeFired(su_root_magic_t* Magic, su_wait_t*, su_wakeup_arg_t*)
    {
        static_cast<TSipLine*>(Magic)->BeginClose();
        return 0;
    }
    static void RenewTimerFired(su_root_magic_t* Magic, su_timer_t*, su_timer_arg_t*)
    {
        static_cast<TSipLine*>(Magic)->Renew();
    }
    static void CloseTimerFired(su_root_magic_t* Magic, su_timer_t*, su_timer_arg_t*)
    {
        static_cast<TSipLine*>(Magic)->FinishClose();
    }
    static void BreakTimerFired(su_root_magic_t* Magic, su_timer_t*, su_timer_arg_t*)
    {
        su_root_break(static_cast<TSipLine*>(Magic)->FRoot);
    }
    static void EventThunk(nua_event_t Event, int Status, char const* Phrase, nua_t*, nua_magic_t* Magic,
                           nua_handle_t* Handle, nua_hmagic_t*, sip_t const* Sip, tagi_t Tags[])
    {
        static_cast<TSipLine*>(Magic)->Event(Event, Status, Phrase, Handle, Sip, Tags);
    }

    vxcomm::TLineHost FHost;
    TSipSettings FSettings;
    std::mutex FOpenLock;
    std::thread FThread;
    TWakePipe FWake;

    su_root_t* FRoot = nullptr;
    nua_t* FNua = nullptr;
    su_timer_t* FRenewTimer = nullptr;
    su_timer_t* FCloseTimer = nullptr;
    std::string FBoundAddress;
    nua_handle_t* FRegistration = nullptr;
    std::set<nua_handle_t*> FCalls;
    bool FRegistered = false;
    bool FRenewing = false;
    bool FAuthenticated = false;
    int FRenewalsToSkip = 0;
    bool FRestarting = false;
    bool FClosing = false;
    bool FShuttingDown = false;
    bool FShutDown = false;
    std::deque<std::string> FCallOrder;
    std::unordered_set<std::string> FCallIds;
};

std::int32_t TSipLine::Open(const TLineRequest& Request)
{
    std::lock_guard Guard(FOpenLock);
    if (FThread.joinable())
        return ResultPortBusy;
    if (Request.Window == nullptr || Request.Window->Send == nullptr)
        return ResultLineFault;
    FHost.Attach(Request.Window);

    // Without its settings the line cannot work, but the program stays usable: the user is told where
    // to set them, and the line opens again once they are.
    vxcomm::TLibrarySettings Ini;
    const std::string Folder = vxcomm::IPPBXFolder();
    if (Folder.empty() || !Ini.Load(Folder + "VxComm3ip.ini") || Ini.Read("IPPBX", "Host").empty()) {
        FHost.Fault(NoSettingsText);
        return ResultOpen;
    }
    FSettings.HostText = Ini.Read("IPPBX", "Host");
    const auto Host = vxcomm::ParseSipHost(FSettings.HostText);
    if (!Host) {
        FHost.Fault(BadHostText(FSettings.HostText));
        return ResultOpen;
    }
    FSettings.Host = *Host;
    FSettings.Telno = Ini.Read("IPPBX", "Telno");
    // The router and the home gateway take the extension by its number alone; an IP-PBX by the name
    // and password it was registered under.
    FSettings.WithUser = Request.Kind != 200 && Request.Kind != 211;
    FSettings.AorUser = FSettings.WithUser ? Ini.Read("IPPBX", "User") : Ini.Read("SIP", "From");
    FSettings.Password = Ini.Read("IPPBX", "Password");
    if (FSettings.AorUser.empty()) {
        FHost.Fault(NoSettingsText);
        return ResultOpen;
    }
    if (!FWake.Open())
        return ResultLineFault;
    FThread = std::thread([this] { Run(); });
    return ResultOpen;
}

void TSipLine::Close()
{
    std::lock_guard Guard(FOpenLock);
    if (!FThread.joinable())
        return;
    FWake.Wake();
    FThread.join();
    FWake.Close();
}

// sofia-sip writes its diagnostics to the host's standard error: a note for every request the
// equipment did not answer, every few seconds while it is off. Whoever asks for them by sofia-sip's
// own debug variables still gets them.
bool SofiaDiagnosticsAsked()
{
    for (const char* Name : {"SOFIA_DEBUG", "SU_DEBUG", "NUA_DEBUG", "NTA_DEBUG", "TPORT_DEBUG"})
        if (std::getenv(Name) != nullptr)
            return true;
    return false;
}

void TSipLine::Run()
{
    su_init();
    const bool Quiet = !SofiaDiagnosticsAsked();
    if (Quiet)
        su_log_redirect(
            su_log_default, [](void*, char const*, va_list) {}, nullptr);
    // P-Asserted-Identity is one of sofia-sip's extra headers: parsed only once they are known.
    std::call_once(ExtendedHeaders, [] { sip_update_default_mclass(sip_extend_mclass(nullptr)); });
    FRoot = su_root_create(this);
    if (FRoot == nullptr) {
        if (Quiet)
            su_log_redirect(su_log_default, nullptr, nullptr);
        su_deinit();
        return;
    }
    // Everything in this thread: the user agent's stack runs in the same root as its events.
    su_root_threading(FRoot, 0);
    su_wait_t Wake[1];
    su_wait_create(Wake, FWake.ReadEnd(), SU_WAIT_IN);
    const int WakeIndex = su_root_register(FRoot, Wake, &TSipLine::WakeFired, nullptr, 0);
    FRenewTimer = su_timer_create(su_root_task(FRoot), RenewEvery);
    FCloseTimer = su_timer_create(su_root_task(FRoot), UnregisterWait);
    su_timer_set_for_ever(FRenewTimer, &TSipLine::RenewTimerFired, nullptr);
    Renew();
    su_root_run(FRoot);

    // A stack whose shutdown did not end in time is left as it is rather than freed under itself.
    if (FNua != nullptr && FShutDown)
        nua_destroy(FNua);
    FNua = nullptr;
    su_timer_destroy(FRenewTimer);
    su_timer_destroy(FCloseTimer);
    if (WakeIndex > 0)
        su_root_deregister(FRoot, WakeIndex);
    su_root_destroy(FRoot);
    FRoot = nullptr;
    // The logger lives in this library, which the program may unload.
    if (Quiet)
        su_log_redirect(su_log_default, nullptr, nullptr);
    su_deinit();
}

bool TSipLine::StartStack()
{
    const std::string Local = LocalAddressTowards(FSettings.Host);
    if (Local.empty()) {
        Fault(NoAnswerText(FSettings.HostText));
        return false;
    }
    // On the address that reaches the equipment, any free port: the registration tells the
    // equipment where this extension listens, and a telephone program of the user's own may hold 5060.
    const std::string Bind = "sip:" + Local + ":*;transport=udp";
    FNua = nua_create(FRoot, &TSipLine::EventThunk, this, NUTAG_URL(Bind.c_str()),
                      NUTAG_M_USERNAME(EscapedUser(FSettings.AorUser).c_str()),
                      // Its outbound logic would otherwise probe port 5060 with OPTIONS of its own.
                      NUTAG_OUTBOUND("no-validate no-options-keepalive"), NTATAG_SIP_T1X64(RequestTimeout),
                      SIPTAG_USER_AGENT_STR("VxComm3ip"), TAG_END());
    if (FNua == nullptr) {
        Fault(NoAnswerText(FSettings.HostText));
        return false;
    }
    FBoundAddress = Local;
    return true;
}

void TSipLine::Renew()
{
    if (FClosing)
        return;
    if (FRestarting) {
        if (!FShutDown)
            return;
        nua_destroy(FNua);
        FNua = nullptr;
        FRestarting = FShuttingDown = FShutDown = false;
    }
    if (FNua == nullptr && !StartStack())
        return;
    if (FRenewing)
        return;
    if (!FRegistered && FRenewalsToSkip > 0) {
        --FRenewalsToSkip;
        return;
    }
    // The PC may have another address by now (a new lease, another network): the stack moves there.
    if (!FRegistered && LocalAddressTowards(FSettings.Host) != FBoundAddress) {
        Shutdown();
        FRestarting = true;
        return;
    }
    const std::string Aor = "sip:" + EscapedUser(FSettings.AorUser) + "@" + FSettings.Host.Address;
    const std::string Registrar = "sip:" + FSettings.Host.Address + ":" + std::to_string(FSettings.Host.Port);
    if (FRegistration == nullptr)
        FRegistration = nua_handle(FNua, nullptr, SIPTAG_TO_STR(Aor.c_str()), SIPTAG_FROM_STR(Aor.c_str()), TAG_END());
    FRenewing = true;
    FAuthenticated = false;
    nua_register(FRegistration, NUTAG_REGISTRAR(Registrar.c_str()), SIPTAG_EXPIRES_STR(RegistrationExpires), TAG_END());
}

void TSipLine::Authenticate(const sip_t* Sip)
{
    const msg_auth_t* Challenge =
        Sip->sip_www_authenticate != nullptr ? Sip->sip_www_authenticate : Sip->sip_proxy_authenticate;
    const char* Realm = Challenge != nullptr ? msg_params_find(Challenge->au_params, "realm=") : nullptr;
    // "scheme:\"realm\":user:password"; the realm keeps its quotes, the password may hold a colon.
    const std::string Credentials = std::string(Challenge != nullptr ? Challenge->au_scheme : "Digest") + ":" +
                                    (Realm != nullptr ? Realm : "\"\"") + ":" + FSettings.AorUser + ":" +
                                    FSettings.Password;
    FAuthenticated = true;
    nua_authenticate(FRegistration, NUTAG_AUTH(Credentials.c_str()), TAG_END());
}

void TSipLine::RegisterAnswered(int Status, const char* Phrase, const sip_t* Sip)
{
    if (Status < 200)
        return;
    if (Status < 300) {
        FRenewing = false;
        FRegistered = true;
        FHost.Back(RegisteredText(FSettings.HostText));
        return;
    }
    const bool Challenged = Status == 401 || Status == 407;
    if (Challenged && Sip != nullptr && FSettings.WithUser && !FAuthenticated) {
        Authenticate(Sip);
        return;
    }
    FRenewing = false;
    FRegistered = false;
    // A fresh registration next time: no stale challenge or half-torn usage carries over.
    nua_handle_destroy(FRegistration);
    FRegistration = nullptr;
    if (Status == 408 || Status >= 500) {
        Fault(NoAnswerText(FSettings.HostText));
        return;
    }
    FRenewalsToSkip = RenewalsAfterRefusal;
    if (FSettings.WithUser && (Challenged || Status == 403))
        Fault(WrongPasswordText(FSettings.HostText, FSettings.AorUser));
    else
        Fault(RefusedText(FSettings.HostText, FSettings.AorUser, Status, Phrase));
}

bool TSipLine::FromEquipment() const
{
    // A PC on the office network can be rung by anybody who finds its port; only the equipment's
    // calls are the office line's.
    msg_t* Request = nua_current_request(FNua);
    const su_addrinfo_t* Source = Request != nullptr ? msg_addrinfo(Request) : nullptr;
    if (Source == nullptr || Source->ai_addr == nullptr || Source->ai_family != AF_INET)
        return false;
    char Text[INET_ADDRSTRLEN] = {};
    const auto* Address = reinterpret_cast<const sockaddr_in*>(Source->ai_addr);
    return inet_ntop(AF_INET, &Address->sin_addr, Text, sizeof(Text)) != nullptr && FSettings.Host.Address == Text;
}

bool TSipLine::AddressedHere(const sip_t* Sip) const
{
    // The equipment forks each call to its extensions with the dialled number in To: the office line's
    // own number, or this extension's when someone calls it directly.
    const std::string Dialled = vxcomm::SipUserPart(HeaderValue(Sip->sip_to));
    if (Dialled.empty())
        return false;
    if (Dialled == FSettings.AorUser)
        return true;
    const std::string Number = vxcomm::NationalNumber(Dialled);
    return !Number.empty() && Number == vxcomm::NationalNumber(FSettings.Telno);
}

bool TSipLine::FirstCopy(const sip_t* Sip)
{
    if (Sip->sip_call_id == nullptr || Sip->sip_call_id->i_id == nullptr)
        return true;
    const std::string CallId = Sip->sip_call_id->i_id;
    if (!FCallIds.insert(CallId).second)
        return false;
    FCallOrder.push_back(CallId);
    if (FCallOrder.size() > RememberedCalls) {
        FCallIds.erase(FCallOrder.front());
        FCallOrder.pop_front();
    }
    return true;
}

void TSipLine::CallOffered(nua_handle_t* Handle, const sip_t* Sip)
{
    FCalls.insert(Handle);
    if (FClosing || Sip == nullptr || !FromEquipment()) {
        nua_respond(Handle, SIP_403_FORBIDDEN, TAG_END());
        return;
    }
    // Ringing, and never more: the office's telephones answer, and the equipment cancels this branch.
    nua_respond(Handle, SIP_180_RINGING, TAG_END());
    // The equipment resends an INVITE it thinks lost and may fork one call to this PC more than once;
    // each call is one line in the history.
    if (!AddressedHere(Sip) || !FirstCopy(Sip))
        return;
    // Told now, while it rings: the call is the office's whether it is answered here, elsewhere or
    // not at all.
    const std::string Privacy = Sip->sip_privacy != nullptr ? HeaderValue(Sip->sip_privacy) : std::string();
    FHost.Call(vxcomm::SipCallerNumber(HeaderValue(sip_p_asserted_identity(Sip)), HeaderValue(Sip->sip_from), Privacy));
}

void TSipLine::Fault(const std::string& Text)
{
    // Whatever fails while the line closes is nobody's concern any more.
    if (!FClosing)
        FHost.Fault(Text);
}

void TSipLine::Shutdown()
{
    if (FShuttingDown)
        return;
    FShuttingDown = true;
    for (nua_handle_t* Call : FCalls)
        nua_handle_destroy(Call);
    FCalls.clear();
    if (FRegistration != nullptr)
        nua_handle_destroy(FRegistration);
    FRegistration = nullptr;
    FRegistered = FRenewing = false;
    nua_shutdown(FNua);
}

void TSipLine::BeginClose()
{
    FWake.Drain();
    if (FClosing)
        return;
    FClosing = true;
    su_timer_reset(FRenewTimer);
    if (FNua == nullptr) {
        su_root_break(FRoot);
        return;
    }
    // The equipment takes the extension off at once rather than ringing it until the registration
    // runs out; an equipment that does not answer in time is not waited for.
    if (FRegistered && !FShuttingDown) {
        nua_unregister(FRegistration, TAG_END());
        su_timer_set_interval(FCloseTimer, &TSipLine::CloseTimerFired, nullptr, UnregisterWait);
    } else {
        FinishClose();
    }
}

void TSipLine::FinishClose()
{
    su_timer_reset(FCloseTimer);
    Shutdown();
    if (FShutDown) {
        su_root_break(FRoot);
        return;
    }
    // The stack's shutdown normally ends at once; the wait for it is bounded all the same.
    su_timer_set_interval(FCloseTimer, &TSipLine::BreakTimerFired, nullptr, ShutdownWait);
}

void TSipLine::Event(nua_event_t Event, int Status, const char* Phrase, nua_handle_t* Handle, const sip_t* Sip,
                     tagi_t Tags[])
{
    switch (Event) {
    case nua_r_register:
        if (Handle == FRegistration && !FShuttingDown)
            RegisterAnswered(Status, Phrase, Sip);
        break;
    case nua_r_unregister:
        if (FClosing && Status >= 200 && !FShuttingDown)
            FinishClose();
        break;
    case nua_i_invite:
        CallOffered(Handle, Sip);
        break;
    case nua_i_state: {
        int State = nua_callstate_init;
        tl_gets(Tags, NUTAG_CALLSTATE_REF(State), TAG_END());
        if (State == nua_callstate_terminated && FCalls.erase(Handle) != 0)
            nua_handle_destroy(Handle);
        break;
    }
    case nua_r_shutdown:
        if (Status >= 200) {
            FShutDown = true;
            if (FClosing)
                su_root_break(FRoot);
        }
        break;
    case nua_i_options:
    case nua_i_message:
    case nua_i_info:
    case nua_i_notify:
    case nua_i_subscribe:
    case nua_i_refer:
    case nua_i_publish:
    case nua_i_method:
    case nua_i_register:
        // Answered by the stack already; the handle it made for them is nobody's.
        if (Handle != nullptr && Handle != FRegistration && FCalls.count(Handle) == 0)
            nua_handle_destroy(Handle);
        break;
    default:
        // The CANCEL of a call answered elsewhere or given up, and the 500 the stack reports after
        // it, change nothing: the call was told when it rang.
        break;
    }
}

} // namespace

std::unique_ptr<TLine> MakeSipLine()
{
    return std::make_unique<TSipLine>();
}
