# The Windows build's own tests, run under wine (the emulator set in the top CMakeLists.txt).
# The DSP, unit, host and render tests above run there as on Linux; these are what only Windows has.

# The DLL stands alone: it may import system DLLs only, never a zlib, C++ runtime or thread DLL
# that a stock Windows does not have.
find_program(KV_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
add_test(NAME dll_imports_system_only COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dll-imports.sh
  ${KV_MINGW_OBJDUMP} $<TARGET_FILE:KromVelto>)
# The check itself must see a foreign import: a stand-in DLL that imports another stand-in DLL.
add_library(kv_import_probe_dependency SHARED ${CMAKE_CURRENT_SOURCE_DIR}/host/fixtures/ImportProbeDependency.cpp)
add_library(kv_import_probe MODULE ${CMAKE_CURRENT_SOURCE_DIR}/host/fixtures/ImportProbe.cpp)
target_link_libraries(kv_import_probe PRIVATE kv_import_probe_dependency)
set_target_properties(kv_import_probe_dependency kv_import_probe PROPERTIES PREFIX "")
add_test(NAME dll_imports_check_sees_a_foreign_dll COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-dll-imports.sh
  ${KV_MINGW_OBJDUMP} $<TARGET_FILE:kv_import_probe>)
set_tests_properties(dll_imports_check_sees_a_foreign_dll PROPERTIES
  PASS_REGULAR_EXPRESSION "imports kv_import_probe_dependency\\.dll, which is not a system DLL")

# The same session through the Linux library and through the DLL under wine: every sample within
# 1e-9, every state chunk byte for byte. Needs the Linux build (scripts/test.sh passes its folder).
set(KV_LINUX_BUILD_DIR "" CACHE PATH "The Linux build folder whose library the DLL is compared with")
if(KV_LINUX_BUILD_DIR)
  add_test(NAME crosscheck_linux_session COMMAND ${KV_LINUX_BUILD_DIR}/tools/kv_crosscheck
    --plugin ${KV_LINUX_BUILD_DIR}/KromVelto.so --write ${CMAKE_CURRENT_BINARY_DIR}/crosscheck-linux.bin)
  set_tests_properties(crosscheck_linux_session PROPERTIES FIXTURES_SETUP linux_session)
  add_test(NAME crosscheck_dll_matches_linux COMMAND kv_crosscheck --plugin ${KV_RUN_DRIVE}$<TARGET_FILE:KromVelto>
    --compare ${KV_RUN_DRIVE}${CMAKE_CURRENT_BINARY_DIR}/crosscheck-linux.bin)
  set_tests_properties(crosscheck_dll_matches_linux PROPERTIES FIXTURES_REQUIRED linux_session)
else()
  message(STATUS "KV_LINUX_BUILD_DIR not set: the DLL is not compared with the Linux library")
endif()

# The editor in Win32 windows under wine, on a private Xvfb display and a wine prefix of its own
# (a prefix's desktop stays on the display it started with): the window layer's messages, then
# the DLL's editor in a host's window, its synth page held against the Linux editor's picture.
# The prefix's session (its desktop on this display) ends with the test, before the display.
set(KV_EDITOR_WINE ${CMAKE_SOURCE_DIR}/tests/with-wine.sh ${CMAKE_BINARY_DIR}/wine-prefix-display)
add_test(NAME editor_win32 COMMAND ${CMAKE_SOURCE_DIR}/tests/with-xvfb.sh sh -c
  "\"$0\" \"$1\" \"$2\" --gtest_filter=Win32EditorWindowTest.*:Win32FileDialogTest.* && \"$0\" \"$1\" \"$3\" --gtest_filter=Win32EditorHostTest.*; status=$?; WINEPREFIX=\"$1\" wineserver -k 2>/dev/null; exit $status"
  ${KV_EDITOR_WINE} $<TARGET_FILE:kv_unit_tests> $<TARGET_FILE:kv_host_tests>)
if(KV_LINUX_BUILD_DIR)
  add_test(NAME linux_editor_picture COMMAND sh -c "mkdir -p \"$1\" && \"$0\" --out \"$1\""
    ${KV_LINUX_BUILD_DIR}/tools/kv_editor_shot ${CMAKE_CURRENT_BINARY_DIR}/linux-editor)
  set_tests_properties(linux_editor_picture PROPERTIES FIXTURES_SETUP linux_editor_picture)
  set_tests_properties(editor_win32 PROPERTIES FIXTURES_REQUIRED linux_editor_picture
    ENVIRONMENT KV_LINUX_EDITOR_SHOT=${KV_RUN_DRIVE}${CMAKE_CURRENT_BINARY_DIR}/linux-editor/editor-synth.png)
endif()
