#pragma once

// A small alert that tells the user of a failure without stopping anything: it is not modal, so
// playback, a D-Bus call or a drop that caused it goes on, and it closes itself when dismissed.
// GUI thread.

#include <QString>

class QMessageBox;
class QWidget;

namespace rz {

// The object name of every notice, by which a test or the window finds those showing.
inline constexpr const char* kNoticeName = "notice";

QMessageBox* showNotice(QWidget* parent, const QString& text, const QString& detail);

}  // namespace rz
