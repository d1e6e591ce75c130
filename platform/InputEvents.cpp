/*
 * Passes input events from poster to listener through one queue behind a mutex. Each accepted post
 * sets the listener's signal after unlocking; the listener then takes events until false comes
 * back.
 */
#include "platform/InputEvents.h"

#include <deque>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex lock;
std::deque<InputEvent> queue;
SignalSet listener = 0;

} // namespace

void ListenForInput(SignalSet signal) {
    std::lock_guard guard(lock);
    listener = signal;
}

void StopInputEvents() {
    SignalSet old = 0;
    {
        std::lock_guard guard(lock);
        queue.clear();
        old = listener;
        listener = 0;
    }
    if (old != 0) ClearSignals(old);
}

bool ListeningForInput() {
    std::lock_guard guard(lock);
    return listener != 0;
}

bool NextInputEvent(InputEvent& event) {
    std::lock_guard guard(lock);
    if (queue.empty()) {
        // Cleared while the lock is held: an event posted after this check sets the signal after
        // the clear, so its wake-up is not lost.
        if (listener != 0) ClearSignals(listener);
        return false;
    }
    event = std::move(queue.front());
    queue.pop_front();
    return true;
}

void PostInputEvent(InputEvent event) {
    SignalSet signal = 0;
    {
        std::lock_guard guard(lock);
        if (listener == 0 || queue.size() >= MaxQueuedEvents) return;
        queue.push_back(std::move(event));
        signal = listener;
    }
    SetSignals(signal);
}

} // namespace platform
