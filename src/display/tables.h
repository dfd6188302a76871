// The lookup tables every wave and tunnel scene reads: computed once, then only read.
#pragma once
#include <cstdint>

// The single-precision number nearest to pi; the tables use it wherever pi is meant.
constexpr float PI_SINGLE = 3.1415927410125732421875f;

enum { WAVE_ENTRIES = 65536, TUNNEL_ENTRIES = 64000 };

// One sine period in 65536 steps, values 1..65534, 32768 at entry 0. Index with a value masked to 16 bits.
extern int32_t wave_table[WAVE_ENTRIES];
// The same values in 16 bits, half the cache: read where a scene reads many entries a frame. One spare
// entry lets a 32-bit read of the last entry stay inside.
extern uint16_t wave_words[WAVE_ENTRIES + 1];
// Per pixel: angle around the tunnel centre in the low 16 bits, 2^17 ln(distance) in the high 16.
extern int32_t tunnel_table[TUNNEL_ENTRIES];

// What the wave plaid's first lookup gives each pixel, three times over (mod 65536): the same every frame.
// Even columns read the wave table as a 320-wide image, odd ones as 200-entry columns.
extern uint16_t plaid_steps[64000];
// The flag plasma's colour for each final index: the wave's bits 7..14.
extern uint8_t plasma_colours[WAVE_ENTRIES];
// The only wave entries the wave bands read, entry 16j at j: 8 KiB where the whole table takes 256.
extern uint16_t band_waves[WAVE_ENTRIES / 16];

// Fills both tables and those made from them; run once before the first scene.
void precompute_tables(void);
