#pragma once

// The actions that the controls of the interface files name (their "action" property, a
// selector such as "speedUp:"), each bound to the member that answers it. GUI thread.

#include <span>
#include <variant>

#include <QString>

class AudioRecord;
class QObject;
class RZController;

namespace rz {

// What answers an action: a member of the controller, of the recording window's recorder, or
// the program itself.
using ControllerAction = void (RZController::*)(QObject* sender);
using RecorderAction = void (AudioRecord::*)(QObject* sender);
using ProgramAction = void (*)(QObject* sender);

struct Action {
    const char* selector;
    std::variant<ControllerAction, RecorderAction, ProgramAction> answer;
};

// Every action the program answers, each selector once.
std::span<const Action> actionTable();

// The row of `selector`, or none.
const Action* findAction(const QString& selector);

// Sends `action` from `sender` to whichever of the targets answers it.
void sendAction(const Action& action, RZController& controller, AudioRecord& recorder,
                QObject* sender);

}  // namespace rz
