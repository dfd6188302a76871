// What the program says of its keys and exit statuses, and what its README and manual page say: one table
// each (keys/keys.h, options/exit_statuses.h), and everything that tells of them agrees with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/keys.h"
#include "options/exit_statuses.h"
#include "overlay/overlay.h"
#include "testkit.h"

namespace {

using names = std::vector<std::string>;

names table_keys(void) {
  names v;
  for (int i = 0; i < key_table_lines; i++)
    if (key_table[i].where & KEYS_NATIVE) v.push_back(key_table[i].words);
  return v;
}

names table_statuses(void) {
  names v;
  for (int i = 0; i < exit_status_lines; i++) v.push_back(exit_status_table[i].statuses);
  return v;
}

std::string strip(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The first cells of the Markdown table under the heading, backticks dropped.
names readme_column(const std::string &heading) {
  names v;
  bool in_section = false, in_table = false;
  for (const std::string &line : lines_of(read_text(std::string(MODE13_SOURCE_DIR) + "/README.md"))) {
    if (line.rfind("#", 0) == 0) in_section = line == heading;
    if (!in_section) continue;
    if (line.rfind("|", 0) != 0) {
      if (in_table) break;
      continue;
    }
    if (!in_table) {  // the header and its rule
      in_table = line.find("---") != std::string::npos;
      continue;
    }
    std::string cell = line.substr(1, line.find('|', 1) - 1);
    std::string plain;
    for (char c : cell)
      if (c != '`') plain += c;
    v.push_back(strip(plain));
  }
  return v;
}

// A roff line's arguments as they print: quoted or bare, run together (.B, .BR alternate fonts, no spaces).
std::string roff_text(const std::string &line) {
  std::string out;
  size_t i = line.find(' ');
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ') i++;
    if (i >= line.size()) break;
    size_t end;
    if (line[i] == '"') {
      end = line.find('"', i + 1);
      out += line.substr(i + 1, end - i - 1);
      end++;
    } else {
      end = line.find(' ', i);
      if (end == std::string::npos) end = line.size();
      out += line.substr(i, end - i);
    }
    i = end;
  }
  std::string plain;  // roff's \- is a minus
  for (size_t k = 0; k < out.size(); k++)
    if (!(out[k] == '\\' && k + 1 < out.size() && out[k + 1] == '-')) plain += out[k];
  return plain;
}

// The tags of the manual page's .TP paragraphs in the section.
names manual_tags(const std::string &section) {
  names v;
  bool in_section = false, tag_next = false;
  for (const std::string &line : lines_of(read_text(std::string(MODE13_SOURCE_DIR) + "/packaging/mode13.6"))) {
    if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH " + section;
    if (!in_section) continue;
    if (tag_next) v.push_back(roff_text(line));
    tag_next = line == ".TP";
  }
  return v;
}

// The first column of --help's lines after the heading, up to the first empty line; lines that go on
// from the one before have none.
names help_column(const std::string &heading) {
  run_result r = run_mode13({"--help"});
  EXPECT_EQ(r.status, 0);
  names v;
  bool in_section = false;
  for (const std::string &line : lines_of(r.out)) {
    if (line == heading) {
      in_section = true;
      continue;
    }
    if (!in_section) continue;
    if (line.empty() || line.rfind("  ", 0) != 0) break;
    if (line[2] == ' ') continue;
    v.push_back(strip(line.substr(2, line.find("  ", 2) - 2)));
  }
  return v;
}

TEST(Docs, TheKeysAreTheKeyTablesEverywhere) {
  const names keys = table_keys();
  EXPECT_EQ(help_column("Keys while the show plays (window and terminal):"), keys) << "mode13 --help";
  EXPECT_EQ(readme_column("### Keys"), keys) << "README.md";
  EXPECT_EQ(manual_tags("KEYS"), keys) << "packaging/mode13.6";
  // The help over the picture says the same as --help, line for line.
  run_result r = run_mode13({"--help"});
  const char *const *overlay = overlay_help_lines();
  size_t n = 0;
  for (; overlay[n]; n++) EXPECT_NE(r.out.find(std::string("\n  ") + overlay[n] + "\n"), std::string::npos) << overlay[n];
  EXPECT_EQ(n, keys.size());
}

TEST(Docs, TheExitStatusesAreTheTablesEverywhere) {
  const names statuses = table_statuses();
  EXPECT_EQ(help_column("Exit status:"), statuses) << "mode13 --help";
  EXPECT_EQ(readme_column("## Exit statuses"), statuses) << "README.md";
  EXPECT_EQ(manual_tags("EXIT STATUS"), statuses) << "packaging/mode13.6";
}

// Each key the table names is found where it works, and only there, whichever way its letter is typed.
TEST(KeyTable, EachKeyGivesItsCommandWhereItWorks) {
  struct key_case {
    const char *name;
    int where;
    bool repeat;
    bool found;
    player_command command;
  };
  const key_case cases[] = {
      {"Escape", KEYS_TERMINAL, false, true, PLAYER_QUIT},
      {"Q", KEYS_WINDOW, false, true, PLAYER_QUIT},
      {"ArrowRight", KEYS_WINDOW, true, true, PLAYER_SEEK_ON_1},  // held, it goes on seeking
      {"PageDown", KEYS_WEB, true, false, PLAYER_NEXT_PART},      // held, a part is skipped once
      {"F11", KEYS_WINDOW, false, true, PLAYER_FULL_SCREEN},
      {"F11", KEYS_WEB, false, false, PLAYER_QUIT},  // the browser's own
      {"f", KEYS_WEB, false, true, PLAYER_FULL_SCREEN},
      {"f", KEYS_TERMINAL, false, false, PLAYER_QUIT},
      {"x", KEYS_WINDOW, false, false, PLAYER_QUIT},
      {"", KEYS_WINDOW, false, false, PLAYER_QUIT},
  };
  for (const key_case &c : cases) {
    player_command got = PLAYER_QUIT;
    EXPECT_EQ(key_command(c.name, c.where, c.repeat, &got), c.found) << c.name << " in " << c.where;
    if (c.found) {
      EXPECT_EQ(got, c.command) << c.name;
    }
  }
}

}  // namespace
