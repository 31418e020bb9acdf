#include "HandlerGate.h"

#include <algorithm>
#include <utility>

namespace zorvel {

void HandlerGate::Run(const std::function<void()>& handler) noexcept {
    ++depth_;
    dispatcher_.Run(handler);
    Leave();
}

void HandlerGate::RunWhenIdle(std::function<void()> handler) noexcept {
    if (Busy()) {
        held_.push_back(std::move(handler));
        return;
    }
    Run(handler);
}

// The held handlers and the watchers count as running handlers themselves:
// what asks meanwhile is held, and no watcher is told inside another.
void HandlerGate::Leave() noexcept {
    if (depth_ > 1) {
        --depth_;
        return;
    }
    do {
        while (!held_.empty()) {
            const std::function<void()> handler = std::move(held_.front());
            held_.pop_front();
            dispatcher_.Run(handler);
        }
        // A copy: a watcher may go while the watchers are told.
        const auto watchers = watchers_;
        for (const auto& watcher : watchers) {
            dispatcher_.Run(watcher.second);
        }
    } while (!held_.empty());
    --depth_;
}

HandlerGate::WatcherId HandlerGate::AddIdleWatcher(std::function<void()> watcher) {
    const WatcherId id = nextWatcher_++;
    watchers_.emplace_back(id, std::move(watcher));
    return id;
}

void HandlerGate::RemoveIdleWatcher(WatcherId id) {
    watchers_.erase(std::remove_if(watchers_.begin(), watchers_.end(),
                                   [id](const auto& watcher) { return watcher.first == id; }),
                    watchers_.end());
}

}  // namespace zorvel
