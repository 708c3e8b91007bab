/*
 * Carries numbered messages between threads. A posted message becomes a Qt event for its receiver.
 * A cross-thread send puts a pointer to a record on the sender's stack into one shared queue,
 * posts a dispatch event to the target, and blocks. The target's thread then handles the message
 * in DispatchSentMessages, stores the result and wakes every waiter. One mutex and one condition
 * guard the queue, each record's result and the finish flag of CallDispatchingSentMessages.
 */
#include "platform/msg/WindowMessage.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

// One message a thread waits to have handled on its target's thread. It lives on the waiting
// thread's stack; the queue only points to it.
struct TPendingSend
{
    TMessageTarget* Target;
    QThread* TargetThread;
    std::uint32_t Msg;
    TWParam WParam;
    TLParam LParam;
    // The handling thread writes Result and Done under QueueLock; the sender reads Result only
    // once Done is set.
    TLResult Result = 0;
    bool Done = false;
};

// One queue and one condition for every thread: sends are rare (a call, an error), so waking all
// waiters on each change costs nothing worth a finer scheme.
std::mutex QueueLock;
std::condition_variable QueueChanged;
std::list<TPendingSend*> PendingSends;

QEvent::Type DispatchEventType()
{
    // A function-local static is initialised once even with concurrent callers, so every caller
    // gets the same registered type.
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

bool HasPendingFor(QThread* Thread)
{
    // Callers must hold QueueLock.
    for (const TPendingSend* Pending : PendingSends) {
        if (Pending->TargetThread == Thread)
            return true;
    }
    return false;
}

} // namespace

TWindowMessageEvent::TWindowMessageEvent(std::uint32_t Msg, TWParam WParam, TLParam LParam)
    : QEvent(EventType()), Msg(Msg), WParam(WParam), LParam(LParam)
{
}

QEvent::Type TWindowMessageEvent::EventType()
{
    static const auto Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Type;
}

void PostMessage(QObject* Receiver, std::uint32_t Msg, TWParam WParam, TLParam LParam)
{
    QCoreApplication::postEvent(Receiver, new TWindowMessageEvent(Msg, WParam, LParam));
}

TLResult SendMessage(const TWindowHandle* Window, std::uint32_t Msg, TWParam WParam, TLParam LParam)
{
    if (Window == nullptr || Window->Send == nullptr)
        return 0;
    return Window->Send(Window->Context, Msg, WParam, LParam);
}

void DispatchSentMessages()
{
    QThread* const Current = QThread::currentThread();
    for (;;) {
        TPendingSend* Pending = nullptr;
        {
            std::lock_guard Guard(QueueLock);
            // Takes only one record and releases the lock before handling it. A handler that
            // itself sends would otherwise block on the non-recursive mutex. The outer loop picks
            // up anything queued meanwhile.
            for (auto It = PendingSends.begin(); It != PendingSends.end(); ++It) {
                if ((*It)->TargetThread == Current) {
                    Pending = *It;
                    PendingSends.erase(It);
                    break;
                }
            }
        }
        if (Pending == nullptr)
            return;
        const TLResult Result = Pending->Target->HandleMessage(Pending->Msg, Pending->WParam, Pending->LParam);
        {
            std::lock_guard Guard(QueueLock);
            // Result is stored before Done, both under the lock, so a woken sender never sees Done
            // with a stale Result.
            Pending->Result = Result;
            Pending->Done = true;
        }
        QueueChanged.notify_all();
    }
}

bool SentMessagesWaiting()
{
    QThread* const Current = QThread::currentThread();
    std::lock_guard Guard(QueueLock);
    return HasPendingFor(Current);
}

void CallDispatchingSentMessages(const std::function<void()>& Call)
{
    QThread* const Current = QThread::currentThread();
    bool Finished = false;
    // Finished and Call are captured by reference; the join below keeps them alive until the
    // worker has finished.
    std::thread Worker([&] {
        Call();
        {
            std::lock_guard Guard(QueueLock);
            Finished = true;
        }
        QueueChanged.notify_all();
    });
    for (;;) {
        {
            std::unique_lock Guard(QueueLock);
            QueueChanged.wait(Guard, [&] { return Finished || HasPendingFor(Current); });
            // Leaves only when no send is waiting, so a send queued just as Call returns is still
            // answered.
            if (Finished && !HasPendingFor(Current))
                break;
        }
        DispatchSentMessages();
    }
    Worker.join();
}

TMessageTarget::TMessageTarget(THandler Handler, QObject* Parent)
    : QObject(Parent), FHandler(std::move(Handler)), FHandle{&TMessageTarget::SendProc, this}
{
}

TMessageTarget::~TMessageTarget()
{
    {
        std::lock_guard Guard(QueueLock);
        // Each send still queued for this target is marked Done, so its sender returns the initial
        // Result of 0 instead of waiting for ever.
        for (auto It = PendingSends.begin(); It != PendingSends.end();) {
            if ((*It)->Target == this) {
                (*It)->Done = true;
                It = PendingSends.erase(It);
            } else {
                ++It;
            }
        }
    }
    QueueChanged.notify_all();
}

TLResult TMessageTarget::Send(std::uint32_t Msg, TWParam WParam, TLParam LParam)
{
    // From the target's own thread a queued send would wait on itself, so the handler is called
    // directly.
    if (QThread::currentThread() == thread())
        return HandleMessage(Msg, WParam, LParam);
    if (TLResult Result = 0; FSenderThreadHandler && FSenderThreadHandler(Msg, WParam, LParam, Result))
        return Result;
    // The record lives on this stack; this is safe only because the function does not return
    // before Done.
    TPendingSend Pending{this, thread(), Msg, WParam, LParam};
    {
        std::lock_guard Guard(QueueLock);
        PendingSends.push_back(&Pending);
    }
    // The event makes the target's event loop dispatch; notify_all wakes a target thread waiting
    // in CallDispatchingSentMessages.
    QCoreApplication::postEvent(this, new QEvent(DispatchEventType()));
    QueueChanged.notify_all();
    std::unique_lock Guard(QueueLock);
    QueueChanged.wait(Guard, [&] { return Pending.Done; });
    return Pending.Result;
}

void TMessageTarget::Post(std::uint32_t Msg, TWParam WParam, TLParam LParam)
{
    PostMessage(this, Msg, WParam, LParam);
}

bool TMessageTarget::event(QEvent* Event)
{
    if (Event->type() == TWindowMessageEvent::EventType()) {
        const auto* Message = static_cast<TWindowMessageEvent*>(Event);
        // A posted message has no sender to answer, so the handler's result is dropped.
        HandleMessage(Message->Msg, Message->WParam, Message->LParam);
        return true;
    }
    if (Event->type() == DispatchEventType()) {
        // One dispatch may handle several sends, so a later dispatch event can find nothing and
        // just return.
        DispatchSentMessages();
        return true;
    }
    return QObject::event(Event);
}

TLResult TMessageTarget::HandleMessage(std::uint32_t Msg, TWParam WParam, TLParam LParam)
{
    return FHandler ? FHandler(Msg, WParam, LParam) : 0;
}

std::intptr_t TMessageTarget::SendProc(void* Context, std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam)
{
    // Context is the this pointer stored in FHandle by the constructor.
    return static_cast<TMessageTarget*>(Context)->Send(Msg, WParam, LParam);
}
