# Run by CPack after each package is made: sorts a .tar.gz's members (CPack takes them in
# the order the file system lists them), copies the packages into the release folder,
# away from CPack's work folder, and lists the SHA-256 of every package there in
# SHA256SUMS, so that `sha256sum -c SHA256SUMS` checks them all.
set(_release "${CPACK_CONSOLE_RELEASE_DIR}")
file(MAKE_DIRECTORY "${_release}")
foreach(_file IN LISTS CPACK_PACKAGE_FILES)
  if(_file MATCHES "[.]tar[.]gz$")
    execute_process(COMMAND "${CPACK_CONSOLE_PYTHON}" "${CPACK_CONSOLE_SOURCE_DIR}/packaging/sorted_tar.py"
      "${_file}" "$ENV{SOURCE_DATE_EPOCH}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(COPY "${_file}" DESTINATION "${_release}")
endforeach()
file(GLOB _packages RELATIVE "${_release}" "${_release}/*.tar.gz" "${_release}/*.deb" "${_release}/*.zip")
list(SORT _packages)
set(_sums "")
foreach(_package IN LISTS _packages)
  file(SHA256 "${_release}/${_package}" _hash)
  string(APPEND _sums "${_hash}  ${_package}\n")
endforeach()
file(WRITE "${_release}/SHA256SUMS" "${_sums}")
