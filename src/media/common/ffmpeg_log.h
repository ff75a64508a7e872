#pragma once

// FFmpeg's own log routed into the system log: its errors become lines of the system log and
// everything milder (the encoders' statistics, informational chatter) is dropped, so that
// nothing of FFmpeg reaches standard error by itself.

namespace rz::media {

// Any thread; the first call installs the route for the whole process, later calls do nothing.
// FFmpeg then logs from whichever thread it runs on (never the audio thread).
void routeFfmpegLog();

}  // namespace rz::media
