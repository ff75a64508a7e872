#include "playlist/play_list_file.h"

#include <cstring>
#include <limits>
#include <memory>

#include <QFile>
#include <QStringList>

#include <plist/plist.h>

#include "base/file_save.h"

namespace rz {
namespace {

// A play list is an array of dictionaries: two levels. Other writers' extra keys may nest a
// little further; anything deeper is no play list, and libplist 2.2 parses each level by
// recursion, so a deep enough file would overflow the stack.
constexpr int kMaxNesting = 16;
// Far larger than any play list of thousands of entries; a bigger file is no play list.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// No path, name, artist or album comes near this; a longer text is damage, and showing one of
// 30 MB in the table took seconds and gigabytes.
constexpr uint64_t kMaxFieldBytes = 64 * 1024;
// The tone controls' range and their setting at start and after a reset.
constexpr int64_t kMaxTone = 256;
constexpr int16_t kFlatTone = 128;
// Editors may put a byte-order mark before the XML; it says only that the text is UTF-8.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// The deepest nesting of arrays and dictionaries in an XML property list, without parsing it.
// Comments, CDATA and processing instructions are passed over.
int nestingDepth(const QByteArray& xml) {
    int depth = 0;
    int deepest = 0;
    for (qsizetype i = xml.indexOf('<'); i >= 0; i = xml.indexOf('<', i + 1)) {
        if (xml.mid(i, 4) == "<!--") {
            i = xml.indexOf("-->", i);
        } else if (xml.mid(i, 9) == "<![CDATA[") {
            i = xml.indexOf("]]>", i);
        } else if (xml.mid(i, 6) == "<array" || xml.mid(i, 5) == "<dict") {
            const qsizetype close = xml.indexOf('>', i);
            if (close > 0 && xml[close - 1] != '/') {
                deepest = std::max(deepest, ++depth);
            }
            i = close;
        } else if (xml.mid(i, 8) == "</array>" || xml.mid(i, 7) == "</dict>") {
            --depth;
        }
        if (i < 0) {
            break;
        }
    }
    return deepest;
}

// The tags of a file may hold anything; what XML cannot hold is shown as U+FFFD, when it is
// written and when an older file that holds it is read, so that the two readings agree.
QString shownText(const QString& text) {
    if (fitsInXml(text)) {
        return text;
    }
    // By code point, so that a character beyond the BMP (its two halves) stays whole.
    QList<uint> codePoints = text.toUcs4();
    for (uint& c : codePoints) {
        const char32_t one = c;
        if (!fitsInXml(QString::fromUcs4(&one, 1))) {
            c = QChar::ReplacementCharacter;
        }
    }
    const QList<char32_t> shown(codePoints.cbegin(), codePoints.cend());
    return QString::fromUcs4(shown.constData(), shown.size());
}

QByteArray xmlText(const QString& text) {
    return shownText(text).toUtf8();
}

std::optional<QString> stringValue(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
        return std::nullopt;
    }
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // XML text has no NUL character, so a string holding one is damage; libplist's copying
    // accessor would abort the program on it.
    if (text == nullptr || length > kMaxFieldBytes || std::memchr(text, '\0', length) != nullptr) {
        return std::nullopt;
    }
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

// A tag's text as it is shown and saved, within the field limit once shown.
std::optional<QString> shownValue(plist_t dict, const char* key) {
    const auto text = stringValue(dict, key);
    if (!text) {
        return std::nullopt;
    }
    QString shown = shownText(*text);
    if (static_cast<uint64_t>(shown.toUtf8().size()) > kMaxFieldBytes) {
        return std::nullopt;
    }
    return shown;
}

// Integers are kept as 64 bits whose sign the XML form carries.
std::optional<int64_t> integerValue(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) {
        return std::nullopt;
    }
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return static_cast<int64_t>(value);
}

// A time scale, a length and tone settings as stored, with what is out of reason replaced by
// its default: a length that is negative (or overflowed into it) or in a scale of no units per
// second is unknown, and a tone outside its range is flat. True when something was replaced.
bool repairValues(PlayListEntry& entry, int64_t length, int64_t timescale, int64_t bass,
                  int64_t treble) {
    const PlayListEntry defaults;
    const bool scaleOk = timescale > 0 && timescale <= std::numeric_limits<int32_t>::max();
    const bool lengthOk = scaleOk && length >= 0;
    const auto tone = [](int64_t value) {
        return value >= 0 && value <= kMaxTone ? static_cast<int16_t>(value) : kFlatTone;
    };
    entry.timescale = scaleOk ? static_cast<int32_t>(timescale) : defaults.timescale;
    entry.duration = lengthOk ? length : defaults.duration;
    entry.bass = tone(bass);
    entry.treble = tone(treble);
    return !lengthOk || entry.bass != bass || entry.treble != treble;
}

std::optional<PlayListEntry> entryFrom(plist_t dict, bool* repaired) {
    if (plist_get_node_type(dict) != PLIST_DICT) {
        return std::nullopt;
    }
    const auto track = stringValue(dict, "track");
    const auto displayName = shownValue(dict, "displayName");
    const auto length = integerValue(dict, "duration");
    const auto timescale = integerValue(dict, "timescale");
    const auto bass = integerValue(dict, "bass");
    const auto treble = integerValue(dict, "treble");
    // A path the XML cannot hold came from a writer that broke the format; it names no file
    // this list can keep.
    if (!track || !fitsInXml(*track) || !displayName || !length || !timescale || !bass || !treble) {
        return std::nullopt;
    }
    PlayListEntry entry;
    entry.track = *track;
    entry.displayName = *displayName;
    *repaired = repairValues(entry, *length, *timescale, *bass, *treble);
    entry.markA = 0;
    entry.markB = entry.duration;
    // Artist and album may be absent; present, they must be text.
    for (auto [key, field] : {std::pair{"artist", &entry.artist}, {"album", &entry.album}}) {
        if (plist_dict_get_item(dict, key) == nullptr) {
            continue;
        }
        const auto text = shownValue(dict, key);
        if (!text) {
            return std::nullopt;
        }
        *field = *text;
    }
    return entry;
}

}  // namespace

