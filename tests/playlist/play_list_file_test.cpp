/*
 * Checks that a play list written as an XML property list reads back the same, that damaged
 * content costs as few entries as possible, and that a save never harms the old list or its
 * neighbours. Most reading tests build a file from kHeader, dictionary() and kCompleteBody with
 * one piece replaced, then look at the entries and at the counts and problem text beside them. The
 * writing tests compare the folder's content before and after a save. Each test works in its own
 * temporary folder.
 */
#include "playlist/play_list_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

#include <sys/resource.h>

#include <QDir>
#include <QFile>

#include "support/media_fixtures.h"

namespace {

QString pathIn(const rz::test::TempDir& dir, const char* name) {
    return QString::fromStdString(dir.file(name));
}

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed, and so
// flushed, when `file` goes out of scope.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// EXPECT, because ASSERT cannot be used in a function that returns a value; a file that does not
// open reads as empty.
QByteArray readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The marks get values unlike 0 and the length, so a round trip that kept them would show. The
// artist has a letter outside ASCII, and the album is the single blank that a missing one also
// reads as.
PlayListEntry entry(const char* track, int64_t length, int32_t scale, int16_t bass,
                    int16_t treble) {
    PlayListEntry e;
    e.track = QString::fromUtf8(track);
    e.displayName = QStringLiteral("Name of ") + e.track;
    e.artist = QStringLiteral("Artist ü");
    e.album = QStringLiteral(" ");
    e.duration = length;
    e.timescale = scale;
    e.bass = bass;
    e.treble = treble;
    e.markA = 1234;  // marks are not stored
    e.markB = 5678;
    return e;
}

// Leaves the plist element open, so content built on it must close it with </plist>. The round
// trip also expects the writer's output to begin with exactly these bytes.
const QByteArray kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
    "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";

QByteArray dictionary(const QByteArray& body) {
    return "<dict>" + body + "</dict>";
}

// A full entry without artist and album. QByteArray::replace changes all matches, so a piece that
// tests swap out must occur once: "<integer>600</integer>" does not match inside the duration, as
// the tag is part of it.
const QByteArray kCompleteBody =
    "<key>track</key><string>/m/a.mp3</string><key>displayName</key><string>a</string>"
    "<key>duration</key><integer>3600000</integer><key>timescale</key><integer>600</integer>"
    "<key>bass</key><integer>100</integer><key>treble</key><integer>200</integer>";

TEST(PlayListFile, RoundTripKeepsEntriesInOrderAndRestartsTheMarks) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    // Tones 0 and 256 are the two ends of the allowed range; 257 is refused further down.
    const QList<PlayListEntry> entries = {entry("/music/b.mp3", 3600000, 600, 0, 256),
                                          entry("/music/ä ö.wav", 441000, 44100, 128, 128),
                                          // The far ends of what is in range.
                                          entry("/music/c.m4a", std::numeric_limits<int64_t>::max(),
                                                std::numeric_limits<int32_t>::max(), 1, 255)};
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(path, entries, &error)) << error.toStdString();

    const QByteArray text = readText(path);
    EXPECT_TRUE(text.startsWith(kHeader)) << text.toStdString();
    EXPECT_TRUE(text.contains("<key>timescale</key>"));

    const rz::PlayListFileContents read = rz::readPlayListFile(path);
    EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    ASSERT_EQ(read.entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PlayListEntry& got = read.entries[i];
        EXPECT_EQ(got.track, entries[i].track);
        EXPECT_EQ(got.displayName, entries[i].displayName);
        EXPECT_EQ(got.artist, entries[i].artist);
        // The blank must come back as it was, not trimmed to an empty text.
        EXPECT_EQ(got.album, QStringLiteral(" "));
        EXPECT_EQ(got.duration, entries[i].duration);
        EXPECT_EQ(got.timescale, entries[i].timescale);
        EXPECT_EQ(got.bass, entries[i].bass);
        EXPECT_EQ(got.treble, entries[i].treble);
        // The marks start over at the whole track: A at 0 and B at the length, 3600000 for the
        // first entry, instead of the 1234 and 5678 that were set.
        EXPECT_EQ(got.markA, 0);
        EXPECT_EQ(got.markB, entries[i].duration);
    }
}

