// rehearza-play --analyse on a progression played by a piano and a bass (fluidsynth): the key,
// the chord of each bar and the tuning, as written and as heard two semitones up.

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/media_fixtures.h"
#include "support/midi_render.h"

namespace {

const std::string kPlayTool = std::string(REHEARZA_BINARY_DIR) + "/tools/rehearza-play";
constexpr double kBarSeconds = 2.0;  // 4/4 at 120 beats a minute

struct Bar {
    std::vector<int> keys;  // the piano's notes, MIDI numbers
    int bass;
};

// C | Am | F | G7 | C | Dm7 | G | C, each chord struck on beats 1 and 3, a bass note each beat.
const std::vector<Bar> kBars = {{{60, 64, 67}, 36},     {{57, 60, 64}, 45}, {{57, 60, 65}, 41},
                                {{55, 59, 62, 65}, 43}, {{60, 64, 67}, 36}, {{57, 60, 62, 65}, 38},
                                {{59, 62, 67}, 43},     {{60, 64, 67}, 36}};

std::vector<rz::test::MidiNote> notes() {
    std::vector<rz::test::MidiNote> all;
    for (std::size_t i = 0; i < kBars.size(); ++i) {
        const double bar = double(i) * kBarSeconds;
        for (const int key : kBars[i].keys) {
            for (const double beat : {0.0, 1.0}) {
                all.push_back({bar + beat, 0.95, key, 80, 0});
            }
        }
        for (int beat = 0; beat < 4; ++beat) {
            all.push_back({bar + beat * 0.5, 0.45, kBars[i].bass, 95, 1});
        }
    }
    return all;
}

struct Heard {
    std::string key;
    std::vector<std::pair<double, std::string>> changes;
    std::string tuning;
};

Heard analyse(const std::string& file, const std::string& cents) {
    const rz::test::ToolResult result =
        rz::test::runTool({kPlayTool, "--analyse", file, "--cents", cents});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    Heard heard;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("key: ", 0) == 0) {
            heard.key = line.substr(5);
        } else if (line.rfind("tuning: ", 0) == 0) {
            heard.tuning = line.substr(8);
        } else if (line.rfind("chord: ", 0) == 0) {
            std::istringstream words(line.substr(7));
            double start = 0.0;
            std::string name;
            words >> start >> name;
            heard.changes.emplace_back(start, name);
        }
    }
    return heard;
}

// The chord that sounds in the middle of each bar, by the changes.
std::string chordAt(const Heard& heard, double time) {
    std::string name = "none";
    for (const auto& [start, chord] : heard.changes) {
        if (start <= time) {
            name = chord;
        }
    }
    return name;
}

TEST(PlayToolHarmony, PrintsTheKeyChordsAndTuningAsHeard) {
    rz::test::TempDir dir;
    rz::test::renderMidi(dir, notes(), {{0, 0}, {1, 33}});  // piano, fingered bass
    const std::string file = dir.file("rendered.wav");
    struct Case {
        const char* cents;
        const char* key;
        std::vector<const char*> chords;
    };
    const std::vector<Case> cases = {
        {"0", "C major", {"C", "Am", "F", "G7", "C", "Dm7", "G", "C"}},
        // Two semitones up, spelled in the key heard.
        {"200", "D major", {"D", "Bm", "G", "A7", "D", "Em7", "A", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cents ") + c.cents);
        const Heard heard = analyse(file, c.cents);
        EXPECT_EQ(heard.key, c.key);
        // The fluidsynth render is at concert pitch; the whole shift is in semitones.
        EXPECT_TRUE(heard.tuning == "+0" || heard.tuning == "-0" || heard.tuning == "+1" ||
                    heard.tuning == "-1" || heard.tuning == "+2" || heard.tuning == "-2")
            << heard.tuning;
        int right = 0;
        for (std::size_t i = 0; i < c.chords.size(); ++i) {
            const std::string got = chordAt(heard, (double(i) + 0.5) * kBarSeconds);
            right += got == c.chords[i];
            std::cout << "bar " << i + 1 << ": " << c.chords[i] << " heard " << got << "\n";
        }
        EXPECT_GE(right, 7);
    }
}

}  // namespace
