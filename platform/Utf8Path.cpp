#include "platform/Utf8Path.h"

#include <exception>

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  try {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (const std::exception&) {
    return {};
  }
}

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
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
#else
  return std::fopen(utf8.c_str(), mode);
#endif
}
