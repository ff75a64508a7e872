#pragma once

// The interface loader: builds every window and panel of the player from its interface file,
// creates the controller, fills the controller's outlets by object name, connects the controls'
// actions, calls awakeFromNib and shows the main window. GUI thread.

#include <memory>
#include <stdexcept>
#include <vector>

#include <QObject>
#include <QStringList>

class AudioRecord;
class QWidget;
class RZController;

namespace rz {

class MprisService;

// An interface file lacks an outlet the program relies on: the player cannot start.
class InterfaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MainInterface : public QObject {
    Q_OBJECT

public:
    // Throws InterfaceError naming every missing outlet.
    MainInterface();
    ~MainInterface() override;

    RZController& controller() const { return *controller_; }
    // The recording window's recorder.
    AudioRecord& audioRecord() const { return *audioRecord_; }
    // Every top-level window and panel, the main window first.
    QList<QWidget*> windows() const;
    // The controls' actions ("selector:") that no part of the program answers yet; their
    // controls are disabled.
    QStringList unansweredActions() const { return unanswered_; }
    // The actions of the table that some control sends.
    QStringList answeredActions() const { return answered_; }
    // Every action the table answers.
    QStringList actionTable() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindows();
    void fillOutlets();
    void makeAudioRecord();
    void connectActions();
    void placePanels();
#if !REHEARZA_UPDATE_CHECK
    // Built without the update check (a distribution's package, which the archive updates):
    // its menu item goes and its preference pane is never built; no updater is made, so
    // nothing asks the server.
    void leaveOutUpdateCheck();
#endif

    // Destroyed after the windows, so that nothing outlives what it points at.
    std::unique_ptr<RZController> controller_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    QStringList unanswered_;
    QStringList answered_;
    AudioRecord* audioRecord_ = nullptr;  // a child of this loader
    // Sends the controller's actions; destroyed first, while they still have their target.
    std::unique_ptr<MprisService> mpris_;
};

}  // namespace rz
