# Read by CPack once for each generator. Archives and their members take the time of
# the sources (cmake/SourceDate.cmake), so that packing twice gives the same bytes. On
# Linux each package takes the programs and its own documents: the top of the .tar.gz,
# or the .deb's documentation folder and manual pages.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CONSOLE_SOURCE_DATE_EPOCH}")
endif()
if(CPACK_CONSOLE_LINUX)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 _build_dir)
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 _project)
  if(CPACK_GENERATOR STREQUAL "DEB")
    set(_docs deb_docs)
  else()
    set(_docs archive_docs)
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${_build_dir}" "${_project}" programs /
      "${_build_dir}" "${_project}" ${_docs} /)
endif()
