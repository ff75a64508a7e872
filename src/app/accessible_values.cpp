/*
 * Supplies the accessible interfaces through which a screen reader reads a slider or a meter band,
 * and through which it can move a slider. Qt calls the installed factory when it needs an
 * interface for an object; the factory picks a class by the object's type and returns null for the
 * rest. A slider's interface chooses a formatting function once, from the object name, and runs it
 * on the real value whenever the text is asked for. Numbers go through the user's locale
 * throughout.
 */
#include "app/accessible_values.h"

#include <cmath>
#include <functional>

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>

#include "ui/float_slider.h"
#include "ui/level_indicator.h"

namespace rz {
namespace {

using ValueText = std::function<QString(const QWidget* control, double value)>;

// Fixed notation with exactly `places` digits and the locale's decimal sign: 0.75 to two places is
// "0.75" in English and "0,75" in German.
QString decimals(double value, int places) {
    return QLocale().toString(value, 'f', places);
}

// Each slider's value in its window's terms, by the slider's name.
ValueText sliderText(const QString& name) {
    // The direction is said in words, so the number is negated first and no minus sign is read:
    // -0.75 gives "0.75× backwards".
    if (name == QLatin1String("speedSlider")) {
        return [](const QWidget*, double rate) {
            //: A speed read out: "0.75×"; backwards, "0.75× backwards".
            return rate < 0.0
                       ? QCoreApplication::translate("Accessibility", "%1× backwards")
                             .arg(decimals(-rate, 2))
                       : QCoreApplication::translate("Accessibility", "%1×").arg(decimals(rate, 2));
        };
    }
    if (name == QLatin1String("pitchSlider")) {
        return [](const QWidget*, double cents) {
            // The plural goes by the number of cents; the sign stands before it.
            const int whole = static_cast<int>(std::trunc(cents));
            // The amount is formed without its sign because %n both inserts the count and selects
            // the plural form. For -300.7 cents, `whole` is -300 and `count` 300, which gives 300
            // cents with a minus before it.
            const int count = std::abs(whole);
            const QString amount =
                QCoreApplication::translate("Accessibility", "%n cent(s)", nullptr, count);
            // Tests the truncated number, so -0.4 reads as zero cents without a sign.
            return whole < 0 ? QLocale().negativeSign() + amount : amount;
        };
    }
    // Both tone sliders share one scale and drop the fraction rather than round it: 128.9 reads
    // "128".
    if (name == QLatin1String("bassSlider") || name == QLatin1String("trebleSlider")) {
        return [](const QWidget*, double tone) {
            return QLocale().toString(static_cast<int>(std::trunc(tone)));
        };
    }
    if (name == QLatin1String("balanceSlider")) {
        return [](const QWidget*, double balance) {
            // Half of the last decimal place shown: anything nearer to the middle would otherwise
            // be read as "left 0.00" or "right 0.00". -0.004 is "centre", -0.25 is "left 0.25".
            if (std::abs(balance) < 0.005) {
                return QCoreApplication::translate("Accessibility", "centre");
            }
            return balance < 0.0 ? QCoreApplication::translate("Accessibility", "left %1")
                                       .arg(decimals(-balance, 2))
                                 : QCoreApplication::translate("Accessibility", "right %1")
                                       .arg(decimals(balance, 2));
        };
    }
    if (name == QLatin1String("gainSlider")) {
        return [](const QWidget*, double gain) {
            // Kept apart because the logarithm of 0 is minus infinity and has no value below it.
            if (gain <= 0.0) {
                return QCoreApplication::translate("Accessibility", "%1, silent")
                    .arg(decimals(0.0, 2));
            }
            // Decibels of an amplitude ratio: a gain of 1 gives 0.0 dB, and 0.5 gives 20 ×
            // log10(0.5), about -6.0 dB.
            constexpr double kDecibelsPerDecade = 20.0;
            //: A gain read out: the number shown, then the same in decibels.
            return QCoreApplication::translate("Accessibility", "%1, %2 dB")
                .arg(decimals(gain, 2), decimals(kDecibelsPerDecade * std::log10(gain), 1));
        };
    }
    if (name == QLatin1String("cueSlider")) {
        // The position as the time field beside it shows it.
        return [](const QWidget* slider, double value) {
            // Looked up at each reading, so the label need not exist yet when the slider's
            // interface is made. Without it the bare value is read, to no decimal places.
            const auto* field = slider->window()->findChild<QLabel*>(QStringLiteral("timecode"));
            return field != nullptr ? field->text() : decimals(value, 0);
        };
    }
    // Any other FloatSlider, one without an object name included, is read as a plain number.
    return [](const QWidget*, double value) { return decimals(value, 2); };
}

// The formatter is fixed in the constructor, so the slider must have its object name before its
// interface is made; a name given later would leave it with the plain two-decimal reading.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(FloatSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider), text_(sliderText(slider->objectName())) {}

