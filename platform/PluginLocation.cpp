#include "platform/PluginLocation.h"

#include "platform/Utf8Path.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>

#include <cstdlib>
#endif

namespace {

// Any address inside this module identifies the module that holds it.
const char kModuleAnchor = 0;

std::string DirectoryPart(const std::string& path, const char* separators) {
  const std::string::size_type cut = path.find_last_of(separators);
  if (cut == std::string::npos) return {};
  if (cut == 0) return path.substr(0, 1);  // a file at the root
  return path.substr(0, cut);
}

}  // namespace

#ifdef _WIN32

std::string PluginLibraryDirectory() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&kModuleAnchor), &module)) {
    return {};
  }
  // GetModuleFileNameW truncates silently; grow until the whole path fits (32767 characters
  // is the longest path Windows has).
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD written = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (written == 0) return {};
    if (written < path.size()) {
      path.resize(written);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  return DirectoryPart(Utf8FromPath(std::filesystem::path(path)), "\\/");
}

#else

std::string PluginLibraryDirectory() {
  Dl_info info{};
  if (dladdr(&kModuleAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string name = info.dli_fname;
  // A bare name carries no directory; resolving it would mean the current directory.
  if (name.find('/') == std::string::npos) return {};
  std::string path = name;
  if (char* resolved = realpath(name.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  } else if (name.front() != '/') {
    return {};
  }
  return DirectoryPart(path, "/");
}

#endif
