#include "media/source/media_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/media_fixtures.h"

using rz::media::QTMetadataItem;

namespace {

using rz::media::MediaInfo;
using rz::media::readMediaInfo;
using rz::test::TempDir;

const std::string kArtist = "\u00a9ART";
const std::string kAlbum = "\u00a9alb";
const std::string kTitle = "\u00a9nam";

// How the play list picks artist and album out of the items: the first item whose key holds
// the letters (or the same letters reversed), case-sensitive.
std::optional<std::string> firstItemMatching(const std::vector<QTMetadataItem>& items,
                                             const std::string& letters) {
    const std::string reversed(letters.rbegin(), letters.rend());
    for (const QTMetadataItem& item : items) {
        if (item.key.find(letters) != std::string::npos ||
            item.key.find(reversed) != std::string::npos) {
            return item.value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> keysOf(const std::vector<QTMetadataItem>& items) {
    std::vector<std::string> keys;
    for (const QTMetadataItem& item : items) {
        keys.push_back(item.key);
    }
    return keys;
}

// EXPECT is used because ASSERT cannot return from a function with a result. After a failed read
// the caller goes on with an empty MediaInfo, so its own checks may fail as well; the first
// failure carries the reason.
MediaInfo infoOf(const std::string& path) {
    auto result = readMediaInfo(path);
    EXPECT_TRUE(result.info.has_value()) << path << ": " << result.error;
    return result.info.value_or(MediaInfo{});
}

struct TagCase {
    const char* name;
    const char* file;
    std::vector<std::string> muxArgs;  // codec and container options
    std::vector<std::string> keys;     // the items expected, in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TagCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const TagCase& tagCase, std::ostream* out) {
    *out << tagCase.name;
}

// Every tag format the player meets, written by ffmpeg's own muxers from the same tags.
class TagFormats : public testing::TestWithParam<TagCase> {};

TEST_P(TagFormats, ItemsComeInTheMovieStyleWithTheArtistFirst) {
    const TagCase& tagCase = GetParam();
    TempDir dir;
    const std::string path = dir.file(tagCase.file);
    // ffmpeg applies options to the next file named, so the order is fixed: input first, then the
    // case's options and the tags, and the output path last.
    std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5"};
    args.insert(args.end(), tagCase.muxArgs.begin(), tagCase.muxArgs.end());
    // Album artist written before artist: the order of the items must not follow the file's.
    for (const char* tag : {"album_artist=Band", "artist=Singer", "author=Singer", "title=Song",
                            "album=Record", "copyright=2024 Label", "genre=Folk", "track=3"}) {
        // Artist and author carry the same value, so "Singer" is the right answer whichever of the
        // two a container keeps.
        args.insert(args.end(), {"-metadata", tag});
    }
    args.push_back(path);
    rz::test::ffmpeg(args);

    const MediaInfo info = infoOf(path);
    std::vector<std::string> keys = keysOf(info.items);
    // Only the copied keys lose this entry; info.items stays whole for the lookups below.
    std::erase(keys, "\u00a9too");  // the encoder's name: whether it is written varies by muxer
    EXPECT_EQ(keys, tagCase.keys);
    EXPECT_EQ(firstItemMatching(info.items, "ART"), "Singer");
    // AIFF's own chunks hold no album, so that case skips the check. An album missing by mistake
    // is still caught, by the comparison of keys above.
    if (std::find(keys.begin(), keys.end(), kAlbum) != keys.end()) {
        EXPECT_EQ(firstItemMatching(info.items, "alb"), "Record");
    }
    EXPECT_EQ(info.displayName(), "Song");
    EXPECT_EQ(info.copyright, "2024 Label");
    EXPECT_FALSE(info.hasVideo);
}

// Order counts here, as the vectors are compared element by element. The key constants must stay
// defined above this one, since globals in one file are initialised from top to bottom.
const std::vector<std::string> kFullKeys = {kTitle,      kArtist, "aART", kAlbum,
                                            "\u00a9gen", "trkn",  "cprt"};

// The case names become part of the test names, so they must be unique and made of letters and
// digits. Two cases may share a file name, because each test run makes its own TempDir.
INSTANTIATE_TEST_SUITE_P(
    MediaInfo, TagFormats,
    testing::Values(
        TagCase{"Mp3Id3v24", "tags.mp3", {"-c:a", "libmp3lame"}, kFullKeys},
        TagCase{"Mp3Id3v23", "tags.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"}, kFullKeys},
        TagCase{"M4aAtoms", "tags.m4a", {"-c:a", "aac"}, kFullKeys},
        // QuickTime user data as ffmpeg writes it has no album artist or track number.
        TagCase{"MovUserData",
                "tags.mov",
                {"-c:a", "aac"},
                {kTitle, kArtist, kAlbum, "\u00a9gen", "cprt"}},
        TagCase{"FlacVorbisComments", "tags.flac", {}, kFullKeys},
        TagCase{"OggVorbisComments", "tags.ogg", {"-c:a", "libvorbis"}, kFullKeys},
        // RIFF INFO knows no album artist.
        TagCase{
            "WavRiffInfo", "tags.wav", {}, {kTitle, kArtist, kAlbum, "\u00a9gen", "trkn", "cprt"}},
        TagCase{"AiffId3Chunk", "tags.aiff", {"-write_id3v2", "1"}, kFullKeys},
        // AIFF's own chunks: NAME, AUTH and "(c) ".
        TagCase{"AiffNativeChunks", "tags.aiff", {"-write_id3v2", "0"}, {kTitle, kArtist, "cprt"}}),
    [](const testing::TestParamInfo<TagCase>& param) { return std::string(param.param.name); });

TEST(MediaInfo, VorbisCommentNamesAreComparedWithoutRegardToCase) {
    TempDir dir;
    const std::string path = dir.file("case.flac");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", "-metadata", "AlbumArtist=Band",
                      "-metadata", "ARTIST=Singer", "-metadata", "Album=Record", path});
    const MediaInfo info = infoOf(path);
    // The album artist is written first in the file but must come second here. The encoder's item
    // is part of this comparison and comes last.
    EXPECT_THAT(keysOf(info.items), testing::ElementsAre(kArtist, "aART", kAlbum, "\u00a9too"));
    EXPECT_EQ(firstItemMatching(info.items, "ART"), "Singer");
}

TEST(MediaInfo, AnAlbumArtistAloneIsTheArtist) {
    TempDir dir;
    const std::string path = dir.file("band.m4a");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", "-metadata", "album_artist=Band",
                      "-c:a", "aac", path});
    // The lookup for "ART" succeeds through either artist key, so this fixes the value found and
    // not the key it is stored under.
    EXPECT_EQ(firstItemMatching(infoOf(path).items, "ART"), "Band");
}

