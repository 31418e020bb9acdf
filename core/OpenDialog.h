#pragma once

#include <string>

namespace zorvel {

// The file-open dialog.
class OpenDialog {
public:
    virtual ~OpenDialog() = default;
    // Runs modally; true when the user chose a name.
    virtual bool Execute() = 0;
    // The chosen name, exactly as the user gave it.
    virtual std::string FileName() const = 0;
};

}  // namespace zorvel
