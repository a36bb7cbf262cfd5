// Sound buffers: WAVE loading from a byte device, volume and pan limits, play,
// end and loop through the per-frame service, and silence without a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data_device.h"
#include "host_input.h"
#include "sound.h"

namespace {

void put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, unsigned v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A PCM WAVE file: 8-bit mono at the given rate, `frames` samples of a ramp.
std::string make_wave(unsigned rate, unsigned frames)
{
    std::string data;
    for (unsigned i = 0; i < frames; ++i)
        data += static_cast<char>(128 + (i % 64));
    std::string s = "RIFF";
    put32(s, 36 + static_cast<unsigned>(data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1); // PCM
    put16(s, 1); // mono
    put32(s, rate);
    put32(s, rate); // bytes per second
    put16(s, 1);    // block align
    put16(s, 8);    // bits
    s += "data";
    put32(s, static_cast<unsigned>(data.size()));
    return s + data;
}

bool load(SOUND_BUFFER& sound, const std::string& bytes)
{
    MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(bytes.data()),
                              static_cast<INT_S32>(bytes.size()));
    sound.loaded = sound.platform_load(&device);
    return sound.loaded;
}

TEST(Sound, LoadsWaveDataAndRefusesOtherData)
{
    SOUND_BUFFER sound;
    ASSERT_TRUE(load(sound, make_wave(8000, 800))); // 0.1 s
    ASSERT_NE(sound.record, nullptr);
    // Converted to 16-bit stereo at 44.1 kHz: about 4410 frames of 4 bytes.
    EXPECT_NEAR(static_cast<double>(sound.record->length), 4410.0 * 4, 4410.0 * 4 * 0.05);

    std::string wave = make_wave(8000, 800);
    const std::string bad[] = {
        "",
        "not a sound file at all",
        wave.substr(0, 30), // cut inside the header
        "RIFF\xff\xff\xff\x7fWAVEfmt " + std::string(8, '\0'),
    };
    for (const std::string& bytes : bad)
    {
        EXPECT_FALSE(load(sound, bytes)) << bytes.size();
        EXPECT_EQ(sound.record->samples, nullptr);
        sound.platform_play(); // playing a sound whose load failed does nothing
        EXPECT_FALSE(sound.platform_is_playing());
    }
}

TEST(Sound, VolumeAndPanAreClampedAndScaled)
{
    SOUND_BUFFER sound;
    ASSERT_TRUE(load(sound, make_wave(8000, 80)));
    struct
    {
        INT_S32 in, out;
    } const volumes[] = {{150, 256}, {100, 256}, {50, 128}, {1, 2}, {0, 0}, {-5, 0}};
    for (const auto& v : volumes)
    {
        sound.platform_set_volume(v.in);
        EXPECT_EQ(sound.record->volume, v.out) << v.in;
    }
    struct
    {
        INT_S32 in, out;
    } const pans[] = {{50, 63},   {-50, -63}, {-100, -127}, {-150, -127},
                      {100, 127}, {33, 41},   {-33, -41},   {0, 0}};
    for (const auto& p : pans)
    {
        sound.platform_set_pan(p.in);
        EXPECT_EQ(sound.record->balance, p.out) << p.in;
    }
}

TEST(Sound, RecordsJoinAndLeaveTheList)
{
    auto listed = [](HOST_SOUND_RECORD* r) {
        for (HOST_SOUND_RECORD* p = host_sound_head; p; p = p->next)
            if (p == r)
                return true;
        return false;
    };
    HOST_SOUND_RECORD* first_record;
    {
        SOUND_BUFFER first;
        first_record = first.record;
        {
            SOUND_BUFFER second;
            EXPECT_EQ(host_sound_head, second.record); // newest first
            EXPECT_TRUE(listed(first.record));
        }
        EXPECT_EQ(host_sound_head, first_record);
    }
    EXPECT_FALSE(listed(first_record));
}

TEST(Sound, ServiceEndsOrLoopsPlayingSounds)
{
    // The tests run on SDL's dummy audio driver, which always starts.
    ASSERT_TRUE(host_sound_start()) << "no audio output on the dummy audio driver";
    SOUND_BUFFER once, looping;
    ASSERT_TRUE(load(once, make_wave(8000, 80))); // 10 ms: ends within one service
    ASSERT_TRUE(load(looping, make_wave(8000, 80)));
    looping.loop = 1;
    once.platform_play();
    looping.platform_play();
    EXPECT_TRUE(once.platform_is_playing());
    EXPECT_TRUE(looping.platform_is_playing());
    check_playing_sound_buffers();
    EXPECT_FALSE(once.platform_is_playing());
    EXPECT_TRUE(looping.platform_is_playing());
    EXPECT_LT(looping.record->position, looping.record->length); // started again
    looping.platform_stop();
    EXPECT_FALSE(looping.platform_is_playing());
    // Playing again starts from the beginning.
    once.platform_play();
    EXPECT_EQ(once.record->position, 0u);
    EXPECT_TRUE(once.platform_is_playing());
    once.platform_stop();
}

TEST(SoundDeathTest, WithoutAudioOutputEverythingIsQuiet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, audio never started
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            SOUND_BUFFER::platform_startup_sound_system();
            SOUND_BUFFER sound;
            bool loaded = load(sound, make_wave(8000, 80)); // decoding needs no device
            sound.loop = 1;
            sound.platform_play();
            check_playing_sound_buffers();
            bool quiet = !host_sound_available() && !sound.platform_is_playing();
            SOUND_BUFFER::platform_shutdown_sound_system();
            std::exit(loaded && quiet ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
