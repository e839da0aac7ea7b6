#include "platform/win32/Win32Shell.h"

#include <gtest/gtest.h>

TEST(Win32Shell, OnlyWebAddressesReachTheShell) {
  const struct {
    const char* address;
    const wchar_t* shellAddress;  // empty: refused
  } cases[] = {
      {"https://example.org/kromvelto", L"https://example.org/kromvelto"},
      {"HTTP://example.org", L"HTTP://example.org"},
      {"example.org/kromvelto?a=1", L"http://example.org/kromvelto?a=1"},
      {"www.example.org", L"http://www.example.org"},
      {"b\xC3\xBC" "cher.example/seite", L"http://b\u00FCcher.example/seite"},  // UTF-8 becomes UTF-16
      {"", L""},
      {"C:\\Windows\\system32\\calc.exe", L""},
      {"calc.exe\" /c", L""},
      {"file:///C:/Windows/win.ini", L""},
      {"javascript:alert(1)", L""},
      {"mailto:someone@example.org", L""},
      {"/etc/passwd", L""},
      {"..\\up", L""},
      {"example.org/\nnext", L""},
      {"bad\xC3", L""},  // cut UTF-8
  };
  // The address is streamed after each check, so a failure names its input.
  for (const auto& c : cases) EXPECT_EQ(Win32Shell::ShellAddress(c.address), c.shellAddress) << c.address;
  EXPECT_FALSE(Win32Shell::OpenWebAddress("C:\\Windows\\notepad.exe"));
  EXPECT_FALSE(Win32Shell::OpenWebAddress(nullptr));
}
