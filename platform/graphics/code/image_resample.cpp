// Resampling: IMAGE::resize settles the target size from the request, keep-aspect and the caps,
// then steps through the pixels by nearest neighbour in 16.16 fixed point or runs the separable
// two-pass bilinear scaler.
#include "image.h"

#include "host_system.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

class CGenericFilter
{
public:
    explicit CGenericFilter(double filter_width) : width(filter_width) {}
    virtual ~CGenericFilter() = default;
    virtual double Filter(double x) = 0;
    double GetWidth() const { return width; }

protected:
    // Reach of the kernel on either side of its centre; CalcContributions sizes its window from
    // this, so Filter should give 0 beyond it.
    double width;
};

class CBilinearFilter : public CGenericFilter
{
public:
    CBilinearFilter() : CGenericFilter(1.0) {}
    double Filter(double x) override
    {
        // A triangle: distance 0 weighs 1, 0.25 weighs 0.75, and from 1 onwards nothing is left.
        x = fabs(x);
        return x < width ? width - x : 0.0;
    }
};

// The weights of one pass: per destination index the first and last source index it reads and
// window weights starting at first.
struct LineContribType
{
    std::vector<double> weights; // line_length x window_size
    // Both ends are inclusive. A last below first marks an empty range, which Combine turns into
    // 0.
    std::vector<int> first, last;
    int window_size = 0;
    int line_length = 0;
};

// Scale filters rows into an intermediate image that has the new width and the old height, then
// filters the columns of that into the destination. Both passes take their weights from
// CalcContributions and sum pixels through Combine, so a change to either affects both directions.
template <class FilterClass>
class C2PassScale
{
public:
    // Called before each row of either pass; returning false cancels the scaling.
    typedef bool (*PROGRESS_CALLBACK)(INT_U8 percent);

    explicit C2PassScale(PROGRESS_CALLBACK callback = nullptr) : progress(callback) {}
    virtual ~C2PassScale() = default;

    // Scales source into destination (sizes and pitches in pixels); null when cancelled.
    COLOUR* Scale(const COLOUR* source, unsigned long source_width, unsigned long source_pitch,
                  unsigned long source_height, COLOUR* destination, unsigned long dest_width,
                  unsigned long dest_pitch, unsigned long dest_height)
    {
        // Cleared on each call so that a scaler can be used again after a cancelled run.
        cancelled = false;
        // One row per source row, spaced by dest_pitch, so the second pass can use the same pitch
        // for reading and writing.
        std::vector<COLOUR> buffer(source_height * dest_pitch);
        HorizScale(source, source_width, source_pitch, source_height, buffer.data(), dest_width,
                   dest_pitch);
        // A cancel in the first pass leaves the destination untouched; one in the second leaves
        // the rows already finished there, though null is returned.
        if (cancelled)
            return nullptr;
        VertScale(buffer.data(), dest_width, dest_pitch, source_height, destination, dest_pitch,
                  dest_height);
        return cancelled ? nullptr : destination;
    }

private:
    PROGRESS_CALLBACK progress;
    bool cancelled = false;

    void CalcContributions(LineContribType& contrib, int line_size, int source_size, double scale)
    {
        FilterClass filter;
        const double filter_width = filter.GetWidth();
        double support = filter_width, filter_scale = 1.0;
        // When shrinking, the kernel widens so that source pixels between two centres still count.
        // At scale 0.5 support grows from 1 to 2 and the window to 2 * 2 + 2 = 6.
        if (scale < 1.0)
        {
            support = filter_width / scale;
            filter_scale = scale;
        }
        contrib.window_size = 2 * (int)ceil(support) + 2;
        contrib.line_length = line_size;
        contrib.weights.assign((size_t)line_size * contrib.window_size, 0.0);
        contrib.first.assign((size_t)line_size, 0);
        contrib.last.assign((size_t)line_size, -1);
        for (int u = 0; u < line_size; u++)
        {
            // Position in source pixels: at scale 2, destination index 3 is centred on 1.5 and
            // blends source pixels 1 and 2 by half each.
            const double centre = u / scale;
            int first = (int)floor(centre - support);
            int last = (int)ceil(centre + support);
            // Windows are cut at the image edges rather than repeating or mirroring pixels; the
            // division by total below makes up for the lost weight.
            if (first < 0)
                first = 0;
            if (last > source_size - 1)
                last = source_size - 1;
            // The window always covers the support; a last index past it is cut.
            if (last - first + 1 > contrib.window_size)
                last = first + contrib.window_size - 1;
            contrib.first[(size_t)u] = first;
            contrib.last[(size_t)u] = last;
            double* weights = &contrib.weights[(size_t)u * contrib.window_size];
            double total = 0.0;
            for (int i = first; i <= last; i++)
            {
                const double weight = filter_scale * filter.Filter(filter_scale * (centre - i));
                weights[i - first] = weight;
                total += weight;
            }
            // Weights must sum to 1 or edges would darken. At scale 0.5, index 0 has weights 0.5
            // and 0.25 left, which become 2/3 and 1/3. A zero total is not divided by.
            if (total > 0.0)
                for (int i = first; i <= last; i++)
                    weights[i - first] /= total;
        }
    }

