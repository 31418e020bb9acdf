/*
 * Makes test MP3s by running sox and then lame or ffmpeg through the shell, and moves whole files
 * to and from strings. MakeMp3 uses the file system as its cache: the name is derived from the
 * source's fields, and a file already there is returned without running a tool. A tool that fails
 * raises an exception that carries its command line.
 */
#include "Mp3Sources.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TestMedia.h"

namespace zorvel::testing {
namespace {

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("media generator failed: " + command);
    }
}

// The defaults give "silence_2.000000s_44100_2chlame_t__V_4.mp3". Replacing all but letters,
// digits and dots also keeps spaces and quotes out of the single-quoted shell arguments.
std::string FileNameFor(const Mp3Source& source) {
    std::string name = (source.sound.empty() ? "silence" : source.sound) + "-" +
                       std::to_string(source.seconds) + "s-" + std::to_string(source.sampleRate) +
                       "-" + std::to_string(source.channels) + "ch" +
                       (source.byFfmpeg ? "ffmpeg" : "lame") + source.options;
    for (char& c : name) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.';
        c = plain ? c : '_';
    }
    return name + ".mp3";
}

}  // namespace

std::string MakeMp3(const Mp3Source& source) {
    const std::string path = TestFolder() + "/" + FileNameFor(source);
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::string wav = path + ".wav";
    const std::string length = std::to_string(source.seconds);
    // -R: the same noise every run, so that a file is the same file.
    Run("sox -R -n -r " + std::to_string(source.sampleRate) + " -c " +
        std::to_string(source.channels) + " '" + wav + "' " +
        (source.sound.empty() ? "trim 0 " + length
                              : "synth " + length + " " + source.sound + " vol 0.5"));
    // The encoder writes under another name and the rename comes last, so an encoder that fails
    // midway leaves nothing that the check above would take for a finished file. As ".part" tells
    // ffmpeg no format, its options have to name one.
    const std::string partial = path + ".part";
    Run(source.byFfmpeg ? "ffmpeg -nostdin -hide_banner -loglevel error -i '" + wav + "' " +
                              source.options + " '" + partial + "'"
                        : "lame --quiet " + source.options + " '" + wav + "' '" + partial + "'");
    std::filesystem::remove(wav);
    std::filesystem::rename(partial, path);
    return path;
}

std::string ReadBytes(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string WriteBytes(const std::string& name, const std::string& bytes) {
    const std::string path = TestFolder() + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before a caller opens the path. An earlier file of that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace zorvel::testing
