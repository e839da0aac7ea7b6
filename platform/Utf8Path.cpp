/*
 * Converts between UTF-8 strings and std::filesystem paths, and opens files by UTF-8 path, going
 * through the wide-character calls on Windows. OpenRegularFileUtf8 opens a path once and checks
 * that same handle or descriptor for a regular file before handing out a binary read stream.
 * ReadRegularFileUtf8 builds on it and adds a byte limit. IsWritableRegularFileUtf8 checks the
 * file type before opening for writing and again after.
 */
#include "platform/Utf8Path.h"

#include <exception>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The bytes go in as char8_t, so the path reads them as UTF-8 whatever the locale is. Any
// exception becomes an empty path, and the callers below treat an empty path as failure.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  try {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (const std::exception&) {
    return {};
  }
}

// u8string() can throw when the native form has no UTF-8 equivalent; the result is then an empty
// string.
std::string Utf8FromPath(const std::filesystem::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return {};
  }
}

std::FILE* OpenFileUtf8(const std::string& utf8, const char* mode) {
  if (utf8.empty() || mode == nullptr) return nullptr;
#ifdef _WIN32
  const std::filesystem::path path = PathFromUtf8(utf8);
  if (path.empty()) return nullptr;
  // Each mode character is widened on its own, which suits ASCII mode letters such as "rb".
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
#else
  return std::fopen(utf8.c_str(), mode);
#endif
}

namespace {

// A path with a NUL in it would name some other file.
bool UsablePath(const std::string& utf8) { return !utf8.empty() && utf8.find('\0') == std::string::npos; }

}  // namespace

#ifdef _WIN32

std::FILE* OpenRegularFileUtf8(const std::string& utf8, std::uintmax_t* sizeBytes) {
  if (!UsablePath(utf8)) return nullptr;
  const std::filesystem::path path = PathFromUtf8(utf8);
  if (path.empty()) return nullptr;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; a pipe or a device opens at once
  // and is told apart by its type.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  // FILE_TYPE_DISK turns away pipes and consoles, and the directory attribute turns away a folder
  // that opened anyway.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return nullptr;
  }
  // From here on the descriptor owns the handle, so the handle is closed directly only when this
  // conversion fails.
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "rb");
  if (file == nullptr) {
    _close(descriptor);  // closes the handle too
    return nullptr;
  }
  // The length is two 32-bit halves; for example, high 1 and low 0 give 4294967296 bytes.
  if (sizeBytes) *sizeBytes = (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return file;
}

bool IsWritableRegularFileUtf8(const std::string& utf8) {
  if (!UsablePath(utf8)) return false;
  const std::filesystem::path path = PathFromUtf8(utf8);
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return false;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return regular;
}

#else

std::FILE* OpenRegularFileUtf8(const std::string& utf8, std::uintmax_t* sizeBytes) {
  if (!UsablePath(utf8)) return nullptr;
  // O_NONBLOCK keeps a FIFO's open from waiting for a writer. The type is checked on this
  // descriptor, so the check applies to the file that was actually opened.
  const int descriptor = ::open(utf8.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  // A regular file's reads never wait anyway; its stream reads as usual without the flag.
  const int flags = fcntl(descriptor, F_GETFL);
  // If F_GETFL fails, the flag stays set, which a regular file's reads do not notice.
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  if (sizeBytes) *sizeBytes = static_cast<std::uintmax_t>(info.st_size);
  return file;
}

bool IsWritableRegularFileUtf8(const std::string& utf8) {
  if (!UsablePath(utf8)) return false;
  // Looked at before it is opened: opening a device for writing can already act on it.
  struct stat info {};
  // 0222 covers the owner, group and other write bits; none of them set counts as read-only.
  if (stat(utf8.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0) return false;
  const int descriptor = ::open(utf8.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  // Checked again on the descriptor, because the path may name something else by the time it is
  // opened.
  const bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
  ::close(descriptor);
  return regular;
}

#endif

bool ReadRegularFileUtf8(const std::string& utf8, std::size_t maxBytes, std::string& out) {
  std::uintmax_t size = 0;
  std::FILE* file = OpenRegularFileUtf8(utf8, &size);
  if (file == nullptr) return false;
  // Refused early from the size taken at open, before anything is read.
  if (size > maxBytes) {
    std::fclose(file);
    return false;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[16384];
  bool tooLong = false;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    // The file may have grown since its size was taken.
    if (bytes.size() + got > maxBytes) {
      tooLong = true;
      break;
    }
    bytes.append(buffer, got);
    // A short read ends the loop at end of file or on an error; ferror below tells the two apart.
    if (got < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || tooLong) return false;
  // out is only swapped on success, so it stays untouched on every failure.
  out.swap(bytes);
  return true;
}
