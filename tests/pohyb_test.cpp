/*
 * Checks the exact text that info() writes and the points at which it flushes. A test fills a
 * pohyb, mostly through with_samples(), and hands it to print(), which points std::cout at the
 * fixture's buffer for one info() call; the test then examines what the buffer kept. GoogleTest
 * builds a new fixture for each test, so the buffer starts out empty. The two parameterized suites
 * reuse that fixture, one varying the numbers in a single row, the other the number of rows.
 */
#include "pohyb.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Stands in for standard output: keeps what is written and, at every flush,
// how much had been written by then.
class RecordingBuf : public std::streambuf {
public:
    std::string text;
    std::vector<std::size_t> flushed_at;

protected:
    // No put area is set up, so a character written singly, such as the newline from std::endl,
    // arrives here at once and text does not lag behind the stream.
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            text.push_back(traits_type::to_char_type(ch));
        // Returning eof would signal failure, so not_eof() turns even an eof argument into some
        // other value.
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override
    {
        // The length so far is also the index just past the last character written, which makes it
        // comparable with a line end.
        flushed_at.push_back(text.size());
        return 0;
    }
};

// Runs info() with standard output sent to a RecordingBuf.
class PohybInfo : public ::testing::Test {
protected:
    RecordingBuf out;

    void print(pohyb& p)
    {
        std::streambuf* const saved = std::cout.rdbuf(&out);
        p.info();
        // std::cout outlives the fixture, so it must get its own buffer back before out is
        // destroyed.
        std::cout.rdbuf(saved);
    }

    static pohyb with_samples(const std::vector<double>& cas, const std::vector<double>& x,
                              const std::vector<double>& v)
    {
        pohyb p;
        p.cas = cas;
        p.x = x;
        p.v = v;
        p.pocet = static_cast<std::int32_t>(cas.size());
        return p;
    }
};

TEST_F(PohybInfo, NewRecordIsEmptyAndPrintsOneEmptyLine)
{
    pohyb p;
    EXPECT_EQ(p.x_0, 0.0);
    EXPECT_EQ(p.v_0, 0.0);
    EXPECT_EQ(p.pocet, 0);
    print(p);
    EXPECT_EQ(out.text, "\n");
}

struct RowCase {
    const char* name;
    double cas, x, v;
    const char* row;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class PohybRow : public PohybInfo, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PohybRow, PrintsLabelsAndNumbersInDefaultFormat)
{
    const RowCase& c = GetParam();
    pohyb p = with_samples({c.cas}, {c.x}, {c.v});
    print(p);
    EXPECT_EQ(out.text, std::string(c.row) + "\n\n\n");
}

// The default format keeps six significant digits and drops trailing zeros: 115.09512345 becomes
// 115.095. -0.0001 sits at the edge of fixed notation, since a decimal exponent below -4 would
// switch to the scientific form.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PohybRow,
    ::testing::Values(RowCase{"WholeNumbersHaveNoDecimalPoint", 0, 100, 20, " cas:0\t x: 100\t v: 20"},
                      RowCase{"FractionsKeepTheirDigits", 2, 120.38, 0.38, " cas:2\t x: 120.38\t v: 0.38"},
                      RowCase{"NegativesCarryOnlyAMinusSign", 7, -0.345, -48.67, " cas:7\t x: -0.345\t v: -48.67"},
                      RowCase{"SixSignificantDigitsAtMost", 1.5, 115.09512345, -0.0001,
                              " cas:1.5\t x: 115.095\t v: -0.0001"}),
    [](const ::testing::TestParamInfo<RowCase>& row) { return std::string(row.param.name); });

// A table of `rows` samples, sample i being time i, position 10 i and velocity
// -i, with the text info() should print for it.
struct TableCase {
    const char* name;
    std::int32_t rows;
    const char* text;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class PohybTable : public PohybInfo, public ::testing::WithParamInterface<TableCase> {};

TEST_P(PohybTable, EachRowIsFollowedByAnEmptyLineAndTheTableByOneMore)
{
    const TableCase& c = GetParam();
    std::vector<double> cas, x, v;
    for (std::int32_t i = 0; i < c.rows; ++i) {
        cas.push_back(i);
        x.push_back(10 * i);
        // The minus is applied to the integer, so row 0 gets a plain 0; negating a double zero
        // would print -0.
        v.push_back(-i);
    }
    pohyb p = with_samples(cas, x, v);
    print(p);
    EXPECT_EQ(out.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PohybTable,
                         ::testing::Values(TableCase{"OneRow", 1,
                                                     " cas:0\t x: 0\t v: 0\n\n"
                                                     "\n"},
                                           TableCase{"ThreeRows", 3,
                                                     " cas:0\t x: 0\t v: 0\n\n"
                                                     " cas:1\t x: 10\t v: -1\n\n"
                                                     " cas:2\t x: 20\t v: -2\n\n"
                                                     "\n"},
                                           TableCase{"EightRows", 8,
                                                     " cas:0\t x: 0\t v: 0\n\n"
                                                     " cas:1\t x: 10\t v: -1\n\n"
                                                     " cas:2\t x: 20\t v: -2\n\n"
                                                     " cas:3\t x: 30\t v: -3\n\n"
                                                     " cas:4\t x: 40\t v: -4\n\n"
                                                     " cas:5\t x: 50\t v: -5\n\n"
                                                     " cas:6\t x: 60\t v: -6\n\n"
                                                     " cas:7\t x: 70\t v: -7\n\n"
                                                     "\n"}),
                         [](const ::testing::TestParamInfo<TableCase>& table) {
                             return std::string(table.param.name);
                         });

TEST_F(PohybInfo, FlushesAtEveryLineEnd)
{
    pohyb p = with_samples({0, 1}, {4.905, 0}, {0, -9.81});
    print(p);

    // Offsets just past each newline. Both rows take 23 characters with their newline and each
    // empty line takes one, so the offsets are 23, 24, 47, 48 and 49.
    std::vector<std::size_t> line_ends;
    for (std::size_t i = 0; i < out.text.size(); ++i)
        if (out.text[i] == '\n')
            line_ends.push_back(i + 1);
    EXPECT_EQ(line_ends.size(), 5u) << "two rows, each with its empty line, and the table's last line";
    EXPECT_EQ(out.flushed_at, line_ends);
}

TEST_F(PohybInfo, PrintsAsManyRowsAsTheCountSays)
{
    pohyb p = with_samples({0, 1, 2}, {3, 2, 1}, {-1, -1, -1});
    // Three samples are stored but two are counted, so the row for time 2 must not appear: pocet
    // sets the length of the table, not the size of the vectors.
    p.pocet = 2;
    print(p);
    EXPECT_EQ(out.text, " cas:0\t x: 3\t v: -1\n\n cas:1\t x: 2\t v: -1\n\n\n");
}

}  // namespace
