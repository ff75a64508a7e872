// The track's marks on their own, over a real track database in a temporary folder: both kinds
// renamed and deleted through the one path, each change said once and written where the mark
// is kept, and what is refused left as it was.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "controller/features/track_marks.h"

namespace {

using rz::MarkKind;
using rz::MarkPlace;
using rz::SavedLoop;
using rz::SavedMarker;
using rz::TrackMarks;
using rz::TrackStore;

class TrackMarksTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = TrackStore::open(dir_.filePath(QStringLiteral("Tracks.sqlite"))).store;
        track_ = store_->trackFor(QStringLiteral("fingerprint"), QStringLiteral("/a.wav"));
        ASSERT_TRUE(track_);
    }
    MarkPlace place() const { return {store_.get(), track_}; }
    // What a new start reads back.
    QStringList keptNames(MarkKind kind) const {
        QStringList names;
        if (kind == MarkKind::kLoop) {
            for (const SavedLoop& l : store_->loops(*track_)) {
                names.append(l.name);
            }
        } else {
            for (const SavedMarker& m : store_->markers(*track_)) {
                names.append(m.name);
            }
        }
        return names;
    }
    static QStringList names(const TrackMarks& marks, MarkKind kind) {
        QStringList out;
        for (int i = 0; i < marks.count(kind); ++i) {
            out.append(marks.name(kind, i));
        }
        return out;
    }

    QTemporaryDir dir_;
    std::unique_ptr<TrackStore> store_;
    std::optional<int64_t> track_;
};

TEST_F(TrackMarksTest, BothKindsAreRenamedAndDeletedAndTheStoreFollows) {
    for (const MarkKind kind : {MarkKind::kLoop, MarkKind::kMarker}) {
        const QString what =
            kind == MarkKind::kLoop ? QStringLiteral("loops") : QStringLiteral("markers");
        SCOPED_TRACE(what.toStdString());
        track_ = store_->trackFor(what, QStringLiteral("/") + what);  // a track of its own
        TrackMarks marks;
        marks.addLoop({0, QStringLiteral("Verse"), 100, 200, 1000}, place());
        marks.addLoop({0, QStringLiteral("Chorus"), 300, 400, 1000}, place());
        marks.addMarker({0, QStringLiteral("Intro"), 0, 1000}, place());
        marks.addMarker({0, QStringLiteral("Solo"), 500, 1000}, place());
        QSignalSpy changed(&marks, &TrackMarks::changed);

        marks.rename(kind, 1, QStringLiteral("  Second\n  one "), store_.get());
        marks.rename(kind, 0, QStringLiteral("   "), store_.get());  // an empty name keeps the old
        marks.remove(kind, 0, store_.get());
        EXPECT_EQ(changed.count(), 3);
        EXPECT_EQ(names(marks, kind), QStringList{QStringLiteral("Second one")});
        EXPECT_EQ(keptNames(kind), QStringList{QStringLiteral("Second one")});

        // Past either end: nothing changes and nothing is said.
        for (const int index : {-1, 1, 5}) {
            marks.rename(kind, index, QStringLiteral("Other"), store_.get());
            marks.remove(kind, index, store_.get());
        }
        EXPECT_EQ(changed.count(), 3);
        EXPECT_EQ(names(marks, kind), QStringList{QStringLiteral("Second one")});
        // The other kind is untouched.
        const MarkKind other = kind == MarkKind::kLoop ? MarkKind::kMarker : MarkKind::kLoop;
        EXPECT_EQ(marks.count(other), 2);
        EXPECT_EQ(keptNames(other).size(), 2);
    }
}

TEST_F(TrackMarksTest, MarkersKeepTheOrderOfTimeAndMarksWithNoPlaceLastThisRunOnly) {
    TrackMarks marks;
    marks.addMarker({0, QStringLiteral("Late"), 3000, 1000}, place());
    marks.addMarker({0, QStringLiteral("Early"), 1000, 1000}, place());
    marks.addMarker({0, QStringLiteral("Early too"), 1000, 1000}, {});  // no place: not written
    EXPECT_EQ(names(marks, MarkKind::kMarker),
              (QStringList{QStringLiteral("Early"), QStringLiteral("Early too"),
                           QStringLiteral("Late")}));
    EXPECT_EQ(marks.markers()[1].id, 0);
    EXPECT_EQ(keptNames(MarkKind::kMarker).size(), 2);
    // A rename of the one kept for this run reaches no row of the store.
    marks.rename(MarkKind::kMarker, 1, QStringLiteral("Renamed"), store_.get());
    EXPECT_EQ(keptNames(MarkKind::kMarker),
              (QStringList{QStringLiteral("Early"), QStringLiteral("Late")}));
}

TEST_F(TrackMarksTest, LoopsAreOrderedOnlyByAListNamingEveryOne) {
    TrackMarks marks;
    marks.addLoop({0, QStringLiteral("A"), 0, 10, 1000}, place());
    marks.addLoop({0, QStringLiteral("B"), 10, 20, 1000}, place());
    const int64_t a = marks.loops()[0].id;
    const int64_t b = marks.loops()[1].id;
    QSignalSpy changed(&marks, &TrackMarks::changed);

    EXPECT_FALSE(marks.orderLoops({b}, place()));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(names(marks, MarkKind::kLoop),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    EXPECT_TRUE(marks.orderLoops({b, a}, place()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(names(marks, MarkKind::kLoop),
              (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(keptNames(MarkKind::kLoop), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));

    // Another track's marks replace them, said once.
    marks.reset({}, {{0, QStringLiteral("M"), 5, 1000}});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(marks.count(MarkKind::kLoop), 0);
    EXPECT_EQ(marks.count(MarkKind::kMarker), 1);
}

}  // namespace
