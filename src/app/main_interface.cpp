/*
 * Assembles the interface: it builds the windows from their generated forms, points the widget
 * pointers of the controller and the recorder at them, and connects each control that names a
 * known action. The constructor's order matters, because each step uses what the ones before it
 * made, and both objects are woken only when their widgets and connections are ready. A missing
 * widget stops the start with an InterfaceError, while an action nobody answers only disables its
 * control. Afterwards controls and desktop media keys reach their targets through the same
 * sendAction, and the event filter reports closing windows to the controller.
 */
#include "app/main_interface.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>

#include "app/accessibility.h"
#include "app/accessible_values.h"
#include "app/action_table.h"
#include "app/panel_placement.h"
#include "app/practice_panel.h"
#include "app/window_fit.h"
#include "app/window_keys.h"
#include "controller/controller.h"
#include "controller/playlist/play_list_model.h"
#include "desktop/mpris_service.h"
#include "record/audio_record.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "ui/meter_view.h"
#include "ui/number_field.h"
#include "ui/radio_matrix.h"
#include "ui_about_panel.h"
#include "ui_audio_default_pref_view.h"
#include "ui_audio_levels_panel.h"
#include "ui_audio_recording_window.h"
#include "ui_general_pref_view.h"
#include "ui_main_window.h"
#include "ui_prefs_window.h"
#include "ui_recording_window.h"
#include "ui_speed_trainer_panel.h"
#include "ui_track_info_window.h"
#include "ui_video_panel.h"
#include "view/practice_view.h"
#include "view/practice_window.h"
#if REHEARZA_UPDATE_CHECK
#include "ui_update_pref_view.h"
#include "update/software_updater.h"
#endif

namespace rz {
namespace {

// Each interface file builds one top-level window or one pane.
template <typename Form, typename Window = QWidget>
std::unique_ptr<Window> build(Qt::WindowFlags flags = {}) {
    // Without a parent the widget is a top-level window, owned by the returned pointer. The form
    // is only a set of pointers to widgets that the window owns, so it may go out of scope here.
    auto window = std::make_unique<Window>(nullptr, flags);
    Form form;
    form.setupUi(window.get());
    return window;
}

// The pane belongs to `holder`. A child hidden explicitly stays hidden when its parent is shown,
// so no pane appears until something shows it.
template <typename Form>
QWidget* buildPane(QWidget* holder) {
    auto* pane = new QWidget(holder);
    Form form;
    form.setupUi(pane);
    pane->hide();
    return pane;
}

// Sets pointers to widgets by object name and gathers the failures, so that a caller can report
// all of them in one message. The roots are searched in their order, and the first match wins.
class OutletFiller {
public:
    explicit OutletFiller(const QList<QWidget*>& roots) : roots_(roots) {}

    // The object of that name and kind in any of the windows; a missing one is noted.
    template <typename T>
    void operator()(const char* name, T*& outlet, const char* objectName = nullptr) {
        // The two names differ only when `objectName` is given; a failure is reported under
        // `name`, the outlet's own.
        const QString wanted = QString::fromLatin1(objectName != nullptr ? objectName : name);
        outlet = nullptr;
        for (QWidget* root : roots_) {
            if (root->objectName() == wanted) {
                // The type comes from the outlet's pointer. A root with the right name but another
                // class gives null here, and its descendants are then searched; if nothing of that
                // type is found, the outlet counts as missing.
                outlet = qobject_cast<T*>(root);
            }
            if (outlet == nullptr) {
                outlet = root->findChild<T*>(wanted);
            }
            if (outlet != nullptr) {
                return;
            }
        }
        missing_.append(QString::fromLatin1(name));
    }

