// WM_PROGRESS_BAR: construction, the texts, the layout and drawing of the horizontal and vertical
// bar in skin or drawn looks, the panning texture and the draw-at-once mode for blocking work.
#include "wm_progress_bar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "debug_stream.h"
#include "folder.h"
#include "image_cache.h"
#include "input.h"
#include "os_services.h"
#include "velk_error.h"
#include "window.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// Room for one percentage text with its terminator. set_pos keeps the position within 0 to
// max_steps, so the longest text is "100%", five bytes; get_percent_texts also hands this size to
// snprintf, which cuts a text instead of overrunning the buffer.
const INT_S32 PERCENT_TEXT_SZ = 32;

// ---- Static helpers ----------------------------------------------------------------------------

char* copy_text(const char* text)
{
    // The text must not be null, since strlen reads it at once; the callers test for null first.
    // The copy comes from new[], so its owner has to release it with delete[], as the bar does for
    // label and custom_bar_string.
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr)
        display_error(ERROR_PROGRESS_BAR_TITLE_MEMORY);
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Natural width (or height) of a skin box: the sum of its three slices along the bar.
int natural_length(const IMAGE_BOX& box, bool vertical)
{
    // A null slice adds nothing, so a box without slices measures 0. Slices of 6, 10 and 6 pixels
    // give 22, the shortest fill that draw_horizontal_fill will use for such a full box.
    int total = 0;
    if (vertical)
    {
        for (const IMAGE* slice : {box.top_mid, box.mid_mid, box.bottom_mid})
            if (slice)
                total += slice->height;
    }
    else
        for (const IMAGE* slice : {box.mid_left, box.mid_mid, box.mid_right})
            if (slice)
                total += slice->width;
    return total;
}

} // namespace

// ---- Types -------------------------------------------------------------------------------------

// What the drawing steps share: the bar's rectangle and its inside, the texts, and where they
// are drawn.
struct WM_PROGRESS_BAR::BAR_STATE
{
    // A state lives for a single draw_object call and is filled in stages: draw_frame places the
    // bar, measure_fill sets the inside and the texts, the fill step moves the text areas, and
    // draw_bar_texts reads the result. Later stages use what earlier ones left, so the order is
    // fixed.
    bool graphical = false;
    int bx = 0, by = 0, bw = 0, bh = 0;     // the bar (width and height one short)
    int sh = 0;                             // the drawn bar's shading size
    int ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0; // inside the shading
    char main_text[PERCENT_TEXT_SZ] = {}, alt_text[PERCENT_TEXT_SZ] = {};
    // The position and maximum to draw with; they differ from pos and max_steps when the bar has
    // no steps.
    INT_S32 shown_pos = 0, shown_max = 0;
    bool full = false;
    // Zero draws the parts flat; any other value is passed on to draw_shading.
    INT_U16 part_shading = 0;
    // Points either at the widget's custom_bar_string or at main_text in this same struct, so a
    // copied BAR_STATE could still point into the one it was copied from.
    const char* bar_text = "";
    int text_w = 0;
    int tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;   // the main text's area
    // A right edge below the left one marks an empty area, which draw_bar_texts skips.
    int ax1 = 0, ay1 = 0, ax2 = -1, ay2 = -1; // the remaining percentage's area
};

// ---- Public operations -------------------------------------------------------------------------

