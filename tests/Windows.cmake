# The Windows build's own tests, run under wine (the emulator set in the top CMakeLists.txt).
# The unit, host and render tests above run there as on Linux; these are what only Windows has.

# The DLL stands alone: it may import system DLLs only, never a zlib, C++ runtime or thread DLL
# that a stock Windows does not have.
find_program(KV_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
add_test(NAME dll_imports_system_only COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dll-imports.sh
  ${KV_MINGW_OBJDUMP} $<TARGET_FILE:KromVelto>)
