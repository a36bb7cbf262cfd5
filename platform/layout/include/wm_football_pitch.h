// WM_FOOTBALL_PITCH: a football pitch seen from above, fitted into its rectangle in landscape or
// portrait, with two teams of player tokens and a ball placed in pitch coordinates that jump or
// glide to their positions; WM_RZ_FOOTBALL_PITCH takes its pictures from layout image resources.
#ifndef WM_FOOTBALL_PITCH_H
#define WM_FOOTBALL_PITCH_H

#include "colour.h"
#include "image.h"
#include "velk_types.h"
#include "wm_screen_object.h"

// ---- Constants ---------------------------------------------------------------------------------

// Settings flags (WM_FOOTBALL_PITCH_SETTINGS::flags).
enum : INT_U16
{
    fpf_home_shape = 0x0001,
    fpf_away_shape = 0x0002,
    fpf_shape_size_texts = 0x0004,
    fpf_align_top = 0x0008,
    fpf_align_bottom = 0x0010,
    fpf_align_left = 0x0020,
    fpf_align_right = 0x0040,
    fpf_direction_lines = 0x0080,
    fpf_portrait = 0x0100,
    fpf_landscape = 0x0200
};

// Grass kind bits (WM_FOOTBALL_PITCH_SETTINGS::grass).
enum : INT_U8
{
    fpg_standard = 0x01,
    fpg_wet = 0x02,
    fpg_maybe_wet = 0x04,
    fpg_wet_colours = 0x08,
    fpg_snowy = 0x10,
    fpg_frosty = 0x20
};

// Mowing pattern bits (WM_FOOTBALL_PITCH_SETTINGS::pattern).
enum : INT_U8
{
    fpp_across_bands = 0x01,
    fpp_along_bands = 0x02,
    fpp_rings = 0x04
};

// A coordinate of a token or of the ball that is not on the pitch.
const INT_S16 FOOTBALL_PITCH_OFF = (INT_S16)0x8000;

// ---- Types -------------------------------------------------------------------------------------

// Sizes in pitch units (yards) unless said otherwise. setup clamps what would break the drawing:
// see WM_FOOTBALL_PITCH::validate_settings.
struct WM_FOOTBALL_PITCH_SETTINGS
{
    INT_U16 flags = 0;
    INT_S16 length = 110;
    INT_S16 width = 70;
    INT_S16 border = 5;
    INT_S16 goal_depth = 2; // 0: no goals
    INT_S16 goal_width = 8;
    INT_S16 line_width = 2;   // tenths of a unit
    INT_S16 player_size = 12; // pixels
    INT_S16 ball_size = 6;    // pixels
    INT_U8 number_font = 255; // 255: the back buffer's default font
    INT_S16 number_font_x_sz = -1, number_font_y_sz = -1;
    INT_U8 grass = fpg_standard;
    INT_U8 pattern = fpp_across_bands;
    COLOUR line_colour = COLOUR_WHITE;
    COLOUR snow_line_colour = COLOUR(0xFF2040C0u);
    COLOUR thirds_colour = COLOUR(0x60FFFFFFu);
    COLOUR label_colour = COLOUR(0xC0000000u);
    COLOUR home_colour = COLOUR(0xFFD02020u);
    COLOUR home_text_colour = COLOUR_WHITE;
    COLOUR home_outline_colour = COLOUR_BLACK;
    COLOUR away_colour = COLOUR(0xFF2040D0u);
    COLOUR away_text_colour = COLOUR_WHITE;
    COLOUR away_outline_colour = COLOUR_BLACK;
    COLOUR home_gk_colour = COLOUR(0xFFE0E020u);
    COLOUR home_gk_text_colour = COLOUR_BLACK;
    COLOUR home_gk_outline_colour = COLOUR_BLACK;
    COLOUR away_gk_colour = COLOUR(0xFF20C0C0u);
    COLOUR away_gk_text_colour = COLOUR_BLACK;
    COLOUR away_gk_outline_colour = COLOUR_BLACK;
    COLOUR ball_colour = COLOUR_WHITE;
    INT_S16 ball_roll_distance = 4; // pixels of travel per roll frame
    INT_S16 ball_max_height = 30;   // pixels
    INT_S16 shadow_max_offset = 6;  // pixels
    INT_S16 shadow_strength = 40;   // percent
    INT_U8 small_sided = 0;
    INT_S16 small_sided_radius = 8;
    INT_U8 small_sided_halfway = 0;
};

