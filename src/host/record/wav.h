// The soundtrack alone as a WAV file: 32-bit float stereo at the mixing rate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens path for writing and puts a header for no samples yet; null, with errno set, if it cannot.
FILE *wav_create(const char *path);
// Writes to descriptor fd (standard output), through a descriptor of its own, as a stream: a header whose
// sizes say "to the end", since a pipe cannot be gone back in. Null, with errno set, if it cannot.
FILE *wav_stream(int fd);
// Appends n stereo samples (2 n floats); false, with errno set, if they cannot be written.
bool wav_write(FILE *f, const float *stereo, size_t n);
// Writes the header again for the samples now known to be in the file, and closes it; false, with errno
// set, if anything of the file could not be written.
bool wav_finish(FILE *f, int64_t samples);
// Writes out what a stream holds and closes it; false, with errno set, if it could not be written.
bool wav_end_stream(FILE *f);
