/*
 * Runs the parent's end of one request: joins the fields with tabs, writes the line, then gathers
 * key and value pairs until "end", a timeout or a closed pipe. The probe child cleans its values
 * with OneLine, so the first tab in a reply line is the separator.
 */
#include "ProbeProtocol.h"

namespace zorvel::reliability {

// Gives an empty string for a missing key; Has tells that from an empty value.
std::string ProbeReply::Get(const std::string& key) const {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}

std::vector<std::string> ProbeReply::All(const std::string& key) const {
    std::vector<std::string> values;
    const auto [first, last] = fields.equal_range(key);
    for (auto it = first; it != last; ++it) {
        values.push_back(it->second);
    }
    return values;
}

ProbeAnswer Ask(testing::ChildProcess& probe, const std::vector<std::string>& request,
                std::chrono::milliseconds timeout) {
    std::string line;
    for (const auto& field : request) {
        line += (line.empty() ? "" : "\t") + field;
    }
    ProbeAnswer answer;
    // One deadline covers the whole reply, so a child that keeps sending lines without "end" still
    // times out.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (probe.WriteLine(line)) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const auto read = probe.ReadLine(std::max(left, std::chrono::milliseconds(0)));
            if (read.kind == testing::ReadResult::kTimedOut) {
                answer.kind = ProbeAnswer::kHung;
                answer.exitDescription = probe.Kill().Describe();
                return answer;
            }
            if (read.kind == testing::ReadResult::kClosed) {
                break;
            }
            if (read.line == "end") {
                return answer;
            }
            const auto tab = read.line.find('\t');
            answer.reply.fields.emplace(read.line.substr(0, tab),
                                        tab == std::string::npos ? "" : read.line.substr(tab + 1));
        }
    }
    // Also reached when the request could not be written, as with a child already gone.
    answer.kind = ProbeAnswer::kCrashed;
    answer.exitDescription = probe.Finish(std::chrono::seconds(5)).Describe();
    return answer;
}

std::string OneLine(std::string text) {
    for (auto& c : text) {
        if (c == '\n' || c == '\t' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace zorvel::reliability
