// Where a recording is written and how it reaches the place the user chose.

#include "record/recording_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "support/media_fixtures.h"

namespace {

// Each test gets a fixture of its own, so names taken in one test's folder are free again in the
// next.
class RecordingFile : public testing::Test {
protected:
    QString path(const char* name) const {
        return QString::fromStdString(dir_.path()) + QLatin1Char('/') + QLatin1String(name);
    }
    QString folder() const { return QString::fromStdString(dir_.path()); }
    // Replaces what the file held. A failed open fails the test but returns only from here, so the
    // caller goes on.
    static void write(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // A file that cannot be opened reads as empty, so comparing with non-empty text also shows
    // that the file is there.
    static QByteArray read(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    rz::test::TempDir dir_;
};

TEST_F(RecordingFile, ANewRecordingTakesTheFirstFreeName) {
    const QString name = QStringLiteral("Rehearza.mov");
    EXPECT_EQ(rz::freeRecordingPath(folder(), name), path("Rehearza.mov"));
    write(path("Rehearza.mov"), "kept");
    EXPECT_EQ(rz::freeRecordingPath(folder(), name), path("Rehearza 2.mov"));
    write(path("Rehearza 2.mov"), "kept too");
    // A link to nothing still holds its name.
    ASSERT_TRUE(QFile::link(path("gone.mov"), path("Rehearza 3.mov")));
    // QFileInfo::exists follows links and says no for this one, so a check by it alone would offer
    // "Rehearza 3.mov" here.
    EXPECT_EQ(rz::freeRecordingPath(folder(), name), path("Rehearza 4.mov"));
}

TEST_F(RecordingFile, AMoveNeverReplacesAFileAndLosesNothingWhenItFails) {
    write(path("take.mov"), "the take");
    rz::Reason error;
    // The target exists here too, yet this must succeed, unlike the move onto another file below.
    EXPECT_TRUE(rz::moveRecording(path("take.mov"), path("take.mov"), &error));  // nothing to do
    EXPECT_EQ(read(path("take.mov")), "the take");

    write(path("other.mov"), "another take");
    EXPECT_FALSE(rz::moveRecording(path("take.mov"), path("other.mov"), &error));
    EXPECT_EQ(error.logged, QStringLiteral("A file named \u201cother.mov\u201d exists already."));
    EXPECT_EQ(read(path("other.mov")), "another take");
    EXPECT_EQ(read(path("take.mov")), "the take");

    // The refusal above left its text here; cleared, the reason checked next can only come from
    // the move into a missing folder.
    error = {};
    EXPECT_FALSE(rz::moveRecording(path("take.mov"), path("missing/take.mov"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(path("take.mov")), "the take");

    ASSERT_TRUE(rz::moveRecording(path("take.mov"), path("moved.mov"), &error))
        << error.logged.toStdString();
    EXPECT_EQ(read(path("moved.mov")), "the take");
    EXPECT_FALSE(QFileInfo::exists(path("take.mov")));
}

TEST_F(RecordingFile, AMissingFolderIsMadeAndAFileInItsWayIsReported) {
    rz::Reason error;
    EXPECT_TRUE(rz::makeRecordingFolder(path("Library/Application Support/Rehearza"), &error));
    EXPECT_TRUE(QFileInfo(path("Library/Application Support/Rehearza")).isDir());
    // A folder that is already there counts as success, so a caller can ask before every
    // recording.
    EXPECT_TRUE(rz::makeRecordingFolder(path("Library/Application Support/Rehearza"), &error));
    write(path("Desktop"), "not a folder");
    EXPECT_FALSE(rz::makeRecordingFolder(path("Desktop"), &error));
    // The whole text with its path is compared, as the error was not cleared between the calls.
    EXPECT_EQ(error.logged,
              QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(path("Desktop")));
}

}  // namespace
