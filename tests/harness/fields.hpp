// Compares a record with what is expected of it field by field, so that a failure names the field.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>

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

inline void ExpectFields(const std::string& what, std::span<const Field> fields) {
    for (const Field& field : fields) {
        EXPECT_EQ(field.actual, field.expected) << what << ": " << field.name;
    }
}

inline void ExpectFields(const std::string& what, std::initializer_list<Field> fields) {
    ExpectFields(what, std::span(fields.begin(), fields.size()));
}

// A value for a field of any type. A negative number goes into an unsigned field as it wraps, so that a limit
// that compares such a field as signed can be tried from below.
template <typename T>
T FieldValue(double value) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value);
    } else {
        return static_cast<T>(static_cast<std::int64_t>(value));
    }
}

// No value of the field's type lies beyond that end of its range.
inline constexpr double kNoValue = NAN;

// A field that a clamp holds, with a value beyond each end and what that must come back as.
template <typename Profile>
struct Bound {
    const char* name;
    void (*set)(Profile&, double);
    double (*get)(const Profile&);
    double below, floor, above, ceiling;
};

#define VEXO_BOUND(Profile, field, below, floor, above, ceiling)                                 \
    ::vexo::test::Bound<Profile> {                                                               \
#field, [](Profile& p, double value) { p.field = FieldValue<decltype(p.field)>(value); },      \
            [](const Profile& p) { return static_cast<double>(p.field); }, below, floor, above, ceiling \
    }

}  // namespace vexo::test