WM_PROGRESS_BAR::WM_PROGRESS_BAR(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                 const char* label_text, INT_S32 maximum, WM_STYLE_SET& style)
    : WM_SCREEN_OBJECT(style.visible)
{
    // The style's flag words are turned into the bar's own pbf bits before setup runs, because
    // setup already needs pbf_vertical to decide whether to keep the label.
    shading_type = style.shading_type;
    INT_U8 bar_flags = 0;
    // The two bits have opposite senses: the style bit asks for a border, the bar's bit suppresses
    // it.
    if (!(style.ssf & ssf_draw_border))
        bar_flags |= pbf_no_border;
    if (style.ssf & ssf_dont_resize_image)
        bar_flags |= pbf_dont_resize_image;
    if (style.ssef & ssef_pb_only_draw_bar)
        bar_flags |= pbf_only_draw_bar;
    if (style.ssef & ssef_pb_vertical)
        bar_flags |= pbf_vertical;
    if (style.ssef & ssef_pb_no_shading)
        bar_flags |= pbf_no_shading;
    if (style.ssef & ssef_pb_position_text_on_bar)
        bar_flags |= pbf_position_text_on_bar;
    if (style.ssef & ssef_pb_draw_alt_percentage)
        bar_flags |= pbf_draw_alt_percentage;
    // The steps after this call depend on it: setup sets bar_text_colour to the plain text colour
    // and gives the image boxes their cache, so the highlight text colour and the images have to
    // follow it.
    setup(px, py, w, h, label_text, maximum, style.bg_colour, style.fg_colour,
          style.highlight_colour, bar_flags, style.font_id, style.font_x_sz, style.font_y_sz,
          style.border_left_gap, style.border_right_gap, style.border_top_gap,
          style.border_bottom_gap);
    bar_text_colour = style.highlight_text_colour;
    if (style.image_filename && style.image_filename[0])
        set_images(style.image_path, style.image_filename, &style);
    // An invisible colour in the style leaves the shading base colour the object already has.
    if (style.shading_base_colour.is_visible())
        shading_base_colour = style.shading_base_colour;
}

// Takes colours and pbf bits directly instead of a style. The three -1 arguments make setup use
// the surface's current font and sizes, and a gap of -1 likewise asks for a computed one. No
// images are loaded here; set_images can add a skin later.
WM_PROGRESS_BAR::WM_PROGRESS_BAR(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                 const char* label_text, INT_S32 maximum, COLOUR background,
                                 COLOUR text, COLOUR bar, INT_U8 bar_flags, INT_U8 is_visible,
                                 INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom)
    : WM_SCREEN_OBJECT(is_visible)
{
    setup(px, py, w, h, label_text, maximum, background, text, bar, bar_flags, -1, -1, -1, left,
          right, top, bottom);
}

WM_PROGRESS_BAR::~WM_PROGRESS_BAR()
{
    delete[] label;
    delete[] custom_bar_string;
    clear_images();
    // clear_images covers the background, empty and full boxes but not this one, so it is released
    // separately.
    alt_box.clear_images();
}

