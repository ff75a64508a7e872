/*
 * Checks how the bytes of a published version list become three numbers, and when those numbers
 * count as newer than the running version. The tables feed parameterized tests: one compares
 * number triples, one reads lists that must succeed, one reads bytes that must be refused. A
 * reading carries an error text beside its numbers, and an empty text means success. Values that
 * cannot be read as numbers give zero without an error, while refused bytes give an error and
 * leave all three at zero. The tests share no changing state, so they can run in any order.
 */
#include "update/version_list.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

using rz::VersionNumbers;

// The entries go in unescaped, so a caller passes finished key and value markup. The text before
// them is 171 characters long, which the CutOff case below depends on.
std::string versionList(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

// Takes ints, so a value outside their range has to be written out through versionList instead.
std::string integers(int major, int minor, int build) {
    return versionList("<key>Major Version</key><integer>" + std::to_string(major) +
                       "</integer>\n<key>Minor Version</key><integer>" + std::to_string(minor) +
                       "</integer>\n<key>Build Version</key><integer>" + std::to_string(build) +
                       "</integer>\n");
}

struct ComparisonCase {
    VersionNumbers server;
    // The expected answer with the server's version as the first argument of isNewer; equal
    // versions expect false.
    bool newer;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing case would
// be shown as the raw bytes of the struct.
void PrintTo(const ComparisonCase& c, std::ostream* out) {
    *out << c.server.major << '.' << c.server.minor << '.' << c.server.build;
}

class VersionComparison : public testing::TestWithParam<ComparisonCase> {};

TEST_P(VersionComparison, AgainstTheRunningVersion) {
    const ComparisonCase& c = GetParam();
    EXPECT_EQ(rz::isNewer(c.server, rz::kRunningVersion), c.newer)
        << c.server.major << "." << c.server.minor << "." << c.server.build;
}

// The first number that differs decides: 5.92.0 is newer than 5.91.82 although its build is lower,
// and 5.90.100 is older although its build is higher. No name generator is given, so the cases are
// named by their position.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionComparison,
    testing::Values(ComparisonCase{{5, 91, 82}, false}, ComparisonCase{{5, 91, 83}, true},
                    ComparisonCase{{5, 92, 0}, true}, ComparisonCase{{6, 0, 0}, true},
                    ComparisonCase{{5, 90, 100}, false}, ComparisonCase{{4, 99, 99}, false},
                    ComparisonCase{{0, 0, 0}, false}, ComparisonCase{{5, 91, 81}, false},
                    // Signed: a negative number is older, never a huge unsigned one.
                    ComparisonCase{{-1, 0, 0}, false}, ComparisonCase{{5, -92, 0}, false},
                    ComparisonCase{{std::numeric_limits<int32_t>::max(), 0, 0}, true}));

// The comparison table is written around 5.91.82, so a change of the running version fails here as
// a reminder to rework its rows. The parameterized suite is registered as Table/VersionComparison,
// so the shared name does not clash.
TEST(VersionComparison, RunningVersionIsTheRelease) {
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(rz::kRunningVersion, (VersionNumbers{5, 91, 82}));
}

struct ReadingCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
    // digits or underscores.
    const char* name;
    std::string bytes;
    VersionNumbers version;
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.name;
}

class VersionListValues : public testing::TestWithParam<ReadingCase> {};

TEST_P(VersionListValues, ReadAsTheirNumbers) {
    const rz::VersionListReading reading = rz::readVersionList(GetParam().bytes);
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.version, GetParam().version)
        << reading.version.major << "." << reading.version.minor << "." << reading.version.build;
}

// Too large even for 64 bits; with a minus sign in front it tests the lower bound as well.
const std::string kHuge = "99999999999999999999999";

