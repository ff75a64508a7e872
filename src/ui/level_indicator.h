#pragma once

#include <QWidget>

namespace rz {

// One band of a level meter: a row of lit segments from 0 to its maximum (20), drawn along its
// length, horizontal until its meter view turns it upright. It takes no input.
class LevelIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
    Q_PROPERTY(double doubleValue READ doubleValue WRITE setDoubleValue)

public:
    static constexpr int kMaxValue = 20;  // the meters' full scale: band levels 0..1 times 20

    explicit LevelIndicator(QWidget* parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int tag_ = 0;
    double value_ = 0.0;
    Qt::Orientation orientation_ = Qt::Horizontal;
};

}  // namespace rz
