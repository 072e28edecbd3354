#include "rotation/MonitorSteps.h"

#include <algorithm>
#include <tuple>

namespace murivo {

namespace {

bool IsTall(const Monitor& monitor) {
    return monitor.height > monitor.width;
}

bool FitsShape(PictureShape shape, bool tall) {
    switch (shape) {
    case PictureShape::kLandscape:
        return !tall;
    case PictureShape::kPortrait:
        return tall;
    default:
        return true;
    }
}

// Walks the list, wrapping, over the entries one kind of monitor may take.
class KindWalk {
public:
    KindWalk(std::size_t count, const std::function<PictureShape(std::size_t)>& shapeOf, bool tall,
             const std::vector<std::size_t>& taken)
        : m_count(count), m_shapeOf(shapeOf), m_tall(tall), m_taken(taken) {
        m_anyFits = false;
        for (std::size_t i = 0; i < count && !m_anyFits; ++i)
            m_anyFits = FitsShape(shapeOf(i), tall);
    }

    // The nearest fitting entry after (or before) `from`, one this step has not given to another
    // monitor when there is such a one.
    std::size_t Move(std::size_t from, bool forward, bool avoidTaken) const {
        if (avoidTaken) {
            const std::size_t free = Find(from, forward, true);
            if (free != kNone)
                return free;
        }
        return Find(from, forward, false);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t Find(std::size_t from, bool forward, bool skipTaken) const {
        std::size_t at = from;
        for (std::size_t step = 0; step < m_count; ++step) {
            at = forward ? (at + 1) % m_count : (at + m_count - 1) % m_count;
            if (skipTaken && std::find(m_taken.begin(), m_taken.end(), at) != m_taken.end())
                continue;
            if (!m_anyFits || FitsShape(m_shapeOf(at), m_tall))
                return at;
        }
        return kNone;
    }

    std::size_t m_count;
    const std::function<PictureShape(std::size_t)>& m_shapeOf;
    bool m_tall;
    const std::vector<std::size_t>& m_taken;
    bool m_anyFits;
};

std::size_t Wrapped(int cursor, std::size_t count) {
    const auto n = static_cast<long long>(count);
    return static_cast<std::size_t>(((cursor % n) + n) % n);
}

} // namespace

std::vector<Monitor> SeparateMonitors(std::vector<Monitor> monitors) {
    const auto samePlace = [](const Monitor& a, const Monitor& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    const auto holds = [](const Monitor& a, const Monitor& b) {
        return b.x >= a.x && b.y >= a.y && b.x + b.width <= a.x + a.width &&
               b.y + b.height <= a.y + a.height;
    };
    std::vector<Monitor> separate;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        bool keep = true;
        for (std::size_t j = 0; j < monitors.size() && keep; ++j) {
            if (i == j)
                continue;
            if (samePlace(monitors[i], monitors[j]))
                keep = j > i;
            else if (holds(monitors[i], monitors[j]))
                keep = false;
        }
        if (keep)
            separate.push_back(monitors[i]);
    }
    return separate;
}

std::vector<Monitor> InPictureOrder(std::vector<Monitor> monitors) {
    std::stable_sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
        return std::make_tuple(!a.primary, a.x, a.y) < std::make_tuple(!b.primary, b.x, b.y);
    });
    return monitors;
}

std::vector<std::size_t> StepMonitors(const std::vector<Monitor>& ordered, std::size_t count,
                                      const std::function<PictureShape(std::size_t)>& shapeOf,
                                      bool forward, MonitorCursors& cursors) {
    if (ordered.empty() || count == 0)
        return {};
    std::vector<std::size_t> picks(ordered.size(), 0);
    std::vector<std::size_t> taken;
    // The primary's kind chooses first, so it is the one that keeps its picture when the two
    // kinds would meet on the same one.
    const bool firstTall = IsTall(ordered.front());
    for (const bool tall : {firstTall, !firstTall}) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (IsTall(ordered[i]) == tall)
                members.push_back(i);
        }
        if (members.empty())
            continue;
        int& cursor = tall ? cursors.tall : cursors.wide;
        const KindWalk walk(count, shapeOf, tall, taken);
        std::size_t at = Wrapped(cursor, count);
        std::vector<std::size_t> block(members.size());
        if (forward) {
            for (std::size_t& entry : block)
                entry = at = walk.Move(at, true, true);
        } else {
            // Back over the pictures shown now (the cursor is the last of them), then over as
            // many again: those come before them.
            for (std::size_t j = 1; j < members.size(); ++j)
                at = walk.Move(at, false, false);
            for (std::size_t j = block.size(); j-- > 0;)
                block[j] = at = walk.Move(at, false, true);
        }
        cursor = static_cast<int>(block.back());
        for (std::size_t j = 0; j < members.size(); ++j) {
            picks[members[j]] = block[j];
            taken.push_back(block[j]);
        }
    }
    return picks;
}

} // namespace murivo
