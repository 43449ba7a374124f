# Installs the libraries, their public headers, and the package that find_package(zelo) reads.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zelo)

install(TARGETS zelo zelo_host EXPORT zelo FILE_SET HEADERS)
if(TARGET zelo_standin)
  install(TARGETS zelo_standin EXPORT zelo FILE_SET HEADERS)
endif()
install(EXPORT zelo NAMESPACE zelo:: FILE zelo-targets.cmake DESTINATION ${package_dir})

write_basic_package_version_file(zelo-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/zelo-config.cmake ${PROJECT_BINARY_DIR}/zelo-config-version.cmake
        DESTINATION ${package_dir})