    // Each channel accumulates in 8 bits: every partial sum is truncated and reduced to its low
    // 8 bits before the next contribution is added.
    static COLOUR Combine(const COLOUR* source, ptrdiff_t step, int first, int last,
                          const double* weights)
    {
        if (last < first)
            return 0;
        INT_U8 a = 0, r = 0, g = 0, b = 0;
        for (int i = first; i <= last; i++)
        {
            // The step selects the direction: 1 reads along a row, the source pitch reads down a
            // column.
            const INT_U32 pixel = source[(ptrdiff_t)i * step].colour;
            const double weight = weights[i - first];
            // Order and truncation shape the result: two pixels of 255 at weight 0.5 give 127,
            // then 254.5 cut to 254. Summing in floating point or in another order would change
            // output.
            a = (INT_U8)(INT_S32)(a + (double)(pixel >> 24) * weight);
            r = (INT_U8)(INT_S32)(r + (double)((pixel >> 16) & 0xFF) * weight);
            g = (INT_U8)(INT_S32)(g + (double)((pixel >> 8) & 0xFF) * weight);
            b = (INT_U8)(INT_S32)(b + (double)(pixel & 0xFF) * weight);
        }
        // Channels are filtered independently: colour is not weighted by alpha, so the RGB of
        // transparent pixels also bleeds into its neighbours.
        return (INT_U32)a << 24 | (INT_U32)r << 16 | (INT_U32)g << 8 | b;
    }

    void ScaleRow(const COLOUR* source, unsigned long source_pitch, COLOUR* destination,
                  unsigned long dest_pitch, unsigned long row, const LineContribType& contrib)
    {
        const COLOUR* in = source + row * source_pitch;
        COLOUR* out = destination + row * dest_pitch;
        for (int x = 0; x < contrib.line_length; x++)
            out[x] = Combine(in, 1, contrib.first[(size_t)x], contrib.last[(size_t)x],
                             &contrib.weights[(size_t)x * contrib.window_size]);
    }

    void HorizScale(const COLOUR* source, unsigned long source_width, unsigned long source_pitch,
                    unsigned long height, COLOUR* destination, unsigned long dest_width,
                    unsigned long dest_pitch)
    {
        LineContribType contrib;
        // The weights depend on the two widths alone, so one table serves all the rows.
        CalcContributions(contrib, (int)dest_width, (int)source_width,
                          (double)dest_width / (double)source_width);
        for (unsigned long i = 0; i < height; i++)
        {
            // This pass reports 0 to 49 percent and the vertical one 50 to 99; 100 is not
            // reported.
            if (progress && !progress((INT_U8)((double)i / height * 50)))
            {
                cancelled = true;
                return;
            }
            ScaleRow(source, source_pitch, destination, dest_pitch, i, contrib);
        }
    }

    // Columns are filtered a destination row at a time: each pixel sums the same contributions
    // in the same order as a walk down its column would, while the reads stay along rows.
    void VertScale(const COLOUR* source, unsigned long width, unsigned long source_pitch,
                   unsigned long source_height, COLOUR* destination, unsigned long dest_pitch,
                   unsigned long dest_height)
    {
        LineContribType contrib;
        CalcContributions(contrib, (int)dest_height, (int)source_height,
                          (double)dest_height / (double)source_height);
        for (unsigned long y = 0; y < dest_height; y++)
        {
            if (progress && !progress((INT_U8)((double)y / dest_height * 50 + 50)))
            {
                cancelled = true;
                return;
            }
            const int first = contrib.first[y], last = contrib.last[y];
            const double* weights = &contrib.weights[y * contrib.window_size];
            COLOUR* out = destination + y * dest_pitch;
            for (unsigned long x = 0; x < width; x++)
                out[x] = Combine(source + x, (ptrdiff_t)source_pitch, first, last, weights);
        }
    }
};

void quick_scale(const COLOUR* source, int source_width, int source_pitch, int source_height,
                 COLOUR* destination, int width, int pitch, int height)
{
    // Both target sides must be above 0, as they divide. Steps round down, which keeps the last
    // read inside the source: 5 pixels to 3 give a step of 109226 and read columns 0, 1 and 3.
    const INT_U32 x_step = (INT_U32)(((INT_U64)source_width << 16) / (INT_U32)width);
    const INT_U32 y_step = (INT_U32)(((INT_U64)source_height << 16) / (INT_U32)height);
    INT_U32 y_pos = 0;
    for (int y = 0; y < height; y++, y_pos += y_step)
    {
        const COLOUR* in = source + (ptrdiff_t)(y_pos >> 16) * source_pitch;
        COLOUR* out = destination + (ptrdiff_t)y * pitch;
        INT_U32 x_pos = 0;
        for (int x = 0; x < width; x++, x_pos += x_step)
            out[x] = in[x_pos >> 16];
    }
}

} // namespace

