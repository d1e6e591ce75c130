#pragma once
// The presenter that shows windows on the display through SDL2 (one SDL window per window,
// only the changed tiles sent), and handles their events.

#include "platform/Presenter.h"

#include <memory>

namespace platform {

// Makes the presenter once the display is started; it also makes the task-signal wait run
// RefreshWindows while the program waits, so that a waiting program's windows stay live.
std::unique_ptr<Presenter> MakeSdlPresenter();

} // namespace platform
