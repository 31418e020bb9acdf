/*
 * Fills a folder with files that are damaged, unreadable, not media at all or oddly named, and
 * lists each with the name to open and the outcome to expect. CorpusBuilder does this in one pass:
 * its steps write files derived from the good ones and append entries to a shared list, which is
 * handed over at the end. One generator with a fixed seed serves the junk and the bit flips, so
 * the order of the steps and of the good files decides the bytes. The folder must exist and be
 * fresh.
 */
#include "BadInputCorpus.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <tuple>

#include "Mutator.h"

namespace zorvel::reliability {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives empty bytes, not an exception.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also sets the stream's fail state, so this one test covers opening and
    // writing.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes RandomBytes(std::size_t count, std::mt19937_64& random) {
    Bytes bytes(count);
    for (auto& b : bytes) {
        // One draw per byte, so `count` also decides where the generator stands for whoever uses
        // it next.
        b = static_cast<unsigned char>(random() & 0xFFu);
    }
    return bytes;
}

Bytes TextBytes() {
    std::string text;
    for (int line = 0; line < 2000; ++line) {
        text += "Line " + std::to_string(line) + ": this is a plain text file, not media.\n";
    }
    return Bytes(text.begin(), text.end());
}

// Works byte by byte on plain ASCII ranges, independent of the locale: "name_what?.wav" becomes
// "name_what__wav", and a two-byte UTF-8 letter becomes two underscores. Labels that differ only
// in punctuation end up equal, so tell new cases apart by letters or digits.
std::string Label(std::string text) {
    for (auto& c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) {
            c = '_';
        }
    }
    return text;
}

// The result refers into `good` and lives no longer than that vector; the first file of the kind
// wins.
const GoodFile& Find(const std::vector<GoodFile>& good, const std::string& kind) {
    for (const auto& file : good) {
        if (file.kind == kind) {
            return file;
        }
    }
    throw std::invalid_argument("no good file of kind " + kind);
}

// Good for a single Build, which moves the list out. It keeps a reference to the good files, so
// they must outlive it.
class CorpusBuilder {
public:
    CorpusBuilder(const fs::path& folder, const std::vector<GoodFile>& good)
        : folder_(folder), good_(good) {}

    std::vector<BadInput> Build() {
        AddNotFiles();
        AddJunk();
        for (const auto& file : good_) {
            AddDamagedCopies(file);
        }
        AddAbsurdWavFormats();
        AddUnreadable();
        AddOddNames();
        AddUrlNames();
        return std::move(corpus_);
    }

private:
    // Only the label is cleaned; the name is kept byte for byte, as its odd characters are what is
    // tested. The values are given by position and must follow the order of BadInput's fields.
    void Add(const std::string& label, std::string name, Expect expect = Expect::kError,
             fs::path workingDirectory = {}, bool unprivileged = false, bool watchNetwork = false) {
        corpus_.push_back({Label(label), std::move(name), expect, std::move(workingDirectory),
                           unprivileged, watchNetwork});
    }

    fs::path Write(const std::string& name, const Bytes& bytes) {
        const auto path = folder_ / name;
        WriteAll(path, bytes);
        return path;
    }

