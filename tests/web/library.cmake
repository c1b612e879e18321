# What the tests' library is, in a few words, for what configure and the
# test web.library say before npm fetches it: its packages, as
# package-lock.json pins them (less the optional ones, which npm ci leaves
# out, and the folder itself), and about how much they take.
function(vrh_tests_library_said result lockfile)
    file(READ "${lockfile}" lock)
    string(JSON entries LENGTH "${lock}" packages)
    set(count 0)
    math(EXPR last "${entries} - 1")
    foreach(i RANGE 1 ${last})
        string(JSON entry MEMBER "${lock}" packages ${i})
        string(JSON optional ERROR_VARIABLE none GET "${lock}" packages "${entry}" optional)
        if(NOT optional STREQUAL "ON")
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set(${result} "puppeteer-core, axe-core and pdfjs-dist: ${count} npm packages, about 80 MB" PARENT_SCOPE)
endfunction()
