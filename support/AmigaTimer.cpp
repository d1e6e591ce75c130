/*
 * Keeps a fixed table of slots, each pairing a reusable timer request with the port its reply
 * comes back to. OpenATimer fills a slot, and starting, waiting, testing and aborting all reach it
 * through OpenSlot, which turns away handles without an open timer. A finished request shows
 * itself as the signal of its port, so these functions have to keep signal and request in step.
 * The clock readings use no slot and need no open timer.
 */
#include "support/AmigaTimer.h"

#include "platform/TaskSignals.h"
#include "support/Assertions.h"

namespace AmigaTimer {

namespace {

struct Slot {
    // OpenATimer takes a null request as the mark of a free slot, so every failure path there
    // resets the whole slot.
    platform::TimerRequest* request = nullptr; // None while the slot is free.
    platform::TimerPort* port = nullptr;
    bool open = false;
};

Slot slots[NumTimers];
uint32_t eClockFrequency = 0;

// The slot of a handle that names an open timer, else null.
Slot* OpenSlot(TimerHandle handle) {
    // The range test comes first, so NoTimer and other large handles never index the table.
    if (handle >= NumTimers || !slots[handle].open) return nullptr;
    return &slots[handle];
}

platform::SignalSet SignalOf(const Slot& slot) {
    // Turns the port's bit number into a mask: bit 5 gives 32. The slot must have a port, which
    // every open slot has.
    return platform::SignalSet{1} << platform::TimerPortSignalBit(slot.port);
}

} // namespace

void Init() {
    // Forgets the slots without closing them, so timers still open at this point would be lost;
    // Term is what releases them.
    for (Slot& slot : slots) slot = Slot{};
    eClockFrequency = 0;
}

void Term() {
    for (TimerHandle h = 0; h < NumTimers; ++h) {
        // CloseATimer overwrites its argument with NoTimer. Given h itself, the ++h would wrap to
        // 0 and the loop would never end.
        TimerHandle handle = h;
        CloseATimer(handle);
    }
}

bool OpenATimer(TimerHandle& handle, uint8_t unit) {
    TimerHandle found = NoTimer;
    for (TimerHandle h = 0; h < NumTimers; ++h) {
        if (slots[h].request == nullptr) {
            found = h;
            break;
        }
    }
    handle = found;
    if (found == NoTimer) return false;

    Slot& slot = slots[found];
    slot.port = platform::CreateTimerPort();
    if (slot.port == nullptr) {
        handle = NoTimer;
        return false;
    }
    slot.request = platform::CreateTimerRequest(slot.port);
    if (slot.request == nullptr) {
        platform::DeleteTimerPort(slot.port);
        slot = Slot{};
        handle = NoTimer;
        return false;
    }
    // Zero means success. On failure the request goes before the port it was created on, and the
    // slot becomes free again.
    if (platform::OpenTimerService(unit, slot.request) != 0) {
        platform::DeleteTimerRequest(slot.request);
        platform::DeleteTimerPort(slot.port);
        slot = Slot{};
        handle = NoTimer;
        return false;
    }
    slot.open = true;
    return true;
}

bool CloseATimer(TimerHandle& handle) {
    if (handle >= NumTimers) return false;
    Slot& slot = slots[handle];
    // Takes down in the reverse order of OpenATimer. Each step has its own test, so closing a free
    // slot does nothing harmful and still returns true.
    if (slot.open) platform::CloseTimerService(slot.request);
    if (slot.request != nullptr) platform::DeleteTimerRequest(slot.request);
    if (slot.port != nullptr) platform::DeleteTimerPort(slot.port);
    slot = Slot{};
    handle = NoTimer;
    return true;
}

bool StartATimer(TimerHandle handle, uint32_t seconds, uint32_t micros, uint32_t& signalBit) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    // This is a bit number, while WaitATimer takes and returns masks: a caller must shift 1 by it
    // before comparing.
    signalBit = static_cast<uint32_t>(platform::TimerPortSignalBit(slot->port));
    // A signal left from an earlier request would otherwise make the next wait or test report the
    // new one as finished.
    platform::ClearSignals(SignalOf(*slot));
    platform::SendTimerRequest(slot->request, {seconds, micros});
    return true;
}

