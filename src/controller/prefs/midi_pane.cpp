/*
 * Lets the user choose a MIDI input and tie pedals and controllers to rows of the table that the
 * Keys pane filled. A row leads to a binding target through the id or object name stored in it,
 * and the table's current row is the target that learning and forgetting work on. Button clicks go
 * to the shared bindings and inputs, whose signals come back to refresh the trigger column, the
 * input list and the buttons. The Keys pane's object must be built first, since it clears the
 * table when it fills it.
 */
#include "controller/prefs/midi_pane.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

#include "base/settings_keys.h"
#include "controller/controls/continuous_controls.h"
#include "midi/midi_inputs.h"

namespace rz {
namespace {

constexpr int kActionRole = Qt::UserRole;       // a menu item's row, by its object name
constexpr int kControlRole = Qt::UserRole + 1;  // a continuous control's row, by its id
// Follows the name in column 0 and the key in column 1.
constexpr int kMidiColumn = 2;

template <typename T>
T* child(QWidget* pane, const char* name) {
    auto* found = pane->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(found != nullptr, "MidiPane", name);
    return found;
}

// Collects the rows below the headings, menu items and continuous controls alike; the headings
// themselves are left out.
QList<QTreeWidgetItem*> rowsOf(const QTreeWidget* table) {
    QList<QTreeWidgetItem*> rows;
    for (int m = 0; m < table->topLevelItemCount(); ++m) {
        QTreeWidgetItem* group = table->topLevelItem(m);
        for (int i = 0; i < group->childCount(); ++i) {
            rows.append(group->child(i));
        }
    }
    return rows;
}

// Tells the two kinds of row apart by which role holds text, the control's id being tried first. A
// heading has neither and yields no target, as does a null row.
std::optional<MidiBindings::Target> targetOf(const QTreeWidgetItem* row) {
    if (row == nullptr) {
        return std::nullopt;
    }
    if (const QString id = row->data(0, kControlRole).toString(); !id.isEmpty()) {
        return MidiBindings::Target{true, id};
    }
    if (const QString name = row->data(0, kActionRole).toString(); !name.isEmpty()) {
        return MidiBindings::Target{false, name};
    }
    return std::nullopt;
}

}  // namespace

// The inputs, bindings and settings are held by reference and must outlive the pane, which owns
// this object. The control rows are added before the triggers are shown, so they get their text in
// the same pass.
MidiPane::MidiPane(QWidget* pane, MidiInputs& inputs, MidiBindings& bindings, QSettings& prefs)
    : QObject(pane),
      inputs_(inputs),
      bindings_(bindings),
      prefs_(prefs),
      table_(child<QTreeWidget>(pane, "keysTable")),
      input_(child<QComboBox>(pane, "midiInputField")),
      learn_(child<QPushButton>(pane, "learnMidiButton")),
      forget_(child<QPushButton>(pane, "forgetMidiButton")),
      status_(child<QLabel>(pane, "midiStatusLabel")) {
    addControlRows();
    pane->installEventFilter(this);
    showInputs();
    showTriggers();
    showChoice();
    connect(&inputs_, &MidiInputs::portsChanged, this, &MidiPane::showInputs);
    connect(&inputs_, &MidiInputs::openChanged, this, &MidiPane::showInputs);
    // This signal comes from the user's choice, not from setCurrentIndex, so refilling the list
    // does not store anything.
    connect(input_, &QComboBox::activated, this, [this](int index) {
        const QString choice = input_->itemData(index).toString();
        prefs_.setValue(settings::kMidiInput, choice);
        inputs_.setChoice(choice);
        showChoice();
    });
    // Learning belongs to the row it was started on; moving away ends it, so a later press cannot
    // bind a row the user has left.
    connect(table_, &QTreeWidget::currentItemChanged, this, [this] {
        bindings_.cancelLearning();
        status_->clear();
        showChoice();
    });
    connect(learn_, &QPushButton::clicked, this, [this] {
        // The same button starts and stops: a click while learning cancels it.
        if (bindings_.learning()) {
            bindings_.cancelLearning();
            status_->clear();
        } else if (const auto target = chosenTarget()) {
            bindings_.learn(*target);
            status_->setText(target->continuous
                                 ? tr("Move the controller that is to drive \u201c%1\u201d now.")
                                       .arg(nameOf(*target))
                                 : tr("Press the pedal that is to drive \u201c%1\u201d now.")
                                       .arg(nameOf(*target)));
        }
    });
    connect(forget_, &QPushButton::clicked, this, [this] {
        if (const auto target = chosenTarget()) {
            bindings_.forget(*target);
            status_->clear();
            // Needed here because this handler refreshes the column and buttons itself after
            // forgetting.
            showTriggers();
            showChoice();
        }
    });
    connect(&bindings_, &MidiBindings::learningChanged, this, &MidiPane::showChoice);
    connect(
        &bindings_, &MidiBindings::learnt, this,
        [this](const MidiBindings::Target& target, const MidiTrigger& trigger) {
            status_->setText(
                tr("\u201c%1\u201d now answers to %2.").arg(nameOf(target), trigger.describe()));
            showTriggers();
        });
    // A trigger that moved to a new target is reported by adding to the text already shown, so the
    // sentence reads as meant when the learnt message was set before it. The column is redrawn
    // because the old row must lose its trigger too.
    connect(&bindings_, &MidiBindings::taken, this, [this](const MidiBindings::Target& from) {
        showTriggers();
        status_->setText(status_->text() + QLatin1Char(' ') +
                         tr("\u201c%1\u201d lost it.").arg(nameOf(from)));
    });
}

bool MidiPane::eventFilter(QObject* watched, QEvent* event) {
    // The list of inputs is kept fresh while the user can see it, and a pedal pressed once
    // the pane is gone binds nothing.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        inputs_.setListing(event->type() == QEvent::Show);
    }
    if (event->type() == QEvent::Hide) {
        bindings_.cancelLearning();
        status_->clear();
    }
    // The base class lets the event pass, so the pane still handles its own showing and hiding.
    return QObject::eventFilter(watched, event);
}

