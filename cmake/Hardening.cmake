# The hardening flags Debian builds its packages with. They apply to every
# optimised build, so the tests run the very code that is packaged; the
# sanitizer and fuzzing builds go without (the sanitizers do their own
# checking, and fortified calls would hide what they report).
include(CheckPIESupported)
check_pie_supported()

option(MORFETA_HARDENING "Build with Debian's hardening flags" ON)
set(morfeta_optimised_configurations Release RelWithDebInfo MinSizeRel)
if(MORFETA_HARDENING AND NOT MORFETA_SANITIZE AND NOT MORFETA_FUZZ
   AND CMAKE_BUILD_TYPE IN_LIST morfeta_optimised_configurations)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Some compilers define the macro themselves; redefining it would warn.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
                      -fstack-clash-protection)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
