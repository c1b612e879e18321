# The end-to-end cases: each row is one test, vrh.<case>, of the program run as a user
# runs it (tests/run_vrh.cmake runs one). A new case is a new row, and nothing else.
#
#   standard output  file: a file of the run's folder, whose bytes are compared;
#                    /dev/full: a device on which every write fails;
#                    closed_pipe: a pipe whose reader has already gone, as in `vrh | true`
#   line ends        LF or CRLF, of standard output and standard error alike
#   standard error   what vrh writes there, byte for byte but for its line ends
#   exit status      a number, or the signal that ends vrh, as CMake names it (SIGPIPE)
#   "pause"          how many times vrh hands it to the command interpreter
#   where            where the case applies: unix (Linux, macOS, and Node.js for the web
#                    build), windows, dev_full (unix with /dev/full: not macOS), sigpipe
#                    (unix where vrh runs directly: Node.js ignores SIGPIPE)
#   arguments        vrh's command line
#
# Standard output, when it is a file, must be the table of expected_table.txt and then what
# the one "pause" printed there.

#        case         standard output  line ends  standard error                           exit status  "pause"  where     arguments
vrh_case(table        file             LF         ""                                       0            1        unix)
vrh_case(args         file             LF         ""                                       0            1        unix      --help -x "two words" -)
vrh_case(full         /dev/full        LF         "vrh: writing standard output failed\n"  1            1        dev_full)
vrh_case(closed_pipe  closed_pipe      LF         ""                                       SIGPIPE      0        sigpipe)
vrh_case(windows      file             CRLF       ""                                       0            1        windows)
