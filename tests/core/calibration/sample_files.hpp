// Small calibration files whose every value follows from a formula.
#pragma once

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexo::test {

inline std::string Replaced(std::string text, std::string_view old_part, std::string_view new_part) {
    const std::size_t position = text.find(old_part);
    if (position == std::string::npos) throw std::logic_error("no " + std::string(old_part));
    return text.replace(position, old_part.size(), new_part);
}

inline std::string WithCrLf(std::string_view text) {
    std::string result;
    for (const char character : text) result += character == '\n' ? "\r\n" : std::string(1, character);
    return result;
}

// Two gain states and two bands. Band 0 is direct, from 0 to 200 MHz; band 1 is compensated, from 1 to 7 GHz.
// The curves, in file order: state 0 band 0, state 0 band 1 at steps 0 and 1, state 1 band 1.
// Against the base temperature of 20 degrees, band 1 has drifted by 1 to 3 dB at 40; band 0 never drifts.
inline std::string RfFile() {
    return "A receiver\n*RefClkFreq\t10000012.5\n*States\t2\n*Bands\t2\n"
           "*Steps\n11 21\n6 11\n*Curves\n1 2\n0 1\n*StepSize\n2 1.5\n1 1\n*MaxLevel\n10 20\n30 40\n"
           "*Base\t1\n*Drift\t2\n#Bands\n"
           "0 0 200000000 100000000 3 200000000 2 0 200000000 1 258 768\n"
           "1 1000000000 7000000000 2000000000 4 3000000000 3 0 7000000000 3 4 16777216\n"
           "*Fine\t7\n*Coarse\t5\n*FineValues\t15\n"
           "*T\t1234\n*Values\t1 2 3  10 12 16 18  20 22 26 28  30 32 36 38\n"
           "*CoarseValues\t11\n"
           "*T\t2000\n*Values\t0 0  5 5 5  5 5 5  5 5 5\n"
           "*T\t2000\n*Values\t0 0  5 5 5  5 5 5  5 5 5\n"
           "*T\t4000\n*Values\t0 0  6 7 8  6 7 8  6 7 8";
}

struct IfFileShape {
    int tables_a = 2;
    int tables_b = 2;
    int extended = 0;  // group-A tables in all; 0 gives a file of format version 0
    int points = 2048;

    // Tables 0 to 7 are group A's, 8 to 11 group B's. Temperatures 0 and 1 are 25 and 35 degrees.
    std::function<double(int table, int temperature, int point)> value =
        [](int table, int temperature, int point) { return point == 0 ? 1 : 2 + table + temperature / 2.0; };
};

// Half the ADC rate is 2048 MHz, so a table point is 1 MHz wide.
inline std::string IfFile(const IfFileShape& shape = {}) {
    constexpr int kGroupB = 8;
    std::ostringstream file;
    file << "Model\t23\nA receiver\nFormat\tversion " << (shape.extended != 0 ? "0.1.0" : "0.0.0") << "\n\n";
    if (shape.extended != 0) {
        // Table 3 is for path 1 with IF filter 2.
        file << "#Sections\t7\n*Spare\t1\n*Spare0\t9\n*Slopes\t2\n*Slope0\t-6\n*Slope1\t10\n*Extended\t"
             << shape.extended << ' ' << ((1 * 8 + 2) << 15) << '\n';
    }
    file << "*Rows\t2\n*Columns\t2\n*Temperatures\t2\n*T\t2000\n*T\t4000\nGains\n1 1.5\n2 2.5\n3 3.5\n4 4.5\n"
         << "*LO\t1 2 3 4 5 6 7 8000000000\n*IF\t11 12 13 14\n*HalfRate\t2048000000\n"
         << "*A\t" << shape.tables_a << "\n*B\t" << shape.tables_b << "\n*TotalA\t" << 2 * shape.tables_a
         << "\n*TotalB\t" << 2 * shape.tables_b << '\n';
    for (const int tables : {shape.tables_a, shape.tables_b}) {
        for (int line = 0; line < 2 * tables; ++line) file << "*T\t" << (line < tables ? 2500 : 3500) << '\n';
    }

    const auto write = [&](int point, int first_table, int end_table) {
        for (const int temperature : {0, 1}) {
            for (int table = first_table; table < end_table; ++table) {
                file << shape.value(table, temperature, point) << '\t';
            }
        }
    };
    file << "*Points\t" << shape.points << "\nFlatness\n";
    for (int point = 0; point < shape.points; ++point) {
        write(point, 0, shape.tables_a);
        write(point, kGroupB, kGroupB + shape.tables_b);
        file << '\n';
    }
    if (shape.extended != 0) {
        file << "#Extended\n";
        for (int point = 0; point < shape.points; ++point) write(point, shape.tables_a, shape.extended);
    }
    return file.str();
}

}  // namespace vexo::test
