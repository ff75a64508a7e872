// The version list as the update server sends it: any bytes, XML or binary property list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/version_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rz::VersionListReading reading =
        rz::readVersionList(std::string_view(reinterpret_cast<const char*>(data), size));
    // A list that could not be read must not pass for a version of any kind.
    if (!reading.error.empty() && !(reading.version == rz::VersionNumbers{})) {
        std::abort();
    }
    return 0;
}
