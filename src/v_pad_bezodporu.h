#pragma once

#include "pohyb.h"

// Vertical motion under constant gravity (9.81) without air resistance,
// sampled once per second from time 0 until the body is no longer above the ground.
class v_pad_bezodporu : public pohyb {
public:
    v_pad_bezodporu(double poloha, double rychlost);

    // Records the samples t = 0, 1, 2, ... and stops after the first one whose
    // position is not above 0 (that sample stays recorded). Starts afresh on
    // every call: earlier samples are dropped.
    void pocitaj_polohu();
};