// Shared by both constructors. It resolves the -1 defaults, stores the settings, fits the
// rectangle into its window and last calls creation_callback. The callback therefore sees the
// final rectangle, but for a styled bar it runs before the highlight text colour and the images
// are applied.
void WM_PROGRESS_BAR::setup(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* label_text,
                            INT_S32 maximum, COLOUR background, COLOUR text, COLOUR bar,
                            INT_U8 bar_flags, INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size,
                            INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom)
{
    // set_images loads through these boxes, so their cache pointer has to be in place before it is
    // called.
    for (IMAGE_BOX* box : {&bg_box, &empty_box, &full_box, &alt_box})
        box->cache = &wm_image_cache();
    // -1 takes the font the surface has at this moment; the values are copied, so a later change
    // of the surface's font does not alter the bar.
    font_id = (font == -1) ? surface->font_id : font;
    font_x_sz = (font_x_size == -1) ? surface->font_x_sz : font_x_size;
    font_y_sz = (font_y_size == -1) ? surface->font_y_sz : font_y_size;
    const INT_S16 half_x = (INT_S16)(font_x_sz / 2);
    // Centres one line of text: a height of 30 with a 16 pixel font leaves 7 above and below. A
    // height of 10 with the same font would give -3 and push the bar outside its widget, so the
    // gap becomes 0.
    int vertical_gap = (h - font_y_sz) / 2;
    if (h - font_y_sz < -1)
        vertical_gap = 0;
    left_gap = (left == -1) ? half_x : left;
    right_gap = (right == -1) ? half_x : right;
    top_gap = (top == -1) ? (INT_S16)vertical_gap : top;
    bottom_gap = (bottom == -1) ? (INT_S16)vertical_gap : bottom;
    pos = 0;
    // A negative maximum counts as 0, which the texts and the drawing treat as a finished bar.
    max_steps = maximum < 0 ? 0 : maximum;
    bg_colour = background;
    text_colour = text;
    bar_colour = bar;
    bar_text_colour = text;
    alt_text_colour = text;
    // While this colour is invisible fill_part draws nothing for the unfilled part, and the empty
    // bar from draw_frame stays visible there.
    alt_colour = COLOUR_INVISIBLE;
    custom_bar_string = nullptr;
    flags = bar_flags;
    // Starting both timers at the present keeps the first pan from covering all the time since the
    // clock began. With both rates at 0 there is no panning until one is set.
    last_x_step = last_y_step = get_ms_count();
    x_rate = y_rate = 0;
    update_rate = 300;
    bar_shading_type = SCROBJ_SHADING_DOUBLE;

    // The rectangle often comes from data: one that leaves its window is pulled back in and
    // reported instead of ending the program.
    int nx = px, ny = py, nw = w, nh = h;
    const INT_S16 window = get_window_id_from_pos(px < 0 ? 0 : px, py < 0 ? 0 : py);
    const int window_width = get_window_width(window), window_height = get_window_height(window);
    // A window size of 0 switches off the test for that direction. The ends are compared as
    // exclusive, so a bar at 540 with width 100 just fits a window that runs from 0 to 640.
    if (nx < 0 || ny < 0 || nw < 1 || nh < 1 ||
        (window_width > 0 && nx + nw > get_window_x(window) + window_width) ||
        (window_height > 0 && ny + nh > get_window_y(window) + window_height))
    {
        modules_debug_stream.printf("Progress bar %d,%d %dx%d does not fit its window; clamped\n",
                                    px, py, w, h);
        if (nx < 0)
            nx = 0;
        if (ny < 0)
            ny = 0;
        if (window_width > 0 && nx + nw > get_window_x(window) + window_width)
        {
            // Uses the nx already corrected above. In a window from 0 to 640, a bar at 600 with
            // width 100 is cut to 40. One at 650 would get -10, so it lies wholly outside and
            // takes the window's full width instead.
            nw = get_window_x(window) + window_width - nx;
            if (nw < 1)
            {
                nx = get_window_x(window);
                nw = window_width;
            }
        }
        // Height is handled apart from width, so a bar can be cut in one direction and keep its
        // size in the other.
        if (window_height > 0 && ny + nh > get_window_y(window) + window_height)
        {
            nh = get_window_y(window) + window_height - ny;
            if (nh < 1)
            {
                ny = get_window_y(window);
                nh = window_height;
            }
        }
        // Catches a size given as 0 or less that did not cross the window's edge. The drawing runs
        // to x + width - 1, which would otherwise fall before x.
        if (nw < 1)
            nw = 1;
        if (nh < 1)
            nh = 1;
    }
    x = (INT_S16)nx;
    y = (INT_S16)ny;
    width = (INT_S16)nw;
    height = (INT_S16)nh;

    delete[] label;
    // A vertical bar keeps no label, since draw_frame makes room for one by moving the bar to the
    // right. The text is copied, so the caller's buffer may go away after construction.
    label = (label_text && !(flags & pbf_vertical)) ? copy_text(label_text) : nullptr;

    object_type |= WM_OBJECT_TYPE_PROGRESS_BAR;
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_MESG WM_PROGRESS_BAR::update(INT_U8 modal_pass)
{
    // Panning comes first, so an offset that moves now has asked for its redraw before the base
    // class does its update.
    update_animation();
    return WM_SCREEN_OBJECT::update(modal_pass);
}

INT_U8 WM_PROGRESS_BAR::can_have_focus()
{
    // The bar shows a state and takes no input, so it refuses the focus.
    return 0;
}

void WM_PROGRESS_BAR::set_pos(INT_S32 position, INT_U8 immediate)
{
    // A position outside 0 to max_steps is ignored, not clamped: with a maximum of 10, setting 11
    // leaves the bar where it was. The redraw below happens either way, so an immediate call still
    // reaches update_os.
    if (position >= 0 && position <= max_steps)
        pos = position;
    redraw(immediate);
}

void WM_PROGRESS_BAR::set_custom_bar_string(const char* text, INT_U8 immediate)
{
    // The old string is freed before the new one is copied, so text must not point at the bar's
    // current string. Null brings the percentage back.
    delete[] custom_bar_string;
    custom_bar_string = text ? copy_text(text) : nullptr;
    redraw(immediate);
}

// Takes the boxes from the style's loaded cache when there is one, else loads them by name. The
// result says whether the bar now has the skin look, which needs valid empty and full boxes; the
// background and the alternative box are optional.
INT_U8 WM_PROGRESS_BAR::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    if (style && style->get_image_cache_loaded())
    {
        // slots and boxes run in parallel: the same index has to name the same part of the bar in
        // both.
        const INT_S32 slots[4] = {WM_STYLE_STATE_BG, WM_STYLE_STATE_EMPTY, WM_STYLE_STATE_FULL,
                                  WM_STYLE_STATE_ALTERNATE};
        IMAGE_BOX* boxes[4] = {&bg_box, &empty_box, &full_box, &alt_box};
        // A state without a cached box leaves the bar's own box as it was. The path and the base
        // name are not used on this route.
        for (int i = 0; i < 4; ++i)
            if (IMAGE_BOX* cached = style->runtime_image_cache[slots[i]])
                *boxes[i] = *cached;
        return is_graphical();
    }
    if (base_name == nullptr || base_name[0] == 0 || path == nullptr)
    {
        clear_images();
        return 0;
    }
    // A base name of "bar" loads "bar_bg", "bar_empty", "bar_full" and "bar_alt", in the order of
    // boxes below.
    const char* suffixes[4] = {"_bg", "_empty", "_full", "_alt"};
    IMAGE_BOX* boxes[4] = {&bg_box, &empty_box, &full_box, &alt_box};
    char name[WM_STYLE_SET::STATE_NAME_SZ];
    for (int i = 0; i < 4; ++i)
    {
        const int length = std::snprintf(name, sizeof name, "%s%s", base_name, suffixes[i]);
        // snprintf returns the length the whole name would have had, so a result of the buffer's
        // size or more means the name was cut. A cut name could match another image, so the box is
        // emptied instead.
        if (length < 0 || length >= (int)sizeof name)
            boxes[i]->clear_images();
        else
            boxes[i]->load_images(path, name, WM_STYLE_SET::cache_flags);
    }
    return is_graphical();
}

