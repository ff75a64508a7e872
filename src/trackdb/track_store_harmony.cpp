/*
 * Turns chord lists into the text the harmony table stores and back, and reads and replaces a
 * track's key, tuning and chords. A read asks the queue of waiting changes before the table, so a
 * change not yet written already shows. Writes go through submit, which writes the change or
 * queues it.
 */
#include <cmath>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "trackdb/track_store.h"
#include "trackdb/track_store_chords.h"

namespace rz {

QString chordsText(const QList<SavedChord>& chords) {
    QStringList lines;
    for (const SavedChord& chord : chords) {
        // Fixed notation with six decimals gives lines such as "1.500000 Am"; a start is rounded
        // to the microsecond, so 1.23456789 comes back as 1.234568.
        lines.append(QString::number(chord.start, 'f', 6) + u' ' + chord.name);
    }
    // Never a null string, which would reach SQL as NULL.
    return lines.isEmpty() ? QStringLiteral("") : lines.join(u'\n');
}

std::optional<QList<SavedChord>> chordsOf(const QString& text) {
    QList<SavedChord> chords;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // Only the first space separates, so a name may contain more. With no space, or one in
        // front, `number` stays false and the whole text is refused.
        const qsizetype space = line.indexOf(u' ');
        bool number = false;
        const double start = space > 0 ? line.left(space).toDouble(&number) : 0.0;
        const QString name = line.mid(space + 1).trimmed();
        if (!number || !std::isfinite(start) || name.isEmpty() ||
            (!chords.isEmpty() && start < chords.back().start)) {
            return std::nullopt;
        }
        chords.append({start, name});
    }
    return chords;
}

std::optional<SavedHarmony> TrackStore::harmony(int64_t track, bool corrected) {
    lastError_.clear();
    if (const auto waiting = pendingHarmony(track, corrected)) {
        return waiting;
    }
    // An id still provisional after resolving has no row in the file to look for.
    if (!connected() || resolved(track) <= 0) {
        return std::nullopt;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("SELECT key, tuning, beat_chords, bar_chords FROM harmony"
                       " WHERE track = ? AND corrected = ?"));
    q.addBindValue(QVariant::fromValue(resolved(track)));
    q.addBindValue(corrected ? 1 : 0);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) {
        return std::nullopt;
    }
    // A file changed by hand may hold anything: only what makes sense is taken.
    SavedHarmony harmony;
    harmony.key = q.value(0).toString();
    // Stays true for a NULL tuning, which is unknown rather than unreadable.
    bool number = true;
    if (!q.value(1).isNull()) {
        harmony.tuning = q.value(1).toDouble(&number);
    }
    const std::optional<QList<SavedChord>> chords = chordsOf(q.value(2).toString());
    const std::optional<QList<SavedChord>> bars = chordsOf(q.value(3).toString());
    if (!number || (harmony.tuning && !std::isfinite(*harmony.tuning)) || !chords || !bars) {
        lastError_ = QStringLiteral("the key and chords of track %1 cannot be read").arg(track);
        return std::nullopt;
    }
    harmony.chords = *chords;
    harmony.barChords = *bars;
    return harmony;
}

bool TrackStore::keepHarmony(int64_t track, bool corrected, const SavedHarmony& harmony) {
    PendingEdit edit;
    edit.kind = PendingEdit::Kind::Harmony;
    edit.track = track;
    edit.corrected = corrected;
    edit.harmony = harmony;
    // True also when the change is only queued.
    return submit(edit).has_value();
}

}  // namespace rz
