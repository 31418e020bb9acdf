// GST_DEBUG=zorvel:5 says which workaround acted on a file: one line each,
// "workaround: NAME (WHY)", once per file opened however often it acted, and
// none where nothing needed mending.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "CaptureSink.h"
#include "DecoderPolicy.h"
#include "Environment.h"
#include "GstHandles.h"
#include "MediaDebug.h"
#include "SoundServer.h"
#include "TMediaPlayer.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

using namespace std::chrono_literals;

// The zorvel category's lines while it stands, at level 5 as GST_DEBUG=zorvel:5
// asks; GStreamer's own printing to stderr is left out meanwhile.
class WorkaroundLog {
public:
    WorkaroundLog() {
        InitMediaLayer();
        threshold_ = gst_debug_category_get_threshold(zorvel_debug);
        gst_debug_set_active(TRUE);
        gst_debug_category_set_threshold(zorvel_debug, GST_LEVEL_DEBUG);
        gst_debug_remove_log_function(gst_debug_log_default);
        gst_debug_add_log_function(Receive, this, nullptr);
    }
    ~WorkaroundLog() {
        gst_debug_remove_log_function_by_data(this);
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
        gst_debug_category_set_threshold(zorvel_debug, threshold_);
    }
    WorkaroundLog(const WorkaroundLog&) = delete;
    WorkaroundLog& operator=(const WorkaroundLog&) = delete;

    // How often each workaround said it acted since the last call.
    std::map<std::string, int> Take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(acted_, {});
    }

private:
    static void Receive(GstDebugCategory* category, GstDebugLevel, const gchar*, const gchar*, gint,
                        GObject*, GstDebugMessage* message, gpointer self) {
        const std::string line = gst_debug_message_get(message);
        const std::string mark = "workaround: ";
        if (category != zorvel_debug || line.rfind(mark, 0) != 0) {
            return;
        }
        auto* log = static_cast<WorkaroundLog*>(self);
        const std::lock_guard lock(log->mutex_);
        ++log->acted_[line.substr(mark.size(), line.find(" (") - mark.size())];
    }

    GstDebugLevel threshold_;
    std::mutex mutex_;
    std::map<std::string, int> acted_;
};

std::map<std::string, int> Once(const std::set<std::string>& names) {
    std::map<std::string, int> counts;
    for (const std::string& name : names) {
        counts[name] = 1;
    }
    return counts;
}

bool Installed(const char* feature) {
    gst::ObjectHandle<GstPluginFeature> found = gst::ObjectHandle<GstPluginFeature>::TakeRef(
        gst_registry_lookup_feature(gst_registry_get(), feature));
    return static_cast<bool>(found);
}

void PlayToTheEnd(TMediaPlayer& player) {
    player.Play();
    for (auto waited = 0ms; player.Mode() == MediaMode::Playing && waited < 30s; waited += 50ms) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(player.Mode(), MediaMode::Stopped) << "did not end";
}

// A WAV whose header claims 2 147 483 647 Hz.
std::string AbsurdRateWav() {
    const std::string path = TestFolder() + "/absurd-rate.wav";
    WriteToneWav(path, 1, 44100, 2);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(24);
    const char rate[4] = {'\xff', '\xff', '\xff', '\x7f'};
    file.write(rate, sizeof rate);
    return path;
}

struct FileCase {
    const char* name;
    std::function<std::string()> file;
    std::function<void(TMediaPlayer&)> steps;  // after the open
    std::set<std::string> acted;
};

const FileCase kFiles[] = {
    {"plain WAV, played, paused, sought",
     [] {
         return TestMedia({MediaKind::Wav, 3});
     },
     [](TMediaPlayer& player) {
         player.Play();
         std::this_thread::sleep_for(300ms);
         player.Pause();
         player.Seek(1000);
     },
     {}},
    {"MP3, two seeks while playing",
     [] {
         return TestMedia({MediaKind::CbrMp3, 3});
     },
     [](TMediaPlayer& player) {
         player.Play();
         player.Seek(1000);
         player.Seek(2000);
     },
     {"settled after a flushing seek"}},
    {"sox's mu-law WAV with its pad byte",
     [] {
         return TestMedia({MediaKind::WavMulaw, 2, 8000, 1});
     },
     [](TMediaPlayer&) {},
     {"WAV pad byte hidden"}},
    {"IMA ADPCM WAV",
     [] {
         return TestMedia({MediaKind::WavImaAdpcm, 2});
     },
     [](TMediaPlayer&) {},
     {"ADPCM times scaled"}},
    {"Sun AU, sought twice",
     [] {
         return TestMedia({MediaKind::SunAu, 3});
     },
     [](TMediaPlayer& player) {
         player.Seek(1000);
         player.Seek(2000);
     },
     {"AU seeks name their stop"}},
    {"chained Ogg played through its change of format",
     [] {
         return TestMedia({MediaKind::OggChained, 4});
     },
     PlayToTheEnd,
     {"output keeps its format"}},
};

class WorkaroundLogPerFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(WorkaroundLogPerFile, SaysOncePerFileWhichActed) {
    const FileCase& c = GetParam();
    const std::string file = c.file();
    WorkaroundLog log;
    std::set<std::string> acted = c.acted;
    if (file.find(".mp3") != std::string::npos && Installed("avdec_mp3")) {
        acted.insert("mpg123 ranked above libav");
    }
    CaptureSink capture;
    TMediaPlayer player(capture.Factory());
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "the same file opened again");
        player.SetFileName(file);
        player.Open();
        c.steps(player);
        player.Close();
        EXPECT_EQ(log.Take(), Once(acted));
    }
}

std::string FileCaseName(const ::testing::TestParamInfo<FileCase>& param) {
    std::string name;
    for (const char* c = param.param.name; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, WorkaroundLogPerFile, ::testing::ValuesIn(kFiles), FileCaseName);

TEST(WorkaroundLogTest, SaysTheFormatGuardRefusedAnAbsurdRate) {
    const std::string file = AbsurdRateWav();
    WorkaroundLog log;
    CaptureSink capture;
    TMediaPlayer player(capture.Factory());
    player.SetFileName(file);
    EXPECT_THROW(player.Open(), EMCIDeviceError);
    EXPECT_EQ(log.Take(), Once({"implausible format refused"}));
}

// Through the desktop's own output on a private server: the second the server
// holds is capped, a stream whose clock ran on while it stood is made afresh,
// and sound the server held from before a PAUSE plays on the clock as it
// stood.
TEST(WorkaroundLogTest, SaysWhatTheServerOutputNeeded) {
    const std::unique_ptr<SoundServer> server = StartSoundServer(SoundServerKind::kPulseAudio);
    const EnvironmentOverride desktop("PULSE_SERVER", server->Address());
    const std::string file = TestMedia({MediaKind::Wav, 4});
    WorkaroundLog log;
    TMediaPlayer player;
    player.SetFileName(file);
    player.Open();
    std::this_thread::sleep_for(1s);
    player.Play();
    std::this_thread::sleep_for(500ms);
    player.Pause();
    std::this_thread::sleep_for(300ms);
    player.Pause();
    std::this_thread::sleep_for(300ms);
    player.Close();
    EXPECT_EQ(log.Take(), Once({"server buffer capped at 1 s", "server stream made afresh",
                                "played on the clock as it stood"}))
        << player.LastError();
}

}  // namespace
}  // namespace zorvel::testing
