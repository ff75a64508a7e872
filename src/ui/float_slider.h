#pragma once

#include <QRect>
#include <QSlider>

namespace rz {

// A slider whose value is a real number between two real bounds, as the controls of the player
// need (a speed of 0.35, a position in time units, a balance of -0.25). Setting a value
// outside the range keeps it at the nearer end, as a slider shows it.
class FloatSlider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue)

public:
    explicit FloatSlider(QWidget* parent = nullptr);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double value);
    void setMaxValue(double value);

    double doubleValue() const { return value_; }
    float floatValue() const { return static_cast<float>(value_); }
    void setDoubleValue(double value);

signals:
    // The user moved the slider (by dragging, clicking the groove or a key); not sent when the
    // program sets the value.
    void activated();

protected:
    // A new value is drawn only when it moves the handle by a pixel: the position slider is set
    // ten times a second, and over a long track its handle moves far less often.
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    // A press on the groove moves the handle to the point pressed, as the platform's sliders
    // do (not a page towards it), and a drag goes on from there.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect handleRect() const;

    void showValue();
    void tellValue();
    void takeUserValue(int position);

    double min_ = 0.0;
    double max_ = 1.0;
    double value_ = 0.0;
    bool settingValue_ = false;
    QRect paintedHandle_;  // where the last paint drew the handle
};

}  // namespace rz