// Strings count only when the whole text is a number: "12abc" gives 0, not 12, and "0017" is
// decimal 17, not octal 15. 4294967301 is 2^32 + 5, so cutting it to 32 bits would give a
// believable 5; the expected result is the largest int32_t.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionListValues,
    testing::Values(
        ReadingCase{"Integers", integers(5, 92, 0), {5, 92, 0}},
        ReadingCase{"DigitStrings",
                    versionList("<key>Major Version</key><string>6</string>"
                                "<key>Minor Version</key><string>0</string>"
                                "<key>Build Version</key><string>0017</string>"),
                    {6, 0, 17}},
        ReadingCase{"NotNumbersReadAsZero",
                    versionList("<key>Major Version</key><string>six</string>"
                                "<key>Minor Version</key><string>12abc</string>"
                                "<key>Build Version</key><string></string>"),
                    {0, 0, 0}},
        ReadingCase{"OtherTypesReadAsZero",
                    versionList("<key>Major Version</key><real>6.5</real>"
                                "<key>Minor Version</key><true/>"
                                "<key>Build Version</key><array><integer>3</integer></array>"),
                    {0, 0, 0}},
        ReadingCase{"MissingKeysReadAsZero",
                    versionList("<key>Major Version</key><integer>7</integer>"
                                "<key>Product</key><string>Rehearza</string>"),
                    {7, 0, 0}},
        ReadingCase{"KeysAreExact",
                    versionList("<key>major version</key><integer>7</integer>"
                                "<key>Minor Version </key><integer>1</integer>"),
                    {0, 0, 0}},
        ReadingCase{"NegativeNumbers",
                    versionList("<key>Major Version</key><integer>-3</integer>"
                                "<key>Minor Version</key><string>-4</string>"
                                "<key>Build Version</key><string>+5</string>"),
                    {-3, -4, 5}},
        ReadingCase{"OutOfRangeSaturates",
                    versionList("<key>Major Version</key><integer>4294967301</integer>"
                                "<key>Minor Version</key><string>" +
                                kHuge +
                                "</string>"
                                "<key>Build Version</key><string>-" +
                                kHuge + "</string>"),
                    {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                     std::numeric_limits<int32_t>::min()}},
        ReadingCase{"EmptyDictionary", versionList(""), {0, 0, 0}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(VersionListReader, ReadsBinaryPropertyLists) {
    // Made by the library's own writer, as a server publishing the binary form would.
    plist_t root = plist_new_dict();
    // The dictionary takes ownership of each value, so freeing the root later frees them too.
    plist_dict_set_item(root, "Major Version", plist_new_uint(6));
    plist_dict_set_item(root, "Minor Version", plist_new_string("1"));
    plist_dict_set_item(root, "Build Version", plist_new_uint(2));
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    // Stops the test before a string is built from a null pointer, which is undefined.
    ASSERT_NE(binary, nullptr);
    // The length is passed because binary data can hold zero bytes. The string is a copy, so the
    // buffer can be freed next.
    const std::string bytes(binary, length);
    std::free(binary);
    // Proves the input really is the binary form, so the reading below does not go through XML.
    ASSERT_EQ(bytes.substr(0, 6), "bplist");

    const rz::VersionListReading reading = rz::readVersionList(bytes);
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.version, (VersionNumbers{6, 1, 2}));
}

TEST(VersionListReader, ReadsAnAppleWrittenPropertyList) {
    // A real Apple-format file (doctype, comments, indentation) from the cmake-data package;
    // it holds a dictionary but none of the version keys.
    std::ifstream in("/usr/share/cmake-3.25/Modules/MacOSXBundleInfo.plist.in");
    ASSERT_TRUE(in.good()) << "cmake-data is not installed";
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const rz::VersionListReading reading = rz::readVersionList(bytes);
    EXPECT_EQ(reading.error, "");
    // A dictionary without the keys is a successful reading of 0.0.0, which the comparison table
    // counts as not newer.
    EXPECT_EQ(reading.version, (VersionNumbers{0, 0, 0}));
}

struct RefusalCase {
    const char* name;
    std::string bytes;
    // Compared as the whole text, so rewording a message means changing the table too.
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class VersionListRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(VersionListRefusals, GiveAnErrorAndNoNumbers) {
    const rz::VersionListReading reading = rz::readVersionList(GetParam().bytes);
    EXPECT_EQ(reading.error, GetParam().error);
    EXPECT_EQ(reading.version, (VersionNumbers{0, 0, 0}));
}

// CutOff keeps 200 characters, 29 past the opening text, and so ends inside the first integer tag.
// Garbage gives its length, 18, because a plain literal would stop at the zero byte after 11.
// ArrayAtTheRoot and PastTheLimit both contain a 6 that must not reach the version.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionListRefusals,
    testing::Values(
        RefusalCase{"Empty", "", "the version list is empty"},
        RefusalCase{"Html", "<html><body>Moved</body></html>",
                    "the version list is not a property list"},
        RefusalCase{"Garbage", std::string("\x01\xff\xfe garbage\0 bytes", 18),
                    "the version list is not a property list"},
        RefusalCase{"CutOff", integers(6, 0, 0).substr(0, 200),
                    "the version list is not a property list"},
        RefusalCase{"BinaryHeaderOnly", "bplist00", "the version list is not a property list"},
        RefusalCase{"ArrayAtTheRoot",
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>6</integer>"
                    "</array></plist>",
                    "the version list holds no dictionary"},
        // A valid list padded past the limit is still refused: the limit is on the bytes.
        RefusalCase{"PastTheLimit",
                    versionList("<key>Major Version</key><integer>6</integer>\n<!-- " +
                                std::string(rz::kMaxVersionListBytes, 'x') + " -->\n"),
                    "the version list is larger than 64 KiB"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
