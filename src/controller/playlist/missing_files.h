#pragma once

// The files of the play list that were not where their rows said when they were to be loaded
// (moved, renamed, on a disk that is not mounted). Their rows show it until the file is
// located, and a notice names each one and offers to locate it. GUI thread.

#include <QObject>
#include <QSet>
#include <QString>

class QWidget;

namespace rz {

class MissingFiles : public QObject {
    Q_OBJECT

public:
    explicit MissingFiles(QObject* parent);

    bool contains(const QString& path) const { return paths_.contains(path); }

    // `path` was not found: its rows show it from now on, and a notice on `window` names the
    // file and offers to locate it. A notice already showing for that file is not shown twice.
    void report(const QString& path, QWidget* window);
    // The file is where its rows say again: they show it as any other.
    void forget(const QString& path);

signals:
    // The user located the missing `path` at `found` (an existing file).
    void located(const QString& path, const QString& found);

private:
    void locate(const QString& path, QWidget* window);

    QSet<QString> paths_;
    QSet<QString> noticed_;  // those whose notice is showing
};

}  // namespace rz
