/*
 * Draws closing prices with their signals above a panel of percentage returns, using cairo, and
 * writes the result as PNG, SVG or PDF. write_chart hands write_output_file a callback; in it
 * draw_to creates the surface for the path's format, and draw lays out the panels and paints them.
 * Positions go through Box, which maps bar indices and values to surface coordinates, and most
 * sizes follow from one font size. When each bar has room the signals are separate triangles,
 * otherwise a strip of counts, both decided from one slot count. Cairo paints in call order, so
 * later shapes cover earlier ones.
 */
#include "output/chart.h"

#include "input/dates.h"
#include "output/output_file.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A panel's rectangle in surface units, with y growing downward as in cairo.
struct Box {
    double left, top, width, height;
    double low, high;  // value range of the vertical axis
    double x_of(size_t k, size_t count) const
    {
        // The first bar sits on the left edge and the last on the right: with left 100, width 200
        // and 5 bars, bar 1 is at 150. A single bar goes to the middle, which also avoids dividing
        // by zero.
        return left + (count > 1 ? width * (double)k / (double)(count - 1) : width / 2.0);
    }
    // `high` maps to the top edge: with range 10 to 20, top 50 and height 100, the value 15 lands
    // at 100. The two ends must differ, which value_range sees to.
    double y_of(double value) const { return top + height * (high - value) / (high - low); }
};

// Round tick spacing that gives about `wanted` ticks over the range.
double tick_step(double range, int wanted)
{
    // A range of 37 with 5 ticks wanted gives raw 7.4 and magnitude 1; 1, 2, 2.5 and 5 are too
    // small, so the step is 10. The range must be positive for the logarithm.
    double raw = range / wanted;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (factor * magnitude >= raw)
            return factor * magnitude;
    // Reached only if rounding in log10 or pow leaves ten magnitudes just below raw.
    return 10.0 * magnitude;
}

// `values` must not be empty. write_chart refuses a chart without closes, and draw adds a zero to
// the equity values, so both calls meet this.
void value_range(const std::vector<double> &values, double *low, double *high)
{
    *low = *std::min_element(values.begin(), values.end());
    *high = *std::max_element(values.begin(), values.end());
    double margin = (*high - *low) * 0.05;
    // A flat series would give a range of zero height and a division by zero in y_of. Flat at 200
    // becomes 190 to 210, flat at 3 becomes 2 to 4.
    if (margin == 0.0)
        margin = std::max(1.0, std::fabs(*high) * 0.05);
    *low -= margin;
    *high += margin;
}

const unsigned buy_colour = 0x1A9641, sell_colour = 0xD7191C;
// The model's book, the majority's, buy and hold.
const unsigned equity_colours[] = {0x7B3294, 0xE08214, 0x808080};

// The bars over which each slot of a long chart counts its signals.
size_t bars_per_slot(size_t bars, size_t slots)
{
    // Rounds up so that the runs never outnumber the slots: 1000 bars in 300 slots give 4 bars a
    // run and 250 runs, where 3 would give 334. The result is at least 1 because signal_counts
    // steps by it, and a step of 0 would not end.
    return std::max<size_t>(1, (bars + slots - 1) / std::max<size_t>(1, slots));
}