struct WM_FOOTBALL_PITCH_PLAYER
{
    INT_S16 x = FOOTBALL_PITCH_OFF, y = FOOTBALL_PITCH_OFF; // object pixels
    INT_U8 goalkeeper = 0;
    INT_U8 alpha = 255;
    INT_S16 direction = 0; // degrees as drawn, 0 up, clockwise
    INT_S16 from_x = 0, from_y = 0, to_x = 0, to_y = 0;
    INT_U32 move_duration = 0; // ms; 0: not moving
    INT_U32 move_start = 0;
    INT_S16 number = -1; // -1: none
};

class WM_FOOTBALL_PITCH : public WM_SCREEN_OBJECT
{
public:
    WM_FOOTBALL_PITCH_SETTINGS settings;
    INT_S16 ball_frames = 1;
    INT_S16 player_frames = 1;
    INT_S16 ball_image_count = 0;
    IMAGE pitch_image;
    IMAGE* ball_images = nullptr; // owned, smallest height first
    IMAGE home_image, away_image, home_gk_image, away_gk_image;
    INT_U8 portrait = 0;
    INT_S16 drawn_width = 0, drawn_height = 0;
    INT_U8 show_thirds = 0;
    INT_S16 players_per_team = 0;
    WM_FOOTBALL_PITCH_PLAYER* players[2] = {nullptr, nullptr}; // owned; 0 home, 1 away
    INT_S16 ball_x = FOOTBALL_PITCH_OFF, ball_y = FOOTBALL_PITCH_OFF;
    INT_S16 ball_height = 0;
    INT_U8 ball_alpha = 255;
    INT_S16 ball_from_x = 0, ball_from_y = 0, ball_from_height = 0;
    INT_S16 ball_to_x = 0, ball_to_y = 0, ball_to_height = 0;
    INT_U32 ball_move_duration = 0, ball_move_start = 0;
    INT_S16 origin_x = 0, origin_y = 0;

    // Visible, at (px, py) with the given size, with the default settings; setup sizes it.
    WM_FOOTBALL_PITCH(INT_S16 px = 0, INT_S16 py = 0, INT_S16 w = 0, INT_S16 h = 0,
                      INT_U8 is_visible = 1);
    ~WM_FOOTBALL_PITCH() override;

