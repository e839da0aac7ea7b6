#!/bin/sh
# Fails when a Windows library imports anything but DLLs every Windows has:
# check-dll-imports.sh OBJDUMP LIBRARY.dll
set -u
objdump=$1
library=$2
imports=$("$objdump" -p "$library" | sed -n 's/^[[:space:]]*DLL Name: //p') || exit 1
if [ -z "$imports" ]; then
  echo "check-dll-imports: no import table read from $library" >&2
  exit 1
fi
status=0
for name in $imports; do
  case "$(echo "$name" | tr 'A-Z' 'a-z')" in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | comdlg32.dll | comctl32.dll | advapi32.dll | \
    ole32.dll | oleaut32.dll | shlwapi.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | imm32.dll | \
    winmm.dll | wininet.dll | version.dll | uxtheme.dll | msimg32.dll | ws2_32.dll)
      echo "imports $name" ;;
    *)
      echo "check-dll-imports: $library imports $name, which is not a system DLL" >&2
      status=1 ;;
  esac
done
exit $status
