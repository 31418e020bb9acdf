#include "LibpulseVersion.h"

#include <dlfcn.h>

#include <cstdio>

namespace zorvel {

// Asked of the library already loaded rather than linked: the program itself
// needs no libpulse, and it must be the one the sink uses. (The pulse plugin
// is loaded with local symbols, so the library is asked by its handle.)
std::optional<LibpulseVersion> LoadedLibpulseVersion() {
    using GetVersion = const char* (*)();
    void* library = dlopen("libpulse.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return std::nullopt;
    }
    void* symbol = dlsym(library, "pa_get_library_version");
    if (symbol == nullptr) {
        dlclose(library);
        return std::nullopt;
    }
    const char* text = reinterpret_cast<GetVersion>(symbol)();
    LibpulseVersion version;
    const bool read =
        text != nullptr && std::sscanf(text, "%d.%d", &version.major, &version.minor) >= 1;
    dlclose(library);  // only the reference taken here; the sink's stays
    return read ? std::optional(version) : std::nullopt;
}

bool LibpulseOlderThan(int major) {
    const std::optional<LibpulseVersion> version = LoadedLibpulseVersion();
    return version && version->major < major;
}

}  // namespace zorvel
