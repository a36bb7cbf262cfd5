// The library half of SOUND_BUFFER: one record per sound in the host's list,
// loading, play and stop, volume and pan. The host mixes and plays the records.
#include "sound.h"

#include <cstdlib>
#include <new>

#include "data_device.h"
#include "host_input.h"

// A sound file larger than this is refused rather than read into memory.
static const INT_S32 max_sound_file_bytes = 64 * 1024 * 1024;

SOUND_BUFFER::SOUND_BUFFER() : record(nullptr), loop(0), loaded(0)
{
    platform_construct();
}

SOUND_BUFFER::~SOUND_BUFFER()
{
    platform_destruct();
}

void SOUND_BUFFER::platform_startup_sound_system()
{
    host_sound_start();
}

void SOUND_BUFFER::platform_shutdown_sound_system()
{
    host_sound_stop();
}

void SOUND_BUFFER::platform_construct()
{
    loaded = 0;
    if (record)
        return;
    record = new (std::nothrow) HOST_SOUND_RECORD();
    if (!record)
        return;
    record->volume = 256;
    record->next = host_sound_head;
    host_sound_head = record;
}

void SOUND_BUFFER::platform_destruct()
{
    loaded = 0;
    if (!record)
        return;
    for (HOST_SOUND_RECORD** link = &host_sound_head; *link; link = &(*link)->next)
    {
        if (*link == record)
        {
            *link = record->next;
            break;
        }
    }
    host_sound_free(*record);
    delete record;
    record = nullptr;
}

void SOUND_BUFFER::platform_clear()
{
    if (!record)
        return;
    host_sound_free(*record);
    record->playing = 0;
    record->loop = 0;
}

INT_U8 SOUND_BUFFER::platform_load(DATA_DEVICE* file)
{
    if (!record)
        return 0;
    platform_clear();
    loaded = 0;
    if (!file)
        return 0;
    INT_S32 length = file->get_length();
    if (length <= 0 || length > max_sound_file_bytes)
        return 0;
    INT_U8* data = static_cast<INT_U8*>(std::calloc(static_cast<size_t>(length), 1));
    if (!data)
        return 0;
    file->set_pos(0, 0);
    INT_S32 got = file->read_data_block(data, length);
    INT_U8 ok = got == length && host_sound_load(*record, data, static_cast<size_t>(length));
    std::free(data);
    return ok;
}

void SOUND_BUFFER::platform_play()
{
    if (!record || !record->samples)
        return;
    // Without audio output nothing plays, so nothing can be left waiting for an end.
    if (!host_sound_start())
        return;
    record->position = 0;
    record->playing = 1;
    record->loop = loop;
}

void SOUND_BUFFER::platform_stop()
{
    if (!record || !record->samples)
        return;
    record->playing = 0;
}

INT_U8 SOUND_BUFFER::platform_is_playing()
{
    if (!record || !record->samples || !record->playing)
        return 0;
    return record->loop || record->position < record->length;
}

void SOUND_BUFFER::platform_set_volume(INT_S32 volume)
{
    if (!record || !record->samples)
        return;
    if (volume < 0)
        volume = 0;
    if (volume > 100)
        volume = 100;
    record->volume = volume * 256 / 100;
}

void SOUND_BUFFER::platform_set_pan(INT_S32 pan)
{
    if (!record || !record->samples)
        return;
    if (pan < -100)
        pan = -100;
    if (pan > 100)
        pan = 100;
    record->balance = pan * 127 / 100; // C++ division truncates toward zero
}

void check_playing_sound_buffers()
{
    host_sound_service();
}
