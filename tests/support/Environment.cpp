#include "Environment.h"

#include <algorithm>

extern char** environ;

namespace zorvel::testing {

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    const auto overridden = [&](const std::string& variable) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        return std::any_of(overrides.begin(), overrides.end(), [&](const std::string& mine) {
            return mine.compare(0, name.size(), name) == 0;
        });
    };
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!overridden(*entry)) {
            env.emplace_back(*entry);
        }
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

}  // namespace zorvel::testing
