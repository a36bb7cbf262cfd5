// What the file classes need of the system beyond plain stdio: gzip streams on an already open
// stdio file, opening a file that must not be a symbolic link, and replacing a file by renaming.
// Paths are platform paths (from FOLDER::get_platform_specfic_full_path).
#pragma once

#include <cstdio>

#include <zlib.h>

#include "velk_types.h"

// Opens a gzip stream on an open stdio file at its current position. "r" checks for a gzip
// header there (data that is not gzip fails); "w" writes a gzip member header. The mode may
// add a compression level digit, 'f' (filtered) or 'h' (Huffman only). The stdio file stays
// open and owned by the caller; it must not be used until velk_gzclose. Null on failure.
gzFile velk_gzopen(FILE* file, const char* mode);

// Finishes a stream (for a writing stream the deflate data and the RFC 1952 trailer) and frees
// it without closing the stdio file. 0 on success, non-zero when the data could not all be
// written or a read stream met damaged data.
int velk_gzclose(gzFile stream);

// gzseek, except that offset 0 from the end, on a reading stream, reads forward to the end of
// the data and answers the uncompressed length (the stream is left at the end). Any other seek
// from the end, and damaged data met while reading forward, give -1.
z_off_t velk_gzseek(gzFile stream, z_off_t offset, int whence);

// Opens a file with a stdio mode ("r", "w", "a", with "+" and "b" as fopen) but never through a
// symbolic link: a link at the path makes the open fail. New files get the mode 0600.
FILE* host_open_file_nofollow(const char* path, const char* mode);
