// Mutated copies of small good files of each kind, fed one by one through the
// real media device in probe children: counts what played, what was refused,
// and every crash, hang or error that should not be. Exit code 1 when any of
// those happened.
//
//   mutation_run [--count N] [--seed S] [--jobs J] [--bound-ms MS]
//                [--max-seconds S] [--keep FOLDER] [--check-every K]

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "GoodMedia.h"
#include "MutationWorker.h"
#include "Mutator.h"
#include "TempFolder.h"
#include "TimeScale.h"

namespace zorvel::reliability {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int count = 300;
    std::uint64_t seed = 1;
    int jobs = 4;
    int boundMs = 20000;
    int maxSeconds = 0;  // 0: no limit
    int checkEvery = 25;
    std::string keep;  // where to copy the files that crashed or hung
};

Options Parse(int argc, char** argv) {
    Options options;
    CommandLine(
        "mutation_run [--count N] [--seed S] [--jobs J] [--bound-ms MS] "
        "[--max-seconds S] [--keep FOLDER] [--check-every K]")
        .Add("--count", options.count)
        .Add("--seed", options.seed)
        .Add("--jobs", options.jobs, 1)
        .Add("--bound-ms", options.boundMs)
        .Add("--max-seconds", options.maxSeconds)
        .Add("--check-every", options.checkEvery, 1)
        .Add("--keep", options.keep)
        .Parse(argc, argv);
    return options;
}

struct Planned {
    const GoodFile* source;
    Mutation mutation;
    std::uint64_t seed;
};

struct Done {
    bool ran = false;
    std::string kind;
    std::string description;
    MutantResult result;
    std::string reproducedAlone;  // for crashes and hangs
};

// An open that keeps the window frozen this long is worth a look, though
// it is no failure.
constexpr long kSlowMs = 2000;

bool IsProblem(MutantEnding ending) {
    return ending != MutantEnding::kPlayed && ending != MutantEnding::kRefused;
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path WriteMutant(const fs::path& folder, std::size_t index, const Planned& plan,
                     const Mutant& mutant) {
    const auto path = folder / (std::to_string(index) + "-" + plan.source->kind + "-" +
                                std::string(MutationName(plan.mutation)) +
                                plan.source->path.extension().string());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mutant.bytes.data()),
              static_cast<std::streamsize>(mutant.bytes.size()));
    return path;
}

class Campaign {
public:
    Campaign(const Options& options, const fs::path& folder)
        : options_(options), folder_(folder), good_(GenerateGoodFiles(folder / "good")) {
        fs::create_directories(folder_ / "mutants");
        for (const auto& file : good_) {
            originals_.push_back(ReadAll(file.path));
        }
        for (int i = 0; i < options_.count; ++i) {
            const auto n = static_cast<std::size_t>(i);
            const auto kinds = good_.size();
            constexpr auto kMutations = std::size(kAllMutations);
            plan_.push_back({&good_[n % kinds], kAllMutations[(n / kinds) % kMutations],
                             options_.seed * 1000003u + n});
        }
        done_.resize(plan_.size());
    }

