# Installation and the Debian packages.
#
#   cmake --install build --prefix /usr/local     everything (all components)
#   scripts/package.sh                            build/packages/*.deb
#
# Components and the packages made of them:
#   panel  hlc20-panel      CPL_HLC20, hlc20-sim, hlc20-export, help pages,
#                           desktop entry, icons, AppStream metainfo
#   lib    libhl20dll1      libHL20DLL.so.1 (the Modbus master)
#   dev    libhl20dll-dev   hl20dll.h, the libHL20DLL.so link, hl20dll.pc
#   station (installed, no package here) hlc20-station, its systemd unit and
#                           sysusers.d entry
#
# The install folders come from GNUInstallDirs, included by the top
# CMakeLists.txt before the folders add their install rules.

# The programs find the library through a path relative to themselves, so an
# installation works under any prefix (and unpacked anywhere for the tests);
# under /usr the library is on the standard path as well.
file(RELATIVE_PATH _hlc_bin_to_lib
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
foreach(program CPL_HLC20 hlc20-export hlc20-station)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${_hlc_bin_to_lib}")
  endif()
endforeach()

# The program looks for its help pages in this folder, relative to its own.
set(HLC_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/CPL_HLC20)
file(RELATIVE_PATH _hlc_bin_to_share
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${HLC_SHARE_DIR})
if(TARGET hlc_core)
  set_source_files_properties(foundation/data_root.cpp TARGET_DIRECTORY hlc_core
    PROPERTIES COMPILE_DEFINITIONS "HLC_SHARE_FROM_BIN=\"${_hlc_bin_to_share}\"")
endif()

# pkg-config file, relative to its own folder so that it holds under any prefix.
file(RELATIVE_PATH HLC_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" HLC_PC_TO_PREFIX "${HLC_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/hl20dll.pc.in ${CMAKE_BINARY_DIR}/hl20dll.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/hl20dll.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# --- Debian packages ---------------------------------------------------------
set(CPACK_PACKAGE_NAME hlc20)
set(CPACK_PACKAGE_VENDOR "HLC-20 control panel developers")
set(CPACK_PACKAGE_CONTACT "HLC-20 control panel developers <hlc20@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL panel lib dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Version 1.0 becomes 1.0-1: the upstream version and the package's own.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# Runtime dependencies come from dpkg-shlibdeps. The panel's programs need
# libHL20DLL.so.1 from the lib component, which is in no installed package
# while the packages are made: the built copy stands in for it, and the
# component dependency below names the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(CPACK_DEBIAN_PANEL_PACKAGE_NAME hlc20-panel)
set(CPACK_DEBIAN_PANEL_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_PANEL_DISPLAY_NAME "HLC-20 control panel")
set(CPACK_COMPONENT_PANEL_DESCRIPTION
  "Control panel of the HLC-20 pump-station controller
 CPL_HLC20 watches one HLC-20 controller over a serial line (Modbus RTU or
 ASCII, e.g. through a USB to RS-485 adapter) or Modbus/TCP: live levels,
 sensors, alarms and motor-protection readings, pump commands, the
 controller's parameters, a database of daily measurement files with plots
 and workbook export, and the controller's alarm log.
 .
 Also hlc20-sim, a simulated controller for trying the panel without a
 device, and hlc20-export, the workbook export from the command line.
 .
 Serial ports are open to the members of the group dialout: a user who gets
 'Unable to open COM port' joins it with
   sudo usermod -aG dialout $USER
 and logs out and in again.")
set(CPACK_COMPONENT_PANEL_DEPENDS lib)
# What no program links but the panel uses when present: the faces of the
# display widgets and Qt's own texts (dialog buttons) in Russian.
set(CPACK_DEBIAN_PANEL_PACKAGE_RECOMMENDS
  "fonts-liberation, fonts-dejavu-core, fonts-dejavu-extra, qt6-translations-l10n")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME libhl20dll1)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIB_DESCRIPTION
  "Modbus master library for the HLC-20 controller
 HL20DLL keeps one Modbus link to one device (serial line with RTU or ASCII
 framing, or Modbus/TCP) and serialises the requests of all threads.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libhl20dll-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Modbus master library for the HLC-20 controller (development files)
 The header hl20dll.h, the link libHL20DLL.so and the pkg-config file
 hl20dll.pc for building programs against HL20DLL.")
set(CPACK_COMPONENT_DEV_DEPENDS lib)

include(CPack)