    // The cast matters: the value interface is the second base and lies at another address than
    // the object's start, so a bare `this` turned into void* would be used as the wrong type.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    // Only the value is worded here; name and description still come from the widget, where
    // makeAccessible puts them.
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            return text_(slider(), slider()->doubleValue());
        }
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return slider()->doubleValue(); }
    // As the user's own move: through the steps, so that the slider's action is sent.
    void setCurrentValue(const QVariant& value) override {
        // Turns a real value back into a step. On a range of -1 to 1 over 10000 steps, 0.5 lies at
        // 1.5 / 2 = 0.75 of the way, which is step 7500. This relies on the steps starting at 0.
        FloatSlider* s = slider();
        const double span = s->maxValue() - s->minValue();
        // Equal ends would mean dividing by zero. The span keeps its sign, so a range running
        // downwards works too, both differences then being negative.
        if (span != 0.0) {
            const double fraction = (value.toDouble() - s->minValue()) / span;
            s->setValue(static_cast<int>(std::lround(fraction * s->maximum())));
        }
    }
    // The slider's ends may be given in either order; here the larger is always reported as the
    // maximum.
    QVariant maximumValue() const override {
        return std::max(slider()->minValue(), slider()->maxValue());
    }
    QVariant minimumValue() const override {
        return std::min(slider()->minValue(), slider()->maxValue());
    }
    // One single step in real units: for -1 to 1 over 10000 steps and a single step of 1, that is
    // 0.0002.
    QVariant minimumStepSize() const override {
        const FloatSlider* s = slider();
        return std::abs(s->maxValue() - s->minValue()) * s->singleStep() / s->maximum();
    }

private:
    // The cast needs no check because the constructor accepts nothing but a FloatSlider.
    FloatSlider* slider() const { return static_cast<FloatSlider*>(widget()); }

    ValueText text_;
};

// A band of a level meter: read only, its lit segments of the full scale.
class LevelAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LevelAccessible(LevelIndicator* level)
        : QAccessibleWidget(level, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    // The level is rounded to whole segments for speech, so 7.6 is read as 8, while currentValue()
    // gives it unrounded.
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            //: A meter band read out: its lit segments of the whole scale.
            return QCoreApplication::translate("Accessibility", "%1 of %2")
                .arg(QLocale().toString(static_cast<int>(std::lround(level()->doubleValue()))))
                .arg(QLocale().toString(LevelIndicator::kMaxValue));
        }
        return QAccessibleWidget::text(type);
    }
    QVariant currentValue() const override { return level()->doubleValue(); }
    void setCurrentValue(const QVariant&) override {}  // it shows the sound; nothing sets it
    QVariant maximumValue() const override { return LevelIndicator::kMaxValue; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    LevelIndicator* level() const { return static_cast<LevelIndicator*>(widget()); }
};

// Class names arrive with their namespace, as the meta-object spells them. Qt asks for the
// object's own class and then for its bases, so subclasses are served too. The interface returned
// passes to Qt, which keeps and deletes it; null lets Qt go on to its other factories.
QAccessibleInterface* makeAccessibleValue(const QString& className, QObject* object) {
    if (className == QLatin1String("rz::FloatSlider")) {
        if (auto* slider = qobject_cast<FloatSlider*>(object)) {
            return new SliderAccessible(slider);
        }
    }
    if (className == QLatin1String("rz::LevelIndicator")) {
        if (auto* level = qobject_cast<LevelIndicator*>(object)) {
            return new LevelAccessible(level);
        }
    }
    return nullptr;
}

}  // namespace

void installAccessibleValues() {
    // The initialiser of a function's static runs on the first call only, which is what makes
    // later calls harmless.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessibleValue);
        return true;
    }();
    (void)installed;
}

}  // namespace rz
