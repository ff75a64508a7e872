#include "robustness/bad_media.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rz::test {

namespace {

using Opens = BadInput::Opens;

// The types the open panel offers (each also in upper case, which opens the same).
const char* const kMediaExtensions[] = {"avi",  "mp4", "m4v",  "mov",  "mp3",  "m4a", "m4p",
                                        "aiff", "aif", "aifc", "wav",  "dv",   "wmv", "caf",
                                        "flac", "ogg", "oga",  "opus", "webm", "mkv", "mka"};
constexpr double kSeconds = 3;  // each real file's length
// How far the sound held can be from the bytes held: the headers before the sound and one coded
// frame of it (an mp3 frame is 26 ms) are far less.
constexpr double kHeldSlack = 0.1;
// A whole file plays all of it, give or take its encoder's padding of a frame.
constexpr double kWholeSlack = 0.05;
// A picture size that no camera makes and no decoder should allocate for.
constexpr uint16_t kAbsurdSide = 60000;
// A cover picture this large is rare but real, and four times the bytes that opening probes.
constexpr size_t kHugeTagBytes = 20u << 20;

std::string noise(size_t bytes, uint32_t seed) {
    std::mt19937 random(seed);  // fixed seeds: the same bytes every run
    std::string out(bytes, '\0');
    for (char& ch : out) {
        ch = static_cast<char>(random() & 0xff);
    }
    return out;
}

void putBigEndian(std::string& bytes, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xff);
    }
}

void putLittleEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// The picture size in every place a QuickTime movie states it: each track header (16.16 fixed
// point), the picture's sample entry, and, for Motion JPEG, every frame's own header.
std::string claimPictureSize(std::string bytes, uint16_t side) {
    for (size_t at = bytes.find("tkhd"); at != std::string::npos; at = bytes.find("tkhd", at + 4)) {
        const bool longTimes = bytes[at + 4] == 1;  // version 1 has 64-bit times
        const size_t size = at + 80 + (longTimes ? 12 : 0);
        if (bytes.substr(size, 8) != std::string(8, '\0')) {  // the sound's header has none
            putBigEndian(bytes, size, uint64_t{side} << 16, 4);
            putBigEndian(bytes, size + 4, uint64_t{side} << 16, 4);
        }
    }
    const size_t stsd = bytes.find("stsd");
    EXPECT_NE(stsd, std::string::npos);
    for (const char* entry : {"avc1", "jpeg"}) {
        if (const size_t at = bytes.find(entry, stsd); at != std::string::npos) {
            putBigEndian(bytes, at + 28, side, 2);
            putBigEndian(bytes, at + 30, side, 2);
        }
    }
    const size_t mdat = bytes.find("mdat");
    for (size_t at = bytes.find("\xff\xc0", mdat); at != std::string::npos;
         at = bytes.find("\xff\xc0", at + 2)) {
        putBigEndian(bytes, at + 5, side, 2);  // after the length and the sample precision
        putBigEndian(bytes, at + 7, side, 2);
    }
    return bytes;
}

// A length of 2^32 - 1 units in every header of a QuickTime movie that states one (the movie's,
// each track's and each track's media): 49 days at a 1/1000 time scale, far more at others. The
// index of samples is left as it was.
std::string claimLongestDuration(std::string bytes) {
    for (const auto& [box, offset] : {std::pair{"mvhd", 20}, {"mdhd", 20}, {"tkhd", 24}}) {
        for (size_t at = bytes.find(box); at != std::string::npos; at = bytes.find(box, at + 4)) {
            EXPECT_EQ(bytes[at + 4], 0) << box << " of version 0, with 32-bit times";
            putBigEndian(bytes, at + offset, 0xffffffff, 4);
        }
    }
    return bytes;
}

// An ID3v2.3 tag: an artist and a cover picture of `pictureBytes`.
std::string id3Tag(const std::string& artist, size_t pictureBytes) {
    auto frame = [](const std::string& id, const std::string& body) {
        std::string out = id + std::string(6, '\0');
        putBigEndian(out, 4, body.size(), 4);
        return out + body;
    };
    const std::string body =
        frame("TPE1", std::string(1, '\0') + artist) +
        frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + noise(pictureBytes, 7));
    std::string header = std::string("ID3\x03\0\0", 6) + std::string(4, '\0');
    for (int i = 0; i < 4; ++i) {  // the tag's size, seven bits to a byte
        header[6 + i] = static_cast<char>((body.size() >> (7 * (3 - i))) & 0x7f);
    }
    return header + body;
}

