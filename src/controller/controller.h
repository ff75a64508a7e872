#pragma once

// The one controller of the player. It holds every piece of player state and is the target of
// every control of the main window and its panels; its operations are defined in the subfolder of
// their subsystem (startup: start-up, the track database, shutdown; window: window set-up and
// frame; transport: loading, transport and position; playlist: the table and its file;
// controls: loop, speed, pitch, tone, meters; export; record; prefs). The features beyond
// those that hold state of their own are small objects it owns and forwards to (features/).
//
// Everything here runs on the GUI thread: user actions, the timers it creates and the
// notices of the windows.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QChar>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "controller/features/count_in.h"
#include "controller/features/key_bindings.h"
#include "controller/features/mark_history.h"
#include "controller/features/part_isolation.h"
#include "controller/features/speed_trainer.h"
#include "controller/features/track_beats.h"
#include "controller/features/track_harmony.h"
#include "controller/features/track_marks.h"
#include "controller/features/track_metronome.h"
#include "controller/features/track_settings.h"
#include "controller/window/outlets.h"
#include "media/movie/qt_movie.h"
#include "midi/midi_bindings.h"
#include "midi/midi_inputs.h"
#include "playlist/play_list_entry.h"
#include "trackdb/track_store.h"
#include "ui/text_attributes.h"

namespace rz::media {
class QTCaptureDevice;
class QTCaptureDeviceInput;
class QTCaptureMovieFileOutput;
class QTCaptureSession;
}  // namespace rz::media

class QAbstractButton;
class QAction;
class QMimeData;
class QPropertyAnimation;
class QSettings;
class QTableView;
class QTimer;
class QToolBar;
class QWidget;

namespace rz {
class LevelIndicator;
class MissingFiles;
class PlayListModel;
class TrackStoreNotice;
enum class TableViewDropOperation : int;  // playlist/play_list_drop.h

// The meters take a reading this often while the movie moves (controls/level_meters.cpp).
inline constexpr int kMeterIntervalMs = 100;
}  // namespace rz

// What the meters read into: per channel an average power and a peak hold, and per channel
// four frequency bands. Allocated once at window set-up and reused by every reading.
struct VolumeLevels {
    static constexpr uint32_t kChannels = 2;
    uint32_t numChannels = 0;
    std::array<float, kChannels> level{};
};

struct FrequencyLevels {
    static constexpr uint32_t kChannels = 2;
    static constexpr uint32_t kBands = 4;
    uint32_t numChannels = 0;
    uint32_t numBands = 0;
    std::array<float, kChannels * kBands> level{};  // all bands of channel 0, then channel 1
};

// The outlets, filled by the interface loader, are in RZOutlets (window/outlets.h).
class RZController : public QObject, public RZOutlets {
    Q_OBJECT

public:
    // init: the defaults store, the initial values, the empty play list filled from its file,
    // the icons and the first-run settings. The outlets are connected afterwards.
    RZController();
    ~RZController() override;

    // ---- Start-up and main window set-up (startup/, window/) ----
    void awakeFromNib();
    void fadeinMainWindow();
    void displayAboutPanel(QObject* sender);
    // Shows the video panel, or hides it when it is showing.
    void displayVideoPanel(QObject* sender);

    // ---- Shutdown (startup/) ----
    // Also the road of SIGTERM, SIGINT and SIGHUP.
    void applicationWillTerminate();
    // What quitting keeps for the next start (the toolbar's visibility, the play list, the
    // window frame); also saved when the session manager asks for the program's data.
    void saveForNextStart();
    void windowWillClose(QWidget* window);
    void cleanupWhenClosing();

    // ---- Track loading, position and time display (transport/) ----
    void loadFile(const QString& path, bool add);
    void startCueTimer();
    void updateSlider();
    // The position and meter timers tick at the display's pace while the movie moves, and a
    // few times a second while it stands, when only a seek changes what they show (and every
    // seek shows itself at once).
    void paceTicks();
    void movieTimeChanged();
    void cueUpdate(QObject* sender);

