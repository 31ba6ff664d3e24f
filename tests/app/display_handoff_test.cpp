// The commands of the game's logic start without the window, GL and audio libraries; the ones
// that draw find them in rungs-display (GL alone in rungs-shot), with their own words and exit
// status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

TEST(DisplayHandOff, EachFrontEndLoadsOnlyTheLibrariesItsCommandsNeed) {
    const std::string front = RUNGS_BINARY;
    const std::string folder = front.substr(0, front.rfind('/') + 1);
    struct FrontEnd {
        std::string binary;
        std::vector<const char*> loads, loadsNot;
    };
    const FrontEnd frontEnds[] = {
        // The logic's commands: no window, GL or audio at all.
        {front, {"libc.so"}, {"libSDL2", "libopenal", "libepoxy", "libGL", "libX11"}},
        // A shot: GL alone, so the GL driver's symbols are looked up through few libraries.
        {folder + "rungs-shot", {"libepoxy"}, {"libSDL2", "libopenal", "libX11", "libwayland", "libpulse"}},
        // The window: all of them.
        {folder + "rungs-display", {"libSDL2", "libopenal", "libepoxy"}, {}},
    };
    for (const FrontEnd& f : frontEnds) {
        const std::string needed = Needed(f.binary);
        for (const char* library : f.loads)
            EXPECT_NE(needed.find(library), std::string::npos) << library << " missing from " << f.binary << "\n" << needed;
        for (const char* library : f.loadsNot)
            EXPECT_EQ(needed.find(library), std::string::npos) << library << " in " << f.binary << "\n" << needed;
    }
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