TEST(PlayListFile, AnEmptyListIsAnEmptyArray) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(path, {}, &error));
    EXPECT_TRUE(readText(path).contains("<array/>"));
    const auto read = rz::readPlayListFile(path);
    // An empty list is a valid one, unlike an empty file, which is reported as damaged.
    EXPECT_TRUE(read.problem.isEmpty());
    EXPECT_TRUE(read.entries.isEmpty());
}

TEST(PlayListFile, MissingArtistAndAlbumReadAsOneBlank) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    writeText(path, kHeader + "<array>" + dictionary(kCompleteBody) + "</array></plist>");
    const auto read = rz::readPlayListFile(path);
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries[0].artist, QStringLiteral(" "));
    EXPECT_EQ(read.entries[0].album, QStringLiteral(" "));
    EXPECT_EQ(read.entries[0].duration, 3600000);
    // B is derived from the length on reading, as the file holds no marks.
    EXPECT_EQ(read.entries[0].markB, 3600000);
    EXPECT_EQ(read.entries[0].bass, 100);
    EXPECT_EQ(read.entries[0].treble, 200);
}

TEST(PlayListFile, EntriesOutsideTheFormatAreSkippedAndCounted) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    QByteArray body = kCompleteBody;
    // replace() works in place, so each variant starts from a copy of the constant.
    const QByteArray noTrack =
        QByteArray(kCompleteBody).replace("<key>track</key><string>/m/a.mp3</string>", "");
    const QByteArray textLength =
        QByteArray(kCompleteBody).replace("<integer>3600000</integer>", "<string>1</string>");
    const QByteArray realBass =
        QByteArray(kCompleteBody).replace("<integer>100</integer>", "<real>1.5</real>");
    // An artist may be absent, but one of the wrong type still costs the whole entry.
    const QByteArray numberArtist = kCompleteBody + "<key>artist</key><integer>3</integer>";
    const QByteArray extraKey = kCompleteBody + "<key>other</key><array><dict/></array>";
    writeText(path, kHeader + "<array>" + dictionary(body) + dictionary(noTrack) +
                        dictionary(textLength) + "<string>not a dictionary</string>" +
                        dictionary(realBass) + dictionary(numberArtist) + dictionary(extraKey) +
                        "</array></plist>");
    const auto read = rz::readPlayListFile(path);
    EXPECT_EQ(read.entries.size(), 2);  // the complete one and the one with a foreign key
    // Five are left out: no track, a text as length, an element that is no dictionary, a fraction
    // as bass and a number as artist.
    EXPECT_EQ(read.skipped, 5);
    EXPECT_FALSE(read.problem.isEmpty());
}

// Found by fuzzing: text with NUL bytes in it made libplist's string accessor abort the program
// at start-up. Such text is no XML, so its entry is left out like any other damaged one.
TEST(PlayListFile, TextHoldingANulByteIsSkippedNotFatal) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    // The length is given because a plain literal would end at its first NUL and leave one byte.
    const QByteArray nul("\x01\0\0\0", 4);
    const QByteArray nulTrack =
        QByteArray(kCompleteBody).replace("/m/a.mp3", "/m/a" + nul + ".mp3");
    const QByteArray nulArtist = kCompleteBody + "<key>artist</key><string>A" + nul + "</string>";
    writeText(path, kHeader + "<array>" + dictionary(nulTrack) + dictionary(kCompleteBody) +
                        dictionary(nulArtist) + "</array></plist>");
    const auto read = rz::readPlayListFile(path);
    // The sound entry lies between the two damaged ones, so reading must go on after a bad entry
    // and not stop there.
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries[0].track, QStringLiteral("/m/a.mp3"));
    EXPECT_EQ(read.skipped, 2);
}

// Values of the right type that no track has: each entry loads with the value's default (an
// unknown length is 0 units, a tone is flat), and the list saved again reads back clean.
struct OutOfRangeCase {
    const char* name;
    const char* from;  // replaced in the complete entry
    const char* to;
    int64_t duration;
    int32_t timescale;
    int16_t bass;
    int16_t treble;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const OutOfRangeCase& c, std::ostream* out) {
    *out << c.name;
}

