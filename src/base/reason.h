#pragma once

// Why something failed, told twice from one source text: in English for the system log, and in
// the user's language for the window. Any thread.

#include <QCoreApplication>
#include <QString>

namespace rz {

struct Reason {
    QString logged;  // English
    QString shown;   // the user's language

    // `text` is marked for lupdate where it is written: QT_TRANSLATE_NOOP(context, "...").
    static Reason translated(const char* context, const char* text) {
        return {QString::fromUtf8(text), QCoreApplication::translate(context, text)};
    }
    // A text that has no English of its own to log (one of Qt's error strings).
    static Reason as(const QString& text) { return {text, text}; }

    // Both texts with their %1, %2... filled in alike.
    template <typename... Args>
    Reason arg(const Args&... args) const {
        return {logged.arg(args...), shown.arg(args...)};
    }
    // One reason after another, as sentences follow each other.
    Reason& operator+=(const Reason& more) {
        logged += more.logged;
        shown += more.shown;
        return *this;
    }
    bool isEmpty() const { return logged.isEmpty(); }
};

}  // namespace rz
