// The encoder as a child process, fed raw frames on its standard input, the soundtrack on fd 3 and a small
// text (the chapters) on fd 4, its standard error read back.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Starts ffmpeg with these arguments (program name first) and the pipes to it, fd 4 holding text whole;
// video_ahead is how many bytes of video may wait for the encoder before sending waits too. False if it
// cannot start, with one line on stderr if ffmpeg is missing.
bool encoder_start(std::vector<std::string> args, size_t video_ahead, const std::string &text);
// Queues a frame's bytes and keeps both pipes flowing, waiting while too much video waits; false if the
// encoder is gone.
bool encoder_send_video(const void *bytes, size_t n);
// Queues soundtrack bytes, sent along with the video; ignored if no encoder was started.
void encoder_send_audio(const void *bytes, size_t n);
// Ends the encoder: if keep, hands it the rest of both queues and waits for it to finish, else kills it.
// True if none was started, or it took everything, said nothing and exited with status 0.
bool encoder_finish(bool keep);
// The last line the encoder wrote on its standard error, which is read instead of shown; "" if none.
std::string encoder_complaint(void);
