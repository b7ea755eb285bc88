/*
 * Waits up to a second for one UDP datagram in which an instrument announces its interfaces, and
 * turns the text into addresses with masks. The text is split at commas and each entry parsed by
 * itself, but one malformed entry rejects the whole datagram. A failed listen, silence and bad
 * text all give RC_NetNoAnswer, and `announced` changes only on success.
 */
#include "core/network/announcement.hpp"

#include <charconv>
#include <string_view>

#include "core/network/udp_port.hpp"
#include "vexo/network.h"

namespace vexo {
namespace {

using namespace std::string_view_literals;

constexpr std::uint16_t kAnnouncementPort = 50000;
constexpr std::chrono::seconds kAnnouncementTimeout{1};

constexpr std::size_t kMaxAnnouncementBytes = 128;
// The shortest entry takes 11 characters with its comma. The last entry needs no comma, hence the
// added 1: 129 / 11 gives 11 entries.
static_assert((kMaxAnnouncementBytes + 1) / ":0.0.0.0/0,"sv.size() == VEXO_MAX_ANNOUNCED_INTERFACES,
              "hosts size their arrays by how often the shortest entry fits");

// A sender may well end its text with a line end, or send the string's terminator along.
constexpr std::string_view kPadding = " \t\r\n\0"sv;

// Gives at least one part: empty text yields a single empty one, so an empty datagram fails in
// ParseEntry. The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t end = text.find(separator); end != text.npos; end = text.find(separator)) {
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    return parts;
}

template <typename Unsigned>
bool ParseDecimal(std::string_view text, Unsigned& value) {
    const std::size_t first = text.find_first_not_of(kPadding);
    if (first == text.npos) return false;
    const char* last = text.data() + text.find_last_not_of(kPadding) + 1;
    const auto [end, error] = std::from_chars(text.data() + first, last, value);
    // from_chars reports overflow, so 256 is refused for an octet. Stopping before `last` refuses
    // trailing characters, as in "24x", while "24\r\n" passes as 24.
    return error == std::errc{} && end == last;
}

std::optional<IPConfig> ParseEntry(std::string_view entry) {
    const std::size_t colon = entry.find(':');
    const std::size_t slash = entry.find('/');
    // A missing colon is npos, which is greater than any position of a slash, so this refuses such
    // an entry too.
    if (slash == entry.npos || colon > slash) return std::nullopt;

    IPv4 address{};
    const auto octets = Split(entry.substr(colon + 1, slash - colon - 1), '.');
    if (octets.size() != address.size()) return std::nullopt;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (!ParseDecimal(octets[i], address[i])) return std::nullopt;
    }

    unsigned prefix_length = 0;
    if (!ParseDecimal(entry.substr(slash + 1), prefix_length)) return std::nullopt;
    return IPConfig{address, Device_PrefixLengthToNetmask(prefix_length)};
}

}  // namespace

std::optional<std::vector<IPConfig>> DecodeIPConfigAnnouncement(Bytes datagram) {
    if (datagram.size() > kMaxAnnouncementBytes) return std::nullopt;
    const std::string text(datagram.begin(), datagram.end());

    std::vector<IPConfig> entries;
    for (const std::string_view part : Split(text, ',')) {
        const auto entry = ParseEntry(part);
        if (!entry) return std::nullopt;
        entries.push_back(*entry);
    }
    return entries;
}

Status Device_QueryIPConfig(std::vector<IPConfig>& announced) {
    UdpPort port(kAnnouncementPort);
    if (!port.Listen(UdpPort::kAnyInterface)) return RC_NetNoAnswer;
    const auto datagram = port.Receive(UdpPort::Clock::now() + kAnnouncementTimeout);
    if (!datagram) return RC_NetNoAnswer;

    auto entries = DecodeIPConfigAnnouncement(datagram->bytes);
    if (!entries) return RC_NetNoAnswer;
    announced = std::move(*entries);
    return RC_Ok;
}

}  // namespace vexo
