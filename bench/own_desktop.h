#pragma once

// A desktop of the benchmark's own, as a user's session has one: an X server (Xvfb) on a display
// of its own and a PulseAudio server on a socket in a folder of its own, with a null sink that
// takes sound at real time. Both end with the object. Nothing of the user's session is used.

#include <sys/types.h>

#include <map>
#include <string>

namespace rz::bench {

class OwnDesktop {
public:
    // `display` is the X display's number; pick one no other session uses.
    explicit OwnDesktop(int display);
    ~OwnDesktop();
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

    // Both servers answer.
    bool ready() const { return ready_; }
    // What a program of the desktop needs in its environment: the display, the sound server,
    // the xcb platform and SDL's PulseAudio driver.
    const std::map<std::string, std::string>& env() const { return env_; }
    // Sets env() over this process's environment, for a window built in this process.
    void enter() const;
    pid_t xServer() const { return x_; }

private:
    std::string dir_;
    pid_t x_ = -1;
    pid_t sound_ = -1;
    bool ready_ = false;
    std::map<std::string, std::string> env_;
};

// User and system seconds that process `pid` has used so far (from /proc), -1 when unknown.
double processCpuSeconds(pid_t pid);

}  // namespace rz::bench