void set_colour(cairo_t *cr, unsigned rgb)
{
    // Colours are 0xRRGGBB, while cairo wants components from 0 to 1.
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

void text_at(cairo_t *cr, const std::string &text, double x, double y, double align_x,
             double align_y)
{
    // Extents depend on the current font size, so callers set that first.
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // An alignment of 0 puts the left or top edge at the point, 1 the right or bottom edge, 0.5
    // the centre. Cairo places text by its baseline, hence the bearings: with height 10, y_bearing
    // -10, y 100 and align_y 0.5 the baseline is at 105 and the ink runs from 95 to 105.
    cairo_move_to(cr, x - extents.x_advance * align_x - extents.x_bearing * (1 - align_x),
                  y - extents.height * align_y - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

std::string number_text(double value, double step)
{
    char text[32];
    int decimals = step >= 1.0 ? 0 : (int)std::ceil(-std::log10(step));
    // Negative zero compares equal to 0.0 and is replaced, since printf would show it as "-0".
    std::snprintf(text, sizeof text, "%.*f", decimals, value == 0.0 ? 0.0 : value);
    return text;
}

// Frame, grid lines and value labels of one panel.
void draw_axes(cairo_t *cr, const Box &box, double font)
{
    set_colour(cr, 0xFFFFFF);
    cairo_rectangle(cr, box.left, box.top, box.width, box.height);
    cairo_fill(cr);
    // Aims at one label per three font sizes of height, so 300 units at font 10 ask for 10, and
    // never for fewer than 2.
    double step = tick_step(box.high - box.low, std::max(2, (int)(box.height / (font * 3))));
    cairo_set_font_size(cr, font);
    cairo_set_line_width(cr, 1.0);
    // Starts at the first multiple of the step inside the range: low 12.3 with step 5 starts at
    // 15.
    for (double value = std::ceil(box.low / step) * step; value <= box.high; value += step) {
        // A line one unit wide centred on a half coordinate fills one pixel row; on a whole
        // coordinate it would blur over two.
        double y = std::round(box.y_of(value)) + 0.5;
        set_colour(cr, 0xE4E4E4);
        cairo_move_to(cr, box.left, y);
        cairo_line_to(cr, box.left + box.width, y);
        cairo_stroke(cr);
        set_colour(cr, 0x333333);
        text_at(cr, number_text(value, step), box.left - font * 0.5, y, 1.0, 0.5);
    }
    // The frame comes after the grid so that grid lines do not cut through it.
    set_colour(cr, 0x777777);
    cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.width - 1, box.height - 1);
    cairo_stroke(cr);
}

void draw_dates(cairo_t *cr, const Box &box, const ChartData &data, double font)
{
    size_t count = data.stamp.size();
    // Labels with a time of day are longer and get 12 font sizes each instead of 8. At least two
    // ticks keep ticks - 1 from being zero below.
    int ticks = std::max(2, (int)(box.width / (font * (data.with_time ? 12 : 8))));
    set_colour(cr, 0x333333);
    cairo_set_font_size(cr, font);
    for (int t = 0; t < ticks; t++) {
        // Spreads the ticks evenly and hits both ends: 101 bars with 5 ticks give bars 0, 25, 50,
        // 75 and 100.
        size_t k = (size_t)std::lround((double)(count - 1) * t / (ticks - 1));
        double x = std::round(box.x_of(k, count)) + 0.5;
        cairo_move_to(cr, x, box.top + box.height);
        cairo_line_to(cr, x, box.top + box.height + font * 0.4);
        cairo_stroke(cr);
        // The outer labels are aligned inward so that they do not run past the panel's sides.
        double align = t == 0 ? 0.0 : t == ticks - 1 ? 1.0 : 0.5;
        text_at(cr, format_stamp(data.stamp[k], data.with_time), x,
                box.top + box.height + font * 0.6, align, 0.0);
    }
}

void triangle(cairo_t *cr, double x, double y, double size, bool up)
{
    // Up is negative because y grows downward: size 5 at y 100 pointing up has its tip at 95 and
    // its base at 103. Only the path is built; the caller sets the colour and fills.
    double tip = up ? -size : size;
    cairo_move_to(cr, x, y + tip);
    cairo_line_to(cr, x - size * 0.8, y - tip * 0.6);
    cairo_line_to(cr, x + size * 0.8, y - tip * 0.6);
    cairo_close_path(cr);
}

void draw_line(cairo_t *cr, const Box &box, const std::vector<double> &values, unsigned colour,
               double width)
{
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    for (size_t k = 0; k < values.size(); k++) {
        // Values are spread over the full width by their own number, so a series lines up with the
        // dates only if it has one value per bar.
        double x = box.x_of(k, values.size()), y = box.y_of(values[k]);
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
}

struct LegendEntry {
    // Borrowed, so the string must outlive the draw_legend call.
    const char *text;
    unsigned colour;
    int mark;  // 0 line, 1 up triangle, 2 down triangle, 3 the strip's two bars
};

// One row of entries above the panel's top right corner, outside the data.
void draw_legend(cairo_t *cr, const Box &box, const std::vector<LegendEntry> &entries, double font)
{
    cairo_set_font_size(cr, font);
    const double mark_width = font * 2.2, gap = font * 1.2;
    double width = 0.0;
    for (const LegendEntry &entry : entries) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, entry.text, &extents);
        width += mark_width + extents.x_advance + gap;
    }
    // The row is measured first to align it right. The gap counted after the last entry is given
    // back, so its text ends at the panel's edge.
    double x = box.left + box.width - width + gap, y = box.top - font * 0.8;
    for (const LegendEntry &entry : entries) {
        set_colour(cr, entry.colour);
        if (entry.mark == 0) {
            cairo_set_line_width(cr, 2.0);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + font * 1.6, y);
            cairo_stroke(cr);
        } else if (entry.mark == 3) {
            cairo_rectangle(cr, x + font * 0.5, y - font * 0.5, font * 0.6, font * 0.5);
            cairo_fill(cr);
            // This mark shows both colours: the bar above the line has the entry's own, the one
            // below is always the sell colour.
            set_colour(cr, sell_colour);
            cairo_rectangle(cr, x + font * 0.5, y, font * 0.6, font * 0.4);
            cairo_fill(cr);
        } else {
            triangle(cr, x + font * 0.8, y, font * 0.45, entry.mark == 1);
            cairo_fill(cr);
        }
        set_colour(cr, 0x222222);
        text_at(cr, entry.text, x + mark_width, y, 0.0, 0.5);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, entry.text, &extents);
        x += mark_width + extents.x_advance + gap;
    }
}

