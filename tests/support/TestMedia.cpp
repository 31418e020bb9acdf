#include "TestMedia.h"

#include <gst/gst.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "GstHandles.h"

namespace zorvel::testing {
namespace {

void PutLE(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string FileNameFor(const MediaRecipe& recipe) {
    std::string name = std::string(KindName(recipe.kind)) + "-" + std::to_string(recipe.seconds) +
                       "s-" + std::to_string(recipe.sampleRate) + "-" +
                       std::to_string(recipe.channels) + "ch";
    switch (recipe.kind) {
        case MediaKind::Wav:
            return name + ".wav";
        case MediaKind::AviMjpeg:
        case MediaKind::AviMpeg4:
        case MediaKind::AviVideoOnly:
            return name + "-" + std::to_string(recipe.videoWidth) + "x" +
                   std::to_string(recipe.videoHeight) + "@" + std::to_string(recipe.videoFps) +
                   ".avi";
        default:
            return name + ".mp3";
    }
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("media generator failed: " + command);
    }
}

void EncodeMp3(const MediaRecipe& recipe, const std::string& wav, const std::string& out) {
    const bool low = recipe.sampleRate < 32000;
    std::string options;
    switch (recipe.kind) {
        case MediaKind::CbrMp3:
            options = low ? "-b 32" : "-b 128";
            break;
        case MediaKind::CbrMp3NoHeader:
            options = low ? "-t -b 32" : "-t -b 128";
            break;
        case MediaKind::VbrMp3Xing:
            options = "-V 4";
            break;
        default:
            options = "-t -V 4";
            break;
    }
    Run("lame --quiet " + options + " '" + wav + "' '" + out + "'");
}

void RunPipeline(const std::string& description) {
    gst_init(nullptr, nullptr);
    GError* failure = nullptr;
    gst::Element pipeline = gst::Element::SinkRef(gst_parse_launch(description.c_str(), &failure));
    gst::Error error(failure);
    if (!pipeline || error) {
        throw std::runtime_error("cannot build " + description);
    }
    gst::Bus bus = gst::Bus::TakeRef(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    gst::Message done{gst_bus_timed_pop_filtered(
        bus.get(), 30 * 60 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!done || GST_MESSAGE_TYPE(done.get()) != GST_MESSAGE_EOS) {
        throw std::runtime_error("media generator failed: " + description);
    }
}

void EncodeAvi(const MediaRecipe& recipe, const std::string& wav, const std::string& out) {
    const std::string video = recipe.kind == MediaKind::AviMpeg4 ? "avenc_mpeg4" : "jpegenc";
    const std::string bitrate = recipe.sampleRate < 32000 ? "32" : "128";
    std::string description;
    if (recipe.kind != MediaKind::AviVideoOnly) {
        description = "filesrc location=\"" + wav + "\" ! wavparse ! audioconvert ! " +
                      "lamemp3enc target=bitrate cbr=true bitrate=" + bitrate +
                      " ! mpegaudioparse ! queue ! mux. ";
    }
    description += "videotestsrc pattern=ball num-buffers=" +
                   std::to_string(recipe.seconds * recipe.videoFps) +
                   " ! video/x-raw,width=" + std::to_string(recipe.videoWidth) +
                   ",height=" + std::to_string(recipe.videoHeight) +
                   ",framerate=" + std::to_string(recipe.videoFps) + "/1 ! videoconvert ! " +
                   video + " ! queue ! avimux name=mux ! filesink location=\"" + out + "\"";
    RunPipeline(description);
}

struct FolderRemover {
    std::string path;
    ~FolderRemover() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const char* KindName(MediaKind kind) {
    switch (kind) {
        case MediaKind::Wav:
            return "wav";
        case MediaKind::CbrMp3:
            return "cbr-mp3";
        case MediaKind::CbrMp3NoHeader:
            return "cbr-mp3-noheader";
        case MediaKind::VbrMp3Xing:
            return "vbr-mp3-xing";
        case MediaKind::VbrMp3NoHeader:
            return "vbr-mp3-noheader";
        case MediaKind::AviMjpeg:
            return "avi-mjpeg";
        case MediaKind::AviMpeg4:
            return "avi-mpeg4";
        case MediaKind::AviVideoOnly:
            return "avi-video-only";
    }
    return "unknown";
}

void WriteToneWav(const std::string& path, int seconds, int sampleRate, int channels) {
    std::ofstream out(path, std::ios::binary);
    const auto frames =
        static_cast<std::uint32_t>(seconds) * static_cast<std::uint32_t>(sampleRate);
    const auto blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const std::uint32_t dataBytes = frames * blockAlign;
    out.write("RIFF", 4);
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, static_cast<std::uint32_t>(channels), 2);
    PutLE(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<std::uint32_t>(sampleRate) * blockAlign, 4);
    PutLE(out, blockAlign, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    // Phase-continuous, so no click marks the change of second.
    double phase = 0.0;
    std::vector<char> second(static_cast<std::size_t>(sampleRate) * blockAlign);
    for (int s = 0; s < seconds; ++s) {
        const double step = 2.0 * std::numbers::pi * ToneAt(s) / sampleRate;
        std::size_t at = 0;
        for (int i = 0; i < sampleRate; ++i) {
            const auto value = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)));
            phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
            for (int c = 0; c < channels; ++c) {
                const auto bits = static_cast<std::uint16_t>(value);
                second[at++] = static_cast<char>(bits & 0xFF);
                second[at++] = static_cast<char>(bits >> 8);
            }
        }
        out.write(second.data(), static_cast<std::streamsize>(second.size()));
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string MakeMedia(const MediaRecipe& recipe, const std::string& folder) {
    const std::string path = folder + "/" + FileNameFor(recipe);
    if (std::filesystem::exists(path)) {
        return path;
    }
    // Made under a temporary name, so an interrupted run leaves no half file.
    const std::string partial = path + ".part" + std::to_string(getpid());
    if (recipe.kind == MediaKind::Wav) {
        WriteToneWav(partial, recipe.seconds, recipe.sampleRate, recipe.channels);
    } else {
        const std::string wav = partial + ".wav";
        WriteToneWav(wav, recipe.seconds, recipe.sampleRate, recipe.channels);
        if (recipe.kind == MediaKind::AviMjpeg || recipe.kind == MediaKind::AviMpeg4 ||
            recipe.kind == MediaKind::AviVideoOnly) {
            EncodeAvi(recipe, wav, partial);
        } else {
            EncodeMp3(recipe, wav, partial);
        }
        std::filesystem::remove(wav);
    }
    std::filesystem::rename(partial, path);
    return path;
}

const std::string& TestFolder() {
    static const FolderRemover folder{[] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temp folder");
        }
        return pattern;
    }()};
    return folder.path;
}

int DecodedMilliseconds(const std::string& path) {
    gst_init(nullptr, nullptr);
    GError* failure = nullptr;
    gst::String uri(gst_filename_to_uri(path.c_str(), &failure));
    gst::Error error(failure);
    if (!uri) {
        throw std::runtime_error("no URI for " + path);
    }
    // Only the sound is decoded, and no player element is involved: a
    // picture stream is left alone rather than handed to a video sink.
    const std::string description =
        std::string("uridecodebin uri=\"") + uri.get() +
        "\" caps=audio/x-raw expose-all-streams=false ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
        "fakesink name=counter sync=false signal-handoffs=true";
    gst::Element pipeline = gst::Element::SinkRef(gst_parse_launch(description.c_str(), nullptr));
    if (!pipeline) {
        throw std::runtime_error("cannot decode " + path);
    }
    gst::Element counter =
        gst::Element::TakeRef(gst_bin_get_by_name(GST_BIN_CAST(pipeline.get()), "counter"));
    std::uint64_t bytes = 0;
    g_signal_connect(counter.get(), "handoff",
                     G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                         *static_cast<std::uint64_t*>(data) += gst_buffer_get_size(buffer);
                     }),
                     &bytes);
    gst::Bus bus = gst::Bus::TakeRef(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    gst::Message done{gst_bus_timed_pop_filtered(
        bus.get(), 120 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!done || GST_MESSAGE_TYPE(done.get()) != GST_MESSAGE_EOS) {
        throw std::runtime_error("cannot decode " + path);
    }
    const std::uint64_t frames = bytes / 4;
    return static_cast<int>((frames * 1000 + 22050) / 44100);
}

std::string TestMedia(const MediaRecipe& recipe) {
    return MakeMedia(recipe, TestFolder());
}

}  // namespace zorvel::testing
