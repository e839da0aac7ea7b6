#include "platform/win32/Win32Shell.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string_view>

namespace Win32Shell {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::wstring ShellAddress(const char* address) {
  if (!address || !*address) return {};
  std::string_view text(address);
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"' || c == '\\') return {};
  std::string full;
  if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) {
    full = text;
  } else {
    // A bare address is a host name first: no scheme of another kind, no drive, no path start.
    const std::size_t colon = text.find(':');
    const std::size_t slash = text.find('/');
    // A colon before the first slash is a scheme or a drive, so "mailto:x" and "C:/x" are refused;
    // in "host/a:b" the colon comes after the slash and is kept.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) return {};
    if (text.front() == '/' || text.front() == '.') return {};
    full = "http://" + std::string(text);
  }
  // The first call only measures. MB_ERR_INVALID_CHARS makes invalid UTF-8 give 0, which yields an
  // empty result.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, full.data(), static_cast<int>(full.size()),
                                         nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, full.data(), static_cast<int>(full.size()), wide.data(), length);
  return wide;
}

bool OpenWebAddress(const char* address) {
  const std::wstring wide = ShellAddress(address);
  // A refused address never reaches the shell.
  if (wide.empty()) return false;
  // Values above 32 mean the shell took it.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace Win32Shell
