// The encoder as a child process on Windows: ffmpeg started with CreateProcess, the frames on its standard
// input, the soundtrack on its C library's descriptor 3 and the chapters' text on 4 (handed over as the C
// library hands descriptors to a child, in the start-up information's reserved block), so its arguments
// are those of Linux. Its
// standard error is read back. It is put in a job that ends with mode13, so it never outlives it, and in
// a process group of its own, so that Ctrl+C is for the show alone (which ends the recording itself).
//
// Each pipe has a thread that writes what is queued for it: the encoder reads its two inputs in an order
// of its own, so neither pipe may block the other, and the show waits only when the video is too far ahead.
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "record/encoder.h"

namespace {

struct feeder {
  HANDLE pipe = nullptr;
  std::vector<uint8_t> bytes;  // waiting, not yet taken by the thread
  size_t in_flight = 0;        // taken, being written
  bool closing = false;        // no more will come: write the rest, then close
  bool broken = false;         // the encoder stopped reading
  std::thread thread;
};

std::mutex lock;
std::condition_variable changed;
feeder video, audio;
size_t most_video_waiting;
HANDLE process = nullptr, job = nullptr;
std::thread said_reader;
std::string said;

void feed(feeder *f) {
  std::unique_lock<std::mutex> held(lock);
  for (;;) {
    changed.wait(held, [f] { return !f->bytes.empty() || f->closing; });
    if (f->bytes.empty()) break;
    std::vector<uint8_t> chunk;
    chunk.swap(f->bytes);
    f->in_flight = chunk.size();
    held.unlock();
    size_t at = 0;
    bool ok = !f->broken;
    while (ok && at < chunk.size()) {
      DWORD n = 0;
      ok = WriteFile(f->pipe, chunk.data() + at, DWORD(chunk.size() - at), &n, nullptr) && n > 0;
      at += n;
    }
    held.lock();
    f->in_flight = 0;
    if (!ok) {
      f->broken = true;
      f->bytes.clear();
    }
    changed.notify_all();
    if (f->broken && f->closing) break;
  }
  CloseHandle(f->pipe);
  f->pipe = nullptr;
}

void read_said(HANDLE from) {
  char buf[4096];
  DWORD n;
  while (ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) {
    std::lock_guard<std::mutex> held(lock);
    said.append(buf, n);
    if (said.size() > 2 * sizeof buf) said.erase(0, said.size() - sizeof buf);
  }
  CloseHandle(from);
}

// One argument as the C library of the child splits its command line back: quoted when it must be, with
// the backslashes before a quote doubled.
std::string quoted(const std::string &arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string q = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    q += c;
  }
  q.append(2 * backslashes, '\\');
  return q + "\"";
}

// A pipe whose read end the child inherits and whose write end stays here (or the other way round).
bool make_pipe(HANDLE *child_end, HANDLE *our_end, bool child_reads, DWORD size) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE r, w;
  if (!CreatePipe(&r, &w, &inherit, size)) return false;
  *child_end = child_reads ? r : w;
  *our_end = child_reads ? w : r;
  SetHandleInformation(*our_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// The C library's block of descriptors for the child: their count, a flag byte each, a handle each.
std::vector<uint8_t> descriptor_block(const std::vector<HANDLE> &handles) {
  enum { FOPEN = 0x01, FPIPE = 0x08, FDEV = 0x40 };
  int count = int(handles.size());
  std::vector<uint8_t> block(sizeof(int) + handles.size() * (1 + sizeof(HANDLE)));
  std::memcpy(block.data(), &count, sizeof count);
  for (size_t i = 0; i < handles.size(); i++) {
    DWORD type = GetFileType(handles[i]);
    block[sizeof(int) + i] = uint8_t(FOPEN | (type == FILE_TYPE_PIPE ? FPIPE : type == FILE_TYPE_CHAR ? FDEV : 0));
    std::memcpy(block.data() + sizeof(int) + handles.size() + i * sizeof(HANDLE), &handles[i], sizeof(HANDLE));
  }
  return block;
}

}  // namespace

