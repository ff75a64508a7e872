#pragma once

// Why the track database cannot be used or written, as SQLite's result codes tell it, and how
// that is said. Private to the store.

#include <QString>

#include "base/reason.h"

namespace rz::trackdb {

enum class Fault {
    None,
    Damaged,   // SQLite calls it corrupt or not a database, or its schema number is none
    Newer,     // made by a newer version of the program
    ReadOnly,  // it can be read but not written
    Locked,    // another program holds its lock past the wait
    Full,      // the disk that holds it is full
    Other,     // anything else: not the file's fault, so it is left where it is
};

// From a QSqlError's native code (SQLite's extended result code, as text), for the file at
// `path`: an I/O error where the disk has less room than the store needs is the full disk
// (SQLite says so when the shared-memory file cannot grow).
Fault faultOf(const QString& nativeCode, const QString& path);

// A clause that completes "…could not be used: " or "…waits: ", for the folder that holds
// `path` (the full disk says how much room there is and how much it needs).
Reason reasonOf(Fault fault, const QString& path);

}  // namespace rz::trackdb
