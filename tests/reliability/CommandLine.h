#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace zorvel::reliability {

// The command line of the reliability programs (mutation_run, soak_session,
// random_session): "--flag value" pairs, each flag bound to the option it
// sets. An unknown flag, one without its value, or a number that does not
// read as one ends the program with status 2 and its usage line.
class CommandLine {
public:
    explicit CommandLine(std::string usage) : usage_(std::move(usage)) {}

    // `least`: a smaller number given is taken as `least`.
    CommandLine& Add(const std::string& flag, int& option,
                     int least = std::numeric_limits<int>::min());
    CommandLine& Add(const std::string& flag, std::uint64_t& option);
    CommandLine& Add(const std::string& flag, double& option);
    CommandLine& Add(const std::string& flag, std::string& option);

    void Parse(int argc, char** argv) const;

private:
    [[noreturn]] void Refuse(const std::string& what) const;

    std::string usage_;
    std::map<std::string, std::function<void(const std::string&)>> setters_;
};

}  // namespace zorvel::reliability