    const QStringList& missing() const { return missing_; }

private:
    QList<QWidget*> roots_;
    QStringList missing_;
};

}  // namespace

MainInterface::MainInterface() {
    registerImages();
    // Before any control is made: a screen reader may ask for one as soon as it exists.
    installAccessibleValues();
    buildWindows();
#if !REHEARZA_UPDATE_CHECK
    leaveOutUpdateCheck();
#endif
    // Its widget pointers are of no use until fillOutlets has run.
    controller_ = std::make_unique<RZController>();
    fillOutlets();
    makeAudioRecord();
    // Needs the play list widget, which fillOutlets has just set.
    controller_->playListModel = new PlayListModel(*controller_, controller_->playList);
    connectActions();
    // This is what brings the windows' close events to eventFilter.
    for (QWidget* window : windows()) {
        window->installEventFilter(this);
    }
    // The recording window's recorder is not the controller's: its recording is finished here
    // on both roads out, before the controller's own shutdown.
    connect(qApp, &QCoreApplication::aboutToQuit, audioRecord_,
            &AudioRecord::finishRecordingAtExit);
    // Qt calls slots in the order they were connected, so this one runs after the recorder has
    // finished.
    connect(qApp, &QCoreApplication::aboutToQuit, controller_.get(),
            &RZController::applicationWillTerminate);
    // A logout may end the program without quitting it: what quitting keeps is saved first.
    connect(qApp, &QGuiApplication::commitDataRequest, controller_.get(),
            &RZController::saveForNextStart);
#if REHEARZA_UPDATE_CHECK
    // The automatic update check lives with the main window; it asks the server only when the
    // user has not switched the check off. Each check the user asks for is a new updater,
    // living with the main window to the end of the run and showing its own panel.
    QWidget* window = controller_->mainWindow;
    auto* updater = new SoftwareUpdater(window, window);
    updater->init();
    // Captures the window pointer by value, because the function outlives this constructor.
    controller_->startUpdateCheck = [window] {
        (new SoftwareUpdater(window, window))->initManual();
    };
#endif
    // By now the outlets are set and the controls connected. A spin box or combo box value changed
    // in here therefore sends its action at once, unless its signals are blocked.
    controller_->awakeFromNib();
    audioRecord_->awakeFromNib();
    makeAccessible(windows());
    QList<QWidget*> panels = windows();
    panels.removeOne(controller_->mainWindow);
    new WindowKeys(controller_->mainWindow, panels);
    placePanels();
    controller_->mainWindow->show();
    // Desktop media controls send the same actions as the window's controls.
    mpris_ = std::make_unique<MprisService>(
        *controller_, [this](const QString& selector, QObject* sender) {
            const Action* found = findAction(selector);
            Q_ASSERT(found != nullptr);
            // Q_ASSERT is compiled out of release builds; there this test makes an unknown
            // selector do nothing.
            if (found != nullptr) {
                sendAction(*found, *controller_, *audioRecord_, sender);
            }
        });
}

// Defined here because unique_ptr needs the complete types of what it deletes, and this file
// includes them.
MainInterface::~MainInterface() = default;

#if !REHEARZA_UPDATE_CHECK
// Needs the windows built and must run before connectActions.
void MainInterface::leaveOutUpdateCheck() {
    // The Update pane is never built; the menu's item goes, before any action is connected,
    // so that nothing sends the check.
    for (QWidget* window : windows()) {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->property("action").toString() == QLatin1String("checkSoftwareUpdate:")) {
                action->setVisible(false);
                // Setting an invalid value removes the dynamic property. That matters because
                // deleteLater waits for the event loop: the action is still among the window's
                // children when connectActions walks them, and without a selector it is passed
                // over.
                action->setProperty("action", QVariant());
                action->deleteLater();
            }
        }
    }
}
#endif

QStringList MainInterface::actionTable() const {
    QStringList selectors;
    // The qualification is needed, as this member hides the free function of the same name.
    for (const Action& action : rz::actionTable()) {
        selectors.append(QString::fromLatin1(action.selector));
    }
    return selectors;
}

// A fresh list of pointers in the order of building, main window first. The windows stay owned by
// `windows_`, so callers may drop entries from their copy.
QList<QWidget*> MainInterface::windows() const {
    QList<QWidget*> result;
    for (const auto& window : windows_) {
        result.append(window.get());
    }
    return result;
}

