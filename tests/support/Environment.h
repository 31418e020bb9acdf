#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorvel::testing {

// This process's environment ("NAME=value" each) for a child, with the given
// variables in place of any of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

// One variable of this process's environment; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

// Sets one variable of this process's environment (nullopt: unsets it) for
// the life of this object, then puts back what it found there, set or not: a
// test program that runs every test in one process leaves the next test the
// environment it had.
class EnvironmentOverride {
public:
    EnvironmentOverride(std::string name, const std::optional<std::string>& value);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> found_;
};

}  // namespace zorvel::testing
