/*
 * Wraps a QTimer that runs from construction, passing ticks to OnTimer through CallHandler.
 */
#include "TTimer.h"

#include "TApplication.h"

namespace zorvel {

namespace {
constexpr int kDefaultIntervalMs = 1000;
}

TTimer::TTimer(QObject* owner) : QObject(owner) {
    timer_.setInterval(kDefaultIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { CallHandler(OnTimer); });
    Restart();
}

void TTimer::SetInterval(int milliseconds) {
    timer_.setInterval(milliseconds);
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart() {
    // An interval of 0 stops the timer, where QTimer would fire continually; start() begins a full
    // interval anew.
    if (enabled_ && timer_.interval() > 0) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

}  // namespace zorvel