// The order here is also the order in which OutletFiller searches: a name used in two windows
// resolves to the one built earlier.
void MainInterface::buildWindows() {
    windows_.push_back(build<Ui::MainWindow, QMainWindow>());
    // The cast holds because the last entry was just built as a QMainWindow; nothing else may be
    // pushed between that and these two calls.
    addPracticePanel(static_cast<QMainWindow*>(windows_.back().get()));
    new WindowFit(static_cast<QMainWindow*>(windows_.back().get()));
    windows_.push_back(makePracticeWindow());
    auto prefsWindow = build<Ui::PrefsWindow, QMainWindow>();
    // The panes are children of the preferences window, not entries of their own, so walks over
    // the windows' descendants reach them through it.
    buildPane<Ui::GeneralPrefView>(prefsWindow.get());
#if REHEARZA_UPDATE_CHECK
    buildPane<Ui::UpdatePrefView>(prefsWindow.get());
#endif
    buildPane<Ui::AudioDefaultPrefView>(prefsWindow.get());
    windows_.push_back(std::move(prefsWindow));
    windows_.push_back(build<Ui::AboutPanel>(Qt::Dialog));
    windows_.push_back(build<Ui::AudioLevelsPanel>(Qt::Tool));
    windows_.push_back(build<Ui::VideoPanel>(Qt::Tool));
    windows_.push_back(build<Ui::SpeedTrainerPanel>(Qt::Tool));
    windows_.push_back(build<Ui::TrackInfoWindow>(Qt::Tool));
    windows_.push_back(build<Ui::AudioRecordingWindow>());
    windows_.push_back(build<Ui::RecordingWindow>());
    // The keyboard reaches a spin box's text field, which goes by the box's own name.
    for (const auto& window : windows_) {
        // Done after all the forms are built, since it reads the names they gave. It covers
        // whole-number and decimal boxes alike; in English, a box named "Tempo" has a field named
        // "Tempo, value".
        for (auto* box : window->findChildren<QAbstractSpinBox*>()) {
            if (auto* text = box->findChild<QLineEdit*>()) {
                //: The accessible name of a spin box's text field: the box's name and this.
                text->setAccessibleName(tr("%1, value").arg(box->accessibleName()));
            }
        }
    }
}

