// MT19937 with a restorable random index, the global generator and its free functions, and two
// offline utilities that write a shuffled lookup table and a spread report.
#include "random.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host_files.h"

namespace {

constexpr INT_U32 INIT_MULTIPLIER = 1812433253u;
constexpr INT_U32 MATRIX_A = 0x9908B0DFu;
constexpr INT_U32 UPPER_MASK = 0x80000000u;
constexpr INT_U32 LOWER_MASK = 0x7FFFFFFFu;
constexpr INT_S32 BLOCK_WORDS = 624;
constexpr INT_S32 MIDDLE_DISTANCE = 397;
constexpr INT_U32 POSITION_BITS = 0x3FFu;
constexpr FLOAT_64 DOUBLE_DIVISOR = 2147483647.0;
constexpr INT_S32 REPORT_DRAWS = 1966050;

// The 31-bit draw scaled to [0, 0x7FFFFFFF) without a division.
INT_U32 scale_to_31_bits(INT_U32 r)
{
    return INT_U32((INT_U64(r) * 0xFFFFFFFEull) >> 32);
}

} // namespace

RANDOM_SESSION global_session;

RANDOM_SESSION::RANDOM_SESSION()
{
    set_random_index(INT_U32(time(nullptr)) << 10);
}

void RANDOM_SESSION::set_random_index(INT_U32 random_index)
{
    seed = random_index & ~POSITION_BITS;
    INT_U32 position = random_index & POSITION_BITS;
    index = position > INT_U32(BLOCK_WORDS - 1) ? BLOCK_WORDS - 1 : INT_S32(position);

    mt[0] = seed;
    for (INT_S32 i = 1; i < BLOCK_WORDS; ++i)
        mt[i] = INIT_MULTIPLIER * (mt[i - 1] ^ (mt[i - 1] >> 30)) + INT_U32(i);
    for (INT_S32 i = 0; i < BLOCK_WORDS; ++i)
    {
        INT_U32 y = (mt[i] & UPPER_MASK) | (mt[(i + 1) % BLOCK_WORDS] & LOWER_MASK);
        mt[i] = mt[(i + MIDDLE_DISTANCE) % BLOCK_WORDS] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
    }
}

INT_U32 RANDOM_SESSION::get_random_index() const
{
    // A used-up block continues with the block its next draw would seed; naming that block keeps
    // the index an exact replay point (OR-ing the -1 position in would give 0xFFFFFFFF).
    if (index < 0)
        return (mt[MIDDLE_DISTANCE] & ~POSITION_BITS) | INT_U32(BLOCK_WORDS - 1);
    return seed | INT_U32(index);
}

INT_U32 RANDOM_SESSION::draw()
{
    // Positions count down; the next block is seeded from a word of the used-up one, so that
    // the whole position stays expressible as one random index.
    if (index < 0)
        set_random_index(mt[MIDDLE_DISTANCE] | POSITION_BITS);
    INT_U32 y = mt[index--];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & LOWER_MASK;
}

INT_S32 RANDOM_SESSION::get_random_number(INT_S32 low, INT_S32 high)
{
    if (low >= high)
        return low;
    INT_U32 r = draw();
    INT_S32 difference = INT_S32(INT_U32(high) - INT_U32(low));
    INT_S64 offset = (INT_S64(difference) * INT_S64(r)) >> 31;
    return INT_S32(INT_U32(low) + INT_U32(offset));
}

INT_S32 RANDOM_SESSION::get_weighted_random_number(INT_S32 low, INT_S32 peak, INT_S32 high)
{
    if (!(low <= peak && peak <= high && low < high))
        return low;
    INT_S32 below = peak > low ? get_random_number(0, peak - low) : 0;
    INT_S32 above = high > peak ? get_random_number(0, high - peak) : 0;
    if (below == 0 && above == 0)
        return peak;
    return get_random_number(peak - below, peak + above);
}

FLOAT_64 RANDOM_SESSION::get_random_double(FLOAT_64 scale)
{
    return FLOAT_64(scale_to_31_bits(draw())) * scale / DOUBLE_DIVISOR;
}

// ---------------------------------------------------------------------------------------------
// Free functions on the global generator

INT_S32 get_random_number(INT_S32 count)
{
    return count <= 0 ? 0 : global_session.get_random_number(0, count);
}

INT_S32 get_random_number(INT_S32 low, INT_S32 high)
{
    return global_session.get_random_number(low, high);
}

INT_S32 get_weighted_random_number(INT_S32 low, INT_S32 peak, INT_S32 high)
{
    return global_session.get_weighted_random_number(low, peak, high);
}

