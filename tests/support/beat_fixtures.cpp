/*
 * Makes audio whose beat times are known because the loop that places each sound also records its
 * time, and scores found times against such a list. The click track is joined by sox from clips
 * one beat long. The drum mix is gathered as notes, turned into time-ordered MIDI events, encoded
 * byte by byte and rendered by fluidsynth. A failing tool fails the current test, but the known
 * times are still returned.
 */
#include "support/beat_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace rz::test {
namespace {

void sox(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"sox"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolResult result = runTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// A click of 20 ms, its tone's frequency and level, padded with silence to one beat.
void makeClick(const std::string& path, double hz, double gain, double beat) {
    // `beat` has to exceed 0.02 s, since the padding is what the tone leaves of it. Only the end
    // is faded, over 15 ms, so the click begins abruptly on the beat.
    sox({"-n",   "-r",    "44100", "-b",         "16",       "-c",   "1",
         path,   "synth", "0.02",  "sine",       number(hz), "fade", "0",
         "0.02", "0.015", "vol",   number(gain), "pad",      "0",    number(beat - 0.02)});
}

// Big-endian numbers and the variable-length quantity of a Standard MIDI File.
void bigEndian(std::string& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}
// Seven bits a byte, the lowest group last, with the top bit set on every byte but the last: 480
// gives 0x83 0x60. Zero still gives one byte.
void quantity(std::string& out, uint32_t value) {
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) {
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    }
    out += bytes;
}

}  // namespace

KnownBeats makeClickTrack(const std::string& path, const std::vector<ClickSection>& sections,
                          double lead) {
    KnownBeats known;
    TempDir parts;
    std::vector<std::string> pieces;
    const std::string silence = parts.file("lead.wav");
    sox({"-n", "-r", "44100", "-b", "16", "-c", "1", silence, "trim", "0", number(lead)});
    pieces.push_back(silence);
    double at = lead;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const ClickSection& section = sections[s];
        // Whole samples a beat, so that sox's concatenation puts every click where it is said.
        const double beat = std::round(44100.0 * 60.0 / section.bpm) / 44100.0;
        const std::string accent = parts.file("accent" + std::to_string(s) + ".wav");
        const std::string plain = parts.file("plain" + std::to_string(s) + ".wav");
        makeClick(accent, 1600.0, 0.9, beat);
        makeClick(plain, 1000.0, 0.5, beat);
        for (int bar = 0; bar < section.bars; ++bar) {
            for (int b = 0; b < section.beatsPerBar; ++b) {
                pieces.push_back(b == 0 ? accent : plain);
                known.beats.push_back(at);
                if (b == 0) {
                    known.bars.push_back(at);
                }
                // Adds the rounded beat rather than 60 / bpm, to stay level with the audio: at 130
                // bpm a beat is 20354 samples, about 0.461542 s instead of 0.461538 s.
                at += beat;
            }
        }
    }
    std::vector<std::string> args = pieces;
    args.push_back(path);
    sox(args);
    return known;
}

KnownBeats makeDrumsAndChords(const std::string& path, double bpm, int bars) {
    constexpr int kTicks = 480;  // a quarter note
    struct Note {
        int tick;
        int channel;
        int key;
        int velocity;
        int length;
    };
    std::vector<Note> notes;
    KnownBeats known;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < bars; ++bar) {
        const int start = bar * 4 * kTicks;
        for (int eighth = 0; eighth < 8; ++eighth) {
            notes.push_back({start + eighth * kTicks / 2, 9, 42, 70, kTicks / 4});
        }
        for (int beat = 0; beat < 4; ++beat) {
            const int key = beat % 2 == 0 ? 36 : 38;
            notes.push_back({start + beat * kTicks, 9, key, beat == 0 ? 120 : 100, kTicks / 4});
            // Matches the tick grid: at 120 bpm, bar 1 beat 2 is quarter 6, tick 2880, at 3.0 s.
            known.beats.push_back((bar * 4 + beat) * 60.0 / bpm);
        }
        known.bars.push_back(bar * 4 * 60.0 / bpm);
        for (const int key : chords[bar % 4]) {
            // Released 10 ticks before the next bar, because neighbouring chords share keys: the
            // note-off for 60 and 64 in the first chord must precede their note-on in the second.
            notes.push_back({start, 0, key, 80, 4 * kTicks - 10});
        }
    }
    struct Event {
        int tick;
        std::string bytes;
    };
    std::vector<Event> events;
    for (const Note& n : notes) {
        events.push_back({n.tick,
                          {static_cast<char>(0x90 | n.channel), static_cast<char>(n.key),
                           static_cast<char>(n.velocity)}});
        events.push_back({n.tick + n.length,
                          {static_cast<char>(0x80 | n.channel), static_cast<char>(n.key), 0}});
    }
    // Each note added its note-off right after its note-on, so the list is out of time order, and
    // a negative delta below would wrap when cast to uint32_t.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& x, const Event& y) { return x.tick < y.tick; });
    std::string track;
    quantity(track, 0);
    track += std::string("\xFF\x51\x03", 3);
    bigEndian(track, static_cast<uint32_t>(std::lround(60e6 / bpm)), 3);
    int last = 0;
    for (const Event& e : events) {
        quantity(track, static_cast<uint32_t>(e.tick - last));
        track += e.bytes;
        last = e.tick;
    }
    quantity(track, kTicks);
    // The explicit length keeps the zero byte, at which a plain C string would end.
    track += std::string("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    bigEndian(file, 6, 4);
    bigEndian(file, 0, 2);
    bigEndian(file, 1, 2);
    bigEndian(file, kTicks, 2);
    file += "MTrk";
    bigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file += track;
    const std::string midi = path + ".mid";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // fluidsynth opens it.
    std::ofstream(midi, std::ios::binary) << file;
    const ToolResult result = runTool(
        {"fluidsynth", "-n", "-i", "-q", "-r", "44100", "-g", "0.8", "-F", path, kSoundFont, midi});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return known;
}

// Each expected time looks for its nearest found one independently, so one found time can match
// several, and surplus found times cost nothing. With nothing found, `nearest` stays at 1e9.
BeatMatch matchBeats(const std::vector<double>& expected, const std::vector<double>& found,
                     double tolerance) {
    BeatMatch match;
    match.expected = static_cast<int>(expected.size());
    std::vector<double> errors;
    for (const double want : expected) {
        double nearest = 1e9;
        for (const double got : found) {
            nearest = std::min(nearest, std::abs(got - want));
        }
        if (nearest <= tolerance) {
            errors.push_back(nearest);
        }
    }
    match.matched = static_cast<int>(errors.size());
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        // For an even count this is the upper middle value: 0.01 and 0.03 give 0.03. Without a
        // match the error stays 0.0, so check `matched` first.
        match.medianError = errors[errors.size() / 2];
    }
    return match;
}

}  // namespace rz::test
