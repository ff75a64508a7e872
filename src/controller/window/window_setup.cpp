// Configuring the windows once the interface files are loaded and the outlets connected.

#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include "base/paths.h"
#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controller/playlist/play_list_drop.h"
#include "controller/playlist/play_list_model.h"
#include "controller/prefs/prefs_toolbar.h"
#include "controller/prefs/text_color.h"
#include "controller/window/window_frame.h"
#include "controls/value_rules.h"
#include "ui/background_view_black.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "ui/level_indicator.h"
#include "ui/meter_view.h"
#include "ui/number_field.h"
#include "ui/run_loop_mode.h"
#include "ui/steady_layout.h"
#include "ui/theme.h"

namespace {

constexpr int kFadeInIntervalMs = 50;
constexpr double kFadeInStep = 0.05;
constexpr double kFadeInEnd = 1.1;  // a little past fully opaque, reached on the 22nd tick
constexpr double kMeterRotation = 90.0;

// The play list's look: a selection highlight in the style of a source list, and a low-key
// ("graphite") scroller; its rows, texts and header are the desktop's.
const char* const kPlayListStyle =
    "QTableView { selection-background-color: transparent; }"
    "QTableView::item:selected { color: #ffffff; background: qlineargradient(x1:0, y1:0, x2:0,"
    " y2:1, stop:0 #3d6f9e, stop:1 #2a5580); }";
const char* const kGraphiteScroller =
    "QScrollBar:vertical { background: transparent; width: 11px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #5b6068; border-radius: 4px; min-height: 24px;"
    " margin: 2px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }";
const char* const kLevelsBoxStyle =
    "QFrame#levelsBox { background: #101113; border: 1px solid #34383e; border-radius: 5px; }";

void setBackground(QWidget* window, const QColor& colour, const QColor& text) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, text);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void inkPlainIcons(QMainWindow* mainWindow) {
    // The single-colour artwork of the toolbar and the list's buttons, in the desktop's text
    // colour: it stands on the desktop's window, light or dark, not on a black panel.
    const struct {
        const char* objectName;
        const char* image;
    } plain[] = {
        {"openFileToolbarItem", "tb_open"},     {"clearListToolbarItem", "tb_clear"},
        {"trackInfoToolbarItem", "tb_info"},    {"videoToolbarItem", "tb_video"},
        {"prefsToolbarItem", "tb_prefs"},       {"addFilesButton", "tb_add"},
        {"removeListEntryButton", "tb_remove"},
    };
    const QColor ink = mainWindow->palette().color(QPalette::ButtonText);
    for (const auto& entry : plain) {
        const QString name = QString::fromLatin1(entry.objectName);
        const QIcon icon = rz::inkedImage(QString::fromLatin1(entry.image), ink);
        if (auto* action = mainWindow->findChild<QAction*>(name)) {
            action->setIcon(icon);
        } else if (auto* button = mainWindow->findChild<QAbstractButton*>(name)) {
            button->setIcon(icon);
        }
    }
}

}  // namespace

void RZController::holdStill() {
    // The widest titles each value button shows, plain or in the value font.
    const struct {
        QAbstractButton* button;
        QStringList titles;
    } valueButtons[] = {
        {speedResetButton, {QStringLiteral("-2.50"), QStringLiteral("1.0")}},
        {pitchResetButton, {QStringLiteral("-1200"), QStringLiteral("0")}},
        {bassResetButton, {QStringLiteral("256"), QStringLiteral("128")}},
        {trebleResetButton, {QStringLiteral("256"), QStringLiteral("128")}},
        {balanceResetButton, {rz::balanceTitleText(0.5F), rz::balanceTitleText(-1.0F)}},
        {gainResetButton, {QStringLiteral("0.00"), QStringLiteral("1.00")}},
    };
    for (const auto& value : valueButtons) {
        rz::holdButtonSize(value.button, value.titles, controlColorAttributes);
    }
    // A film's format has a line for its picture and one for its sound.
    constexpr int kFormatLines = 2;
    rz::holdLabelLines(format, kFormatLines);
    constexpr int kLongestList = 99999;  // entries; no list a musician keeps is longer
    rz::holdLabelWidth(trackTotal,
                       {tr("%n track(s)", nullptr, 1), tr("%n track(s)", nullptr, kLongestList)});
    // The time texts change as the track plays; their digits take the widest digit's place.
    rz::holdLabelSize(timecode, {QStringLiteral("8:88:88.88")});
    rz::holdLabelSize(timeRemaining, {QStringLiteral("88:88:88")});
}

