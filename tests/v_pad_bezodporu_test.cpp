/*
 * Checks the samples that pocitaj_polohu() records, from the state before any run to a repeated
 * run. Apart from the constructor test, the tests build a v_pad_bezodporu, run it and read its
 * vectors directly. Values that come out exactly are compared as doubles, while the positions and
 * velocities of the long run are compared as printed text, so that tiny rounding errors in the
 * products with 4.905 and 9.81 do not matter.
 */
#include "v_pad_bezodporu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A number as the table prints it: the stream's default format.
std::string printed(double value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}

// Equal, or both not a number: a NaN start must come back as NaN.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::vector<std::string> printed(const std::vector<double>& values)
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (double value : values)
        out.push_back(printed(value));
    return out;
}

TEST(VPadBezodporu, ConstructorSetsTheInitialStateOnly)
{
    v_pad_bezodporu pad(100, 20);
    EXPECT_EQ(pad.x_0, 100.0);
    EXPECT_EQ(pad.v_0, 20.0);
    EXPECT_EQ(pad.pocet, 0);
    EXPECT_TRUE(pad.x.empty());
    EXPECT_TRUE(pad.cas.empty());
    EXPECT_TRUE(pad.v.empty());
}

TEST(VPadBezodporu, ThrowFromOneHundredAtTwentyGivesEightSamples)
{
    v_pad_bezodporu pad(100, 20);
    pad.pocitaj_polohu();

    // At t = 6 the position is 220 - 176.58 = 43.42, still above 0; at t = 7 it is 240 - 240.345 =
    // -0.345, which is recorded as the eighth sample and ends the run.
    EXPECT_EQ(pad.pocet, 8);
    ASSERT_EQ(pad.x.size(), 8u);
    ASSERT_EQ(pad.v.size(), 8u);
    EXPECT_EQ(pad.cas, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(pad.x[0], 100.0);
    EXPECT_EQ(pad.v[0], 20.0);
    EXPECT_EQ(printed(pad.x),
              (std::vector<std::string>{"100", "115.095", "120.38", "115.855", "101.52", "77.375", "43.42", "-0.345"}));
    EXPECT_EQ(printed(pad.v),
              (std::vector<std::string>{"20", "10.19", "0.38", "-9.43", "-19.24", "-29.05", "-38.86", "-48.67"}));
}

struct StartCase {
    const char* name;
    double x_0, v_0;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class VPadBezodporuStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(VPadBezodporuStart, StartNotAboveTheGroundGivesOneSample)
{
    const StartCase& c = GetParam();
    v_pad_bezodporu pad(c.x_0, c.v_0);
    // The first sample is recorded before its position is tested, so even these starts leave one.
    // The start at -5 with velocity 50 would be at 40.095 one second later, yet the run has
    // already ended.
    pad.pocitaj_polohu();

    EXPECT_EQ(pad.pocet, 1);
    ASSERT_EQ(pad.x.size(), 1u);
    ASSERT_EQ(pad.v.size(), 1u);
    EXPECT_EQ(pad.cas, std::vector<double>{0});
    EXPECT_PRED2(same_value, pad.x[0], c.x_0);
    EXPECT_EQ(pad.v[0], c.v_0);
}

INSTANTIATE_TEST_SUITE_P(
    Ground, VPadBezodporuStart,
    ::testing::Values(StartCase{"OnTheGround", 0, 20}, StartCase{"BelowTheGround", -5, 50},
                      StartCase{"PositionNotANumber", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<StartCase>& start) { return std::string(start.param.name); });

TEST(VPadBezodporu, LandingExactlyOnTheGroundEndsTheRun)
{
    // At t = 1 the position is 4.905 - 4.905, exactly 0 in floating point too, so the run stops at
    // two samples and exact comparison works.
    v_pad_bezodporu pad(4.905, 0);
    pad.pocitaj_polohu();

    EXPECT_EQ(pad.pocet, 2);
    EXPECT_EQ(pad.cas, (std::vector<double>{0, 1}));
    EXPECT_EQ(pad.x, (std::vector<double>{4.905, 0}));
    EXPECT_EQ(pad.v, (std::vector<double>{0, -9.81}));
}

TEST(VPadBezodporu, ComputingAgainGivesTheSameSamples)
{
    v_pad_bezodporu once(100, 20);
    once.pocitaj_polohu();
    v_pad_bezodporu twice(100, 20);
    twice.pocitaj_polohu();
    // The second run has to replace the first: appending would leave 16 samples instead of 8.
    twice.pocitaj_polohu();

    EXPECT_EQ(twice.pocet, once.pocet);
    EXPECT_EQ(twice.x, once.x);
    EXPECT_EQ(twice.cas, once.cas);
    EXPECT_EQ(twice.v, once.v);
}

}  // namespace
