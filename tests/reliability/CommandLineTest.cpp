// The reliability programs' command line: every flag sets its option, and a
// command line it cannot take ends the program with status 2 instead of
// running with defaults the caller did not ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace zorvel::reliability {
namespace {

struct Options {
    int count = 1;
    std::uint64_t seed = 1;
    double minutes = 1;
    std::string keep;
};

void Parse(Options& options, std::vector<std::string> words) {
    std::string program = "program";
    std::vector<char*> argv = {program.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    CommandLine("program [--count N] [--seed S] [--minutes M] [--keep FOLDER]")
        .Add("--count", options.count, 1)
        .Add("--seed", options.seed)
        .Add("--minutes", options.minutes)
        .Add("--keep", options.keep)
        .Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, EachFlagSetsItsOption) {
    Options options;
    Parse(options, {"--count", "0", "--seed", "18446744073709551615", "--minutes", "0.5", "--keep",
                    "out/kept"});
    EXPECT_EQ(options.count, 1) << "raised to its least";
    EXPECT_EQ(options.seed, 18446744073709551615ULL);
    EXPECT_DOUBLE_EQ(options.minutes, 0.5);
    EXPECT_EQ(options.keep, "out/kept");
}

struct Refused {
    const char* name;
    std::vector<std::string> words;
    const char* says;
};

const Refused kRefused[] = {
    {"unknown flag", {"--count", "3", "--steps", "5"}, "unknown option --steps"},
    {"Qt's own flag", {"-platform", "xcb"}, "unknown option -platform"},
    {"flag without its value", {"--count"}, "--count needs a value"},
    {"word for a number", {"--count", "many"}, "--count takes a number"},
    {"number with a tail", {"--minutes", "5m"}, "--minutes takes a number"},
};

TEST(CommandLineTest, WhatItCannotTakeEndsTheProgramWithStatusTwo) {
    for (const Refused& refused : kRefused) {
        SCOPED_TRACE(refused.name);
        Options options;
        EXPECT_EXIT(Parse(options, refused.words), ::testing::ExitedWithCode(2), refused.says);
    }
}

}  // namespace
}  // namespace zorvel::reliability
