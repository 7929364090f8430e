# Values compiled into the programs (one configuration module, src/platform/BuildSettings.h).
# Both must match what the provider side uses; the defaults are the demo provider's.
set(VELOTRIX_PROVIDER_CONSTANT
    "3A7F0C91D24E6B58A1C3E7F209B4D6183C5E7A9B0D2F4168E3A5C7B9D1F30246"
    CACHE STRING "The provider constant behind customization identifiers: 64 hexadecimal digits")
if(NOT VELOTRIX_PROVIDER_CONSTANT MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "VELOTRIX_PROVIDER_CONSTANT must be 64 hexadecimal digits")
endif()
string(LENGTH "${VELOTRIX_PROVIDER_CONSTANT}" _velotrix_constant_length)
if(NOT _velotrix_constant_length EQUAL 64)
    message(FATAL_ERROR "VELOTRIX_PROVIDER_CONSTANT must be 64 hexadecimal digits")
endif()
string(TOUPPER "${VELOTRIX_PROVIDER_CONSTANT}" VELOTRIX_PROVIDER_CONSTANT_UPPER)

# The password that the screens and tools pass for a token without a user password (and for
# a new token that uses none): six decimal digits, the same value everywhere.
set(VELOTRIX_DEFAULT_PASSWORD "314159" CACHE STRING
    "The fixed password of tokens without a user password: six decimal digits")
if(NOT VELOTRIX_DEFAULT_PASSWORD MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "VELOTRIX_DEFAULT_PASSWORD must be six decimal digits")
endif()