bool encoder_start(std::vector<std::string> args, size_t video_ahead, const std::string &text) {
  most_video_waiting = video_ahead;
  HANDLE video_in, audio_in, error_out, said_from, text_in, text_out;
  if (!make_pipe(&video_in, &video.pipe, true, 1 << 20)) return false;
  if (!make_pipe(&audio_in, &audio.pipe, true, 1 << 16)) return false;
  if (!make_pipe(&error_out, &said_from, false, 0)) return false;
  // The text is a few hundred bytes, far below what the pipe holds: written whole now, with its end.
  if (!make_pipe(&text_in, &text_out, true, 1 << 16)) return false;
  DWORD wrote = 0;
  bool text_written = WriteFile(text_out, text.data(), DWORD(text.size()), &wrote, nullptr) && wrote == text.size();
  CloseHandle(text_out);
  if (!text_written) {
    for (HANDLE h : {video_in, video.pipe, audio_in, audio.pipe, error_out, said_from, text_in}) CloseHandle(h);
    video.pipe = audio.pipe = nullptr;
    return false;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE nothing = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);

  std::string command;
  for (const std::string &a : args) command += (command.empty() ? "" : " ") + quoted(a);
  std::vector<HANDLE> handed = {video_in, nothing, error_out, audio_in, text_in};
  std::vector<uint8_t> block = descriptor_block(handed);

  // Only these handles are inherited, whatever else of mode13's is inheritable.
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<uint8_t> list_bytes(list_size);
  auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  InitializeProcThreadAttributeList(list, 1, 0, &list_size);
  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed.data(), handed.size() * sizeof(HANDLE),
                            nullptr, nullptr);
  STARTUPINFOEXA start = {};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = video_in;
  start.StartupInfo.hStdOutput = nothing;
  start.StartupInfo.hStdError = error_out;
  start.StartupInfo.cbReserved2 = WORD(block.size());
  start.StartupInfo.lpReserved2 = block.data();
  start.lpAttributeList = list;

  job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  PROCESS_INFORMATION started = {};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                           nullptr, &start.StartupInfo, &started);
  DWORD err = ok ? 0 : GetLastError();
  DeleteProcThreadAttributeList(list);
  for (HANDLE h : handed) CloseHandle(h);
  if (!ok) {
    CloseHandle(video.pipe);
    CloseHandle(audio.pipe);
    CloseHandle(said_from);
    video.pipe = audio.pipe = nullptr;
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, text, sizeof text,
                   nullptr);
    text[std::strcspn(text, "\r\n")] = '\0';
    std::fprintf(stderr, "mode13: --record needs the ffmpeg program (ffmpeg.exe beside mode13.exe or on the PATH): %s\n",
                 text);
    return false;
  }
  if (job) AssignProcessToJobObject(job, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  process = started.hProcess;
  said.clear();
  video.closing = audio.closing = video.broken = audio.broken = false;
  said_reader = std::thread(read_said, said_from);
  video.thread = std::thread(feed, &video);
  audio.thread = std::thread(feed, &audio);
  return true;
}

bool encoder_send_video(const void *bytes, size_t n) {
  const uint8_t *b = static_cast<const uint8_t *>(bytes);
  std::unique_lock<std::mutex> held(lock);
  video.bytes.insert(video.bytes.end(), b, b + n);
  changed.notify_all();
  changed.wait(held, [] { return video.broken || video.bytes.size() + video.in_flight <= most_video_waiting; });
  return !video.broken;
}

void encoder_send_audio(const void *bytes, size_t n) {
  if (!process) return;
  const uint8_t *b = static_cast<const uint8_t *>(bytes);
  std::lock_guard<std::mutex> held(lock);
  audio.bytes.insert(audio.bytes.end(), b, b + n);
  changed.notify_all();
}

// Each pipe is closed once its queue is written: the encoder may wait for the end of one input before it
// reads the rest of the other.
bool encoder_finish(bool keep) {
  if (!process) return true;
  if (!keep) TerminateProcess(process, 1);
  {
    std::lock_guard<std::mutex> held(lock);
    video.closing = audio.closing = true;
    if (!keep) video.broken = audio.broken = true;
    changed.notify_all();
  }
  video.thread.join();
  audio.thread.join();
  said_reader.join();  // its end comes when ffmpeg exits
  WaitForSingleObject(process, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  process = nullptr;
  if (job) CloseHandle(job);
  job = nullptr;
  bool drained = !video.broken && !audio.broken;
  // At -loglevel error whatever ffmpeg says is an error, and it may say one and still exit with 0.
  return keep && drained && status == 0 && encoder_complaint().empty();
}

std::string encoder_complaint(void) {
  std::lock_guard<std::mutex> held(lock);
  size_t end = said.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  size_t start = said.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return said.substr(start, end + 1 - start);
}