    // Takes the rectangle, the settings (null: keep), the thirds lines and the token count
    // (0 or less: no tokens), then draws the pitch image. Tokens start off the pitch.
    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
               const WM_FOOTBALL_PITCH_SETTINGS* new_settings, INT_U8 thirds, INT_S16 per_team);
    void create_pitch_images();

    // ---- Virtual operations of the screen object ----
    WM_MESG update(INT_U8 modal_pass) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // ---- Virtual operations of the pitch ----
    virtual void draw_grass_on_pitch();
    virtual void create_ball_image();
    virtual void create_player_images();

    // ---- Positions and moves ----
    // Object pixel of a position in tenths of a unit, without a range check.
    void map_to_coords(INT_S16 px, INT_S16 py, INT_S16& out_x, INT_S16& out_y);
    // Object pixel of marking point 1 to 13 (corners, centre, penalty and goal area corners,
    // penalty spots); (0, 0) for anything else.
    void get_point_of_interest(INT_U8 which, INT_S16& out_x, INT_S16& out_y);
    // Move time 0 jumps. A position off the pitch takes the token off.
    void set_player_position(INT_S16 team, INT_S16 index, INT_S16 px, INT_S16 py, INT_S16 direction,
                             INT_U8 goalkeeper, INT_U32 move_ms);
    void set_ball_position(INT_S16 px, INT_S16 py, INT_S16 height, INT_U32 move_ms);
    // Absolute window coordinates; -1 for an unknown token or a coordinate off the pitch. With
    // target set, a running move's target.
    void get_player_coords(INT_S16 team, INT_S16 index, INT_S16& out_x, INT_S16& out_y,
                           INT_U8 target);
    void get_ball_coords(INT_S16& out_x, INT_S16& out_y, INT_U8 target);
    void set_players_alpha_value(INT_S16 team, INT_S16 index, INT_U8 alpha);
    // 255 for an unknown token.
    INT_U8 get_players_alpha_value(INT_S16 team, INT_S16 index);
    void set_ball_alpha_value(INT_U8 alpha);
    INT_U8 get_ball_alpha_value();

    // ---- Drawing ----
    void draw_grass_patterns();
    void draw_markings();
    void draw_players();
    void draw_ball();
    // The first frame of a strip in an n x n image, with the shirt number index + 1 when the
    // index is 0 or more; an index outside -1 .. players_per_team - 1 leaves out unchanged.
    void get_home_image(IMAGE& out, INT_S16 index);
    void get_away_image(IMAGE& out, INT_S16 index);
    void get_home_gk_image(IMAGE& out, INT_S16 index);
    void get_away_gk_image(IMAGE& out, INT_S16 index);
    void get_ball_image(IMAGE& out);
    void draw_wear();

    // Pixels per pitch unit.
    FLOAT_64 get_scale() const;
    // Brings every setting into the range the drawing and the arithmetic need (create_pitch_images
    // runs it): length, width, roll distance and maximum ball height at least 1; border, goal
    // depth, goal width, line width, small-sided radius and shadow offset at least 0; player and
    // ball size 1 to 512 pixels; shadow strength 0 to 100; a font size below 1 the default (-1).
    void validate_settings();

protected:
    void free_ball_images();

private:
    struct LINES
    {
        INT_S32 x1, y1, x2, y2, cx, cy;
    };
    LINES get_lines() const;
    WM_FOOTBALL_PITCH_PLAYER* find_player(INT_S16 team, INT_S16 index);
    void mark_box(INT_S16 px, INT_S16 py, INT_S16 size, INT_S16 offset);
    void mark_player(const WM_FOOTBALL_PITCH_PLAYER& player);
    void mark_ball();
    void mark_team_shape(INT_S16 team);
    INT_S16 shadow_offset(INT_S16 height) const;
    void draw_end(const LINES& lines, INT_S32 goal_line, INT_S32 k, COLOUR line, INT_S16 lw);
    void draw_team(INT_S16 team);
    void draw_shape_texts(INT_S16 team, INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2);
    void get_token_image(IMAGE& out, INT_S16 index, IMAGE& strip, COLOUR text);
    void update_team(INT_S16 team);
    void update_ball();
};

// The pitch whose grass, tokens and ball come from named images of the page layout runtime,
// falling back to the drawn ones when a name finds no loaded image.
class WM_RZ_FOOTBALL_PITCH : public WM_FOOTBALL_PITCH
{
public:
    char* grass_image_name = nullptr; // owned texts
    char* ball_image_name = nullptr;
    char* player_image_name = nullptr;
    INT_S16 player_image_frames = 1;
    INT_S16 ball_image_frames = 1;
    INT_S16 ball_image_total = 0;
    COLOUR kit_third_colour = COLOUR_INVISIBLE;

    WM_RZ_FOOTBALL_PITCH(INT_S16 px = 0, INT_S16 py = 0, INT_S16 w = 0, INT_S16 h = 0,
                         INT_U8 is_visible = 1);
    ~WM_RZ_FOOTBALL_PITCH() override;

    // Stores the names and counts; it draws nothing and runs before WM_FOOTBALL_PITCH::setup.
    // Frame counts below 1 become 1, a negative image count 0.
    void setup(const char* grass, const char* ball, INT_S16 ball_frame_count, INT_S16 ball_count,
               const char* player, INT_S16 player_frame_count);
    using WM_FOOTBALL_PITCH::setup;

    void draw_grass_on_pitch() override;
    void create_ball_image() override;
    void create_player_images() override;
};

#endif