void draw_marks(cairo_t *cr, const Box &prices, const ChartData &data, double mark)
{
    // Signal indices are used on data.close, so `signal` must not be longer than it.
    const size_t count = data.close.size();
    for (const SignalMark &m : signal_marks(data.signal)) {
        double x = prices.x_of(m.at, count), y = prices.y_of(data.close[m.at]);
        set_colour(cr, m.buy ? buy_colour : sell_colour);
        // Buys sit below the price pointing up, sells above it pointing down. With mark 5 the
        // centre is 9 units away and the tip 4, which leaves the line visible.
        triangle(cr, x, m.buy ? y + mark * 1.8 : y - mark * 1.8, mark, m.buy);
        cairo_fill(cr);
    }
}

// Per run of bars, its buys as a bar up from the middle line and its sells
// as one down, each as a share of the run's bars.
void draw_counts(cairo_t *cr, const Box &strip, const ChartData &data, size_t slots, double font)
{
    set_colour(cr, 0xFFFFFF);
    cairo_rectangle(cr, strip.left, strip.top, strip.width, strip.height);
    cairo_fill(cr);
    const size_t count = data.close.size();
    // One unit less than half the height keeps a full bar inside the strip.
    const double middle = strip.top + strip.height / 2.0, half = strip.height / 2.0 - 1.0;
    for (const SignalCount &c : signal_counts(data.signal, slots)) {
        // `last` is inclusive. Dividing by the run's real length keeps a short final run
        // comparable: 1 buy in 4 bars fills a quarter of the half, as 2 in 8 would.
        const double bars = (double)(c.last - c.first + 1);
        const double left = strip.x_of(c.first, count), right = strip.x_of(c.last, count);
        // A run of one bar starts and ends at the same x, so it is given a width of 1 to stay
        // visible.
        const double width = std::max(1.0, right - left);
        set_colour(cr, buy_colour);
        cairo_rectangle(cr, left, middle - half * c.buys / bars, width, half * c.buys / bars);
        cairo_fill(cr);
        set_colour(cr, sell_colour);
        cairo_rectangle(cr, left, middle, width, half * c.sells / bars);
        cairo_fill(cr);
    }
    // Drawn after the bars, which would otherwise cover the middle line.
    set_colour(cr, 0x999999);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, strip.left, std::round(middle) + 0.5);
    cairo_line_to(cr, strip.left + strip.width, std::round(middle) + 0.5);
    cairo_stroke(cr);
    set_colour(cr, 0x777777);
    cairo_rectangle(cr, strip.left + 0.5, strip.top + 0.5, strip.width - 1, strip.height - 1);
    cairo_stroke(cr);
    set_colour(cr, 0x333333);
    cairo_set_font_size(cr, font * 0.85);
    text_at(cr, "buys", strip.left - font * 0.5, strip.top + strip.height * 0.25, 1.0, 0.5);
    text_at(cr, "sells", strip.left - font * 0.5, strip.top + strip.height * 0.75, 1.0, 0.5);
}

