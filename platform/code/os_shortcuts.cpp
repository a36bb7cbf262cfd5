// The operating-system services that take folders: opening a file with its
// default application, launching a program, locating the running executable,
// and desktop and menu shortcuts (XDG desktop folder and applications menu).
#include "os_services.h"

#include "folder.h"
#include "host_files.h"
#include "host_system.h"
#include "host_text.h"
#include "velk_main.h"

#include <cerrno>
#include <cctype>
#include <cstring>
#include <string>

static const size_t PATH_MAX_BYTES = 4096;

// ---- Launching and locating ----------------------------------------------------

INT_S32 open_file_with_default_app(FOLDER *folder, const char *name) {
  std::string path;
  if (folder)
    path = name ? folder->get_path_string(name) : folder->get_path_string();
  else if (name)
    path = host_text_to_utf8(name);
  else
    return EINVAL;
  // A relative name must not read as an option of the opener.
  if (!path.empty() && path[0] == '-') path = "./" + path;
  return host_open_with_default(path.c_str());
}

void run_program(FOLDER &folder, const char *name) {
  std::string leaf = name ? std::string(name, strnlen(name, 254)) : std::string();
  std::string path = folder.get_path_string(leaf.empty() ? nullptr : leaf.c_str());
  char *argv[] = {&path[0], nullptr};
  INT_S32 status = host_launch_program(path.c_str(), argv);
  // The program takes over: this process ends whether or not it started.
  exit_app_status(nullptr, status == 0 ? 0 : 1);
}

void get_running_app(FOLDER &folder, char *name) {
  std::string path;
  if (!host_executable_path(path)) {
    if (name) name[0] = 0;
    return;
  }
  folder.set_from_path_string(path.c_str());
  if (name) {
    size_t slash = path.rfind('/');
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    host_text_from_utf8(leaf.c_str(), name, 256);
  }
}

// ---- Shortcuts -------------------------------------------------------------------

// The shortcut's target as a platform path: inside the target folder when one
// is given, else the target text itself (a URL for web links).
static std::string shortcut_target(const char *target, FOLDER *target_folder) {
  std::string t = host_text_to_utf8(target ? target : "");
  if (!target_folder) return t;
  std::string dir = target_folder->get_path_string();
  if (dir.empty() || dir.back() != '/') dir += "/";
  return dir + t;
}

// The entry's file name: the name given, else the last component of the target.
static std::string shortcut_name(const char *name, const std::string &target) {
  if (name) return host_text_to_utf8(name);
  size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

static bool desktop_dir(std::string &dir) {
  char buffer[PATH_MAX_BYTES];
  if (!host_get_desktop_dir(buffer, sizeof buffer) || !host_is_folder(buffer)) return false;
  dir = buffer;
  return true;
}

INT_S32 create_desktop_shortcut(INT_U8 type, const char *target, const char *,
                                const char *name, FOLDER *, const char *,
                                FOLDER *target_folder) {
  if (!target) return EINVAL;
  std::string dir;
  if (!desktop_dir(dir)) return ENOENT;
  std::string to = shortcut_target(target, target_folder);
  if (type == SHORTCUT_WEBLINK) {
    if (!name) return EINVAL;
    std::string base = host_text_to_utf8(name);
    if (!host_is_plain_file_name(base.c_str())) return EINVAL;
    std::string file = base + ".url";
    std::string body = "[InternetShortcut]\nURL=" + to + "\n";
    return host_write_small_file(dir.c_str(), file.c_str(), body.data(), body.size(), 0644, 0);
  }
  std::string link = shortcut_name(name, to);
  if (!host_is_plain_file_name(link.c_str())) return EINVAL;
  return host_make_symlink(dir.c_str(), link.c_str(), to.c_str());
}

INT_S32 remove_desktop_shortcut(INT_U8 type, const char *target, const char *,
                                const char *name, FOLDER *, const char *,
                                FOLDER *target_folder) {
  std::string dir;
  if (!desktop_dir(dir)) return ENOENT;
  std::string file;
  if (type == SHORTCUT_WEBLINK) {
    if (!name) return EINVAL;
    file = host_text_to_utf8(name);
  } else {
    if (!name && !target) return EINVAL;
    file = shortcut_name(name, shortcut_target(target, target_folder));
  }
  if (!host_is_plain_file_name(file.c_str())) return EINVAL;
  if (type == SHORTCUT_WEBLINK) file += ".url";
  return host_remove_named_entry(dir.c_str(), file.c_str());
}

// A value of a desktop entry: the key file's escapes for backslash and the
// control characters, so no value can start a key line of its own.
static std::string entry_value(const std::string &s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// The program path as one quoted argument of an Exec line.
static std::string exec_argument(const std::string &path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';  // field codes begin with "%"
    out += c;
  }
  return out + "\"";
}

// A file path as a file:// URL with every byte outside the unreserved set escaped.
static std::string file_url(const std::string &path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

INT_S32 create_os_menu_shortcut(INT_U8 type, const char *target, const char *, const char *name,
                                const char *, FOLDER *, const char *, FOLDER *target_folder) {
  if (!target) return EINVAL;
  char dir[PATH_MAX_BYTES];
  if (!host_get_menu_dir(dir, sizeof dir)) return ENOENT;
  std::string to = shortcut_target(target, target_folder);
  std::string title = shortcut_name(name, to);
  if (!host_is_plain_file_name(title.c_str())) return EINVAL;
  std::string file = title + ".desktop";
  std::string body = "[Desktop Entry]\n";
  if (type == SHORTCUT_APPLICATION) {
    body += "Type=Application\nName=" + entry_value(title) + "\nExec=" +
            entry_value(exec_argument(to)) + "\n";
  } else {
    std::string url = type == SHORTCUT_WEBLINK ? to : file_url(to);
    body += "Type=Link\nName=" + entry_value(title) + "\nURL=" + entry_value(url) + "\n";
  }
  return host_write_small_file(dir, file.c_str(), body.data(), body.size(), 0644, 1);
}

INT_S32 remove_os_menu_shortcut(INT_U8, const char *target, const char *, const char *name,
                                const char *, FOLDER *, const char *, FOLDER *target_folder) {
  if (!name && !target) return EINVAL;
  char dir[PATH_MAX_BYTES];
  if (!host_get_menu_dir(dir, sizeof dir)) return ENOENT;
  std::string title = shortcut_name(name, shortcut_target(target, target_folder));
  if (!host_is_plain_file_name(title.c_str())) return EINVAL;
  return host_remove_named_entry(dir, (title + ".desktop").c_str());
}

const char *get_system_error_text(INT_S32 code) { return host_error_number_text(code); }
