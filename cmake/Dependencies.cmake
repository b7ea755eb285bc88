# What the library itself needs. All of it comes from the distribution: see scripts/setup.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(libusb REQUIRED IMPORTED_TARGET libusb-1.0)
target_compile_definitions(PkgConfig::libusb INTERFACE
    VEXO_USB_VENDOR_ID=0x${VEXO_USB_VENDOR_ID} VEXO_USB_PRODUCT_ID=0x${VEXO_USB_PRODUCT_ID})

find_path(LIQUID_INCLUDE_DIR liquid/liquid.h REQUIRED)
find_library(LIQUID_LIBRARY liquid REQUIRED)
add_library(vexo::liquid INTERFACE IMPORTED)
target_include_directories(vexo::liquid INTERFACE ${LIQUID_INCLUDE_DIR})
target_link_libraries(vexo::liquid INTERFACE ${LIQUID_LIBRARY})

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(vexo::asio INTERFACE IMPORTED)
target_include_directories(vexo::asio INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(vexo::asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(vexo::asio INTERFACE Threads::Threads)