INT_U8 WM_PROGRESS_BAR::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style)
{
    char path[IMAGE_CACHE::PATH_SIZE];
    folder.get(path, nullptr);
    return set_images(path, base_name, style);
}

// Pans the full box's overlays by elapsed time, not by number of calls, so the speed does not
// depend on how often it runs. Both update and update_os call it, which keeps the texture moving
// while blocking work redraws the bar itself.
void WM_PROGRESS_BAR::update_animation()
{
    if (x_rate == 0 && y_rate == 0)
        return;
    const INT_U32 now = get_ms_count();
    auto widest = [](const IMAGE_BOX& box, bool heights) {
        // Stays 0 for a box without overlays. step_axis then returns early, which also keeps its
        // modulo from dividing by zero.
        int largest = 0;
        for (const IMAGE* overlay : {box.colay, box.solay, box.tolay})
            if (overlay)
            {
                const int side = heights ? overlay->height : overlay->width;
                if (side > largest)
                    largest = side;
            }
        return largest;
    };
    // Moves the overlay along one axis by the whole steps of rate ms since the last step, wrapped
    // to the overlay's size along that axis.
    auto step_axis = [&](INT_S32 rate, int size, INT_U32& last_step, INT_S16& overlay_offset) {
        // update_rate is the least time between two moves of an axis; the 300 ms from setup allow
        // about three a second, whatever the rate.
        if (rate == 0 || size == 0 || now <= last_step + (INT_U32)update_rate)
            return;
        const int sign = rate > 0 ? 1 : -1;
        // The rate is in milliseconds per pixel and its sign gives the direction: after 310 ms a
        // rate of 20 moves 15 pixels and -20 moves 15 back, so a larger rate pans more slowly. The
        // modulo keeps even a long pause below one overlay length, so a single addition or
        // subtraction is enough to wrap.
        int offset = overlay_offset +
                     sign * (int)(((now - last_step) / (INT_U32)std::abs(rate)) % (INT_U32)size);
        if (offset > size)
            offset -= size;
        if (offset < 0)
            offset += size;
        if (offset != overlay_offset)
        {
            // The box is flagged for rebuilding just when the offset has really changed.
            overlay_offset = (INT_S16)offset;
            full_box.rebuild = 1;
        }
        request_draw(0);
        last_step = now;
    };
    step_axis(x_rate, widest(full_box, false), last_x_step, full_box.overlay_x_offset);
    step_axis(y_rate, widest(full_box, true), last_y_step, full_box.overlay_y_offset);
}

