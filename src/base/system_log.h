#pragma once

// The system log: one line per message on standard error, "YYYY-MM-DD HH:MM:SS.mmm name[pid]"
// and then the message exactly as given. Any thread except the audio thread (it formats and
// writes).

#include <string_view>

void systemLog(std::string_view message);

// The process name shown before each message; "rehearza" unless set (tools set their own).
void setSystemLogProcessName(std::string_view name);

// A command-line tool that tells of every failure in a line of its own mutes the log, so that
// each is said once. Any thread.
void setSystemLogMuted(bool muted);