// The source cut at ten places. Where its bytes are its sound at a steady rate (`steady`), a cut
// holds the part of the sound that its part of the bytes does; elsewhere (an index before the
// sound, a picture beside it) no more than that.
void addCuts(std::vector<BadInput>& inputs, const TempDir& dir, const std::string& source,
             bool steady, bool hasVideo) {
    const std::string bytes = readBytes(source);
    const size_t n = bytes.size();
    const std::filesystem::path name(source);
    // In the header, at its end, and through the body; a file that is mostly there often plays.
    for (size_t cut : {size_t{4}, size_t{64}, size_t{512}, size_t{4096}, n / 10, n / 4, n / 2,
                       n * 3 / 4, n * 9 / 10, n - 1}) {
        const std::string path = dir.file(name.stem().string() + "-cut-at-" + std::to_string(cut) +
                                          name.extension().string());
        writeBytes(path, bytes.substr(0, cut));
        const double held = kSeconds * static_cast<double>(cut) / static_cast<double>(n);
        inputs.push_back(
            {path, Opens::kMaybe, steady ? held - kHeldSlack : 0, held + kHeldSlack, hasVideo});
    }
}

BadInput whole(const std::string& path, bool hasVideo) {
    return {path, Opens::kAlways, kSeconds - kWholeSlack, kSeconds + kWholeSlack, hasVideo};
}

}  // namespace

void writePoisonedWav(const std::string& path, double seconds, double badSecond, float bad) {
    constexpr uint32_t kRate = 44100;
    constexpr uint32_t kChannels = 2;
    constexpr uint32_t kFloatFormat = 3;  // WAVE_FORMAT_IEEE_FLOAT
    const auto frames = static_cast<size_t>(seconds * kRate);
    const uint32_t dataBytes = static_cast<uint32_t>(frames * kChannels * sizeof(float));
    std::string bytes = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\0') +
                        "data" + std::string(4, '\0');
    putLittleEndian(bytes, 4, 36 + dataBytes);
    putLittleEndian(bytes, 16, 16);                              // the format chunk's size
    putLittleEndian(bytes, 20, kFloatFormat | kChannels << 16);  // format, channels
    putLittleEndian(bytes, 24, kRate);
    putLittleEndian(bytes, 28, kRate * kChannels * sizeof(float));
    putLittleEndian(bytes, 32, kChannels * sizeof(float) | 32u << 16);  // frame size, bits
    putLittleEndian(bytes, 40, dataBytes);
    std::vector<float> samples(frames * kChannels);
    for (size_t i = 0; i < frames; ++i) {
        const float s =
            0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * double(i) / kRate));
        samples[i * kChannels] = s;
        samples[i * kChannels + 1] = s;
    }
    samples[static_cast<size_t>(badSecond * kRate) * kChannels] = bad;
    bytes.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    writeBytes(path, bytes);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
}

