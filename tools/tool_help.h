#pragma once

// --help and --version for the command-line tools, answered on standard output before anything
// else is read or opened, so that they need no file, no sound device and no display.

#include <cstdio>
#include <string_view>

namespace rz::tools {

// True when the arguments ask for the help or the version, which is then printed: the tool
// should end with status 0.
inline bool answerHelpOrVersion(int argc, char** argv, const char* name, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return true;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", name, REHEARZA_VERSION);
            return true;
        }
    }
    return false;
}

}  // namespace rz::tools
