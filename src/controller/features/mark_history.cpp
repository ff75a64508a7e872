/*
 * Keeps edits as pairs of callbacks on an undo stack and replays them on request. An edit is
 * pushed after it was made, so the redo that comes with the push is swallowed. While a callback
 * runs, a flag turns new recordings away.
 */
#include "controller/features/mark_history.h"

#include <utility>

#include <QUndoStack>

namespace rz {

namespace {

// An edit already made when it is pushed: its first redo, which the stack runs at once, does
// nothing.
class MarkEdit final : public QUndoCommand {
public:
    MarkEdit(const QString& text, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(text), undo_(std::move(undo)), redo_(std::move(redo)) {}

    void undo() override { undo_(); }
    void redo() override {
        // Without this check the push would make the edit a second time.
        if (made_) {
            redo_();
        }
        made_ = true;
    }

private:
    const std::function<void()> undo_;
    const std::function<void()> redo_;
    bool made_ = false;
};

}  // namespace

MarkHistory::MarkHistory(QObject* parent) : QObject(parent), stack_(new QUndoStack(this)) {
    connect(stack_, &QUndoStack::indexChanged, this, &MarkHistory::changed);
    connect(stack_, &QUndoStack::cleanChanged, this, &MarkHistory::changed);
}

MarkHistory::~MarkHistory() = default;

void MarkHistory::done(const QString& text, std::function<void()> undo,
                       std::function<void()> redo) {
    // A replayed callback may go through the same code that records edits; pushing from there
    // would change the stack in the middle of its own undo or redo.
    if (replaying_) {
        return;
    }
    stack_->push(new MarkEdit(text, std::move(undo), std::move(redo)));
}

void MarkHistory::undo() {
    // The stack signals its new index before returning, so slots of changed() also run with
    // recording off.
    replaying_ = true;
    stack_->undo();
    replaying_ = false;
}

void MarkHistory::redo() {
    replaying_ = true;
    stack_->redo();
    replaying_ = false;
}

void MarkHistory::clear() {
    stack_->clear();
    emit changed();
}

bool MarkHistory::canUndo() const {
    return stack_->canUndo();
}

bool MarkHistory::canRedo() const {
    return stack_->canRedo();
}

QString MarkHistory::undoText() const {
    return stack_->undoText();
}

QString MarkHistory::redoText() const {
    return stack_->redoText();
}

}  // namespace rz
