// The speed trainer on its own, over a real movie playing a short loop on SDL's dummy output:
// it counts the passes at the movie's wraps and hands on each pass's speed as the movie takes
// it, and it stops by itself once the loop is off or the movie is another.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QSignalSpy>
#include <QTest>

#include "controller/features/speed_trainer.h"
#include "media/movie/qt_movie.h"
#include "support/media_fixtures.h"

namespace {

using rz::SpeedTrainer;
using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTMovie;

constexpr int kRate = 44100;
constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

class SpeedTrainerObject : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir_.file("tone.wav");
        rz::test::makeTone(path, 440.0, 2.0, kRate);
        std::string error;
        movie_ = QTMovie::movieWithFile(path, &error);
        ASSERT_NE(movie_, nullptr) << error;
        // A fifth of a second looped: many passes in a short test.
        movie_->setSelection(
            QTMakeTimeRange(QTMakeTime(kRate / 2, kRate), QTMakeTime(kRate / 5, kRate)));
        movie_->setLoops(true);
        movie_->setPlaysSelectionOnly(true);
        movie_->setCurrentTime(QTMakeTime(kRate / 2, kRate));
    }
    void TearDown() override {
        if (movie_) {
            movie_->stop();
        }
    }
    // The player as the controller is to the trainer: its speed follows what the trainer hands
    // on; from the third pass on the speed is 1.5.
    SpeedTrainer::Player player() {
        return {[this] { return shown_; }, [this] { return looping_; }, [this] { return rate_; },
                [](int64_t pass) { return std::min(1.5F, 1.0F + 0.25F * float(pass - 1)); }};
    }

    rz::test::TempDir dir_;
    std::unique_ptr<QTMovie> movie_;
    QTMovie* shown_ = nullptr;  // the movie the player has loaded
    bool looping_ = true;
    float rate_ = 1.0F;
};

TEST_F(SpeedTrainerObject, EachWrapIsANewPassAtTheSpeedTheMovieTook) {
    shown_ = movie_.get();
    SpeedTrainer trainer(player());
    QSignalSpy running(&trainer, &SpeedTrainer::runningChanged);
    QSignalSpy passes(&trainer, &SpeedTrainer::passChanged);
    QList<float> taken;
    QObject::connect(&trainer, &SpeedTrainer::speedTaken, [&](float rate) {
        taken.append(rate);
        rate_ = rate;
        movie_->setRate(rate);
    });

    trainer.start();
    ASSERT_TRUE(trainer.isRunning());
    ASSERT_EQ(running.count(), 1);
    EXPECT_EQ(trainer.pass(), 1);
    EXPECT_EQ(taken, QList<float>{1.0F});  // the first pass's speed at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return trainer.pass() >= 4; }, kDeadlineMs));
    EXPECT_EQ(taken, (QList<float>{1.0F, 1.25F, 1.5F}));
    EXPECT_EQ(movie_->rate(), 1.5F);
    // Each pass said once, in order, as the movie counted its wraps.
    int64_t before = 0;
    for (const QList<QVariant>& said : passes) {
        EXPECT_GT(said[0].toLongLong(), before);
        before = said[0].toLongLong();
    }
    EXPECT_EQ(before, trainer.pass());
    EXPECT_LE(uint64_t(trainer.pass() - 1), movie_->loopWraps());
}

TEST_F(SpeedTrainerObject, ItStopsByItselfOnceTheLoopIsOffOrTheMovieIsAnother) {
    SpeedTrainer trainer(player());
    QSignalSpy running(&trainer, &SpeedTrainer::runningChanged);
    trainer.start();  // nothing loaded: nothing to train on
    EXPECT_FALSE(trainer.isRunning());
    EXPECT_EQ(running.count(), 0);

    std::string error;
    const auto other = QTMovie::movieWithFile(dir_.file("tone.wav"), &error);
    ASSERT_NE(other, nullptr) << error;
    for (const bool loadAnother : {false, true}) {
        SCOPED_TRACE(loadAnother ? "another movie" : "the loop off");
        shown_ = movie_.get();
        looping_ = true;
        trainer.start();
        ASSERT_TRUE(trainer.isRunning());
        if (loadAnother) {
            shown_ = other.get();
        } else {
            looping_ = false;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !trainer.isRunning(); }, kDeadlineMs));
        EXPECT_EQ(running.last()[0].toBool(), false);
    }
    EXPECT_EQ(running.count(), 4);
    trainer.stop();  // already stopped: nothing more is said
    EXPECT_EQ(running.count(), 4);
}

}  // namespace
