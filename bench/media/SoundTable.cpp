/*
 * Collects the figures of several rounds by measure and prints one row for each, in the order the
 * measures first came. Rows show the median over the rounds, and the device's median is judged
 * against the row's limit. The playbin column is there to compare with and is never judged. Print
 * returns the measures that missed, for the caller's verdict.
 */
#include "SoundTable.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Stats.h"

namespace zorvel::bench {
namespace {

// A round in which the sound never came counts as the worst of all.
double MedianOfRounds(const std::vector<double>& rounds) {
    // NaN has no order and would upset the median, so it becomes infinity. Rounds of 20, NaN and
    // 25 give 25; with two NaN the median is infinite, shown as "none" and over either limit.
    std::vector<double> values;
    for (const double value : rounds) {
        values.push_back(std::isnan(value) ? std::numeric_limits<double>::infinity() : value);
    }
    return Median(values);
}

std::string Shown(const std::vector<double>& rounds) {
    if (rounds.empty()) {
        return "-";
    }
    const double median = MedianOfRounds(rounds);
    if (std::isinf(median)) {
        return "none";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", median);
    return text;
}

const char* TargetOf(Limit limit) {
    switch (limit) {
        case Limit::AtMost30:
            return "<= 30";
        case Limit::Within20:
            return "+-20";
        case Limit::None:
            break;
    }
    return "";
}

bool Kept(Limit limit, double median) {
    switch (limit) {
        case Limit::AtMost30:
            return median <= 30.0;
        case Limit::Within20:
            return std::abs(median) <= 20.0;
        case Limit::None:
            break;
    }
    return true;
}

void Append(std::vector<double>& rounds, Figure figure) {
    if (figure) {
        rounds.push_back(*figure);
    }
}

}  // namespace

void SoundTable::Add(const std::string& measure, Limit limit, Figure device, Figure playbin) {
    // A measure keeps the limit it was first added with; later rounds only append figures.
    for (Line& line : lines_) {
        if (line.measure == measure) {
            Append(line.device, device);
            Append(line.playbin, playbin);
            return;
        }
    }
    lines_.push_back({measure, limit, {}, {}});
    Append(lines_.back().device, device);
    Append(lines_.back().playbin, playbin);
}

std::vector<std::string> SoundTable::Print(const std::string& title) const {
    Heading(title.c_str());
    std::printf("%-58s %7s %8s %8s %4s\n", "measure (ms)", "target", "device", "playbin", "met");
    std::vector<std::string> missed;
    for (const Line& line : lines_) {
        // A row without device figures, such as the reference playbin, is not judged. This check
        // also keeps an empty list from reaching the median.
        const bool judged = line.limit != Limit::None && !line.device.empty();
        const bool kept = judged && Kept(line.limit, MedianOfRounds(line.device));
        if (judged && !kept) {
            missed.push_back(line.measure);
        }
        std::printf("%-58s %7s %8s %8s %4s\n", line.measure.c_str(), TargetOf(line.limit),
                    Shown(line.device).c_str(), Shown(line.playbin).c_str(),
                    judged ? (kept ? "yes" : "no") : "");
    }
    return missed;
}

}  // namespace zorvel::bench
