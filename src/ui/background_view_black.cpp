#include "ui/background_view_black.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kCornerRadius = 1.0;
const QColor kDarkGrey(85, 85, 85);  // a third of full white, the usual "dark grey"

}  // namespace

BackgroundViewBlack::BackgroundViewBlack(QWidget* parent) : QWidget(parent) {}

void BackgroundViewBlack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath path;
    path.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    // At 90 degrees the gradient runs from the bottom edge (start colour) up to the top.
    QLinearGradient gradient(bounds.bottomLeft(), bounds.topLeft());
    gradient.setColorAt(0.0, kDarkGrey);
    gradient.setColorAt(1.0, Qt::black);
    painter.fillPath(path, gradient);
}
