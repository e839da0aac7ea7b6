#include "platform/win32/Win32FileDialog.h"

std::unique_ptr<FileDialog> CreateFileDialog() { return std::make_unique<Win32FileDialog>(); }

bool Win32FileDialog::Start(int, const std::string&, const std::string&) { return false; }

FileDialog::State Win32FileDialog::Poll(std::string&) { return State::kCancelled; }

void Win32FileDialog::Stop() {}
