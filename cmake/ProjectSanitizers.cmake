# Sanitizers as a target every project target links (through project_options), so they reach
# the project's own code and nothing else. PROJECT_SANITIZERS takes -fsanitize's list.
set(PROJECT_SANITIZERS "" CACHE STRING
    "Sanitizers for every project target: address,undefined or thread; empty for none")
add_library(project_sanitizers INTERFACE)
if(PROJECT_SANITIZERS)
  target_compile_options(project_sanitizers INTERFACE
    -fsanitize=${PROJECT_SANITIZERS} -fno-omit-frame-pointer)
  target_link_options(project_sanitizers INTERFACE -fsanitize=${PROJECT_SANITIZERS})
  if(PROJECT_SANITIZERS MATCHES "undefined")
    # An undefined-behaviour report fails the run instead of scrolling by.
    target_compile_options(project_sanitizers INTERFACE -fno-sanitize-recover=undefined)
  endif()
endif()

# What every project target links: the warnings and the sanitizers.
add_library(project_options INTERFACE)
target_link_libraries(project_options INTERFACE project_warnings project_sanitizers)
