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
