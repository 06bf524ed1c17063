# Release packages, made by CPack through the package workflows: for Linux a .tar.gz
# and a .deb, for Windows a .zip, and the browser site as a .zip. CPack writes them
# into the build folder's cpack/ (cmake/PublishPackages.cmake makes their bytes the
# same for every builder); the packages' check (tests/check_packages.py) copies them
# into build/packages/, beside SHA256SUMS, once they have passed it, and only then.
include(LicenceText)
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
# CPack works in the build folder; the packages that pass their check, with SHA256SUMS,
# go to build/packages.
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/cpack")
set(CONSOLE_RELEASE_DIR "${PROJECT_SOURCE_DIR}/build/packages")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PublishPackages.cmake")
find_package(Python3 COMPONENTS Interpreter)
set(CPACK_CONSOLE_PYTHON "${Python3_EXECUTABLE}")
set(CPACK_CONSOLE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# Folders that installing makes, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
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

# console_notice(NAME FILE...): licenses/NAME.txt, the licence of a work that the
# packages carry (THIRD-PARTY.md), made of the FILEs of the Debian packages it comes
# from and the full texts that they refer to (cmake/LicenceText.cmake); it is added to
# `_licenses`. Without them the packages lack it, with a warning.
set(_licenses)
function(console_notice name)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${file}")
      message(WARNING "the packages will lack the licence of ${name}: ${file} not found")
      return()
    endif()
  endforeach()
  console_licence_text("${PROJECT_BINARY_DIR}/packaging/licenses/${name}.txt" ${CONSOLE_PACKAGE_NEWLINE} ${ARGN})
  set(_licenses ${_licenses} "${PROJECT_BINARY_DIR}/packaging/licenses/${name}.txt" PARENT_SCOPE)
endfunction()

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  console_notice(wasi-libc /usr/share/doc/wasi-libc/copyright)
elseif(MINGW)
  console_notice(gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright)
  console_notice(mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright)
else()
  console_notice(gcc-runtime /usr/share/doc/gcc-12-base/copyright)
endif()
# The site's and the Windows zip's own licence and notices, in their line ends.
if(CMAKE_SYSTEM_NAME MATCHES "^(WASI|Windows)$")
  console_text(LICENSE.txt ${CONSOLE_PACKAGE_NEWLINE} "${PROJECT_SOURCE_DIR}/LICENSE")
  console_text(THIRD-PARTY.txt ${CONSOLE_PACKAGE_NEWLINE} "${PROJECT_SOURCE_DIR}/THIRD-PARTY.md")
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # The site alone: the page, the programs it runs and their sources, with a README on
  # serving it and the licences. Its .wasm files are stripped when linked.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-web")
  install(DIRECTORY "${CONSOLE_SITE_DIR}/" DESTINATION . COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/README-web.txt" DESTINATION . RENAME README.txt
          COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/README-web.ko.txt" DESTINATION . RENAME README.ko.txt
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
  install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" "${PROJECT_BINARY_DIR}/packaging/LICENSE.txt"
          "${PROJECT_BINARY_DIR}/packaging/THIRD-PARTY.txt" DESTINATION .)
  install(FILES ${_licenses} DESTINATION licenses)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_CONSOLE_LINUX ON)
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
