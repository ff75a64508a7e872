// Creating the controller in its start-up state.

#include <QApplication>
#include <QSettings>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controller/playlist/missing_files.h"
#include "ui/images.h"

namespace {

constexpr int kPlayListCapacity = 10;  // room for the first few entries without growing
constexpr double kControlFontPoints = 13.0;

}  // namespace

RZController::RZController()
    : speedTrainer(makeSpeedTrainer()),
      countIn(makeCountIn()),
      trackMarks(std::make_unique<rz::TrackMarks>()),
      trackSettingsKeeper(std::make_unique<rz::TrackSettingsKeeper>()),
      markHistory(std::make_unique<rz::MarkHistory>()),
      // A grid found is kept as a first mark is: the store and the track made when needed.
      trackBeats(std::make_unique<rz::TrackBeats>([this] { return markPlace(); })),
      trackHarmony(std::make_unique<rz::TrackHarmony>([this] { return markPlace(); })),
      trackMetronome(std::make_unique<rz::TrackMetronome>([this] { return qtMovie.get(); })),
      partIsolation(makePartIsolation()),
      keyBindings(std::make_unique<rz::KeyBindings>()),
      midiInputs(std::make_unique<rz::MidiInputs>()),
      midiBindings(std::make_unique<rz::MidiBindings>()),
      isTraining(speedTrainer->isRunning()),
      namedLoops(trackMarks->loops()),
      markers(trackMarks->markers()) {
    // The controller also answers the application's notices: the interface loader routes the
    // will-terminate notice and the main window's will-close notice here.
    prefs = std::make_unique<QSettings>();

    isRecording = false;
    audioLevelIndicatorsState = false;
    isLooping = false;
    isPlaying = false;
    markBset = false;
    mostRecentlySelected = -1;
    rate = 1.0F;
    gain = 0.5F;
    pitch = 0.0F;
    balance = 0.0F;
    treble = 128;
    bass = 128;

    for (auto* array : {&trackArray, &artistArray, &albumArray, &displayNamesArray}) {
        array->reserve(kPlayListCapacity);
    }
    durations.reserve(kPlayListCapacity);
    timescaleArray.reserve(kPlayListCapacity);
    bassArray.reserve(kPlayListCapacity);
    trebleArray.reserve(kPlayListCapacity);
    markAarray.reserve(kPlayListCapacity);
    markBarray.reserve(kPlayListCapacity);

    trackIcon = rz::imageNamed(QStringLiteral("type_AAC.png"));
    nonM4aIcon = rz::imageNamed(QStringLiteral("type_aiff.png"));
    videoIcon = rz::imageNamed(QStringLiteral("type_VIDEO"));

    slashCharacter = QLatin1Char('/');

    loadPlayList();
    missingFiles = new rz::MissingFiles(this);
    connect(missingFiles, &rz::MissingFiles::located, this, &RZController::relocateRows);

    // First run: the level meters are wanted until the user says otherwise.
    if (!prefs->contains(rz::settings::kAudioLevels)) {
        prefs->setValue(rz::settings::kAudioLevels, true);
    }

    QFont controlFont = QApplication::font();
    controlFont.setPointSizeF(kControlFontPoints);
    controlColorAttributes = {controlFont, QColor(Qt::white)};
    connectFeatures();
}

RZController::~RZController() = default;
