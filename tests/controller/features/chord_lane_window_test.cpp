// The chord lane of the practice view in the real window, offscreen: a chord a bar in the key's
// spelling, following the pitch control; a chord and the key corrected in the lane's field as
// heard and kept at the track's own pitch; a name that is no chord refused with a hint; and the
// View menu's chords per beat.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/midi_render.h"
#include "view/chord_lane.h"
#include "view/practice_view.h"

namespace {

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

// C | Am | F | G7 twice, bars of 2 s, the chords on the piano over a bass on each beat.
std::vector<rz::test::MidiNote> progression() {
    const std::vector<std::vector<int>> chords = {
        {60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62, 65}};
    const std::vector<int> bass = {36, 45, 41, 43};
    std::vector<rz::test::MidiNote> notes;
    for (std::size_t bar = 0; bar < 2 * chords.size(); ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const double at = double(bar) * 2.0 + beat * 0.5;
            for (const int key : chords[bar % chords.size()]) {
                notes.push_back({at, 0.45, key, 80, 0});
            }
            notes.push_back({at, 0.45, bass[bar % bass.size()], 95, 1});
        }
    }
    return notes;
}

class ChordLaneWindow : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        rz::test::TempDir& dir = dir_;
        rz::test::renderMidi(dir, progression(), {{0, 0}, {1, 33}});
        c().displayPracticeView(nullptr);
        c().loadFile(QString::fromStdString(dir_.file("rendered.wav")), true);
        ASSERT_NE(c().qtMovie, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
        lane_ = c().practiceView->findChild<rz::ChordLane*>();
        ASSERT_NE(lane_, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return lane_->isVisible() && lane_->width() > 100; },
                                    kDeadlineMs));
    }
    // The chord shown in the middle of each of the first four bars.
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (double middle = 1.0; middle < 8.0; middle += 2.0) {
            std::string name;
            for (const rz::ViewChord& chord : lane_->chords()) {
                if (chord.start <= middle) {
                    name = chord.name.toStdString();
                }
            }
            names.push_back(name);
        }
        return names;
    }
    // The lane's column in the middle of bar `bar` (from 0).
    QPoint middleOf(int bar) const {
        const int64_t frame = static_cast<int64_t>((bar * 2.0 + 1.0) * c().qtMovie->timeScale());
        return {lane_->columnOf(frame), lane_->height() / 2};
    }
    void type(const QString& text) const {
        QLineEdit* field = lane_->editor();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    rz::test::TempDir dir_;
    rz::ChordLane* lane_ = nullptr;
};

TEST_F(ChordLaneWindow, ShowsTheChordsAsHeardAndTakesCorrections) {
    EXPECT_EQ(lane_->key(), QStringLiteral("C major"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"C", "Am", "F", "G7"}));

    // Two semitones up through the pitch control: the key and the chords follow.
    c().semiToneUp(nullptr);
    c().semiToneUp(nullptr);
    EXPECT_EQ(lane_->key(), QStringLiteral("D major"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"D", "Bm", "G", "A7"}));

    // The second bar corrected as heard, in its field.
    QTest::mouseDClick(lane_, Qt::LeftButton, {}, middleOf(1));
    type(QStringLiteral("Em7"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"D", "Em7", "G", "A7"}));
    // A name that is no chord changes nothing and says why.
    QTest::mouseDClick(lane_, Qt::LeftButton, {}, middleOf(2));
    type(QStringLiteral("Hm9"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"D", "Em7", "G", "A7"}));
    EXPECT_TRUE(c().practiceView->hint().contains(QStringLiteral("Hm9")));

    // The key corrected as heard; at the track's own pitch both read a tone down.
    lane_->editKey();
    type(QStringLiteral("B minor"));
    EXPECT_EQ(lane_->key(), QStringLiteral("B minor"));
    c().pitchReset(nullptr);
    EXPECT_EQ(lane_->key(), QStringLiteral("A minor"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"C", "Dm7", "F", "G7"}));
    EXPECT_EQ(c().trackHarmony->key(), QStringLiteral("A minor"));
}

TEST_F(ChordLaneWindow, TheViewMenuShowsAChordABeat) {
    const qsizetype bars = lane_->chords().size();
    auto* perBeat =
        c().playList->window()->findChild<QAction*>(QStringLiteral("chordsPerBeatMenuItem"));
    ASSERT_NE(perBeat, nullptr);
    perBeat->trigger();
    EXPECT_GE(lane_->chords().size(), 3 * bars);  // four beats a bar, less what the ends miss
    EXPECT_EQ(shown(), (std::vector<std::string>{"C", "Am", "F", "G7"}));
}

}  // namespace
