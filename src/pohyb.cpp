/*
 * Prints samples 0 to pocet - 1 as table rows; cas, x and v must each hold at least that many.
 */
#include "pohyb.h"

#include <cstddef>
#include <iostream>

void pohyb::info()
{
    for (std::int32_t i = 0; i < pocet; ++i) {
        const auto k = static_cast<std::size_t>(i);
        std::cout << " cas:" << cas[k] << "\t x: " << x[k] << "\t v: " << v[k] << std::endl;
        std::cout << std::endl;
    }
    std::cout << std::endl;
}
