#include "v_pad_bezodporu.h"

#include <cstdlib>
#include <iostream>

// Tabulates a body thrown upward at 20 m/s from a height of 100 m, then hands
// "pause" to the command interpreter so that a console window stays open.
int main()
{
    v_pad_bezodporu vrh(100, 20);
    vrh.pocitaj_polohu();
    vrh.info();
    const bool table_written = static_cast<bool>(std::cout);

    // What "pause" returns is the host's affair; the exit status speaks only of the table.
    // NOLINTNEXTLINE(cert-env33-c): handing "pause" to the command interpreter is what vrh is for
    [[maybe_unused]] const int pause_status = std::system("pause");

    if (!table_written) {
        std::cerr << "vrh: writing standard output failed" << std::endl;
        return EXIT_FAILURE;
    }
    return 0;
}
