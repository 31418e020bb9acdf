#include "Environment.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

extern char** environ;

namespace zorvel::testing {
namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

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

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

EnvironmentOverride::EnvironmentOverride(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), found_(EnvironmentValue(name_)) {
    Put(name_, value);
}

EnvironmentOverride::~EnvironmentOverride() {
    Put(name_, found_);
}

}  // namespace zorvel::testing
