#include "QtArguments.h"

#include <cstring>

namespace zorvel {

bool IsQtOption(const char* arg, const char* name) {
    if (arg == nullptr) {
        return false;
    }
    if (arg[0] == '-' && arg[1] == '-') {
        ++arg;
    }
    return std::strcmp(arg, name) == 0;
}

std::optional<std::string> LastQtOption(int argc, char** argv, const char* name) {
    std::optional<std::string> value;
    for (int i = 1; i + 1 < argc; ++i) {
        if (IsQtOption(argv[i], name)) {
            value = argv[++i];
        }
    }
    return value;
}

}  // namespace zorvel
