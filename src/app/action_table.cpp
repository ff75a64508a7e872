/*
 * Connects action names, written as text with a closing colon, to the functions that carry them
 * out. A caller looks a name up to get its entry, then has the entry sent together with the
 * controller, the recorder and the object that caused it. An entry's target is a member of the
 * controller, a member of the recorder or a free function, and the sending step picks the call
 * that fits. The table is constant and shared by all callers; no other state is kept.
 */
#include "app/action_table.h"

#include <QCoreApplication>

#include "controller/controller.h"
#include "record/audio_record.h"

namespace rz {
namespace {

// Has the same shape as the other targets, so it takes a sender, which it ignores. exit() only
// tells the event loop to return 0 and then comes back, so the code that sent the action still
// runs to its end before the program leaves the loop.
void quitProgram(QObject*) {
    QCoreApplication::exit(0);
}

// The type of each function pointer decides which alternative of the entry's `answer` it fills, so
// a new row needs no tag to say whom it addresses. The text is the key and need not match the
// function's name: "export:" leads to exportMovie. Names can differ by a single character, as
// "skip10:" and "skip_10:" do, and both are separate actions. With REHEARZA_UPDATE_CHECK off, the
// two update rows are left out, and looking up their names then finds nothing.
const Action kActions[] = {
    {"terminate:", &quitProgram},
    {"openFile:", &RZController::openFile},
    {"removeListEntry:", &RZController::removeListEntry},
    {"clearList:", &RZController::clearList},
    {"cueUpdate:", &RZController::cueUpdate},
    {"displayAboutPanel:", &RZController::displayAboutPanel},
    {"displayVideoPanel:", &RZController::displayVideoPanel},
    // Preferences.
    {"openPrefsWindow:", &RZController::openPrefsWindow},
    {"toggleTextColor:", &RZController::toggleTextColor},
#if REHEARZA_UPDATE_CHECK
    {"toggleSoftwareUpdateCheck:", &RZController::toggleSoftwareUpdateCheck},
#endif
    {"updateDefaultAudioPref:", &RZController::updateDefaultAudioPref},
    {"toggleRememberTrackSettings:", &RZController::toggleRememberTrackSettings},
    {"toggleResumeTrackPosition:", &RZController::toggleResumeTrackPosition},
#if REHEARZA_UPDATE_CHECK
    {"checkSoftwareUpdate:", &RZController::checkSoftwareUpdate},
#endif
    // Practice controls.
    {"markAUpdate:", &RZController::markAUpdate},
    {"markBUpdate:", &RZController::markBUpdate},
    {"loopSwitch:", &RZController::loopSwitch},
    {"resetMarks:", &RZController::resetMarks},
    {"saveLoop:", &RZController::saveLoop},
    {"undo:", &RZController::undo},
    {"redo:", &RZController::redo},
    {"addMarker:", &RZController::addMarker},
    {"toggleMetronome:", &RZController::toggleMetronome},
    {"recallSavedLoop:", &RZController::recallSavedLoop},
    {"nextLoop:", &RZController::nextLoop},
    {"previousLoop:", &RZController::previousLoop},
    {"previousMarker:", &RZController::previousMarker},
    {"nextMarker:", &RZController::nextMarker},
    {"displayWaveform:", &RZController::displayWaveform},
    {"displayPracticeView:", &RZController::displayPracticeView},
    {"zoomIn:", &RZController::zoomIn},
    {"zoomOut:", &RZController::zoomOut},
    {"zoomToLoop:", &RZController::zoomToLoop},
    {"toggleFollow:", &RZController::toggleFollow},
    {"keepCentred:", &RZController::keepCentred},
    {"pageByPage:", &RZController::pageByPage},
    {"toggleMixedChannels:", &RZController::toggleMixedChannels},
    {"chooseSnap:", &RZController::chooseSnap},
    {"loopBarsFromHere:", &RZController::loopBarsFromHere},
    {"halveLoop:", &RZController::halveLoop},
    {"doubleLoop:", &RZController::doubleLoop},
    {"loopEarlier:", &RZController::loopEarlier},
    {"loopLater:", &RZController::loopLater},
    {"setGridTempo:", &RZController::setGridTempo},
    {"tapGridTempo:", &RZController::tapGridTempo},
    {"halveGridTempo:", &RZController::halveGridTempo},
    {"doubleGridTempo:", &RZController::doubleGridTempo},
    {"setGridMeter:", &RZController::setGridMeter},
    {"firstBarHere:", &RZController::firstBarHere},
    {"chordsPerBeat:", &RZController::chordsPerBeat},
    {"chordsPerBar:", &RZController::chordsPerBar},
    {"tuneToA440:", &RZController::tuneToA440},
    {"speedUpdate:", &RZController::speedUpdate},
    {"speedUp:", &RZController::speedUp},
    {"speedDown:", &RZController::speedDown},
    {"speedUpFine:", &RZController::speedUpFine},
    {"speedDownFine:", &RZController::speedDownFine},
    {"speedReset:", &RZController::speedReset},
    {"speed05:", &RZController::speed05},
    {"speed075:", &RZController::speed075},
    {"speed150:", &RZController::speed150},
    {"speed20:", &RZController::speed20},
    {"displaySpeedTrainer:", &RZController::displaySpeedTrainer},
    {"speedTrainerSwitch:", &RZController::speedTrainerSwitch},
    {"countInUpdate:", &RZController::countInUpdate},
    {"displayIsolate:", &RZController::displayIsolate},
    {"isolationUpdate:", &RZController::isolationUpdate},
    {"isolationBandPreset:", &RZController::isolationBandPreset},
    {"tapTempo:", &RZController::tapTempo},
    {"pitchUpdate:", &RZController::pitchUpdate},
    {"pitchReset:", &RZController::pitchReset},
    {"semiToneUp:", &RZController::semiToneUp},
    {"semiToneDown:", &RZController::semiToneDown},
    {"pitchUpFine:", &RZController::pitchUpFine},
    {"pitchDownFine:", &RZController::pitchDownFine},
    {"bassUpdate:", &RZController::bassUpdate},
    {"bassMin:", &RZController::bassMin},
    {"bassMax:", &RZController::bassMax},
    {"bassReset:", &RZController::bassReset},
    {"trebleUpdate:", &RZController::trebleUpdate},
    {"trebleMin:", &RZController::trebleMin},
    {"trebleMax:", &RZController::trebleMax},
    {"trebleReset:", &RZController::trebleReset},
    {"balanceUpdate:", &RZController::balanceUpdate},
    {"balanceLeftMax:", &RZController::balanceLeftMax},
    {"balanceRightMax:", &RZController::balanceRightMax},
    {"balanceReset:", &RZController::balanceReset},
    {"gainUpdate:", &RZController::gainUpdate},
    {"volumeMin:", &RZController::volumeMin},
    {"volumeMax:", &RZController::volumeMax},
    {"gainReset:", &RZController::gainReset},
    {"resetAudio:", &RZController::resetAudio},
    {"displayLevels:", &RZController::displayLevels},
    {"toggleAudioLevelsPref:", &RZController::toggleAudioLevelsPref},
    // Recorder and recording window.
    {"audioRecordOpen:", &RZController::audioRecordOpen},
    {"audioStartRecord:", &RZController::audioStartRecord},
    {"audioRecordClose:", &RZController::audioRecordClose},
    {"displayAudioRecordWindow:", &AudioRecord::displayAudioRecordWindow},
    {"toggleRecordSession:", &AudioRecord::toggleRecordSession},
    // Transport, track information.
    {"playForward:", &RZController::playForward},
    {"toggleStartStop:", &RZController::toggleStartStop},
    {"playBackward:", &RZController::playBackward},
    {"pause:", &RZController::pause},
    {"goToStart:", &RZController::goToStart},
    {"skip1:", &RZController::skip1},
    {"skip10:", &RZController::skip10},
    {"skip30:", &RZController::skip30},
    {"skip60:", &RZController::skip60},
    {"skip300:", &RZController::skip300},
    {"skipBack:", &RZController::skipBack},
    {"skip_10:", &RZController::skip_10},
    {"skip_60:", &RZController::skip_60},
    {"displayInfo:", &RZController::displayInfo},
    {"displayTrackFormat:", &RZController::displayTrackFormat},
    // Export.
    {"export:", &RZController::exportMovie},
    {"exportLoop:", &RZController::exportLoop},
};

// std::visit's overload set: one call for each kind of target.
template <typename... Calls>
struct Overloaded : Calls... {
    using Calls::operator()...;
};

}  // namespace

// A view of the table itself, not a copy. The table lasts as long as the program, so the span and
// pointers to its entries can be kept. Entries come in the order written above, which is by
// subject and not alphabetical.
std::span<const Action> actionTable() {
    return kActions;
}

// Goes through the table from the top and compares the whole text, case and closing colon
// included: "undo:" is found, while "undo" and "Undo:" are not. If a name stood there twice, the
// first row would win and the second would never be reached. The result is null for an unknown
// name, so a caller has to test it before passing the entry on to sendAction.
const Action* findAction(const QString& selector) {
    for (const Action& action : kActions) {
        if (selector == QLatin1String(action.selector)) {
            return &action;
        }
    }
    return nullptr;
}

// Runs the action at once, on the calling thread, and returns when the function does. Both
// possible receivers must be given whichever kind the entry is, since only the entry knows which
// of them it needs; the other is left untouched.
void sendAction(const Action& action, RZController& controller, AudioRecord& recorder,
                QObject* sender) {
    // One call for each kind of target, chosen by the type that the variant holds. The first two
    // bind the member pointer to its object, and the third calls the function directly. std::visit
    // requires that every alternative can be handled, so a new kind of target added to the variant
    // does not compile until a call for it is written here.
    std::visit(Overloaded{[&](ControllerAction member) { (controller.*member)(sender); },
                          [&](RecorderAction member) { (recorder.*member)(sender); },
                          [&](ProgramAction function) { function(sender); }},
               action.answer);
}

}  // namespace rz
