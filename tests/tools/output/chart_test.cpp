// The chart: PNG, SVG or PDF by the extension asked for, and signal marks
// that stay off the price line however many bars there are.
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

TEST(Chart, MarksStayOffThePriceLine)
{
    // 200,000 bars of a random walk, a buy or a sell on most of them.
    std::mt19937 random(7);
    std::vector<double> close(200000), signal(close.size());
    double price = 1000.0;
    for (size_t k = 0; k < close.size(); k++) {
        price += std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        close[k] = price;
        signal[k] = (double)((int)(random() % 3) - 1);
    }
    std::vector<SignalMark> marks = signal_marks(close, signal, 100);
    ASSERT_LE(marks.size(), 200u);
    ASSERT_GE(marks.size(), 190u);
    for (const SignalMark &mark : marks) {
        ASSERT_TRUE(mark.first <= mark.at && mark.at <= mark.last);
        auto begin = close.begin() + (std::ptrdiff_t)mark.first;
        auto end = close.begin() + (std::ptrdiff_t)mark.last + 1;
        EXPECT_EQ(mark.price,
                  mark.buy ? *std::min_element(begin, end) : *std::max_element(begin, end));
    }

    // A short chart: each signal its own mark, at its close.
    marks = signal_marks({10, 11, 12, 13}, {1, 0, -1, 1}, 100);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1].at, 2u);
    EXPECT_FALSE(marks[1].buy);
    EXPECT_EQ(marks[1].price, 12.0);
}

}  // namespace
