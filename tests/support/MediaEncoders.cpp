#include "MediaEncoders.h"

#include <gst/gst.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "GstHandles.h"
#include "WavExtensible.h"

namespace zorvel::testing {
namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("media generator failed: " + command);
    }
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
    Run("lame --quiet " + options + " " + Quoted(wav) + " " + Quoted(out));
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

// sox picks the output by -t, so the partial file's name does not matter.
void Sox(const std::string& wav, const std::string& options, const std::string& out,
         const std::string& effects = "") {
    Run("sox " + Quoted(wav) + " " + options + " " + Quoted(out) + " " + effects);
}

const std::string kFfmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";

// ffmpeg picks the muxer by -f, for the same reason.
void Ffmpeg(const std::string& wav, const std::string& options, const std::string& out) {
    Run(kFfmpeg + "-i " + Quoted(wav) + " " + options + " " + Quoted(out));
}

// The sound next to a moving test picture as long as the sound.
void FfmpegWithVideo(const MediaRecipe& recipe, const std::string& wav, const std::string& options,
                     const std::string& out) {
    const std::string picture = "testsrc=size=" + std::to_string(recipe.videoWidth) + "x" +
                                std::to_string(recipe.videoHeight) +
                                ":rate=" + std::to_string(recipe.videoFps) +
                                ":duration=" + std::to_string(recipe.seconds);
    Ffmpeg(wav, "-f lavfi -i " + picture + " " + options, out);
}

// A small JPEG made by GStreamer, tagged as the front cover.
void EncodeMp3WithCover(const std::string& wav, const std::string& out) {
    const std::string cover = out + ".jpg";
    RunPipeline(
        "videotestsrc num-buffers=1 ! video/x-raw,width=64,height=64 ! jpegenc ! "
        "filesink location=\"" +
        cover + "\"");
    Ffmpeg(wav,
           "-i " + Quoted(cover) +
               " -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -c:v copy -id3v2_version 3"
               " -metadata title=Tones -metadata:s:v 'title=Album cover'"
               " -metadata:s:v 'comment=Cover (front)' -f mp3",
           out);
    std::filesystem::remove(cover);
}

// The tones cut in two at a whole second (past the middle), the second part
// made into another format first, each encoded on its own by `encode(part,
// out)` and the two files joined byte for byte, as users join files with cat.
template <typename Encode>
void EncodeJoined(const MediaRecipe& recipe, const std::string& wav,
                  const std::string& secondFormat, const std::string& out, Encode encode) {
    const std::string half = std::to_string((recipe.seconds + 1) / 2);
    const std::string first = out + ".1.wav";
    const std::string second = out + ".2.wav";
    Sox(wav, "", first, "trim 0 " + half);
    Sox(wav, secondFormat, second, "trim " + half);
    encode(first, out + ".1");
    encode(second, out + ".2");
    Run("cat " + Quoted(out + ".1") + " " + Quoted(out + ".2") + " > " + Quoted(out));
    for (const std::string& part : {first, second, out + ".1", out + ".2"}) {
        std::filesystem::remove(part);
    }
}

void EncodeOggChained(const MediaRecipe& recipe, const std::string& wav, const std::string& out) {
    const std::string halfRate = std::to_string(recipe.sampleRate / 2);
    EncodeJoined(recipe, wav, "-c 1 -r " + halfRate, out,
                 [](const std::string& part, const std::string& encoded) {
                     Run("oggenc --quiet -q 4 -o " + Quoted(encoded) + " " + Quoted(part));
                 });
}

void EncodeMp3RateChange(const MediaRecipe& recipe, const std::string& wav,
                         const std::string& out) {
    EncodeJoined(recipe, wav, "-r 48000", out,
                 [](const std::string& part, const std::string& encoded) {
                     Run("lame --quiet -t -b 128 " + Quoted(part) + " " + Quoted(encoded));
                 });
}

void EncodeImaAdpcmExtensible(const std::string& wav, const std::string& out) {
    const std::string plain = out + ".plain";
    Sox(wav, "-e ima-adpcm -t wav", plain);
    RewriteAsExtensible(plain, out);
    std::filesystem::remove(plain);
}

}  // namespace

