# What a Windows host sees in the plug-in's file: a 64-bit DLL exporting
# exactly plugMain and SetLogCallback, undecorated, and importing only DLLs
# every Windows has (the compiler runtime is linked in, GLEW is static and
# shell32 is loaded by name at run time, never imported).
# Run as: cmake -DDLL=<plug-in.dll> -DOBJDUMP=<objdump> -P CheckDll.cmake
cmake_minimum_required(VERSION 3.24)

execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed (${rc})")
endif()

set(problems "")
if(NOT dump MATCHES "file format pei-x86-64")
  string(APPEND problems "not a 64-bit PE image\n")
endif()

# Exported names: the [Ordinal/Name Pointer] table, one "[ n] name" per line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
set(exports "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND exports "${name}")
endforeach()
list(SORT exports)
if(NOT exports STREQUAL "SetLogCallback;plugMain")
  string(APPEND problems "exports are [${exports}], expected exactly [SetLogCallback;plugMain]\n")
endif()

# Imported DLLs, compared case-insensitively with the system ones allowed.
set(allowed kernel32.dll msvcrt.dll ucrtbase.dll opengl32.dll user32.dll gdi32.dll advapi32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
set(imports "")
foreach(entry IN LISTS names)
  string(REGEX REPLACE "^DLL Name: " "" dll "${entry}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  list(APPEND imports "${dll}")
  if(NOT lower IN_LIST allowed AND NOT lower MATCHES "^api-ms-win-crt-")
    string(APPEND problems "imports ${dll}, which is not a system DLL\n")
  endif()
endforeach()
if(NOT imports)
  string(APPEND problems "no import table found\n")
endif()

if(problems)
  message(FATAL_ERROR "${DLL}:\n${problems}")
endif()
message(STATUS "exports: ${exports}; imports: ${imports}")
