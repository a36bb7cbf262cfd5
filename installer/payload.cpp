// The appended installation payload: the trailer, the header, the chunk reader that streams each
// chunk through zlib within its bounds, the writer and the build's helper that makes a
// self-contained installer.
#include "payload.h"

#include "data_file.h"
#include "image_cache.h"
#include "os_services.h"
#include "wm_screen_object.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Bytes moved through zlib and the devices at a time.
constexpr INT_S32 STREAM_PIECE = 256 * 1024;

// The payload's integers are big-endian: the device swaps exactly on a little-endian machine.
bool big_endian_swap()
{
    const INT_U16 one = 1;
    INT_U8 first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Sets a device's swap flag for the payload and puts it back when done.
class SWAP_SCOPE
{
public:
    explicit SWAP_SCOPE(DATA_DEVICE& d) : device(d), saved(d.swap) { d.swap = big_endian_swap(); }
    ~SWAP_SCOPE() { device.swap = saved; }
    SWAP_SCOPE(const SWAP_SCOPE&) = delete;
    SWAP_SCOPE& operator=(const SWAP_SCOPE&) = delete;

private:
    DATA_DEVICE& device;
    bool saved;
};

void put_u64_be(INT_U8* bytes, INT_U64 value)
{
    for (INT_S32 i = 7; i >= 0; --i)
    {
        bytes[i] = INT_U8(value & 0xFF);
        value >>= 8;
    }
}

INT_U64 get_u64_be(const INT_U8* bytes)
{
    INT_U64 value = 0;
    for (INT_S32 i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool write_all(DATA_DEVICE& out, const INT_U8* bytes, INT_S32 count)
{
    return count == 0 || out.write_data_block(bytes, count) == count;
}

// Copies count bytes from in to out through the buffer.
PAYLOAD_RESULT copy_bytes(DATA_DEVICE& in, DATA_DEVICE& out, INT_S32 count, INT_U8* buffer)
{
    while (count > 0)
    {
        INT_S32 piece = count < STREAM_PIECE ? count : STREAM_PIECE;
        if (in.read_data_block(buffer, piece) != piece)
            return PAYLOAD_TRUNCATED;
        if (!write_all(out, buffer, piece))
            return PAYLOAD_WRITE_FAILED;
        count -= piece;
    }
    return PAYLOAD_OK;
}

// Inflates one chunk of count bytes; its output may not exceed limit bytes and its zlib stream
// must end exactly with the chunk.
PAYLOAD_RESULT inflate_chunk(DATA_DEVICE& in, DATA_DEVICE& out, INT_S32 count, INT_S64 limit,
                             z_stream& stream, INT_U8* input, INT_U8* output)
{
    if (inflateReset(&stream) != Z_OK)
        return PAYLOAD_BAD_ZLIB;
    INT_S64 produced = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END)
    {
        if (stream.avail_in == 0)
        {
            if (count == 0)
                return PAYLOAD_BAD_ZLIB; // the chunk ended inside its zlib stream
            INT_S32 piece = count < STREAM_PIECE ? count : STREAM_PIECE;
            if (in.read_data_block(input, piece) != piece)
                return PAYLOAD_TRUNCATED;
            count -= piece;
            stream.next_in = input;
            stream.avail_in = uInt(piece);
        }
        stream.next_out = output;
        stream.avail_out = uInt(STREAM_PIECE);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return PAYLOAD_BAD_ZLIB;
        INT_S32 made = STREAM_PIECE - INT_S32(stream.avail_out);
        if (status == Z_BUF_ERROR && made == 0 && stream.avail_in != 0)
            return PAYLOAD_BAD_ZLIB;
        produced += made;
        if (produced > limit)
            return PAYLOAD_BAD_ZLIB;
        if (!write_all(out, output, made))
            return PAYLOAD_WRITE_FAILED;
    }
    // Bytes after the stream's end inside the chunk make it a damaged chunk as well.
    if (stream.avail_in != 0 || count != 0)
        return PAYLOAD_BAD_ZLIB;
    return PAYLOAD_OK;
}

// Reads the length of the chunk at pos (before end) and moves pos past it: the chunk must fit
// the chunk size and the payload. Nothing is allocated before this check.
PAYLOAD_RESULT read_chunk_length(DATA_DEVICE& in, INT_S32 chunk_size, INT_S64& pos, INT_S64 end,
                                 INT_S32& length)
{
    length = 0;
    if (end - pos < 4 || !(in >> length))
        return PAYLOAD_TRUNCATED;
    pos += 4;
    if (length < 0 || length > chunk_size)
        return PAYLOAD_CHUNK_TOO_LARGE;
    if (length > end - pos)
        return PAYLOAD_TRUNCATED;
    return PAYLOAD_OK;
}

// A chunk this small is inflated on the reading thread: starting a thread would cost more (a
// damaged payload of millions of tiny chunks would spend minutes starting threads). A count of
// workers asked for explicitly puts every chunk on a thread.
constexpr INT_S32 SMALLEST_THREADED_CHUNK = 64 * 1024;

// Chunks inflated at once, each on a thread of its own, when the machine has the processors: a
// chunk is read whole and inflated from memory to memory, and the outputs are written in order.
// A batch's buffers stay within BATCH_MEMORY, so that big chunks are streamed one at a time. The
// buffers are fresh memory, whose first touch costs more than a few chunks' inflating gains: a
// payload of fewer than SMALLEST_BATCHED batches is streamed as well (unless asked otherwise).
constexpr INT_S32 MOST_WORKERS = 4;
constexpr INT_S64 BATCH_MEMORY = 16 * 1024 * 1024;
constexpr INT_S64 SMALLEST_BATCHED = 4;

INT_S32 workers_for(INT_S32 asked, INT_S32 chunk_size, INT_S64 limit, INT_S64 total)
{
    INT_S32 workers = asked > MOST_WORKERS ? MOST_WORKERS : asked;
    if (workers <= 0)
    {
        const unsigned processors = std::thread::hardware_concurrency();
        workers = processors > unsigned(MOST_WORKERS) ? MOST_WORKERS : INT_S32(processors);
        if (total < SMALLEST_BATCHED * workers * INT_S64(chunk_size))
            workers = 1;
    }
    const INT_S64 each = INT_S64(chunk_size) + limit + 1;
    while (workers > 1 && INT_S64(workers) * each > BATCH_MEMORY)
        --workers;
    return workers < 1 ? 1 : workers;
}

// One chunk of a batch: its bytes, what they inflate to, and where the payload stands after it.
struct CHUNK_JOB
{
    std::unique_ptr<INT_U8[]> input, output;
    INT_S32 count = 0;
    INT_S64 made = 0, end_pos = 0;
    PAYLOAD_RESULT result = PAYLOAD_OK;
};

// Inflates a whole chunk held in memory into output, which has room for limit + 1 bytes: the
// zlib stream must end exactly with the chunk and make at most limit bytes.
void inflate_job(CHUNK_JOB& job, INT_S64 limit)
{
    job.made = 0;
    if (job.count == 0)
    {
        job.result = PAYLOAD_OK;
        return;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK)
    {
        job.result = PAYLOAD_NO_MEMORY;
        return;
    }
    stream.next_in = job.input.get();
    stream.avail_in = uInt(job.count);
    stream.next_out = job.output.get();
    stream.avail_out = uInt(limit + 1);
    const int status = inflate(&stream, Z_FINISH);
    job.made = INT_S64(stream.total_out);
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0 && job.made <= limit;
    inflateEnd(&stream);
    job.result = whole ? PAYLOAD_OK : PAYLOAD_BAD_ZLIB;
}

// The compressed chunks from pos up to end, a batch at a time. A problem in the chunk stream
// ends the reading of the batch; the chunks before it are still inflated and written first, so
// that the first problem in the payload's order is the one reported, as when streaming.
PAYLOAD_RESULT unpack_in_batches(DATA_DEVICE& in, const PAYLOAD_HEADER& header, INT_S64 first,
                                 INT_S64 end, INT_S64 limit, INT_S32 workers,
                                 INT_S32 smallest_threaded, DATA_DEVICE& out, int shift,
                                 PAYLOAD_PROGRESS progress, void* user_data)
{
    std::vector<CHUNK_JOB> jobs(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    INT_S64 pos = first;
    while (pos < end)
    {
        if (is_termination_requested())
            return PAYLOAD_INTERRUPTED;
        PAYLOAD_RESULT stream_result = PAYLOAD_OK;
        size_t ready = 0;
        while (ready < jobs.size() && pos < end)
        {
            INT_S32 length = 0;
            stream_result = read_chunk_length(in, header.chunk_size, pos, end, length);
            if (stream_result != PAYLOAD_OK)
                break;
            CHUNK_JOB& job = jobs[ready];
            if (length > 0 && !job.input)
            {
                job.input.reset(new (std::nothrow) INT_U8[size_t(header.chunk_size)]);
                job.output.reset(new (std::nothrow) INT_U8[size_t(limit + 1)]);
                if (!job.input || !job.output)
                {
                    stream_result = PAYLOAD_NO_MEMORY;
                    break;
                }
            }
            if (length > 0 && in.read_data_block(job.input.get(), length) != length)
            {
                stream_result = PAYLOAD_TRUNCATED;
                break;
            }
            job.count = length;
            pos += length;
            job.end_pos = pos;
            ++ready;
        }
        // The chunks after the first on threads of their own, the first (and a small one, or one
        // whose thread does not start) on this one; each output is written as soon as its chunk
        // is done, while the later ones are still inflating. Every thread is joined before this
        // batch is left.
        struct JOIN_ALL
        {
            std::vector<std::thread>& threads;
            ~JOIN_ALL()
            {
                for (std::thread& thread : threads)
                    if (thread.joinable())
                        thread.join();
            }
        } join_all{threads};
        threads.clear();
        threads.resize(ready);
        for (size_t i = 1; i < ready; ++i)
        {
            if (jobs[i].count < smallest_threaded)
                continue;
            try
            {
                threads[i] = std::thread(inflate_job, std::ref(jobs[i]), limit);
            }
            catch (const std::system_error&)
            {
                // inflated here below
            }
        }
        for (size_t i = 0; i < ready; ++i)
            if (!threads[i].joinable())
                inflate_job(jobs[i], limit);
        for (size_t i = 0; i < ready; ++i)
        {
            if (threads[i].joinable())
                threads[i].join();
            if (jobs[i].result != PAYLOAD_OK)
                return jobs[i].result;
            if (!write_all(out, jobs[i].output.get(), INT_S32(jobs[i].made)))
                return PAYLOAD_WRITE_FAILED;
            if (progress)
                progress(INT_S32((jobs[i].end_pos - first) >> shift),
                         INT_S32((end - first) >> shift), user_data);
        }
        if (stream_result != PAYLOAD_OK)
            return stream_result;
    }
    return PAYLOAD_OK;
}

} // namespace

const char* get_payload_result_text(PAYLOAD_RESULT result)
{
    switch (result)
    {
    case PAYLOAD_OK: return "The installation data was unpacked.";
    case PAYLOAD_BAD_HEADER:
        return "The installation data appended to the installer is damaged: its header cannot be "
               "read.";
    case PAYLOAD_CHUNK_TOO_LARGE:
        return "The installation data appended to the installer is damaged: a chunk is larger than "
               "the chunk size.";
    case PAYLOAD_BAD_ZLIB:
        return "The installation data appended to the installer is damaged: a chunk does not "
               "uncompress.";
    case PAYLOAD_TRUNCATED:
        return "The installation data appended to the installer is incomplete: the installer file "
               "was cut short.";
    case PAYLOAD_WRITE_FAILED:
        return "The installation data could not be unpacked: the temporary folder cannot be "
               "written.";
    case PAYLOAD_NO_MEMORY:
        return "The installation data could not be unpacked: not enough memory.";
    case PAYLOAD_INTERRUPTED: return "The unpacking of the installation data was interrupted.";
    }
    return "The installation data could not be unpacked.";
}

// ---------------------------------------------------------------------------------------------
// Header

bool PAYLOAD_HEADER::read(DATA_DEVICE& device)
{
    SWAP_SCOPE scope(device);
    if (!(device >> custom))
        return false;
    if (custom)
    {
        if (!WM_SCREEN_OBJECT::image_cache.get_from_data_device(device) ||
            !splash.get_from_data_device(device) || !(device >> bar_x) || !(device >> bar_y) ||
            !(device >> bar_width) || !(device >> bar_height) ||
            !title.get_from_data_device(device) || !bar_style.get_from_data_device(device))
            return false;
    }
    if (!(device >> chunk_size) || !(device >> compressed))
        return false;
    return chunk_size > 0 && chunk_size <= PAYLOAD_MAX_CHUNK_SIZE;
}

bool PAYLOAD_HEADER::write(DATA_DEVICE& device)
{
    SWAP_SCOPE scope(device);
    if (!(device << custom))
        return false;
    if (custom)
    {
        if (!WM_SCREEN_OBJECT::image_cache.put_to_data_device(device) ||
            !splash.put_to_data_device(device) || !(device << bar_x) || !(device << bar_y) ||
            !(device << bar_width) || !(device << bar_height) ||
            !title.put_to_data_device(device) || !bar_style.put_to_data_device(device))
            return false;
    }
    return (device << chunk_size) && (device << compressed);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool find_payload(DATA_DEVICE& executable, INT_S64& start, INT_S64& end)
{
    // 64-bit throughout: an executable with its payload may be longer than 2 GiB.
    INT_S64 length = executable.get_length64();
    if (length < PAYLOAD_TRAILER_SIZE)
        return false;
    INT_U8 trailer[PAYLOAD_TRAILER_SIZE];
    executable.set_pos64(length - PAYLOAD_TRAILER_SIZE, 0);
    if (executable.read_data_block(trailer, PAYLOAD_TRAILER_SIZE) != PAYLOAD_TRAILER_SIZE ||
        std::memcmp(trailer, PAYLOAD_TRAILER_MAGIC, 8) != 0)
        return false;
    INT_U64 offset = get_u64_be(trailer + 8);
    if (offset > INT_U64(length - PAYLOAD_TRAILER_SIZE))
        return false;
    start = INT_S64(offset);
    end = length - PAYLOAD_TRAILER_SIZE;
    return true;
}

PAYLOAD_RESULT unpack_payload_chunks(DATA_DEVICE& in, const PAYLOAD_HEADER& header, INT_S64 end,
                                     DATA_DEVICE& out, PAYLOAD_PROGRESS progress, void* user_data,
                                     INT_S32 workers)
{
    SWAP_SCOPE scope(in);
    // An uncompressed chunk is at most the chunk size and a fifth of it.
    const INT_S64 limit = INT_S64(header.chunk_size) + header.chunk_size / 5;
    const INT_S64 first = in.get_pos64();
    const INT_S64 total = end - first;
    // The progress callback counts in 32 bits: a longer payload is reported in coarser units.
    int shift = 0;
    while ((total >> shift) > INT_S64(INT32_MAX))
        ++shift;
    const INT_S32 smallest_threaded = workers > 0 ? 1 : SMALLEST_THREADED_CHUNK;
    workers = header.compressed ? workers_for(workers, header.chunk_size, limit, total) : 1;

    // The package file starts with its byte-order byte, which the payload leaves out.
    const INT_U8 zero = 0;
    if (!write_all(out, &zero, 1))
        return PAYLOAD_WRITE_FAILED;
    if (workers > 1)
    {
        try
        {
            return unpack_in_batches(in, header, first, end, limit, workers, smallest_threaded, out,
                                     shift, progress, user_data);
        }
        catch (const std::bad_alloc&)
        {
            return PAYLOAD_NO_MEMORY; // the batch's own lists; its threads are joined by then
        }
    }

    std::unique_ptr<INT_U8[]> input(new (std::nothrow) INT_U8[STREAM_PIECE]);
    std::unique_ptr<INT_U8[]> output(new (std::nothrow) INT_U8[STREAM_PIECE]);
    if (!input || !output)
        return PAYLOAD_NO_MEMORY;
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (header.compressed && inflateInit(&stream) != Z_OK)
        return PAYLOAD_NO_MEMORY;
    struct STREAM_END
    {
        z_stream* stream;
        ~STREAM_END()
        {
            if (stream)
                inflateEnd(stream);
        }
    } stream_end{header.compressed ? &stream : nullptr};

    INT_S64 pos = first;
    while (pos < end)
    {
        // A stop request ends the unpacking at the next chunk rather than after the last.
        if (is_termination_requested())
            return PAYLOAD_INTERRUPTED;
        INT_S32 length = 0;
        const PAYLOAD_RESULT framing = read_chunk_length(in, header.chunk_size, pos, end, length);
        if (framing != PAYLOAD_OK)
            return framing;
        if (length > 0)
        {
            PAYLOAD_RESULT result =
                header.compressed
                    ? inflate_chunk(in, out, length, limit, stream, input.get(), output.get())
                    : copy_bytes(in, out, length, input.get());
            if (result != PAYLOAD_OK)
                return result;
            pos += length;
        }
        if (progress)
            progress(INT_S32((pos - first) >> shift), INT_S32(total >> shift), user_data);
    }
    return PAYLOAD_OK;
}

PAYLOAD_RESULT unpack_payload(DATA_DEVICE& executable, DATA_DEVICE& out, PAYLOAD_HEADER& header,
                              PAYLOAD_PROGRESS progress, void* user_data, INT_S32 workers)
{
    INT_S64 start = 0, end = 0;
    if (!find_payload(executable, start, end))
        return PAYLOAD_BAD_HEADER;
    executable.set_pos64(start, 0);
    if (!header.read(executable) || executable.get_pos64() > end)
        return PAYLOAD_BAD_HEADER;
    return unpack_payload_chunks(executable, header, end, out, progress, user_data, workers);
}

// ---------------------------------------------------------------------------------------------
// Writing

bool write_payload(DATA_DEVICE& out, PAYLOAD_HEADER& header, DATA_DEVICE& package)
{
    if (header.chunk_size <= 0 || header.chunk_size > PAYLOAD_MAX_CHUNK_SIZE)
        return false;
    const INT_S32 piece = header.chunk_size;
    // A compressed piece never exceeds zlib's bound, so that bound is the largest chunk.
    const uLong bound = compressBound(uLong(piece));
    INT_S32 written_chunk_size = header.compressed ? INT_S32(bound) : piece;
    if (written_chunk_size <= 0 || written_chunk_size > PAYLOAD_MAX_CHUNK_SIZE)
        return false;

    PAYLOAD_HEADER& h = header;
    INT_S32 saved_chunk_size = h.chunk_size;
    h.chunk_size = written_chunk_size;
    bool ok = h.write(out);
    h.chunk_size = saved_chunk_size;
    if (!ok)
        return false;

    std::unique_ptr<INT_U8[]> input(new (std::nothrow) INT_U8[size_t(piece)]);
    std::unique_ptr<INT_U8[]> packed(new (std::nothrow) INT_U8[size_t(bound)]);
    if (!input || !packed)
        return false;
    SWAP_SCOPE scope(out);
    package.set_pos(1, 0);
    for (;;)
    {
        INT_S32 got = package.read_data_block(input.get(), piece);
        if (got <= 0)
            break;
        if (header.compressed)
        {
            uLongf packed_len = bound;
            if (compress2(packed.get(), &packed_len, input.get(), uLong(got),
                          Z_DEFAULT_COMPRESSION) != Z_OK)
                return false;
            if (!(out << INT_S32(packed_len)) || !write_all(out, packed.get(), INT_S32(packed_len)))
                return false;
        }
        else if (!(out << got) || !write_all(out, input.get(), got))
        {
            return false;
        }
    }
    return true;
}

DATA_FILE* start_executable_copy(FOLDER& exe_folder, const char* exe_name, FOLDER& out_folder,
                                 FOLDER_REPLACEMENT& replacement, const char* suffix)
{
    DATA_FILE* in = exe_folder.open_data_file(exe_name, FILE_MODE_READ, 0);
    if (!in)
        return nullptr;
    std::unique_ptr<INT_U8[]> buffer(new (std::nothrow) INT_U8[STREAM_PIECE]);
    FILE* stream = buffer ? replacement.create(suffix) : nullptr;
    DATA_FILE* out = stream ? new (std::nothrow) DATA_FILE(-1) : nullptr;
    if (stream && !out)
        std::fclose(stream);
    // open_stream closes the stream itself when it fails.
    bool ok = out && out->open_stream(stream, FILE_MODE_WRITE, 0, 0, out_folder,
                                      replacement.get_temp_name());
    for (INT_S64 left = ok ? in->get_length64() : 0; ok && left > 0;)
    {
        INT_S32 piece = left < STREAM_PIECE ? INT_S32(left) : STREAM_PIECE;
        ok = copy_bytes(*in, *out, piece, buffer.get()) == PAYLOAD_OK;
        left -= piece;
    }
    FOLDER::close(in);
    if (!ok)
    {
        if (out)
            FOLDER::close(out);
        replacement.discard();
        return nullptr;
    }
    return out;
}

bool append_payload_to_executable(FOLDER& exe_folder, const char* exe_name, FOLDER& package_folder,
                                  const char* package_name, FOLDER& out_folder,
                                  const char* out_name, PAYLOAD_HEADER& header)
{
    FOLDER_REPLACEMENT replacement(out_folder);
    DATA_FILE* out =
        start_executable_copy(exe_folder, exe_name, out_folder, replacement, ".payload-part");
    if (!out)
        return false;

    bool ok = false;
    DATA_FILE* package = package_folder.open_data_file(package_name, FILE_MODE_READ, 0);
    if (package)
    {
        out->set_pos(0, 1);
        INT_S64 start = out->get_pos64();
        ok = start >= 0 && write_payload(*out, header, *package);
        if (ok)
        {
            INT_U8 trailer[PAYLOAD_TRAILER_SIZE];
            std::memcpy(trailer, PAYLOAD_TRAILER_MAGIC, 8);
            put_u64_be(trailer + 8, INT_U64(start));
            ok = write_all(*out, trailer, PAYLOAD_TRAILER_SIZE) && out->flush_cache();
        }
        FOLDER::close(package);
    }
    ok = out->close_stream() && ok;
    FOLDER::close(out);
    // Given its bits and its name in the folder the replacement holds; removed when not.
    return ok && replacement.commit(out_name, 0755);
}

bool set_folder_from_file_argument(const char* argument, FOLDER& folder, char* leaf,
                                   INT_S32 leaf_sz)
{
    if (!argument || !leaf || leaf_sz < 1)
        return false;
    std::string text = argument;
    size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (!FOLDER::is_plain_name(name.c_str()) || name.size() >= size_t(leaf_sz))
        return false;
    if (slash == std::string::npos)
    {
        // A bare name lies in the working folder: the walk starts there and stops at the name,
        // which must not be a folder itself.
        if (folder.set_from_command_line(argument))
            return false;
    }
    else if (!folder.set_from_command_line(slash == 0 ? "/" : text.substr(0, slash).c_str()))
    {
        return false;
    }
    std::memcpy(leaf, name.c_str(), name.size() + 1);
    return true;
}

INT_S32 payload_tool_main(INT_S32 argc, char** argv)
{
    if (argc < 4)
    {
        write_to_console("Usage: <executable> <installer.pkg> <output> [chunk size]\n");
        return 2;
    }
    char exe_name[FOLDER::NAME_SIZE], package_name[FOLDER::NAME_SIZE], out_name[FOLDER::NAME_SIZE];
    FOLDER exe_folder, package_folder, out_folder;
    if (!set_folder_from_file_argument(argv[1], exe_folder, exe_name, INT_S32(sizeof(exe_name))) ||
        !set_folder_from_file_argument(argv[2], package_folder, package_name,
                                       INT_S32(sizeof(package_name))) ||
        !set_folder_from_file_argument(argv[3], out_folder, out_name, INT_S32(sizeof(out_name))))
    {
        write_to_console("A folder of the arguments does not exist\n");
        return 1;
    }
    PAYLOAD_HEADER header;
    if (argc > 4)
    {
        char* end = nullptr;
        long size = std::strtol(argv[4], &end, 10);
        if (!end || *end || size <= 0 || size > PAYLOAD_MAX_CHUNK_SIZE / 2)
        {
            write_to_console("The chunk size is not a usable number\n");
            return 2;
        }
        header.chunk_size = INT_S32(size);
    }
    if (!append_payload_to_executable(exe_folder, exe_name, package_folder, package_name,
                                      out_folder, out_name, header))
    {
        write_to_console("Unable to write the installer with its payload\n");
        return 1;
    }
    std::string done = std::string("Wrote ") + argv[3] + "\n";
    write_to_console(done.c_str());
    return 0;
}
