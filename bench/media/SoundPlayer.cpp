#include "SoundPlayer.h"

#include <gst/gst.h>

#include "GstHandles.h"
#include "TMediaPlayer.h"

namespace zorvel::bench {
namespace {

// The device, through the same calls the window's buttons and seek bar make.
class DevicePlayer final : public SoundPlayer {
public:
    explicit DevicePlayer(const std::string& path) {
        player_.SetFileName(path);
        player_.Open();
    }
    void Play() override { player_.Play(); }
    void Pause() override { player_.Pause(); }
    void Resume() override { player_.Pause(); }  // PAUSE again resumes
    void Stop() override {
        player_.Seek(0);
        player_.Stop();
    }
    void SeekWhilePlaying(int ms) override {
        player_.Stop();
        player_.Seek(ms);
        player_.Play();
    }
    int Position() override { return player_.Position(); }

private:
    TMediaPlayer player_;
};

// A stock playbin playing sound only, as `gst-launch-1.0 playbin flags=audio`
// would, into PulseAudio; prerolled when opened. Its video sink is named:
// left to choose one, playbin tries the machine's video outputs while it
// plugs the decoders, and plugins-bad's DirectFB output can take a second and
// crash.
class PlaybinPlayer final : public SoundPlayer {
public:
    PlaybinPlayer(const std::string& path, bool preroll)
        : playbin_(gst::Element::SinkRef(gst_element_factory_make("playbin", nullptr))) {
        gst::String uri(gst_filename_to_uri(path.c_str(), nullptr));
        g_object_set(playbin_.get(), "uri", uri.get(), "audio-sink",
                     gst_element_factory_make("pulsesink", nullptr), "video-sink",
                     gst_element_factory_make("fakesink", nullptr), nullptr);
        gst_util_set_object_arg(G_OBJECT(playbin_.get()), "flags", "audio");
        if (preroll) {
            SetState(GST_STATE_PAUSED);
        }
    }
    ~PlaybinPlayer() override { gst_element_set_state(playbin_.get(), GST_STATE_NULL); }
    PlaybinPlayer(const PlaybinPlayer&) = delete;
    PlaybinPlayer& operator=(const PlaybinPlayer&) = delete;

    void Play() override { gst_element_set_state(playbin_.get(), GST_STATE_PLAYING); }
    void Pause() override { gst_element_set_state(playbin_.get(), GST_STATE_PAUSED); }
    void Resume() override { Play(); }
    void Stop() override {
        SetState(GST_STATE_PAUSED);
        Seek(0);
    }
    void SeekWhilePlaying(int ms) override { Seek(ms); }
    int Position() override {
        gint64 position = 0;
        gst_element_query_position(playbin_.get(), GST_FORMAT_TIME, &position);
        return static_cast<int>((position + GST_MSECOND / 2) / GST_MSECOND);
    }

private:
    void SetState(GstState state) {
        gst_element_set_state(playbin_.get(), state);
        gst_element_get_state(playbin_.get(), nullptr, nullptr, 5 * GST_SECOND);
    }
    void Seek(int ms) {
        gst_element_seek_simple(
            playbin_.get(), GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            static_cast<gint64>(ms) * GST_MSECOND);
        gst_element_get_state(playbin_.get(), nullptr, nullptr, 5 * GST_SECOND);
    }

    gst::Element playbin_;
};

}  // namespace

PlayerMaker DeviceOf(const std::string& path) {
    return [path] { return std::make_unique<DevicePlayer>(path); };
}

PlayerMaker PlaybinOf(const std::string& path) {
    return [path] { return std::make_unique<PlaybinPlayer>(path, true); };
}

PlayerMaker FreshPlaybinOf(const std::string& path) {
    return [path] { return std::make_unique<PlaybinPlayer>(path, false); };
}

}  // namespace zorvel::bench
