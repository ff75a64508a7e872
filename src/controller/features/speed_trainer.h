#pragma once

// The speed trainer: while the A-B loop plays, the speed steps after every so many passes,
// each pass heard whole at its speed. The movie takes each new speed at the loop's wrap; the
// trainer learns of the wraps by looking at the movie's count of them, every few
// milliseconds while it runs. It stops by itself once the loop is off or another movie is
// loaded; the speed then stays where it is. GUI thread.

#include <cstdint>
#include <functional>

#include <QObject>

class QTimer;

namespace rz {

namespace media {
class QTMovie;
}

class SpeedTrainer final : public QObject {
    Q_OBJECT

public:
    // What the trainer reads of the player around it, at every look.
    struct Player {
        std::function<media::QTMovie*()> movie;      // the loaded movie, or null
        std::function<bool()> looping;               // the A-B loop is on
        std::function<float()> rate;                 // the signed speed of the controls
        std::function<float(int64_t pass)> speedOf;  // the signed speed of a pass (from 1)
    };
    explicit SpeedTrainer(Player player, QObject* parent = nullptr);

    const bool& isRunning() const { return running_; }
    // The pass being played, from 1; 0 before the first start.
    int64_t pass() const { return pass_; }

    // On the loaded movie's loop, which must be on: the first pass's speed is taken at once.
    void start();
    // Puts aside the speed the movie was waiting to take; the speed stays where it is.
    void stop();

signals:
    void runningChanged(bool running);
    void passChanged(int64_t pass);
    // The player's speed is now `rate`: the first pass's at the start, then each one the movie
    // took at a wrap. The controls follow it.
    void speedTaken(float rate);
    // After every look at the movie while running, whatever it found.
    void looked();

private:
    void look();

    const Player player_;
    QTimer* const timer_;
    bool running_ = false;
    int64_t pass_ = 0;
    uint64_t wraps_ = 0;     // the movie's wraps counted so far
    float nextRate_ = 0.0F;  // the speed the movie takes at its next wrap; 0 when none
    const media::QTMovie* movie_ = nullptr;  // the movie whose wraps are counted
};

}  // namespace rz
