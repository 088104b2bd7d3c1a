# Cross build for 32-bit ARM devices with Debian's g++-arm-linux-gnueabihf.
# Everything is linked statically: a device's C library and C++ runtime are older than the
# cross compiler's, or absent, so the agent may rely on nothing but the kernel. The same holds
# for the test programs, which therefore run under a bare qemu-arm without a sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Every function and object in its own section, so the linker drops what nothing reaches;
# -Wno-psabi silences notes about an ABI change of GCC 7.1 that concerns no code built here.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections -Wno-psabi")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

set(ARM_SYSROOT "/usr/arm-linux-gnueabihf" CACHE PATH "Root of the armhf cross libraries")
set(CMAKE_FIND_ROOT_PATH ${ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# Header-only dependencies (asio) live in the host's /usr/include.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
