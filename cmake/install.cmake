# SPDX-License-Identifier: BSD-3-Clause
# What `cmake --install` puts under the prefix: libzevra.so with its SONAME link and development
# link, libzevra.a (both by default, ZEVRA_LIBRARIES), zevra.h, a CMake package (find_package(zevra)
# gives zevra::zevra, and zevra::zevra_static with libzevra.a), zevra.pc for pkg-config, the
# licence and the README in share/doc/zevra, and zevra-info where zevra is the top-level project.
# Tests, benchmarks and the static libraries behind them stay in the build tree.
include(CMakePackageConfigHelpers)

set(ZEVRA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zevra)

# Each library has its export set, so that the package holds whichever were built: zevra::zevra
# (zevraTargets.cmake) and zevra::zevra_static (zevraStaticTargets.cmake).
if(TARGET zevra)
    # On Windows zevra.dll is a program's file (bin), its import library a developer's (lib).
    install(TARGETS zevra EXPORT zevraTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zevra_Runtime NAMELINK_COMPONENT zevra_Development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zevra_Runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zevra_Development)
    install(EXPORT zevraTargets NAMESPACE zevra:: DESTINATION ${ZEVRA_CMAKE_PACKAGE_DIR}
        COMPONENT zevra_Development)
endif()
if(TARGET zevra_static)
    install(TARGETS zevra_static EXPORT zevraStaticTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zevra_Development)
    install(EXPORT zevraStaticTargets NAMESPACE zevra:: DESTINATION ${ZEVRA_CMAKE_PACKAGE_DIR}
        COMPONENT zevra_Development)
endif()
install(FILES include/zevra.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT zevra_Development)
if(TARGET zevra-info)
    install(TARGETS zevra-info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zevra_Runtime)
endif()
# The folder named after zevra itself, not CMAKE_INSTALL_DOCDIR, which GNUInstallDirs names after
# the project that included it first (the enclosing one, where zevra is a subdirectory).
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zevra COMPONENT zevra_Runtime)

configure_package_config_file(cmake/zevraConfig.cmake.in zevraConfig.cmake
    INSTALL_DESTINATION ${ZEVRA_CMAKE_PACKAGE_DIR})
# The SONAME changes only with the major version, and so does what a program may rely on.
write_basic_package_version_file(zevraConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zevraConfig.cmake ${PROJECT_BINARY_DIR}/zevraConfigVersion.cmake
    DESTINATION ${ZEVRA_CMAKE_PACKAGE_DIR} COMPONENT zevra_Development)

# zevra.pc finds the prefix from its own place, so that it is right for whatever prefix
# `cmake --install --prefix` is given after configuration (unless the directories are absolute).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(ZEVRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
    file(RELATIVE_PATH ZEVRA_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" ZEVRA_PC_PREFIX "\${pcfiledir}/${ZEVRA_PC_PREFIX}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(ZEVRA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(ZEVRA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
configure_file(cmake/zevra.pc.in zevra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zevra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT zevra_Development)
