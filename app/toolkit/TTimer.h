#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace zorvel {

// A timer owned by its window. Its ticks come from whatever event loop runs,
// the modal loops of dialogs and boxes included; each runs OnTimer. Qt never
// runs a timer's tick inside that timer's own handler (a device call in the
// position tick that waits serves the event loop): the tick's flag cannot be
// cleared under it (tests/shell/TimerTest.cpp).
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

    QTimer timer_;
    bool enabled_ = true;
};

}  // namespace zorvel
