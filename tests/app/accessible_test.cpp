// Every control of every window can be found by a screen reader: through QAccessible, each
// interactive widget has a name, and no two in one window share one.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSet>
#include <QTableView>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/level_indicator.h"
#include "ui/meter_view.h"
#include "ui/radio_matrix.h"

namespace {

// What a user can act on: it takes the keyboard focus, or it is a button (a toolbar's), a
// slider or a matrix of radio cells, whatever its focus.
bool interactive(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const rz::FloatSlider*>(widget) ||
           qobject_cast<const rz::RadioMatrix*>(widget);
}

QString accessibleName(QWidget* widget) {
    // A widget without an accessible interface gives an empty name, and trimming makes a name of
    // spaces empty too, so callers need only one check for a missing name.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name).trimmed() : QString();
}

class Accessible : public rz::test::InterfaceTest {};

TEST_F(Accessible, EveryInteractiveWidgetHasAUniqueName) {
    start();
    for (QWidget* window : interface().windows()) {
        // The set starts afresh for each window: two windows may both use a name, but within one
        // window a listener could not tell the two controls apart.
        QSet<QString> names;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // The search goes through all descendants, so it can also return a window owned by
            // this one; that widget itself is passed over.
            if (!interactive(widget) || widget->isWindow()) {
                continue;
            }
            const QString name = accessibleName(widget);
            // The class name is part of the message because a widget may have no object name to
            // find it by.
            const std::string where = window->objectName().toStdString() + "/" +
                                      widget->objectName().toStdString() + " (" +
                                      widget->metaObject()->className() + ")";
            EXPECT_FALSE(name.isEmpty()) << where;
            EXPECT_FALSE(names.contains(name))
                << where << " repeats \"" << name.toStdString() << '"';
            names.insert(name);
        }
    }
}

TEST_F(Accessible, TabReachesEveryMainWindowControlInReadingOrder) {
    start();
    QWidget* window = c().mainWindow;
    QList<QWidget*> chain;
    // Qt's focus chain is a ring through the window itself, so the walk ends on coming back to its
    // start. It also holds widgets that Tab skips, hence the test of the policy: a widget that
    // takes focus by click alone lacks the TabFocus bit and is left out.
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && !chain.contains(widget)) {
            chain.append(widget);
        }
    }
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets with no object name or with Qt's own qt_ prefix, the inner parts of compound
        // widgets, are not held to this. Any other interactive widget must be in the chain, so a
        // button that refuses focus fails here.
        if (interactive(widget) && widget->parentWidget() != nullptr &&
            !widget->objectName().startsWith(QLatin1String("qt_")) &&
            !widget->objectName().isEmpty()) {
            EXPECT_TRUE(chain.contains(widget)) << widget->objectName().toStdString();
        }
    }
    // The transport, then the position, the practice controls, and the play list last.
    const auto at = [&](QWidget* widget) { return chain.indexOf(widget); };
    // Only the order of these landmarks is fixed: other controls may sit between two of them
    // without failing the test.
    EXPECT_LT(at(c().playForwardButton), at(c().cueSlider));
    EXPECT_LT(at(c().cueSlider), at(c().loopButton));
    EXPECT_LT(at(c().loopButton), at(c().speedSlider));
    EXPECT_LT(at(c().speedSlider), at(c().pitchSlider));
    EXPECT_LT(at(c().pitchSlider), at(c().gainSlider));
    EXPECT_LT(at(c().gainSlider), at(c().playList));
}

