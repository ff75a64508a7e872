/*
 * Turns notes given in seconds into a one-track MIDI file and renders it to mono float samples.
 * Notes become on and off events on a tick grid of fixed tempo, are sorted, and are written as
 * deltas behind a header. Rendering then passes files from tool to tool in the caller's folder:
 * fluidsynth, rubberband if a pitch shift is wanted, and sox.
 */
#include "support/midi_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace rz::test {
namespace {

constexpr int kTicksPerQuarter = 480;
// Two quarters a second times 480 ticks, so it must change together with the tempo and the
// resolution.
constexpr int kTicksPerSecond = 960;               // at 120 beats a minute
constexpr uint32_t kQuarterMicroseconds = 500000;  // 120 beats a minute
const char kSoundFont[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Collects seven-bit groups lowest first, then writes them in reverse, with the top bit set on all
// but the last: 960 gives 0x87 0x40. Five bytes suffice for 32 bits.
void putVariable(std::string& out, uint32_t value) {
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = uint8_t(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out.push_back(char(bytes[count] | (count > 0 ? 0x80 : 0)));
    }
}

void putBigEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(char((value >> (8 * i)) & 0xff));
    }
}

struct Event {
    uint32_t tick;
    int order;  // note-offs before note-ons at the same tick, so a repeated note sounds again
    std::string bytes;
};

}  // namespace

void writeMidiFile(const std::string& path, const std::vector<MidiNote>& notes,
                   const std::vector<MidiProgram>& programs) {
    std::vector<Event> events;
    for (const MidiProgram& p : programs) {
        events.push_back({0, 0, {char(0xc0 | p.channel), char(p.program)}});
    }
    for (const MidiNote& n : notes) {
        const auto on = uint32_t(n.start * kTicksPerSecond + 0.5);
        // Rounded from the end time itself, not from `on` plus a rounded length, so a note ending
        // at 0.3 s and one starting there both get tick 288 and `order` can put the note-off
        // first.
        const auto off = uint32_t((n.start + n.length) * kTicksPerSecond + 0.5);
        events.push_back({on, 2, {char(0x90 | n.channel), char(n.key), char(n.velocity)}});
        events.push_back({off, 1, {char(0x80 | n.channel), char(n.key), char(0)}});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string track;
    putVariable(track, 0);
    track += "\xff\x51\x03";
    putBigEndian(track, kQuarterMicroseconds, 3);
    uint32_t last = 0;
    for (const Event& e : events) {
        putVariable(track, e.tick - last);
        track += e.bytes;
        last = e.tick;
    }
    putVariable(track, 0);
    track += std::string("\xff\x2f\x00", 3);

    std::string file = "MThd";
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2);  // format 0: one track
    putBigEndian(file, 1, 2);
    putBigEndian(file, kTicksPerQuarter, 2);
    file += "MTrk";
    // The chunk states its length up front, which is why the track is built before the header.
    putBigEndian(file, uint32_t(track.size()), 4);
    file += track;
    std::ofstream(path, std::ios::binary) << file;
}

std::vector<float> renderMidi(const TempDir& dir, const std::vector<MidiNote>& notes,
                              const std::vector<MidiProgram>& programs, int sampleRate,
                              double cents) {
    const std::string midi = dir.file("notes.mid");
    const std::string wav = dir.file("rendered.wav");
    const std::string raw = dir.file("rendered.f32");
    writeMidiFile(midi, notes, programs);
    const ToolResult synth = runTool({"fluidsynth", "-ni", "-q", "-g", "0.5", "-r",
                                      std::to_string(sampleRate), "-F", wav, kSoundFont, midi});
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(synth.exitCode, 0) << synth.output;
    std::string heard = wav;
    if (cents != 0.0) {
        heard = dir.file("shifted.wav");
        // rubberband takes semitones, so -25 cents is passed as -0.250000.
        const ToolResult shift =
            runTool({"rubberband", "-q", "-p", std::to_string(cents / 100.0), wav, heard});
        EXPECT_EQ(shift.exitCode, 0) << shift.output;
    }
    // Mixes down to one channel of headerless 32-bit floats, the form readFloats expects; the rate
    // stays that of the rendering.
    const ToolResult mix = runTool({"sox", heard, "-t", "f32", "-c", "1", raw});
    EXPECT_EQ(mix.exitCode, 0) << mix.output;
    return readFloats(raw);
}

}  // namespace rz::test
