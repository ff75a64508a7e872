#pragma once

// A JACK server of the test's own on its dummy back-end: its own name (JACK_DEFAULT_SERVER,
// set for this process so that every client made here joins it), home and runtime folder, and
// a MIDI pedal on it: a virtual output port that sends what the test says, and that may be
// unplugged and plugged in again.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

class RtMidiOut;

namespace rz::test {

class JackTestServer {
public:
    explicit JackTestServer(const std::string& folder);
    ~JackTestServer();  // the pedal unplugged and the server ended
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    // Starts it and returns once a client can join it (false, with why(), if it could not
    // within 20 s).
    bool start();
    std::string why() const { return why_; }

    // The pedal's port, "rz-pedal:out" as the inputs list it; plugged in and out.
    static std::string pedalPort() { return "rz-pedal:out"; }
    bool plugPedal();
    void unplugPedal();
    // Sends a message of up to three bytes from the pedal.
    void send(uint8_t status, uint8_t data1, uint8_t data2);

private:
    bool answers() const;
    std::string folder_;
    std::string name_;
    std::string why_;
    pid_t pid_ = -1;
    std::unique_ptr<RtMidiOut> pedal_;
};

}  // namespace rz::test
