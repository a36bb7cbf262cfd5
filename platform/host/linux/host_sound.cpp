// Sound output through SDL audio: WAVE data converted once to 16-bit stereo,
// mixed on the interface thread by the event pump and queued ahead of the
// device, so nothing ever waits for the audio thread.
#include "host_input.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

HOST_SOUND_RECORD* host_sound_head = nullptr;

static const int output_rate = 44100;
static const int output_channels = 2;
static const INT_U32 bytes_per_frame = 4; // two 16-bit samples
// How far ahead of the device the pump keeps the queue: longer than the idle
// wait of a frame, short enough that a stopped sound ends soon.
static const INT_U32 queue_ahead_bytes = output_rate * bytes_per_frame * 150 / 1000;
// A converted sound larger than this is refused.
static const size_t max_converted_bytes = 256u * 1024 * 1024;

static SDL_AudioDeviceID device = 0;
static bool start_failed = false;

INT_U8 host_sound_start()
{
    if (device)
        return 1;
    if (start_failed)
        return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        start_failed = true;
        return 0;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = output_rate;
    want.format = AUDIO_S16SYS;
    want.channels = output_channels;
    want.samples = 1024;
    want.callback = nullptr; // queued audio: the pump pushes, SDL's thread only plays
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        start_failed = true;
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

void host_sound_stop()
{
    if (!device)
        return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    for (HOST_SOUND_RECORD* r = host_sound_head; r; r = r->next)
        r->playing = 0;
}

INT_U8 host_sound_available()
{
    return device != 0;
}

void host_sound_free(HOST_SOUND_RECORD& record)
{
    std::free(record.samples);
    record.samples = nullptr;
    record.length = 0;
    record.position = 0;
    record.playing = 0;
}

INT_U8 host_sound_load(HOST_SOUND_RECORD& record, const void* data, size_t size)
{
    host_sound_free(record);
    if (!data || size == 0 || size > 0x7FFFFFFF)
        return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw)
        return 0;
    SDL_AudioSpec source;
    Uint8* wave = nullptr;
    Uint32 wave_len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &source, &wave, &wave_len))
        return 0;

    INT_U8 ok = 0;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_S16SYS,
                          output_channels, output_rate) >= 0)
    {
        size_t work_bytes = static_cast<size_t>(wave_len) *
                            static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1);
        // Whole sample frames only: a cut last frame would upset the conversion.
        size_t frame_bytes =
            SDL_AUDIO_BITSIZE(source.format) / 8 * (source.channels ? source.channels : 1);
        Uint32 usable = frame_bytes ? static_cast<Uint32>(wave_len / frame_bytes * frame_bytes) : 0;
        if (usable > 0 && work_bytes <= max_converted_bytes)
        {
            INT_U8* samples = static_cast<INT_U8*>(std::malloc(work_bytes));
            if (samples)
            {
                std::memcpy(samples, wave, usable);
                cvt.buf = samples;
                cvt.len = static_cast<int>(usable);
                if (SDL_ConvertAudio(&cvt) == 0 && cvt.len_cvt >= static_cast<int>(bytes_per_frame))
                {
                    record.samples = samples;
                    record.length =
                        static_cast<INT_U32>(cvt.len_cvt) / bytes_per_frame * bytes_per_frame;
                    ok = 1;
                }
                else
                {
                    std::free(samples);
                }
            }
        }
    }
    SDL_FreeWAV(wave);
    return ok;
}

// Adds the record to the mix, as far as the mix reaches; a sound that does not
// loop is no longer playing once it has given all it has.
static void mix_record(HOST_SOUND_RECORD& r, std::vector<INT_S32>& mix)
{
    INT_S32 left_gain = r.volume * (r.balance > 0 ? 127 - r.balance : 127) / 127;
    INT_S32 right_gain = r.volume * (r.balance < 0 ? 127 + r.balance : 127) / 127;
    size_t out = 0;
    size_t frames = mix.size() / 2;
    while (out < frames)
    {
        if (r.position >= r.length)
        {
            if (!r.loop)
            {
                r.playing = 0;
                return;
            }
            r.position = 0; // a looping sound starts again in the same frame
        }
        const INT_S16* src = reinterpret_cast<const INT_S16*>(r.samples + r.position);
        size_t available = (r.length - r.position) / bytes_per_frame;
        size_t n = frames - out < available ? frames - out : available;
        for (size_t i = 0; i < n; ++i)
        {
            mix[(out + i) * 2] += src[i * 2] * left_gain / 256;
            mix[(out + i) * 2 + 1] += src[i * 2 + 1] * right_gain / 256;
        }
        out += n;
        r.position += static_cast<INT_U32>(n * bytes_per_frame);
    }
    if (r.position >= r.length)
    {
        if (r.loop)
            r.position = 0;
        else
            r.playing = 0;
    }
}

void host_sound_service()
{
    if (!device)
        return;
    bool any = false;
    for (HOST_SOUND_RECORD* r = host_sound_head; r; r = r->next)
        if (r->playing && r->samples && r->length)
            any = true;
    if (!any)
        return;
    Uint32 queued = SDL_GetQueuedAudioSize(device);
    if (queued >= queue_ahead_bytes)
        return;
    INT_U32 bytes = (queue_ahead_bytes - queued) / bytes_per_frame * bytes_per_frame;
    // Called every frame while a sound plays: the buffers keep their memory between calls.
    static std::vector<INT_S32> mix;
    static std::vector<INT_S16> out;
    mix.assign(bytes / 2, 0);
    for (HOST_SOUND_RECORD* r = host_sound_head; r; r = r->next)
        if (r->playing && r->samples && r->length)
            mix_record(*r, mix);
    out.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
    {
        INT_S32 v = mix[i];
        out[i] = static_cast<INT_S16>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
    SDL_QueueAudio(device, out.data(), bytes);
}