// Each string is the object name to look for, and the type of the controller's member decides
// which class is accepted. Renaming a widget in a form without changing its string here stops the
// program at start.
void MainInterface::fillOutlets() {
    RZController& c = *controller_;
    // The recording window belongs to its own recorder; its names are not the controller's.
    QList<QWidget*> roots = windows();
    // Changes only this copy of the list. Both the controller and the recorder have an
    // audioRecordingTime; with the window removed, the controller's cannot end up pointing at the
    // recorder's label.
    roots.removeIf([](QWidget* w) { return w->objectName() == QLatin1String("recordingWindow"); });
    OutletFiller outlet(roots);

    outlet("mainWindow", c.mainWindow);
    outlet("prefsWindow", c.prefsWindow);
    outlet("aboutPanel", c.aboutPanel);
    outlet("audioLevelsPanel", c.audioLevelsPanel);
    outlet("videoPanel", c.videoPanel);
    outlet("trackInfoWindow", c.trackInfoWindow);
    outlet("audioRecordingWindow", c.audioRecordingWindow);
    outlet("toolbar", c.toolbar);
    outlet("movieView", c.movieView);

    outlet("playList", c.playList);
    outlet("waveformPanel", c.waveformPanel);
    outlet("waveformSplitter", c.waveformSplitter);
    outlet("practiceView", c.practiceView);
    outlet("practiceWindow", c.practiceWindow);
    outlet("practiceViewMenuItem", c.practiceViewMenuItem);
    outlet("followMenuItem", c.followMenuItem);
    outlet("keepCentredMenuItem", c.keepCentredMenuItem);
    outlet("pageByPageMenuItem", c.pageByPageMenuItem);
    outlet("loopList", c.loopList);
    outlet("waveformMenuItem", c.waveformMenuItem);
    outlet("metronomeMenuItem", c.metronomeMenuItem);
    // Looks for "playList", so this outlet and the one above it come from the same object name; a
    // failure would be reported as scrollView.
    outlet("scrollView", c.scrollView, "playList");
    outlet("removeListEntryButton", c.removeListEntryButton);
    outlet("clearListToolbarItem", c.clearListToolbarItem);

    outlet("cueSlider", c.cueSlider);
    outlet("speedSlider", c.speedSlider);
    outlet("pitchSlider", c.pitchSlider);
    outlet("bassSlider", c.bassSlider);
    outlet("trebleSlider", c.trebleSlider);
    outlet("balanceSlider", c.balanceSlider);
    outlet("gainSlider", c.gainSlider);

    outlet("speedResetButton", c.speedResetButton);
    outlet("pitchResetButton", c.pitchResetButton);
    outlet("bassResetButton", c.bassResetButton);
    outlet("trebleResetButton", c.trebleResetButton);
    outlet("balanceResetButton", c.balanceResetButton);
    outlet("gainResetButton", c.gainResetButton);

    outlet("playForwardButton", c.playForwardButton);
    outlet("pauseButton", c.pauseButton);
    outlet("playBackwardButton", c.playBackwardButton);
    outlet("loopButton", c.loopButton);
    outlet("markAButton", c.markAButton);
    outlet("markBButton", c.markBButton);
    outlet("loopIn", c.loopIn);
    outlet("loopOut", c.loopOut);

    outlet("timecode", c.timecode);
    outlet("timeRemaining", c.timeRemaining);
    outlet("trackTotal", c.trackTotal);

    outlet("audioLevelLeft", c.audioLevelLeft);
    outlet("audioLevelRight", c.audioLevelRight);
    outlet("levelsBox", c.levelsBox);
    outlet("meterView1", c.meterView1);
    outlet("meterView2", c.meterView2);

    outlet("speedTitle", c.speedTitle);
    outlet("speed_2", c.speed_2);
    outlet("speed_1", c.speed_1);
    outlet("speedMinDown", c.speedMinDown);
    outlet("speedMinDotDown", c.speedMinDotDown);
    outlet("speed0", c.speed0);
    outlet("speedMinDotUp", c.speedMinDotUp);
    outlet("speedMinUp", c.speedMinUp);
    outlet("speedNormal", c.speedNormal);
    outlet("speed1", c.speed1);
    outlet("speed2", c.speed2);
    outlet("pitchTitle", c.pitchTitle);
    outlet("pitch_1200", c.pitch_1200);
    outlet("pitch_100", c.pitch_100);
    outlet("pitchMinDot", c.pitchMinDot);
    outlet("pitch0", c.pitch0);
    outlet("pitchMaxDot", c.pitchMaxDot);
    outlet("pitch100", c.pitch100);
    outlet("pitch1200", c.pitch1200);

    outlet("speedTrainerPanel", c.speedTrainerPanel);
    outlet("trainerStartField", c.trainerStartField);
    outlet("trainerStepField", c.trainerStepField);
    outlet("trainerPassesField", c.trainerPassesField);
    outlet("trainerTargetField", c.trainerTargetField);
    outlet("trainerButton", c.trainerButton);
    outlet("trainerPass", c.trainerPass);
    outlet("trainerSpeed", c.trainerSpeed);
    outlet("countInModeField", c.countInModeField);
    outlet("countInWhenField", c.countInWhenField);
    outlet("countInClicksField", c.countInClicksField);
    outlet("countInTempoField", c.countInTempoField);
    outlet("countInGapField", c.countInGapField);

    outlet("copyright", c.copyright);
    outlet("format", c.format);
    outlet("formatInInfo", c.formatInInfo);
    outlet("duration", c.duration);
    outlet("movieName", c.movieName);
    outlet("movieSize", c.movieSize);

    outlet("colorMatrix", c.colorMatrix);
    outlet("audioLevelsPref", c.audioLevelsPref);
#if REHEARZA_UPDATE_CHECK
    // The update pane is built under the same condition. Asking for its widgets in a build without
    // it would count them as missing and prevent the start.
    outlet("autoCheckForUpdatesPref", c.autoCheckForUpdatesPref);
    outlet("updatePrefView", c.updatePrefView);
#endif
    outlet("rememberTrackSettingsPref", c.rememberTrackSettingsPref);
    outlet("resumeTrackPositionPref", c.resumeTrackPositionPref);
    outlet("generalPrefView", c.generalPrefView);
    outlet("audioDefaultPrefView", c.audioDefaultPrefView);
    outlet("activePrefContentView", c.activePrefContentView);

    outlet("audioRecordButton", c.audioRecordButton);
    outlet("audioRecordStatus", c.audioRecordStatus);
    outlet("audioRecordingRecordButton", c.audioRecordingRecordButton);
    outlet("audioRecordingTime", c.audioRecordingTime);

    // Checked once at the end, so the message names everything that is absent: without loopIn and
    // loopOut it ends "have no loopIn, loopOut." The exception leaves the constructor, and main
    // logs it and exits with a failure status.
    if (!outlet.missing().isEmpty()) {
        throw InterfaceError("Rehearza cannot start: the interface files have no " +
                             outlet.missing().join(QStringLiteral(", ")).toStdString() + ".");
    }
}

void MainInterface::makeAudioRecord() {
    // The recording window comes with its own recorder, which lives as long as the loader.
    QWidget* window = nullptr;
    for (QWidget* candidate : windows()) {
        if (candidate->objectName() == QLatin1String("recordingWindow")) {
            window = candidate;
        }
    }
    // With no recording window the list of roots is empty, so all three outlets are reported
    // missing below.
    OutletFiller outlet(window != nullptr ? QList<QWidget*>{window} : QList<QWidget*>{});
    // As a child of this object it is deleted by the QObject base destructor, after the members
    // and so after the windows. Its destructor must not touch the widgets set here.
    audioRecord_ = new AudioRecord(this);
    outlet("recordingWindow", audioRecord_->recordingWindow);
    outlet("recordingStartStopButton", audioRecord_->recordingStartStopButton);
    outlet("audioRecordingTime", audioRecord_->audioRecordingTime);
    if (!outlet.missing().isEmpty()) {
        throw InterfaceError("Rehearza cannot start: the recording window has no " +
                             outlet.missing().join(QStringLiteral(", ")).toStdString() + ".");
    }
}

