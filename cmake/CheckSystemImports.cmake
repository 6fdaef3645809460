# Fails unless PROGRAM imports DLLs of the system only: none of the compiler's runtime DLLs, and
# not the vendor's driver library, which the program loads when it runs.
# Usage: cmake -DOBJDUMP=<objdump> -DPROGRAM=<program.exe> -P CheckSystemImports.cmake
cmake_minimum_required(VERSION 3.20)
set(system_dlls
  kernel32 user32 gdi32 advapi32 shell32 setupapi msvcrt ole32 oleaut32 comctl32 comdlg32
  ws2_32 bcrypt ntdll uxtheme shlwapi version)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${dump}")
if(NOT entries)
  message(FATAL_ERROR "${PROGRAM} lists no imported DLL")
endif()
set(foreign)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^DLL Name: " "" dll "${entry}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  message(STATUS "imports ${dll}")
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} imports DLLs that are not the system's: ${foreign}")
endif()
