// The real program driven as the desktop drives it, on a private X server,
// session bus, accessibility bus (at-spi2-core's launcher) and sound server:
// a file opened as a screen reader user opens it (OPEN pressed, a name typed
// into the dialog, through two other folders first), then the desktop's
// media controls (playerctl over MPRIS) and a screen reader's moves of the
// seek bar (pyatspi). The window's state follows each; the dialog leaves no
// invalid object behind for the screen reader to ask about.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "Pactl.h"
#include "PrivateDesktop.h"
#include "SoundServer.h"
#include "TempFolder.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

using namespace std::chrono_literals;

// Generous, for a sanitizer build on a loaded machine.
constexpr auto kCallLimit = 60s;
constexpr auto kExitLimit = 30s;
const std::string kBusLauncher = "/usr/libexec/at-spi-bus-launcher";

std::string Trimmed(const std::string& text) {
    const auto end = text.find_last_not_of(" \n");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

class DesktopControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_unique<PrivateDesktop>();
        // The accessibility bus as a desktop session starts it; the program
        // finds it through the session bus (org.a11y.Bus).
        accessibility = std::make_unique<ChildProcess>(
            desktop->Helper({kBusLauncher, "--launch-immediately"}, "atspi"));
        sound = StartSoundServer(SoundServerKind::kPulseAudio);
        file = TestMedia({MediaKind::Wav, 20});
        for (const char* name : {"one.mp3", "two.mp3"}) {
            std::ofstream(first.Path() / name);
            std::ofstream(second.Path() / name);
        }
        ChildOptions options = desktop->Helper({ZORVEL_PLAYER, "-platform", "xcb"}, "player");
        options.extraEnv = {"PULSE_SERVER=" + sound->Address(),
                            // As where a screen reader runs (org.a11y.Status).
                            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                            // The bridge's words on what it was asked.
                            "QT_LOGGING_RULES=qt.accessibility.atspi.debug=true"};
        player = std::make_unique<ChildProcess>(options);
        const auto opened = AtSpi({"open", file, first.Path(), second.Path()});
        ASSERT_TRUE(opened) << desktop->Logs();
        ASSERT_NE(opened->find("walked"), std::string::npos) << *opened;
    }

    void TearDown() override {
        player.reset();
        accessibility.reset();
    }

    std::optional<std::string> Run(std::vector<std::string> argv) {
        ChildOptions options;
        options.argv = std::move(argv);
        options.logPath = desktop->LogPath("clients");
        return OutputOf(options, kCallLimit);
    }
    std::optional<std::string> AtSpi(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {ZORVEL_SYSTEM_PYTHON, ZORVEL_ATSPI_CLIENT};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Run(argv);
    }
    std::string Playerctl(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"playerctl", "--player=zorvel"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Trimmed(Run(argv).value_or("(failed)"));
    }
    double PlayerctlPosition() { return std::stod(Playerctl({"position"})); }
    double SeekBarValue() { return std::stod(AtSpi({"value"}).value_or("nan")); }
    // The status once it has become `status` (a call returns before the
    // handler it asked for has run).
    std::string StatusBecomes(const std::string& status) {
        std::string now;
        for (int i = 0; i < 50 && (now = Playerctl({"status"})) != status; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        return now;
    }

    // The player's stderr but for the bridge's lines about objects asked
    // for after they had gone (the stale questions the client asks).
    std::string PlayerLog() const {
        std::ifstream log(desktop->LogPath("player"));
        std::string text;
        for (std::string line; std::getline(log, line);) {
            if (line.find("Could not find accessible on path") == std::string::npos) {
                text += line + "\n";
            }
        }
        return text;
    }
    // What the accessibility bridge printed that a screen reader would have
    // met: objects it kept though they were no longer valid, and key events
    // the screen reader did not answer.
    void ExpectNoScreenReaderComplaint() const {
        const std::string log = PlayerLog();
        EXPECT_EQ(log.find("Accessible invalid"), std::string::npos) << log;
        EXPECT_EQ(log.find("keyEventError"), std::string::npos) << log;
    }

    TempFolder first{"zorvel-folder"};
    TempFolder second{"zorvel-folder"};
    std::unique_ptr<PrivateDesktop> desktop;
    std::unique_ptr<ChildProcess> accessibility;
    std::unique_ptr<SoundServer> sound;
    std::string file;
    std::unique_ptr<ChildProcess> player;
};

