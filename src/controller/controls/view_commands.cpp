// The practice view's commands from the menus and keys: its window of its own, its zoom and
// how it follows the playhead. The view holds what it shows; these only forward to it and keep
// the menu items' checks true.

#include <QAction>
#include <QBoxLayout>
#include <QWidget>

#include "controller/controller.h"
#include "view/practice_view.h"
#include "view/practice_window.h"

void RZController::connectPracticeView() {
    connect(practiceView, &rz::PracticeView::followingChanged, followMenuItem,
            &QAction::setChecked);
    connect(practiceWindow, &rz::PracticeWindow::closed, this, [this](rz::PracticeView* view) {
        // Back to its place in the main window, before the list of loops.
        if (auto* row = qobject_cast<QBoxLayout*>(waveformPanel->layout())) {
            row->insertWidget(0, view, 1);
        }
        view->setVisible(true);
        practiceViewMenuItem->setChecked(false);
    });
}

void RZController::displayPracticeView(QObject*) {
    if (practiceWindow->isVisible()) {
        practiceWindow->close();
        return;
    }
    practiceWindow->open(practiceView);
    practiceViewMenuItem->setChecked(true);
    showLoadedPeaks();
}

void RZController::zoomIn(QObject*) {
    practiceView->zoomIn();
}

void RZController::zoomOut(QObject*) {
    practiceView->zoomOut();
}

void RZController::zoomToLoop(QObject*) {
    practiceView->zoomToLoop();
}

void RZController::toggleFollow(QObject*) {
    practiceView->setFollowing(!practiceView->following());
    followMenuItem->setChecked(practiceView->following());
}

void RZController::keepCentred(QObject*) {
    practiceView->setFollowMode(rz::FollowMode::kKeepCentred);
    keepCentredMenuItem->setChecked(true);
}

void RZController::pageByPage(QObject*) {
    practiceView->setFollowMode(rz::FollowMode::kPageByPage);
    pageByPageMenuItem->setChecked(true);
}

void RZController::toggleMixedChannels(QObject* sender) {
    const auto* item = qobject_cast<QAction*>(sender);
    practiceView->setMixedChannels(item != nullptr && item->isChecked());
}