void EncodeMedia(const MediaRecipe& recipe, const std::string& wav, const std::string& out) {
    switch (recipe.kind) {
        case MediaKind::Wav:
            std::filesystem::copy_file(wav, out);
            return;
        case MediaKind::CbrMp3:
        case MediaKind::CbrMp3NoHeader:
        case MediaKind::VbrMp3Xing:
        case MediaKind::VbrMp3NoHeader:
            return EncodeMp3(recipe, wav, out);
        case MediaKind::AviMjpeg:
        case MediaKind::AviMpeg4:
        case MediaKind::AviVideoOnly:
            return EncodeAvi(recipe, wav, out);
        case MediaKind::Mp3Id3Cover:
            return EncodeMp3WithCover(wav, out);
        case MediaKind::WavPcm8:
            return Sox(wav, "-b 8 -e unsigned-integer -t wav", out);
        case MediaKind::WavPcm24:
            return Sox(wav, "-b 24 -e signed-integer -t wav", out);
        case MediaKind::WavPcm32:
            return Ffmpeg(wav, "-c:a pcm_s32le -f wav", out);
        case MediaKind::WavFloat:
            return Sox(wav, "-b 32 -e floating-point -t wav", out);
        case MediaKind::WavAlaw:
            return Ffmpeg(wav, "-c:a pcm_alaw -f wav", out);
        case MediaKind::WavMulaw: {
            const int samples = recipe.seconds * recipe.sampleRate - 1;
            return Sox(wav, "-e mu-law -t wav", out, "trim 0 " + std::to_string(samples) + "s");
        }
        case MediaKind::WavImaAdpcm:
            return Sox(wav, "-e ima-adpcm -t wav", out);
        case MediaKind::WavImaAdpcmExt:
            return EncodeImaAdpcmExtensible(wav, out);
        case MediaKind::WavMsAdpcm:
            return Sox(wav, "-e ms-adpcm -t wav", out);
        case MediaKind::WavGsm:
            return Sox(wav, "-e gsm-full-rate -t wav", out);
        case MediaKind::WavSurround51:
            return Ffmpeg(wav, "-c:a pcm_s16le -channel_layout 5.1 -f wav", out);
        case MediaKind::Flac:
            return Sox(wav, "-t flac", out);
        case MediaKind::OggVorbis:
            return Ffmpeg(wav, "-c:a libvorbis -q:a 4 -f ogg", out);
        case MediaKind::OggOpus:
            return Ffmpeg(wav, "-c:a libopus -b:a 96k -f opus", out);
        case MediaKind::M4aAac:
            return Ffmpeg(wav, "-c:a aac -b:a 128k -f ipod", out);
        case MediaKind::AviMjpegPcm:
            return FfmpegWithVideo(recipe, wav, "-c:v mjpeg -c:a pcm_s16le -f avi", out);
        case MediaKind::AviH264Ac3:
            return FfmpegWithVideo(recipe, wav, "-c:v libx264 -pix_fmt yuv420p -c:a ac3 -f avi",
                                   out);
        case MediaKind::MkvVp8Vorbis:
            return FfmpegWithVideo(recipe, wav, "-c:v libvpx -c:a libvorbis -f matroska", out);
        case MediaKind::SunAu:
            return Ffmpeg(wav, "-c:a pcm_s16be -f au", out);
        case MediaKind::Wave64:
            return Ffmpeg(wav, "-c:a pcm_s16le -f w64", out);
        case MediaKind::Mmf:
            return Ffmpeg(wav, "-c:a adpcm_yamaha -f mmf", out);
        case MediaKind::OggChained:
            return EncodeOggChained(recipe, wav, out);
        case MediaKind::Mp3RateChange:
            return EncodeMp3RateChange(recipe, wav, out);
        case MediaKind::MpegPsMp2:
            return FfmpegWithVideo(recipe, wav, "-c:v mpeg2video -c:a mp2 -b:a 192k -f vob", out);
        case MediaKind::MpegTsAac:
            return FfmpegWithVideo(recipe, wav, "-c:v mpeg2video -c:a aac -b:a 128k -f mpegts",
                                   out);
    }
    throw std::runtime_error("no encoder for this kind");
}

}  // namespace zorvel::testing
