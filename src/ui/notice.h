#pragma once

// A small alert that tells the user of a failure without stopping anything: it is not modal, so
// playback, a D-Bus call or a drop that caused it goes on, and it closes itself when dismissed.
// GUI thread.

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace rz {

// The object name of every notice, by which a test or the window finds those showing.
inline constexpr const char* kNoticeName = "notice";

QMessageBox* showNotice(QWidget* parent, const QString& text, const QString& detail);

// A notice about many items (files not opened, say): a few are listed in it as lines; more go
// into a scrollable list shown open below the text, with `count` (how many there are) above
// it, so that the notice and its button stay on the screen however many there are.
QMessageBox* showListNotice(QWidget* parent, const QString& text, const QStringList& lines,
                            const QString& count);

}  // namespace rz
