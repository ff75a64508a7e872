// The practice view's commands from the menus and keys: its window of its own, its zoom, how
// it follows the playhead, and going to the next or previous named loop. The view holds what
// it shows; these only forward to it and keep the menu items' checks true.

#include <QAction>
#include <QBoxLayout>
#include <QWidget>

#include "controller/controller.h"
#include "view/practice_view.h"
#include "view/practice_window.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;

namespace {

// A playhead within this of a loop's start is at it: the previous loop is the one before.
constexpr double kAtStartSeconds = 0.5;

}  // namespace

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

void RZController::nextLoop(QObject*) {
    if (!qtMovie) {
        return;
    }
    const int32_t scale = qtMovie->timeScale();
    const int64_t now = qtMovie->timeValue();
    int best = -1;
    int64_t bestAt = 0;
    for (int i = 0; i < namedLoops.size(); ++i) {
        const rz::SavedLoop& l = namedLoops[i];
        const int64_t at =
            QTMakeTimeScaled(QTMakeTime(std::min(l.a, l.b), l.timeScale), scale).timeValue;
        if (at > now && (best < 0 || at < bestAt)) {
            best = i;
            bestAt = at;
        }
    }
    if (best >= 0) {
        seekFromView(bestAt);
    }
}

void RZController::previousLoop(QObject*) {
    if (!qtMovie) {
        return;
    }
    const int32_t scale = qtMovie->timeScale();
    const auto grace = static_cast<int64_t>(kAtStartSeconds * scale);
    const int64_t now = qtMovie->timeValue();
    int best = -1;
    int64_t bestAt = 0;
    for (int i = 0; i < namedLoops.size(); ++i) {
        const rz::SavedLoop& l = namedLoops[i];
        const int64_t at =
            QTMakeTimeScaled(QTMakeTime(std::min(l.a, l.b), l.timeScale), scale).timeValue;
        if (at < now - grace && (best < 0 || at > bestAt)) {
            best = i;
            bestAt = at;
        }
    }
    if (best >= 0) {
        seekFromView(bestAt);
    }
}
