#pragma once

// The MIDI inputs of the system (ALSA's sequencer and JACK, through RtMidi): their list, kept
// fresh by a GUI timer while an input is wanted, and the chosen one (or every one) open. Each
// open input is read on RtMidi's own thread (ALSA's reader, JACK's process thread), whose
// callback only puts the message into that input's wait-free ring and, when the GUI thread is
// not already due to look, posts it one call to empty the rings; nothing there waits for the
// GUI thread. An input that goes away is closed, and opened again when it comes back.
// GUI thread, but for the callback.

#include <atomic>
#include <memory>
#include <vector>

#include <QHash>
#include <QObject>
#include <QStringList>

#include "midi/midi_message.h"

class QTimer;

namespace rz {

class MidiInputs : public QObject {
    Q_OBJECT

public:
    // The choice that opens every input.
    static constexpr const char* kEveryInput = "*";

    explicit MidiInputs(QObject* parent = nullptr);
    ~MidiInputs() override;

    // None (empty), every input (kEveryInput) or one port by its name, which is opened
    // whenever it is there.
    void setChoice(const QString& choice);
    QString choice() const { return choice_; }
    // While on, the inputs are looked at even with none chosen (a list of them is showing).
    void setListing(bool listing);
    // The inputs there at the last look, by name.
    QStringList ports() const { return ports_; }
    // The inputs open now.
    QStringList openPorts() const;
    // Looks at the inputs now, as the timer does while an input is wanted.
    void refresh();

signals:
    void portsChanged(const QStringList& ports);
    void openChanged();
    void received(const rz::MidiMessage& message);

private:
    struct Lister;
    struct Port;
    static void onMessage(double stamp, std::vector<unsigned char>* bytes, void* data);
    void drain();
    void openWanted();
    void pace();

    QString choice_;
    bool listing_ = false;
    QStringList ports_;
    QHash<QString, int> systemOf_;                  // the RtMidi::Api that listed each port
    std::vector<std::unique_ptr<Lister>> listers_;  // one per system, JACK's first
    std::vector<std::unique_ptr<Port>> open_;
    QTimer* poll_;
    // Set by a callback that posted the call to drain, cleared by that call before it looks.
    std::atomic<bool> drainDue_{false};
};

}  // namespace rz
