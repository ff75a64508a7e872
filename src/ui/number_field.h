#pragma once

#include <QLabel>

namespace rz {

// A text field that can show whole numbers through a number format: with "#,###" the digits
// are grouped in thousands ("12,345,678").
class NumberField : public QLabel {
    Q_OBJECT

public:
    explicit NumberField(QWidget* parent = nullptr);

    QString numberFormat() const { return format_; }
    void setNumberFormat(const QString& format);
    // Shows `text` through the format when it is a whole number, else as it stands.
    void setStringValue(const QString& text);

private:
    QString format_;
};

}  // namespace rz