    // ---- Transport (transport/) ----
    void playForward(QObject* sender);
    void toggleStartStop(QObject* sender);
    void playBackward(QObject* sender);
    void pause(QObject* sender);
    void goToStart(QObject* sender);
    void skip(int32_t seconds);
    void skip1(QObject* sender);
    void skip10(QObject* sender);
    void skip30(QObject* sender);
    void skip60(QObject* sender);
    void skip300(QObject* sender);
    void skipBack(QObject* sender);
    void skip_10(QObject* sender);
    void skip_60(QObject* sender);

    // ---- Play list table (playlist/) ----
    int numberOfRowsInTableView(const QTableView* tableView);
    // A QString, a QIcon, or nothing (an invalid QVariant).
    QVariant objectValueForTableColumn(const QTableView* tableView, const QString& identifier,
                                       int row) const;
    void openFile(QObject* sender);
    // What the open panel does with the files chosen in it, in their order: each one of the
    // types it offers is loaded and added at the top, so the last stays loaded. A path that is
    // not such a file is logged and left out.
    void openFiles(const QStringList& paths);
    // The same for files that come a few at a time (thousands handed over by another start):
    // one batch across the calls, whose notice of the files not opened comes with the last.
    struct OpeningBatch {
        bool started = false;
        int nextRow = 0;            // where the next file that loads goes
        QStringList unopened;       // lines of the notice so far
        QSet<QString> undecodable;  // names given as bytes that are not UTF-8
    };
    void openFilesInBatch(OpeningBatch& batch, const QStringList& paths, bool last);
    void removeListEntry(QObject* sender);
    void clearList(QObject* sender);
    void selectTrack(QObject* sender);
    void rowDoubleClicked(QObject* sender);

    // ---- Play list file (playlist/) ----
    void loadPlayList();
    void savePlayList();

    // ---- Track metadata and information (playlist/) ----
    std::optional<QString> parseArtistMetaData(const rz::media::QTMovie& movie) const;
    std::optional<QString> parseAlbumMetaData(const rz::media::QTMovie& movie) const;
    std::optional<QString> parseMetaDataItemForArtist(const rz::media::QTMetadataItem& item) const;
    std::optional<QString> parseMetaDataItemForAlbum(const rz::media::QTMetadataItem& item) const;
    void movieMetaData();
    void displayInfo(QObject* sender);
    void displayTrackFormat(QObject* sender);

    // ---- Dropping files on the play list (playlist/) ----
    // While a drag is over the table: it always lands above the first row, as a copy.
    Qt::DropAction validateDrop(QTableView* tableView, const QMimeData* info, int proposedRow,
                                rz::TableViewDropOperation proposedDropOperation);
    // The user let go: the first dropped file in sorted order is added, or the drop refused.
    bool acceptDrop(QTableView* tableView, const QMimeData* info, int row,
                    rz::TableViewDropOperation dropOperation);

    // ---- Practice controls (controls/) ----
    void displayLoopFields();
    void bassAndTrebleUpdate();
    void switchAudioLevels(bool on);
    void audioLevelFireMethod();

    // A/B loop: the passage is handed to the movie, which repeats it by itself.
    void markAUpdate(QObject* sender);
    void markBUpdate(QObject* sender);
    void loopSwitch(QObject* sender);
    void resetMarks(QObject* sender);

    // The waveform strip: what it asks for goes through the same rules as the keys.
    void displayWaveform(QObject* sender);
    // A click: a seek, ignored while looping with B set, as the position slider's.
    void seekFromView(int64_t position);
    // A drag: A and B at the passage's ends, as setting them there with the keys would.
    void setPassage(int64_t a, int64_t b);
    void moveMarkA(int64_t position);
    void moveMarkB(int64_t position);
    // The view shows the loaded track's marks, markers and named loops as they are now.
    void showMarksOnView();
    // A named loop's region dragged on the view: its new ends, as an edit that can be undone.
    void moveLoop(int index, int64_t a, int64_t b);
    // Export Loop of the named loop at `index`.
    void exportLoopAt(int index);

