// The library's pseudo-random generator: MT19937 whose position is restorable from one 32-bit
// random index (block seed in the high bits, position in the low 10), plus the global generator.
#ifndef RANDOM_H
#define RANDOM_H

#include "velk_types.h"

class RANDOM_SESSION
{
public:
    INT_S32 index;   // position of the next word, 623 down to 0; negative: block used up
    INT_U32 seed;    // seed of the current block; low 10 bits always 0
    INT_U32 mt[624]; // the generated block

    // Seeded from the clock: position 0 of a block whose seed is the time in seconds << 10.
    RANDOM_SESSION();

    void set_random_index(INT_U32 random_index);
    INT_U32 get_random_index() const;
    // An integer in [low, high); low, with no word drawn, when low >= high.
    INT_S32 get_random_number(INT_S32 low, INT_S32 high);
    // A number in [low, high) that clusters around peak; low unless low <= peak <= high, low < high.
    INT_S32 get_weighted_random_number(INT_S32 low, INT_S32 peak, INT_S32 high);
    // A value in [0, scale) for a positive scale.
    FLOAT_64 get_random_double(FLOAT_64 scale);

private:
    INT_U32 draw();
};

extern RANDOM_SESSION global_session;

// The free forms draw from global_session.
INT_S32 get_random_number(INT_S32 count);
INT_S32 get_random_number(INT_S32 low, INT_S32 high);
INT_S32 get_weighted_random_number(INT_S32 low, INT_S32 peak, INT_S32 high);
FLOAT_64 get_random_double(FLOAT_64 scale);
FLOAT_64 get_random_double(FLOAT_64 low, FLOAT_64 high);
INT_U32 get_random_index();
void set_random_index(INT_U32 random_index);

// Writes a source header holding a shuffled lookup table of repeats copies of 0 .. max_value - 1.
void create_random_table(INT_S32 max_value, INT_S32 repeats, INT_S32 shuffles, const char* path);
// Appends a spread report of the global generator over [0, count) to the file at path.
void test_random_table(INT_S32 count, const char* path);

#endif
