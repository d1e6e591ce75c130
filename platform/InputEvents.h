#pragma once
// What the user does in the program's windows, as small events: a key with its modifiers,
// a mouse button pressed, released or held while moving, a file dropped, a window closed.
// The display layer queues them while it handles its window events (in RefreshWindows,
// which WaitTOF and the task-signal wait hook run), so they arrive where a program already
// waits. A program that wants them gives a signal bit: every queued event sets it, and
// the queue is kept only while someone listens. Closing a window sets the break signal as
// before, its event queued besides; Escape sets it only while nobody listens (a listener
// gets the key and decides what it means).

#include "platform/InputEvent.h"
#include "platform/TaskSignals.h"

namespace platform {

// Starts queueing events; each queued event sets `signal`. A second call changes the
// signal. StopInputEvents empties the queue and stops queueing.
void ListenForInput(SignalSet signal);
void StopInputEvents();
bool ListeningForInput();

// Takes the oldest queued event; false when there is none, and then the signal is
// cleared, so that a wait for it blocks again.
bool NextInputEvent(InputEvent& event);

// Queues an event (the display layer; tests). Ignored while nobody listens; the queue
// holds at most MaxQueuedEvents and drops the newest beyond that.
void PostInputEvent(InputEvent event);
inline constexpr int MaxQueuedEvents = 256;

} // namespace platform