// A side of -1 means the current size, or with keep_aspect the size that follows from the other
// side. The size is settled completely before the pixel buffer is touched, so the early returns
// leave the image's size and pixels as they were.
void IMAGE::resize(INT_S16 w_in, INT_S16 h_in, INT_U8 filtered)
{
    if (external_pixels)
        return;
    int w = w_in, h = h_in;
    enum
    {
        DERIVE_NONE,
        DERIVE_HEIGHT,
        DERIVE_WIDTH
    } derive = DERIVE_NONE;
    // Deriving needs a current shape to copy and at least one requested side; otherwise the sides
    // are taken as given.
    if (keep_aspect && !(w == -1 && h == -1) && width > 0 && height > 0)
    {
        // With both sides given, the one that must shrink more is kept so the result fits the box:
        // 200x100 into 50x50 compares 4 with 2, keeps width 50 and derives height 25.
        if (h == -1)
            derive = DERIVE_HEIGHT;
        else if (w == -1)
            derive = DERIVE_WIDTH;
        else
            derive = (double)width / w > (double)height / h ? DERIVE_HEIGHT : DERIVE_WIDTH;
    }
    if (w == -1)
        w = width;
    if (h == -1)
        h = height;
    // Other negative values, such as -2, are refused; 0 passes.
    if (w < 0 || h < 0)
        return;
    // Caps apply to the requested sides before deriving, so the derived side follows the capped
    // one. A cap of 0 or less means no limit.
    if (max_width > 0 && w > max_width)
        w = max_width;
    if (max_height > 0 && h > max_height)
        h = max_height;
    if (derive == DERIVE_HEIGHT)
    {
        // The 64-bit product cannot overflow, and the result is cut down, so thin images can reach
        // 0: 1000x5 at width 100 gives height 0.
        h = (int)((INT_S64)height * w / width);
        // The derived side past its cap: that side takes the cap and the other follows it.
        if (max_height > 0 && h > max_height)
        {
            // A 100x200 image asked for width 80 derives height 160; with max_height 100 it ends
            // as 50x100. On this path use_quick_resize overrides the caller's choice of filter.
            h = max_height;
            w = (int)((INT_S64)width * h / height);
            filtered = use_quick_resize ? 0 : 1;
        }
    }
    else if (derive == DERIVE_WIDTH)
    {
        w = (int)((INT_S64)width * h / height);
        if (max_width > 0 && w > max_width)
        {
            w = max_width;
            h = (int)((INT_S64)height * w / width);
            filtered = use_quick_resize ? 0 : 1;
        }
    }
    // Sides are stored as INT_S16, and a derived side without a cap can exceed that range; the
    // casts below would wrap.
    if (w > 32767 || h > 32767)
        return;

    // Nothing is resampled at an unchanged size, but the whole image is still marked dirty.
    if (w == width && h == height)
    {
        mark_dirty_area(x_origin, y_origin, (INT_S16)(x_origin + width - 1),
                        (INT_S16)(y_origin + height - 1));
        return;
    }

    COLOUR* old_pixels = pixels;
    const int old_width = width, old_height = height, old_pitch = pitch;
    // Saved around reset so that the caps hold for later resizes whatever reset does to them.
    const INT_S16 keep_max_width = max_width, keep_max_height = max_height;
    // Detached so that reset does not see the old buffer, which the scalers still read; from here
    // this method must release it.
    pixels = nullptr;
    reset((INT_S16)w, (INT_S16)h);
    max_width = keep_max_width;
    max_height = keep_max_height;
    // The sides are tested again after reset, since an empty source or target has nothing to scale
    // and quick_scale would divide by zero.
    if (old_pixels != nullptr && old_width > 0 && old_height > 0 && width > 0 && height > 0)
    {
        if (filtered)
        {
            // No progress callback is passed, so the run cannot be cancelled and the result of
            // Scale needs no check.
            C2PassScale<CBilinearFilter> scaler;
            scaler.Scale(old_pixels, (unsigned long)old_width, (unsigned long)old_pitch,
                         (unsigned long)old_height, pixels, (unsigned long)width,
                         (unsigned long)pitch, (unsigned long)height);
        }
        else
            quick_scale(old_pixels, old_width, old_pitch, old_height, pixels, width, pitch, height);
    }
    // Must come after both scalers, and is also reached when scaling was skipped.
    host_free_pixels(old_pixels);
}