std::vector<BadInput> makeBadMedia(const TempDir& dir) {
    const std::string sound = "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=44100:d=3";
    const std::string picture = "testsrc=size=160x120:rate=25:duration=3";
    const std::string mp3 = dir.file("tone.mp3");
    const std::string m4a = dir.file("tone.m4a");
    const std::string wav = dir.file("tone.wav");
    const std::string film = dir.file("film.mp4");
    const std::string bare = dir.file("bare.mp3");
    const std::string jpegFilm = dir.file("jpeg-film.mov");
    const std::string silentFilm = dir.file("silent-film.mp4");
    const std::string flac = dir.file("tone.flac");
    const std::string vorbis = dir.file("tone.ogg");
    const std::string opus = dir.file("tone.opus");
    const std::string webm = dir.file("film.webm");
    const std::string mkv = dir.file("film.mkv");
    ffmpeg({"-f", "lavfi", "-i", sound, mp3});
    ffmpeg({"-f", "lavfi", "-i", sound, "-c:a", "aac", m4a});
    ffmpeg({"-f", "lavfi", "-i", sound, wav});
    // The index first, so that a film cut short still has it.
    ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-c:v", "libx264", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-movflags", "+faststart", film});
    ffmpeg({"-f", "lavfi", "-i", picture, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags",
            "+faststart", silentFilm});
    ffmpeg({"-f", "lavfi", "-i", sound, "-id3v2_version", "0", bare});
    ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-c:v", "mjpeg", "-pix_fmt",
            "yuvj420p", "-c:a", "aac", jpegFilm});
    ffmpeg({"-f", "lavfi", "-i", sound, flac});
    ffmpeg({"-f", "lavfi", "-i", sound, "-c:a", "libvorbis", vorbis});
    ffmpeg({"-f", "lavfi", "-i", sound, "-c:a", "libopus", opus});
    ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-c:v", "libvpx", "-b:v",
            "200k", "-c:a", "libvorbis", webm});
    ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-c:v", "libx264", "-pix_fmt",
            "yuv420p", "-c:a", "flac", mkv});

    std::vector<BadInput> inputs;
    for (const char* extension : kMediaExtensions) {
        const std::string empty = dir.file(std::string("empty.") + extension);
        writeBytes(empty, "");
        inputs.push_back({empty});
        const std::string random = dir.file(std::string("noise.") + extension);
        writeBytes(random, noise(64 * 1024, static_cast<uint32_t>(inputs.size())));
        inputs.push_back({random});
    }
    addCuts(inputs, dir, mp3, true, false);
    addCuts(inputs, dir, m4a, false, false);  // its index is at its end
    addCuts(inputs, dir, wav, true, false);
    addCuts(inputs, dir, film, false, true);
    addCuts(inputs, dir, silentFilm, false, true);  // its pictures are its length
    // Pages and clusters carry no index that a cut loses, but their bit rates vary.
    for (const std::string& free : {flac, vorbis, opus}) {
        addCuts(inputs, dir, free, false, false);
        inputs.push_back(whole(free, false));
    }
    for (const std::string& free : {webm, mkv}) {
        addCuts(inputs, dir, free, false, true);
        inputs.push_back(whole(free, true));
    }

    // What a file holds decides, never its name.
    for (const auto& [source, renamed, hasVideo] :
         {std::tuple{mp3, "mp3-named.wav", false}, std::tuple{wav, "wav-named.mp3", false},
          std::tuple{film, "film-named.m4a", true}}) {
        const std::string path = dir.file(renamed);
        std::filesystem::copy_file(source, path);
        inputs.push_back(whole(path, hasVideo));
    }

    const std::string fifo = dir.file("pipe.mp3");
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    inputs.push_back({.path = fifo, .logged = "The path is not a regular file."});
    const std::string folder = dir.file("folder.mov");
    std::filesystem::create_directory(folder);
    inputs.push_back({.path = folder, .logged = "The path is a folder, not a media file."});

    // A header's sample rate is all there is to say how fast the sound goes.
    for (const uint32_t rate : {1u, 0x7fffffffu}) {
        std::string bytes = readBytes(wav);
        const size_t format = bytes.find("fmt ");
        EXPECT_NE(format, std::string::npos);
        putLittleEndian(bytes, format + 12, rate);  // after the chunk's size, format, channels
        const std::string path = dir.file("wav-claims-" + std::to_string(rate) + "-hz.wav");
        writeBytes(path, bytes);
        BadInput claimed{path};
        claimed.logged =
            "The file's sound has an implausible sample rate (" + std::to_string(rate) + " Hz).";
        inputs.push_back(claimed);
    }

    const std::string tagged = dir.file("huge-tag.mp3");
    writeBytes(tagged, id3Tag("Heavy Tagger", kHugeTagBytes) + readBytes(bare));
    BadInput taggedInput = whole(tagged, false);
    taggedInput.artist = "Heavy Tagger";
    inputs.push_back(taggedInput);

    // H.264 states its size again in its own header, which decoders believe; Motion JPEG states
    // it in every frame, so there the absurd size is all there is.
    const std::string claims = dir.file("claims-huge.mp4");
    writeBytes(claims, claimPictureSize(readBytes(film), kAbsurdSide));
    inputs.push_back(whole(claims, true));
    const std::string huge = dir.file("huge-picture.mov");
    writeBytes(huge, claimPictureSize(readBytes(jpegFilm), kAbsurdSide));
    BadInput hugeInput = whole(huge, true);
    // The sound plays; the picture is refused (FFmpeg, failing to decode it, may say 0 x 0).
    hugeInput.logged = "video: The video's picture size (";
    inputs.push_back(hugeInput);

    // A damaged float file: one sample that is no number, infinite, or absurdly loud.
    for (const auto& [name, bad] : {std::pair{"float-nan.wav", NAN},
                                    {"float-inf.wav", INFINITY},
                                    {"float-1e30.wav", 1e30f}}) {
        writePoisonedWav(dir.file(name), kSeconds, kSeconds / 2, bad);
        inputs.push_back(whole(dir.file(name), false));
    }

    // Without sound to count, a film's length is its pictures, whatever its headers say.
    const std::string claimsLong = dir.file("silent-film-claims-49-days.mp4");
    writeBytes(claimsLong, claimLongestDuration(readBytes(silentFilm)));
    inputs.push_back(whole(claimsLong, true));
    return inputs;
}

}  // namespace rz::test
