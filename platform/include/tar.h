// The tar reader: unpacks a ustar archive, optionally gzip-compressed, into a folder.
#ifndef TAR_H
#define TAR_H

#include "folder.h"
#include "velk_types.h"

// Progress of an extraction: the entry just written (null for start, end and skipped
// entries), the percentage read, and the caller's data.
typedef void (*TAR_PROGRESS_CALLBACK)(char* name, INT_S16 percent, void* user_data);

// Extracts every regular file and directory of the archive into the destination; other
// entry types are skipped. Entries whose names are absolute or contain "..", and entries
// that would be written through a symbolic link, are skipped with a message. Returns true
// when the archive was read to its end, false on the first error (files already written stay).
INT_U8 extract_tar_file(FOLDER source, const char* archive_name, FOLDER destination,
                        INT_U8 compressed, TAR_PROGRESS_CALLBACK progress, void* user_data,
                        INT_U8 verbose);

#endif