    // The practice view (controls/view_commands.cpp): its window, zoom and following.
    void displayPracticeView(QObject* sender);
    void zoomIn(QObject* sender);
    void zoomOut(QObject* sender);
    void zoomToLoop(QObject* sender);
    void toggleFollow(QObject* sender);
    void keepCentred(QObject* sender);
    void pageByPage(QObject* sender);
    void toggleMixedChannels(QObject* sender);

    // The beat grid on the view and what is done by it (controls/beat_grid_edits.cpp).
    // View > Snap: off, to beats or to bars, by the sender's "snap" (0, 1, 2).
    void chooseSnap(QObject* sender);
    // A and B on the sender's "bars" bars from the start of the bar under the playhead.
    void loopBarsFromHere(QObject* sender);
    void halveLoop(QObject* sender);
    void doubleLoop(QObject* sender);
    void loopEarlier(QObject* sender);
    void loopLater(QObject* sender);
    // The grid's corrections, each undoable and kept as the user's grid.
    void setGridTempo(QObject* sender);
    void tapGridTempo(QObject* sender);
    void halveGridTempo(QObject* sender);
    void doubleGridTempo(QObject* sender);
    // The sender's "beats" a bar; 0 asks for the count.
    void setGridMeter(QObject* sender);
    void firstBarHere(QObject* sender);
    // The chord lane (controls/chords.cpp): a chord a beat or a bar, as heard at the pitch.
    void chordsPerBeat(QObject* sender);
    void chordsPerBar(QObject* sender);
    void showChordsOnView();
    // Controls > Tune to A440: the pitch that undoes the track's own tuning, through the pitch
    // slider's action; enabled while the tuning is known.
    void tuneToA440(QObject* sender);

    // Named loops and markers of the loaded track, kept in the track database.
    void saveLoop(QObject* sender);
    // Sets A and B to the loop's and switches the loop on.
    void recallLoop(int index);
    // Saved Loops > Loop N: the loop at the sender's "loopIndex" in the list's order.
    void recallSavedLoop(QObject* sender);
    // The named loop after (before) the one A and B hold now, in the list's order; with none
    // held, the first (the last).
    void nextLoop(QObject* sender);
    void previousLoop(QObject* sender);
    void renameLoop(int index, const QString& name);
    void deleteLoop(int index);
    // The named loops in the order of these ids.
    void orderLoops(const QList<int64_t>& ids);
    void addMarker(QObject* sender);
    // Controls > Metronome: the clicks on the track's beats on or off (controls/metronome.cpp).
    void toggleMetronome(QObject* sender);
    void previousMarker(QObject* sender);
    void nextMarker(QObject* sender);
    void goToMarker(int index);
    void renameMarker(int index, const QString& name);
    void deleteMarker(int index);
    // The list beside the strip: the named loops in their order, then the markers in time.
    void showLoopList();
    // Edit > Undo and Redo: the last edit of the loaded track's loops, markers, A or B.
    void undo(QObject* sender);
    void redo(QObject* sender);

    // Speed: `rate` is the signed speed, its sign the direction.
    void speedUpdate(QObject* sender);
    void speedUp(QObject* sender);
    void speedDown(QObject* sender);
    // By the fine step (0.01), as the keys give it.
    void speedUpFine(QObject* sender);
    void speedDownFine(QObject* sender);
    void speed05(QObject* sender);
    void speed075(QObject* sender);
    void speed150(QObject* sender);
    void speed20(QObject* sender);
    void speedX(float value);
    void speedReset(QObject* sender);
    void speedValidate();
    // The speed reset button shows the current rate ("%1.2f").
    void showSpeedTitle();

    // Speed trainer: while the A-B loop plays, the speed steps after every so many passes,
    // each pass heard whole at its speed. Turning the loop off or the trainer leaves the speed
    // where it is.
    void displaySpeedTrainer(QObject* sender);
    void speedTrainerSwitch(QObject* sender);
    void stopSpeedTrainer();
    // Count-in: what plays before a pass of the loop, from the panel's fields; the tempo may
    // be tapped.
    void countInUpdate(QObject* sender);
    void tapTempo(QObject* sender);

    // The part heard (controls/isolation.cpp): the Isolate panel shown or hidden, its fields
    // read into the feature object, and a band preset chosen.
    void displayIsolate(QObject* sender);
    void isolationUpdate(QObject* sender);
    void isolationBandPreset(QObject* sender);

