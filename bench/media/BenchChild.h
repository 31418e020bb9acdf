#pragma once

// How the benchmark runs what it measures in processes of their own.

#include <chrono>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zorvel::bench {

// The longest a measured child may take; one that takes longer is ended and
// counts as failed.
constexpr auto kChildLimit = std::chrono::minutes(10);

// This benchmark's own program, to run one of its child modes (see main.cpp).
std::string SelfPath();

// `argv` run with its output and errors thrown away.
testing::ChildOptions Silent(std::vector<std::string> argv);

}  // namespace zorvel::bench
