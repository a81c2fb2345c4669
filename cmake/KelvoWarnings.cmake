# Every warning flag the project's own code is built with, one a line with its
# reason. Third-party headers come in as system includes and are not affected.
set(KELVO_WARNING_FLAGS
  -Wall                  # the common set of likely mistakes
  -Wextra                # unused parameters, signed/unsigned comparisons and more
  -Wpedantic             # stay within standard C++20, no compiler extensions
  -Wshadow               # a local hiding a member or an outer name is a bug waiting
  -Wnon-virtual-dtor     # interfaces are deleted through base pointers
  -Woverloaded-virtual   # a hook with the wrong signature must not pass silently
  -Wcast-qual            # casting away const hides writes to read-only data
  -Wimplicit-fallthrough # every switch fall-through is written on purpose
  -Wformat=2             # printf-style formats are checked against their arguments
  -Wundef                # an undefined macro in #if is a typo
  -Werror                # warnings are errors in our code
)

# The grid coordinates of the set renderer must be computed exactly as written:
# a fused multiply-add changes the row whose imaginary part is exactly 0.
set(KELVO_FLOAT_FLAGS -ffp-contract=off)

# Release binaries must run on any x86-64 processor, not only on the build
# machine's: name the baseline instruction set instead of trusting the default.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(KELVO_ARCH_FLAGS -march=x86-64 -mtune=generic)
endif()

function(kelvo_apply_flags target)
  target_compile_options(${target} PRIVATE ${KELVO_WARNING_FLAGS} ${KELVO_FLOAT_FLAGS}
                         ${KELVO_ARCH_FLAGS})
endfunction()

if(KELVO_SANITIZE)
  list(JOIN KELVO_SANITIZE "," KELVO_SANITIZE_LIST)
  add_compile_options(-fsanitize=${KELVO_SANITIZE_LIST} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=${KELVO_SANITIZE_LIST})
endif()
