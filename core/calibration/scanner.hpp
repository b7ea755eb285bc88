// The reading steps that the calibration file formats are made of.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/numeric.hpp"

namespace vexo {

// What every parser of a calibration file throws: "line 12: expected the band count".
class CalFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Existing files were made for a reader built on C++ streams, and the steps keep its habits. Once one has
// failed, all later ones fail too. That only becomes an error when a value is asked for, so whatever follows
// the last value of a file does no harm.
class Scanner {
public:
    explicit Scanner(std::string_view text);

    // Takes the text before the next `mark`, but no more than 299 characters. Fails if there is none to take.
    std::string_view SkipTo(char mark);
    // A key word and whatever stands before it. Key words end with a tab.
    std::string_view Label() { return SkipTo('\t'); }
    void SkipPastTab();
    void SkipLine();
    void SkipCharacter();

    // Passes the next `mark`, however near or far. If there is one, earlier failures are forgotten.
    void ResumeAfter(char mark);

    // Passes the next line that has `mark` in it.
    void SkipHeading(char mark) {
        SkipTo(mark);
        SkipLine();
    }

    // The next character that is not white space. `what` names a value for the error message.
    char Character(std::string_view what);

    template <typename T>
    std::optional<T> TryNumber();

    template <typename T>
    T Number(std::string_view what) {
        const std::optional<T> value = TryNumber<T>();
        if (!value) Reject(what);
        return *value;
    }

    template <std::integral T>
    T Number(std::string_view what, Range<T> bounds) {
        const std::optional<T> value = TryNumber<T>();
        if (value && bounds.Contains(*value)) return *value;
        Reject(std::string(what) + " (" + std::to_string(bounds.min) + " to " + std::to_string(bounds.max) +
               ")");
    }

    // A label and its number.
    template <typename T>
    T Entry(std::string_view what) {
        Label();
        return Number<T>(what);
    }

    template <std::integral T>
    T Entry(std::string_view what, Range<T> bounds) {
        Label();
        return Number(what, bounds);
    }

    // The result grows as the numbers arrive, so a false count costs no memory.
    template <typename T>
    std::vector<T> Numbers(std::size_t count, std::string_view what) {
        std::vector<T> values;
        while (values.size() < count) values.push_back(Number<T>(what));
        values.shrink_to_fit();
        return values;
    }

    bool AtEnd() const { return position_ == text_.size(); }

    // Throws the CalFileError for the present line.
    [[noreturn]] void Reject(std::string_view expected) const;

private:
    std::string_view Rest() const { return std::string_view(text_).substr(position_); }
    void SkipWhiteSpace();

    std::string text_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace vexo
