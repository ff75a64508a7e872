// The loaded track's key, tuning and chords in the real window, offscreen: found with its beats
// at its load and kept in the track database; the user's corrections of the key and of a chord
// come back over the analysis after a restart, a name that is no chord is refused, and a track
// whose beats were kept before its harmony was is analysed again for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/midi_render.h"

namespace {

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

// C | Am | F | G7 twice, eight bars of 2 s (the beat tracker wants a few bars), the chords on the
// piano over a bass on each beat.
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

class TrackHarmonyWindow : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        rz::test::renderMidi(dir_, progression(), {{0, 0}, {1, 33}});
    }
    std::string track() const { return dir_.file("rendered.wav"); }
    void load() {
        c().loadFile(QString::fromStdString(track()), true);
        ASSERT_NE(c().qtMovie, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
    }
    // The chord of each of the first four bars by the middle of its stretch.
    std::vector<std::string> barChords() const {
        std::vector<std::string> names;
        const QList<rz::SavedChord> chords = c().trackHarmony->chords(true);
        for (double middle = 1.0; middle < 8.0; middle += 2.0) {
            std::string name;
            for (const rz::SavedChord& chord : chords) {
                if (chord.start <= middle) {
                    name = chord.name.toStdString();
                }
            }
            names.push_back(name);
        }
        return names;
    }

    rz::test::TempDir dir_;
};

TEST_F(TrackHarmonyWindow, FoundAtTheLoadKeptAndCorrectedOverTheAnalysis) {
    load();
    EXPECT_EQ(c().trackHarmony->key().toStdString(), "C major");
    EXPECT_EQ(barChords(), (std::vector<std::string>{"C", "Am", "F", "G7"}));
    ASSERT_TRUE(c().trackHarmony->tuningCents());
    EXPECT_NEAR(*c().trackHarmony->tuningCents(), 0.0, 3.0);

    // The second bar corrected, by its start; the beats of that bar show it too.
    const QList<rz::SavedChord> bars = c().trackHarmony->chords(true);
    const auto second = std::find_if(bars.begin(), bars.end(), [](const rz::SavedChord& b) {
        return b.start > 1.5 && b.start < 2.5;
    });
    ASSERT_NE(second, bars.end());
    EXPECT_FALSE(c().trackHarmony->correctChord(second->start, QStringLiteral("H#dim9")));
    EXPECT_FALSE(c().trackHarmony->correctKey(QStringLiteral("Q major")));
    ASSERT_TRUE(c().trackHarmony->correctChord(second->start, QStringLiteral("Dm7")));
    ASSERT_TRUE(c().trackHarmony->correctKey(QStringLiteral("A minor")));

    start();
    load();
    EXPECT_EQ(c().trackHarmony->key().toStdString(), "A minor");
    EXPECT_TRUE(c().trackHarmony->keyCorrected());
    EXPECT_EQ(barChords(), (std::vector<std::string>{"C", "Dm7", "F", "G7"}));
    bool shownPerBeat = false;
    for (const rz::SavedChord& beat : c().trackHarmony->chords(false)) {
        shownPerBeat |=
            std::abs(beat.start - second->start) < 0.001 && beat.name == QStringLiteral("Dm7");
    }
    EXPECT_TRUE(shownPerBeat);
}

TEST_F(TrackHarmonyWindow, ATrackWithBeatsKeptButNoHarmonyIsAnalysedForIt) {
    load();
    // As a database of the beats' time holds it: the grid, no harmony.
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(
            listFile().replace(QStringLiteral("Rehearza.xml"), QStringLiteral("Tracks.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM harmony")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM beat_grids")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    start();
    c().loadFile(QString::fromStdString(track()), true);
    EXPECT_TRUE(c().trackBeats->analysing());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
    EXPECT_EQ(c().trackHarmony->key().toStdString(), "C major");
    EXPECT_EQ(barChords().size(), 4U);
}

}  // namespace
