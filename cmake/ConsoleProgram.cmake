# console_program(NAME FOLDER) adds the program built from FOLDER/NAME.cpp, with the
# suite's warnings and execution character set (and on Windows a version resource),
# and installs it into bin/.
if(MSVC)
  set(CONSOLE_WARNING_FLAGS /W4)
else()
  set(CONSOLE_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
endif()

# The mingw-w64 builds are hardened (see the toolchain file): the stack protector's
# guard and failure handlers, built once for every target, in place of libssp's.
if(MINGW)
  add_library(console_stack_guard OBJECT "${CMAKE_CURRENT_LIST_DIR}/mingw-w64/stack_guard.cpp")
  target_compile_options(console_stack_guard PRIVATE ${CONSOLE_WARNING_FLAGS})
endif()

# console_runtime_only(TARGET): the programs call the C runtime only, so nothing else
# (libstdc++, libgcc, libm, libssp) may be left for TARGET to load at run time; a
# WebAssembly module is linked statically and stripped of its names.
function(console_runtime_only target)
  if(MINGW)
    # Everything static: KERNEL32.dll and msvcrt.dll, which have no static form, are
    # all that is left to import. libssp's fortified calls come with it.
    target_link_options(${target} PRIVATE -static)
    target_link_libraries(${target} PRIVATE console_stack_guard)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    target_link_options(${target} PRIVATE -Wl,--strip-all)
  endif()
endfunction()

function(console_program name folder)
  add_executable(${name} ${folder}/${name}.cpp)
  if(WIN32)
    set(CONSOLE_RC_PROGRAM ${name})
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${PROJECT_BINARY_DIR}/version/${name}.rc" @ONLY)
    target_sources(${name} PRIVATE "${PROJECT_BINARY_DIR}/version/${name}.rc")
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/common")
  target_compile_options(${name} PRIVATE ${CONSOLE_WARNING_FLAGS} ${CONSOLE_CHARSET_FLAGS})
  target_compile_definitions(${name} PRIVATE ${CONSOLE_CHARSET_DEFINITIONS})
  console_runtime_only(${name})
  install(TARGETS ${name} RUNTIME DESTINATION bin COMPONENT programs)
  set_property(GLOBAL APPEND PROPERTY CONSOLE_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY CONSOLE_FOLDER_${name} ${folder})
endfunction()
