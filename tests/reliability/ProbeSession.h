#pragma once

// One probe child for a test: every request has a time bound, and a probe
// that hangs past it or crashes fails the test (and is killed) instead of
// holding the suite.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ProbeProtocol.h"

namespace zorvel::reliability {

class ProbeSession {
public:
    // The probe with the capture sink; `arguments` such as "--default-output".
    explicit ProbeSession(std::vector<std::string> arguments = {},
                          std::vector<std::string> extraEnv = {})
        : probe_(Options(std::move(arguments), std::move(extraEnv))) {}

    // The reply; nothing, after a failure naming the request, when the probe
    // gave none within `bound`.
    std::optional<ProbeReply> Request(const std::vector<std::string>& request,
                                      std::chrono::milliseconds bound) {
        const auto answer = Ask(probe_, request, bound);
        if (answer.kind == ProbeAnswer::kHung) {
            ADD_FAILURE() << "'" << request[0] << "' got no reply within " << bound.count()
                          << " ms (the probe was killed)";
            return std::nullopt;
        }
        if (answer.kind == ProbeAnswer::kCrashed) {
            ADD_FAILURE() << "'" << request[0] << "' crashed the probe: " << answer.exitDescription;
            return std::nullopt;
        }
        return answer.reply;
    }

    testing::ChildProcess& Process() { return probe_; }

private:
    static testing::ChildOptions Options(std::vector<std::string> arguments,
                                         std::vector<std::string> extraEnv) {
        testing::ChildOptions options;
        options.argv = {ZORVEL_PROBE};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.pipes = testing::ChildOptions::Pipes::kStdio;
        options.extraEnv = std::move(extraEnv);
        return options;
    }

    testing::ChildProcess probe_;
};

// A whole-number field of a reply; -1 when it is missing.
inline long long Number(const ProbeReply& reply, const std::string& key) {
    const std::string value = reply.Get(key);
    return value.empty() ? -1 : std::stoll(value);
}

}  // namespace zorvel::reliability
