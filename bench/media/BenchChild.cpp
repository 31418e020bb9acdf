#include "BenchChild.h"

#include <filesystem>
#include <utility>

namespace zorvel::bench {

std::string SelfPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

testing::ChildOptions Silent(std::vector<std::string> argv) {
    testing::ChildOptions options;
    options.argv = std::move(argv);
    options.logPath = "/dev/null";
    return options;
}

}  // namespace zorvel::bench
