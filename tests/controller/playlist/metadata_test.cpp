/*
 * Checks which metadata items count as a track's artist and which as its album. Each case goes as
 * a raw key and value through both parse functions, so a key taken by one is also shown to be
 * refused by the other. An expected std::nullopt means that the item was not taken.
 */
#include <gtest/gtest.h>

#include "controller/controller.h"
#include "support/temp_home.h"

using rz::media::QTMetadataItem;

namespace {

struct ItemCase {
    const char* name;
    // Key and value may hold NUL bytes, so such a case gives the length too:
    // std::string("Ana\0junk", 8) keeps all eight bytes, where the bare literal would end after
    // three.
    std::string key;
    std::string value;
    std::optional<QString> artist;
    std::optional<QString> album;
};

class MetadataItem : public testing::TestWithParam<ItemCase> {
protected:
    rz::test::TempHome home_;
};

TEST_P(MetadataItem, IsTakenByItsKey) {
    const RZController controller;
    const ItemCase& c = GetParam();
    const QTMetadataItem item{c.key, c.value};
    EXPECT_EQ(controller.parseMetaDataItemForArtist(item), c.artist);
    EXPECT_EQ(controller.parseMetaDataItemForAlbum(item), c.album);
}

const std::string kCopyright = "\xc2\xa9";  // the sign that starts the usual item keys

// The matching letters may stand inside the key and run backwards: "xTRAy" holds TRA, "blah" holds
// bla. Capitals matter. The Utf8Value literal is split because an a right after \xad would be read
// as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, MetadataItem,
    testing::Values(
        ItemCase{"ArtistKey", kCopyright + "ART", "Ana", QStringLiteral("Ana"), std::nullopt},
        ItemCase{"ReversedArtistKey", "xTRAy", "Ana", QStringLiteral("Ana"), std::nullopt},
        ItemCase{"AlbumKey", kCopyright + "alb", "Etudes", std::nullopt, QStringLiteral("Etudes")},
        ItemCase{"ReversedAlbumKey", "blah", "Etudes", std::nullopt, QStringLiteral("Etudes")},
        ItemCase{"AlbumInCapitalsIsNot", "ALB", "Etudes", std::nullopt, std::nullopt},
        ItemCase{"ArtistInSmallLettersIsNot", "art", "Ana", std::nullopt, std::nullopt},
        ItemCase{"OtherKey", kCopyright + "nam", "Title", std::nullopt, std::nullopt},
        ItemCase{"ValueEndsAtItsFirstNul", "ART", std::string("Ana\0junk", 8),
                 QStringLiteral("Ana"), std::nullopt},
        ItemCase{"KeyEndsAtItsFirstNul", std::string("x\0ART", 5), "Ana", std::nullopt,
                 std::nullopt},
        ItemCase{"ValueThatIsNotUtf8", "ART", "\xff\xfe", std::nullopt, std::nullopt},
        ItemCase{"Utf8Value", "ART",
                 "Ana L\xc3\xad"
                 "a",
                 QStringLiteral("Ana Lía"), std::nullopt},
        ItemCase{"ValueCutAt255Bytes", "ART", std::string(300, 'a'), QString(255, QLatin1Char('a')),
                 std::nullopt}),
    [](const testing::TestParamInfo<ItemCase>& param) { return std::string(param.param.name); });

}  // namespace
