#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "media/movie/qt_movie.h"
#include "support/media_fixtures.h"
#include "support/standard_error_capture.h"

using rz::media::QTMovie;

namespace {

// The track information as the controller reads it from an opened movie.
TEST(QTMovieInfo, AMovieTellsWhatItsFileSays) {
    rz::test::TempDir dir;
    const std::string path = dir.file("lesson.mp4");
    rz::test::ffmpeg({"-f",        "lavfi",
                      "-i",        "testsrc=size=320x240:rate=25:duration=1",
                      "-f",        "lavfi",
                      "-i",        "sine=duration=1",
                      "-c:v",      "libx264",
                      "-preset",   "ultrafast",
                      "-c:a",      "aac",
                      "-metadata", "title=Scales",
                      "-metadata", "artist=Teacher",
                      "-metadata", "album_artist=School",
                      "-metadata", "copyright=2025 School",
                      path});
    std::string error;
    const auto movie = QTMovie::movieWithFile(path, &error);
    ASSERT_TRUE(movie) << error;
    EXPECT_EQ(movie->displayName(), "Scales");
    EXPECT_EQ(movie->copyright(), "2025 School");
    EXPECT_TRUE(movie->hasVideo());
    const auto items = movie->metadataItems();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].key, "\u00a9nam");
    EXPECT_EQ(items[1].key, "\u00a9ART");
    EXPECT_EQ(items[1].value, "Teacher");
    EXPECT_EQ(items[2].key, "aART");
    EXPECT_THAT(movie->trackFormatSummaries(),
                testing::ElementsAre("H.264, 320 \u00d7 240, 25 fps",
                                     testing::StartsWith("AAC, Mono, 44.100 kHz, ")));
    const auto fileBytes = static_cast<int64_t>(std::filesystem::file_size(path));
    EXPECT_GT(movie->dataSize(), 0);
    EXPECT_LT(movie->dataSize(), fileBytes);  // less the header and its index
}

TEST(QTMovieInfo, ASoundFileWithoutTagsIsNamedAfterItself) {
    rz::test::TempDir dir;
    const std::string path = dir.file("take 3.wav");
    rz::test::makeTone(path, 440, 0.5);
    std::string error;
    const auto movie = QTMovie::movieWithFile(path, &error);
    ASSERT_TRUE(movie) << error;
    EXPECT_EQ(movie->displayName(), "take 3.wav");
    EXPECT_EQ(movie->copyright(), std::nullopt);
    EXPECT_FALSE(movie->hasVideo());
    EXPECT_TRUE(movie->metadataItems().empty() ||
                movie->metadataItems().front().key == "\u00a9too");  // the encoder, if any
}

// The information is what the file said when the movie opened: the movie plays from its own
// descriptor, so a file renamed or removed since leaves its name and tags as they were.
TEST(QTMovieInfo, TheInformationOutlivesTheFilesName) {
    rz::test::TempDir dir;
    const std::string path = dir.file("etude.m4a");
    rz::test::makeTone(path, 440, 0.5, 44100, 2, 0.5,
                       {"-c:a", "aac", "-metadata", "title=Etude", "-metadata", "copyright=Me"});
    std::string error;
    const auto movie = QTMovie::movieWithFile(path, &error);
    ASSERT_TRUE(movie) << error;
    const int64_t dataSize = movie->dataSize();
    std::filesystem::remove(path);
    EXPECT_EQ(movie->displayName(), "Etude");
    EXPECT_EQ(movie->copyright(), "Me");
    EXPECT_EQ(movie->dataSize(), dataSize);
    EXPECT_GT(dataSize, 0);
    EXPECT_THAT(movie->trackFormatSummaries(), testing::ElementsAre(testing::StartsWith("AAC")));
}

// The play list opens a movie for its tags and closes it at once, while its sound is still being
// decoded: a whole, valid m4a (ffprobe reads it without a word) must leave nothing in the log.
TEST(QTMovieInfo, ReadingAWholeM4aLogsNoDecoderErrors) {
    rz::test::TempDir dir;
    const std::string path = dir.file("lesson.m4a");
    // Long enough that its decoding is still under way when the movie closes.
    rz::test::makeTone(path, 440, 120, 44100, 2, 0.5, {"-c:a", "aac", "-metadata", "artist=Me"});
    rz::test::StandardErrorCapture log;
    for (int i = 0; i < 5; ++i) {
        std::string error;
        const auto movie = QTMovie::movieWithFile(path, &error);
        ASSERT_TRUE(movie) << error;
        EXPECT_EQ(movie->metadataItems().at(0).value, "Me");
        EXPECT_THAT(movie->trackFormatSummaries(),
                    testing::ElementsAre(testing::StartsWith("AAC, Stereo")));
    }
    EXPECT_EQ(log.text(), "");
}

}  // namespace
