#pragma once

#include <QScrollArea>

namespace rz {

// A scroll area that asks for the whole of its content's minimum size, so that a window holding
// it never lays its controls over one another, except where a limit says the screen is smaller:
// then it asks for no more than the limit and its content scrolls. GUI thread.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit FittingScrollArea(QWidget* parent = nullptr);

    // At most this much is asked for; an empty limit asks for the whole content.
    void setLimit(const QSize& limit);
    // The minimum size of the content and of the frame around it, whatever the limit.
    QSize wholeSize() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize limit_;
};

}  // namespace rz
