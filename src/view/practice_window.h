#pragma once

// The practice view's window of its own, for a second screen or a music stand: it holds the
// view while it shows, may be maximised, and goes full screen and back with F11 (Escape leaves
// full screen first). Closing it hands the view back. The menus' keys act here as in the main
// window. GUI thread.

#include <QPointer>
#include <QWidget>

namespace rz {

class PracticeView;

class PracticeWindow : public QWidget {
    Q_OBJECT

public:
    explicit PracticeWindow(QWidget* parent = nullptr);

    // Takes the view into the window and shows it.
    void open(PracticeView* view);
    PracticeView* view() const { return view_; }
    void toggleFullScreen();

signals:
    // The window closed: the view is the caller's to place again.
    void closed(PracticeView* view);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointer<PracticeView> view_;
};

}  // namespace rz
