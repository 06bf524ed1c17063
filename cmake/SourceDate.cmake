# The time that builds and packages record, so that two runs from one commit give the
# same files: SOURCE_DATE_EPOCH if it is set, else the last commit's time, else (outside
# a git checkout) the date of the first release. MinGW's ld stamps each .exe with it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CONSOLE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE CONSOLE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _no_commit ERROR_QUIET)
  if(_no_commit OR NOT CONSOLE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(CONSOLE_SOURCE_DATE_EPOCH 1797811200)  # 2026-12-21, version 1.0.0
  endif()
endif()

if(MINGW)
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${CONSOLE_SOURCE_DATE_EPOCH}")
endif()
