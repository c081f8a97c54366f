# Installation: the plug-in library, the demo host, the suite database tool and client runtime,
# the registry dump tool, the schema scripts, and a CMake package with the suite database client and
# the platform layers for other projects. Run paths are relative to the installed files ($ORIGIN).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RFC_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/rfc)
set(RFC_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/rfc)

# Versioned shared objects.
set_target_properties(rfluxocaixa PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
set_target_properties(rfc_suitedb PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

# Installed programs find the libraries beside them in the library folder; libraries find each other.
file(RELATIVE_PATH _bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
foreach(program rfc-host suitedb soap-registry-dump)
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
endforeach()
set_target_properties(rfluxocaixa rfc_suitedb PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS rfluxocaixa LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/library/rfluxocaixa.h DESTINATION ${RFC_INSTALL_INCLUDEDIR}
        COMPONENT runtime)
install(TARGETS rfc-host suitedb soap-registry-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT runtime)
file(GLOB _rfc_schema_scripts ${PROJECT_SOURCE_DIR}/suitedb/schema/*.sql)
install(FILES ${_rfc_schema_scripts} DESTINATION ${CMAKE_INSTALL_DATADIR}/rfluxocaixa/schema
        COMPONENT runtime)

# The suite database client and the platform layers, with their headers, as one CMake package.
set(RFC_EXPORTED_TARGETS
  rfc_suitedb rfc_platform_db rfc_platform_db_suitedb rfc_platform_ui rfc_platform_ui_db rfc_platform_lang
  rfc_report_format rfc_platform_report rfc_platform_soap_runtime)
foreach(target IN LISTS RFC_EXPORTED_TARGETS)
  # Inside the build the headers are found from the source tree, once installed under include/rfc.
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
               "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<INSTALL_INTERFACE:${RFC_INSTALL_INCLUDEDIR}>")
endforeach()
install(TARGETS ${RFC_EXPORTED_TARGETS} EXPORT rfcTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
foreach(dir suitedb suitedb/sql platform/db platform/db_suitedb platform/ui platform/ui_db platform/lang
            platform/report platform/soap_runtime)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${RFC_INSTALL_INCLUDEDIR}/${dir}
          COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "sql" EXCLUDE PATTERN "schema" EXCLUDE)
endforeach()
install(EXPORT rfcTargets NAMESPACE rfc:: DESTINATION ${RFC_INSTALL_CMAKEDIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/rfcConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rfcConfig.cmake INSTALL_DESTINATION ${RFC_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rfcConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rfcConfig.cmake ${PROJECT_BINARY_DIR}/rfcConfigVersion.cmake
        DESTINATION ${RFC_INSTALL_CMAKEDIR} COMPONENT development)

# A Debian package of everything installed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rfluxocaixa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Cash-flow report team <cash-flow-report@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Daily realized cash-flow report plug-in, demo host and suite database stand-in")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
include(CPack)