    int Run() {
        started_ = Clock::now();
        std::vector<std::thread> workers;
        for (int w = 0; w < options_.jobs; ++w) {
            workers.emplace_back([this, w] { Work(w); });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        return Summarise();
    }

private:
    const Bytes& Original(const GoodFile* file) const {
        return originals_[static_cast<std::size_t>(file - good_.data())];
    }

    bool OutOfTime() const {
        return options_.maxSeconds > 0 &&
               Clock::now() - started_ > std::chrono::seconds(options_.maxSeconds);
    }

    void Work(int id) {
        const auto log = (folder_ / ("probe-" + std::to_string(id) + ".log")).string();
        MutationWorker worker(good_[0].path, log, std::chrono::milliseconds(options_.boundMs));
        int sinceCheck = 0;
        for (std::size_t i = next_++; i < plan_.size() && !OutOfTime(); i = next_++) {
            RunOne(worker, i);
            if (++sinceCheck == options_.checkEvery) {
                sinceCheck = 0;
                CheckUsable(worker, i);
            }
        }
        CheckUsable(worker, plan_.size());
        if (const auto ended = worker.Finish(); !ended.empty()) {
            const std::lock_guard lock(mutex_);
            unusable_.push_back("at its end: the probe ended with " + ended + " (see " + log + ")");
        }
    }

    void RunOne(MutationWorker& worker, std::size_t i) {
        const auto& plan = plan_[i];
        std::mt19937_64 random(plan.seed);
        const auto mutant = Mutate(Original(plan.source), plan.mutation, random);
        const auto path = WriteMutant(folder_ / "mutants", i, plan, mutant);
        Done done{true, plan.source->kind, mutant.description, worker.Run(path), {}};
        if (done.result.ending == MutantEnding::kCrashed ||
            done.result.ending == MutantEnding::kHung) {
            // Once more in a fresh child: does the file alone do it?
            MutationWorker alone(good_[0].path, (folder_ / "alone.log").string(),
                                 std::chrono::milliseconds(options_.boundMs));
            done.reproducedAlone = EndingName(alone.Run(path).ending);
        }
        if (IsProblem(done.result.ending)) {
            Keep(path, done);
        }
        fs::remove(path);
        const std::lock_guard lock(mutex_);
        done_[i] = std::move(done);
        if (++finished_ % 100 == 0) {
            std::printf("... %zu mutants done\n", finished_);
            std::fflush(stdout);
        }
    }

    void CheckUsable(MutationWorker& worker, std::size_t after) {
        std::string detail;
        if (!worker.StillPlays(detail)) {
            const std::lock_guard lock(mutex_);
            unusable_.push_back("after mutant " + std::to_string(after) + ": " + detail);
        }
    }

    void Keep(const fs::path& path, const Done& done) {
        if (options_.keep.empty()) {
            return;
        }
        fs::create_directories(options_.keep);
        const auto kept = fs::path(options_.keep) / path.filename();
        fs::copy_file(path, kept, fs::copy_options::overwrite_existing);
        std::ofstream(kept.string() + ".txt")
            << done.description << "\n"
            << EndingName(done.result.ending) << ": " << done.result.detail << "\n";
    }

    int Summarise() const {
        std::map<std::string, std::map<std::string, int>> table;  // kind -> ending -> count
        std::map<std::string, int> totals;
        int ran = 0;
        int problems = 0;
        long slowest = 0;
        for (const auto& done : done_) {
            if (!done.ran) {
                continue;
            }
            ++ran;
            const std::string ending = EndingName(done.result.ending);
            ++table[done.kind][ending];
            ++table["mutation " + done.description.substr(0, done.description.find(':'))][ending];
            ++totals[ending];
            slowest = std::max(slowest, done.result.milliseconds);
            if (IsProblem(done.result.ending)) {
                ++problems;
            }
        }
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
        std::printf("\nmutation run: seed %llu, %d of %d mutants in %lld s (%d jobs)\n",
                    static_cast<unsigned long long>(options_.seed), ran, options_.count,
                    static_cast<long long>(seconds), options_.jobs);
        for (const auto& [row, endings] : table) {
            std::printf("  %-26s", row.c_str());
            for (const auto& [ending, count] : endings) {
                std::printf(" %s %d", ending.c_str(), count);
            }
            std::printf("\n");
        }
        std::printf("totals:");
        for (const char* name :
             {"played", "refused", "late-error", "foreign-exception", "crash", "hang"}) {
            const auto found = totals.find(name);
            std::printf(" %s %d", name, found == totals.end() ? 0 : found->second);
        }
        std::printf(" unusable-after %zu; slowest %ld ms\n", unusable_.size(), slowest);
        for (std::size_t i = 0; i < done_.size(); ++i) {
            const auto& done = done_[i];
            if (done.ran && IsProblem(done.result.ending)) {
                std::printf("PROBLEM mutant %zu (%s, %s): %s: %s%s\n", i, done.kind.c_str(),
                            done.description.c_str(), EndingName(done.result.ending),
                            done.result.detail.c_str(),
                            done.reproducedAlone.empty()
                                ? ""
                                : (" [alone: " + done.reproducedAlone + "]").c_str());
            }
        }
        for (std::size_t i = 0; i < done_.size(); ++i) {
            const auto& done = done_[i];
            if (done.ran && !IsProblem(done.result.ending) && done.result.milliseconds >= kSlowMs) {
                std::printf("SLOW mutant %zu (%s, %s): %s after %ld ms: %s\n", i, done.kind.c_str(),
                            done.description.c_str(), EndingName(done.result.ending),
                            done.result.milliseconds, done.result.detail.c_str());
            }
        }
        for (const auto& line : unusable_) {
            std::printf("PROBLEM device unusable %s\n", line.c_str());
        }
        std::fflush(stdout);
        return problems == 0 && unusable_.empty() ? 0 : 1;
    }

    Options options_;
    fs::path folder_;
    std::vector<GoodFile> good_;
    std::vector<Bytes> originals_;
    std::vector<Planned> plan_;
    std::vector<Done> done_;
    std::vector<std::string> unusable_;
    std::atomic<std::size_t> next_{0};
    std::size_t finished_ = 0;
    std::mutex mutex_;
    Clock::time_point started_;
};

}  // namespace
}  // namespace zorvel::reliability

int main(int argc, char** argv) {
    auto options = zorvel::reliability::Parse(argc, argv);
    options.boundMs *= zorvel::reliability::TimeScale();
    zorvel::testing::TempFolder folder("zorvel-mutation-run");
    return zorvel::reliability::Campaign(options, folder.Path()).Run();
}
