// The keeper of the per-track settings on its own, over a real track database: a run of
// changes asks for one write once it has settled, a write is said and known as held, and
// forgetting lets the same settings be written again.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "controller/features/track_settings.h"

namespace {

using rz::TrackSettings;
using rz::TrackSettingsKeeper;
using rz::TrackStore;

constexpr int kDeadlineMs = 10000;  // far past the wait after a change

TEST(TrackSettingsKeeper, ARunOfChangesAsksForOneWriteOnceItSettles) {
    TrackSettingsKeeper keeper;
    QSignalSpy due(&keeper, &TrackSettingsKeeper::writeDue);
    for (int i = 0; i < 5; ++i) {
        keeper.noteChange();  // a slider's drag: each change puts the write off again
    }
    ASSERT_TRUE(due.wait(kDeadlineMs));
    EXPECT_EQ(due.count(), 1);
    // A write made meanwhile (a pause, a load) puts by the one that was waiting.
    keeper.noteChange();
    keeper.cancelWait();
    EXPECT_FALSE(due.wait(1000));
}

TEST(TrackSettingsKeeper, AWriteIsHeldUntilForgotten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto store = TrackStore::open(dir.filePath(QStringLiteral("Tracks.sqlite"))).store;
    const auto track = store->trackFor(QStringLiteral("fingerprint"), QStringLiteral("/a.wav"));
    ASSERT_TRUE(track);
    TrackSettingsKeeper keeper;
    QSignalSpy kept(&keeper, &TrackSettingsKeeper::keptChanged);
    const TrackSettings slow{0.75F, -200.0F, 0.25F, 0.6F, 44100, 44100, {}};

    EXPECT_FALSE(keeper.holds(slow));
    ASSERT_TRUE(keeper.keep(slow, *store, *track));
    EXPECT_TRUE(keeper.holds(slow));
    EXPECT_EQ(kept.count(), 1);
    EXPECT_EQ(TrackSettingsKeeper::read(*store, *track), slow);
    keeper.knowKept(slow);  // nothing new: nothing said
    EXPECT_EQ(kept.count(), 1);

    keeper.forget();
    EXPECT_FALSE(keeper.holds(slow));
    EXPECT_FALSE(keeper.kept().has_value());
    // A track the store knows nothing of reads as none, with no error.
    const auto other = store->trackFor(QStringLiteral("other"), QStringLiteral("/b.wav"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(TrackSettingsKeeper::read(*store, *other).has_value());
}

}  // namespace