TEST_F(DesktopControlsTest, PlayerctlDrivesTheWindow) {
    const std::string metadata = Playerctl({"metadata"});
    std::cout << "playerctl metadata:\n" << metadata << "\n";
    EXPECT_NE(metadata.find("xesam:title               wav-20s-44100-2ch.wav"), std::string::npos)
        << metadata;
    EXPECT_NE(metadata.find("xesam:url                 file://" + file), std::string::npos);
    EXPECT_NE(metadata.find("mpris:length              20000000"), std::string::npos);
    EXPECT_EQ(Playerctl({"status"}), "Stopped");

    Playerctl({"play-pause"});
    EXPECT_EQ(StatusBecomes("Playing"), "Playing") << PlayerLog();
    std::this_thread::sleep_for(1500ms);
    const double playing = PlayerctlPosition();
    EXPECT_GT(playing, 0.3);
    EXPECT_LT(playing, 4.0);
    const std::string streams = Pactl(sound->Address(), {"list", "sink-inputs"}).value_or("");
    std::cout << "pactl list sink-inputs:\n" << streams << "\n";
    EXPECT_NE(streams.find("application.name = \"ZORVEL PLAYER\""), std::string::npos) << streams;

    Playerctl({"position", "10"});
    EXPECT_NEAR(PlayerctlPosition(), 10.0, 1.0);
    EXPECT_NEAR(SeekBarValue(), 10.0, 1.0);
    Playerctl({"play-pause"});
    EXPECT_EQ(StatusBecomes("Paused"), "Paused");
    const double paused = PlayerctlPosition();
    std::this_thread::sleep_for(500ms);
    EXPECT_DOUBLE_EQ(PlayerctlPosition(), paused);

    const auto introspection = Run({"busctl", "--user", "introspect",
                                    "org.mpris.MediaPlayer2.zorvel", "/org/mpris/MediaPlayer2"});
    std::cout << "busctl --user introspect:\n" << introspection.value_or("(failed)") << "\n";
    ExpectNoScreenReaderComplaint();

    // The desktop's Quit is EXIT: the program ends as from its button.
    Run({"busctl", "--user", "call", "org.mpris.MediaPlayer2.zorvel", "/org/mpris/MediaPlayer2",
         "org.mpris.MediaPlayer2", "Quit"});
    const auto ended = player->WaitForExit(kExitLimit);
    ASSERT_TRUE(ended) << "still running after Quit";
    EXPECT_TRUE(ended->Clean()) << ended->Describe() << "\n" << PlayerLog();
}

TEST_F(DesktopControlsTest, AScreenReaderMovesTheSeekBar) {
    // The window's first position tick after its first OPEN comes first: till
    // then the bar takes no move (the seek handler's rule; a drag there is
    // passed over as well).
    std::this_thread::sleep_for(1200ms);
    const auto before = AtSpi({"tree"});
    ASSERT_TRUE(before);
    EXPECT_NE(before->find("frame 'ZORVEL PLAYER'"), std::string::npos) << *before;
    EXPECT_NE(before->find("slider 'ПОИСК' value=0 [0..20] step=0.001"), std::string::npos)
        << *before;

    // A value set: what a drag there does (stop, seek, play).
    ASSERT_TRUE(AtSpi({"seek", "12"}));
    EXPECT_EQ(StatusBecomes("Playing"), "Playing") << PlayerLog();
    EXPECT_NEAR(PlayerctlPosition(), 12.0, 1.0) << PlayerLog();
    // The bar follows playback from there (the position tick: each second).
    double value = SeekBarValue();
    for (int i = 0; i < 30 && value <= 12.0; ++i) {
        std::this_thread::sleep_for(100ms);
        value = SeekBarValue();
    }
    EXPECT_GT(value, 12.0);
    EXPECT_LT(value, 15.0);
    const auto after = AtSpi({"tree"});
    std::cout << "AT-SPI tree after a seek through it:\n" << after.value_or("(failed)") << "\n";

    // Increase: a page, as the page keys move it, and the seek handler's
    // play after it.
    Playerctl({"pause"});
    EXPECT_EQ(StatusBecomes("Paused"), "Paused");
    const double paused = SeekBarValue();
    ASSERT_TRUE(AtSpi({"increase"}));
    EXPECT_EQ(StatusBecomes("Playing"), "Playing");
    EXPECT_NEAR(SeekBarValue(), paused + 0.002, 0.5);
    ExpectNoScreenReaderComplaint();
}

}  // namespace
}  // namespace zorvel::testing
