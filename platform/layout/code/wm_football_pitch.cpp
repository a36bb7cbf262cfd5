// WM_FOOTBALL_PITCH: set-up and sizing, the mapping from pitch units to pixels, positions and
// timed moves of the tokens and the ball, the pre-drawn pitch (grass, mowing patterns, markings)
// and the per-frame drawing of tokens and ball; WM_RZ_FOOTBALL_PITCH's layout images.
#include "wm_football_pitch.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "random.h"
#include "wm_page_tool_manager.h"
#include "wm_ptm_records.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// Noise of one grass kind: a brightness offset added to every channel, and each channel's base
// and the range of its random part.
struct GRASS_TABLE
{
    INT_S32 offset;
    INT_S32 red, red_range, green, green_range, blue, blue_range;
};

const GRASS_TABLE standard_grass = {30, 47, 31, 84, 24, 33, 0};
const GRASS_TABLE wet_grass = {43, 35, 20, 47, 35, 33, 25};
const GRASS_TABLE snowy_grass = {118, 80, 20, 77, 35, 75, 35};
const GRASS_TABLE frosty_grass = {102, 41, 29, 55, 43, 31, 0};

// Tokens and the ball bigger than this are no use on any pitch, and a token strip twice as tall
// must stay inside the 16-bit image sides.
const INT_S16 MAX_TOKEN_SIZE = 512;
// The highest INT_S16 value. As an INT_S32 it can be negated and compared in 32 bits, and the
// active-area scopes also pass it, with either sign, as a bound meaning unlimited on that side.
const INT_S32 PIXEL_LIMIT = 32767;
const FLOAT_64 TWO_PI = 6.2831853071796;

// ---- Static helpers ----------------------------------------------------------------------------

// A pixel coordinate inside the 16-bit range, never the off-pitch marker.
INT_S16 to_pixel(INT_S64 value)
{
    if (value > PIXEL_LIMIT)
        return (INT_S16)PIXEL_LIMIT;
    if (value < -PIXEL_LIMIT)
        return (INT_S16)-PIXEL_LIMIT;
    return (INT_S16)value;
}

INT_S16 trunc_pixel(FLOAT_64 value)
{
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up at
    // the lower limit. Converting a NaN or an out-of-range double to a 16-bit integer would be
    // undefined, so both tests must come before the cast. Truncation goes towards zero: 3.7 gives
    // 3 and -3.7 gives -3.
    if (!(value > -PIXEL_LIMIT))
        return (INT_S16)-PIXEL_LIMIT;
    if (value > PIXEL_LIMIT)
        return (INT_S16)PIXEL_LIMIT;
    return (INT_S16)std::trunc(value);
}

INT_S16 clamp_setting(INT_S16 value, INT_S16 low, INT_S16 high)
{
    return value < low ? low : value > high ? high : value;
}

