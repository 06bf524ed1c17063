# Read by CPack once for each generator: each package takes the programs and the
# README in its own place, the top of an archive or a .deb's documentation folder.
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
