// One playable sound (WAVE data) and the per-frame service that keeps every
// playing sound going. Without an audio device every operation is a quiet no-op.
#ifndef VELK_SOUND_H
#define VELK_SOUND_H

#include "velk_types.h"

class DATA_DEVICE;
struct HOST_SOUND_RECORD;

class SOUND_BUFFER
{
public:
    SOUND_BUFFER();  // makes the platform record
    ~SOUND_BUFFER(); // removes it

    HOST_SOUND_RECORD* record; // owned; null until platform_construct
    INT_U8 loop;               // whether the next play repeats
    INT_U8 loaded;             // a sound is in the record; callers play only loaded sounds

    static void platform_startup_sound_system();
    static void platform_shutdown_sound_system();

    void platform_construct();
    void platform_destruct();
    void platform_clear();
    // Reads the whole file (a DATA_FILE, or any byte device) from its start as
    // WAVE data; true on success. The caller sets `loaded`.
    INT_U8 platform_load(DATA_DEVICE* file);
    void platform_play();
    void platform_stop();
    INT_U8 platform_is_playing();
    void platform_set_volume(INT_S32 volume); // 0..100
    void platform_set_pan(INT_S32 pan);       // -100 (left) .. 100 (right)
};

// Advances every playing sound; the event pump calls it once per frame.
void check_playing_sound_buffers();

#endif
