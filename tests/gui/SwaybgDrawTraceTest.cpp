// Reading a swaybg's Wayland trace: when every surface it made has a committed picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/SwaybgDrawTrace.h"

using murivo::SwaybgDrawTrace;

namespace {

// As swaybg 1.2 writes it with WAYLAND_DEBUG=client for two outputs: each surface is first
// committed bare (to get its size), then with a buffer.
const char* const kTwoOutputs[] = {
    "[3541111.892] wl_output@8.done()\n",
    "[3541111.958]  -> zwlr_layer_shell_v1@6.get_layer_surface(new id zwlr_layer_surface_v1@11, "
    "wl_surface@3, wl_output@8, 0, \"wallpaper\")\n",
    "[3541111.968]  -> wl_surface@3.commit()\n",
    "[3541111.996]  -> zwlr_layer_shell_v1@6.get_layer_surface(new id zwlr_layer_surface_v1@14, "
    "wl_surface@12, wl_output@9, 0, \"wallpaper\")\n",
    "[3541112.004]  -> wl_surface@12.commit()\n",
    "[3541152.224]  -> wl_surface@12.attach(wl_buffer@10, 0, 0)\n",
    "[3541152.231]  -> wl_surface@12.commit()\n",
    "[3541167.134]  -> wl_surface@3.attach(wl_buffer@16, 0, 0)\n",
    "[3541167.142]  -> wl_surface@3.commit()\n",
};

TEST(SwaybgDrawTraceTest, DrawnOnlyOnceEverySurfaceHasACommittedPicture) {
    SwaybgDrawTrace trace;
    EXPECT_FALSE(trace.AllDrawn()) << "no surface yet";
    const size_t lines = std::size(kTwoOutputs);
    for (size_t i = 0; i < lines; ++i) {
        trace.Feed(kTwoOutputs[i]);
        // A bare commit, or one surface of two, is not a drawn background.
        EXPECT_EQ(trace.AllDrawn(), i + 1 == lines) << "after line " << i;
    }
}

TEST(SwaybgDrawTraceTest, LinesCutAnywhereAndMessagesKeptApart) {
    std::string all = "2026-12-31 18:01:08 - [main.c:293] Found config * for output HEADLESS-1\n";
    for (const char* line : kTwoOutputs)
        all += line;
    for (const size_t piece : {1u, 7u, 100u}) {
        SCOPED_TRACE(piece);
        SwaybgDrawTrace trace;
        for (size_t at = 0; at < all.size(); at += piece)
            trace.Feed(all.substr(at, piece));
        EXPECT_TRUE(trace.AllDrawn());
        EXPECT_EQ(trace.Messages(),
                  "2026-12-31 18:01:08 - [main.c:293] Found config * for output HEADLESS-1\n");
    }
}

TEST(SwaybgDrawTraceTest, TimesOfFewerDigitsArePadded) {
    SwaybgDrawTrace trace;
    trace.Feed("[ 542166.072]  -> zwlr_layer_shell_v1@6.get_layer_surface(new id "
               "zwlr_layer_surface_v1@14, wl_surface@12, wl_output@9, 0, \"wallpaper\")\n"
               "[ 542189.577]  -> wl_surface@12.attach(wl_buffer@10, 0, 0)\n"
               "[ 542189.601]  -> wl_surface@12.commit()\n");
    EXPECT_TRUE(trace.AllDrawn());
    EXPECT_EQ(trace.Messages(), "");
}

TEST(SwaybgDrawTraceTest, ANilBufferOrAnotherSurfaceDrawsNothing) {
    SwaybgDrawTrace trace;
    trace.Feed(kTwoOutputs[1]);
    trace.Feed("[1.0]  -> wl_surface@30.attach(wl_buffer@10, 0, 0)\n"
               "[1.1]  -> wl_surface@30.commit()\n"
               "[1.2]  -> wl_surface@3.attach(nil, 0, 0)\n"
               "[1.3]  -> wl_surface@3.commit()\n"
               "[1.4] wl_surface@3.commit()\n"); // an event, not our request
    EXPECT_FALSE(trace.AllDrawn());
    trace.Feed(
        "[1.5]  -> wl_surface@3.attach(wl_buffer@11, 0, 0)\n[1.6]  -> wl_surface@3.commit()\n");
    EXPECT_TRUE(trace.AllDrawn());
}

} // namespace
