#pragma once

// The note view: the spectrum of the sound at the play head over a piano keyboard of five
// octaves from E1, so that the notes sounding now can be read off their keys, with the peaks of
// the last second held above it. Each key is a column of the same width, so that the spectrum
// runs evenly across it. It is given samples and draws them; it knows nothing of the player.
// GUI thread.

#include <QElapsedTimer>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <vector>

#include "noteview/note_spectrum.h"

namespace rz::noteview {

class NoteView : public QWidget {
    Q_OBJECT
public:
    explicit NoteView(QWidget* parent = nullptr);
    ~NoteView() override;

    // The mono sound that ends at the moment to show (the last 0.37 s of it is used), at
    // `sampleRate`; the view repaints. A new rate makes the analysis anew.
    void setSamples(const float* samples, size_t count, int sampleRate);
    // Silence: the spectrum falls to nothing and the held peaks are forgotten.
    void clear();

    // Where a key lies: its whole column, keyboard and spectrum.
    QRectF keyRect(int midiNote) const;
    // The x of a key with its fraction (69.3: A4 30 cents sharp).
    double xOfKey(double key) const;
    const NoteSpectrum* spectrum() const { return spectrum_.get(); }

    QSize sizeHint() const override { return {900, 220}; }
    QSize minimumSizeHint() const override { return {300, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double keyWidth() const;
    double keyboardTop() const;
    double yOfLevel(float level) const;
    void paintKeyboard();
    // The highest level of `points` in each column of pixels, joined across the columns
    // between points (low down, where a key is wider than the bins are apart).
    void levelsByColumn(const std::vector<SpectrumPoint>& points, std::vector<float>& out) const;

    std::unique_ptr<NoteSpectrum> spectrum_;
    QElapsedTimer sinceLast_;
    QImage keyboard_;  // the keys and their lanes, drawn again only when the size changes
    std::vector<float> columns_;
    std::vector<float> heldColumns_;
    std::vector<QLineF> lines_;
    float topDb_ = 0.0f;  // the level at the top of the picture: the loudest held peak
};

}  // namespace rz::noteview
