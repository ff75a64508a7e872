// The movie as the controller sees it, over the engine that plays it. Track information
// (display name, copyright, data size, metadata, format summaries) lives in qt_movie_info.cpp.

#include "media/movie/qt_movie.h"

#include "media/movie/movie_engine.h"
#include "media/sound/audio_output.h"

namespace rz::media {

// Opens a movie and passes the controller's calls on to the engine that does the work. The engine
// is opened before the movie object exists, so a failed open gives null with the reason left in
// `error`, and a movie that exists has an engine; the methods below call it without checking. No
// playback state is kept here: rate, position, selection and sound settings are read from the
// engine at each call. Times cross over as bare counts in the engine's time scale, which
// `currentTime` and `duration` pair with that scale.
std::unique_ptr<QTMovie> QTMovie::movieWithFile(const std::string& path, std::string* error) {
    std::unique_ptr<MovieEngine> engine = MovieEngine::open(path, error);
    if (!engine) {
        return nullptr;
    }
    // The constructor is private, so `std::make_unique` could not call it.
    return std::unique_ptr<QTMovie>(new QTMovie(std::move(engine)));
}

QTMovie::QTMovie(std::unique_ptr<MovieEngine> engine) : engine_(std::move(engine)) {}

QTMovie::~QTMovie() {
    // Stops playback while the engine is still whole; the member is destroyed only after this
    // body.
    engine_->stop();
}

void QTMovie::play() {
    engine_->play();
}

void QTMovie::stop() {
    engine_->stop();
}

bool QTMovie::soundIsUnheard() {
    // Asks the output shared by the whole process, so the answer is not tied to one movie.
    return rz::media::AudioOutput::instance().unheard();
}

float QTMovie::rate() const {
    return engine_->rate();
}

void QTMovie::setRate(float rate) {
    engine_->setRate(rate);
}

void QTMovie::setRateAtNextWrap(float rate) {
    engine_->setRateAtNextWrap(rate);
}

bool QTMovie::hasSettled() const {
    // After `stop`, a position read while this is still false may yet move.
    return engine_->commandsTaken();
}

uint64_t QTMovie::loopWraps() const {
    return engine_->loopWraps();
}

void QTMovie::setCountIn(const QTCountIn& countIn) {
    engine_->setCountIn(countIn);
}

void QTMovie::setMetronomeBeats(const std::vector<double>& beats, int beatsPerBar,
                                int firstDownbeat) {
    engine_->setMetronomeBeats(beats, beatsPerBar, firstDownbeat);
}

void QTMovie::setMetronomeOn(bool on) {
    engine_->setMetronomeOn(on);
}

void QTMovie::setMetronomeLevel(float level) {
    engine_->setMetronomeLevel(level);
}

QTTime QTMovie::currentTime() const {
    return QTMakeTime(engine_->position(), engine_->timeScale());
}

void QTMovie::setCurrentTime(QTTime time) {
    // The engine counts in its own units: 900 at scale 600 (1.5 s) becomes 66150 for a 44100 Hz
    // movie.
    const QTTime scaled = QTMakeTimeScaled(time, engine_->timeScale());
    // An indefinite time names no position, so the movie stays where it is.
    if (scaled.isIndefinite()) {
        return;
    }
    engine_->setPosition(scaled.timeValue);
}

QTTime QTMovie::duration() const {
    return QTMakeTime(engine_->length(), engine_->timeScale());
}

int64_t QTMovie::timeValue() const {
    return engine_->position();
}

void QTMovie::setTimeValue(int64_t value) {
    // Nothing is converted here, so the value must already be in `timeScale` units: 44100 is one
    // second at 44.1 kHz, but 73.5 s in a movie without sound.
    engine_->setPosition(value);
}

int64_t QTMovie::durationValue() const {
    return engine_->length();
}

bool QTMovie::isDone() const {
    return engine_->isDone();
}

int32_t QTMovie::timeScale() const {
    return engine_->timeScale();
}

bool QTMovie::hasVideo() const {
    return engine_->hasVideo();
}

std::string QTMovie::path() const {
    return engine_->path();
}

QTTimeRange QTMovie::selection() const {
    return engine_->selection();
}

void QTMovie::setSelection(QTTimeRange range) {
    engine_->setSelection(range);
}

bool QTMovie::loops() const {
    return engine_->loops();
}

void QTMovie::setLoops(bool loops) {
    engine_->setLoops(loops);
}

bool QTMovie::playsSelectionOnly() const {
    return engine_->playsSelectionOnly();
}

void QTMovie::setPlaysSelectionOnly(bool selectionOnly) {
    engine_->setPlaysSelectionOnly(selectionOnly);
}

float QTMovie::preferredRate() const {
    return engine_->preferredRate();
}

void QTMovie::setPreferredRate(float rate) {
    // Only stored, so the playing speed does not change; `startWriting` takes it as the written
    // movie's rate.
    engine_->setPreferredRate(rate);
}

bool QTMovie::muted() const {
    return engine_->muted();
}

void QTMovie::setMuted(bool muted) {
    // Held apart from the volume: at volume 0.8 a muted movie is written with gain 0, an unmuted
    // one with 0.8.
    engine_->setMuted(muted);
}

float QTMovie::volume() const {
    return engine_->volume();
}

void QTMovie::setVolume(float volume) {
    engine_->setVolume(volume);
}

float QTMovie::balance() const {
    return engine_->balance();
}

void QTMovie::setBalance(float balance) {
    engine_->setBalance(balance);
}

float QTMovie::pitchCents() const {
    return engine_->pitchCents();
}

void QTMovie::setPitchCents(float cents) {
    engine_->setPitchCents(cents);
}

bool QTMovie::setBassAndTreble(int16_t bass, int16_t treble) {
    return engine_->setBassAndTreble(bass, treble);
}

void QTMovie::setVolumeMeteringEnabled(bool enabled) {
    engine_->setMeteringEnabled(enabled);
}

void QTMovie::setFrequencyMeteringNumBands(int bands) {
    engine_->setMeteringBands(bands);
}

bool QTMovie::meterReading(QTMeterReading* reading) const {
    return engine_->meterReading(reading);
}

std::shared_ptr<const Peaks> QTMovie::peaks() const {
    // Const, yet the first call can set off decoding of the whole track, so ask only when an
    // outline is to be drawn.
    return engine_->peaks();
}

}  // namespace rz::media
