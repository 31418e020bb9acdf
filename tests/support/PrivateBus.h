#pragma once

// A session bus of the caller's own (dbus-daemon --session), never the
// desktop's; it ends with the object.

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace zorvel::testing {

class PrivateBus {
public:
    // Starts the daemon and waits until it takes clients; throws
    // std::runtime_error when it does not start.
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // What DBUS_SESSION_BUS_ADDRESS would hold.
    const std::string& Address() const { return address_; }

private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

}  // namespace zorvel::testing
