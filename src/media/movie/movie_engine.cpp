#include "media/movie/movie_engine.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "base/system_log.h"
#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks_builder.h"
#include "media/sound/audio_output.h"
#include "media/source/media_info.h"
#include "media/source/media_source.h"
#include "media/source/pcm_store.h"

namespace rz::media {
namespace {

// The position is taken back from the last block by at most this much: a real device plays
// the block it is handed a period later, a sound server what it holds later (a user's
// PULSE_LATENCY_MSEC may ask it to hold much more than its own short buffer).
constexpr double kMaxExtrapolationSeconds = 2.0;
// A full command queue means the audio side is not draining it; the GUI may wait that long.
constexpr auto kSendPatience = std::chrono::seconds(2);

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::unique_ptr<MovieEngine> MovieEngine::open(const std::string& path, std::string* error) {
    MediaSource::OpenResult opened = MediaSource::open(path);
    if (!opened.source) {
        systemLog("movieWithFile: no movie of \"" + path + "\": " + opened.error);
        if (error != nullptr) {
            *error = opened.error;
        }
        return nullptr;
    }
    // The tags and streams are read here, once: the information is asked for several times
    // while a track loads, and reading it again costs tens of milliseconds for a video.
    // A file whose sound opens but whose tags cannot be read has no information, as before.
    std::optional<MediaInfo> read = readMediaInfo(path).info;
    std::shared_ptr<const MediaInfo> info;
    if (read) {
        info = std::make_shared<const MediaInfo>(std::move(*read));
    }
    return std::unique_ptr<MovieEngine>(new MovieEngine(std::move(opened.source), std::move(info)));
}

MovieEngine::MovieEngine(std::unique_ptr<MediaSource> source, std::shared_ptr<const MediaInfo> info)
    : source_(std::move(source)), info_(std::move(info)), store_(source_->store()) {
    AudioOutput& output = AudioOutput::instance();
    if (store_) {
        timeScale_ = store_->sampleRate();
        meterRate_ = output.expectedRate(timeScale_);
        voice_ = std::make_unique<Voice>(store_, meterRate_);
        voice_->setRate(rate_);
        voice_->setVolume(volume_);
        voice_->prepareFirstStart(meterRate_);
        if (!output.add(voice_.get())) {
            systemLog("movieWithFile: too many movies at once; \"" + source_->path() +
                      "\" plays without sound");
            voice_.reset();
        }
    }
    silentLength_ = std::llround(source_->info().containerSeconds * kSilentTimeScale);
    silentBaseTime_ = Clock::now();
}

MovieEngine::~MovieEngine() {
    if (voice_) {
        AudioOutput::instance().remove(voice_.get());
    }
}

std::shared_ptr<const Peaks> MovieEngine::peaks() const {
    if (!store_) {
        return nullptr;
    }
    if (!peaksBuilder_) {
        peaksBuilder_ = std::make_unique<PeaksBuilder>(source_->path(),
                                                       std::make_shared<DecodedFrames>(store_));
    }
    return peaksBuilder_->peaks();
}

bool MovieEngine::hasVideo() const {
    return source_->info().hasVideo;
}

const std::string& MovieEngine::path() const {
    return source_->path();
}

// --- transport ---------------------------------------------------------------------------

void MovieEngine::startOutput() {
    AudioOutput& output = AudioOutput::instance();
    output.start(hasAudio() ? timeScale_ : 0);
    if (!voice_) {
        return;
    }
    const int rate = output.sampleRate();
    voice_->tone().setSampleRate(rate);
    if (rate != meterRate_) {
        std::unique_ptr<LevelMeter> old = voice_->replaceMeter(std::make_unique<LevelMeter>(rate));
        output.synchronize();  // the audio thread may still hold the old meter for one block
        meterRate_ = rate;
    }
    flushDeferred();
}

void MovieEngine::play() {
    rebaseSilentClock();
    playing_ = true;
    if (rate_ != 0) {
        lastDirection_ = rate_ > 0 ? 1 : -1;
    }
    startOutput();
    if (voice_) {
        voice_->setRate(rate_);
        Voice::Command command;
        command.kind = Voice::Command::Kind::kPlay;
        send(command);
    }
}

void MovieEngine::stop() {
    rebaseSilentClock();
    playing_ = false;
    if (voice_) {
        Voice::Command command;
        command.kind = Voice::Command::Kind::kStop;
        send(command);
    }
}

float MovieEngine::rate() const {
    return playing_ ? rate_ : 0.0f;
}

void MovieEngine::setRate(float rate) {
    if (!std::isfinite(rate)) {
        return;
    }
    rebaseSilentClock();
    rate_ = rate;
    if (rate != 0) {
        lastDirection_ = rate > 0 ? 1 : -1;
    }
    if (voice_) {
        voice_->setRate(rate);
    }
    if (rate != 0 && !playing_) {
        play();
    }
}

void MovieEngine::setRateAtNextWrap(float rate) {
    if (voice_) {
        voice_->setRateAtNextWrap(rate);
    }
}

uint64_t MovieEngine::loopWraps() const {
    return voice_ ? voice_->loopWraps() : 0;
}

bool MovieEngine::commandsTaken() const {
    if (!voice_) {
        return true;
    }
    // A rate is not a command: standing still is taken once the sound stands still.
    const Voice::Snapshot s = voice_->snapshot();
    const bool stillAsked = !playing_ || rate_ == 0;
    return s.appliedSerial >= serial_ && (!stillAsked || s.velocity == 0);
}

void MovieEngine::setCountIn(const QTCountIn& countIn) {
    if (voice_) {
        voice_->setCountIn(countIn);
    }
}

void MovieEngine::setMetronomeBeats(const std::vector<double>& seconds, int beatsPerBar,
                                    int firstDownbeat) {
    if (!voice_) {
        return;
    }
    auto beats = std::make_unique<Metronome::Beats>();
    beats->frames.reserve(seconds.size());
    for (const double at : seconds) {
        beats->frames.push_back(at * timeScale_);
    }
    beats->beatsPerBar = beatsPerBar;
    beats->firstDownbeat = firstDownbeat;
    if (!voice_->metronome().setBeats(std::move(beats))) {
        systemLog("setMetronomeBeats: the sound has not taken the beats before; these wait");
    }
}

void MovieEngine::setMetronomeOn(bool on) {
    if (voice_) {
        voice_->metronome().setOn(on);
    }
}

void MovieEngine::setMetronomeLevel(float level) {
    if (voice_) {
        voice_->metronome().setLevel(level);
    }
}

// --- position ----------------------------------------------------------------------------

int64_t MovieEngine::length() const {
    if (store_) {
        return store_->lengthFrames();
    }
    return silentLength_;
}

int64_t MovieEngine::clampToTrack(int64_t position) const {
    return std::clamp<int64_t>(position, 0, length());
}

MovieEngine::Range MovieEngine::playRange() const {
    const int64_t end = length();
    if (!selectionOnly_) {
        return {0, end};
    }
    const int64_t a = QTMakeTimeScaled(selection_.time, timeScale_).timeValue;
    const int64_t b = a + QTMakeTimeScaled(selection_.duration, timeScale_).timeValue;
    const int64_t lo = std::clamp<int64_t>(std::min(a, b), 0, end);
    const int64_t hi = std::clamp<int64_t>(std::max(a, b), lo, end);
    return {lo, hi};
}

int64_t MovieEngine::position() const {
    if (!voice_) {
        return std::llround(silentPosition());
    }
    const Voice::Snapshot s = voice_->snapshot();
    if (s.appliedSerial < seekSerial_ || s.audibleAtNs == 0) {
        return seekTarget_;
    }
    // Between blocks the position moves on at the rate, but never past the block last made
    // (what is not rendered cannot be heard), and not at all once the movie is stopped and the
    // sound has taken the stop: until then it still plays on, and the position with it.
    const double elapsed = static_cast<double>(nowNs() - s.audibleAtNs) / 1e9;
    const bool moving = playing_ || s.appliedSerial < serial_;
    const double ahead =
        std::clamp(elapsed, -kMaxExtrapolationSeconds, moving ? s.blockSeconds : 0.0);
    const double p = s.position + s.velocity * ahead;
    const Range range = playRange();
    const bool looping = loops_ && range.hi > range.lo;
    // The voice keeps inside the range; between its blocks only an extrapolation could leave it.
    const double lo = looping || selectionOnly_ ? range.lo : 0;
    const double hi = looping || selectionOnly_ ? range.hi : length();
    if (s.position >= lo && s.position <= hi) {
        return std::llround(std::clamp(p, lo, hi));
    }
    return clampToTrack(std::llround(p));
}

void MovieEngine::setPosition(int64_t position) {
    position = clampToTrack(position);
    if (!voice_) {
        silentBase_ = static_cast<double>(position);
        silentBaseTime_ = Clock::now();
        return;
    }
    voice_->meter().reset();
    Voice::Command command;
    command.kind = Voice::Command::Kind::kSeek;
    command.position = position;
    // What a server holds of the old place is thrown away, so that the new one is heard next.
    AudioOutput::instance().discardQueued([&] { send(command); });
    seekSerial_ = serial_;
    seekTarget_ = position;
    // The decoder goes there now, before the voice has even taken the seek.
    store_->setPlayhead(position, lastDirection_);
    store_->wake();
}

bool MovieEngine::isDone() const {
    const Range range = playRange();
    if (loops_ && range.hi > range.lo) {
        return false;
    }
    const int64_t p = position();
    if (lastDirection_ < 0) {
        return p <= range.lo;
    }
    // While decoding goes on the end is not known yet, unless a selection ends the play.
    const bool endKnown = selectionOnly_ || !store_ || store_->isFinished();
    return endKnown && p >= range.hi;
}

double MovieEngine::silentPosition() const {
    double p = silentBase_;
    if (playing_) {
        const double seconds =
            std::chrono::duration<double>(Clock::now() - silentBaseTime_).count();
        p += static_cast<double>(rate_) * timeScale_ * seconds;
    }
    const Range range = playRange();
    if (loops_ && range.hi > range.lo) {
        const double span = static_cast<double>(range.hi - range.lo);
        if (p < range.lo || p >= range.hi) {
            p = range.lo + std::fmod(std::fmod(p - range.lo, span) + span, span);
        }
        return p;
    }
    const double lo = selectionOnly_ ? range.lo : 0.0;
    const double hi = selectionOnly_ ? range.hi : static_cast<double>(length());
    return std::clamp(p, lo, hi);
}

void MovieEngine::rebaseSilentClock() {
    if (voice_) {
        return;
    }
    silentBase_ = silentPosition();
    silentBaseTime_ = Clock::now();
}

// --- looping -----------------------------------------------------------------------------

void MovieEngine::setSelection(QTTimeRange range) {
    rebaseSilentClock();
    selection_ = range;
    sendLoop();
}

void MovieEngine::setLoops(bool loops) {
    rebaseSilentClock();
    loops_ = loops;
    sendLoop();
}

void MovieEngine::setPlaysSelectionOnly(bool selectionOnly) {
    rebaseSilentClock();
    selectionOnly_ = selectionOnly;
    sendLoop();
}

void MovieEngine::sendLoop() {
    if (!voice_) {
        return;
    }
    const int64_t a = QTMakeTimeScaled(selection_.time, timeScale_).timeValue;
    const int64_t b = a + QTMakeTimeScaled(selection_.duration, timeScale_).timeValue;
    Voice::Command command;
    command.kind = Voice::Command::Kind::kLoop;
    command.loopStart = std::min(a, b);
    command.loopEnd = std::max(a, b);
    command.loops = loops_;
    command.selectionOnly = selectionOnly_;
    send(command);
    // A looped passage stays decoded, so that each turn is heard without decoding it again.
    const bool looping = loops_ && command.loopEnd > command.loopStart;
    store_->setKept(looping ? command.loopStart : 0, looping ? command.loopEnd : 0);
    store_->wake();
}

// --- commands ----------------------------------------------------------------------------

void MovieEngine::send(Voice::Command command) {
    command.serial = ++serial_;
    if (!AudioOutput::instance().running()) {
        // Nothing drains the queue before the first play: keep the newest of each kind.
        const auto sameKind = [&](const Voice::Command& c) {
            const bool transport =
                c.kind == Voice::Command::Kind::kPlay || c.kind == Voice::Command::Kind::kStop;
            const bool commandTransport = command.kind == Voice::Command::Kind::kPlay ||
                                          command.kind == Voice::Command::Kind::kStop;
            return transport ? commandTransport : c.kind == command.kind;
        };
        std::erase_if(deferred_, sameKind);
        deferred_.push_back(command);
        return;
    }
    flushDeferred();
    const auto deadline = Clock::now() + kSendPatience;
    while (!voice_->send(command)) {
        if (Clock::now() > deadline) {
            systemLog("movie: the sound output does not take commands; one was dropped");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void MovieEngine::flushDeferred() {
    if (!voice_ || deferred_.empty() || !AudioOutput::instance().running()) {
        return;
    }
    std::vector<Voice::Command> pending;
    pending.swap(deferred_);
    for (const Voice::Command& command : pending) {  // in serial order: pushed as they came
        const auto deadline = Clock::now() + kSendPatience;
        while (!voice_->send(command) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// --- sound -------------------------------------------------------------------------------

void MovieEngine::setMuted(bool muted) {
    muted_ = muted;
    if (voice_) {
        voice_->setMuted(muted);
    }
}

void MovieEngine::setVolume(float volume) {
    if (!std::isfinite(volume)) {
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_) {
        voice_->setVolume(volume_);
    }
}

void MovieEngine::setBalance(float balance) {
    if (!std::isfinite(balance)) {
        return;
    }
    balance_ = std::clamp(balance, -1.0f, 1.0f);
    if (voice_) {
        voice_->setBalance(balance_);
    }
}

void MovieEngine::setPitchCents(float cents) {
    if (!std::isfinite(cents)) {
        return;
    }
    pitchCents_ = cents;
    if (voice_) {
        voice_->setPitchCents(cents);
    }
}

bool MovieEngine::setBassAndTreble(int16_t bass, int16_t treble) {
    if (!voice_) {
        return false;
    }
    bass_ = bass;
    treble_ = treble;
    voice_->tone().setBassAndTreble(bass, treble);
    return true;
}

void MovieEngine::setMeteringEnabled(bool enabled) {
    metering_ = enabled;
    if (voice_) {
        voice_->setMetering(enabled);
    }
}

void MovieEngine::setMeteringBands(int bands) {
    if (voice_) {
        voice_->meter().setBands(bands);
    }
}

bool MovieEngine::meterReading(QTMeterReading* reading) const {
    if (!voice_ || !metering_ || rate() == 0 || reading == nullptr) {
        return false;
    }
    return voice_->meter().reading(reading);
}

}  // namespace rz::media
