/*
 * Builds the benchmarks' input files by running ffmpeg, skipping those already on disk. makeMusic
 * only assembles a filter recipe for makeOnce, which gets its path through fixture and fixtureDir,
 * so the folder exists before ffmpeg writes there.
 */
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

bool makeMusic(const std::string& name, int seconds) {
    // Shared by all three sources so that they end together: 300 gives sine=f=220:d=300.
    const std::string d = ":d=" + std::to_string(seconds);
    return makeOnce(name, {"-f",
                           "lavfi",
                           "-i",
                           "sine=f=220" + d,
                           "-f",
                           "lavfi",
                           "-i",
                           "sine=f=330" + d,
                           "-f",
                           "lavfi",
                           "-i",
                           "anoisesrc=color=pink:a=0.05" + d,
                           "-filter_complex",
                           "amix=inputs=3,aformat=channel_layouts=stereo",
                           "-ar",
                           "44100",
                           "-c:a",
                           "libmp3lame",
                           "-b:a",
                           "192k"});
}

}  // namespace rz::bench