    // Pitch: `pitch` in cents, shared by every track.
    void pitchUpdate(QObject* sender);
    void semiToneUp(QObject* sender);
    void semiToneDown(QObject* sender);
    // By ten cents, as the keys give it.
    void pitchUpFine(QObject* sender);
    void pitchDownFine(QObject* sender);
    // The shift, bounded by its caller, shown and given to the movie.
    void pitchX(float cents);
    void pitchReset(QObject* sender);

    // Tone, balance and gain.
    void bassUpdate(QObject* sender);
    void bassMin(QObject* sender);
    void bassMax(QObject* sender);
    void bassReset(QObject* sender);
    void trebleUpdate(QObject* sender);
    void trebleMin(QObject* sender);
    void trebleMax(QObject* sender);
    void trebleReset(QObject* sender);
    void balanceUpdate(QObject* sender);
    void balanceLeftMax(QObject* sender);
    void balanceRightMax(QObject* sender);
    void balanceReset(QObject* sender);
    void gainUpdate(QObject* sender);
    void volumeMin(QObject* sender);
    void volumeMax(QObject* sender);
    void gainReset(QObject* sender);
    void resetAudio(QObject* sender);

    // Level meters.
    void toggleAudioLevelsPref(QObject* sender);
    void displayLevels(QObject* sender);
    // ---- Preferences window, its toolbar and the settings (prefs/) ----
    // The preferences toolbar's questions. For prefsToolbar each list is "GeneralItem",
    // "UpdateItem", "VolumeItem", "KeysItem" ("UpdateItem" only where startUpdateCheck is set); any
    // other toolbar gets no list and no item.
    std::optional<QStringList> toolbarDefaultItemIdentifiers(const QToolBar* asking) const;
    std::optional<QStringList> toolbarAllowedItemIdentifiers(const QToolBar* asking) const;
    std::optional<QStringList> toolbarSelectableItemIdentifiers(const QToolBar* asking) const;
    // The item made at window set-up for that identifier, the same object every time.
    QAction* itemForItemIdentifier(const QToolBar* asking, const QString& identifier,
                                   bool willBeInsertedIntoToolbar) const;
    // An item about to join a toolbar: one of the three gets its tool-tip and its pane action.
    void toolbarWillAddItem(QAction* item);
    // Shows the preferences window with its controls set from the settings, or hides it.
    void openPrefsWindow(QObject* sender);
    void toggleGeneralPreferenceView(QObject* sender);
    void toggleUpdatePreferenceView(QObject* sender);
    void toggleAudioDefaultPreferenceView(QObject* sender);
    // The Keys pane: the menus' items and their keys.
    void toggleKeysPreferenceView(QObject* sender);
    // Puts the pane into the window, keeping the window's top-left corner where it is.
    void setActivePrefView(QWidget* view, bool animate);
    void toggleTextColor(QObject* sender);
    void toggleSoftwareUpdateCheck(QObject* sender);
    void updateDefaultAudioPref(QObject* sender);
    // The two check boxes of the per-track settings; the second is in effect, and can be
    // changed, only while the first is on.
    void toggleRememberTrackSettings(QObject* sender);
    void toggleResumeTrackPosition(QObject* sender);
    void checkSoftwareUpdate(QObject* sender);
    // ---- Recorder (record/) ----
    void audioRecordOpen(QObject* sender);
    void audioStartRecord(QObject* sender);
    void audioStopRecord(QObject* sender);
    void audioRecordClose(QObject* sender);
    // The program is ending: a recording in progress is finished and kept where it is being
    // written, the place the save panel would propose, without asking.
    void finishRecordingAtExit();
    void updateAudioRecorder(QTimer* timer);
    // ---- Export (export/) ----
    // The `export:` action (the name itself is a keyword of C++).
    void exportMovie(QObject* sender);
    // Exports the passage of the named loop chosen from the list (or A to B) at the practice
    // settings.
    void exportLoop(QObject* sender);
    void displayAlert(const QString& message, const QString& info, const QString& buttonText);

