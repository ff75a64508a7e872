#pragma once

// The lane of the chords: a box a chord, from its start to the next one's, with its name, and
// the key at the lane's left edge; hidden while there is neither, so that a track without
// them gives its room to the waveform. It knows only the names as they are to be read (the owner
// spells them in the key and moves them with the pitch) and their times. A double click or a
// right click on a chord, or on the key, opens a field over it: Return hands the name typed to
// the owner, who decides; Escape or leaving it changes nothing. GUI thread.

#include <QList>
#include <QString>

#include "view/view_lane.h"

class QLineEdit;

namespace rz {

struct ViewChord {
    double start = 0.0;  // seconds of the track
    QString name;
    bool operator==(const ViewChord&) const = default;
};

class ChordLane : public ViewLane {
    Q_OBJECT

public:
    static constexpr int kHeight = 17;  // as the markers' lane

    explicit ChordLane(ViewState* state, QWidget* parent = nullptr);

    // `key` empty when unknown. Chords in order of time.
    void setChords(const QList<ViewChord>& chords, const QString& key);
    const QList<ViewChord>& chords() const { return chords_; }
    const QString& key() const { return key_; }

    // The chord drawn under `x`, or -1; whether `x` is on the key.
    int chordAt(int x) const;
    bool onKey(int x) const;
    // The field over the chord `index` or over the key, as a double click opens it.
    void editChord(int index);
    void editKey();
    // The field while it is open, else null.
    QLineEdit* editor() const { return editor_; }

signals:
    // The name typed for the chord starting at `start`, or for the key.
    void chordCorrected(double start, const QString& name);
    void keyCorrected(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int xOf(double seconds) const;
    QRect keyRect() const;
    void openEditor(const QRect& over, const QString& text, int chord);
    void closeEditor();
    void editAt(int x);

    QList<ViewChord> chords_;
    QString key_;
    QLineEdit* editor_ = nullptr;
};

}  // namespace rz
