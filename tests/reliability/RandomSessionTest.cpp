// Random sessions on the real window, each in a child so that a hang or a
// crash is seen rather than suffered; each ends with EXIT.

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "ChildProcess.h"
#include "TimeScale.h"

namespace zorvel::reliability {
namespace {

struct SessionRun {
    std::uint64_t seed;
    int steps;
};

// Long ones, and a short one that ends while a file may still be playing.
// The sanitizer build runs the open dialog about eight times slower, so it
// takes fewer steps.
#ifdef __SANITIZE_ADDRESS__
constexpr SessionRun kRuns[] = {{20261218, 400}, {7, 150}, {42, 40}};
#else
constexpr SessionRun kRuns[] = {{20261218, 1000}, {7, 400}, {42, 40}};
#endif

TEST(RandomSession, EveryStepKeepsThePlayersRulesAndExitEndsCleanly) {
    for (const auto& run : kRuns) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        testing::ChildOptions options;
        options.argv = {ZORVEL_RANDOM_SESSION, "--seed", std::to_string(run.seed), "--steps",
                        std::to_string(run.steps)};
        options.pipes = testing::ChildOptions::Pipes::kStdio;
        testing::ChildProcess session(options);
        std::string output;
        bool hung = false;
        for (;;) {
            const auto read = session.ReadLine(Scaled(std::chrono::seconds(120)));
            if (read.kind == testing::ReadResult::kTimedOut) {
                hung = true;
                break;
            }
            if (read.kind == testing::ReadResult::kClosed) {
                break;
            }
            std::printf("%s\n", read.line.c_str());
            output += read.line + "\n";
        }
        std::fflush(stdout);
        ASSERT_FALSE(hung) << "the session stopped making progress; its output:\n" << output;
        const auto ended = session.Finish(Scaled(std::chrono::seconds(30)));
        EXPECT_TRUE(!ended.signalled && ended.code == 0)
            << "the program ended with " << ended.Describe();
        std::smatch found;
        ASSERT_TRUE(std::regex_search(output, found,
                                      std::regex(R"((\d+) steps run, (\d+) invariant failures)")))
            << output;
        EXPECT_EQ(std::stoi(found[1]), run.steps);
        EXPECT_EQ(std::stoi(found[2]), 0) << output;
        ASSERT_TRUE(std::regex_search(
            output, found,
            std::regex(R"(after EXIT: (\d+) frames heard, (\d+) audio outputs alive)")))
            << output;
        EXPECT_EQ(std::stoi(found[1]), 0) << "sound went on after EXIT";
        EXPECT_EQ(std::stoi(found[2]), 0) << "an audio output outlived the window";
    }
}

}  // namespace
}  // namespace zorvel::reliability