FLOAT_64 get_random_double(FLOAT_64 scale)
{
    return global_session.get_random_double(scale);
}

FLOAT_64 get_random_double(FLOAT_64 low, FLOAT_64 high)
{
    // The same 31-bit value as the one-argument form: the draw scaled to [0, 0x7FFFFFFF).
    INT_S32 n = global_session.get_random_number(0, 0x7FFFFFFF);
    return low + (high - low) * FLOAT_64(n) / DOUBLE_DIVISOR;
}

INT_U32 get_random_index()
{
    return global_session.get_random_index();
}

void set_random_index(INT_U32 random_index)
{
    global_session.set_random_index(random_index);
}

// ---------------------------------------------------------------------------------------------
// Offline utilities

void create_random_table(INT_S32 max_value, INT_S32 repeats, INT_S32 shuffles, const char* path)
{
    if (path == nullptr || max_value <= 0 || repeats <= 0 ||
        INT_S64(max_value) * repeats > INT32_MAX)
        return;
    INT_S32 size = max_value * repeats;
    INT_S32* table = static_cast<INT_S32*>(malloc(sizeof(INT_S32) * size_t(size)));
    if (table == nullptr)
        return;
    for (INT_S32 i = 0; i < size; ++i)
        table[i] = i % max_value;
    for (INT_S32 s = 0; s < shuffles; ++s)
    {
        INT_U64 a = (INT_U64(rand()) * INT_U64(rand())) % INT_U64(size);
        INT_U64 b = (INT_U64(rand()) * INT_U64(rand())) % INT_U64(size);
        INT_S32 keep = table[a];
        table[a] = table[b];
        table[b] = keep;
    }
    FILE* file = host_open_file(path, "w");
    if (file == nullptr)
    {
        free(table);
        return;
    }
    char width_text[16];
    INT_S32 width = snprintf(width_text, sizeof(width_text), "%d", max_value);
    fputs("//////////////////////////////////////////////////////////////////////////////\n"
          "//\n"
          "// Generated random lookup table: every value from 0 to the maximum value\n"
          "// appears the same number of times, in shuffled order. Do not edit by hand;\n"
          "// run create_random_table again to make a new one.\n"
          "//\n"
          "//////////////////////////////////////////////////////////////////////////////\n\n",
          file);
    fputs("#ifdef RANDOM_CPP\n\n", file);
    fprintf(file,
            "// table generated by create_random_table( %d /*max_num*/, %d /*repeats*/, %d "
            "/*shuffles*/, %s /*file*/ );\n",
            max_value, repeats, shuffles, path);
    fprintf(file, "static INT_S32 random_max_value\t= %d;\n", max_value);
    fprintf(file, "static INT_S32 random_table_sz\t= %d;\n", size);
    fputs("static INT_S32 random_table[]\t\t=\n{\n\t", file);
    for (INT_S32 i = 0; i < size; ++i)
        fprintf(file, "%*d%c%s", width, table[i], i == size - 1 ? ' ' : ',',
                (i + 1) % 10 == 0 ? "\n\t" : " ");
    fputs("\n};\n\n#endif", file);
    fclose(file);
    free(table);
}

void test_random_table(INT_S32 count, const char* path)
{
    if (count < 1 || path == nullptr)
        return;
    INT_S32* tally = static_cast<INT_S32*>(calloc(size_t(count), sizeof(INT_S32)));
    if (tally == nullptr)
        return;
    for (INT_S32 i = 0; i < REPORT_DRAWS; ++i)
    {
        INT_S32 value = get_random_number(count);
        if (value >= 0 && value < count)
            ++tally[value];
    }
    INT_S32 fewest = -1, most = -1, unreturned = 0;
    INT_S64 sum = 0;
    for (INT_S32 v = 0; v < count; ++v)
    {
        sum += tally[v];
        if (tally[v] == 0)
        {
            ++unreturned;
            continue;
        }
        if (fewest < 0 || tally[v] < tally[fewest])
            fewest = v;
        if (most < 0 || tally[v] >= tally[most])
            most = v;
    }
    FILE* file = host_open_file(path, "a");
    if (file)
    {
        fprintf(file,
                "\nRandom report for %d (%d numbers)\nMIN - %d was retured %d times\nMAX - %d was "
                "retured %d "
                "times\nAverage times each number retuned %d\nUnreturned values %d\n",
                count, REPORT_DRAWS, fewest, fewest >= 0 ? tally[fewest] : 0, most,
                most >= 0 ? tally[most] : 0, INT_S32(sum / count), unreturned);
        fclose(file);
    }
    free(tally);
}
