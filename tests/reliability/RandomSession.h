#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "ModalAnswerer.h"
#include "Unit1.h"

namespace zorvel::reliability {

struct SessionFiles {
    std::vector<std::string> good;  // each plays
    std::vector<std::string> bad;   // each may fail to open
};

// A seeded run of random user actions on the real window (clicks, bar
// moves, opens, timer ticks, pauses in real time), checking the player's
// rules after every step. It ends by clicking EXIT.
class RandomSession {
public:
    RandomSession(TForm1& form, testing::CaptureSink& sink, SessionFiles files, std::uint64_t seed);

    void Run(int steps);
    int Failures() const { return failures_; }
    int StepsRun() const { return steps_; }

private:
    enum class Action {
        kPlay,
        kPause,
        kStop,
        kOpenGood,
        kOpenBad,
        kOpenCancel,
        kChannelClick,
        kDrag,
        kKey,
        kPositionTick,
        kBannerTick,
        kWait,
        kLongWait,
    };
    // What the checks need from before a step.
    struct Before {
        bool fileLoaded;
        bool updatingBar;
        MediaMode mode;
        int barPosition;
        int barMax;
        std::string bannerText;
        std::int32_t bannerX;
        std::int32_t mediaLength;
        std::size_t frames;
        std::string name;  // the name an OPEN chose
        int waitMs;
    };

    Action Pick();
    void Perform(Action action, Before& before);
    void Check(Action action, const Before& before);
    void CheckAlways();
    void CheckTransport(Action action, const Before& before, const std::vector<std::string>& boxes);
    void CheckOpen(Action action, const Before& before, const std::vector<std::string>& boxes,
                   bool refused);
    void CheckBarMove(const Before& before, const std::vector<std::string>& boxes);
    void CheckTick(Action action, const Before& before, const std::vector<std::string>& boxes);
    void CheckUnchanged(const Before& before);
    void ExpectMode(MediaMode expected, const char* why);
    void ExpectNoBoxes(const std::vector<std::string>& boxes);
    bool AtEnd();

    void Drag();
    void ClickChannel();
    void PressKey();
    int RandomBelow(int bound);
    void Fail(const std::string& what);

    TForm1& form_;
    testing::CaptureSink& sink_;
    SessionFiles files_;
    std::uint64_t seed_;
    std::mt19937_64 random_;
    ModalAnswerer answerer_;
    int steps_ = 0;
    int failures_ = 0;
    const char* actionName_ = "";
    std::vector<std::string> recent_;  // the last actions, for a failure report
    // Per action: how often, and milliseconds spent; and what the boxes said.
    std::map<std::string, std::pair<int, long>> tally_;
    std::map<std::string, int> boxTally_;
    int opened_ = 0;
    int refusedOpens_ = 0;

public:
    void PrintTally() const;
};

}  // namespace zorvel::reliability
