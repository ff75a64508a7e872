/*
 * Turns the bytes of a property list into three version numbers or an error text, and orders two
 * such triples. readVersionList checks the size, lets libplist parse, insists on a dictionary at
 * the root and then asks numberValue for each key. An unusable value becomes 0 rather than an
 * error, so only the size, the parse and the root's type can fail a reading. The parsed tree lives
 * no longer than the call.
 */
#include "update/version_list.h"

#include <plist/plist.h>

#include <QtGlobal>

#include <charconv>
#include <limits>
#include <memory>

namespace rz {
namespace {

// Freeing the root frees the whole tree, so the nodes and strings that numberValue takes from it
// are borrowed and must not be freed or kept.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

int32_t saturated(int64_t value) {
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < kLowest ? kLowest : value > kHighest ? kHighest : value);
}

// "82", "-3" or "+7", with nothing else in the string; anything else is not a number.
int32_t digitStringValue(std::string_view text) {
    const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
    const bool negative = hasSign && text.front() == '-';
    const std::string_view digits = hasSign ? text.substr(1) : text;
    // A lone sign leaves no digits, and a second sign as in "+-5" is not a digit, so both give 0.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    // Digits past the 64-bit range saturate like any other out-of-range value.
    uint64_t magnitude = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // On overflow from_chars leaves `magnitude` at 0, so the error code has to be tested as well.
    // The second test keeps the cast below from turning 2^63 or more into a negative number.
    if (parsed.ec == std::errc::result_out_of_range ||
        magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    const auto value = static_cast<int64_t>(magnitude);
    return saturated(negative ? -value : value);
}

int32_t numberValue(plist_t dictionary, const char* key) {
    plist_t node = plist_dict_get_item(dictionary, key);
    if (node == nullptr) {
        return 0;
    }
    switch (plist_get_node_type(node)) {
        case PLIST_UINT: {
            // The library keeps every integer in 64 bits; negative ones in two's complement.
            uint64_t raw = 0;
            plist_get_uint_val(node, &raw);
            // For example 0xFFFFFFFFFFFFFFFD becomes -3 here; without the cast it would saturate
            // to the highest value.
            return saturated(static_cast<int64_t>(raw));
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return text == nullptr ? 0 : digitStringValue(std::string_view(text, length));
        }
        default:
            return 0;
    }
}

}  // namespace

VersionListReading readVersionList(std::string_view bytes) {
    VersionListReading reading;
    if (bytes.empty()) {
        reading.error = QT_TRANSLATE_NOOP("VersionList", "the version list is empty");
        return reading;
    }
    if (bytes.size() > kMaxVersionListBytes) {
        reading.error = QT_TRANSLATE_NOOP("VersionList", "the version list is larger than 64 KiB");
        return reading;
    }
    plist_t parsed = nullptr;
    // The size check above also keeps this narrowing to 32 bits exact. The result code is not
    // needed: a failed parse leaves `parsed` null.
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    const PlistPtr root(parsed);
    if (root == nullptr) {
        reading.error = QT_TRANSLATE_NOOP("VersionList", "the version list is not a property list");
        return reading;
    }
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        reading.error = QT_TRANSLATE_NOOP("VersionList", "the version list holds no dictionary");
        return reading;
    }
    // Reached only after every error return, so a failed reading keeps its zeros. A dictionary
    // with none of these keys reads as 0.0.0, which isNewer ranks below 5.91.82.
    reading.version.major = numberValue(root.get(), "Major Version");
    reading.version.minor = numberValue(root.get(), "Minor Version");
    reading.version.build = numberValue(root.get(), "Build Version");
    return reading;
}

// The first part that differs decides: 6.0.0 is newer than 5.91.82 on the major number alone.
// Equal triples are not newer.
bool isNewer(const VersionNumbers& server, const VersionNumbers& running) {
    if (server.major != running.major) {
        return server.major > running.major;
    }
    if (server.minor != running.minor) {
        return server.minor > running.minor;
    }
    return server.build > running.build;
}

}  // namespace rz
