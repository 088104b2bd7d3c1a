# Cross build for 32-bit ARM devices with Debian's g++-arm-linux-gnueabihf.
# Tests run under qemu-arm, which loads the target's shared libraries from the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(ARM_SYSROOT "/usr/arm-linux-gnueabihf" CACHE PATH "Root of the armhf cross libraries (qemu-arm -L)")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${ARM_SYSROOT})

set(CMAKE_FIND_ROOT_PATH ${ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# Header-only dependencies (asio) live in the host's /usr/include.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
