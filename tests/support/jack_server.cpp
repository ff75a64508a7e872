/*
 * Runs a private jackd as a child process and plays MIDI into it through a virtual port. The
 * constructor points this process's environment at the server's name, so it has to run before JACK
 * clients are opened. Starting forks jackd and polls with a throwaway client until one can join;
 * the pedal can be plugged in after that. Failures in starting or plugging leave their reason in
 * why_.
 */
#include "support/jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <RtMidi.h>
#include <jack/jack.h>

extern char** environ;

namespace rz::test {

using namespace std::chrono_literals;

// The process id in the name keeps test processes that run side by side on separate servers.
JackTestServer::JackTestServer(const std::string& folder)
    : folder_(folder), name_("rz-test-" + std::to_string(::getpid())) {
    ::mkdir((folder_ + "/runtime").c_str(), 0700);
    // Every client this process makes joins this server, and none other.
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
}

JackTestServer::~JackTestServer() {
    unplugPedal();
    // The pedal goes first, so that its client closes while the server still runs. The guard
    // matters because kill with pid -1 would signal every process it may reach; waitpid then reaps
    // the child.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool JackTestServer::answers() const {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(
        "rz-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
        name_.c_str());
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

bool JackTestServer::start() {
    // Ten seconds before the server gives up on a client late with its cycle (half a second
    // unless told): a loaded machine's scheduler must not drop the pedal or the player.
    std::vector<std::string> args{"jackd", "--name", name_,   "--timeout", "10000", "-d",
                                  "dummy", "-r",     "48000", "-p",        "256"};
    std::vector<std::string> env{"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_ + "/runtime"};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0) {
            env.emplace_back(*e);
        }
    }
    // These arrays point into the strings of `args` and `env`, which must not change from here on.
    // They are built before the fork because a child of a threaded process should not allocate
    // memory before exec.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const std::string log = folder_ + "/jackd.log";
    // Forked rather than spawned, so that the server ends with the test even when the test
    // dies before it can end it.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(out, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        ::execvpe("jackd", argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        why_ = std::string("jackd could not be started: ") + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            return true;
        }
        int status = 0;
        // Returns 0 while jackd runs. If it has exited, which includes the 127 of a failed exec,
        // waiting on is pointless, and pid_ is cleared so that the destructor does not signal a
        // reaped process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    std::ifstream said(log);
    std::stringstream text;
    text << said.rdbuf();
    why_ = "jackd on its dummy back-end did not answer: " + text.str();
    return false;
}

bool JackTestServer::plugPedal() {
    try {
        // Client and port name together form the "rz-pedal:out" that pedalPort() returns, so
        // change them together.
        pedal_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "rz-pedal");
        pedal_->openVirtualPort("out");
    } catch (const RtMidiError& error) {
        why_ = error.getMessage();
        pedal_.reset();
        return false;
    }
    return true;
}

void JackTestServer::unplugPedal() {
    pedal_.reset();
}

void JackTestServer::send(uint8_t status, uint8_t data1, uint8_t data2) {
    if (pedal_) {
        const unsigned char bytes[] = {status, data1, data2};
        // A program change (0xC0 to 0xCF) has a single data byte, so data2 is left out.
        pedal_->sendMessage(bytes, (status & 0xF0) == 0xC0 ? 2 : 3);
    }
}

}  // namespace rz::test