PlayListFileContents readPlayListFile(const QString& path) {
    PlayListFileContents contents;
    QFile file(path);
    if (!file.exists()) {
        contents.missing = true;
        contents.problem = QStringLiteral("missing");
        return contents;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        return contents;
    }
    if (file.size() > kMaxFileBytes) {
        contents.problem = QStringLiteral("is too large to be a play list");
        return contents;
    }
    QByteArray xml = file.readAll();
    if (xml.startsWith(kUtf8Bom)) {
        xml.remove(0, qsizetype{sizeof kUtf8Bom} - 1);
    }
    if (!xml.trimmed().startsWith("<?xml") && !xml.trimmed().startsWith("<plist") &&
        !xml.trimmed().startsWith("<!DOCTYPE")) {
        contents.problem = QStringLiteral("is not an XML property list");
        return contents;
    }
    if (nestingDepth(xml) > kMaxNesting) {
        contents.problem = QStringLiteral("nests deeper than a play list can");
        return contents;
    }
    plist_t rootNode = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &rootNode);
    const Plist root(rootNode);
    if (root == nullptr) {
        contents.problem = QStringLiteral("is not a readable property list");
        return contents;
    }
    if (plist_get_node_type(root.get()) != PLIST_ARRAY) {
        contents.problem = QStringLiteral("does not hold a list");
        return contents;
    }
    const uint32_t count = plist_array_get_size(root.get());
    for (uint32_t i = 0; i < count; ++i) {
        bool repaired = false;
        if (auto entry = entryFrom(plist_array_get_item(root.get(), i), &repaired)) {
            contents.entries.append(*entry);
            contents.repaired += repaired ? 1 : 0;
        } else {
            ++contents.skipped;
        }
    }
    QStringList problems;
    if (contents.skipped > 0) {
        problems.append(QStringLiteral("has %1 entries without a track, a name, a length, a "
                                       "time scale, bass or treble, or with a text over %2 KiB; "
                                       "they were left out")
                            .arg(contents.skipped)
                            .arg(kMaxFieldBytes / 1024));
    }
    if (contents.repaired > 0) {
        problems.append(QStringLiteral("has %1 entries with a length, time scale, bass or treble "
                                       "out of range; those values were reset")
                            .arg(contents.repaired));
    }
    contents.problem = problems.join(QStringLiteral("; it also "));
    return contents;
}

bool writePlayListFile(const QString& path, const QList<PlayListEntry>& entries, QString* error) {
    const Plist root(plist_new_array());
    for (const PlayListEntry& entry : entries) {
        // libplist writes text as it is: what XML cannot hold would make the whole file one that
        // strict readers refuse. Such a path is refused when it is added.
        if (!fitsInXml(entry.track)) {
            continue;
        }
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "track", plist_new_string(entry.track.toUtf8().constData()));
        plist_dict_set_item(dict, "artist", plist_new_string(xmlText(entry.artist).constData()));
        plist_dict_set_item(dict, "album", plist_new_string(xmlText(entry.album).constData()));
        plist_dict_set_item(dict, "displayName",
                            plist_new_string(xmlText(entry.displayName).constData()));
        plist_dict_set_item(dict, "duration",
                            plist_new_uint(static_cast<uint64_t>(entry.duration)));
        plist_dict_set_item(dict, "timescale",
                            plist_new_uint(static_cast<uint64_t>(int64_t{entry.timescale})));
        plist_dict_set_item(dict, "bass",
                            plist_new_uint(static_cast<uint64_t>(int64_t{entry.bass})));
        plist_dict_set_item(dict, "treble",
                            plist_new_uint(static_cast<uint64_t>(int64_t{entry.treble})));
        plist_array_append_item(root.get(), dict);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    const std::unique_ptr<char, void (*)(char*)> text(xml, plist_to_xml_free);
    if (xml == nullptr) {
        *error = QStringLiteral("the list could not be put in property-list form");
        return false;
    }
    return saveFileWhole(path, QByteArray(xml, static_cast<qsizetype>(length)), error);
}

bool fitsInXml(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        // XML 1.0's Char: tab, line feed, carriage return, and the rest from the blank up,
        // without the surrogates (a lone one in the text) and U+FFFE and U+FFFF.
        const bool fits = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                          (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!fits) {
            return false;
        }
    }
    return true;
}

}  // namespace rz