void draw(cairo_t *cr, const ChartData &data, int width, int height)
{
    // An 800 by 600 chart gets 600 / 50 = 12; the limits keep text legible on small charts and
    // modest on large ones.
    double font = std::clamp(std::min(width, height) / 50.0, 8.0, 16.0);
    set_colour(cr, 0xF7F7F7);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    double left = font * 6.0, right = font * 1.5, top = font * 3.6, gap = font * 3.2;
    // The lower limits keep the panels' sizes positive when the margins use up a very small chart.
    double plot_width = std::max(10.0, width - left - right);
    double plot_height = std::max(20.0, height - top - gap - font * 3.0);
    const size_t count = data.close.size();
    const double mark = std::clamp(font * 0.4, 3.0, 6.0);
    // Room for a mark every two and a half mark widths.
    const size_t slots = (size_t)std::max(1.0, plot_width / (mark * 2.5));
    // At 1200 by 800 the font is 16, the plot 1080 wide and the mark 6, so there are 1080 / 15 =
    // 72 slots; the 73rd bar switches to the strip.
    const bool marks = marks_fit(count, slots);
    // The strip and its gap are taken from the price panel's share, so the equity panel stays in
    // the same place either way.
    const double strip_height = marks ? 0.0 : plot_height * 0.1;
    const double strip_gap = marks ? 0.0 : font * 0.6;
    // 0 and 1 only fill the value range until value_range sets it. The strip keeps them, as only
    // its x_of is used.
    Box prices{left, top, plot_width, plot_height * 0.64 - strip_height - strip_gap, 0, 1};
    Box strip{left, top + prices.height + strip_gap, plot_width, strip_height, 0, 1};
    Box equity{left, top + plot_height * 0.64 + gap, plot_width, plot_height * 0.36, 0, 1};
    value_range(data.close, &prices.low, &prices.high);
    // All equity lines share one scale. The added zero keeps the zero line inside the panel and
    // the list non-empty when there are no lines.
    std::vector<double> all;
    for (const EquityLine &line : data.equity)
        all.insert(all.end(), line.percent.begin(), line.percent.end());
    all.push_back(0.0);
    value_range(all, &equity.low, &equity.high);

    // The title, smaller where it would not fit the width.
    set_colour(cr, 0x111111);
    cairo_set_font_size(cr, font * 1.25);
    cairo_text_extents_t title;
    cairo_text_extents(cr, data.title.c_str(), &title);
    // Text width grows about in proportion to font size, so scaling by the ratio of the widths
    // makes the title fit.
    if (title.x_advance > width - font)
        cairo_set_font_size(cr, font * 1.25 * (width - font) / title.x_advance);
    text_at(cr, data.title, width / 2.0, font * 0.9, 0.5, 0.0);

    // Axes go first because draw_axes fills the panel white and would wipe out lines drawn before
    // it.
    draw_axes(cr, prices, font);
    draw_axes(cr, equity, font);
    draw_dates(cr, equity, data, font);
    set_colour(cr, 0x333333);
    cairo_set_font_size(cr, font);
    text_at(cr, "price", font * 0.5, top - font * 1.4, 0.0, 0.0);
    text_at(cr, "return, % of the capital", font * 0.5, equity.top - font * 1.4, 0.0, 0.0);

    draw_line(cr, prices, data.close, 0x3060A0, 1.4);
    if (marks)
        draw_marks(cr, prices, data, mark);
    else
        draw_counts(cr, strip, data, slots, font);
    // The zero line of the equity panel.
    set_colour(cr, 0x999999);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, equity.left, std::round(equity.y_of(0.0)) + 0.5);
    cairo_line_to(cr, equity.left + equity.width, std::round(equity.y_of(0.0)) + 0.5);
    cairo_stroke(cr);
    // The model's book last, on top.
    std::vector<LegendEntry> legend;
    // Testing before the decrement lets an unsigned k count down through 0: three lines are drawn
    // as 2, 1, 0. The remainder by 3 reuses colours from a fourth line on.
    for (size_t k = data.equity.size(); k-- > 0;)
        draw_line(cr, equity, data.equity[k].percent, equity_colours[k % 3], k == 0 ? 1.8 : 1.2);
    for (size_t k = 0; k < data.equity.size(); k++)
        legend.push_back({data.equity[k].name.c_str(), equity_colours[k % 3], 0});

    if (marks)
        draw_legend(cr, prices,
                    {{"close", 0x3060A0, 0}, {"buy signal", buy_colour, 1},
                     {"sell signal", sell_colour, 2}},
                    font);
    else {
        char counts[96];
        // Uses the same count and slots as the strip, so the number shown is its run length; only
        // the last run can be shorter.
        std::snprintf(counts, sizeof counts, "signals per %zu bars: buys up, sells down",
                      bars_per_slot(count, slots));
        draw_legend(cr, prices, {{"close", 0x3060A0, 0}, {counts, buy_colour, 3}}, font);
    }
    draw_legend(cr, equity, legend, font);
}