    void AddNotFiles() {
        Add("missing", (folder_ / "does not exist.mp3").string());
        fs::create_directory(folder_ / "folder.mp3");
        Add("folder", (folder_ / "folder.mp3").string());
        const auto fifo = folder_ / "no writer.mp3";
        // Opening a FIFO to read normally blocks until a writer comes, and here none does. mkfifo
        // fails when the name exists, so a second build in the same folder throws.
        if (mkfifo(fifo.c_str(), 0644) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        Add("fifo_without_writer", fifo.string());
        Add("empty_name", "");
    }

    void AddJunk() {
        for (const char* extension : {"mp3", "wav", "avi"}) {
            const std::string ext = extension;
            Add("zero_bytes_" + ext, Write("zero." + ext, {}).string());
            Add("random_bytes_" + ext,
                Write("random." + ext, RandomBytes(65536, random_)).string());
        }
        Add("text_named_mp3", Write("notes.mp3", TextBytes()).string());
        Add("text_file", Write("notes.txt", TextBytes()).string());
    }

    void AddDamagedCopies(const GoodFile& file) {
        const Bytes original = ReadAll(file.path);
        const auto ext = file.path.extension().string();
        const auto stem = file.kind;
        // Lengths are capped at the file's size, since a short file may have fewer than 200 bytes.
        for (const std::size_t keep : {std::size_t{12}, std::size_t{200}, original.size() / 2}) {
            Bytes cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(keep, original.size())));
            // The half is labelled 50, for percent, so that the label does not depend on the
            // file's size; the file name carries the byte count. A 48000-byte WAV gives the label
            // "truncated_wav_50" and the file "cut-24000-wav.wav".
            Add("truncated_" + stem + "_" + std::to_string(keep == original.size() / 2 ? 50 : keep),
                Write("cut-" + std::to_string(keep) + "-" + stem + ext, cut).string(),
                Expect::kEither);
        }
        for (int copy = 0; copy < 2; ++copy) {
            const auto flipped = Mutate(original, Mutation::kBitFlips, random_);
            Add("bitflipped_" + stem + "_" + std::to_string(copy),
                Write("flip-" + std::to_string(copy) + "-" + stem + ext, flipped.bytes).string(),
                Expect::kEither);
        }
        auto headerless = original;
        // The length stays the same and the data after the first 64 bytes is intact; a shorter
        // file is zeroed whole.
        const auto clearTo = std::min<std::size_t>(headerless.size(), 64);
        std::fill_n(headerless.begin(), clearTo, static_cast<unsigned char>(0));
        Add("header_zeroed_" + stem, Write("nohead-" + stem + ext, headerless).string(),
            Expect::kEither);
    }

    // A WAV whose header claims an absurd sample rate: converting that to the
    // output's rate made the resampler ask for gigabytes and abort the process.
    void AddAbsurdWavFormats() {
        // The offsets hold for a WAV whose "fmt " chunk comes directly after the RIFF header, and
        // the good file needs at least 28 bytes, as the sample rate ends there.
        const Bytes original = ReadAll(Find(good_, "wav").path);
        constexpr std::size_t kChannelsOffset = 22;
        constexpr std::size_t kSampleRateOffset = 24;
        const std::vector<std::tuple<std::string, std::size_t, std::uint32_t, std::size_t>> cases =
            {{"wav_sample_rate_2147483647", kSampleRateOffset, 0x7FFFFFFFu, 4},
             {"wav_sample_rate_4000000", kSampleRateOffset, 4000000u, 4},
             {"wav_sample_rate_1", kSampleRateOffset, 1u, 4},
             {"wav_channels_65535", kChannelsOffset, 0xFFFFu, 2}};
        for (const auto& [label, offset, value, width] : cases) {
            Bytes bytes = original;
            for (std::size_t i = 0; i < width; ++i) {
                // WAV fields are little-endian, lowest byte first: 4000000 is 0x003D0900 and is
                // written as 00 09 3D 00. The other header fields keep their old values and so no
                // longer agree with the changed one.
                bytes[offset + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
            }
            Add(label, Write(label + ".wav", bytes).string(), Expect::kEither);
        }
    }

    void AddUnreadable() {
        const auto& wav = Find(good_, "wav");
        // Works on a copy, because other steps still read the good file. The entry is marked
        // unprivileged since root may read a file whatever its permission bits say.
        const auto path = Write("locked.wav", ReadAll(wav.path));
        fs::permissions(path, fs::perms::none);
        Add("no_read_permission", path.string(), Expect::kError, {}, true);
    }

    void AddOddNames() {
        const auto& mp3 = Find(good_, "mp3-cbr");
        const auto& wav = Find(good_, "wav");
        // Each of these is a real file name to be taken literally: "%20" is three characters, not
        // a space, and '?' or '#' starts no query or fragment. That is why they are all expected
        // to play.
        const std::vector<std::pair<std::string, const GoodFile*>> names = {
            {"with spaces in it.mp3", &mp3},
            {"hash#tag.mp3", &mp3},
            {"100% sure.wav", &wav},
            {"escaped%20name%41.mp3", &mp3},
            {"what?.wav", &wav},
            {"what?x=1&y=2.mp3", &mp3},
            {"-leading dash.wav", &wav},
            {"--help.mp3", &mp3},
            {"\xc3\x9cn\xc3\xaf\x63\xc3\xb8\x64\xc3\xa9 "
             "\xd0\x9f\xd0\x9e\xd0\x98\xd0\xa1\xd0\x9a.mp3",
             &mp3},                        // UTF-8 letters
            {"caf\xe9 latin1.wav", &wav},  // a Latin-1 byte, not valid UTF-8
        };
        for (const auto& [name, source] : names) {
            const auto path = Write(name, ReadAll(source->path));
            Add("name_" + name, path.string(), Expect::kPlays);
        }
        // A leading '-' where it matters most: a bare name relative to the
        // working folder.
        Add("relative_leading_dash", "-leading dash.wav", Expect::kPlays, folder_);
    }

    void AddUrlNames() {
        const std::string http = "http://127.0.0.1:" + std::to_string(kUrlPort) + "/x.mp3";
        // Nothing of that name exists locally: the open fails, and nothing is fetched.
        const auto absent = folder_ / "url-absent";
        fs::create_directory(absent);
        Add("http_name_absent", http, Expect::kError, absent, false, true);
        // The same name as a local file (folders "http:" and "127.0.0.1:9"): it plays.
        const auto present = folder_ / "url-present";
        fs::create_directories(present / "http:" / ("127.0.0.1:" + std::to_string(kUrlPort)));
        // `http` does not begin with a slash, so it is joined below `present`, and the system
        // reads its double slash as one. The file thus lies in the folders made above.
        WriteAll(present / http, ReadAll(Find(good_, "mp3-cbr").path));
        Add("http_name_local_file", http, Expect::kPlays, present, false, true);
        // "file://" + an existing absolute path is still a local relative
        // name, and none exists under it here.
        const auto wav = fs::absolute(Find(good_, "wav").path).string();
        Add("file_url_name_absent", "file://" + wav, Expect::kError, absent);
        fs::create_directories(present / ("file:" + fs::path(wav).parent_path().string()));
        WriteAll(present / ("file:" + wav), ReadAll(wav));
        Add("file_url_name_local_file", "file://" + wav, Expect::kPlays, present);
    }

    fs::path folder_;
    const std::vector<GoodFile>& good_;
    // The fixed seed gives the same junk in every run, so a failing case can be repeated. Drawing
    // more or fewer bytes in an early step changes what later steps get.
    std::mt19937_64 random_{20261218};
    std::vector<BadInput> corpus_;
};

}  // namespace

// `good` must contain the kinds "wav" and "mp3-cbr", or Find throws std::invalid_argument. A file
// that cannot be written or a FIFO that cannot be made throws std::runtime_error, leaving what was
// written so far in the folder.
std::vector<BadInput> BuildBadInputCorpus(const fs::path& folder,
                                          const std::vector<GoodFile>& good) {
    return CorpusBuilder(folder, good).Build();
}

}  // namespace zorvel::reliability
