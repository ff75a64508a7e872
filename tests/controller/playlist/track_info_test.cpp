// Artist and album of added files, and the information window of the loaded track, on the real
// window with files tagged by ffmpeg.

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/number_field.h"

namespace {

// Makes small media files with ffmpeg in a temporary folder, loads them into the started player
// and checks the labels and arrays that the load fills. SetUp notes the folder and starts the
// player before a test body runs; a test then makes a file, loads it by its full path and compares
// what the controller shows. The information window depends on the selected row of the list, so
// the tests that open it select a row first. A field with nothing to tell is expected to hold a
// single space, not an empty string.
class TrackInfo : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        start();
    }
    QString path(const char* name) const {
        return folder_ + QLatin1Char('/') + QLatin1String(name);
    }
    // ClearAndSelect drops any earlier selection and Rows widens the one index to its whole row,
    // so column 0 serves just to name the row.
    void select(int row) const {
        c().playList->selectionModel()->select(
            c().playList->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // One second of a small test picture with a tone, tagged.
    void makeMovie(const char* name, const std::vector<std::string>& tags) const {
        // The two generated inputs have no end of their own; -t 1 stands after them and so limits
        // the output. The tags and then the file name are appended last, because ffmpeg applies
        // such options to the output named after them.
        std::vector<std::string> args = {
            "-f",   "lavfi", "-i",   "testsrc=size=160x120:rate=10",
            "-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=44100",
            "-t",   "1",     "-c:v", "mpeg4",
            "-c:a", "aac"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(media_.file(name));
        rz::test::ffmpeg(args);
    }
    QList<QLabel*> fields() const {
        return {c().copyright, c().format,    c().formatInInfo,
                c().duration,  c().movieName, c().movieSize};
    }

    // The ffmpeg helpers take the std::string paths of media_; folder_ is the same folder as a
    // QString, for loading and comparing.
    rz::test::TempDir media_;
    QString folder_;
};

TEST_F(TrackInfo, ArtistAndAlbumComeFromTheTagsOfEachContainer) {
    const std::vector<std::string> tags = {"-metadata", "artist=Ana Lía", "-metadata",
                                           "album=Études"};
    rz::test::makeTone(media_.file("tagged.mp3"), 440, 0.5, 44100, 2, 0.5, tags);
    rz::test::makeTone(media_.file("tagged.m4a"), 440, 0.5, 44100, 2, 0.5, tags);
    makeMovie("tagged.mov", tags);
    rz::test::makeTone(media_.file("plain.wav"), 440, 0.5);
    for (const char* name : {"tagged.mp3", "tagged.m4a", "tagged.mov"}) {
        SCOPED_TRACE(name);
        c().loadFile(path(name), true);
        // The arrays keep a file's values at the same index, so this stops the test unless index 0
        // is the file just loaded; otherwise the tags of an earlier file could pass for its own.
        ASSERT_EQ(c().trackArray[0], path(name));
        EXPECT_EQ(c().artistArray[0], QStringLiteral("Ana Lía"));
        EXPECT_EQ(c().albumArray[0], QStringLiteral("Études"));
    }
    c().loadFile(path("plain.wav"), true);
    EXPECT_EQ(c().artistArray[0], QStringLiteral(" "));
    EXPECT_EQ(c().albumArray[0], QStringLiteral(" "));
}

TEST_F(TrackInfo, WithoutAMovieEveryFieldIsBlank) {
    for (QLabel* field : fields()) {
        // With old text put in first, the blanks must come from movieMetaData itself and not from
        // the state at the start.
        field->setText(QStringLiteral("old"));
    }
    c().movieMetaData();
    for (QLabel* field : fields()) {
        EXPECT_EQ(field->text(), QStringLiteral(" ")) << field->objectName().toStdString();
    }
}

TEST_F(TrackInfo, TheWindowShowsTheLoadedMovie) {
    makeMovie("film.mov", {"-metadata", "copyright=2026 Ana Lía"});
    c().loadFile(path("film.mov"), true);
    select(0);
    ASSERT_FALSE(c().trackInfoWindow->isVisible());
    c().displayInfo(nullptr);
    ASSERT_TRUE(c().trackInfoWindow->isVisible());

    EXPECT_EQ(c().copyright->text(), QStringLiteral("2026 Ana Lía"));
    EXPECT_EQ(c().movieName->text(), path("film.mov"));
    EXPECT_EQ(c().duration->text(), QStringLiteral("0:00:00:01"));  // of "0:00:00:01.00/44100"
    // One summary a line, the picture's and the sound's, in the track order.
    const QStringList lines = c().formatInInfo->text().split(QLatin1Char('\n'));
    // Both summaries end in a newline, so splitting "picture\nsound\n" gives three parts, the last
    // one empty.
    ASSERT_EQ(lines.size(), 3) << c().formatInInfo->text().toStdString();
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_FALSE(lines[0].isEmpty());
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_EQ(c().format->text(), c().formatInInfo->text());
    // The size in bytes, grouped in thousands.
    const QString size = c().movieSize->text();
    // At least one comma group is required, so the file must have 1000 bytes or more: "12,345"
    // matches, "999" and "0,123" do not.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,2}(,[0-9]{3})+$")).match(size).hasMatch())
        << size.toStdString();
    EXPECT_EQ(QString(size).remove(QLatin1Char(',')).toLongLong(), c().qtMovie->dataSize());

    // The same call hides the window again while the row is still selected.
    c().displayInfo(nullptr);
    EXPECT_FALSE(c().trackInfoWindow->isVisible());
}

// Whatever loads a track, the information fields and the format line describe it at once; a
// file that does not load leaves them blank rather than describing the track before.
TEST_F(TrackInfo, EveryLoadRefreshesTheFields) {
    makeMovie("film.mov", {"-metadata", "copyright=2026 Ana Lía"});
    rz::test::makeTone(media_.file("a.wav"), 440, 0.5);
    c().loadFile(path("film.mov"), true);
    EXPECT_EQ(c().copyright->text(), QStringLiteral("2026 Ana Lía"));
    EXPECT_EQ(c().movieName->text(), path("film.mov"));
    const QString filmFormat = c().format->text();
    // One newline ends each track's summary: two for the film's picture and sound, one for the
    // tone file below.
    EXPECT_EQ(filmFormat.count(QLatin1Char('\n')), 2);

    c().loadFile(path("a.wav"), true);
    EXPECT_EQ(c().copyright->text(), QStringLiteral(" "));
    EXPECT_EQ(c().movieName->text(), path("a.wav"));
    EXPECT_EQ(c().format->text().count(QLatin1Char('\n')), 1);
    EXPECT_EQ(c().formatInInfo->text(), c().format->text());
    EXPECT_EQ(QString(c().movieSize->text()).remove(QLatin1Char(',')).toLongLong(),
              c().qtMovie->dataSize());

    // Plain text under a .wav name makes the load fail while the labels still describe a.wav.
    writeFile(path("broken.wav"), "no sound in here");
    c().loadFile(path("broken.wav"), true);
    for (const QLabel* field : {c().copyright, c().format, c().formatInInfo, c().movieName}) {
        EXPECT_EQ(field->text(), QStringLiteral(" "));
    }
}

TEST_F(TrackInfo, WithNoRowSelectedTheWindowNeitherOpensNorCloses) {
    rz::test::makeTone(media_.file("a.wav"), 440, 0.5);
    c().loadFile(path("a.wav"), true);
    // Drops whatever selection the load left, so that displayInfo finds no row.
    c().playList->clearSelection();
    c().displayInfo(nullptr);
    EXPECT_FALSE(c().trackInfoWindow->isVisible());
    select(0);
    c().displayInfo(nullptr);
    c().playList->clearSelection();
    c().displayInfo(nullptr);
    EXPECT_TRUE(c().trackInfoWindow->isVisible());
}

TEST_F(TrackInfo, TheFormatFieldShowsAndHides) {
    // The starting state is read, not assumed. isHidden tells the label's own state, whereas
    // isVisible would also depend on the windows around it.
    const bool hidden = c().format->isHidden();
    c().displayTrackFormat(nullptr);
    EXPECT_EQ(c().format->isHidden(), !hidden);
    c().displayTrackFormat(nullptr);
    EXPECT_EQ(c().format->isHidden(), hidden);
}

}  // namespace