// Adds the controls as one more group below the menus. Their rows carry an id but no item name, so
// the Keys pane finds no item for them and disables its key buttons.
void MidiPane::addControlRows() {
    auto* group = new QTreeWidgetItem(table_, {tr("Continuous Controls")});
    group->setFlags(Qt::ItemIsEnabled);
    for (const ContinuousControl& control : continuousControls()) {
        auto* row = new QTreeWidgetItem(
            group, {QCoreApplication::translate("ContinuousControls", control.label)});
        row->setData(0, kControlRole, QString::fromLatin1(control.id));
    }
    group->setExpanded(true);
}

// Menu rows have an empty id here, so the one asked for must not be empty.
QTreeWidgetItem* MidiPane::rowOfControl(const QString& id) const {
    for (QTreeWidgetItem* row : rowsOf(table_)) {
        if (row->data(0, kControlRole).toString() == id) {
            return row;
        }
    }
    return nullptr;
}

// Rebuilds the list from the ports present now and selects the stored choice again. It runs at the
// start and when the ports or the open inputs change.
void MidiPane::showInputs() {
    // Clearing and refilling would otherwise send out changes of the index that no user made.
    const QSignalBlocker quiet(input_);
    input_->clear();
    input_->addItem(tr("None"), QString());
    input_->addItem(tr("Every Input"), QString::fromLatin1(MidiInputs::kEveryInput));
    const QStringList open = inputs_.openPorts();
    for (const QString& port : inputs_.ports()) {
        input_->addItem(port, port);
    }
    const QString choice = inputs_.choice();
    // A choice whose port is absent gets an entry of its own. Without it the lookup below would
    // give -1 and the box would show nothing chosen.
    if (input_->findData(choice) < 0) {
        //: A MIDI input chosen earlier that is not plugged in now.
        input_->addItem(tr("%1 (not there)").arg(choice), choice);
    }
    input_->setCurrentIndex(input_->findData(choice));
    input_->setToolTip(open.isEmpty() ? tr("No MIDI input is open.")
                                      : tr("Open: %1").arg(open.join(QStringLiteral(", "))));
}

void MidiPane::showTriggers() {
    for (QTreeWidgetItem* row : rowsOf(table_)) {
        const auto target = targetOf(row);
        // A row without a target is treated like one without a trigger: its cell is emptied, which
        // also wipes a binding just lost.
        const auto trigger = target ? bindings_.triggerOf(*target) : std::nullopt;
        row->setText(kMidiColumn, trigger ? trigger->describe() : QString());
    }
}

std::optional<MidiBindings::Target> MidiPane::chosenTarget() const {
    return targetOf(table_->currentItem());
}

// Takes the text the user sees in the table. A target with no row falls back to its stored name,
// the item's object name or the control's id.
QString MidiPane::nameOf(const MidiBindings::Target& target) const {
    for (QTreeWidgetItem* row : rowsOf(table_)) {
        if (targetOf(row) == target) {
            return row->text(0);
        }
    }
    return target.name;
}

void MidiPane::showChoice() {
    const auto target = chosenTarget();
    const bool learning = bindings_.learning().has_value();
    // While learning, the button stays enabled whatever the row or input, because it is also the
    // way to cancel. Otherwise it needs a target and a chosen input.
    learn_->setEnabled(learning || (target && !inputs_.choice().isEmpty()));
    // Follows the bindings' state, not the click, so the button also springs back when learning
    // ends by itself.
    learn_->setChecked(learning);
    learn_->setText(learning ? tr("Press the Pedal Now\u2026") : tr("Learn MIDI"));
    learn_->setToolTip(inputs_.choice().isEmpty()
                           ? tr("Choose a MIDI input first.")
                           : tr("Click, then press the pedal, key or controller that is to drive "
                                "the chosen item."));
    forget_->setEnabled(target && bindings_.triggerOf(*target).has_value());
}

}  // namespace rz
