#include "PrivateBus.h"

#include <chrono>
#include <stdexcept>

namespace zorvel::testing {

PrivateBus::PrivateBus() {
    ChildOptions options;
    options.argv = {"dbus-daemon", "--session", "--nofork", "--print-address=3"};
    options.pipes = ChildOptions::Pipes::kFd3;
    options.logPath = "/dev/null";
    options.parentDeathSignal = SIGTERM;
    daemon_ = std::make_unique<ChildProcess>(options);
    // Generous: a first start on a loaded machine.
    const ReadResult told = daemon_->ReadLine(std::chrono::seconds(30));
    if (told.kind != ReadResult::kLine || told.line.empty()) {
        throw std::runtime_error("dbus-daemon did not start");
    }
    address_ = told.line;
}

PrivateBus::~PrivateBus() {
    daemon_->Stop();
}

}  // namespace zorvel::testing
