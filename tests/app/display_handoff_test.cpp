// The commands of the game's logic start without the window, GL and audio libraries; the ones
// that draw find them in rungs-display, with their own words and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/RunRungs.h"

namespace {

std::string Needed(const std::string& binary) {
    std::string out;
    if (std::FILE* p = ::popen(("ldd '" + binary + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

TEST(DisplayHandOff, TheLogicFrontEndLoadsNoWindowGlOrAudioLibrary) {
    const std::string front = RUNGS_BINARY;
    const std::string display = front.substr(0, front.rfind('/') + 1) + "rungs-display";
    const std::string logic = Needed(front), drawing = Needed(display);
    ASSERT_NE(logic.find("libc.so"), std::string::npos) << logic;
    for (const char* library : {"libSDL2", "libopenal", "libepoxy", "libGL", "libX11"})
        EXPECT_EQ(logic.find(library), std::string::npos) << library << " in\n" << logic;
    for (const char* library : {"libSDL2", "libopenal", "libepoxy"})
        EXPECT_NE(drawing.find(library), std::string::npos) << library << " missing from\n" << drawing;
}

TEST(DisplayHandOff, DrawingCommandsKeepTheirWordsAndExitStatus) {
    // A bad size is refused by the drawing front end itself, in the command's own words.
    const auto bad = testing_support::RunRungs("shot --level 0 --at 0 --size 8x8 --out unused.png", 60);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("rungs shot: --size wants WxH"), std::string::npos) << bad.err;
    const auto list = testing_support::RunRungs("bench --list", 60);
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("render"), std::string::npos) << list.out;
}

}  // namespace
