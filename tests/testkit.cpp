#include "testkit.h"

#include "s3m_maker.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

static std::vector<std::string> temp_dirs;

static void remove_temp_dirs(void) {
  for (const auto &d : temp_dirs) std::filesystem::remove_all(d);
}

std::string make_temp_dir(void) {
  static bool registered = false;
  if (!registered) {
    std::atexit(remove_temp_dirs);
    registered = true;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "mode13-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  temp_dirs.push_back(tmpl);
  return tmpl;
}

std::vector<uint8_t> tga_bytes(const std::vector<uint8_t> &colour_map, const std::vector<uint8_t> &pixels) {
  static const uint8_t header[18] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 64, 1, 200, 0, 8, 0};
  std::vector<uint8_t> f(18 + colour_map.size() + pixels.size());
  std::memcpy(f.data(), header, 18);
  std::copy(colour_map.begin(), colour_map.end(), f.begin() + 18);
  std::copy(pixels.begin(), pixels.end(), f.begin() + 18 + std::ptrdiff_t(colour_map.size()));
  return f;
}

std::vector<uint8_t> test_picture(int seed) {
  std::vector<uint8_t> map(768), pixels(64000);
  for (int n = 0; n < 256; n++) {
    map[3 * n] = uint8_t(n * seed);          // blue
    map[3 * n + 1] = uint8_t(255 - n);       // green
    map[3 * n + 2] = uint8_t(n * 7 + seed);  // red
  }
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) pixels[y * 320 + x] = uint8_t((x * seed + y * (seed + 2) + x * y / 64) & 255);
  return tga_bytes(map, pixels);
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void write_test_pictures(const std::string &dir) {
  const char *names[4] = {"pressent.tga", "untitled.tga", "nut.tga", "griits.tga"};
  for (int i = 0; i < 4; i++) write_file(dir + "/" + names[i], test_picture(i + 1));
}

void write_test_module(const std::string &dir) { write_file(dir + "/piisi.s3m", make_test_module().bytes); }

static std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

run_result run_mode13(const std::vector<std::string> &args, const std::string &stdin_data,
                      const std::vector<std::string> &env) {
  std::string dir = make_temp_dir();
  std::string in = dir + "/stdin", out = dir + "/stdout", err = dir + "/stderr";
  std::ofstream(in, std::ios::binary) << stdin_data;
  pid_t pid = fork();
  if (pid == 0) {
    int fd_in = open(in.c_str(), O_RDONLY);
    int fd_out = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fd_err = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd_in, 0);
    dup2(fd_out, 1);
    dup2(fd_err, 2);
    for (const auto &e : env) putenv(strdup(e.c_str()));
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(MODE13_BINARY));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(MODE13_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run_result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}
