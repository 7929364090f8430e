# One INTERFACE target carries the warning set; every project target links it PRIVATE.
add_library(velotrix_warnings INTERFACE)
add_library(Velotrix::warnings ALIAS velotrix_warnings)

target_compile_options(velotrix_warnings INTERFACE
    -Wall
    -Wextra
    -Wpedantic
    # Silent narrowing and sign changes are the classic source of wrong byte arithmetic.
    -Wconversion
    -Wsign-conversion
    # A local hiding another one has hidden real faults in buffer code.
    -Wshadow
    # Catches virtual classes deleted through a base pointer.
    -Wnon-virtual-dtor
    -Wold-style-cast
    -Wcast-align
    -Wnull-dereference
    -Wdouble-promotion
    -Wformat=2
    -Wimplicit-fallthrough
)

if(VELOTRIX_WERROR)
    target_compile_options(velotrix_warnings INTERFACE -Werror)
endif()
