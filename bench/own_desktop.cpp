/*
 * Starts an X server and a PulseAudio server as child processes, waits until both can be used, and
 * stops them again when the object goes. The constructor reports failure only through ready_, so a
 * caller checks ready() before it relies on enter(), which must run before the QApplication is
 * built, since Qt reads the display and platform then. The CPU reader at the end works on any
 * process id, through /proc.
 */
#include "own_desktop.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.h"

namespace rz::bench {

namespace {

using namespace std::chrono_literals;

void end(pid_t pid) {
    // A pid of -1 means never started; passed to kill it would signal every process the user may
    // signal.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

// Polls for about 10 s of pauses (200 times 50 ms), plus whatever time done() itself takes.
bool waitUntil(const std::function<bool()>& done) {
    for (int tries = 0; tries < 200; ++tries) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace

OwnDesktop::OwnDesktop(int display) {
    char pattern[] = "/tmp/rehearza-bench-desktop.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return;
    }
    dir_ = pattern;
    const std::string name = ":" + std::to_string(display);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    // Leaving here keeps both pids at -1, so the destructor only removes the folder.
    if (std::filesystem::exists(socket)) {
        std::fprintf(stderr, "own desktop: display %s is taken\n", name.c_str());
        return;
    }
    x_ = spawnChild({"Xvfb", name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    const std::string sound = dir_ + "/native";
    const std::map<std::string, std::string> serverEnv = {{"XDG_RUNTIME_DIR", dir_},
                                                          {"HOME", dir_}};
    sound_ = spawnChild({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                         "--use-pid-file=no", "-L", "module-null-sink sink_name=desktop", "-L",
                         "module-native-protocol-unix auth-anonymous=1 socket=" + sound},
                        {serverEnv, 0s});
    // Filled before the wait below, because pactl needs PULSE_SERVER to reach this server.
    env_ = {{"DISPLAY", name},
            {"QT_QPA_PLATFORM", "xcb"},
            {"PULSE_SERVER", "unix:" + sound},
            {"SDL_AUDIODRIVER", "pulseaudio"}};
    // A valid pid only shows that a child was started; the X socket and a pactl that exits with 0
    // show that the servers are up.
    ready_ = x_ > 0 && sound_ > 0 && waitUntil([&] { return std::filesystem::exists(socket); }) &&
             waitUntil([&] {
                 return runChild({"pactl", "info"}, {env_, 5s}).ran;
             });
    if (!ready_) {
        std::fprintf(stderr, "own desktop: Xvfb or PulseAudio did not start\n");
    }
}

OwnDesktop::~OwnDesktop() {
    end(sound_);
    end(x_);
    if (!dir_.empty()) {
        std::filesystem::remove_all(dir_);
    }
}

void OwnDesktop::enter() const {
    for (const auto& [key, value] : env_) {
        ::setenv(key.c_str(), value.c_str(), 1);
    }
}

double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name, which is in parentheses and may hold spaces.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> field;
    for (std::string f; fields >> f;) {
        field.push_back(f);
    }
    // utime and stime are the 14th and 15th fields of the line, the 12th and 13th here.
    if (field.size() < 13) {
        return -1;
    }
    // The counts are in clock ticks: at 100 a second, 250 user and 50 system ticks give 3.0 s.
    return double(std::stoll(field[11]) + std::stoll(field[12])) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace rz::bench
