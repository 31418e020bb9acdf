#pragma once

// The line protocol between the reliability tests and the probe child.
// A request is one line of tab-separated fields; the reply is "key<TAB>value"
// lines ended by a line "end". Values never hold a newline or a tab.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zorvel::reliability {

// One reply; keys that occur several times ("box") keep every value.
struct ProbeReply {
    std::multimap<std::string, std::string> fields;

    std::string Get(const std::string& key) const;
    std::vector<std::string> All(const std::string& key) const;
    bool Has(const std::string& key) const { return fields.count(key) > 0; }
};

// How a request to the probe ended.
struct ProbeAnswer {
    enum Kind { kReplied, kCrashed, kHung };
    Kind kind = kReplied;
    ProbeReply reply;
    std::string exitDescription;  // for kCrashed: how the child ended
};

// Sends one request and reads its reply. A child that stops replying within
// `timeout` is killed (kHung); one that ends mid-reply is kCrashed.
ProbeAnswer Ask(testing::ChildProcess& probe, const std::vector<std::string>& request,
                std::chrono::milliseconds timeout);

// Makes a value safe for one protocol line.
std::string OneLine(std::string text);

}  // namespace zorvel::reliability
