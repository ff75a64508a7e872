#pragma once

// The MIDI half of the Keys pane: the input to listen to, the column of what drives each menu
// item and each continuous control, and learning it from the pedal ("press the pedal now").
// GUI thread.

#include <optional>

#include <QObject>

#include "midi/midi_bindings.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QTreeWidget;
class QTreeWidgetItem;

namespace rz {

class MidiInputs;

class MidiPane : public QObject {
    Q_OBJECT

public:
    MidiPane(QWidget* pane, MidiInputs& inputs, MidiBindings& bindings, QSettings& prefs);

    // The row of a continuous control, or none.
    QTreeWidgetItem* rowOfControl(const QString& id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addControlRows();
    void showInputs();
    void showTriggers();
    void showChoice();
    std::optional<MidiBindings::Target> chosenTarget() const;
    QString nameOf(const MidiBindings::Target& target) const;

    MidiInputs& inputs_;
    MidiBindings& bindings_;
    QSettings& prefs_;
    QTreeWidget* table_;
    QComboBox* input_;
    QPushButton* learn_;
    QPushButton* forget_;
    QLabel* status_;
};

}  // namespace rz
