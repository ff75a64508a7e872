// The note view as it is drawn, off screen: where the spectrum peaks on the keyboard.

#include "noteview/note_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/midi_render.h"

namespace rz::noteview {
namespace {

constexpr int kRate = 44100;

std::vector<float> sine(double key, double seconds = 0.5, int rate = kRate) {
    const double hz = 440.0 * std::pow(2.0, (key - 69.0) / 12.0);
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = float(0.3 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    }
    return s;
}

// The x of the highest point of the spectrum as drawn: the middle of the columns whose first
// pixel of the spectrum's colour, from the top, is highest.
double peakX(NoteView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    const QColor spectrum(79, 195, 247);
    int best = image.height();
    std::vector<int> tops(size_t(image.width()), image.height());
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height() * 3 / 4; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - spectrum.red()) + std::abs(c.green() - spectrum.green()) +
                    std::abs(c.blue() - spectrum.blue()) <
                90) {
                tops[size_t(x)] = y;
                best = std::min(best, y);
                break;
            }
        }
    }
    double sum = 0.0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (tops[size_t(x)] <= best + 1) {
            sum += x;
            ++count;
        }
    }
    return count > 0 ? sum / count : -1.0;
}

class NoteViewDrawn : public testing::Test {
protected:
    void SetUp() override { view.resize(61 * 20, 300); }  // 20 pixels a key
    NoteView view;
};

TEST_F(NoteViewDrawn, ASineOfANotePeaksOnItsKeyAndCentsOffShowWithinTheKey) {
    struct Case {
        int note;
        double cents;
    };
    const Case cases[] = {{28, 0.0},  {33, 30.0},  {45, 0.0}, {45, 30.0}, {60, 0.0},
                          {69, 30.0}, {69, -30.0}, {78, 0.0}, {88, 0.0},  {86, 30.0}};
    for (const Case& c : cases) {
        const std::vector<float> tone = sine(c.note + c.cents / 100.0);
        view.clear();
        view.setSamples(tone.data(), tone.size(), kRate);
        const double x = peakX(view);
        EXPECT_TRUE(view.keyRect(c.note).contains(x, 10.0)) << c.note << " at x " << x;
        // A fifth of a key (4 pixels, 20 cents): the drawn peak is a pixel or two wide.
        EXPECT_NEAR(x, view.xOfKey(c.note + c.cents / 100.0), 4.0) << c.note << " " << c.cents;
        if (c.cents != 0.0) {
            EXPECT_GT(std::abs(x - view.xOfKey(c.note)), 3.0) << "the offset shows";
        }
    }
}

TEST_F(NoteViewDrawn, APianoTriadShowsItsThreeNotes) {
    test::TempDir dir;
    const std::vector<float> sound = test::renderMidi(
        dir, {{0.0, 1.0, 60, 90, 0}, {0.0, 1.0, 64, 90, 0}, {0.0, 1.0, 67, 90, 0}}, {{0, 0}});
    ASSERT_GT(sound.size(), size_t(kRate * 0.6));
    view.setSamples(sound.data(), size_t(kRate * 0.6), kRate);  // the chord 0.6 s in
    std::vector<std::pair<float, int>> keys;
    for (int key = 48; key < 72; ++key) {  // C3 up to B4: under the chord's second harmonics
        keys.push_back({view.spectrum()->keyLevel(key), key});
    }
    std::sort(keys.rbegin(), keys.rend());
    std::vector<int> loudest = {keys[0].second, keys[1].second, keys[2].second};
    std::sort(loudest.begin(), loudest.end());
    EXPECT_EQ(loudest, (std::vector<int>{60, 64, 67}));
    // Clearly above the rest, as a player reads them off the picture.
    EXPECT_GT(keys[2].first - keys[3].first, 10.0f);
}

TEST(NoteSpectrum, PeaksAreHeldASecondAndThenFall) {
    NoteSpectrum spectrum(kRate);
    const std::vector<float> tone = sine(69.0);
    const std::vector<float> silence(tone.size());
    spectrum.analyse(tone.data(), tone.size(), 0.0);
    const auto heldAtA = [&] {
        float loudest = NoteSpectrum::kFloorDb;
        for (const SpectrumPoint& p : spectrum.held()) {
            if (std::abs(p.key - 69.0) < 0.5) {
                loudest = std::max(loudest, p.level);
            }
        }
        return loudest;
    };
    const float played = heldAtA();
    EXPECT_NEAR(played, -10.5f, 1.0f);          // a sine of 0.3 of full scale: -10.5 dB
    for (int frame = 0; frame < 27; ++frame) {  // 0.9 s at 30 frames a second
        spectrum.analyse(silence.data(), silence.size(), 1.0 / 30);
    }
    EXPECT_LT(spectrum.keyLevel(69), -90.0f);
    EXPECT_EQ(heldAtA(), played);
    for (int frame = 0; frame < 30; ++frame) {  // 0.1 s more held, then 0.9 s falling
        spectrum.analyse(silence.data(), silence.size(), 1.0 / 30);
    }
    EXPECT_NEAR(heldAtA(), played - 18.0f, 1.5f);  // 20 dB a second
    // Fewer samples than the window are the end of the window, silence before them.
    spectrum.analyse(tone.data(), 4000, 0.0);
    EXPECT_GT(spectrum.keyLevel(69), -40.0f);
    spectrum.analyse(tone.data(), 0, 0.0);
    EXPECT_LT(spectrum.keyLevel(69), -90.0f);
}

}  // namespace
}  // namespace rz::noteview
