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
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            text.push_back(traits_type::to_char_type(ch));
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override
    {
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

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class PohybRow : public PohybInfo, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PohybRow, PrintsLabelsAndNumbersInDefaultFormat)
{
    const RowCase& c = GetParam();
    pohyb p = with_samples({c.cas}, {c.x}, {c.v});
    print(p);
    EXPECT_EQ(out.text, std::string(c.row) + "\n\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, PohybRow,
    ::testing::Values(RowCase{"WholeNumbersHaveNoDecimalPoint", 0, 100, 20, " cas:0\t x: 100\t v: 20"},
                      RowCase{"FractionsKeepTheirDigits", 2, 120.38, 0.38, " cas:2\t x: 120.38\t v: 0.38"},
                      RowCase{"NegativesCarryOnlyAMinusSign", 7, -0.345, -48.67, " cas:7\t x: -0.345\t v: -48.67"},
                      RowCase{"SixSignificantDigitsAtMost", 1.5, 115.09512345, -0.0001,
                              " cas:1.5\t x: 115.095\t v: -0.0001"}),
    [](const ::testing::TestParamInfo<RowCase>& row) { return std::string(row.param.name); });

TEST_F(PohybInfo, EachRowIsFollowedByAnEmptyLineAndTheTableByOneMore)
{
    for (std::int32_t n : {1, 3, 8}) {
        SCOPED_TRACE("a table of " + std::to_string(n) + " rows");
        out.text.clear();
        pohyb p;
        for (std::int32_t i = 0; i < n; ++i) {
            p.cas.push_back(i);
            p.x.push_back(10 * i);
            p.v.push_back(-i);
        }
        p.pocet = n;
        print(p);

        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = out.text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(out.text.substr(start, end - start));
        EXPECT_EQ(start, out.text.size()) << "text after the last line end";
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * n + 1));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i % 2 == 0 && i + 1 < lines.size())
                EXPECT_EQ(lines[i].rfind(" cas:" + std::to_string(i / 2) + "\t x: ", 0), 0u) << lines[i];
            else
                EXPECT_EQ(lines[i], "") << "line " << i;
        }
    }
}

TEST_F(PohybInfo, FlushesAtEveryLineEnd)
{
    pohyb p = with_samples({0, 1}, {4.905, 0}, {0, -9.81});
    print(p);

    std::vector<std::size_t> line_ends;
    for (std::size_t i = 0; i < out.text.size(); ++i)
        if (out.text[i] == '\n')
            line_ends.push_back(i + 1);
    ASSERT_EQ(line_ends.size(), 5u);
    EXPECT_EQ(out.flushed_at, line_ends);
}

TEST_F(PohybInfo, PrintsAsManyRowsAsTheCountSays)
{
    pohyb p = with_samples({0, 1, 2}, {3, 2, 1}, {-1, -1, -1});
    p.pocet = 2;
    print(p);
    EXPECT_EQ(out.text, " cas:0\t x: 3\t v: -1\n\n cas:1\t x: 2\t v: -1\n\n\n");
}

}  // namespace