void RZController::awakeFromNib() {
    mainWindow->setWindowOpacity(0.0);
    fadeInOpacity = 0.0F;
    fadeInTimer = new QTimer(this);
    connect(fadeInTimer, &QTimer::timeout, this, &RZController::fadeinMainWindow);
    fadeInTimer->start(kFadeInIntervalMs);

    connect(playList, &QAbstractItemView::doubleClicked, this,
            [this] { rowDoubleClicked(playList); });

    pAveragePowerLevels = std::make_unique<VolumeLevels>();
    pAveragePowerLevels->numChannels = VolumeLevels::kChannels;
    pPeakHoldLevels = std::make_unique<VolumeLevels>();
    pPeakHoldLevels->numChannels = VolumeLevels::kChannels;
    mFreqResults = std::make_unique<FrequencyLevels>();
    mFreqResults->numChannels = FrequencyLevels::kChannels;
    mFreqResults->numBands = FrequencyLevels::kBands;

    mArray.clear();
    meterView1->setFrameRotation(kMeterRotation);
    meterView2->setFrameRotation(kMeterRotation);
    for (rz::MeterView* view : {meterView1, meterView2}) {
        for (int tag = static_cast<int>(FrequencyLevels::kBands) - 1; tag >= 0; --tag) {
            if (auto* segment = qobject_cast<rz::LevelIndicator*>(rz::viewWithTag(view, tag))) {
                segment->setEnabled(false);
                mArray.append(segment);
            }
        }
    }

    auto makeItem = [this](const char* identifier, const char* image, const QString& label) {
        auto* item = new QAction(rz::imageNamed(QString::fromLatin1(image)), label, this);
        item->setObjectName(QString::fromLatin1(identifier));
        return item;
    };
    generalToolbarItem = makeItem("GeneralItem", "preficon_general.png", tr("General"));
    if (startUpdateCheck) {
        updateToolbarItem = makeItem("UpdateItem", "preficon_SWUpdate.png", tr("Software Update"));
    }
    audioDefaultToolbarItem = makeItem("VolumeItem", "default.tiff", tr("Volume"));
    keysToolbarItem = makeItem("KeysItem", "preficon_keys.png", tr("Keys"));

    prefsToolbar = new QToolBar(prefsWindow);
    prefsToolbar->setObjectName(QStringLiteral("prefs toolbar"));
    prefsToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    prefsToolbar->setMovable(false);
    prefsToolbar->setFloatable(false);
    prefsWindow->addToolBar(prefsToolbar);
    rz::loadToolbarItems(prefsToolbar, *this);
    setActivePrefView(generalPrefView, false);
    generalToolbarItem->setChecked(true);
    // No way to hide the toolbar from the window's title bar or context menu.
    prefsToolbar->toggleViewAction()->setEnabled(false);
    prefsWindow->setContextMenuPolicy(Qt::PreventContextMenu);

    restoreWindowFrame();
    openTrackDatabase();
    connectWaveform();
    connectChords();
    connectPracticeView();
    connectBeatGrid();
    connectLoopList();
    connectTrainerPanel();
    restoreMetronome();
    showIsolation(partIsolation->settings());
    connectKeys();

    playList->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kGraphiteScroller));
    movieSize->setNumberFormat(QStringLiteral("#,###"));
    playList->setStyleSheet(QString::fromLatin1(kPlayListStyle));
    // Files dragged onto the table go to the controller, the table's data source.
    new rz::PlayListDropTarget(*this, playList);

    levelsBox->setStyleSheet(QString::fromLatin1(kLevelsBoxStyle));
    // The black panels keep their light texts whatever the desktop's palette.
    for (auto* panel : mainWindow->findChildren<BackgroundViewBlack*>()) {
        rz::darkenPanel(panel);
    }
    rz::darkenPanel(levelsBox);
    rz::darkenPanel(trackInfoWindow);
    inkPlainIcons(mainWindow);

    setTextColor(rz::textColorForSetting(prefs->value(rz::settings::kTextColor, 0).toInt()));

    setBackground(aboutPanel, Qt::white, Qt::black);

    playList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Lay the columns out again now that the window has its frame.
    QHeaderView* header = playList->horizontalHeader();
    if (header->count() > 1) {
        header->resizeSection(1, header->sectionSize(1) - 1);
        header->resizeSection(1, header->sectionSize(1) + 1);
    }

    holdStill();

    if (const std::optional<float> startLevel = storedStartUpGain()) {
        gainSlider->setDoubleValue(*startLevel);
        gain = *startLevel;
        rz::setAttributedTitle(gainResetButton, rz::gainTitleText(gain), controlColorAttributes);
    } else {
        gainSlider->setDoubleValue(rz::kStartGain);
        gain = rz::kStartGain;
    }

    if (prefs->value(rz::settings::kAudioLevels).toBool()) {
        audioLevelsPanel->show();
        audioLevelsPanel->raise();
    } else {
        audioLevelsPanel->hide();
    }

    setBackground(trackInfoWindow, Qt::black, Qt::white);
}

bool RZController::restoreWindowFrame() {
    QFile file(rz::applicationSupportFolder() + QStringLiteral("/windowposition"));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A saved frame is a short line; anything longer is not one.
    constexpr qint64 kMaxFrameText = 256;
    if (!rz::setFrameFromString(mainWindow, QString::fromLatin1(file.read(kMaxFrameText)))) {
        return false;
    }
    rz::restoreMaximized(*prefs, mainWindow);
    return true;
}

void RZController::fadeinMainWindow() {
    // A tick of the default run-loop mode: it waits while a slider is held or a dialog is up.
    if (rz::userIsTrackingOrModal()) {
        return;
    }
    const auto a = static_cast<float>(static_cast<double>(fadeInOpacity) + kFadeInStep);
    if (a < kFadeInEnd) {
        fadeInOpacity = a;
        mainWindow->setWindowOpacity(a);
        return;
    }
    fadeInTimer->stop();
    fadeInTimer->deleteLater();
    fadeInTimer = nullptr;
    mainWindow->setWindowOpacity(1.0);
    mainWindow->raise();
    mainWindow->activateWindow();
}

void RZController::displayAboutPanel(QObject*) {
    aboutPanel->show();
    aboutPanel->raise();
    aboutPanel->activateWindow();
}

void RZController::displayVideoPanel(QObject*) {
    if (videoPanel->isVisible()) {
        videoPanel->hide();
    } else {
        videoPanel->show();
        videoPanel->raise();
    }
}
