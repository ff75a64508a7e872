#pragma once

#include <QWidget>

namespace rz {

// The row of tick labels under a slider: each child label carries its value in the
// "scaleValue" property and is centred on that value's place along the slider.
class SliderScale : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)

public:
    explicit SliderScale(QWidget* parent = nullptr);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double value);
    void setMaxValue(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void placeLabels();

    double min_ = 0.0;
    double max_ = 1.0;
};

}  // namespace rz
