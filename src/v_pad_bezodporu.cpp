#include "v_pad_bezodporu.h"

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): (height, velocity) is the model's given interface
v_pad_bezodporu::v_pad_bezodporu(double poloha, double rychlost)
{
    x_0 = poloha;
    v_0 = rychlost;
}

void v_pad_bezodporu::pocitaj_polohu()
{
    double t = 0;
    pocet = 0;
    x.clear();
    cas.clear();
    v.clear();
    do {
        x.push_back((v_0 * t + x_0) - (t * 4.905) * t);
        v.push_back(v_0 - t * 9.81);
        cas.push_back(t);
        t = t + 1;
        pocet = pocet + 1;
        // A position of exactly 0 ends the run, and so does one that is not a number.
    } while (x.back() > 0);
}