// Runs once, after the controller and the recorder exist. A control takes part by having an
// "action" property, so a menu item made in code, such as one of the bar loops, is connected just
// like one from a form.
void MainInterface::connectActions() {
    for (QWidget* window : windows()) {
        QList<QObject*> objects = window->findChildren<QObject*>();
        // findChildren leaves out the object it is called on.
        objects.prepend(window);
        for (QObject* sender : objects) {
            // An object without the property yields an invalid value, which converts to an empty
            // string and is skipped.
            const QString selector = sender->property("action").toString();
            if (selector.isEmpty()) {
                continue;
            }
            const Action* found = findAction(selector);
            if (found == nullptr) {
                // Built by later work: the control stays visible but cannot be used yet.
                if (auto* action = qobject_cast<QAction*>(sender)) {
                    action->setEnabled(false);
                } else if (auto* widget = qobject_cast<QWidget*>(sender)) {
                    widget->setEnabled(false);
                }
                // Several controls may share a selector, as the time signatures share
                // setGridMeter:, but it is noted once.
                if (!unanswered_.contains(selector)) {
                    unanswered_.append(selector);
                }
                continue;
            }
            // The signal's own arguments, such as a new value or index, are dropped; the target
            // gets only `sender` and has to read the state from it. `found` is kept as a pointer,
            // so the row must stay in place for as long as the connection lasts.
            const auto act = [this, sender, found] {
                sendAction(*found, *controller_, *audioRecord_, sender);
            };
            // The first kind that matches picks the signal. triggered() and clicked() are not
            // emitted when code merely sets a check mark.
            if (auto* action = qobject_cast<QAction*>(sender)) {
                connect(action, &QAction::triggered, this, act);
            } else if (auto* slider = qobject_cast<FloatSlider*>(sender)) {
                connect(slider, &FloatSlider::activated, this, act);
            } else if (auto* matrix = qobject_cast<RadioMatrix*>(sender)) {
                connect(matrix, &RadioMatrix::activated, this, act);
            } else if (auto* button = qobject_cast<QAbstractButton*>(sender)) {
                connect(button, &QAbstractButton::clicked, this, act);
            } else if (auto* box = qobject_cast<QComboBox*>(sender)) {
                // Unlike a click, this signal and the valueChanged() of the spin boxes below also
                // fire when code changes the value, so setting such a control from the program
                // sends its action too.
                connect(box, &QComboBox::currentIndexChanged, this, act);
            } else if (auto* field = qobject_cast<QSpinBox*>(sender)) {
                connect(field, &QSpinBox::valueChanged, this, act);
            } else if (auto* real = qobject_cast<QDoubleSpinBox*>(sender)) {
                connect(real, &QDoubleSpinBox::valueChanged, this, act);
            } else {
                // An object of any other kind stays unconnected, and its selector is not counted
                // as answered on its account.
                continue;
            }
            if (!answered_.contains(selector)) {
                answered_.append(selector);
            }
        }
    }
}

// Needs the outlets of both the controller and the recorder, so it follows fillOutlets and
// makeAudioRecord. The first list is a chosen six in a fixed order; the second is all windows but
// the main one, including the preferences and About windows that the first leaves out.
void MainInterface::placePanels() {
    RZController& c = *controller_;
    QList<QWidget*> panels = windows();
    panels.removeOne(c.mainWindow);
    new PanelPlacement(c.mainWindow,
                       {c.audioLevelsPanel, c.trackInfoWindow, c.videoPanel, c.audioRecordingWindow,
                        audioRecord_->recordingWindow, c.speedTrainerPanel},
                       panels);
}

// A filter sees the event before the window does, so the controller is told even if the window
// then refuses to close.
bool MainInterface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        // A watched widget that has been placed inside another one is no longer a window, and its
        // close is not reported.
        if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow()) {
            if (window == controller_->mainWindow) {
                // Keeps the order used on quitting: the recording is finished before the
                // controller hears of the close. aboutToQuit may call this again, so it has to
                // bear a second call.
                audioRecord_->finishRecordingAtExit();
            }
            controller_->windowWillClose(window);
        }
    }
    // The base class does not filter anything out, so the close goes on to the window as usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace rz