// Runs at the end of an immediate redraw, so code that holds up the main loop still gets panning
// and, about once a second, event handling.
void WM_PROGRESS_BAR::update_os()
{
    // Being static, this is shared by the progress bars: several of them redrawn within the same
    // second handle the events once between them.
    static INT_U32 last_second = 0;
    update_animation();
    const INT_U32 second = get_ms_count() / 1000;
    if (second != last_second)
    {
        // Called in the middle of a frame's work: a new frame begun here would take a click's
        // release before any widget saw its press.
        process_os_events_within_frame();
        last_second = second;
    }
}

INT_U8 WM_PROGRESS_BAR::is_graphical() const
{
    // Without either of these two the whole bar falls back to the drawn look.
    return empty_box.are_images_valid() && full_box.are_images_valid();
}

void WM_PROGRESS_BAR::clear_images()
{
    bg_box.clear_images();
    empty_box.clear_images();
    full_box.clear_images();
}

void WM_PROGRESS_BAR::get_percent_texts(char* main_text, char* alt_text, INT_S32 size) const
{
    if (max_steps > 0)
    {
        // Both divisions round down on their own, so the texts need not add up to 100: 1 of 3
        // gives 33% and 66%. Widening to 64 bits first keeps positions above about 21 million from
        // overflowing when multiplied by 100.
        const INT_S64 done = (INT_S64)pos * 100 / max_steps;
        const INT_S64 left = (INT_S64)(max_steps - pos) * 100 / max_steps;
        std::snprintf(main_text, (size_t)size, "%ld%%", (long)done);
        std::snprintf(alt_text, (size_t)size, "%ld%%", (long)left);
    }
    else
    {
        // A bar without steps reads as finished, and the division by max_steps is avoided.
        std::snprintf(main_text, (size_t)size, "100%%");
        std::snprintf(alt_text, (size_t)size, "0%%");
    }
}

void WM_PROGRESS_BAR::draw_object()
{
    IMAGE* s = surface;
    // The surface's active area is changed for this drawing, so its edges are saved here and put
    // back on both ways out; a new early return would have to restore them too.
    const INT_S16 c1 = s->active_x1, c2 = s->active_y1, c3 = s->active_x2, c4 = s->active_y2;
    s->add_rect_to_active_area(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1));
    BAR_STATE b;
    b.graphical = is_graphical();
    draw_frame(b);
    // Wide gaps or a long label can leave no room for the bar. The background and the label are
    // drawn by then, and the fill and its texts are skipped.
    if (b.bw < 0 || b.bh < 0)
    {
        s->set_active_area(c1, c2, c3, c4);
        return;
    }
    measure_fill(b);
    if (flags & pbf_vertical)
        draw_vertical_fill(b);
    else
        draw_horizontal_fill(b);
    draw_bar_texts(b);
    s->set_active_area(c1, c2, c3, c4);
}

