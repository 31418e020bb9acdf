// Every bad input the user can give OPEN, driven through the real media
// device and the core's OPEN command in a probe child: each must end in a
// clear error box (or play, where the file is in fact playable) within a
// bounded time, and leave the player usable.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "BadInputCorpus.h"
#include "ErrorMessage.h"
#include "GoodMedia.h"
#include "ProbeProtocol.h"
#include "TempFolder.h"
#include "TimeScale.h"

namespace zorvel::reliability {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uid_t kNobody = 65534;
const auto kOpenBound = Scaled(seconds(20));
const auto kRequestBound = Scaled(seconds(15));
constexpr double kFirstSecondHz = 300.0;  // the test tone at position 0
constexpr const char* kUnknownError = "Unknown error code";

// What a user can act on: one line, not empty, no debug noise.
std::string ProblemWithErrorText(const std::string& text) {
    if (text.empty()) {
        return "the error text is empty";
    }
    if (text.size() > 400) {
        return "the error text is " + std::to_string(text.size()) + " characters long";
    }
    for (const char* noise : {".c(", "GstPipeline", "/GstPlayBin", "(null)", "g_", "gst_"}) {
        if (text.find(noise) != std::string::npos) {
            return "the error text holds debug detail '" + std::string(noise) + "'";
        }
    }
    return {};
}

// Whether `box` is what the error box makes of some message: a full stop
// added after a letter or digit, none after '.' or a character before it.
bool IsErrorBoxText(const std::string& box) {
    return ErrorBoxText(box) == box || ErrorBoxText(box.substr(0, box.size() - 1)) == box;
}

// Watches the address the network-looking names point at: an attempt to
// fetch them shows up as a connection.
class NetworkWatch {
public:
    NetworkWatch() {
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(kUrlPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int yes = 1;
        setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket_, 8) != 0) {
            close(socket_);
            socket_ = -1;
        }
    }
    ~NetworkWatch() {
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;
    bool Watching() const { return socket_ >= 0; }
    bool SawConnection() const {
        const int peer = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            return false;
        }
        close(peer);
        return true;
    }

private:
    int socket_ = -1;
};

struct CaseResult {
    std::string label;
    std::string ending;  // how the bad open ended, for the table
    std::vector<std::string> failures;
    std::string skipped;  // why the case could not run as asked
};