    // The selected row of the play-list table, or -1.
    int selectedRow() const;

    // ---------------- State ----------------

    // Recorder. The capture chain is made at the first opening of the recorder and lives as
    // long as the controller; the session's existence says that it was set up.
    bool isRecording = false;
    std::shared_ptr<rz::media::QTCaptureDevice> audioDevice;
    std::shared_ptr<rz::media::QTCaptureSession> captureSession;
    std::shared_ptr<rz::media::QTCaptureMovieFileOutput> captureMovieFileOutput;
    std::shared_ptr<rz::media::QTCaptureDeviceInput> captureAudioDeviceInput;
    QString audioRecordPath;
    QDateTime audioRecordStartTime;
    QTimer* audioRecordTimer = nullptr;  // owned through the QObject tree, like every timer here
    int auseconds = 0;
    int auminutes = 0;
    int auhours = 0;

    // Level meters.
    std::unique_ptr<FrequencyLevels> mFreqResults;
    QTimer* mTimer = nullptr;
    QList<rz::LevelIndicator*> mArray;  // not owned: the segments of the two meter views
    std::unique_ptr<VolumeLevels> pAveragePowerLevels;
    std::unique_ptr<VolumeLevels> pPeakHoldLevels;
    bool audioLevelIndicatorsState = false;

    // Preferences toolbar, made at window set-up (the update item only where the update check
    // was built).
    QAction* audioDefaultToolbarItem = nullptr;
    QAction* generalToolbarItem = nullptr;
    QAction* updateToolbarItem = nullptr;
    QAction* keysToolbarItem = nullptr;
    // Set by the interface loader, before awakeFromNib, in a build with the update check: asks
    // the update server now, with the update panel. Empty in a build without it (a
    // distribution's package, which the archive updates), whose preferences have no Update
    // pane and which never asks the server.
    std::function<void()> startUpdateCheck;
    QToolBar* prefsToolbar = nullptr;  // owned by prefsWindow once attached
    // Preferences window: its resize between panes, made at the first switch; owned by
    // prefsWindow.
    QPropertyAnimation* prefsFrameAnimation = nullptr;

    // Sound and play state.
    float balance = 0.0F;
    int16_t bass = 128;
    int16_t treble = 128;
    float gain = 0.5F;
    float pitch = 0.0F;
    float rate = 1.0F;
    bool isLooping = false;
    bool isPlaying = false;
    bool markBset = false;
    int32_t mostRecentlySelected = -1;

    // The play list: row i of the table is element i of each of the ten arrays.
    QList<QString> trackArray;
    QList<QString> artistArray;
    QList<QString> albumArray;
    QList<QString> displayNamesArray;
    QList<int64_t> durations;
    QList<int32_t> timescaleArray;
    QList<int16_t> bassArray;
    QList<int16_t> trebleArray;
    QList<int64_t> markAarray;
    QList<int64_t> markBarray;

    QTimer* fadeInTimer = nullptr;
    QTimer* movieTimer = nullptr;
    QString loadedPath;  // null before the first load

    std::unique_ptr<QSettings> prefs;
    std::unique_ptr<rz::media::QTMovie> qtMovie;
    // The same movie, not owned; null whenever qtMovie is.
    rz::media::QTMovie* quickTimeMovie = nullptr;

    QIcon trackIcon;
    QIcon nonM4aIcon;
    QIcon videoIcon;
    QChar slashCharacter;
    rz::TextAttributes controlColorAttributes;

    // What the open of the track database found, and what waits in it, as the window shows it.
    rz::TrackStoreNotice* trackStoreNotice = nullptr;
    // The track database (open from window set-up on) and the loaded track's id there (none
    // when it could not be told).
    std::unique_ptr<rz::TrackStore> trackStore;  // made at the first change when no file is there
    std::optional<int64_t> loadedTrack;          // none until the store knows the track
    QString loadedFingerprint;                   // empty when the file could not be read