TEST_F(Accessible, SlidersGiveTheirValueInTheUnitTheWindowShows) {
    start();
    // The texts cover what a bare number would not tell: direction is a word rather than a sign,
    // one cent is singular, and gain is also given in decibels, where 0.5 is 20 log10(0.5), about
    // -6.0, and zero has no finite value and reads as silent.
    const struct {
        rz::FloatSlider* slider;
        double value;
        const char* heard;
    } cases[] = {
        {c().speedSlider, 1.0, "1.00×"},         {c().speedSlider, -0.75, "0.75× backwards"},
        {c().pitchSlider, -300.0, "-300 cents"}, {c().pitchSlider, 1.0, "1 cent"},
        {c().bassSlider, 128.0, "128"},          {c().trebleSlider, 200.5, "200"},
        {c().balanceSlider, 0.0, "centre"},      {c().balanceSlider, -0.5, "left 0.50"},
        {c().gainSlider, 0.5, "0.50, -6.0 dB"},  {c().gainSlider, 0.0, "0.00, silent"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.slider->objectName().toStdString() + " " + entry.heard);
        entry.slider->setDoubleValue(entry.value);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(entry.slider);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), entry.heard);
        ASSERT_NE(face->valueInterface(), nullptr);
        // The spoken text may be rounded but the number behind it may not: 200.5 is heard as 200
        // and still comes back as 200.5.
        EXPECT_DOUBLE_EQ(face->valueInterface()->currentValue().toDouble(), entry.value);
    }
    // A value set by a screen reader is the user's: the slider's action follows.
    QAccessible::queryAccessibleInterface(c().speedSlider)->valueInterface()->setCurrentValue(0.5);
    EXPECT_FLOAT_EQ(c().rate, 0.5F);
    // The position reads as the time field beside it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c().cueSlider)->text(QAccessible::Value),
              c().timecode->text());
}

TEST_F(Accessible, TheMetersAreNamedAndGiveTheirLevel) {
    start();
    QSet<QString> names;
    const QList<QWidget*> meters = c().audioLevelsPanel->findChildren<QWidget*>();
    int bands = 0;
    for (QWidget* meter : meters) {
        // Bands and meters are different classes in one panel, so all its widgets are walked and
        // sorted by cast; the two kinds share one set of names, as they are heard side by side.
        const bool band = qobject_cast<rz::LevelIndicator*>(meter) != nullptr;
        if (!band && qobject_cast<rz::MeterView*>(meter) == nullptr) {
            continue;
        }
        bands += band ? 1 : 0;
        const QString name = accessibleName(meter);
        EXPECT_FALSE(name.isEmpty()) << meter->objectName().toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
    }
    // The count keeps the loop from passing with nothing checked, as it would if the panel held no
    // meters.
    EXPECT_EQ(bands, 8);
    auto* lowest = qobject_cast<rz::LevelIndicator*>(c().mArray.constFirst());
    ASSERT_NE(lowest, nullptr);
    // The level is set by hand, so the text expected below needs no sound playing: 12 is read
    // against the indicator's full scale of 20.
    lowest->setDoubleValue(12.0);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(lowest);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Left, Lowest Band"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("12 of 20"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(c().audioLevelLeft)
                     ->text(QAccessible::Description)
                     .isEmpty());
}

TEST_F(Accessible, KeysKeepTheirMenuMeaningWhileAControlHasFocus) {
    const rz::test::TempDir media;
    rz::test::makeTone(media.file("tone.wav"), 440, 10.0, 8000, 1);
    start();
    c().openFiles({QString::fromStdString(media.file("tone.wav"))});
    c().mainWindow->activateWindow();
    // Keyboard focus and menu shortcuts depend on the window being active, and activation is up to
    // the window system, so the test waits for it before focusing the slider.
    ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));
    c().speedSlider->setFocus();
    const float rate = c().rate;
    const int64_t before = c().qtMovie->currentTime().timeValue;
    // Right is Forward 1 Second in the Controls menu, not a step of the focused slider.
    QTest::keyClick(c().speedSlider, Qt::Key_Right);
    // The time scale is the number of time units in a second, so the difference must be exactly
    // one second. It is read straight after the key, so the jump has to be done by the time the
    // key press returns.
    EXPECT_EQ(c().qtMovie->currentTime().timeValue - before, c().qtMovie->timeScale());
    // An unchanged rate shows that the slider did not take the key as well; the jump alone would
    // not rule that out.
    EXPECT_EQ(c().rate, rate);
}

}  // namespace