// Non-negative remainder, also for a negative dividend.
INT_S32 floor_mod(INT_S32 value, INT_S32 divisor)
{
    // The divisor must be positive. The language gives the remainder the sign of the dividend, so
    // -3 % 8 is -3 and the correction makes it 5. draw_ball relies on this to get a valid frame
    // when the ball lies at a negative window coordinate.
    const INT_S32 r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// The position of a move after elapsed of duration milliseconds, in 64 bits: a distance of
// 65535 pixels times a 32-bit elapsed time does not fit 32 bits.
INT_S16 move_step(INT_S16 from, INT_S16 to, INT_U32 elapsed, INT_U32 duration)
{
    // The duration must not be 0; the update methods get here only while elapsed is below it,
    // which ensures that. From 100 to 200 with 250 of 1000 ms gone gives 100 + 100 * 250 / 1000 =
    // 125, and a move in the other direction works through the signed distance.
    return to_pixel(from + ((INT_S64)to - from) * (INT_S64)elapsed / (INT_S64)duration);
}

INT_U8 is_on_pitch(INT_S16 px, INT_S16 py)
{
    return px != FOOTBALL_PITCH_OFF && py != FOOTBALL_PITCH_OFF;
}

char* copy_name(const char* text)
{
    // A null name becomes an empty string, so a null result means only that the allocation failed.
    // The caller owns the copy and frees it with delete[].
    if (text == nullptr)
        text = "";
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// The loaded image of the layout's image resource of that name, or null: no page tool manager,
// an empty name, no such record, or a record without a usable image.
IMAGE* find_layout_image(const char* name)
{
    WM_PAGE_TOOL_MANAGER* manager = WM_PAGE_TOOL_MANAGER::me;
    if (manager == nullptr || name == nullptr || name[0] == 0)
        return nullptr;
    const WM_PTM_IMAGE_INFO* record = manager->find_image(name);
    IMAGE* image = record ? record->image : nullptr;
    // The size tests matter beyond drawing: the grass tiling steps by the width and height of the
    // image it gets here, and a step of 0 would never end. The image still belongs to the layout
    // record, so callers must not delete it.
    if (image && image->pixels && image->width > 0 && image->height > 0)
        return image;
    return nullptr;
}

// The font and sizes of the shirt numbers and texts: 255 and -1 take the back buffer's.
void number_font(const WM_FOOTBALL_PITCH_SETTINGS& settings, INT_S8& font, INT_S16& x_sz,
                 INT_S16& y_sz)
{
    const IMAGE* back = WM_SCREEN_OBJECT::surface;
    font = (INT_S8)settings.number_font;
    x_sz = settings.number_font_x_sz;
    y_sz = settings.number_font_y_sz;
    // Without a back buffer there is nothing to resolve the defaults from, so 255 and -1 are
    // handed on as they are.
    if (back == nullptr)
        return;
    if (settings.number_font == 255)
        font = back->font_id;
    if (x_sz == -1)
        x_sz = back->font_x_sz;
    if (y_sz == -1)
        y_sz = back->font_y_sz;
}

// Visits the four token strips, home, away, home goalkeeper and away goalkeeper, with their
// fill, text and outline colours.
template <class VISIT>
void for_each_strip(WM_FOOTBALL_PITCH& pitch, VISIT visit)
{
    const WM_FOOTBALL_PITCH_SETTINGS& s = pitch.settings;
    visit(pitch.home_image, s.home_colour, s.home_text_colour, s.home_outline_colour);
    visit(pitch.away_image, s.away_colour, s.away_text_colour, s.away_outline_colour);
    visit(pitch.home_gk_image, s.home_gk_colour, s.home_gk_text_colour, s.home_gk_outline_colour);
    visit(pitch.away_gk_image, s.away_gk_colour, s.away_gk_text_colour, s.away_gk_outline_colour);
}

// Narrows an image's active area for one drawing step and restores it afterwards.
class ACTIVE_AREA_SCOPE
{
public:
    // The old corners are stored by the initialiser list before the body narrows the area, so the
    // destructor can put back exactly what was there. The scope holds a reference, so the image
    // must outlive it.
    ACTIVE_AREA_SCOPE(IMAGE& target, INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2)
        : image(target), ax1(target.active_x1), ay1(target.active_y1), ax2(target.active_x2),
          ay2(target.active_y2)
    {
        image.add_rect_to_active_area(to_pixel(x1), to_pixel(y1), to_pixel(x2), to_pixel(y2));
    }
    ~ACTIVE_AREA_SCOPE() { image.set_active_area(ax1, ay1, ax2, ay2); }
    ACTIVE_AREA_SCOPE(const ACTIVE_AREA_SCOPE&) = delete;
    ACTIVE_AREA_SCOPE& operator=(const ACTIVE_AREA_SCOPE&) = delete;

private:
    IMAGE& image;
    INT_S16 ax1, ay1, ax2, ay2;
};

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_FOOTBALL_PITCH::WM_FOOTBALL_PITCH(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                     INT_U8 is_visible)
    : WM_SCREEN_OBJECT(is_visible)
{
    x = px;
    y = py;
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    // The callback runs while the base class is being constructed. For a WM_RZ_FOOTBALL_PITCH the
    // derived part does not exist yet, so a virtual call made from the callback reaches the base
    // version. No pitch images or tokens exist at this point either; setup creates them.
    if (creation_callback)
        creation_callback(this, creation_data);
}

// The object owns both token arrays and the ball image array; all three come from new[] and are
// freed with delete[]. Deleting a null array is harmless, so an object that was never set up needs
// no special case.
WM_FOOTBALL_PITCH::~WM_FOOTBALL_PITCH()
{
    delete[] players[0];
    delete[] players[1];
    players[0] = players[1] = nullptr;
    free_ball_images();
}

void WM_FOOTBALL_PITCH::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
                              const WM_FOOTBALL_PITCH_SETTINGS* new_settings, INT_U8 thirds,
                              INT_S16 per_team)
{
    // An inverted rectangle is an empty object; a span beyond the 16-bit range is cut to it.
    const INT_S32 w = (INT_S32)x2 - x1 + 1, h = (INT_S32)y2 - y1 + 1;
    x = x1;
    y = y1;
    width = (INT_S16)(w < 0 ? 0 : w > PIXEL_LIMIT ? PIXEL_LIMIT : w);
    height = (INT_S16)(h < 0 ? 0 : h > PIXEL_LIMIT ? PIXEL_LIMIT : h);
    origin_x = origin_y = 0;
    show_thirds = thirds;
    // A null pointer keeps the settings of the previous set-up, including the values that
    // validation or a kit image wrote into them.
    if (new_settings)
        settings = *new_settings;

    // Portrait wins when both orientation flags are set. With neither flag the shape of the object
    // decides, and a square one counts as landscape. The mapping, the markings and the token
    // directions all read this member, so it has to be settled before the images are made.
    if (settings.flags & fpf_portrait)
        portrait = 1;
    else if (settings.flags & fpf_landscape)
        portrait = 0;
    else
        portrait = width < height ? 1 : 0;

    // Both old arrays go before any new one is made. After this loop both pointers are null, which
    // the failure path below depends on. Pointers that find_player returned earlier become invalid
    // here.
    for (WM_FOOTBALL_PITCH_PLAYER*& team : players)
    {
        delete[] team;
        team = nullptr;
    }
    players_per_team = per_team > 0 ? per_team : 0;
    if (players_per_team > 0)
        for (WM_FOOTBALL_PITCH_PLAYER*& team : players)
        {
            team = new (std::nothrow) WM_FOOTBALL_PITCH_PLAYER[players_per_team];
            // The two sides exist together or not at all. When the second allocation fails, the
            // first array is released and the count drops to 0, so that find_player refuses every
            // index and the loops over tokens do nothing.
            if (team == nullptr)
            {
                delete[] players[0];
                players[0] = players[1] = nullptr;
                players_per_team = 0;
                break;
            }
            // Shirt numbers start at 1 while indexes start at 0: index 0 wears 1 and index 10
            // wears 11.
            for (INT_S16 i = 0; i < players_per_team; ++i)
                team[i].number = (INT_S16)(i + 1);
        }
    // Last, because it reads the size, the orientation and the settings stored above.
    create_pitch_images();
}

// Brings the settings into ranges the rest of the class can calculate with. Length and width of at
// least 1 keep the spans used as divisors above 0, and the roll distance and maximum ball height
// are divisors too. Token and ball sizes have an upper limit because they set the size of images.
void WM_FOOTBALL_PITCH::validate_settings()
{
    WM_FOOTBALL_PITCH_SETTINGS& s = settings;
    s.length = clamp_setting(s.length, 1, 32767);
    s.width = clamp_setting(s.width, 1, 32767);
    s.border = clamp_setting(s.border, 0, 32767);
    s.goal_depth = clamp_setting(s.goal_depth, 0, 32767);
    s.goal_width = clamp_setting(s.goal_width, 0, 32767);
    s.line_width = clamp_setting(s.line_width, 0, 32767);
    s.player_size = clamp_setting(s.player_size, 1, MAX_TOKEN_SIZE);
    s.ball_size = clamp_setting(s.ball_size, 1, MAX_TOKEN_SIZE);
    // Any font size below 1 turns into -1, the value number_font replaces with the back buffer's
    // size.
    if (s.number_font_x_sz < 1)
        s.number_font_x_sz = -1;
    if (s.number_font_y_sz < 1)
        s.number_font_y_sz = -1;
    s.ball_roll_distance = clamp_setting(s.ball_roll_distance, 1, 32767);
    s.ball_max_height = clamp_setting(s.ball_max_height, 1, 32767);
    s.shadow_max_offset = clamp_setting(s.shadow_max_offset, 0, 32767);
    s.shadow_strength = clamp_setting(s.shadow_strength, 0, 100);
    s.small_sided_radius = clamp_setting(s.small_sided_radius, 0, 32767);
}

// Fits the pitch with its border into the object, then builds the layers. The order counts:
// validation protects the divisions, the drawn size must be known before get_scale is used, and
// the reset gives get_lines its image size. Grass, patterns and markings are painted over one
// another in that sequence, and draw_markings also sets the origin that map_to_coords adds.
void WM_FOOTBALL_PITCH::create_pitch_images()
{
    validate_settings();
    const INT_S64 along = (INT_S64)settings.length + 2 * settings.border;
    const INT_S64 across = (INT_S64)settings.width + 2 * settings.border;
    // The side that fills the object's width: across in portrait, along in landscape.
    const INT_S64 wide = portrait ? across : along, tall = portrait ? along : across;
    // Tries the full width first and falls back to the full height when that is too tall. A
    // landscape pitch of 105 by 68 with border 5 spans 115 by 78. In 800 by 600 it gets 800 * 78 /
    // 115 = 542 rows and fits; in 800 by 400 the 542 are too many, so it becomes 400 * 115 / 78 =
    // 589 wide and 400 high. The products are formed in 64 bits because two 16-bit sizes with
    // borders can exceed 32.
    INT_S64 dw = width, dh = (INT_S64)width * tall / wide;
    if (dh > height)
    {
        dh = height;
        dw = (INT_S64)height * wide / tall;
    }
    drawn_width = (INT_S16)dw;
    drawn_height = (INT_S16)dh;

    pitch_image.reset(width, height);
    draw_grass_on_pitch();
    draw_grass_patterns();
    draw_markings();
    create_ball_image();
    create_player_images();
}

WM_MESG WM_FOOTBALL_PITCH::update(INT_U8 modal_pass)
{
    const WM_MESG result = WM_SCREEN_OBJECT::update(modal_pass);
    // When the base class reports a message, the moves are not advanced in this call. Nothing is
    // lost, because the position is worked out from the time since the start of the move and not
    // from a count of calls.
    if (result != WM_MESG_NONE)
        return result;
    update_team(0);
    update_team(1);
    update_ball();
    return WM_MESG_NONE;
}

INT_U8 WM_FOOTBALL_PITCH::can_have_focus()
{
    return 0;
}

// Draws from back to front: the prepared pitch, then the tokens with their shape boxes, then the
// ball on top. Only the tokens and the ball are composed again for each draw; the pitch is a ready
// image.
void WM_FOOTBALL_PITCH::draw_object()
{
    if (pitch_image.width > 0 && pitch_image.height > 0)
        pitch_image.put(x, y, surface, IMAGE_COPY_BLEND);
    draw_players();
    draw_ball();
}

// Pixels per pitch unit, taken from the drawn width and the span that lies across the object: the
// width in portrait, the length in landscape, with the border on both sides. A drawn width of 800
// for a span of 115 gives about 6.957. Before the first set-up it depends on the initial member
// values, and a span of 0 yields 0 instead of a division by zero.
FLOAT_64 WM_FOOTBALL_PITCH::get_scale() const
{
    const INT_S32 span = portrait ? (INT_S32)settings.width + 2 * settings.border
                                  : (INT_S32)settings.length + 2 * settings.border;
    return span > 0 ? (FLOAT_64)drawn_width / span : 0.0;
}

// Input is in tenths of a pitch unit, px along the length and py across it; output is in pixels
// relative to the object, not the window. Portrait swaps the axes and turns the length over, so px
// = 0 lies at the bottom goal line and px = 10 * length at the top one. In the 800 by 600
// landscape example, px = 525 gives 365 plus the origin 34, which is 399, the centre line.
void WM_FOOTBALL_PITCH::map_to_coords(INT_S16 px, INT_S16 py, INT_S16& out_x, INT_S16& out_y)
{
    const FLOAT_64 d = get_scale();
    if (portrait)
    {
        out_x = to_pixel((INT_S64)trunc_pixel(py * d / 10) + origin_x);
        out_y = to_pixel((INT_S64)trunc_pixel((10.0 * settings.length - px) * d / 10) + origin_y);
    }
    else
    {
        out_x = to_pixel((INT_S64)trunc_pixel(px * d / 10) + origin_x);
        out_y = to_pixel((INT_S64)trunc_pixel(py * d / 10) + origin_y);
    }
}

// Gives object pixels for numbered points. 1 and 2 are the opposite corners of the field and 3 is
// its centre. 4 and 5 span the penalty area at the low end, 6 and 7 the goal area there, and 8 is
// its penalty spot; 9 to 13 repeat this at the high end. In each pair the first point has the
// lower coordinates. Any other number gives 0, 0.
void WM_FOOTBALL_PITCH::get_point_of_interest(INT_U8 which, INT_S16& out_x, INT_S16& out_y)
{
    const LINES l = get_lines();
    const FLOAT_64 d = get_scale();
    // Truncates each distance the way draw_end does, so that points and markings round alike. At
    // 6.957 pixels per unit, 18 units become 125 pixels.
    auto units = [d](INT_S32 n) { return (INT_S32)trunc_pixel(n * d); };
    // Points 4 to 13 are given along the length (from the goal line at the low end, x1 or y1,
    // or at the high end) and across it (from the centre line).
    const INT_S32 low = portrait ? l.y1 : l.x1, high = portrait ? l.y2 : l.x2;
    const INT_S32 centre = portrait ? l.cx : l.cy;
    INT_S32 px = 0, py = 0, along = 0, across = 0;
    switch (which)
    {
    case 1:
        px = l.x1;
        py = l.y1;
        break;
    case 2:
        px = l.x2;
        py = l.y2;
        break;
    case 3:
        px = l.cx;
        py = l.cy;
        break;
    case 4:
        along = low;
        across = centre - units(22);
        break;
    case 5:
        along = low + units(18);
        across = centre + units(22);
        break;
    case 6:
        along = low;
        across = centre - units(10);
        break;
    case 7:
        along = low + units(6);
        across = centre + units(10);
        break;
    case 8:
        along = low + units(12);
        across = centre;
        break;
    case 9:
        along = high - units(18);
        across = centre - units(22);
        break;
    case 10:
        along = high;
        across = centre + units(22);
        break;
    case 11:
        along = high - units(6);
        across = centre - units(10);
        break;
    case 12:
        along = high;
        across = centre + units(10);
        break;
    case 13:
        along = high - units(12);
        across = centre;
        break;
    default: break;
    }
    if (which >= 4 && which <= 13)
    {
        // Only the numbered points held as along and across need the swap; points 1 to 3 are
        // already in image coordinates and must not be overwritten.
        px = portrait ? across : along;
        py = portrait ? along : across;
    }
    out_x = to_pixel(px);
    out_y = to_pixel(py);
}

void WM_FOOTBALL_PITCH::set_player_position(INT_S16 team, INT_S16 index, INT_S16 px, INT_S16 py,
                                            INT_S16 direction, INT_U8 goalkeeper, INT_U32 move_ms)
{
    WM_FOOTBALL_PITCH_PLAYER* player = find_player(team, index);
    if (player == nullptr)
        return;
    // A token may stand outside the field by the border plus the goal depth, on all four sides.
    // The limits are compared in tenths: with length 105, border 5 and goal depth 2 the reach is
    // 7, so px is accepted from -70 up to 1119. Anything beyond takes the token off the pitch.
    const INT_S32 reach = (INT_S32)settings.border + settings.goal_depth;
    if (px < -reach * 10 || px >= ((INT_S32)settings.length + reach) * 10 || py < -reach * 10 ||
        py >= ((INT_S32)settings.width + reach) * 10)
    {
        // The redraw mark needs the old position, so it comes before the coordinates are
        // overwritten.
        if (is_on_pitch(player->x, player->y))
            mark_player(*player);
        // A move left running would bring the token back.
        player->x = player->y = FOOTBALL_PITCH_OFF;
        player->move_duration = 0;
        mark_team_shape(team);
        return;
    }

    // Degrees beyond a turn are capped, not wrapped; below 0 they count as 0, so that the frame
    // of a token strip is never negative.
    const INT_S16 capped = clamp_setting(direction, 0, 359);
    // Stored directions are relative to the screen, with 0 pointing up. In landscape the length
    // runs from left to right, so a quarter turn is added: 0 becomes 90 and 300 becomes 390 - 360
    // = 30.
    const INT_S16 drawn = portrait ? capped : (INT_S16)((capped + 90) % 360);
    INT_S16 nx, ny;
    map_to_coords(px, py, nx, ny);
    if (nx != player->x || ny != player->y || drawn != player->direction)
    {
        player->direction = drawn;
        const INT_U8 on = is_on_pitch(player->x, player->y);
        // A timed move needs a place to start from, so a token that is off the pitch appears at
        // its target at once, as does one that only turns. The start is the position shown now,
        // which lets a new target in the middle of a move continue from there without a jump.
        if (move_ms && on && (nx != player->x || ny != player->y))
        {
            player->from_x = player->x;
            player->from_y = player->y;
            player->to_x = nx;
            player->to_y = ny;
            player->move_duration = move_ms;
            player->move_start = now_ms;
            player->goalkeeper = goalkeeper;
        }
        else
        {
            // Marks the token where it was and, after the change, where it is now. Without the
            // first mark the old picture would stay on the screen. Clearing the duration stops a
            // timed move that would otherwise pull the token away again at the next update.
            if (on)
                mark_player(*player);
            player->x = nx;
            player->y = ny;
            player->goalkeeper = goalkeeper;
            player->move_duration = 0;
            mark_player(*player);
        }
    }
    mark_team_shape(team);
}

void WM_FOOTBALL_PITCH::set_ball_position(INT_S16 px, INT_S16 py, INT_S16 height_tenths,
                                          INT_U32 move_ms)
{
    const INT_U8 on = is_on_pitch(ball_x, ball_y);
    // The ball has other limits than the tokens: the goal depth beyond each goal line and the
    // border beyond each side line. With length 105 and goal depth 2, px runs from -20 up to 1069.
    if (px < -(INT_S32)settings.goal_depth * 10 ||
        px >= ((INT_S32)settings.length + settings.goal_depth) * 10 ||
        py < -(INT_S32)settings.border * 10 ||
        py >= ((INT_S32)settings.width + settings.border) * 10)
    {
        // Marking has to come first, since mark_ball does nothing once the coordinates hold the
        // off-pitch value.
        if (on)
            mark_ball();
        ball_x = ball_y = FOOTBALL_PITCH_OFF;
        ball_move_duration = 0;
        return;
    }
    INT_S16 nx, ny;
    map_to_coords(px, py, nx, ny);
    // The height is scaled like the positions, from tenths of a unit to pixels: 15 tenths at 6.957
    // pixels per unit make 10. The limits for the ball image and the shadow are compared with this
    // pixel value.
    const INT_S16 h = trunc_pixel(get_scale() * height_tenths / 10);
    if (nx == ball_x && ny == ball_y)
        return;
    if (move_ms && on)
    {
        ball_from_x = ball_x;
        ball_from_y = ball_y;
        ball_from_height = ball_height;
        ball_to_x = nx;
        ball_to_y = ny;
        ball_to_height = h;
        ball_move_duration = move_ms;
        ball_move_start = now_ms;
        return;
    }
    // The old ball and its shadow are marked while position and height still hold the old values,
    // because the place of the shadow follows from the height. The second mark below covers the
    // new place.
    if (on)
        mark_ball();
    ball_x = nx;
    ball_y = ny;
    ball_move_duration = 0;
    ball_height = h;
    mark_ball();
}

// Returns window coordinates, the stored object pixels plus the object's corner. Both results are
// -1 for an unknown token and for one that is off the pitch. With target set, a running move
// reports where it will end instead of where the token is now.
void WM_FOOTBALL_PITCH::get_player_coords(INT_S16 team, INT_S16 index, INT_S16& out_x,
                                          INT_S16& out_y, INT_U8 target)
{
    const WM_FOOTBALL_PITCH_PLAYER* player = find_player(team, index);
    out_x = out_y = -1;
    if (player == nullptr)
        return;
    if (target && player->move_duration)
    {
        out_x = to_pixel((INT_S32)player->to_x + x);
        out_y = to_pixel((INT_S32)player->to_y + y);
        return;
    }
    if (player->x != FOOTBALL_PITCH_OFF)
        out_x = to_pixel((INT_S32)player->x + x);
    if (player->y != FOOTBALL_PITCH_OFF)
        out_y = to_pixel((INT_S32)player->y + y);
}

void WM_FOOTBALL_PITCH::get_ball_coords(INT_S16& out_x, INT_S16& out_y, INT_U8 target)
{
    out_x = out_y = -1;
    if (target && ball_move_duration)
    {
        out_x = to_pixel((INT_S32)ball_to_x + x);
        out_y = to_pixel((INT_S32)ball_to_y + y);
        return;
    }
    if (ball_x != FOOTBALL_PITCH_OFF)
        out_x = to_pixel((INT_S32)ball_x + x);
    if (ball_y != FOOTBALL_PITCH_OFF)
        out_y = to_pixel((INT_S32)ball_y + y);
}

void WM_FOOTBALL_PITCH::set_players_alpha_value(INT_S16 team, INT_S16 index, INT_U8 alpha)
{
    WM_FOOTBALL_PITCH_PLAYER* player = find_player(team, index);
    // An unchanged value causes no redraw, so callers may set the same alpha in every frame
    // without cost.
    if (player == nullptr || player->alpha == alpha)
        return;
    player->alpha = alpha;
    mark_player(*player);
}

INT_U8 WM_FOOTBALL_PITCH::get_players_alpha_value(INT_S16 team, INT_S16 index)
{
    const WM_FOOTBALL_PITCH_PLAYER* player = find_player(team, index);
    // A token that does not exist reports 255, the value for fully opaque.
    return player ? player->alpha : 255;
}

void WM_FOOTBALL_PITCH::set_ball_alpha_value(INT_U8 alpha)
{
    if (ball_alpha == alpha)
        return;
    ball_alpha = alpha;
    if (is_on_pitch(ball_x, ball_y))
        mark_box(ball_x, ball_y, settings.ball_size, 0);
}

INT_U8 WM_FOOTBALL_PITCH::get_ball_alpha_value()
{
    return ball_alpha;
}

// ---- Drawing -----------------------------------------------------------------------------------

void WM_FOOTBALL_PITCH::draw_grass_on_pitch()
{
    const GRASS_TABLE* table = &standard_grass;
    INT_S32 extra = 5;
    const INT_U8 kind = settings.grass;
    if (kind & fpg_standard)
        extra = 2;
    else if ((kind & fpg_wet) || ((kind & fpg_maybe_wet) && ::get_random_number(10) >= 6))
    {
        table = (kind & fpg_wet_colours) ? &wet_grass : &standard_grass;
        extra = 1;
    }
    else if (kind & fpg_wet_colours)
        extra = 2;
    else if (kind & fpg_snowy)
    {
        table = &snowy_grass;
        extra = 0;
    }
    else if (kind & fpg_frosty)
    {
        table = &frosty_grass;
        extra = 0;
    }

    IMAGE& image = pitch_image;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    // A private generator from a fixed start: the same grass at every set-up, whatever else
    // draws random numbers.
    RANDOM_SESSION noise;
    noise.set_random_index(0);
    // Added to all three channels. For the standard kind this is 30 + 2 = 32, so red starts at 47
    // + 32 = 79, green at 116 and blue at 65.
    const INT_S32 base = table->offset + extra;
    for (INT_S32 row = 0; row < image.height; ++row)
    {
        const bool row_active = row >= image.active_y1 && row <= image.active_y2;
        COLOUR* pixel = image.pixels + (ptrdiff_t)row * image.pitch;
        for (INT_S32 column = 0; column < image.width; ++column)
        {
            // The three numbers are drawn before the test below skips a pixel outside the active
            // area. The sequence therefore depends only on the position in the image, and a
            // narrower active area does not change the grass inside it.
            const INT_S32 b = noise.get_random_number(0, table->blue_range);
            const INT_S32 g = noise.get_random_number(0, table->green_range);
            const INT_S32 r = noise.get_random_number(0, table->red_range);
            if (!row_active || column < image.active_x1 || column > image.active_x2)
                continue;
            // The masks keep a channel from spilling into its neighbour. The brightest sum the
            // tables allow is the snowy green, 118 + 77 + 35 = 230, so they cut nothing now, but a
            // brighter table would wrap round to dark values instead of stopping at 255.
            pixel[column] = COLOUR(0xFF000000u | (INT_U32)((table->red + base + r) & 0xFF) << 16 |
                                   (INT_U32)((table->green + base + g) & 0xFF) << 8 |
                                   (INT_U32)((table->blue + base + b) & 0xFF));
        }
    }
    // The loop writes straight to the pixels, past the drawing methods of the image, so the change
    // has to be reported by hand.
    image.mark_dirty_area(0, 0, (INT_S16)(image.width - 1), (INT_S16)(image.height - 1));
}

void WM_FOOTBALL_PITCH::draw_grass_patterns()
{
    const INT_U8 kind = settings.grass;
    INT_U32 alpha = 15;
    if (kind & fpg_standard)
        alpha = 18;
    else if ((kind & fpg_wet) || ((kind & fpg_maybe_wet) && ::get_random_number(10) >= 6))
        alpha = 19;
    else if (kind & fpg_wet_colours)
        alpha = 18;
    else if (kind & (fpg_snowy | fpg_frosty))
        alpha = 20;
    // Only the alpha bits are set, which makes a translucent black: blended over the grass it
    // darkens it slightly and leaves the noise visible.
    const COLOUR shade(alpha << 24);

    IMAGE& image = pitch_image;
    const INT_S32 w = image.width, h = image.height;
    if (image.pixels == nullptr || w <= 0 || h <= 0)
        return;
    const INT_U8 across = (settings.pattern & fpp_across_bands) != 0;
    const INT_U8 along = (settings.pattern & fpp_along_bands) != 0;
    for (INT_S32 vertical = 0; vertical <= 1; ++vertical)
    {
        // Horizontal bands run across a landscape pitch and along a portrait one.
        const bool wanted = vertical ? (portrait ? across : along) : (portrait ? along : across);
        if (!wanted)
            continue;
        const INT_S32 length = vertical ? w : h;
        // Divides the length into 17 bands and shades the even ones, so both ends are shaded. The
        // remainder is split between the first and last band. A length of 1000 gives u = 58, r =
        // 14 and r1 = r2 = 7: the first band runs from 0 to 65, the second shaded one from 123 to
        // 181, and the last from 935 to 1000.
        const INT_S32 u = length / 17, r = length - 17 * u, r1 = r / 2, r2 = r - r1;
        for (INT_S32 k = 0; k <= 16; k += 2)
        {
            const INT_S32 from = k == 0 ? 0 : r2 + u * k;
            const INT_S32 to = r2 + u * (k + 1) + (k == 16 ? r1 : 0);
            if (vertical)
                image.fill_rect(to_pixel(from), 0, to_pixel(to), (INT_S16)(h - 1), shade, 1);
            else
                image.fill_rect(0, to_pixel(from), (INT_S16)(w - 1), to_pixel(to), shade, 1);
        }
    }

    if (settings.pattern & fpp_rings)
    {
        // The rings are built in a separate image with two marker colours and blended once at the
        // end. Shading filled circles directly on the grass would darken the overlapping middle
        // again with each circle.
        IMAGE rings;
        rings.reset((INT_S16)w, (INT_S16)h);
        rings.clear(COLOUR_RED, 1);
        const INT_S32 m = w > h ? w : h;
        // From the largest circle to the smallest, so that each smaller one covers the middle of
        // the one before and leaves a ring. With a longer side of 680, i = 11 gives a radius of
        // 440 - 20 = 420, while i = 12 gives 460 and is skipped for exceeding two thirds, 453.
        for (INT_S32 i = 17; i >= 0; --i)
        {
            const INT_S32 radius = m * i / 17 - m / 34;
            if (radius > 2 * m / 3)
                continue;
            rings.plot_circle((INT_S16)(w / 2), (INT_S16)(h / 2), to_pixel(radius),
                              (i % 2) ? COLOUR_RED : COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_FILLED, 0,
                              0);
        }
        // Red becomes invisible and white becomes the shade, so the blend below darkens only the
        // rings with even i.
        rings.replace_colour(COLOUR_RED, COLOUR_INVISIBLE, 0);
        rings.replace_colour(COLOUR_WHITE, shade, 0);
        rings.put(0, 0, &image, IMAGE_COPY_BLEND);
    }
}

void WM_FOOTBALL_PITCH::draw_markings()
{
    const LINES l = get_lines();
    // The origin is set before the test for a usable image, because map_to_coords needs it for
    // tokens and ball even when there is nothing to draw on.
    origin_x = to_pixel(l.x1);
    origin_y = to_pixel(l.y1);
    IMAGE& image = pitch_image;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;

    const FLOAT_64 d = get_scale();
    const INT_S32 largest = image.width > image.height ? image.width : image.height;
    // The line width setting is in tenths of a pitch unit: 5 at 8 pixels per unit gives 4 pixels.
    // At least 1 keeps lines visible on a small pitch, and the longer image side is the upper
    // limit.
    INT_S32 lw = trunc_pixel(settings.line_width * d / 10);
    lw = lw < 1 ? 1 : lw > largest ? largest : lw;
    COLOUR line = settings.line_colour;
    if (settings.grass & fpg_snowy)
        line = settings.snow_line_colour;
    else if (settings.grass & fpg_standard)
        line = COLOUR((line & 0x00FFFFFFu) | ((INT_U32)line.get_alpha() * 2 / 3) << 24);
    // Lines in an invisible colour are not drawn (the raster refuses them).
    if (line.is_visible())
    {
        const INT_S16 w = (INT_S16)lw;
        image.draw_rect(to_pixel(l.x1), to_pixel(l.y1), to_pixel(l.x2), to_pixel(l.y2), line, w,
                        15);
        if (!settings.small_sided || settings.small_sided_halfway)
        {
            if (portrait)
                image.draw_line(to_pixel(l.x1), to_pixel(l.cy), to_pixel(l.x2), to_pixel(l.cy),
                                line, w, 1);
            else
                image.draw_line(to_pixel(l.cx), to_pixel(l.y1), to_pixel(l.cx), to_pixel(l.y2),
                                line, w, 1);
        }
        image.plot_circle(to_pixel(l.cx), to_pixel(l.cy), w, line, 0, IMAGE::PLOT_CIRCLE_FILLED, 0,
                          1);
        // With an even line width a second disc is set one pixel back along the length, which
        // makes the centre spot one pixel longer in that direction.
        if (lw % 2 == 0)
            image.plot_circle(to_pixel(portrait ? l.cx : l.cx - 1),
                              to_pixel(portrait ? l.cy - 1 : l.cy), w, line, 0,
                              IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
        // The centre circle has a radius of 10 units on a full pitch and 5 on a small-sided one. A
        // small-sided pitch without a halfway line keeps 0 and gets no circle.
        INT_S32 circle = 0;
        if (!settings.small_sided)
            circle = trunc_pixel(10 * d);
        else if (settings.small_sided_halfway)
            circle = trunc_pixel(5 * d);
        if (circle > 0)
            image.plot_circle(to_pixel(l.cx), to_pixel(l.cy), to_pixel(circle), line, 0,
                              IMAGE::PLOT_CIRCLE_OUTLINE, w, 1);
    }

    if (show_thirds && settings.thirds_colour.is_visible())
        for (INT_S32 third = 1; third <= 2; ++third)
        {
            if (portrait)
            {
                const INT_S16 ty = to_pixel(l.y1 + third * ((l.y2 - l.y1) / 3));
                image.draw_line(to_pixel(l.x1), ty, to_pixel(l.x2), ty, settings.thirds_colour, 1,
                                1);
            }
            else
            {
                const INT_S16 tx = to_pixel(l.x1 + third * ((l.x2 - l.x1) / 3));
                image.draw_line(tx, to_pixel(l.y1), tx, to_pixel(l.y2), settings.thirds_colour, 1,
                                1);
            }
        }

    if (line.is_visible())
    {
        // The same routine draws both ends. The direction, 1 or -1, points from the goal line into
        // the field and mirrors all distances.
        draw_end(l, portrait ? l.y1 : l.x1, 1, line, (INT_S16)lw);
        draw_end(l, portrait ? l.y2 : l.x2, -1, line, (INT_S16)lw);
    }
}

// Draws plain discs when there is no kit image. Each strip holds one frame, so direction does not
// change the picture. The disc occupies the upper square, the part draw_team and get_token_image
// copy from; the lower half stays invisible.
void WM_FOOTBALL_PITCH::create_player_images()
{
    player_frames = 1;
    const INT_S16 s = clamp_setting(settings.player_size, 1, MAX_TOKEN_SIZE);
    for_each_strip(*this, [s](IMAGE& strip, COLOUR fill, COLOUR, COLOUR outline) {
        strip.reset(s, (INT_S16)(2 * s));
        strip.clear(COLOUR_INVISIBLE, 1);
        // One pixel less than half the size leaves a margin inside the square: size 20 gives
        // centre 10 and radius 9.
        const INT_S16 c = (INT_S16)(s / 2), radius = (INT_S16)(s / 2 - 1);
        strip.plot_circle(c, c, radius, fill, 0, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
        strip.plot_circle(c, c, radius, outline, 0, IMAGE::PLOT_CIRCLE_OUTLINE, 2, 1);
    });
}

void WM_FOOTBALL_PITCH::create_ball_image()
{
    // Releases the former array first, which also sets the count to 0. If the allocation then
    // fails, draw_ball and get_ball_image find no image and do nothing.
    free_ball_images();
    ball_images = new (std::nothrow) IMAGE[1];
    if (ball_images == nullptr)
        return;
    ball_frames = 1;
    ball_image_count = 1;
    const INT_S16 s = clamp_setting(settings.ball_size, 1, MAX_TOKEN_SIZE);
    IMAGE& ball = ball_images[0];
    ball.reset(s, s);
    ball.clear(COLOUR_INVISIBLE, 1);
    ball.plot_circle((INT_S16)(s / 2), (INT_S16)(s / 2), (INT_S16)(s / 2 - 1), settings.ball_colour,
                     0, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
}

void WM_FOOTBALL_PITCH::get_home_image(IMAGE& out, INT_S16 index)
{
    get_token_image(out, index, home_image, settings.home_text_colour);
}

void WM_FOOTBALL_PITCH::get_away_image(IMAGE& out, INT_S16 index)
{
    get_token_image(out, index, away_image, settings.away_text_colour);
}

void WM_FOOTBALL_PITCH::get_home_gk_image(IMAGE& out, INT_S16 index)
{
    get_token_image(out, index, home_gk_image, settings.home_gk_text_colour);
}

void WM_FOOTBALL_PITCH::get_away_gk_image(IMAGE& out, INT_S16 index)
{
    get_token_image(out, index, away_gk_image, settings.away_gk_text_colour);
}

void WM_FOOTBALL_PITCH::get_ball_image(IMAGE& out)
{
    // Without ball images the caller's image is left untouched. Otherwise it receives the first
    // frame of the image used for the lowest height, as a square as wide as one frame.
    if (ball_images == nullptr || ball_image_count <= 0)
        return;
    const IMAGE& first = ball_images[0];
    const INT_S16 n = (INT_S16)(first.width / (ball_frames > 0 ? ball_frames : 1));
    out.reset(n, n);
    out.clear(COLOUR_INVISIBLE, 1);
    out.copy(&first, 0, 0, 0, 0, n, n, IMAGE_COPY_SOLID);
}

void WM_FOOTBALL_PITCH::draw_wear() {}

void WM_FOOTBALL_PITCH::draw_players()
{
    draw_team(0);
    draw_team(1);
}

void WM_FOOTBALL_PITCH::draw_ball()
{
    IMAGE* back = surface;
    if (back == nullptr || !is_on_pitch(ball_x, ball_y) || ball_images == nullptr ||
        ball_image_count <= 0)
        return;
    const INT_S32 bx = (INT_S32)x + ball_x, by = (INT_S32)y + ball_y;
    const INT_S32 size = settings.ball_size;
    IMAGE saved;
    // Fading works backwards: the background is saved, the ball is drawn at full strength, and the
    // saved square is then laid over it with the opposite alpha. At a ball alpha of 64 the
    // background returns with 191. The save has to come before anything is drawn.
    if (ball_alpha != 255)
    {
        saved.reset((INT_S16)size, (INT_S16)size);
        saved.get(to_pixel(bx - size / 2), to_pixel(by - size / 2), back, IMAGE_COPY_SOLID);
    }

    const INT_S32 max_height = settings.ball_max_height > 0 ? settings.ball_max_height : 1;
    const INT_S32 h = ball_height < 0 ? 0 : ball_height > max_height ? max_height : ball_height;
    // Picks the image by height. With 4 images and a maximum height of 200, a height of 120 gives
    // 4 * 120 / 200 = 2. The maximum itself would give 4, one past the end, and is cut to 3.
    INT_S32 which = ball_image_count * h / max_height;
    if (which > ball_image_count - 1)
        which = ball_image_count - 1;
    const IMAGE& ball = ball_images[which];
    const INT_S32 frames = ball_frames > 0 ? ball_frames : 1;
    const INT_S32 n = ball.width / frames;
    const INT_S32 offset = shadow_offset(ball_height);
    // The shadow can reach outside the saved square, so it is faded through its own strength: 60
    // at a ball alpha of 64 becomes 60 * 64 / 255 = 15.
    const INT_S32 amount = settings.shadow_strength * ball_alpha / 255;
    // A small offset would leave the shadow almost wholly under the ball, so it is left out. For a
    // ball 24 pixels wide it starts at an offset of 5, with a radius of 12 * 5 / 6 = 10.
    if (amount != 0 && offset > n / 6)
        back->plot_circle(to_pixel(bx + offset), to_pixel(by + offset), to_pixel((n / 2) * 5 / 6),
                          COLOUR_BLACK, (INT_S16)amount, IMAGE::PLOT_CIRCLE_SHADED, 0, 1);

    const INT_S32 roll = settings.ball_roll_distance > 0 ? settings.ball_roll_distance : 1;
    // Rolling is derived from the position along the length, so it needs no state and runs
    // backwards when the ball returns. With 8 frames and a roll distance of 4, position 100 is
    // step 25, remainder 1, and shows frame 8 - 1 - 1 = 6. Movement straight across the pitch does
    // not turn the ball.
    const INT_S32 travel = portrait ? by : bx;
    const INT_S32 frame = frames - 1 - floor_mod(travel / roll, frames);
    back->copy(&ball, to_pixel(frame * n), 0, to_pixel(bx - n / 2), to_pixel(by - n / 2),
               (INT_S16)n, (INT_S16)n, IMAGE_COPY_BLEND);

    if (ball_alpha != 255)
    {
        saved.realpha((INT_U8)(255 - ball_alpha), 0, 0);
        saved.put(to_pixel(bx - size / 2), to_pixel(by - size / 2), back, IMAGE_COPY_BLEND);
    }
}

// ---- Private operations ------------------------------------------------------------------------

void WM_FOOTBALL_PITCH::free_ball_images()
{
    // Pointer and count change together, because the drawing code tests both before it uses the
    // array.
    delete[] ball_images;
    ball_images = nullptr;
    ball_image_count = 0;
}

// Works out the field rectangle inside the border and its centre, in pitch image pixels. It reads
// the image size and the drawn size, so it is valid only after both are set. With 800 by 542 drawn
// in 800 by 600 and border 5, the free rows put 29 above; the lines run from 34, 63 to 764, 535
// and the centre is 399, 299.
WM_FOOTBALL_PITCH::LINES WM_FOOTBALL_PITCH::get_lines() const
{
    const FLOAT_64 d = get_scale();
    const INT_S32 w = pitch_image.width, h = pitch_image.height;
    INT_S32 ox = (w - drawn_width) / 2, oy = (h - drawn_height) / 2;
    // Left wins over right and top over bottom when both flags are set; with neither flag the
    // pitch is centred on that axis.
    if (settings.flags & fpf_align_left)
        ox = 0;
    else if (settings.flags & fpf_align_right)
        ox = w - drawn_width - 1;
    if (settings.flags & fpf_align_top)
        oy = 0;
    else if (settings.flags & fpf_align_bottom)
        oy = h - drawn_height - 1;
    const FLOAT_64 border = settings.border * d;
    LINES l;
    l.x1 = trunc_pixel(border + ox);
    l.y1 = trunc_pixel(border + oy);
    l.x2 = trunc_pixel(drawn_width - border - 1 + ox);
    l.y2 = trunc_pixel(drawn_height - border - 1 + oy);
    l.cx = l.x1 + (l.x2 - l.x1 + 1) / 2;
    l.cy = l.y1 + (l.y2 - l.y1 + 1) / 2;
    return l;
}

WM_FOOTBALL_PITCH_PLAYER* WM_FOOTBALL_PITCH::find_player(INT_S16 team, INT_S16 index)
{
    // The one place where team and index are checked; the public token methods go through it and
    // treat null as nothing to do. The pointer leads into the token array and holds only until the
    // next setup.
    if (team < 0 || team > 1 || index < 0 || index >= players_per_team || !players[team])
        return nullptr;
    return &players[team][index];
}

// The square of side size around an object pixel, one pixel wider on every side, moved right
// and down by offset, in window coordinates.
void WM_FOOTBALL_PITCH::mark_box(INT_S16 px, INT_S16 py, INT_S16 size, INT_S16 offset)
{
    const INT_S32 ax = (INT_S32)x + px + offset, ay = (INT_S32)y + py + offset;
    const INT_S32 half = size / 2 + 1;
    mark_redraw_subarea(to_pixel(ax - half), to_pixel(ay - half), to_pixel(ax + half),
                        to_pixel(ay + half));
}

void WM_FOOTBALL_PITCH::mark_player(const WM_FOOTBALL_PITCH_PLAYER& player)
{
    if (is_on_pitch(player.x, player.y))
        mark_box(player.x, player.y, settings.player_size, 0);
}

void WM_FOOTBALL_PITCH::mark_ball()
{
    if (!is_on_pitch(ball_x, ball_y))
        return;
    mark_box(ball_x, ball_y, settings.ball_size, 0);
    // The shadow gets a square of the ball's size at its own offset. That is enough, as its radius
    // is five sixths of the ball's.
    mark_box(ball_x, ball_y, settings.ball_size, shadow_offset(ball_height));
}

// Every outfield token of a side whose shape is shown: the box around them may have changed.
void WM_FOOTBALL_PITCH::mark_team_shape(INT_S16 team)
{
    const INT_U16 flag = team == 0 ? fpf_home_shape : fpf_away_shape;
    // Without the shape flag no box is drawn, so marking the other tokens would only cost
    // redrawing. Goalkeepers are left out below because they do not count towards the box in
    // draw_team.
    if (!(settings.flags & flag) || players[team] == nullptr)
        return;
    for (INT_S16 i = 0; i < players_per_team; ++i)
        if (!players[team][i].goalkeeper)
            mark_player(players[team][i]);
}

// Below the ground counts as on it.
INT_S16 WM_FOOTBALL_PITCH::shadow_offset(INT_S16 ball_h) const
{
    const INT_S32 max_height = settings.ball_max_height > 0 ? settings.ball_max_height : 1;
    const INT_S32 h = ball_h < 0 ? 0 : ball_h > max_height ? max_height : ball_h;
    // Grows in proportion to the height: 100 of a maximum 200 with a largest offset of 30 gives
    // 15. The same value serves for drawing and for marking, so the two cannot drift apart.
    return to_pixel((INT_S64)h * settings.shadow_max_offset / max_height);
}

// The markings of one end: goal line at goal_line (x in landscape, y in portrait), k the
// direction into the pitch.
void WM_FOOTBALL_PITCH::draw_end(const LINES& l, INT_S32 goal_line, INT_S32 k, COLOUR line,
                                 INT_S16 lw)
{
    IMAGE& image = pitch_image;
    const FLOAT_64 d = get_scale();
    auto units = [d](FLOAT_64 n) { return (INT_S32)trunc_pixel(n * d); };
    // Positions given along the length and across it, turned into image coordinates.
    const INT_S32 centre = portrait ? l.cx : l.cy;
    const INT_S32 halfway = portrait ? l.cy : l.cx;
    const INT_S32 side1 = portrait ? l.x1 : l.y1, side2 = portrait ? l.x2 : l.y2;
    auto px = [this](INT_S32 along, INT_S32 across) { return to_pixel(portrait ? across : along); };
    auto py = [this](INT_S32 along, INT_S32 across) { return to_pixel(portrait ? along : across); };
    // The goal-line side of an area box, which is not drawn.
    const INT_U8 goal_side = portrait ? (k > 0 ? 4 : 8) : (k > 0 ? 1 : 2);
    const INT_S32 arc_radius = units(10);

    if (!settings.small_sided)
    {
        // In landscape the goal area sits lw / 2 pixels lower.
        const INT_S32 shift = portrait ? 0 : lw / 2;
        const INT_S32 ga_front = goal_line + k * units(6);
        const INT_S32 ga_low = centre - units(10) + shift, ga_high = centre + units(10) + shift;
        image.draw_rect(px(goal_line, ga_low), py(goal_line, ga_low), px(ga_front, ga_high),
                        py(ga_front, ga_high), line, lw, (INT_U8)(15 & ~goal_side));
        const INT_S32 pa_front = goal_line + k * units(18), pa_half = units(22);
        image.draw_rect(px(goal_line, centre - pa_half), py(goal_line, centre - pa_half),
                        px(pa_front, centre + pa_half), py(pa_front, centre + pa_half), line, lw,
                        (INT_U8)(15 & ~goal_side));
        const INT_S32 spot = goal_line + k * units(12);
        image.plot_circle(px(spot, centre), py(spot, centre), lw, line, 0,
                          IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
        if (arc_radius > 0)
        {
            // Limits drawing to the part between the front of the penalty area and the halfway
            // line. The spot is 12 units from the goal line and the radius is 10, so of the whole
            // circle only the arc from 18 to 22 units remains.
            ACTIVE_AREA_SCOPE strip(image, px(pa_front, -PIXEL_LIMIT), py(pa_front, -PIXEL_LIMIT),
                                    px(halfway, PIXEL_LIMIT), py(halfway, PIXEL_LIMIT));
            image.plot_circle(px(spot, centre), py(spot, centre), to_pixel(arc_radius), line, 0,
                              IMAGE::PLOT_CIRCLE_OUTLINE, lw, 1);
        }
    }
    else
    {
        const INT_S32 spot = goal_line + k * units(8);
        image.plot_circle(px(spot, centre), py(spot, centre), lw, line, 0,
                          IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
        const INT_S32 radius = units(settings.small_sided_radius);
        if (radius > 0)
        {
            // The circle is centred on the goal line itself, so half of it would fall behind the
            // goal. The scope keeps the half that lies in the field.
            ACTIVE_AREA_SCOPE half(image, px(goal_line, -PIXEL_LIMIT), py(goal_line, -PIXEL_LIMIT),
                                   px(halfway, PIXEL_LIMIT), py(halfway, PIXEL_LIMIT));
            image.plot_circle(px(goal_line, centre), py(goal_line, centre), to_pixel(radius), line,
                              0, IMAGE::PLOT_CIRCLE_OUTLINE, lw, 1);
        }
    }

    const INT_S32 corner = units(1);
    if (corner > 0)
    {
        // Full circles are drawn round both corners and the scope cuts them to the quarters inside
        // the field. It also ends before the goal is drawn, which lies outside this area.
        ACTIVE_AREA_SCOPE inside(image, px(goal_line, side1), py(goal_line, side1),
                                 px(halfway, side2), py(halfway, side2));
        for (const INT_S32 side : {side1, side2})
            image.plot_circle(px(goal_line, side), py(goal_line, side), to_pixel(corner), line, 0,
                              IMAGE::PLOT_CIRCLE_OUTLINE, lw, 1);
    }

    if (settings.goal_depth != 0)
    {
        // The goal is a filled box on the far side of the goal line, starting one pixel beyond it.
        // Depth and width are in whole pitch units, and the width is halved as an integer, so 7 is
        // drawn like 6.
        const INT_S32 back = goal_line - k * units(settings.goal_depth);
        const INT_S32 half = units(settings.goal_width / 2);
        image.fill_rect(px(goal_line - k, centre - half), py(goal_line - k, centre - half),
                        px(back, centre + half), py(back, centre + half), line, 1);
    }
}

void WM_FOOTBALL_PITCH::draw_team(INT_S16 team)
{
    IMAGE* back = surface;
    const WM_FOOTBALL_PITCH_PLAYER* tokens = players[team];
    if (back == nullptr || tokens == nullptr)
        return;
    const WM_FOOTBALL_PITCH_SETTINGS& s = settings;
    IMAGE& outfield = team == 0 ? home_image : away_image;
    IMAGE& keeper = team == 0 ? home_gk_image : away_gk_image;
    const COLOUR text = team == 0 ? s.home_text_colour : s.away_text_colour;
    const COLOUR keeper_text = team == 0 ? s.home_gk_text_colour : s.away_gk_text_colour;
    INT_S8 font;
    INT_S16 font_x, font_y;
    number_font(s, font, font_x, font_y);
    const INT_S32 size = s.player_size;
    const INT_S32 frames = player_frames > 0 ? player_frames : 1;
    // Starts as an inverted box, so the first outfield token sets all four sides. If none is on
    // the pitch, right stays below left and the shape is skipped further down.
    INT_S32 left = 32767, top = 32767, right = -1, bottom = -1;

    for (INT_S16 i = 0; i < players_per_team; ++i)
    {
        const WM_FOOTBALL_PITCH_PLAYER& p = tokens[i];
        if (!is_on_pitch(p.x, p.y))
            continue;
        const INT_S32 px = (INT_S32)x + p.x, py = (INT_S32)y + p.y;
        const INT_S16 tx = to_pixel(px - size / 2), ty = to_pixel(py - size / 2);
        IMAGE saved;
        if (p.alpha != 255)
        {
            saved.reset((INT_S16)size, (INT_S16)size);
            saved.get(tx, ty, back, IMAGE_COPY_SOLID);
        }
        // Spreads the full turn over the frames: with 16 frames, direction 90 gives 4 and 359
        // gives 15. The clamp keeps the source square inside the strip for any stored direction.
        INT_S32 frame = frames * p.direction / 360;
        frame = frame < 0 ? 0 : frame >= frames ? frames - 1 : frame;
        IMAGE& strip = p.goalkeeper ? keeper : outfield;
        back->copy(&strip, to_pixel(size * frame), 0, tx, ty, (INT_S16)size, (INT_S16)size,
                   IMAGE_COPY_BLEND);
        // A number of -1 means the token shows none. The buffer of 8 holds the longest 16-bit
        // value, six characters and the terminator.
        if (p.number != -1)
        {
            char number[8];
            std::snprintf(number, sizeof number, "%hd", p.number);
            back->draw_string(tx, ty, to_pixel(px + size / 2 - 1), to_pixel(py + size / 2 - 1),
                              p.goalkeeper ? keeper_text : text, COLOUR_INVISIBLE, COLOUR_INVISIBLE,
                              font, font_x, font_y, number, 0);
        }
        if ((s.flags & fpf_direction_lines) && text.is_visible())
        {
            // Direction 0 points up and angles grow clockwise. Screen y grows downwards, hence the
            // minus before the cosine: 90 degrees ends half a token to the right.
            const FLOAT_64 a = p.direction * TWO_PI / 360;
            back->draw_line(to_pixel(px), to_pixel(py),
                            to_pixel(px + (INT_S32)std::trunc(std::sin(a) * (size / 2))),
                            to_pixel(py + (INT_S32)std::trunc(-std::cos(a) * (size / 2))), text, 2,
                            1);
        }
        // Comes after the number and the direction line, so that they fade together with the
        // token.
        if (p.alpha != 255)
        {
            saved.realpha((INT_U8)(255 - p.alpha), 0, 0);
            saved.put(tx, ty, back, IMAGE_COPY_BLEND);
        }
        if (!p.goalkeeper)
        {
            left = px - size / 2 < left ? px - size / 2 : left;
            top = py - size / 2 < top ? py - size / 2 : top;
            right = px + size / 2 > right ? px + size / 2 : right;
            bottom = py + size / 2 > bottom ? py + size / 2 : bottom;
        }
    }

    const INT_U16 flag = team == 0 ? fpf_home_shape : fpf_away_shape;
    const COLOUR fill = team == 0 ? s.home_colour : s.away_colour;
    // The box is drawn after all tokens of the side because its corners are known only then. It
    // uses the side's fill colour, and an invisible one suppresses the box and its texts.
    if (!(s.flags & flag) || right < left || !fill.is_visible())
        return;
    back->draw_rect(to_pixel(left), to_pixel(top), to_pixel(right), to_pixel(bottom), fill, 1, 15);
    if (s.flags & fpf_shape_size_texts)
        draw_shape_texts(team, left, top, right, bottom);
}

// "Width" centred on the top of the shape box, "Height" on its left edge, in pitch units.
void WM_FOOTBALL_PITCH::draw_shape_texts(INT_S16 team, INT_S32 x1, INT_S32 y1, INT_S32 x2,
                                         INT_S32 y2)
{
    IMAGE* back = surface;
    const FLOAT_64 d = get_scale();
    // The sizes below are divided by the scale, so a pitch drawn with no width has to stop here.
    if (d <= 0)
        return;
    const COLOUR fill = team == 0 ? settings.home_colour : settings.away_colour;
    INT_S8 font;
    INT_S16 font_x, font_y;
    number_font(settings, font, font_x, font_y);
    const INT_S32 text_h = font_y;
    char text[64];

    // Turns pixels back into pitch units: a box 300 pixels wide at 6.957 pixels per unit reads
    // 43.1. The box includes half a token on each side, so the figure is a little larger than the
    // distance between the token centres.
    std::snprintf(text, sizeof text, "Width: %2.1lf", (x2 - x1) / d);
    INT_S32 text_w = back->get_string_width(font, font_x, font_y, text);
    INT_S32 tx = x1 + (x2 - x1 - text_w) / 2;
    // The background goes down before the text and covers the same rectangle, with 2 pixels to
    // spare at each side. An invisible label colour leaves the text directly on the pitch.
    if (settings.label_colour.is_visible())
        back->fill_rect(to_pixel(tx - 2), to_pixel(y1), to_pixel(tx + text_w + 2),
                        to_pixel(y1 + text_h + 4), settings.label_colour, 1);
    back->draw_string(to_pixel(tx - 2), to_pixel(y1), to_pixel(tx + text_w + 2),
                      to_pixel(y1 + text_h + 4), fill, COLOUR_INVISIBLE, COLOUR_INVISIBLE, font,
                      font_x, font_y, text, 0);

    std::snprintf(text, sizeof text, "Height: %2.1lf", (y2 - y1) / d);
    text_w = back->get_string_width(font, font_x, font_y, text);
    const INT_S32 ty = y1 + (y2 - y1 - text_h) / 2;
    if (settings.label_colour.is_visible())
        back->fill_rect(to_pixel(x1), to_pixel(ty - 2), to_pixel(x1 + text_w + 4),
                        to_pixel(ty + text_h + 2), settings.label_colour, 1);
    back->draw_string(to_pixel(x1), to_pixel(ty - 2), to_pixel(x1 + text_w + 4),
                      to_pixel(ty + text_h + 2), fill, COLOUR_INVISIBLE, COLOUR_INVISIBLE, font,
                      font_x, font_y, text, 0);
}

void WM_FOOTBALL_PITCH::get_token_image(IMAGE& out, INT_S16 index, IMAGE& strip, COLOUR text)
{
    // Index -1 asks for the bare token without a number. Other values must lie within the side,
    // otherwise the caller's image is left as it was. The number drawn is the index plus 1, not
    // the number stored in the token.
    if (index < -1 || index >= players_per_team)
        return;
    const INT_S16 n = (INT_S16)(strip.width / (player_frames > 0 ? player_frames : 1));
    out.reset(n, n);
    out.clear(COLOUR_INVISIBLE, 1);
    out.copy(&strip, 0, 0, 0, 0, n, n, IMAGE_COPY_BLEND);
    if (index < 0 || n <= 0)
        return;
    INT_S8 font;
    INT_S16 font_x, font_y;
    number_font(settings, font, font_x, font_y);
    char number[8];
    std::snprintf(number, sizeof number, "%hd", (INT_S16)(index + 1));
    out.draw_string(0, 0, (INT_S16)(n - 1), (INT_S16)(n - 1), text, COLOUR_INVISIBLE,
                    COLOUR_INVISIBLE, font, font_x, font_y, number, 0);
}

// A move's clock runs as the time since its start, so that it also ends when the 32-bit
// millisecond counter wraps during the move.
void WM_FOOTBALL_PITCH::update_team(INT_S16 team)
{
    WM_FOOTBALL_PITCH_PLAYER* tokens = players[team];
    if (tokens == nullptr)
        return;
    INT_U8 changed = 0;
    for (INT_S16 i = 0; i < players_per_team; ++i)
    {
        WM_FOOTBALL_PITCH_PLAYER& p = tokens[i];
        if (p.move_duration == 0)
            continue;
        // Unsigned subtraction stays right across the wrap: a start at 4294967200 and a current
        // time of 100 give 196 milliseconds.
        const INT_U32 elapsed = now_ms - p.move_start;
        INT_S16 nx = p.to_x, ny = p.to_y;
        if (elapsed < p.move_duration)
        {
            nx = move_step(p.from_x, p.to_x, elapsed, p.move_duration);
            ny = move_step(p.from_y, p.to_y, elapsed, p.move_duration);
        }
        else
            p.move_duration = 0;
        // A slow move often stays on the same pixel from one update to the next; nothing is
        // redrawn then.
        if (nx == p.x && ny == p.y)
            continue;
        // Marked before and after the change, so that both the old and the new place are redrawn.
        mark_player(p);
        p.x = nx;
        p.y = ny;
        mark_player(p);
        changed = 1;
    }
    // Done once after the loop, when all tokens of the side have their new places.
    if (changed)
        mark_team_shape(team);
}

void WM_FOOTBALL_PITCH::update_ball()
{
    if (ball_move_duration == 0)
        return;
    const INT_U32 elapsed = now_ms - ball_move_start;
    INT_S16 nx = ball_to_x, ny = ball_to_y, nh = ball_to_height;
    if (elapsed < ball_move_duration)
    {
        nx = move_step(ball_from_x, ball_to_x, elapsed, ball_move_duration);
        ny = move_step(ball_from_y, ball_to_y, elapsed, ball_move_duration);
        nh = move_step(ball_from_height, ball_to_height, elapsed, ball_move_duration);
    }
    else
        ball_move_duration = 0;
    // The height is compared as well, because a ball that only rises or falls still moves its
    // shadow and may change its image.
    if (nx == ball_x && ny == ball_y && nh == ball_height)
        return;
    mark_ball();
    ball_x = nx;
    ball_y = ny;
    ball_height = nh;
    mark_ball();
}

// ---- The variant with layout images ------------------------------------------------------------

WM_RZ_FOOTBALL_PITCH::WM_RZ_FOOTBALL_PITCH(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                           INT_U8 is_visible)
    : WM_FOOTBALL_PITCH(px, py, w, h, is_visible)
{
}

WM_RZ_FOOTBALL_PITCH::~WM_RZ_FOOTBALL_PITCH()
{
    // The object owns these three copies; setup made them with copy_name.
    delete[] grass_image_name;
    delete[] ball_image_name;
    delete[] player_image_name;
}

void WM_RZ_FOOTBALL_PITCH::setup(const char* grass, const char* ball, INT_S16 ball_frame_count,
                                 INT_S16 ball_count, const char* player, INT_S16 player_frame_count)
{
    // Copies first: a name may be the text being replaced.
    char* new_grass = copy_name(grass);
    char* new_ball = copy_name(ball);
    char* new_player = copy_name(player);
    delete[] grass_image_name;
    delete[] ball_image_name;
    delete[] player_image_name;
    grass_image_name = new_grass;
    ball_image_name = new_ball;
    player_image_name = new_player;
    // A strip holds at least one frame: its width is divided by the count.
    ball_image_frames = ball_frame_count > 0 ? ball_frame_count : 1;
    ball_image_total = ball_count > 0 ? ball_count : 0;
    player_image_frames = player_frame_count > 0 ? player_frame_count : 1;
    kit_third_colour = COLOUR_INVISIBLE;
}

void WM_RZ_FOOTBALL_PITCH::draw_grass_on_pitch()
{
    // Without a usable tile the pitch falls back to the generated grass, so a missing layout image
    // does not leave it empty.
    const IMAGE* tile = find_layout_image(grass_image_name);
    if (tile == nullptr)
    {
        WM_FOOTBALL_PITCH::draw_grass_on_pitch();
        return;
    }
    // The counters are 32-bit because the last step may pass 32767 when the image is close to the
    // largest size; a 16-bit counter would overflow there. Inside the loops both stay below the
    // image side, so the casts keep their value.
    for (INT_S32 ty = 0; ty < pitch_image.height; ty += tile->height)
        for (INT_S32 tx = 0; tx < pitch_image.width; tx += tile->width)
            pitch_image.copy(tile, 0, 0, (INT_S16)tx, (INT_S16)ty, tile->width, tile->height,
                             IMAGE_COPY_BLEND);
}

void WM_RZ_FOOTBALL_PITCH::create_player_images()
{
    // A kit taller than a token may be would make every faded token save a square of its size.
    const IMAGE* kit = find_layout_image(player_image_name);
    if (kit == nullptr || kit->height > MAX_TOKEN_SIZE)
    {
        WM_FOOTBALL_PITCH::create_player_images();
        return;
    }
    const COLOUR third = kit_third_colour;
    // All four strips come from the same kit and differ only in fill, text and third colour. The
    // outline colour is not used here.
    for_each_strip(*this, [kit, third](IMAGE& strip, COLOUR fill, COLOUR text, COLOUR) {
        strip = *kit;
        strip.set_trialpha_colours(fill, text, third, 1);
    });
    // The token size follows the height of the kit and replaces the configured one. draw_team
    // copies squares of this size at multiples of it, so frames are taken to be as wide as the
    // strip is high, and the redraw boxes fit the picture.
    settings.player_size = home_image.height;
    player_frames = player_image_frames > 0 ? player_image_frames : 1;
}

void WM_RZ_FOOTBALL_PITCH::create_ball_image()
{
    // With no manager, no name or no images asked for, the drawn ball of the base class is used.
    if (WM_PAGE_TOOL_MANAGER::me == nullptr || ball_image_name == nullptr ||
        ball_image_name[0] == 0 || ball_image_total <= 0)
    {
        WM_FOOTBALL_PITCH::create_ball_image();
        return;
    }
    free_ball_images();
    ball_images = new (std::nothrow) IMAGE[ball_image_total];
    if (ball_images == nullptr)
    {
        WM_FOOTBALL_PITCH::create_ball_image();
        return;
    }
    INT_U8 all_found = 1, any_found = 0;
    for (INT_S16 i = 0; i < ball_image_total; ++i)
    {
        // Image names are the base name with a number from 1: "ball" with a total of 3 looks for
        // ball1, ball2 and ball3, from the lowest height to the highest.
        const std::string name = std::string(ball_image_name) + std::to_string(i + 1);
        const IMAGE* found = find_layout_image(name.c_str());
        if (found == nullptr || found->height > MAX_TOKEN_SIZE)
        {
            all_found = 0;
            continue;
        }
        ball_images[i] = *found;
        // The first image found replaces the configured size, even with a smaller one, and later
        // images can only raise it. Heights of 16, 24 and 20 end at 24, so the saved square and
        // the redraw box cover the tallest image.
        if (!any_found || found->height > settings.ball_size)
            settings.ball_size = found->height;
        any_found = 1;
    }
    // One unusable image rejects the whole set, as draw_ball might pick the gap at some height.
    // The base version frees the partly filled array and sets count and frames for its single
    // image.
    if (!all_found)
    {
        WM_FOOTBALL_PITCH::create_ball_image();
        return;
    }
    // The count is set only when every image is in place; until then it stays 0 from
    // free_ball_images.
    ball_image_count = ball_image_total;
    ball_frames = ball_image_frames > 0 ? ball_image_frames : 1;
}
