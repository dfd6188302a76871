#include "record/outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_places.h"
#include "host_os.h"
#include "options/options.h"
#include "sys.h"

void output_failed(const char *name, int err) {
  // A write that a signal interrupted (an output that took nothing, waiting for its reader) failed for the
  // signal's sake: the show ends as that signal ends it anywhere else.
  if (err == EINTR) sys_end_if_signalled();
  sys_fatal(EXIT_OUTPUT_FAILED, "mode13: cannot write %s: %s", name, sys_error_text(err));
}

static bool data_must_be_whole;

void outputs_fail_on_broken_data(void) { data_must_be_whole = true; }

int outputs_data_status(int status) {
  return data_must_be_whole && (status == 0 || status == 1) && sys_data_broken() ? EXIT_DATA_BROKEN : status;
}

namespace {

// Which file a name is, whatever its spelling: a file that exists by its volume and number there; a name of
// nothing yet by its folder's and its last component, as two such names are the same file once either is
// made.
struct file_id {
  os_file_id os;
  bool regular = false;
  std::string name;  // "" for a file that exists

  bool operator==(const file_id &o) const {
    return os.known && o.os.known && os.volume == o.os.volume && os.file == o.os.file && name == o.name;
  }
};

file_id id_of(const os_file_id &os, const std::string &name = "") {
  file_id id;
  id.os = os;
  id.regular = name.empty() && os.regular;
  id.name = name;
  return id;
}

// The folder of path and its last component.
void split(const std::string &path, std::string *folder, std::string *last) {
  size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  *last = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Unknown when neither the name nor its folder can be looked at: opening it will fail and say why.
file_id identify(const std::string &path) {
  os_file_id os = os_identify(path.c_str());
  if (os.known) return id_of(os);
  if (errno != ENOENT) return {};
  std::string folder, last;
  split(path, &folder, &last);
  if (last.empty() || last == "." || last == "..") return {};
  os = os_identify(folder.c_str());
  return os.known ? id_of(os, last) : file_id{};
}

// A name the frames folder gives its files: five digits or more, then .png.
bool frame_name(const std::string &name) {
  size_t digits = name.find_first_not_of("0123456789");
  return digits != std::string::npos && digits >= 5 && name.compare(digits, std::string::npos, ".png") == 0;
}

struct output {
  const char *option;
  const char *path;   // null for standard output
  std::string shown;  // as the line names it
  file_id id;
};

// A recording is renamed over its name at the end: whatever else is there would be replaced, not written.
bool regular_or_nothing(const char *path) {
  os_kind kind = os_kind_of(path);
  if (kind == OS_NOTHING || kind == OS_REGULAR) return true;
  if (kind == OS_LINK)
    std::fprintf(stderr, "mode13: cannot write %s: a symbolic link (name the file itself)\n", path);
  else
    std::fprintf(stderr, "mode13: cannot write %s: not a regular file\n", path);
  return false;
}

}  // namespace

bool outputs_check(const host_options &opt, const std::string &data_folder) {
  std::vector<output> outputs;
  auto on_stdout = [&outputs](const char *option) {
    output o = {option, nullptr, "- (standard output)", {}};
    o.id = id_of(os_identify_stream(stdout));
    outputs.push_back(o);
  };
  if (opt.trace_on_stdout())
    on_stdout("trace");
  else if (opt.trace_path)
    outputs.push_back({"trace", opt.trace_path, opt.trace_path, identify(opt.trace_path)});
  if (opt.frames_dir) outputs.push_back({"frames", opt.frames_dir, opt.frames_dir, identify(opt.frames_dir)});
  if (opt.wav_on_stdout()) on_stdout("wav");
  for (const char *p : {opt.record_path, opt.wav_on_stdout() ? nullptr : opt.wav_path}) {
    if (!p) continue;
    if (!regular_or_nothing(p)) return false;
    outputs.push_back({p == opt.record_path ? "record" : "wav", p, p, identify(p)});
  }

  // The data files the show reads once the outputs are open (src/show): an output on one of them would
  // empty it before it is read. Only a regular one counts: a device or a FIFO there is refused as data.
  std::string data_prefix = data_folder.empty() ? "" : data_folder + "/";

  const output *frames = nullptr;
  for (const output &o : outputs)
    if (!std::strcmp(o.option, "frames")) frames = &o;

  for (size_t i = 0; i < outputs.size(); i++) {
    const output &o = outputs[i];
    for (size_t j = 0; j < i; j++) {
      if (o.id == outputs[j].id) {
        std::fprintf(stderr, "mode13: --%s %s is the same file as --%s %s\n", o.option, o.shown.c_str(),
                     outputs[j].option, outputs[j].shown.c_str());
        return false;
      }
    }
    for (const char *name : DATA_FILE_NAMES) {
      file_id data = identify(data_prefix + name);
      if ((data.regular || !data.name.empty()) && o.id == data) {
        std::fprintf(stderr, "mode13: --%s %s is the data file %s\n", o.option, o.shown.c_str(), name);
        return false;
      }
    }
    if (frames && &o != frames && o.path) {
      std::string folder, last;
      split(o.path, &folder, &last);
      if (frame_name(last) && identify(folder) == frames->id) {
        std::fprintf(stderr, "mode13: --%s %s is a frame of --frames %s\n", o.option, o.shown.c_str(),
                     frames->shown.c_str());
        return false;
      }
    }
  }
  return true;
}
