#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "Dispatcher.h"

namespace zorvel {

// Runs every handler through the dispatcher and knows whether one is running.
// A handler may wait a long time with the event loop turning under it (for
// the media device, or in a modal box or dialog); the window's own input waits
// meanwhile, and so must whatever else asks for a handler from outside the
// window (the desktop's media controls, a screen reader): RunWhenIdle holds it
// until the outermost handler has ended. Watchers are told each time the
// outermost handler ends, when the player's state is whole again.
class HandlerGate {
public:
    explicit HandlerGate(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}
    HandlerGate(const HandlerGate&) = delete;
    HandlerGate& operator=(const HandlerGate&) = delete;

    // Runs the handler now, inside another one or not.
    void Run(const std::function<void()>& handler) noexcept;
    // Runs the handler now when none is running, else once the outermost
    // one has ended, in the order asked.
    void RunWhenIdle(std::function<void()> handler) noexcept;
    bool Busy() const { return depth_ > 0; }

    using WatcherId = std::size_t;
    WatcherId AddIdleWatcher(std::function<void()> watcher);
    void RemoveIdleWatcher(WatcherId id);

private:
    void Leave() noexcept;

    Dispatcher& dispatcher_;
    int depth_ = 0;
    std::deque<std::function<void()>> held_;
    std::vector<std::pair<WatcherId, std::function<void()>>> watchers_;
    WatcherId nextWatcher_ = 1;
};

}  // namespace zorvel
