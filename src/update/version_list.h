#pragma once

// The version list that the update server publishes: a property list (XML or binary) whose root
// dictionary holds "Major Version", "Minor Version" and "Build Version". Pure functions, any
// thread: bytes in, three numbers or an error out, so that the reader can be fuzzed alone.

#include <cstdint>
#include <string>
#include <string_view>

namespace rz {

struct VersionNumbers {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;

    friend bool operator==(const VersionNumbers&, const VersionNumbers&) = default;
};

// The release this program is.
inline constexpr VersionNumbers kRunningVersion{5, 91, 82};

// The list is three numbers in a few hundred bytes; anything near this size is not a version list.
inline constexpr size_t kMaxVersionListBytes = 64 * 1024;

struct VersionListReading {
    VersionNumbers version;  // all 0 unless `error` is empty
    // Empty when the list was read; else why not, as a clause in English that
    // QCoreApplication::translate("VersionList", ...) gives in the user's language.
    std::string error;
};

// Each value counts when it is an integer or a string of decimal digits (saturated to the 32-bit
// range); a missing key or any other value reads as 0. Bytes that are not a property list with a
// dictionary at its root, or more than kMaxVersionListBytes of them, are an error.
VersionListReading readVersionList(std::string_view bytes);

// Whether `server` is a later release than `running`: major, then minor, then build number,
// each compared as a signed integer.
bool isNewer(const VersionNumbers& server, const VersionNumbers& running);

}  // namespace rz
