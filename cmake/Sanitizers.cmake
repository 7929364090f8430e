# ASan + UBSan for the whole build when VELOTRIX_SANITIZE is on. UBSan stops at the first
# report so that a test run cannot pass over undefined behaviour.
add_library(velotrix_sanitizers INTERFACE)
add_library(Velotrix::sanitizers ALIAS velotrix_sanitizers)

if(VELOTRIX_SANITIZE)
    set(_velotrix_san_flags -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(velotrix_sanitizers INTERFACE ${_velotrix_san_flags})
    target_link_options(velotrix_sanitizers INTERFACE ${_velotrix_san_flags})
endif()

# ThreadSanitizer for the whole build when VELOTRIX_TSAN is on: the worker threads of the online
# exchanges hand results to the user-interface thread. It cannot be combined with ASan.
if(VELOTRIX_TSAN)
    if(VELOTRIX_SANITIZE)
        message(FATAL_ERROR "VELOTRIX_TSAN and VELOTRIX_SANITIZE cannot be combined")
    endif()
    set(_velotrix_tsan_flags -fsanitize=thread -fno-omit-frame-pointer)
    target_compile_options(velotrix_sanitizers INTERFACE ${_velotrix_tsan_flags})
    target_link_options(velotrix_sanitizers INTERFACE ${_velotrix_tsan_flags})
endif()
