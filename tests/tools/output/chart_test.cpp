// The chart: PNG, SVG or PDF by the extension asked for, and signals drawn
// where they were given, however many bars there are.
#include "output/chart.h"
#include "test_support.h"
#include "tool_runner.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

const std::string evaluation = " --history 40 --step 7 --horizon 5 --stop 100 --target 100";

TEST(Chart, IsAPngOfTheAskedSize)
{
    ScratchDir dir;
    ToolRun run = run_tool("evaluate " + quoted(fixture("bars.csv")) + evaluation +
                               " --width 640 --height 360 --chart " +
                               quoted(dir.file("chart.png")),
                           dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("chart: " + dir.file("chart.png")), std::string::npos) << run.out;
    cairo_surface_t *png = cairo_image_surface_create_from_png(dir.file("chart.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(cairo_image_surface_get_height(png), 360);
    cairo_surface_destroy(png);
    // Only the chart is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(Chart, FormatFollowsTheExtension)
{
    const std::pair<const char *, const char *> formats[] = {
        {"deep/folder/c.svg", "<?xml"},
        {"c.PDF", "%PDF-"},
        {"c.png", "\x89PNG"},
    };
    for (const auto &[name, start] : formats) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        ToolRun run = run_tool("evaluate " + quoted(fixture("bars.csv")) + evaluation +
                                   " --chart " + quoted(dir.file(name)),
                               dir.path);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_file(dir.file(name)).rfind(start, 0), 0u);
    }
    ScratchDir dir;
    ToolRun jpeg = run_tool("evaluate " + quoted(fixture("bars.csv")) + evaluation +
                                " --chart " + quoted(dir.file("c.jpg")),
                            dir.path);
    EXPECT_EQ(jpeg.status, 2);
    EXPECT_EQ(jpeg.err, "--chart " + dir.file("c.jpg") +
                            ": a chart is a .png, .svg or .pdf file (or - for a PNG on standard "
                            "output)\n");
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// The signals stand where they were given: each at its own bar while there
// is room for a mark per bar, else counted per run of bars, every signal
// in one run.  Never at a run's highest or lowest close.
TEST(Chart, SignalsStandWhereTheyWereGiven)
{
    EXPECT_TRUE(marks_fit(100, 100));
    EXPECT_FALSE(marks_fit(101, 100));
    const std::vector<SignalMark> marks = signal_marks({1, 0, -1, 1, -2});
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].at, 0u);
    EXPECT_TRUE(marks[0].buy);
    EXPECT_EQ(marks[1].at, 2u);
    EXPECT_FALSE(marks[1].buy);
    EXPECT_EQ(marks[2].at, 3u);

    // 200,000 bars, a buy or a sell on most of them, in 100 runs.
    std::mt19937 random(7);
    std::vector<double> signal(200000);
    int buys = 0, sells = 0;
    for (double &s : signal) {
        s = (double)((int)(random() % 3) - 1);
        buys += s == 1;
        sells += s == -1;
    }
    const std::vector<SignalCount> counts = signal_counts(signal, 100);
    ASSERT_EQ(counts.size(), 100u);
    size_t next = 0;
    for (const SignalCount &c : counts) {
        EXPECT_EQ(c.first, next);
        next = c.last + 1;
        buys -= c.buys;
        sells -= c.sells;
    }
    EXPECT_EQ(next, signal.size());
    EXPECT_EQ(buys, 0);
    EXPECT_EQ(sells, 0);
}

}  // namespace
