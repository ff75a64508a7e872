/*
 * Shows text in a label, adding commas when it is a whole number and a format is set. The format
 * is read only when a value is set, so changing it leaves the present text alone.
 */
#include "ui/number_field.h"

namespace rz {

NumberField::NumberField(QWidget* parent) : QLabel(parent) {}

void NumberField::setNumberFormat(const QString& format) {
    format_ = format;
}

void NumberField::setStringValue(const QString& text) {
    bool isNumber = false;
    const qlonglong number = text.trimmed().toLongLong(&isNumber);
    if (!isNumber || format_.isEmpty()) {
        setText(text);
        return;
    }
    // The group size is the number of digit places after the format's last separator.
    const qsizetype comma = format_.lastIndexOf(QLatin1Char(','));
    const qsizetype group = comma < 0 ? 0 : format_.size() - comma - 1;
    QString digits = QString::number(number < 0 ? -number : number);
    if (group > 0) {
        // With a group of 3, "12345678" gets commas at 5 and then 2; stopping at 0 avoids a
        // leading comma.
        for (qsizetype i = digits.size() - group; i > 0; i -= group) {
            digits.insert(i, QLatin1Char(','));
        }
    }
    setText(number < 0 ? QStringLiteral("-") + digits : digits);
}

}  // namespace rz
