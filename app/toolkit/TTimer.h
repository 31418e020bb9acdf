#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace zorvel {

// A timer owned by its window. Its ticks come from whatever event loop runs,
// the modal loops of dialogs and boxes included; each runs OnTimer. A tick
// that comes while OnTimer still runs (a device call inside it that waits
// serves the event loop) is skipped: a handler's run is never nested in its
// own, which would clear its flags under it.
class TTimer final : public QObject {
public:
    explicit TTimer(QObject* owner);

    int Interval() const { return timer_.interval(); }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    void Restart();

    void Tick();

    QTimer timer_;
    bool enabled_ = true;
    bool ticking_ = false;
};

}  // namespace zorvel
