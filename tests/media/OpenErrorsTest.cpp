#include <gst/gst.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "Environment.h"
#include "Exception.h"
#include "MediaUri.h"
#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

namespace fs = std::filesystem;

// Bad names, made in a folder of their own; each open must fail with the
// media layer's text and leave the device closed.
class OpenErrorsTest : public PlayerFixture {
protected:
    void SetUp() override {
        folder = TestFolder() + "/bad";
        fs::create_directories(folder);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string Socket(const std::string& name) {
        const std::string path = folder + "/" + name;
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
        return path;
    }

    // Opens a good file first, so the test also sees that file closed.
    std::string OpenFailure(const std::string& name) {
        OpenFile(Media(MediaKind::Wav, 2));
        player.SetFileName(name);
        std::string text = "(no error)";
        try {
            player.Open();
        } catch (const EMCIDeviceError& error) {
            text = error.what();
        }
        EXPECT_EQ(player.Mode(), MediaMode::NotOpen) << name;
        EXPECT_EQ(capture.LiveSinks(), 0) << name;
        return text;
    }

    std::string folder;
};

TEST_F(OpenErrorsTest, EachBadInputFailsWithTheMediaLayersText) {
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    std::string text;
    for (int line = 0; line < 2000; ++line) {
        text += "a line of plain text, number " + std::to_string(line) + "\n";
    }
    const std::string fifo = folder + "/fifo.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder + "/folder.mp3");

    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {folder + "/missing.mp3", "Resource not found."},
        {folder + "/folder.mp3", "\"" + folder + "/folder.mp3\" is a directory."},
        {Write("empty.mp3", ""), "Stream contains no data."},
        {Write("random.mp3", noise), "Could not determine type of stream."},
        {Write("text.wav", text), "This appears to be a text file"},
        {fifo, "\"" + fifo + "\" is not a regular file."},
        {"/dev/null", "\"/dev/null\" is not a regular file."},
        {Socket("socket.mp3"), "\"" + folder + "/socket.mp3\" is not a regular file."},
        {"http://127.0.0.1:9/x.mp3", "Resource not found."},
        {"file:///no/such/file.mp3", "Resource not found."},
        {TestMedia({MediaKind::AviVideoOnly, 1}), "The file has no sound."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenFailure(c.name), c.text) << c.name;
    }
}

// Keeps elements out of decodebin's choice while it stands, as if their
// plugins were not installed.
class LeftOut {
public:
    explicit LeftOut(const std::vector<const char*>& names) {
        gst_init(nullptr, nullptr);
        for (const char* name : names) {
            if (GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), name)) {
                ranks_.emplace_back(feature, gst_plugin_feature_get_rank(feature));
                gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
            }
        }
    }
    ~LeftOut() {
        for (const auto& [feature, rank] : ranks_) {
            gst_plugin_feature_set_rank(feature, rank);
            gst_object_unref(feature);
        }
    }
    LeftOut(const LeftOut&) = delete;
    LeftOut& operator=(const LeftOut&) = delete;

private:
    std::vector<std::pair<GstPluginFeature*, guint>> ranks_;
};

// A sound that no installed element reads: GStreamer's text and its own name
// for what is missing, whether decodebin lacks the container's demuxer or the
// sound's decoder beside a picture it hands on. A missing picture decoder is
// not named: it would bring no sound.
TEST_F(OpenErrorsTest, AMissingDemuxerOrSoundDecoderIsNamed) {
    const std::string ffmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
    const std::string tone = "-f lavfi -i sine=frequency=440:duration=1 ";
    const std::string picture = "-f lavfi -i testsrc=duration=1:size=64x48:rate=10 ";
    struct Case {
        std::string name;
        std::string encode;
        std::vector<const char*> leftOut;
        std::string text;
    };
    const Case cases[] = {
        {"wma.wma",
         tone + "-c:a wmav2",
         {"asfdemux"},
         "Your GStreamer installation is missing a plug-in: Advanced Streaming Format (ASF) "
         "demuxer."},
        {"mjpeg-wma.avi",
         tone + picture + "-c:v mjpeg -c:a wmav2",
         {"avdec_wmav2"},
         "Your GStreamer installation is missing a plug-in: Windows Media Audio 8 decoder."},
        {"mjpeg.avi",
         picture + "-c:v mjpeg",
         {"jpegdec", "jpegparse", "avdec_mjpeg"},
         "The file has no sound."},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        ASSERT_EQ(std::system((ffmpeg + c.encode + " \"" + path + "\"").c_str()), 0) << c.name;
        const LeftOut leftOut(c.leftOut);
        EXPECT_EQ(OpenFailure(path), c.text) << c.name;
    }
}

// Names are local file names whatever characters they hold.
TEST_F(OpenErrorsTest, NamesWithUnusualCharactersOpen) {
    const std::string source = Media(MediaKind::Wav, 2);
    for (const std::string name :
         {"a#b.wav", "100%.wav", "50%20off.wav", "with space.wav", "what?.wav",
          "gr\xc3\xbc\xc3\x9f\x65.wav", "\xe9t\xe9.wav", "semi;colon&amp.wav"}) {
        const std::string path = folder + "/" + name;
        fs::copy_file(source, path, fs::copy_options::overwrite_existing);
        OpenFile(path);
        EXPECT_EQ(player.Length(), 2000) << name;
    }
}

// A typed URL names a local file: here one relative to the working folder.
TEST_F(OpenErrorsTest, ATypedUrlIsALocalFileNameNeverFetched) {
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    fs::create_directories("http:/127.0.0.1:9");
    fs::copy_file(Media(MediaKind::Wav, 2), "http:/127.0.0.1:9/x.wav",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(LocalFileUri("http://127.0.0.1:9/x.wav").rfind("file:///", 0), 0u);
    OpenFile("http://127.0.0.1:9/x.wav");
    EXPECT_EQ(player.Length(), 2000);
    fs::current_path(before);
}

// With no audio output at all, OPEN says so with the sound system's text
// rather than playing into nothing. The test takes both outputs away for
// itself, whatever the machine has: the sound server by an address where none
// listens, and ALSA's devices by a configuration that names none (ALSA reads
// its configuration again when the variable changes).
TEST(DefaultOutputTest, NoSoundServerAndNoDeviceMeansOpenFails) {
    const std::optional<std::string> serverBefore = EnvironmentValue("PULSE_SERVER");
    const std::optional<std::string> alsaBefore = EnvironmentValue("ALSA_CONFIG_PATH");
    const std::string file = TestMedia({MediaKind::Wav, 1});
    const std::string noDevices = TestFolder() + "/alsa-without-devices.conf";
    std::ofstream(noDevices) << "# No PCM is defined here, not even \"default\".\n";
    {
        const EnvironmentOverride noServer("PULSE_SERVER", "unix:/nonexistent/zorvel-test-socket");
        const EnvironmentOverride noCard("ALSA_CONFIG_PATH", noDevices);
        TMediaPlayer player;
        player.SetFileName(file);
        try {
            player.Open();
            ADD_FAILURE() << "opened with no audio output";
        } catch (const EMCIDeviceError& error) {
            EXPECT_STRNE(error.what(), "");
            EXPECT_STRNE(error.what(), "Unknown error code");
        }
        EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    }
    // The tests after this one, in the same process, find what it found.
    EXPECT_EQ(EnvironmentValue("PULSE_SERVER"), serverBefore);
    EXPECT_EQ(EnvironmentValue("ALSA_CONFIG_PATH"), alsaBefore);
}

}  // namespace
}  // namespace zorvel::testing
