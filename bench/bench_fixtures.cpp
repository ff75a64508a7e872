#include "bench_fixtures.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "support/media_fixtures.h"

namespace rz::bench {

const std::string& fixtureDir() {
    // The folder is created on the first call only; later calls return the same string.
    static const std::string dir = [] {
        const std::string path = "/tmp/rehearza-bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

std::string fixture(const std::string& name) {
    return fixtureDir() + "/" + name;
}

bool makeOnce(const std::string& name, const std::vector<std::string>& args) {
    const std::string path = fixture(name);
    // The name alone decides: after a change of arguments the old file is still used until it is
    // deleted or the name changes.
    if (std::filesystem::exists(path)) {
        return true;
    }
    // -y lets ffmpeg overwrite a partial file left by an interrupted run.
    std::vector<std::string> argv = {"ffmpeg",    "-nostdin", "-hide_banner",
                                     "-loglevel", "error",    "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Written under another name and renamed when complete, so that an interrupted run leaves
    // nothing half made; ffmpeg picks the container by the name's extension.
    argv.push_back(path + ".part" + std::filesystem::path(path).extension().string());
    const auto result = rz::test::runTool(argv, std::chrono::minutes(10));
    if (result.exitCode != 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", name.c_str(), result.output.c_str());
        return false;
    }
    // argv.back() must still be the partial path, such as music-5min.mp3.part.mp3, so append
    // nothing after it.
    std::filesystem::rename(argv.back(), path);
    return true;
}

const char* const kMusicSource = "/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm";

bool makeMusic(const std::string& name, int seconds) {
    // Rendered once at the device's rate, then looped: the module's own loop is not followed.
    if (!makeOnce("real-music.wav", {"-i", kMusicSource, "-ar", "44100", "-c:a", "pcm_s16le"})) {
        return false;
    }
    std::vector<std::string> args = {
        "-stream_loop", "-1", "-i", fixture("real-music.wav"), "-t", std::to_string(seconds)};
    if (std::filesystem::path(name).extension() == ".mp3") {
        args.insert(args.end(), {"-c:a", "libmp3lame", "-b:a", "192k"});
    }
    return makeOnce(name, args);
}

}  // namespace rz::bench
