#include "support/jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

JackTestServer::JackTestServer(const std::string& folder)
    : folder_(folder), name_("rz-test-" + std::to_string(::getpid())) {
    ::mkdir((folder_ + "/runtime").c_str(), 0700);
    // Every client this process makes joins this server, and none other.
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
}

JackTestServer::~JackTestServer() {
    unplugPedal();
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
    std::vector<std::string> args{"jackd", "--name", name_, "-d", "dummy",
                                  "-r",    "48000",  "-p",  "256"};
    std::vector<std::string> env{"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_ + "/runtime"};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0) {
            env.emplace_back(*e);
        }
    }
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        why_ = std::string("jackd could not be started: ") + std::strerror(spawned);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            return true;
        }
        int status = 0;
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
        pedal_->sendMessage(bytes, (status & 0xF0) == 0xC0 ? 2 : 3);
    }
}

}  // namespace rz::test
