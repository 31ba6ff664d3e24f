// Opening the sound device prints nothing of the audio libraries' own: with no sound card the
// terminal shows our one line, and a developer run finds theirs in the debug log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/backends/OpenALAudio.h"

TEST(SoundDevice, OnlyOurOwnLineReachesTheTerminal) {
    const bool editor = engine::Application::isEditor();
    engine::Application::isEditor(false);
    testing::internal::CaptureStderr();
    auto backend = engine::backends::OpenALAudio::OpenDevice();
    const std::string err = testing::internal::GetCapturedStderr();
    // The flag is global, so it is put back before the first assertion that could leave the test
    // early.
    engine::Application::isEditor(editor);
    ASSERT_NE(backend, nullptr);
    std::istringstream lines(err);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.rfind("audio: ", 0), 0u) << "a line not of ours: " << line;
    // One line is the most allowed, and none is fine too. Each must begin with the prefix, which
    // the search anchored at position 0 tests.
    EXPECT_LE(count, 1) << err;
}

TEST(SoundDevice, WhatALibraryPrintsGoesToTheDebugLogInstead) {
    std::vector<std::string> debug;
    const int sink = engine::AddLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Debug) debug.emplace_back(m);
    });
    const bool editor = engine::Application::isEditor();
    engine::Application::isEditor(true);
    engine::SetLogQuiet(true);
    {
        // The redirection lasts as long as this object, so the inner scope ends it before the
        // collected lines are compared.
        engine::StderrToDebugLog quiet("lib: ");
        // One write holding two lines must arrive as two log entries, each with the prefix.
        std::fprintf(stderr, "ALSA lib pcm.c: cannot find card '0'\nsecond line\n");
    }
    engine::SetLogQuiet(false);
    engine::Application::isEditor(editor);
    engine::RemoveLogSink(sink);
    EXPECT_EQ(debug, (std::vector<std::string>{"lib: ALSA lib pcm.c: cannot find card '0'", "lib: second line"}));
}

TEST(DebugLog, TheTerminalGetsTheTextWithoutItsMarkup) {
    // The final "<b" has no closing bracket, so it is text and stays.
    EXPECT_EQ(engine::StripMarkup("<color=red>#</color><color=white> rungs_Game started</color> <b>now</b> a<b"),
              "# rungs_Game started now a<b");
    // Brackets alone do not make a tag: unknown names and plain comparisons pass through
    // unchanged.
    EXPECT_EQ(engine::StripMarkup("3 < 4 > 2 <notatag>"), "3 < 4 > 2 <notatag>");
}
