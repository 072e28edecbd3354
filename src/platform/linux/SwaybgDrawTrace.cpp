#include "platform/linux/SwaybgDrawTrace.h"

#include <cctype>

namespace murivo {
namespace {

constexpr size_t kMessagesKept = 1024;

// "[1234.567]" opens every line of the trace, the number padded with blanks to 7 digits.
bool IsTraceLine(std::string_view line) {
    if (line.size() < 3 || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos || close < 2)
        return false;
    for (size_t i = 1; i < close; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i])) && line[i] != '.' && line[i] != ' ')
            return false;
    }
    return true;
}

// "wl_surface@N" at the start of `text`, or "".
std::string_view SurfaceAt(std::string_view text) {
    constexpr std::string_view kPrefix = "wl_surface@";
    if (text.substr(0, kPrefix.size()) != kPrefix)
        return {};
    size_t end = kPrefix.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    return end > kPrefix.size() ? text.substr(0, end) : std::string_view();
}

} // namespace

void SwaybgDrawTrace::Feed(std::string_view text) {
    m_partial.append(text);
    size_t start = 0;
    for (size_t end = m_partial.find('\n'); end != std::string::npos;
         end = m_partial.find('\n', start)) {
        TakeLine(std::string_view(m_partial).substr(start, end - start));
        start = end + 1;
    }
    m_partial.erase(0, start);
}

bool SwaybgDrawTrace::AllDrawn() const {
    if (m_surfaces.empty())
        return false;
    for (const auto& [name, state] : m_surfaces) {
        if (state != Surface::kDrawn)
            return false;
    }
    return true;
}

void SwaybgDrawTrace::TakeLine(std::string_view line) {
    if (!IsTraceLine(line)) {
        m_messages.append(line).append("\n");
        if (m_messages.size() > kMessagesKept)
            m_messages.erase(0, m_messages.size() - kMessagesKept);
        return;
    }
    // Only our own requests count: " -> object@id.request(arguments)".
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string_view::npos)
        return;
    const std::string_view request = line.substr(arrow + 4);
    const size_t made = request.find(".get_layer_surface(");
    if (made != std::string_view::npos) {
        const size_t surface = request.find("wl_surface@", made);
        if (surface != std::string_view::npos) {
            const std::string_view name = SurfaceAt(request.substr(surface));
            if (!name.empty())
                m_surfaces[std::string(name)] = Surface::kBare;
        }
        return;
    }
    const std::string_view name = SurfaceAt(request);
    const auto found = m_surfaces.find(name);
    if (name.empty() || found == m_surfaces.end())
        return;
    const std::string_view call = request.substr(name.size());
    if (call.substr(0, 8) == ".attach(")
        found->second = call.substr(8, 3) == "nil" ? Surface::kBare : Surface::kAttached;
    else if (call == ".commit()" && found->second == Surface::kAttached)
        found->second = Surface::kDrawn;
    else if (call == ".destroy()")
        m_surfaces.erase(found);
}

} // namespace murivo
