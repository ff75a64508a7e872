#pragma once

// The chords of a track as the file keeps them: a line "SECONDS NAME" each, in order of time.

#include <optional>

#include <QList>
#include <QString>

#include "trackdb/track_store_edit.h"

namespace rz {

QString chordsText(const QList<SavedChord>& chords);
// None unless every line is a finite time, not before the one above, and a name.
std::optional<QList<SavedChord>> chordsOf(const QString& text);

}  // namespace rz