    // The features that hold state of their own, each an object with signals (features/).
    const std::unique_ptr<rz::SpeedTrainer> speedTrainer;
    const std::unique_ptr<rz::CountIn> countIn;
    const std::unique_ptr<rz::TrackMarks> trackMarks;  // the loaded track's loops and markers
    const std::unique_ptr<rz::TrackSettingsKeeper> trackSettingsKeeper;
    const std::unique_ptr<rz::MarkHistory> markHistory;    // the edits of the marks above, and A-B
    const std::unique_ptr<rz::TrackBeats> trackBeats;      // the loaded track's beats and bars
    const std::unique_ptr<rz::TrackHarmony> trackHarmony;  // its key, tuning and chords
    const std::unique_ptr<rz::TrackMetronome> trackMetronome;  // the clicks on those beats
    const std::unique_ptr<rz::PartIsolation> partIsolation;    // the part of the track heard
    const std::unique_ptr<rz::KeyBindings> keyBindings;        // the keys the user chose
    // The MIDI inputs read, and what their notes and controllers drive.
    const std::unique_ptr<rz::MidiInputs> midiInputs;
    const std::unique_ptr<rz::MidiBindings> midiBindings;
    // Their state under the names the controller reads it by; owned by the objects above.
    const bool& isTraining;
    const QList<rz::SavedLoop>& namedLoops;
    const QList<rz::SavedMarker>& markers;

    // The play-list table's model, which asks the two table operations above.
    rz::PlayListModel* playListModel = nullptr;
    // The play-list files not found when they were to be loaded (playlist/missing_files.h).
    rz::MissingFiles* missingFiles = nullptr;  // owned through the QObject tree

    // Another running player keeps the play list and the window frame, or the earlier
    // version's copies of them could not be moved yet: this one must not write its own copy
    // over them when it ends.
    bool anotherPlayerKeepsFiles = false;

private:
    // Play-list arrays in step: every insertion and removal goes through these.
    void insertPlayListEntry(int index, const PlayListEntry& entry);
    void removePlayListEntry(int index);
    void reloadPlayList();
    // Loads as loadFile does, a new entry going in at `addAt` when adding, so that files
    // opened together keep the order they were given in.
    void loadFile(const QString& path, bool add, int addAt);
    // The row of the file just loaded becomes the chosen row and the one loaded from the list,
    // so that the highlighted row is always the loaded track's, whatever brought it in.
    void chooseRow(int row);
    // A row's file could not be loaded: a missing one is shown as missing and the user is
    // offered to locate it (playlist/missing_files.h); any other failure is told with its
    // reason. Located, the file takes the place of its rows' path and is played.
    void noticeRowUnloaded(const QString& path);
    void relocateRows(const QString& path, const QString& found);
    // Files brought in that could not be opened: one notice lists them, a line each.
    static QString unopenedLine(const QString& path, const QString& why);
    // A name cut in the middle when too long to show or log whole.
    static QString shortenedName(const QString& path);
    void noticeUnopened(const QStringList& lines);
    // Play started with no sound output to be heard on: the user is told once, until the sound
    // is heard again.
    void noticeUnheardSound();
    void setTextColor(const QColor& colour);
    // Window set-up: the controls whose texts change keep their size, so none of them moves.
    void holdStill();
    bool restoreWindowFrame();
    // Transport: loads the selected row unless its index is the one loaded last; false when
    // then no movie is there to play.
    bool loadSelectedRowForPlay();
    // Gives `rate` the sign of the direction, with the speed controls showing it.
    void turnRate(bool forward);
    // Starts the loaded movie at `rate` (also for a load while playing).
    void startMovieAtRate();