// ---- Private operations ------------------------------------------------------------------------

// The background, the border, the label and the empty bar (only the bar's place with
// pbf_only_draw_bar). The label takes the bar's left part.
void WM_PROGRESS_BAR::draw_frame(BAR_STATE& b)
{
    IMAGE* s = surface;
    b.sh = 0;
    // bw and bh reach to the last pixel: a width of 200 with gaps of 4 gives 191, so the bar
    // covers x + 4 to x + 195.
    b.bx = x + left_gap;
    b.by = y + top_gap;
    b.bw = width - left_gap - right_gap - 1;
    b.bh = height - top_gap - bottom_gap - 1;
    // Leaves sh at 0, so the fill then covers the bar's whole rectangle. The label is neither
    // drawn nor given room.
    if (flags & pbf_only_draw_bar)
        return;
    if (b.graphical)
    {
        if (bg_box.are_images_valid())
            bg_box.draw(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1),
                        (flags & pbf_dont_resize_image) ? 0 : 1, s, IMAGE_COPY_BLEND, 0);
    }
    else
    {
        if (bg_colour.is_visible())
            s->fill_rect(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1), bg_colour, 1);
        if (!(flags & pbf_no_border))
            draw_shading(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1), 0x000F,
                         bg_colour, SCROBJ_SHADING_DEFAULT, -1);
        // The drawn look has a bevel that the fill must stay inside. In the skin look sh remains 0
        // and the full box may cover the empty one from edge to edge.
        b.sh = get_shading_type_size(bar_shading_type);
    }
    if (label)
    {
        const int lw = s->get_string_width(font_id, font_x_sz, font_y_sz, label, -1, 0);
        // The label has left_gap on both sides. With a label 60 wide, gaps of 4 and a width of
        // 200, the bar starts at x + 68 and bw is 127, so its right end stays at x + 195.
        b.bx = x + 2 * left_gap + lw;
        b.bw = width - 2 * left_gap - lw - right_gap - 1;
        s->draw_string((INT_S16)(x + left_gap), (INT_S16)(y + top_gap),
                       (INT_S16)(x + left_gap + lw), (INT_S16)(y + height - bottom_gap - 1),
                       text_colour, COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id, font_x_sz,
                       font_y_sz, label, 0);
    }
    if (b.bw >= 0 && b.bh >= 0)
    {
        if (b.graphical)
            empty_box.draw((INT_S16)b.bx, (INT_S16)b.by, (INT_S16)(b.bx + b.bw),
                           (INT_S16)(b.by + b.bh), (flags & pbf_dont_resize_image) ? 0 : 1, s,
                           IMAGE_COPY_BLEND, 0);
        else
            draw_shading((INT_S16)b.bx, (INT_S16)b.by, (INT_S16)(b.bx + b.bw),
                         (INT_S16)(b.by + b.bh), 0x800F, bg_colour, bar_shading_type, -1);
    }
}

