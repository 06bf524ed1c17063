# Release packages, made by CPack through the package workflows: for Linux a .tar.gz
# and a .deb, for Windows a .zip, and the browser site as a .zip; all of them land in
# build/packages/.
set(CPACK_PACKAGE_NAME fixed-data-console)
set(CPACK_PACKAGE_VENDOR "fixed-data-console")
set(CPACK_PACKAGE_CONTACT "fixed-data-console maintainers <maintainers@fixed-data-console.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "fifteen small console programs that handle fixed-size data in memory")
set(CPACK_PACKAGE_DESCRIPTION
    "Fifteen small, independent console programs, each one source file that shows one
technique of handling fixed-size data in memory: a table of records sorted by one
field, integer arrays and matrices walked by index, strings changed, copied, counted
and converted byte by byte, and prompt-and-answer dialogues. Most of their texts are
Korean; in this package they are written in ${CONSOLE_CHARSET}.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_SOURCE_DIR}/build/packages")
set(CPACK_VERBATIM_VARIABLES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  # The site alone: the page, the programs it runs and their sources, with a README on
  # serving it. Its .wasm files are stripped when linked.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-web")
  install(DIRECTORY "${CONSOLE_SITE_DIR}/" DESTINATION . COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/README-web.txt" DESTINATION . RENAME README.txt
          COMPONENT site EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};site;/")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x86_64")
  # Notepad and cmd expect CR LF.
  configure_file("${PROJECT_SOURCE_DIR}/packaging/README-windows.txt"
                 "${PROJECT_BINARY_DIR}/packaging/README.txt" @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" DESTINATION .)
else()
  set(CPACK_GENERATOR TGZ DEB)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _package_system)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${_package_system}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The README goes to the top of the archive and to the documentation folder of the
  # .deb; each generator takes its own component of it (cmake/PackagingPerGenerator.cmake).
  install(FILES README.md DESTINATION . COMPONENT archive_docs EXCLUDE_FROM_ALL)
  install(FILES README.md DESTINATION share/doc/${CPACK_PACKAGE_NAME} COMPONENT deb_docs)
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake")
endif()

# include(CPack) leaves CPACK_PACKAGE_FILE_NAME set to the source package's name.
set(CONSOLE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
include(CPack)
