#include "MutationWorker.h"

#include <cmath>

#include "ProbeProtocol.h"

namespace zorvel::reliability {

const char* EndingName(MutantEnding ending) {
    switch (ending) {
        case MutantEnding::kPlayed:
            return "played";
        case MutantEnding::kRefused:
            return "refused";
        case MutantEnding::kLateError:
            return "late-error";
        case MutantEnding::kForeign:
            return "foreign-exception";
        case MutantEnding::kCrashed:
            return "crash";
        case MutantEnding::kHung:
            return "hang";
        case MutantEnding::kUnusable:
            return "unusable-after";
    }
    return "?";
}

MutationWorker::MutationWorker(std::filesystem::path goodWav, std::string logPath,
                               std::chrono::milliseconds bound)
    : goodWav_(std::move(goodWav)), logPath_(std::move(logPath)), bound_(bound) {}

testing::ChildProcess& MutationWorker::Probe() {
    if (!probe_ || !probe_->Running()) {
        testing::ChildOptions options;
        options.argv = {ZORVEL_PROBE};
        options.pipes = testing::ChildOptions::Pipes::kStdio;
        options.logPath = logPath_;
        probe_ = std::make_unique<testing::ChildProcess>(options);
    }
    return *probe_;
}

MutantResult MutationWorker::Run(const std::filesystem::path& mutant) {
    const auto started = std::chrono::steady_clock::now();
    const auto answer = Ask(Probe(), {"exercise", mutant.string()}, bound_);
    MutantResult result;
    result.milliseconds = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count());
    if (answer.kind != ProbeAnswer::kReplied) {
        result.ending =
            answer.kind == ProbeAnswer::kHung ? MutantEnding::kHung : MutantEnding::kCrashed;
        result.detail = answer.exitDescription;
        probe_.reset();
        return result;
    }
    const auto outcome = answer.reply.Get("outcome");
    result.detail = answer.reply.Get("text");
    if (outcome == "ok") {
        result.ending = MutantEnding::kPlayed;
        result.detail = "length " + answer.reply.Get("length") + " ms";
    } else if (outcome == "error") {
        result.ending = MutantEnding::kRefused;
    } else if (outcome == "late-error") {
        result.ending = MutantEnding::kLateError;
        result.detail = answer.reply.Get("step") + ": " + result.detail;
    } else {
        result.ending = MutantEnding::kForeign;
        result.detail = outcome + " at " + answer.reply.Get("step") + ": " + result.detail;
    }
    return result;
}

std::string MutationWorker::Finish() {
    if (!probe_) {
        return {};
    }
    const auto ended = probe_->Finish(bound_);
    probe_.reset();
    return ended.signalled || ended.code != 0 ? ended.Describe() : std::string();
}

bool MutationWorker::StillPlays(std::string& detail) {
    const auto answer = Ask(Probe(), {"listen", goodWav_.string(), "500"}, bound_);
    if (answer.kind != ProbeAnswer::kReplied) {
        detail = "the probe " + std::string(answer.kind == ProbeAnswer::kHung ? "hung" : "died") +
                 " on a good file: " + answer.exitDescription;
        probe_.reset();
        return false;
    }
    const auto frequency = std::stod("0" + answer.reply.Get("frequency"));
    if (answer.reply.Get("outcome") != "ok" || std::abs(frequency - 300.0) > 25.0) {
        detail = "a good file then gave '" + answer.reply.Get("outcome") + " " +
                 answer.reply.Get("text") + "' at " + std::to_string(frequency) + " Hz";
        probe_.reset();
        return false;
    }
    return true;
}

}  // namespace zorvel::reliability