class OutOfRangeValues : public testing::TestWithParam<OutOfRangeCase> {};

TEST_P(OutOfRangeValues, LoadWithTheDefaultAndSaveBackSanely) {
    const OutOfRangeCase& c = GetParam();
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    const QByteArray damaged = QByteArray(kCompleteBody).replace(c.from, c.to);
    // Guards the table: if `from` matched nothing, the test would run on an undamaged entry.
    ASSERT_NE(damaged, kCompleteBody);
    writeText(path, kHeader + "<array>" + dictionary(damaged) + "</array></plist>");
    const auto read = rz::readPlayListFile(path);
    ASSERT_EQ(read.entries.size(), 1) << read.problem.toStdString();
    // Counts entries, not values: a zero timescale resets both the timescale and the length, and
    // still counts once.
    EXPECT_EQ(read.repaired, 1);
    EXPECT_EQ(read.skipped, 0);
    EXPECT_TRUE(read.problem.contains(QStringLiteral("out of range")))
        << read.problem.toStdString();
    const PlayListEntry& e = read.entries[0];
    EXPECT_EQ(e.duration, c.duration);
    // B follows the repaired length, not the number in the file.
    EXPECT_EQ(e.markB, c.duration);
    EXPECT_EQ(e.timescale, c.timescale);
    EXPECT_EQ(e.bass, c.bass);
    EXPECT_EQ(e.treble, c.treble);

    QString error;
    // The defaults must themselves be in range, or each save and load would report the same list
    // again.
    ASSERT_TRUE(rz::writePlayListFile(path, read.entries, &error)) << error.toStdString();
    const auto again = rz::readPlayListFile(path);
    EXPECT_TRUE(again.problem.isEmpty()) << again.problem.toStdString();
    ASSERT_EQ(again.entries.size(), 1);
    EXPECT_EQ(again.entries[0].duration, c.duration);
    EXPECT_EQ(again.entries[0].timescale, c.timescale);
}

// A bad timescale also sets the length to 0, since a number of units means nothing without the
// unit. 4294967896 is 2^32 + 600: cut to 32 bits it would pass as 600, so the range has to be
// checked on the full number. A tone out of range becomes the flat 128 and is not moved to the
// nearest end: 257 gives 128, not 256.
INSTANTIATE_TEST_SUITE_P(
    Values, OutOfRangeValues,
    testing::Values(
        OutOfRangeCase{"ZeroTimescale", "<integer>600</integer>", "<integer>0</integer>", 0, 600,
                       100, 200},
        OutOfRangeCase{"NegativeTimescale", "<integer>600</integer>", "<integer>-600</integer>", 0,
                       600, 100, 200},
        OutOfRangeCase{"OverflowingTimescale", "<integer>600</integer>",
                       "<integer>4294967896</integer>", 0, 600, 100, 200},
        OutOfRangeCase{"NegativeDuration", "<integer>3600000</integer>", "<integer>-5</integer>", 0,
                       600, 100, 200},
        // Past the largest signed 64-bit number: read as unsigned, it wraps to a negative one.
        OutOfRangeCase{"OverflowingDuration", "<integer>3600000</integer>",
                       "<integer>18446744073709551615</integer>", 0, 600, 100, 200},
        OutOfRangeCase{"BassAbove256", "<integer>100</integer>", "<integer>257</integer>", 3600000,
                       600, 128, 200},
        OutOfRangeCase{"NegativeBass", "<integer>100</integer>", "<integer>-1</integer>", 3600000,
                       600, 128, 200},
        OutOfRangeCase{"HugeTreble", "<integer>200</integer>", "<integer>70000</integer>", 3600000,
                       600, 100, 128}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(PlayListFile, ATextOverTheFieldLimitSkipsItsEntry) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    // 30 MiB in one field may cost only its own entry, not the rest of the file.
    const QByteArray hugeName =
        QByteArray(kCompleteBody)
            .replace("<string>a</string>", "<string>" + QByteArray(30 << 20, 'n') + "</string>");
    // 64 << 10 is 65536 bytes, exactly the limit, which is still accepted.
    const QByteArray longestName =
        QByteArray(kCompleteBody)
            .replace("<string>a</string>", "<string>" + QByteArray(64 << 10, 'n') + "</string>");
    writeText(path, kHeader + "<array>" + dictionary(hugeName) + dictionary(longestName) +
                        "</array></plist>");
    const auto read = rz::readPlayListFile(path);
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries[0].displayName.size(), 64 << 10);
    EXPECT_EQ(read.skipped, 1);
    EXPECT_TRUE(read.problem.contains(QStringLiteral("over 64 KiB"))) << read.problem.toStdString();
}

