# Writes one manual page as HTML, linking the pages it names to their files
# beside it: cmake -DMANDOC=... -DPAGE=man/x.1 -DHTML=x.html -P manual_html.cmake
execute_process(COMMAND ${MANDOC} -Thtml -Oman=%N.html ${PAGE}
                OUTPUT_FILE ${HTML}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${HTML}.new)
  message(FATAL_ERROR "mandoc failed on ${PAGE}: ${status}")
endif()
file(RENAME ${HTML}.new ${HTML})