    // Practice controls (controls/).
    // At the position heard, or at `at`.
    bool setMark(QList<int64_t>& marks, QAbstractButton* button, const QString& image,
                 std::optional<int64_t> at = std::nullopt);
    void showLoopFields(int row);
    // After a load: the loop fields and the mark buttons show that row's marks.
    void showLoadedMarks(int row);
    // The slider and the time fields show where the movie is now, also while the cue timer
    // waits (paused, or stopped at the end).
    void showPosition();
    // The marks of the loaded track's row, scaled to the movie's units; none without one.
    bool rowMarks(int64_t* a, int64_t* b) const;
    void openTrackDatabase();
    // The store and the loaded track's place in it, made for a first loop or marker; false
    // when the track cannot be kept (the change then lasts for this run).
    bool keepTrack();
    // The loaded track on the strip, with its named loops and markers from the database.
    void loadTrackMarks();
    // Per-track settings (controls/track_settings.cpp), all doing nothing while the setting is
    // off. A change of speed, pitch, balance or gain asks for a write after a short wait.
    bool remembersTrackSettings() const;
    void noteTrackSettingsChange();
    void keepTrackSettings();
    // At load: the loaded track's kept settings through the controls' own actions, and its
    // position when resuming; a track with nothing kept starts at normal speed and pitch,
    // centred, at the start-up gain.
    void restoreTrackSettings();
    // "DefaultAudioLevel" when it holds a gain, none when it counts as no default.
    std::optional<float> storedStartUpGain() const;
    void connectWaveform();
    void connectChords();
    void connectPracticeView();
    void connectBeatGrid();
    // The grid becomes `after`, as an edit named `text` that can be undone.
    void correctGrid(const QString& text, const rz::analysis::BeatGrid& after);
    // A and B moved to [a, b) seconds, within the track, as an edit named `text`.
    void setPassageSeconds(const QString& text, double a, double b);
    // The passage's ends in seconds given by `edit` (from A, B and the track's length), on the
    // nearest beats when there is a grid.
    void editPassage(const QString& text,
                     const std::function<std::pair<double, double>(double, double, double)>& edit);
    // Asks for the name of loop `index` and renames it.
    void askLoopName(int index);
    // Writes the passage from `a` to `b` (of `scale`) under a name made from `name`.
    void exportPassage(const QString& name, int64_t a, int64_t b, int32_t scale);
    void connectLoopList();
    // The named loop chosen in the list beside the strip, or -1.
    int chosenLoop() const;
    // The edits of marks, each recorded in the history (controls/mark_edits.cpp).
    rz::MarkPlace markPlace();
    void renameMark(rz::MarkKind kind, int index, const QString& name);
    void deleteMark(rz::MarkKind kind, int index);
    rz::PassageMarks passageMarks() const;
    // A and B were moved from `before` (nothing is recorded when they stayed).
    void passageMoved(const QString& text, const rz::PassageMarks& before);
    void applyPassage(const rz::PassageMarks& marks);
    void restoreWaveform();
    void showLoadedPeaks();
    // The view shows, in the main window or in its own.
    bool practiceViewShown() const;
    void saveWaveform();
    void rearmLoop();
    void armLoop();
    void applyRate();
    void applyPitch();
    // The feature objects, made with what they read of the player and wired to what shows
    // them (controls/speed_trainer.cpp, count_in.cpp, features.cpp).
    std::unique_ptr<rz::SpeedTrainer> makeSpeedTrainer();
    // The trainer's and count-in's fields come back as the user left them, and are kept.
    void connectTrainerPanel();
    std::unique_ptr<rz::CountIn> makeCountIn();
    void connectFeatures();
    // The metronome as the user left it, and its menu item showing it.
    void restoreMetronome();
    // The menus' items take the keys the user chose, and the MIDI input chosen is read, its
    // notes and controllers driving what they are bound to; the Keys pane changes both
    // (prefs/keys_pane.cpp).
    void connectKeys();
    // The named loop whose passage A and B hold, or -1.
    int heldLoop() const;
    void applyCountIn();
    std::unique_ptr<rz::PartIsolation> makePartIsolation();
    // The panel's fields as the settings say, without their actions.
    void showIsolation(const rz::media::IsolationSettings& settings);
    void setBass(int16_t value, const QString& plainTitle);
    void setTreble(int16_t value, const QString& plainTitle);
    void applyTone(QList<int16_t>& perRow, int16_t value);
    void setBalance(float value, const QString& plainTitle);
    void setGain(float value, const QString& plainTitle, bool unmute);

    // The window layer caps the opacity it reports at 1.0; the fade counts on its own sum.
    float fadeInOpacity = 0.0F;
    // The stored play-list file could not be read or lost entries, and no copy of it could be
    // kept: it must not be replaced by this run's list.
    bool keepPlayListFile = false;
    bool unheardSoundNoticed = false;
};
