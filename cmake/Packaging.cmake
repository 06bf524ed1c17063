# Release packages, made by CPack through the package workflows: for Linux a .tar.gz
# and a .deb, for Windows a .zip, and the browser site as a .zip; all of them land in
# build/packages/, beside SHA256SUMS.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CONSOLE_PACKAGE_NEWLINE CRLF)
else()
  set(CONSOLE_PACKAGE_NEWLINE LF)
endif()
set(CPACK_PACKAGE_NAME fixed-data-console)
set(CPACK_PACKAGE_VENDOR "fixed-data-console")
set(CPACK_PACKAGE_CONTACT "fixed-data-console maintainers <maintainers@fixed-data-console.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fifteen small console programs that handle fixed-size data in memory")
set(CPACK_PACKAGE_DESCRIPTION
    "Fifteen small, independent console programs, each one source file that
shows one technique of handling fixed-size data in memory: a table of records
sorted by one field, integer arrays and matrices walked by index, strings
changed, copied, counted and converted byte by byte, and prompt-and-answer
dialogues. Most of their texts are Korean; in this package they are written
in ${CONSOLE_CHARSET}.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
# CPack works in the build folder; the packages, with SHA256SUMS, go to build/packages.
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/cpack")
set(CONSOLE_RELEASE_DIR "${PROJECT_SOURCE_DIR}/build/packages")
set(CPACK_CONSOLE_RELEASE_DIR "${CONSOLE_RELEASE_DIR}")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PublishPackages.cmake")
set(CPACK_CONSOLE_SOURCE_DATE_EPOCH "${CONSOLE_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake")

# console_text(OUTPUT CRLF|LF INPUT...): OUTPUT in the build folder's packaging/ is the
# INPUTs one after the other, with the line ends given.
function(console_text output newline)
  set(text "")
  foreach(input IN LISTS ARGN)
    file(READ "${input}" part)
    if(text)
      string(APPEND text "\n\n")
    endif()
    string(APPEND text "${part}")
  endforeach()
  if(newline STREQUAL "CRLF")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE "${PROJECT_BINARY_DIR}/packaging/${output}" "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()

# The licence texts of what the packages carry of others, from the Debian packages
# that they come from (THIRD-PARTY.md).
find_file(CONSOLE_GPL3 GPL-3 PATHS /usr/share/common-licenses NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(MINGW)
  set(_gcc_doc gcc-mingw-w64-base)
else()
  set(_gcc_doc gcc-12-base)
endif()
set(_licenses)
foreach(_entry "gcc-runtime;/usr/share/doc/${_gcc_doc}/copyright;${CONSOLE_GPL3}"
               "mingw-w64;/usr/share/doc/mingw-w64-x86-64-dev/copyright"
               "wasi-libc;/usr/share/doc/wasi-libc/copyright")
  list(POP_FRONT _entry _name)
  if((_name STREQUAL "mingw-w64" AND NOT MINGW) OR (_name STREQUAL "wasi-libc" AND NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
     OR (_name STREQUAL "gcc-runtime" AND CMAKE_SYSTEM_NAME STREQUAL "WASI"))
    continue()
  endif()
  set(_found TRUE)
  foreach(_file IN LISTS _entry)
    if(NOT EXISTS "${_file}")
      set(_found FALSE)
    endif()
  endforeach()
  if(_found)
    console_text(licenses/${_name}.txt ${CONSOLE_PACKAGE_NEWLINE} ${_entry})
    list(APPEND _licenses "${PROJECT_BINARY_DIR}/packaging/licenses/${_name}.txt")
  else()
    message(WARNING "the packages will lack the licence of ${_name}: ${_entry} not found")
  endif()
endforeach()

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # The site alone: the page, the programs it runs and their sources, with a README on
  # serving it and the licences. Its .wasm files are stripped when linked.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-web")
  console_text(LICENSE.txt LF "${PROJECT_SOURCE_DIR}/LICENSE")
  console_text(THIRD-PARTY.txt LF "${PROJECT_SOURCE_DIR}/THIRD-PARTY.md")
  install(DIRECTORY "${CONSOLE_SITE_DIR}/" DESTINATION . COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/README-web.txt" DESTINATION . RENAME README.txt
          COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/LICENSE.txt" "${PROJECT_BINARY_DIR}/packaging/THIRD-PARTY.txt"
          DESTINATION . COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES ${_licenses} DESTINATION licenses COMPONENT site EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};site;/")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64")
  # Notepad and cmd expect CR LF.
  configure_file("${PROJECT_SOURCE_DIR}/packaging/README-windows.txt"
                 "${PROJECT_BINARY_DIR}/packaging/README.txt" @ONLY NEWLINE_STYLE CRLF)
  console_text(LICENSE.txt CRLF "${PROJECT_SOURCE_DIR}/LICENSE")
  console_text(THIRD-PARTY.txt CRLF "${PROJECT_SOURCE_DIR}/THIRD-PARTY.md")
  install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" "${PROJECT_BINARY_DIR}/packaging/LICENSE.txt"
          "${PROJECT_BINARY_DIR}/packaging/THIRD-PARTY.txt" DESTINATION .)
  install(FILES ${_licenses} DESTINATION licenses)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_CONSOLE_LINUX ON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(CPACK_CONSOLE_PYTHON "${Python3_EXECUTABLE}")
  set(CPACK_CONSOLE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _package_system)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${_package_system}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # What dh_strip drops besides the symbols: the compilers' names and versions.
  get_property(_programs GLOBAL PROPERTY CONSOLE_PROGRAMS)
  install(CODE "
    foreach(_program ${_programs})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${_program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()" COMPONENT programs)
  # Each generator takes its own documents (cmake/PackagingPerGenerator.cmake): the
  # user's README, the licence and the notices at the top of the archive; in the .deb
  # the README, the copyright file, the changelog and the manual pages, compressed as
  # Debian's tools do (gzip -9n), with a page of each program's name that leads to the
  # suite's page.
  set(_docs "${PROJECT_SOURCE_DIR}/packaging")
  set(_out "${PROJECT_BINARY_DIR}/packaging")
  install(FILES "${_docs}/README-linux.md" DESTINATION . RENAME README.md COMPONENT archive_docs EXCLUDE_FROM_ALL)
  install(FILES LICENSE THIRD-PARTY.md DESTINATION . COMPONENT archive_docs EXCLUDE_FROM_ALL)
  install(FILES ${_licenses} DESTINATION licenses COMPONENT archive_docs EXCLUDE_FROM_ALL)
  set(_doc_dir share/doc/${CPACK_PACKAGE_NAME})
  install(FILES "${_docs}/README-linux.md" DESTINATION ${_doc_dir} RENAME README.md COMPONENT deb_docs EXCLUDE_FROM_ALL)
  install(FILES "${_docs}/copyright" THIRD-PARTY.md DESTINATION ${_doc_dir} COMPONENT deb_docs EXCLUDE_FROM_ALL)
  set(_gzipped)
  foreach(_pair "changelog.gz;${_docs}/changelog" "fixed-data-console.7.gz;${_docs}/fixed-data-console.7")
    list(GET _pair 0 _name)
    list(GET _pair 1 _input)
    add_custom_command(OUTPUT "${_out}/${_name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${_out}"
      COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${_input}" "${_out}/${_name}"
      DEPENDS "${_input}" VERBATIM)
    list(APPEND _gzipped "${_out}/${_name}")
  endforeach()
  add_custom_command(OUTPUT "${_out}/man1.stamp"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_out}/man1"
    COMMAND sh -c "for p; do echo '.so man7/fixed-data-console.7' | gzip -9n > \"man1/$p.1.gz\"; done; touch man1.stamp"
      sh ${_programs}
    WORKING_DIRECTORY "${_out}" VERBATIM)
  add_custom_target(package_docs ALL DEPENDS ${_gzipped} "${_out}/man1.stamp")
  install(FILES "${_out}/changelog.gz" DESTINATION ${_doc_dir} COMPONENT deb_docs EXCLUDE_FROM_ALL)
  install(FILES "${_out}/fixed-data-console.7.gz" DESTINATION share/man/man7 COMPONENT deb_docs EXCLUDE_FROM_ALL)
  foreach(_program IN LISTS _programs)
    install(FILES "${_out}/man1/${_program}.1.gz" DESTINATION share/man/man1 COMPONENT deb_docs EXCLUDE_FROM_ALL)
  endforeach()
endif()

# include(CPack) leaves CPACK_PACKAGE_FILE_NAME set to the source package's name.
set(CONSOLE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
include(CPack)
