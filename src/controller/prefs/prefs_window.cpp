// The preferences window: showing it with the stored settings, and its three panes.

#include <QAbstractButton>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QSettings>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "ui/radio_matrix.h"

namespace {

// Room above a pane for the window's toolbar and its margins: the window is always this much
// taller than its pane, whatever the toolbar measures.
constexpr int kPaneAllowance = 78;
// Long enough for the eye to follow the window growing or shrinking, short enough that the
// user never waits for it.
constexpr int kPaneResizeMs = 200;

}  // namespace

void RZController::openPrefsWindow(QObject*) {
    if (prefsWindow->isVisible()) {
        prefsWindow->hide();
        return;
    }
    using rz::settings::onUnlessStoredOff;
    if (autoCheckForUpdatesPref != nullptr) {  // only where the update check was built
        autoCheckForUpdatesPref->setChecked(
            onUnlessStoredOff(*prefs, rz::settings::kSoftwareUpdateCheck));
    }
    audioLevelsPref->setChecked(onUnlessStoredOff(*prefs, rz::settings::kAudioLevels));
    rememberTrackSettingsPref->setChecked(remembersTrackSettings());
    resumeTrackPositionPref->setChecked(
        onUnlessStoredOff(*prefs, rz::settings::kResumeTrackPosition));
    resumeTrackPositionPref->setEnabled(remembersTrackSettings());
    const int colour = prefs->value(rz::settings::kTextColor).toInt();
    constexpr int kGreen = 3;  // the highest of the four cells' tags
    colorMatrix->selectCellWithTag(colour >= 0 && colour <= kGreen ? colour : 0);
    prefsWindow->show();
    prefsWindow->raise();
    prefsWindow->activateWindow();
}

void RZController::toggleGeneralPreferenceView(QObject*) {
    setActivePrefView(generalPrefView, true);
}

void RZController::toggleUpdatePreferenceView(QObject*) {
    if (updatePrefView != nullptr) {
        setActivePrefView(updatePrefView, true);
    }
}

void RZController::toggleAudioDefaultPreferenceView(QObject*) {
    setActivePrefView(audioDefaultPrefView, true);
}

void RZController::setActivePrefView(QWidget* view, bool animate) {
    // Qt's y grows downwards, so keeping the top-left corner keeps x and y as they are.
    const QRect current = prefsWindow->geometry();
    const QRect next(current.topLeft(), QSize(view->width(), view->height() + kPaneAllowance));

    // The pane shown until now goes back to the window, hidden, where the panes are kept.
    const QList<QWidget*> shown =
        activePrefContentView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!shown.isEmpty()) {
        shown.first()->hide();
        shown.first()->setParent(prefsWindow);
    }

    if (prefsFrameAnimation == nullptr) {
        prefsFrameAnimation = new QPropertyAnimation(prefsWindow, "geometry", prefsWindow);
        prefsFrameAnimation->setDuration(kPaneResizeMs);
        prefsFrameAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // A resize still under way would fight this one.
    prefsFrameAnimation->stop();
    if (animate && prefsWindow->isVisible()) {
        prefsFrameAnimation->setStartValue(current);
        prefsFrameAnimation->setEndValue(next);
        prefsFrameAnimation->start();
    } else {
        prefsWindow->setGeometry(next);
    }

    // The holder is the window's central area, which the window itself lays out below the
    // toolbar; the pane keeps its own size at the holder's top-left.
    view->setParent(activePrefContentView);
    view->setGeometry(QRect(QPoint(0, 0), view->size()));
    view->show();
}
