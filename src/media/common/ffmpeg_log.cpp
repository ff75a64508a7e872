/*
 * Installs a process-wide FFmpeg log callback that joins message pieces per thread and passes each
 * finished, non-empty line to the system log.
 */
#include "media/common/ffmpeg_log.h"

#include <cstdarg>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "base/system_log.h"

namespace rz::media {

namespace {

// FFmpeg may give one line in several calls; each thread gathers its own until the newline.
thread_local std::string pendingLine;
// FFmpeg updates this after each piece to remember whether the next one begins a line and needs a
// prefix.
thread_local int printPrefix = 1;

void toSystemLog(void* context, int level, const char* format, va_list arguments) {
    // Larger levels are milder. FFmpeg calls a custom callback for every level, leaving the
    // filtering to it.
    if (level > AV_LOG_ERROR) {
        return;
    }
    char text[1024];
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, text, sizeof text, &printPrefix);
    va_end(copy);
    pendingLine += text;
    if (pendingLine.empty() || pendingLine.back() != '\n') {
        return;
    }
    pendingLine.pop_back();
    if (!pendingLine.empty()) {
        systemLog("FFmpeg: " + pendingLine);
    }
    pendingLine.clear();
}

}  // namespace

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(toSystemLog);
    });
}

}  // namespace rz::media
