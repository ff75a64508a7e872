#pragma once

// A track told by its content rather than its name: the file's size and a hash of three blocks
// of its bytes (the start, the middle and the end), so that a moved or renamed file is the
// same track and a copy of it too. Reads at most 192 KiB. Any thread.

#include <optional>

#include <QString>

namespace rz {

// "SIZE-HASH", or none when the file cannot be read (`error` says why).
std::optional<QString> trackFingerprint(const QString& path, QString* error = nullptr);

}  // namespace rz