// The texts and the inside of the bar; the main text spans the inside until the fill moves it.
void WM_PROGRESS_BAR::measure_fill(BAR_STATE& b)
{
    get_percent_texts(b.main_text, b.alt_text, PERCENT_TEXT_SZ);
    // Without steps the bar is drawn as 1 of 1: it counts as full, and the fill can divide by
    // shown_max without meeting zero.
    b.shown_pos = max_steps > 0 ? pos : 1;
    b.shown_max = max_steps > 0 ? max_steps : 1;
    b.full = b.shown_pos == b.shown_max;
    b.part_shading = (flags & pbf_no_shading) ? 0 : 0x000F;
    // A custom text replaces the main percentage; the remaining percentage is still shown as a
    // number.
    b.bar_text = custom_bar_string ? custom_bar_string : b.main_text;
    b.text_w = surface->get_string_width(font_id, font_x_sz, font_y_sz, b.bar_text, -1, 0);
    b.ix1 = b.bx + b.sh;
    b.iy1 = b.by + b.sh;
    b.ix2 = b.bx + b.bw - b.sh;
    b.iy2 = b.by + b.bh - b.sh;
    b.tx1 = b.ix1;
    b.ty1 = b.iy1;
    b.tx2 = b.ix2;
    b.ty2 = b.iy2 + ((b.bh & 1) ? 1 : 0);
    b.ax1 = 0;
    b.ay1 = 0;
    b.ax2 = -1;
    b.ay2 = -1;
}