TEST(PlayListFile, AByteOrderMarkBeforeTheXmlIsAccepted) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    // The three bytes are the UTF-8 byte order mark; it must not count as damage, so the problem
    // text stays empty.
    writeText(path, "\xEF\xBB\xBF" + kHeader + "<array>" + dictionary(kCompleteBody) +
                        "</array></plist>");
    const auto read = rz::readPlayListFile(path);
    EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries[0].track, QStringLiteral("/m/a.mp3"));
}

struct DamagedCase {
    const char* name;
    QByteArray content;
};

class DamagedPlayListFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPlayListFile, GivesAnEmptyListAndSaysWhy) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    writeText(path, GetParam().content);
    const auto read = rz::readPlayListFile(path);
    EXPECT_TRUE(read.entries.isEmpty());
    // The file is there, so this must not look like a list that was never saved.
    EXPECT_FALSE(read.missing);
    EXPECT_FALSE(read.problem.isEmpty());
}

// The arrays are never closed either. The reader has to turn this down with an ordinary problem
// text, as a crash would take the whole test program with it.
QByteArray deeplyNested() {
    constexpr int kLevels = 200000;  // far past what the parser's recursion survives
    QByteArray text = kHeader;
    for (int i = 0; i < kLevels; ++i) {
        text += "<array>";
    }
    return text;
}

// DictionaryRoot is well-formed and holds a complete entry, but the root has to be an array.
// Binary gives its length because its first byte is NUL and would otherwise end it at once.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPlayListFile,
    testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"Binary", QByteArray("\x00\x01\xff", 3)},
                    DamagedCase{"Text", "Rehearza play list\n"},
                    DamagedCase{"Truncated", kHeader + "<array><dict><key>track</key><str"},
                    DamagedCase{"DictionaryRoot", kHeader + dictionary(kCompleteBody) + "</plist>"},
                    DamagedCase{"DeepNesting", deeplyNested()}),
    [](const testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.name); });

TEST(PlayListFile, AMissingFileIsNoProblemToReport) {
    rz::test::TempDir dir;
    const auto read = rz::readPlayListFile(pathIn(dir, "Rehearza.xml"));
    // Both a missing and a damaged file give no entries; this flag is what tells them apart.
    EXPECT_TRUE(read.missing);
    EXPECT_TRUE(read.entries.isEmpty());
}

TEST(PlayListFile, AFailedWriteLeavesTheOldFileWhole) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(path, {entry("/a.mp3", 1, 600, 1, 2)}, &error));
    const QByteArray before = readText(path);

    // A disk that fills up: no file of this process may grow past a few hundred bytes, and a
    // write past that fails (instead of raising the signal that would end the process).
    constexpr rlim_t kTinyFileBytes = 600;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copied so that the hard limit stays as it was; a process without privileges could not raise
    // it again afterwards.
    rlimit tiny = saved;
    tiny.rlim_cur = kTinyFileBytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QList<PlayListEntry> many;
    for (int i = 0; i < 20; ++i) {
        many.append(entry("/music/a longer name for a file.mp3", i, 600, 128, 128));
    }
    const bool written = rz::writePlayListFile(path, many, &error);
    // Limit and handler hold for the whole process, so both are put back before the checks, which
    // read files and may print.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readText(path), before);
    // Hidden files are listed too, so a temporary left behind by the failed save would show.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Rehearza.xml")});
}

