# What `cmake --install` puts in place. The package files find everything relative to themselves, so
# --prefix works and the installed tree can be moved.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VEXO_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the udev rule is installed")
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vexo_api)
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS vexo_api EXPORT vexo_api INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/ TYPE INCLUDE)
install(FILES ${VEXO_GENERIC_CAL_FILES} DESTINATION ${CMAKE_INSTALL_LIBDIR}/CalFile)

install(EXPORT vexo_api NAMESPACE vexo:: FILE vexo_api-config.cmake DESTINATION ${package_dir})
write_basic_package_version_file(vexo_api-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vexo_api-config-version.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH pkgconfig_to_headers ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/install/vexo_api.pc.in vexo_api.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexo_api.pc DESTINATION ${pkgconfig_dir})

string(TOLOWER ${VEXO_USB_VENDOR_ID} usb_vendor_id)
string(TOLOWER ${VEXO_USB_PRODUCT_ID} usb_product_id)
configure_file(cmake/install/70-vexo.rules.in 70-vexo.rules @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/70-vexo.rules DESTINATION ${VEXO_UDEV_RULES_DIR})
