#include "ApplicationTitle.h"

namespace zorvel {

std::string ApplicationTitle(const std::string& executablePath) {
    const auto slash = executablePath.find_last_of('/');
    std::string title =
        slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        // ASCII only, whatever the process locale.
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
        }
    }
    return title;
}

}  // namespace zorvel