bool WaitATimer(TimerHandle handle, uint32_t extraSignals, uint32_t& received) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    const platform::SignalSet own = SignalOf(*slot);
    platform::SignalSet wanted = extraSignals;
    // Without a request on its way the timer's signal could never come.
    if (platform::TimerRequestBusy(slot->request) || (platform::PeekSignals() & own) != 0) {
        wanted |= own;
    }
    // With nothing to wait for, no signal could end the wait.
    if (wanted == 0) {
        received = 0;
        return true;
    }
    received = platform::Wait(wanted);
    if ((received & own) != 0) {
        platform::TimerRequest* reply = platform::GetTimerReply(slot->port);
        Assertions::Assert(reply == nullptr || reply == slot->request, "BUG IN WaitATimer");
        platform::ClearSignals(own);
    }
    return true;
}

bool SleepATimer(TimerHandle handle, uint32_t seconds, uint32_t micros) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    return platform::DoTimerRequest(slot->request, {seconds, micros}) == 0;
}

bool TestATimer(TimerHandle handle) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    // Deadlines that have passed become signals first, as the service would have
    // delivered them by now.
    platform::DeliverEvents();
    // Only looks at the signal, so a later WaitATimer still finds it and collects the reply.
    return (platform::PeekSignals() & SignalOf(*slot)) != 0;
}

bool AbortATimer(TimerHandle handle) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    platform::AbortTimerRequest(slot->request);
    platform::WaitTimerRequest(slot->request);
    // Cleared last, because the request may set the signal while it comes back.
    platform::ClearSignals(SignalOf(*slot));
    return true;
}

void GetSysTime(uint32_t& seconds, uint32_t& micros) {
    const platform::TimeVal now = platform::ReadSystemTime();
    seconds = now.Seconds;
    micros = now.Microseconds;
}

void SecondsToTOD(uint32_t time, uint32_t& days, uint32_t& hours, uint32_t& minutes,
                  uint32_t& seconds) {
    // For 100000 seconds: 1 day, 13600 / 3600 = 3 hours, 2800 / 60 = 46 minutes and 40 seconds.
    days = time / 86400;
    hours = (time % 86400) / 3600;
    minutes = (time % 3600) / 60;
    seconds = time % 60;
}

void GetSysTOD(uint32_t& days, uint32_t& hours, uint32_t& minutes, uint32_t& seconds) {
    uint32_t time = 0;
    uint32_t micros = 0;
    GetSysTime(time, micros);
    SecondsToTOD(time, days, hours, minutes, seconds);
}

void GetEClock(EClockVal& count) {
    // One read supplies both halves, so they belong to the same moment.
    const uint64_t now = platform::ReadEClock();
    count.hi = static_cast<uint32_t>(now >> 32);
    count.lo = static_cast<uint32_t>(now);
}

void GetEClockFreq(uint32_t& frequency) {
    // Zero stands for "not read yet"; Init brings that state back.
    if (eClockFrequency == 0) eClockFrequency = platform::EClockFrequency();
    frequency = eClockFrequency;
}

bool GetEntropyATimer(TimerHandle handle, uint32_t& value) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    uint32_t entropy = 0;
    uint32_t actual = 0;
    // A short read counts as a failure too, and `value` is then left unchanged.
    if (platform::ReadEntropy(slot->request, &entropy, sizeof entropy, actual) != 0 ||
        actual != sizeof entropy)
        return false;
    value = entropy;
    return true;
}

bool RevealATimer(TimerHandle handle, platform::TimerRequest*& request,
                  platform::TimerPort*& port) {
    Slot* slot = OpenSlot(handle);
    if (slot == nullptr) return false;
    // Both stay owned by the slot: CloseATimer deletes them, so the caller must not use them after
    // that.
    request = slot->request;
    port = slot->port;
    return true;
}

} // namespace AmigaTimer
