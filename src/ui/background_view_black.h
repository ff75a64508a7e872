#pragma once

#include <QWidget>

// The dark panel behind the player's controls: a slightly rounded rectangle filled from dark
// grey at the bottom edge to black at the top.
class BackgroundViewBlack : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundViewBlack(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
