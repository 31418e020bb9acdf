#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zorvel::reliability {
namespace {

// The whole of `text` as a number, or a throw.
template <typename Number>
Number Read(const std::string& text) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end) {
        throw std::invalid_argument(text);
    }
    return number;
}

}  // namespace

CommandLine& CommandLine::Add(const std::string& flag, int& option, int least) {
    setters_[flag] = [&option, least](const std::string& value) {
        option = std::max(least, Read<int>(value));
    };
    return *this;
}

CommandLine& CommandLine::Add(const std::string& flag, std::uint64_t& option) {
    setters_[flag] = [&option](const std::string& value) { option = Read<std::uint64_t>(value); };
    return *this;
}

CommandLine& CommandLine::Add(const std::string& flag, double& option) {
    setters_[flag] = [&option](const std::string& value) { option = Read<double>(value); };
    return *this;
}

CommandLine& CommandLine::Add(const std::string& flag, std::string& option) {
    setters_[flag] = [&option](const std::string& value) { option = value; };
    return *this;
}

void CommandLine::Parse(int argc, char** argv) const {
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        const auto setter = setters_.find(flag);
        if (setter == setters_.end()) {
            Refuse("unknown option " + flag);
        }
        if (i + 1 >= argc) {
            Refuse(flag + " needs a value");
        }
        try {
            setter->second(argv[i + 1]);
        } catch (const std::invalid_argument&) {
            Refuse(flag + " takes a number, not \"" + std::string(argv[i + 1]) + "\"");
        }
    }
}

void CommandLine::Refuse(const std::string& what) const {
    std::fprintf(stderr, "%s\nusage: %s\n", what.c_str(), usage_.c_str());
    std::exit(2);
}

}  // namespace zorvel::reliability
