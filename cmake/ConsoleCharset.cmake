# CONSOLE_CHARSET picks the encoding that every program writes its Korean texts in.
# Sources stay UTF-8; only the execution character set changes, so the choice is made
# once, when building, for all programs alike.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(_console_charset_default CP949)
else()
  set(_console_charset_default UTF-8)
endif()
set(CONSOLE_CHARSET "${_console_charset_default}" CACHE STRING
    "Encoding of the programs' texts: UTF-8 or CP949")
set_property(CACHE CONSOLE_CHARSET PROPERTY STRINGS UTF-8 CP949)

if(NOT CONSOLE_CHARSET MATCHES "^(UTF-8|CP949)$")
  message(FATAL_ERROR "CONSOLE_CHARSET must be UTF-8 or CP949, not '${CONSOLE_CHARSET}'")
endif()

if(MSVC)
  if(CONSOLE_CHARSET STREQUAL "CP949")
    set(CONSOLE_CHARSET_FLAGS /source-charset:utf-8 /execution-charset:.949)
  else()
    set(CONSOLE_CHARSET_FLAGS /utf-8)
  endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  if(CONSOLE_CHARSET STREQUAL "CP949")
    message(FATAL_ERROR
      "Clang writes string literals in UTF-8 only and cannot build CONSOLE_CHARSET=CP949; "
      "use GCC (or MinGW GCC) for a code page 949 build, or set CONSOLE_CHARSET=UTF-8.")
  endif()
  set(CONSOLE_CHARSET_FLAGS)
else()
  set(CONSOLE_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=${CONSOLE_CHARSET})
endif()

# The shared input cuts an overlong word at a whole character of this charset.
if(CONSOLE_CHARSET STREQUAL "CP949")
  set(CONSOLE_CHARSET_DEFINITIONS CONSOLE_CHARSET_CP949)
else()
  set(CONSOLE_CHARSET_DEFINITIONS)
endif()
