#include "Pactl.h"

#include <chrono>

#include "ChildProcess.h"

namespace zorvel::testing {

std::optional<std::string> Pactl(const std::string& address,
                                 const std::vector<std::string>& arguments) {
    ChildOptions options;
    options.argv = {"pactl", "--server=" + address};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.logPath = "/dev/null";  // its complaints: a failure is told by its exit
    // A server that stopped answering holds pactl up; it is not waited for long.
    return OutputOf(options, std::chrono::seconds(5));
}

}  // namespace zorvel::testing
