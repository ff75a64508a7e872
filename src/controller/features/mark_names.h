#pragma once

// The names of named loops and markers as kept: one line, trimmed, of a length that fits a
// list row; an empty name keeps `fallback`. GUI thread.

#include <QString>

namespace rz {

inline constexpr int kMaxMarkNameLength = 200;

inline QString markName(const QString& name, const QString& fallback) {
    const QString cleaned = name.simplified().left(kMaxMarkNameLength);
    return cleaned.isEmpty() ? fallback : cleaned;
}

}  // namespace rz
