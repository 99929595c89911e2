# Tests that run the real program as processes, written in Python for Debian's /usr/bin/python3:
# finger:// links through xdg-open, one running program, a screen reader's view through AT-SPI,
# and two users taking turns on port 79. Each runs in a private network namespace of its own; 77 means it was skipped.
set(fw_instance_tests_dir ${CMAKE_CURRENT_LIST_DIR})

# Tests that time the program assert their figures only for an uninstrumented build.
if(FW_SANITIZE)
    set(fw_instance_sanitized "FW_TEST_SANITIZED=1")
endif()

function(fw_add_instance_test name argument)
    add_test(NAME test_${name}
        COMMAND /usr/bin/python3 ${fw_instance_tests_dir}/test_${name}.py ${argument})
    set_tests_properties(test_${name} PROPERTIES
        SKIP_RETURN_CODE 77
        TIMEOUT 600
        ENVIRONMENT "${FW_TEST_LOCALE};${fw_instance_sanitized};PYTHONDONTWRITEBYTECODE=1")
endfunction()

fw_add_instance_test(singleinstance $<TARGET_FILE:finger-wumble>)
fw_add_instance_test(atspi $<TARGET_FILE:finger-wumble>)
fw_add_instance_test(fingerlink ${CMAKE_BINARY_DIR})
fw_add_instance_test(hostile $<TARGET_FILE:finger-wumble>)
fw_add_instance_test(portcomesfree $<TARGET_FILE:finger-wumble>)

# The Debian package, built from this build with cpack and installed on a thrown-away system.
# It needs the release layout (/usr) and an uninstrumented build, so the sanitizer pass and
# builds for another prefix leave it out.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND NOT FW_SANITIZE)
    add_test(NAME test_package
        COMMAND /usr/bin/python3 ${fw_instance_tests_dir}/test_package.py ${CMAKE_BINARY_DIR})
    set_tests_properties(test_package PROPERTIES
        SKIP_RETURN_CODE 77
        TIMEOUT 900
        ENVIRONMENT "${FW_TEST_LOCALE};PYTHONDONTWRITEBYTECODE=1")
endif()
