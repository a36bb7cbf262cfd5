// Helpers shared by the image readers and writers: size checks, decoding into a scratch image
// that replaces the target only on success, and exact block transfers.
#ifndef IMAGE_FILE_INTERNAL_H
#define IMAGE_FILE_INTERNAL_H

#include "data_device.h"
#include "image.h"
#include "velk_types.h"

namespace image_file {

// A size every reader accepts: both sides 1..IMAGE_FILE_MAX_SIDE, at most IMAGE_FILE_MAX_PIXELS.
bool size_ok(INT_S32 width, INT_S32 height);

// Readers decode into a scratch image and hand the pixels over at the end, so that a failure
// leaves the target as it was. begin sizes the scratch image like the target would be sized;
// false for a target over external pixels, which no reader may resize. A reader that writes
// every row whole before it finishes says so (whole_rows): the scratch's pixels are then not
// cleared first.
bool begin(IMAGE& scratch, const IMAGE& target, INT_S16 width, INT_S16 height,
           bool whole_rows = false);
// Gives the target the scratch image's pixels and size, all active and dirty.
void finish(IMAGE& target, IMAGE& scratch);

// Moves exactly count bytes or fails, setting the device's failed flag either way.
bool read_exact(DATA_DEVICE& device, void* buffer, INT_S32 count);
bool write_exact(DATA_DEVICE& device, const void* buffer, INT_S32 count);

} // namespace image_file

#endif
