# Debian packages, one per program: the device's armhf agent from the cross build and the
# host's amd64 emitter from the native build. Each build packages the programs it builds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Performance tools team")
set(CPACK_PACKAGE_CONTACT "Performance tools team <perf-tools@example.invalid>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# dpkg would name the host's architecture; the packages take the target's.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7.*)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
else()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_COMPONENTS_ALL "")
if(BUILD_PRAMOSERVICE)
  list(APPEND CPACK_COMPONENTS_ALL pramoservice)
  set(CPACK_DEBIAN_PRAMOSERVICE_PACKAGE_NAME pramoservice)
  set(CPACK_DEBIAN_PRAMOSERVICE_PACKAGE_SECTION devel)
  set(CPACK_COMPONENT_PRAMOSERVICE_DESCRIPTION
      "On-device profiling agent\nSignals a running application with a queued SIGUSR1 carrying a port, accepts its\nconnection, and starts or stops CPU profiling (trace file under /tmp) or fetches the\nJavaScript heap summary. Statically linked: it needs nothing on the device.")
  # Fully static: there is nothing for shlibdeps to find.
  set(CPACK_DEBIAN_PRAMOSERVICE_PACKAGE_SHLIBDEPS OFF)
endif()
if(BUILD_METROVANE)
  list(APPEND CPACK_COMPONENTS_ALL metrovane)
  set(CPACK_DEBIAN_METROVANE_PACKAGE_NAME metrovane)
  set(CPACK_DEBIAN_METROVANE_PACKAGE_SECTION devel)
  set(CPACK_COMPONENT_METROVANE_DESCRIPTION
      "Host-side telemetry emitter\nAfter its launcher proves it holds the signing key, turns JSON metric lines from\nstandard input into telemetry records and posts each one as JSON over HTTPS.")
  # Depends is computed from the libraries the emitter really links.
  set(CPACK_DEBIAN_METROVANE_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
