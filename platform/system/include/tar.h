// The tar reader: unpacks a ustar, GNU or pax archive, optionally gzip-compressed, into a folder.
#ifndef TAR_H
#define TAR_H

#include "folder.h"
#include "velk_types.h"

// Progress of an extraction: the entry just written (null for start, end and skipped
// entries), the percentage read, and the caller's data.
typedef void (*TAR_PROGRESS_CALLBACK)(char* name, INT_S16 percent, void* user_data);

// Extracts every regular file and directory of the archive into the destination, creating the
// folders a name passes through; other entry types are skipped. Names are taken whole from GNU
// long-name records and pax extended headers, and UTF-8 names become the internal text form.
// Entries whose names are absolute or contain "..", entries that would be written through a
// symbolic link, and names the folders cannot write as they stand (characters above U+FFFF, a
// part over 255 bytes in the internal form, an entry name beginning with "$") are skipped with
// a message. Returns true when the
// archive was read to its end, false on the first error, a long-name record or extended header
// that cannot be read whole included (files already written stay).
INT_U8 extract_tar_file(FOLDER source, const char* archive_name, FOLDER destination,
                        INT_U8 compressed, TAR_PROGRESS_CALLBACK progress, void* user_data,
                        INT_U8 verbose);

#endif
