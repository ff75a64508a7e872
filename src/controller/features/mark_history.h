#pragma once

// What can be taken back of the edits of the loaded track's marks: its named loops and markers
// added, renamed, ordered and deleted, and A and B moved. Each edit is recorded once it is
// made, with the two ways of going over it again; taking one back runs its undo, and nothing
// done while going back and forth is recorded again. Forgotten when another track loads.
// GUI thread.

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>

class QUndoStack;

namespace rz {

// The A-B marks of a play-list row, as an edit found and left them.
struct PassageMarks {
    int row = -1;
    QString track;  // the row's file: an edit of a row since removed or moved is not replayed
    int64_t a = 0;
    int64_t b = 0;
    bool bSet = false;
    bool operator==(const PassageMarks&) const = default;
};

class MarkHistory final : public QObject {
    Q_OBJECT

public:
    explicit MarkHistory(QObject* parent = nullptr);
    ~MarkHistory() override;

    // An edit just made, under `text` ("Rename Loop"); ignored while an edit is being taken
    // back or made again.
    void done(const QString& text, std::function<void()> undo, std::function<void()> redo);
    void undo();
    void redo();
    void clear();

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;

signals:
    // What can be taken back or made again, or its text, changed.
    void changed();

private:
    QUndoStack* const stack_;
    bool replaying_ = false;
};

}  // namespace rz