TEST(MediaInfo, LongValuesAreCutToWholeCharactersWithin255Bytes) {
    TempDir dir;
    const std::string path = dir.file("long.mp3");
    std::string accented;
    for (int i = 0; i < 200; ++i) {
        accented += "\u00e9";  // two bytes each: 400 bytes
    }
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", "-metadata",
                      "title=" + std::string(300, 'x'), "-metadata", "artist=" + accented, path});
    const MediaInfo info = infoOf(path);
    // Stops the test before the indexing below could run past the end. Title comes before artist,
    // so item 0 is the run of x and item 1 the accented text.
    ASSERT_GE(info.items.size(), 2u);
    EXPECT_EQ(info.items[0].value, std::string(255, 'x'));
    // 127 characters of two bytes make 254; the 255th byte would be the first half of the 128th.
    EXPECT_EQ(info.items[1].value, accented.substr(0, 254));  // 255 would split a character
}

TEST(MediaInfo, ItemTextStopsAtNulAndReadsLatin1WhenNotUtf8) {
    using rz::media::itemText;
    // The length is given because a view built from the literal alone would already end at the
    // NUL, and itemText would never see "def".
    EXPECT_EQ(itemText(std::string_view("Abc\0def", 7)), "Abc");
    // A lone 0xE9 opens a three-byte UTF-8 sequence that never continues, so the text is not valid
    // UTF-8 and each byte is read as one Latin-1 character.
    EXPECT_EQ(itemText("Caf\xe9"), "Caf\u00e9");      // Latin-1 e-acute
    EXPECT_EQ(itemText("Caf\u00e9"), "Caf\u00e9");    // already UTF-8: unchanged
    EXPECT_EQ(itemText("\xc0\xaf"), "\u00c0\u00af");  // overlong form: not UTF-8
    // 254 + 2 is 256 bytes, one over the limit; cutting at 255 would leave half of the last
    // character, so all of it goes.
    EXPECT_EQ(itemText(std::string(254, 'a') + "\u00e9"), std::string(254, 'a'));
}

TEST(MediaInfo, DisplayNameFallsBackToTheFileName) {
    TempDir dir;
    const std::string untitled = dir.file("lesson one.wav");
    const std::string blank = dir.file("blank title.flac");
    rz::test::makeTone(untitled, 440, 0.2);
    // A title of two spaces must count as no title when the display name is chosen.
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.2", "-metadata", "title=  ", blank});
    EXPECT_EQ(infoOf(untitled).displayName(), "lesson one.wav");
    EXPECT_EQ(infoOf(untitled).title, std::nullopt);
    EXPECT_EQ(infoOf(blank).displayName(), "blank title.flac");
    EXPECT_EQ(infoOf(untitled).copyright, std::nullopt);
}