cairo_status_t write_to_file(void *closure, const unsigned char *data, unsigned int length)
{
    // A short write becomes a cairo error, which draw_to then finds in the status it returns.
    return std::fwrite(data, 1, length, (FILE *)closure) == length ? CAIRO_STATUS_SUCCESS
                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

enum class ChartFormat { NONE, PNG, SVG, PDF };

ChartFormat format_of(const std::string &path)
{
    if (path == "-")
        return ChartFormat::PNG;
    // Shorter paths give an empty extension and so NONE, without substr being asked for a position
    // before the start.
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char &c : extension)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return extension == ".png"   ? ChartFormat::PNG
           : extension == ".svg" ? ChartFormat::SVG
           : extension == ".pdf" ? ChartFormat::PDF
                                 : ChartFormat::NONE;
}

// Draws the chart onto a surface of `format` and writes it to `file`.
cairo_status_t draw_to(FILE *file, ChartFormat format, const ChartData &data, int width,
                       int height)
{
    // SVG and PDF send their output through write_to_file as cairo produces it. A PNG is drawn in
    // memory and encoded after drawing has succeeded.
    cairo_surface_t *surface =
        format == ChartFormat::SVG
            ? cairo_svg_surface_create_for_stream(write_to_file, file, width, height)
        : format == ChartFormat::PDF
            ? cairo_pdf_surface_create_for_stream(write_to_file, file, width, height)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t *cr = cairo_create(surface);
    draw(cr, data, width, height);
    // Cairo errors stick to the context and later calls on it do nothing, so one check after draw
    // covers every call in it.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS && format == ChartFormat::PNG)
        status = cairo_surface_write_to_png_stream(surface, write_to_file, file);
    // Finishing makes SVG and PDF surfaces write what is left, so it has to happen while the file
    // is open and before the surface's status is read.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status;
}

}  // namespace

// To be asked before write_chart, which does not repeat the check.
std::string chart_path_problem(const std::string &path)
{
    return format_of(path) == ChartFormat::NONE
               ? "a chart is a .png, .svg or .pdf file (or - for a PNG on standard output)"
               : "";
}

std::string write_chart(const ChartData &data, int width, int height, const std::string &path)
{
    if (data.close.empty())
        return "no bars to draw";
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    std::string failure = write_output_file(path, [&](FILE *file) {
        status = draw_to(file, format_of(path), data, width, height);
        return status == CAIRO_STATUS_SUCCESS;
    });
    // The cairo status, set inside the callback, comes first because it says more closely what
    // went wrong; otherwise the file writer's own result is returned.
    return status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : failure;
}

bool marks_fit(size_t bars, size_t slots)
{
    // True exactly when there is room for one bar per slot, the case in which bars_per_slot gives
    // 1 for a non-empty chart.
    return bars <= slots;
}

std::vector<SignalMark> signal_marks(const std::vector<double> &signal)
{
    std::vector<SignalMark> marks;
    // Only exactly 1.0 and -1.0 are signals; 0, NaN or any other value leaves no mark, and
    // signal_counts uses the same test.
    for (size_t k = 0; k < signal.size(); k++)
        if (signal[k] == 1.0 || signal[k] == -1.0)
            marks.push_back({k, signal[k] == 1.0});
    return marks;
}

std::vector<SignalCount> signal_counts(const std::vector<double> &signal, size_t slots)
{
    const size_t count = signal.size();
    const size_t run = bars_per_slot(count, slots);
    std::vector<SignalCount> counts;
    for (size_t first = 0; first < count; first += run) {
        // Ten bars in 4 slots make runs of 3: 0 to 2, 3 to 5, 6 to 8, and 9 alone. The minimum
        // cuts the last run at the end of the data.
        SignalCount c{first, std::min(count, first + run) - 1, 0, 0};
        for (size_t k = c.first; k <= c.last; k++) {
            c.buys += signal[k] == 1.0;
            c.sells += signal[k] == -1.0;
        }
        counts.push_back(c);
    }
    return counts;
}
