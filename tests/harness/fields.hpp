// Compares a record with what is expected of it field by field, so that a failure names the field.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vexo::test {

// Every field of a profile is a number that a double holds exactly.
struct Field {
    template <typename Actual, typename Expected>
    Field(const char* field_name, Actual actual_value, Expected expected_value)
        : name(field_name),
          actual(static_cast<double>(actual_value)),
          expected(static_cast<double>(expected_value)) {}

    const char* name;
    double actual;
    double expected;
};

inline void ExpectFields(const std::string& what, std::initializer_list<Field> fields) {
    for (const Field& field : fields) {
        EXPECT_EQ(field.actual, field.expected) << what << ": " << field.name;
    }
}

}  // namespace vexo::test