TEST(MediaInfo, FormatSummaries) {
    TempDir dir;
    const std::string aac = dir.file("aac.m4a");
    const std::string movie = dir.file("movie.mp4");
    const std::string pcm = dir.file("pcm.wav");
    const std::string flac = dir.file("lossless.flac");
    rz::test::makeTone(aac, 440, 1.0, 44100, 2, 0.5, {"-c:a", "aac", "-b:a", "256k"});
    // 30000/1001 is 29.97002..., which the summary gives as 29.97. The picture's line is expected
    // before the sound's.
    rz::test::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30000/1001:duration=0.5",
                      "-f", "lavfi", "-i", "sine=duration=0.5:sample_rate=48000", "-c:v", "libx264",
                      "-preset", "ultrafast", "-c:a", "aac", "-ac", "1", movie});
    rz::test::makeTone(pcm, 440, 0.2, 8000, 1, 0.5, {"-c:a", "pcm_s16le"});
    // The samples go in as 32-bit, yet the summary must say 24-bit, the depth the FLAC file holds.
    rz::test::makeTone(flac, 440, 0.2, 96000, 2, 0.5, {"-sample_fmt", "s32"});

    // The encoder's rate control lands near the asked rate, not on it.
    EXPECT_THAT(infoOf(aac).trackFormatSummaries,
                testing::ElementsAre(
                    testing::MatchesRegex("AAC, Stereo, 44\\.100 kHz, 2[0-9][0-9] kbit/s")));
    EXPECT_THAT(
        infoOf(movie).trackFormatSummaries,
        testing::ElementsAre("H.264, 1280 \u00d7 720, 29.97 fps",
                             testing::MatchesRegex("AAC, Mono, 48\\.000 kHz, [0-9]+ kbit/s")));
    EXPECT_TRUE(infoOf(movie).hasVideo);
    EXPECT_THAT(infoOf(pcm).trackFormatSummaries,
                testing::ElementsAre("Linear PCM, Mono, 8.000 kHz, 16-bit"));
    EXPECT_THAT(infoOf(flac).trackFormatSummaries,
                testing::ElementsAre("FLAC, Stereo, 96.000 kHz, 24-bit"));
}

TEST(MediaInfo, CoverArtIsNeitherVideoNorATrack) {
    TempDir dir;
    const std::string cover = dir.file("cover.png");
    const std::string song = dir.file("song.mp3");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1", cover});
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", "-i", cover, "-map", "0", "-map",
                      "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic",
                      song});
    const MediaInfo info = infoOf(song);
    EXPECT_FALSE(info.hasVideo);
    // ElementsAre with one matcher also demands exactly one summary, so a line for the picture
    // would fail here.
    EXPECT_THAT(info.trackFormatSummaries, testing::ElementsAre(testing::StartsWith("MP3, ")));
    // Nor is it media data: the picture lives in the tag before the sound.
    const auto songBytes = static_cast<int64_t>(std::filesystem::file_size(song));
    const auto coverBytes = static_cast<int64_t>(std::filesystem::file_size(cover));
    EXPECT_LE(info.dataSize, songBytes - coverBytes);
}

TEST(MediaInfo, DataSizeLeavesOutHeadersAndTags) {
    TempDir dir;
    const std::string wav = dir.file("tagged.wav");
    const std::string mp3 = dir.file("tagged.mp3");
    // Large enough that counting it would show: the mp3's 32000 bytes of sound would become about
    // 42000, far outside the tolerance of 2000.
    const std::string comment(10000, 'c');
    // One second of 16-bit mono at 8 kHz: 16000 bytes of samples behind a header and an INFO list.
    rz::test::makeTone(wav, 440, 1.0, 8000, 1, 0.5,
                       {"-c:a", "pcm_s16le", "-metadata", "comment=" + comment});
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "libmp3lame", "-b:a", "128k",
                      "-write_id3v1", "1", "-metadata", "comment=" + comment, mp3});
    EXPECT_EQ(infoOf(wav).dataSize, 16000);
    const auto mp3Size = static_cast<int64_t>(std::filesystem::file_size(mp3));
    const int64_t mp3Data = infoOf(mp3).dataSize;
    // The comment sits in the tag at the front, and the ID3v1 tag takes the last 128 bytes of the
    // file; neither may be counted.
    EXPECT_LE(mp3Data, mp3Size - static_cast<int64_t>(comment.size()) - 128);
    // 2 s at 128 kbit/s is 32000 bytes; the encoder's padding frames may add a few.
    EXPECT_NEAR(mp3Data, 32000, 2000);
}

TEST(MediaInfo, RefusesWhatIsNotAMediaFile) {
    TempDir dir;
    const std::string noise = dir.file("noise.mp3");
    const std::string empty = dir.file("empty.wav");
    const std::string fifo = dir.file("fifo.wav");
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(noise) << std::string(4096, '\x5a');
    // Constructing the stream creates the file. Without the call after it, the statement would
    // declare a variable named empty.
    std::ofstream(empty).flush();
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would wait
    // forever and hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {noise, empty, fifo, dir.path(), dir.file("missing.wav")}) {
        const auto result = readMediaInfo(path);
        EXPECT_FALSE(result.info.has_value()) << path;
        // A refusal must also give a reason, the text infoOf prints when a read fails.
        EXPECT_FALSE(result.error.empty()) << path;
    }
}

}  // namespace