TEST(PlayListFile, ASaveRemovesTheStaleTemporariesOfTheListAndNothingElse) {
    rz::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const QString path = pathIn(dir, "Rehearza.xml");
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(path, {entry("/old.mp3", 1, 600, 1, 2)}, &error));
    constexpr int kLongAgo = 2 * 60;
    // The temporary's pattern is the list's name, ".saving-" and six letters or digits.
    const std::vector<std::string> stale = {"Rehearza.xml.saving-Ab12Cd",
                                            "Rehearza.xml.saving-zzzzzz"};
    // Link12 and Fold12 do fit the pattern and are old, but one is a symbolic link and the other a
    // folder, and the clean-up takes plain files only.
    const std::vector<std::string> kept = {
        "Rehearza.xml.saving-Fresh1",            // another save may be writing it now
        "Rehearza.xml.damaged-20261218-153012",  // a copy of a list that could not be read
        "Rehearza.xml.bak",
        "Rehearza.xml.saving-Ab12Cd7",  // not the temporary's pattern
        "Rehearza.xml.saving-Ab1-Cd",
        "Other.xml.saving-Ab12Cd",  // another file's temporary
        "Rehearza.xml.saving-Link12",
        "Rehearza.xml.saving-Fold12",
    };
    for (const std::string& name : stale) {
        writeText(QString::fromStdString(dir.file(name)), "<?xml half a list");
    }
    for (const std::string& name : kept) {
        // The target is relative, so it resolves inside the same folder, to the .bak file written
        // earlier in this loop.
        if (name.ends_with("Link12")) {
            ASSERT_TRUE(QFile::link(QStringLiteral("Rehearza.xml.bak"),
                                    QString::fromStdString(dir.file(name))));
        } else if (name.ends_with("Fold12")) {
            ASSERT_TRUE(QDir(folder).mkdir(QString::fromStdString(name)));
        } else {
            writeText(QString::fromStdString(dir.file(name)), "the user's");
        }
    }
    // Ageing waits until everything is written, because a write would make a file new again.
    for (const std::string& name : stale) {
        rz::test::makeOlder(dir.file(name), kLongAgo);
    }
    for (const std::string& name : kept) {
        // Fresh1 matches the pattern, so its recent time is the one thing that protects it.
        if (!name.ends_with("Fresh1")) {
            rz::test::makeOlder(dir.file(name), kLongAgo);
        }
    }
    // The list is aged as well, which shows that being old is no reason to remove a file without
    // the temporary's name.
    rz::test::makeOlder(dir.file("Rehearza.xml"), kLongAgo);

    const QList<PlayListEntry> list = {entry("/new.mp3", 7, 600, 3, 4)};
    ASSERT_TRUE(rz::writePlayListFile(path, list, &error)) << error.toStdString();

    QStringList expected{QStringLiteral("Rehearza.xml")};
    for (const std::string& name : kept) {
        expected.append(QString::fromStdString(name));
    }
    expected.sort();
    // System also lists links whose target is gone, so the link would still appear if the .bak
    // file had been removed.
    EXPECT_EQ(
        QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    // The link points at this file, so its content also shows that nothing was written or removed
    // through the link.
    EXPECT_EQ(readText(pathIn(dir, "Rehearza.xml.bak")), "the user's");
    const rz::PlayListFileContents read = rz::readPlayListFile(path);
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries[0].track, QStringLiteral("/new.mp3"));
}

TEST(PlayListFile, ASaveKeepsThePermissionsOfTheListItReplaces) {
    rz::test::TempDir dir;
    const QString path = pathIn(dir, "Rehearza.xml");
    QString error;
    ASSERT_TRUE(rz::writePlayListFile(path, {}, &error));
    // Group reading makes this differ from an owner-only mode, so a replacement file left with
    // such a mode would be noticed.
    const auto chosen = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, chosen));
    ASSERT_TRUE(rz::writePlayListFile(path, {entry("/a.mp3", 1, 600, 1, 2)}, &error));
    // Qt also reports the current user's rights as separate flags, which were not part of the
    // choice, so they are masked out.
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), chosen);
}

}  // namespace