std::string Tail(const fs::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const auto all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

class CaseRunner {
public:
    CaseRunner(const fs::path& folder, const std::vector<GoodFile>& good)
        : folder_(folder), good_(good) {}

    CaseResult Run(const BadInput& input) {
        result_ = CaseResult{input.label, {}, {}, {}};
        testing::ChildOptions options;
        options.argv = {ZORVEL_PROBE};
        options.pipes = testing::ChildOptions::Pipes::kStdio;
        options.workingDirectory = input.workingDirectory.string();
        options.logPath = (folder_ / ("probe-" + input.label + ".log")).string();
        if (input.unprivileged && !DropPrivileges(options)) {
            return result_;
        }
        testing::ChildProcess probe(options);
        if (Device(probe, input) && Core(probe, input)) {
            const auto ended = probe.Finish(Scaled(seconds(10)));
            Check(!ended.signalled && ended.code == 0, "the probe ended with " + ended.Describe());
        }
        if (!result_.failures.empty()) {
            result_.failures.push_back("probe log: " + Tail(options.logPath));
        }
        return result_;
    }

private:
    bool DropPrivileges(testing::ChildOptions& options) {
        if (geteuid() != 0) {
            return true;  // already unprivileged: the permission bits apply
        }
        // The unprivileged probe keeps GStreamer's registry in a folder of its own.
        const auto home = folder_ / "nobody-home";
        fs::create_directories(home);
        fs::permissions(home, fs::perms::all);
        options.runAs = kNobody;
        options.extraEnv = {"HOME=" + home.string(), "XDG_CACHE_HOME=" + home.string(),
                            "GST_REGISTRY=" + (home / "registry.bin").string()};
        // Where the unprivileged user cannot run the probe or read the good
        // files (no setuid in a container, a private build folder), say so and skip.
        testing::ChildProcess probe(options);
        const auto answer = Ask(probe, {"exercise", FindGood("wav").string()}, kOpenBound);
        if (answer.kind != ProbeAnswer::kReplied || answer.reply.Get("outcome") != "ok") {
            result_.skipped = "the probe cannot play a good file as uid " +
                              std::to_string(kNobody) + " here (" +
                              (answer.kind == ProbeAnswer::kReplied
                                   ? answer.reply.Get("outcome") + " " + answer.reply.Get("text")
                                   : answer.exitDescription) +
                              ")";
            result_.ending = "SKIPPED: " + result_.skipped;
            return false;
        }
        return true;
    }

    void Check(bool ok, const std::string& failure) {
        if (!ok) {
            result_.failures.push_back(failure);
        }
    }

    // Ask, and note a crash or a hang as a failure.
    std::optional<ProbeReply> Request(testing::ChildProcess& probe,
                                      const std::vector<std::string>& request, milliseconds bound) {
        const auto answer = Ask(probe, request, bound);
        if (answer.kind == ProbeAnswer::kHung) {
            result_.failures.push_back("'" + request[0] + "' hung (no reply within " +
                                       std::to_string(bound.count()) + " ms)");
            result_.ending = "HANG";
            return std::nullopt;
        }
        if (answer.kind == ProbeAnswer::kCrashed) {
            result_.failures.push_back("'" + request[0] +
                                       "' crashed the probe: " + answer.exitDescription);
            result_.ending = "CRASH";
            return std::nullopt;
        }
        return answer.reply;
    }

    // Straight on the device: open, length, play, seek, stop, close.
    bool Device(testing::ChildProcess& probe, const BadInput& input) {
        const auto reply = Request(probe, {"exercise", input.name}, kOpenBound);
        if (!reply) {
            return false;
        }
        const auto outcome = reply->Get("outcome");
        deviceText_ = reply->Get("text");
        result_.ending = outcome == "ok" ? "opened, length " + reply->Get("length") + " ms"
                                         : outcome + ": " + deviceText_;
        result_.ending += " (" + reply->Get("ms") + " ms)";
        if (outcome == "error") {
            Check(input.expect != Expect::kPlays, "a playable file failed to open: " + deviceText_);
            const auto problem = ProblemWithErrorText(deviceText_);
            Check(problem.empty(), problem + ": '" + deviceText_ + "'");
        } else if (outcome == "ok") {
            Check(input.expect != Expect::kError, "opened although it is no media file");
            Check(std::stoi(reply->Get("length")) >= 0, "negative length " + reply->Get("length"));
        } else {
            Check(false, "the device ended with '" + outcome + "' at " + reply->Get("step") + ": " +
                             deviceText_ + " (only Open may raise, and only EMCIDeviceError)");
        }
        opened_ = outcome == "ok";
        return true;
    }

    // Through the core's OPEN after a good file: the error box and the
    // state afterwards, then a good OPEN that plays.
    bool Core(testing::ChildProcess& probe, const BadInput& input) {
        const auto& wav = FindGood("wav");
        auto first = Request(probe, {"core-open", wav.string()}, kOpenBound);
        if (!first) {
            return false;
        }
        Check(first->All("box").empty(), "the good OPEN before showed a box");
        const auto lengthBefore = first->Get("MediaLength");

        auto bad = Request(probe, {"core-open", input.name}, kOpenBound);
        if (!bad) {
            return false;
        }
        const auto boxes = bad->All("box");
        const bool openedHere = boxes.empty();
        // An open that waited out the device's bound has no description
        // ("Unknown error code"): decodebin sometimes drops a demuxer's error
        // that comes while it is still starting the demuxer (a race inside
        // GStreamer), and a slow tool like valgrind can outlast the bound.
        // Only then may the same file end differently on the two opens.
        const bool timedOutHere = boxes == std::vector<std::string>{ErrorBoxText(kUnknownError)};
        const bool timedOutBefore = !opened_ && deviceText_ == kUnknownError;
        // A file that fails may also fail with another of the errors GStreamer
        // posts for it (which comes first varies); that is noted, not failed.
        const bool outcomeDiffers = openedHere != opened_;
        const bool textDiffers =
            !openedHere && !opened_ && boxes.size() == 1 && boxes[0] != ErrorBoxText(deviceText_);
        if (outcomeDiffers) {
            Check(timedOutHere || timedOutBefore,
                  "the same file ended differently through OPEN: [" + Join(boxes) +
                      "] after the device's '" + (opened_ ? "opened" : deviceText_) + "'");
        }
        if (outcomeDiffers || textDiffers) {
            result_.ending +=
                "; through OPEN: " + (openedHere ? std::string("opened") : "'" + boxes[0] + "'") +
                " after " + bad->Get("ms") + " ms";
        }
        if (!openedHere) {
            Check(boxes.size() == 1 && ProblemWithErrorText(boxes[0]).empty() &&
                      IsErrorBoxText(boxes[0]),
                  "a failed OPEN showed [" + Join(boxes) + "]");
            // The stale state: loaded, the old banner and bar, the device closed.
            Check(bad->Get("FileLoaded") == "1", "FileLoaded was cleared");
            Check(bad->Get("BannerText") == wav.string(), "the banner lost the earlier path");
            Check(bad->Get("MediaLength") == lengthBefore, "MediaLength changed");
            Check(bad->Get("BarMax") == lengthBefore, "the bar's range changed");
            Check(bad->Get("Mode") == "NotOpen", "the device is " + bad->Get("Mode"));
            auto play = Request(probe, {"core-play"}, kRequestBound);
            if (!play) {
                return false;
            }
            Check(play->All("box") == std::vector<std::string>{"No MCI device open."},
                  "PLAY when stale showed [" + Join(play->All("box")) + "]");
        } else {
            Check(input.expect != Expect::kError, "OPEN took a file that is no media");
            Check(bad->Get("BannerText") == input.name, "the banner does not show the new name");
            Check(bad->Get("Mode") == "Stopped", "a new file stands " + bad->Get("Mode"));
        }
        return PlaysAgain(probe);
    }

    bool PlaysAgain(testing::ChildProcess& probe) {
        const auto& mp3 = FindGood("mp3-cbr");
        auto open = Request(probe, {"core-open", mp3.string()}, kOpenBound);
        auto play = open ? Request(probe, {"core-play"}, kRequestBound) : std::nullopt;
        auto heard = play ? Request(probe, {"core-listen", "600"}, kRequestBound) : std::nullopt;
        if (!heard) {
            return false;
        }
        Check(open->All("box").empty() && play->All("box").empty(),
              "the good OPEN and PLAY after showed [" + Join(open->All("box")) +
                  Join(play->All("box")) + "]");
        const double hz = std::stod(heard->Get("frequency"));
        Check(heard->Get("mode") == "Playing",
              "after the good OPEN and PLAY the device is " + heard->Get("mode"));
        Check(std::abs(hz - kFirstSecondHz) < 25.0,
              "the good file after sounded at " + std::to_string(hz) + " Hz, " +
                  heard->Get("heardSamples") + " frames heard");
        return true;
    }

    const fs::path& FindGood(const std::string& kind) const {
        for (const auto& file : good_) {
            if (file.kind == kind) {
                return file.path;
            }
        }
        throw std::invalid_argument(kind);
    }

    static std::string Join(const std::vector<std::string>& texts) {
        std::string all;
        for (const auto& text : texts) {
            all += (all.empty() ? "'" : ", '") + text + "'";
        }
        return all;
    }

    fs::path folder_;
    const std::vector<GoodFile>& good_;
    CaseResult result_;
    std::string deviceText_;
    bool opened_ = false;
};

TEST(BadInputs, EachEndsInAClearErrorOrPlaysWithinBoundsAndThePlayerStaysUsable) {
    testing::TempFolder temp("zorvel-bad-inputs");
    fs::permissions(temp.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const auto good = GenerateGoodFiles(temp.Path() / "good");
    const auto corpusFolder = temp.Path() / "corpus";
    fs::create_directory(corpusFolder);
    const auto corpus = BuildBadInputCorpus(corpusFolder, good);
    NetworkWatch network;

    std::vector<CaseResult> results(corpus.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < corpus.size(); i = next++) {
                results[i] = CaseRunner(temp.Path(), good).Run(corpus[i]);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }

    std::printf("%-40s %s\n", "bad input", "how the open ended");
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const auto& result = results[i];
        std::printf("%-40s %s%s\n", result.label.c_str(), result.ending.c_str(),
                    result.failures.empty() ? "" : "  <-- FAILED");
        if (!result.skipped.empty()) {
            std::printf("SKIPPED %s: %s\n", result.label.c_str(), result.skipped.c_str());
            RecordProperty("skipped_" + result.label, result.skipped);
        }
        for (const auto& failure : result.failures) {
            ADD_FAILURE() << corpus[i].label << " (" << corpus[i].name << "): " << failure;
        }
    }
    if (network.Watching()) {
        EXPECT_FALSE(network.SawConnection()) << "a name that looks like a URL was fetched";
    } else {
        std::printf("note: 127.0.0.1:%d was taken, so fetching was not watched\n", kUrlPort);
    }
    const bool anySkipped = std::any_of(results.begin(), results.end(),
                                        [](const CaseResult& r) { return !r.skipped.empty(); });
    if (geteuid() == 0 && !anySkipped) {
        std::printf("note: no_read_permission ran as uid %u\n", kNobody);
    }
    std::printf("%zu bad inputs tried\n", corpus.size());
}

}  // namespace
}  // namespace zorvel::reliability
