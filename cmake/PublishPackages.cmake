# Run by CPack after each package is made, in the folder it wrote them to: rewrites each
# package so that its bytes are the same for every builder, whatever the umask and the
# time zone (packaging/normalize_package.py: modes 0755 and 0644, owner root, the time
# of the sources, in UTC for a zip; a .tar.gz's and a zip's members in sorted order,
# where CPack takes them in the order the file system lists them). The packages are
# published, into build/packages with SHA256SUMS, by their check alone, once they pass.
if(NOT CPACK_CONSOLE_PYTHON)
  message(FATAL_ERROR "the packages are rewritten by Python 3, which configuring did not find")
endif()
foreach(_file IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${CPACK_CONSOLE_PYTHON}" "${CPACK_CONSOLE_SOURCE_DIR}/packaging/normalize_package.py"
    "${_file}" "$ENV{SOURCE_DATE_EPOCH}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
