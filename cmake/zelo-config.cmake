# Offers zelo::zelo and, unless the library was built for a real host, zelo::standin.

include(CMakeFindDependencyMacro)
find_dependency(Boost 1.74)

include(${CMAKE_CURRENT_LIST_DIR}/zelo-targets.cmake)
