/*
 * Checks what the system log writes to standard error: one line per message, with a time stamp,
 * the process name, a number in brackets and the text unchanged. A helper runs a piece of code
 * with standard error captured and returns the text, which the tests then search.
 */
#include "base/system_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "support/standard_error_capture.h"

namespace {

// Runs `body` with standard error sent to a temporary file and returns what it wrote.
template <typename Body>
std::string captureStandardError(Body body) {
    rz::test::StandardErrorCapture capture;
    body();
    return capture.text();
}

TEST(SystemLog, OneStampedLinePerMessageWithTheTextAsGiven) {
    const std::string text = captureStandardError([] {
        systemLog("loadFile: 1");
        systemLog("audioRecordOpen: Unable to open audio device.");
    });
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} rehearza\[\d+\] (.*)\n)");
    std::vector<std::string> messages;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        messages.push_back((*it)[1]);
    }
    ASSERT_EQ(messages.size(), 2u) << text;
    EXPECT_EQ(messages[0], "loadFile: 1");
    EXPECT_EQ(messages[1], "audioRecordOpen: Unable to open audio device.");
}

TEST(SystemLog, ProcessNameCanBeSet) {
    setSystemLogProcessName("rehearza-play");
    const std::string text = captureStandardError([] { systemLog("x"); });
    // The name outlasts the call that set it, so it is put back for the tests that run later.
    setSystemLogProcessName("rehearza");
    EXPECT_NE(text.find(" rehearza-play["), std::string::npos) << text;
}

}  // namespace