// A drawn part of the bar: its colour, with its bevel unless the bar has none.
void WM_PROGRESS_BAR::fill_part(const BAR_STATE& b, int x1, int y1, int x2, int y2, COLOUR colour)
{
    if (!colour.is_visible())
        return;
    surface->fill_rect((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, colour, 1);
    // The bevel goes over the colour just filled, so it has to come second.
    if (b.part_shading)
        draw_shading((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, b.part_shading, colour,
                     bar_shading_type, -1);
}

// A horizontal bar filled from the left, the rest in the alternative look; texts on the bar
// follow the fill's edge.
void WM_PROGRESS_BAR::draw_horizontal_fill(BAR_STATE& b)
{
    IMAGE* s = surface;
    const int bx = b.bx, sh = b.sh, ix1 = b.ix1, iy1 = b.iy1, ix2 = b.ix2, iy2 = b.iy2;
    // The 64-bit product keeps large positions from overflowing. With bw at 191, 50 of 100 gives
    // 95 + 1 = 96. Position 0 gives 1, which the minimum below raises to 5 for a shading size of
    // 2, so the drawn look shows a narrow part even then.
    int fill = (int)((INT_S64)b.shown_pos * b.bw / b.shown_max) + 1;
    if (fill < 2 * sh + 1)
        fill = 2 * sh + 1;
    if (b.graphical)
    {
        const int natural = natural_length(full_box, false);
        // The full box is not drawn shorter than its slices: 5 of 100 on a bw of 191 gives 10, but
        // slices totalling 22 raise it to 22.
        if (fill < natural)
            fill = natural;
        if (b.shown_pos != 0)
            full_box.draw((INT_S16)ix1, (INT_S16)iy1, (INT_S16)(bx + fill), (INT_S16)iy2, 1, s,
                          IMAGE_COPY_BLEND, 0);
        if (alt_box.are_images_valid())
        {
            const int alt_natural = natural_length(alt_box, false);
            if (fill < alt_natural)
                fill = alt_natural;
            // A full bar has no remaining part, so the alternative box is left out.
            if (!b.full)
                alt_box.draw((INT_S16)(bx + fill), (INT_S16)iy1, (INT_S16)ix2, (INT_S16)iy2, 1, s,
                             IMAGE_COPY_BLEND, 0);
        }
    }
    else
    {
        fill_part(b, ix1, iy1, bx + fill, iy2, bar_colour);
        if (bx + fill <= ix2)
            fill_part(b, bx + fill, iy1, ix2, iy2, alt_colour);
    }
    if (flags & pbf_position_text_on_bar)
    {
        // The main text gets the filled part and the remaining percentage the rest, but neither
        // gets less than the main text's width: a narrow part is widened from its own end of the
        // bar. Near 0 or 100 percent the two areas can therefore overlap.
        b.tx2 = (b.text_w >= fill - sh) ? ix1 + b.text_w + 1 : bx + fill;
        b.ax1 = (b.text_w >= ix2 - (bx + fill)) ? ix2 - b.text_w - 1 : bx + fill;
        b.ax2 = ix2;
        b.ay1 = iy1;
        b.ay2 = b.ty2;
    }
}

// A vertical bar filled from the bottom, the rest in the alternative look; texts on the bar
// follow the fill's edge.
void WM_PROGRESS_BAR::draw_vertical_fill(BAR_STATE& b)
{
    IMAGE* s = surface;
    const int by = b.by, sh = b.sh, ix1 = b.ix1, iy1 = b.iy1, ix2 = b.ix2, iy2 = b.iy2;
    int filled = (int)((INT_S64)b.shown_pos * b.bh / b.shown_max) + 1;
    if (filled < 2 * sh + 1)
        filled = 2 * sh + 1;
    // t is the fill's top edge measured down from by. With bh at 100, 30 of 100 fills 31, so t is
    // 69 and the fill runs from by + 69 to the bottom.
    int t = b.bh - filled;
    if (b.graphical)
    {
        const int natural = natural_length(full_box, true);
        if (t < natural)
            t = natural;
        if (b.shown_pos != 0)
            full_box.draw((INT_S16)ix1, (INT_S16)(by + t), (INT_S16)ix2, (INT_S16)iy2, 1, s,
                          IMAGE_COPY_BLEND, 0);
        if (alt_box.are_images_valid() && !b.full)
        {
            const int alt_natural = natural_length(alt_box, true);
            if (t < alt_natural)
                t = alt_natural;
            alt_box.draw((INT_S16)ix1, (INT_S16)iy1, (INT_S16)ix2, (INT_S16)(by + t), 1, s,
                         IMAGE_COPY_BLEND, 0);
        }
    }
    else
    {
        fill_part(b, ix1, by + t, ix2, iy2, bar_colour);
        if (by + t >= iy1)
            fill_part(b, ix1, iy1, ix2, by + t, alt_colour);
    }
    if (flags & pbf_position_text_on_bar)
    {
        // The main text sits in the filled part at the bottom, the remaining percentage in the
        // part above. Where a part is lower than one line of text, its area becomes font_y_sz + 1
        // high, held at its own end of the bar.
        b.ty1 = by + t;
        if (iy2 - b.ty1 < font_y_sz)
            b.ty1 = iy2 - font_y_sz - 1;
        b.ax1 = ix1;
        b.ax2 = ix2;
        b.ay1 = iy1;
        b.ay2 = by + t;
        if (b.ay2 - iy1 < font_y_sz)
            b.ay2 = iy1 + font_y_sz + 1;
    }
}

// The main text (the percentage or the custom text) and, on the bar, the remaining percentage.
void WM_PROGRESS_BAR::draw_bar_texts(const BAR_STATE& b)
{
    IMAGE* s = surface;
    if (bar_text_colour.is_visible())
        s->draw_string((INT_S16)b.tx1, (INT_S16)b.ty1, (INT_S16)b.tx2, (INT_S16)b.ty2,
                       bar_text_colour, COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id, font_x_sz,
                       font_y_sz, b.bar_text, 0);
    // Without pbf_position_text_on_bar the second area stays empty, so pbf_draw_alt_percentage has
    // no effect by itself.
    if ((flags & pbf_position_text_on_bar) && (flags & pbf_draw_alt_percentage) &&
        alt_text_colour.is_visible() && b.ax2 >= b.ax1 && b.ay2 >= b.ay1)
        s->draw_string((INT_S16)b.ax1, (INT_S16)b.ay1, (INT_S16)b.ax2, (INT_S16)b.ay2,
                       alt_text_colour, COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id, font_x_sz,
                       font_y_sz, b.alt_text, 0);
}

void WM_PROGRESS_BAR::redraw(INT_U8 immediate)
{
    if (immediate)
    {
        // The bar has to be drawn before its window is copied out, or the old picture would be
        // shown. Events come last, when the new state is already visible.
        force_draw_object(this);
        blit_to_window(get_window_id_from_pos(x, y));
        update_os();
    }
    else if (visible)
        request_draw(0);
}
