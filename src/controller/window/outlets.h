#pragma once

// The controller's outlets: the widgets of its windows that it drives, each named as the
// control of the interface file it is, filled by the interface loader at start-up (not owned).
// RZController inherits them, so that every operation reads them as its own fields.

class QAbstractButton;
class QAbstractScrollArea;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QSpinBox;
class QSplitter;
class QTableView;
class QToolBar;
class QWidget;

namespace rz {
class FloatSlider;
class MeterView;
class MovieView;
class NumberField;
class RadioMatrix;
class PracticeView;
class PracticeWindow;
}  // namespace rz

struct RZOutlets {
    QMainWindow* mainWindow = nullptr;
    QMainWindow* prefsWindow = nullptr;
    QWidget* aboutPanel = nullptr;
    QWidget* audioLevelsPanel = nullptr;
    QWidget* videoPanel = nullptr;
    QWidget* trackInfoWindow = nullptr;
    QWidget* audioRecordingWindow = nullptr;
    QToolBar* toolbar = nullptr;

    // The real movie view takes this place.
    rz::MovieView* movieView = nullptr;

    QTableView* playList = nullptr;
    // The practice view's panel between the controls and the play list, sharing a splitter
    // with it; the view's window of its own, and the View menu's items that show a state.
    QWidget* waveformPanel = nullptr;
    QSplitter* waveformSplitter = nullptr;
    rz::PracticeView* practiceView = nullptr;
    rz::PracticeWindow* practiceWindow = nullptr;
    QAction* practiceViewMenuItem = nullptr;
    QAction* followMenuItem = nullptr;
    QAction* keepCentredMenuItem = nullptr;
    QAction* pageByPageMenuItem = nullptr;
    QListWidget* loopList = nullptr;
    QAction* waveformMenuItem = nullptr;
    QAction* metronomeMenuItem = nullptr;       // Controls > Metronome, checked while it clicks
    QAbstractScrollArea* scrollView = nullptr;  // the table is its own scroll view
    QAbstractButton* removeListEntryButton = nullptr;
    QAction* clearListToolbarItem = nullptr;

    rz::FloatSlider* cueSlider = nullptr;
    rz::FloatSlider* speedSlider = nullptr;
    rz::FloatSlider* pitchSlider = nullptr;
    rz::FloatSlider* bassSlider = nullptr;
    rz::FloatSlider* trebleSlider = nullptr;
    rz::FloatSlider* balanceSlider = nullptr;
    rz::FloatSlider* gainSlider = nullptr;

    QAbstractButton* speedResetButton = nullptr;
    QAbstractButton* pitchResetButton = nullptr;
    QAbstractButton* bassResetButton = nullptr;
    QAbstractButton* trebleResetButton = nullptr;
    QAbstractButton* balanceResetButton = nullptr;
    QAbstractButton* gainResetButton = nullptr;

    QAbstractButton* playForwardButton = nullptr;
    QAbstractButton* pauseButton = nullptr;
    QAbstractButton* playBackwardButton = nullptr;

    QAbstractButton* loopButton = nullptr;
    QAbstractButton* markAButton = nullptr;
    QAbstractButton* markBButton = nullptr;
    QLabel* loopIn = nullptr;
    QLabel* loopOut = nullptr;

    QLabel* timecode = nullptr;
    QLabel* timeRemaining = nullptr;
    QLabel* trackTotal = nullptr;

    QLabel* audioLevelLeft = nullptr;
    QLabel* audioLevelRight = nullptr;
    QWidget* levelsBox = nullptr;
    rz::MeterView* meterView1 = nullptr;
    rz::MeterView* meterView2 = nullptr;

    QLabel* speedTitle = nullptr;
    QLabel* speed_2 = nullptr;
    QLabel* speed_1 = nullptr;
    QLabel* speedMinDown = nullptr;
    QLabel* speedMinDotDown = nullptr;
    QLabel* speed0 = nullptr;
    QLabel* speedMinDotUp = nullptr;
    QLabel* speedMinUp = nullptr;
    QLabel* speedNormal = nullptr;
    QLabel* speed1 = nullptr;
    QLabel* speed2 = nullptr;
    QLabel* pitchTitle = nullptr;
    QLabel* pitch_1200 = nullptr;
    QLabel* pitch_100 = nullptr;
    QLabel* pitchMinDot = nullptr;
    QLabel* pitch0 = nullptr;
    QLabel* pitchMaxDot = nullptr;
    QLabel* pitch100 = nullptr;
    QLabel* pitch1200 = nullptr;

    // Speed trainer panel.
    QWidget* speedTrainerPanel = nullptr;
    QSpinBox* trainerStartField = nullptr;
    QSpinBox* trainerStepField = nullptr;
    QSpinBox* trainerPassesField = nullptr;
    QSpinBox* trainerTargetField = nullptr;
    QAbstractButton* trainerButton = nullptr;
    QLabel* trainerPass = nullptr;
    QLabel* trainerSpeed = nullptr;
    QComboBox* countInModeField = nullptr;  // off, clicks, silent gap
    QComboBox* countInWhenField = nullptr;  // before each pass, before the first
    QSpinBox* countInClicksField = nullptr;
    QSpinBox* countInTempoField = nullptr;
    QDoubleSpinBox* countInGapField = nullptr;

    // Track information.
    QLabel* copyright = nullptr;
    QLabel* format = nullptr;
    QLabel* formatInInfo = nullptr;
    QLabel* duration = nullptr;
    QLabel* movieName = nullptr;
    rz::NumberField* movieSize = nullptr;

    // Preferences.
    rz::RadioMatrix* colorMatrix = nullptr;
    QAbstractButton* audioLevelsPref = nullptr;
    QAbstractButton* autoCheckForUpdatesPref = nullptr;
    QAbstractButton* rememberTrackSettingsPref = nullptr;
    QAbstractButton* resumeTrackPositionPref = nullptr;
    QWidget* generalPrefView = nullptr;
    QWidget* updatePrefView = nullptr;
    QWidget* audioDefaultPrefView = nullptr;
    QWidget* activePrefContentView = nullptr;

    // Recorder.
    QAbstractButton* audioRecordButton = nullptr;
    QLabel* audioRecordStatus = nullptr;
    QAbstractButton* audioRecordingRecordButton = nullptr;
    QLabel* audioRecordingTime = nullptr;
};
