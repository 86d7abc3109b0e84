#include "glyph_fit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The dots inked in any row of a one-bit image of at most eight bytes a row,
// as the bits of a word from its top bit (the image's first column); the
// first and last inked rows, untouched for a blank image. N is the bytes of
// a row, 0 where only `row_bytes` knows it. The inked rows are found from
// each end, where they nearly always lie within a row or two; the rows
// between are ORed together, and the bits past the width cleared once.
template <int N>
std::uint64_t mono_columns(const glyph_image& image, int row_bytes, std::uint8_t last_mask, int& first_row,
                           int& last_row)
{
    const int bytes = N > 0 ? N : row_bytes;
    const std::uint8_t* const top = image.bytes.data() + image.first;
    const auto inked = [&](int y) {
        const std::uint8_t* row = top + y * image.pitch;
        std::uint8_t any = row[bytes - 1] & last_mask;
        for (int b = 0; b + 1 < bytes; ++b)
            any |= row[b];
        return any != 0;
    };
    int first = 0;
    while (first < image.rows && !inked(first))
        ++first;
    if (first == image.rows)
        return 0;
    int last = image.rows - 1;
    while (!inked(last))
        --last;
    // The rows ORed as words in memory order: one load a row where N is known.
    std::uint64_t ored = 0;
    const std::uint8_t* row = top + first * image.pitch;
    for (int y = first; y <= last; ++y, row += image.pitch) {
        std::uint64_t word = 0;
        std::memcpy(&word, row, static_cast<std::size_t>(bytes));
        ored |= word;
    }
    std::uint8_t any[8];
    std::memcpy(any, &ored, sizeof any);
    any[bytes - 1] &= last_mask;
    std::uint64_t columns = 0;
    for (int b = 0; b < bytes; ++b)
        columns |= std::uint64_t{any[b]} << (56 - 8 * b);
    first_row = first;
    last_row = last;
    return columns;
}

}  // namespace

ink_extent ink_of(const glyph_image& image, int left, int top)
{
    // The first and last inked rows, and the first and last columns inked in
    // any row: of bits, found from every row's bytes ORed together.
    // A bitmap of no dots (a strike's zero-width glyph) has no bytes to scan.
    if (image.width <= 0 || image.rows <= 0 || image.bytes.empty())
        return {};
    int first_row = -1;
    int last_row = -1;
    int first_dot = -1;
    int last_dot = -1;
    const std::uint8_t last_mask = last_byte_dots(image.width);
    const int row_bytes = image.gray ? 0 : static_cast<int>(dot_row_bytes(image.width, false));
    if (row_bytes > 0 && row_bytes <= 8) {
        // Nearly every glyph: its rows ORed as words, the common widths unrolled.
        const std::uint64_t columns =
            row_bytes == 1   ? mono_columns<1>(image, row_bytes, last_mask, first_row, last_row)
            : row_bytes == 2 ? mono_columns<2>(image, row_bytes, last_mask, first_row, last_row)
            : row_bytes == 3 ? mono_columns<3>(image, row_bytes, last_mask, first_row, last_row)
                             : mono_columns<0>(image, row_bytes, last_mask, first_row, last_row);
        if (first_row < 0)
            return {};
        return {false, left + std::countl_zero(columns), left + 63 - std::countr_zero(columns), first_row - top,
                last_row - top};
    }
    std::vector<std::uint8_t> columns(static_cast<std::size_t>(row_bytes));
    if (!image.gray) {
        // Wider rows: the first and last inked rows found from each end, the
        // rows between ORed a word at a time; the padding bits cleared once.
        const std::uint8_t* const top_row = image.bytes.data() + image.first;
        const auto bytes = static_cast<std::size_t>(row_bytes);
        const auto inked = [&](int y) {
            const std::uint8_t* row = top_row + y * image.pitch;
            std::uint8_t any = row[bytes - 1] & last_mask;
            std::uint64_t words = 0;
            std::size_t b = 0;
            for (; b + sizeof words < bytes; b += sizeof words) {
                std::uint64_t word = 0;
                std::memcpy(&word, row + b, sizeof word);
                words |= word;
            }
            for (; b + 1 < bytes; ++b)
                any |= row[b];
            return any != 0 || words != 0;
        };
        int first = 0;
        while (first < image.rows && !inked(first))
            ++first;
        if (first == image.rows)
            return {};
        first_row = first;
        last_row = image.rows - 1;
        while (!inked(last_row))
            --last_row;
        std::vector<std::uint64_t> ored((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
        const std::uint8_t* row = top_row + first_row * image.pitch;
        for (int y = first_row; y <= last_row; ++y, row += image.pitch) {
            std::size_t b = 0;
            for (; b + sizeof(std::uint64_t) <= bytes; b += sizeof(std::uint64_t)) {
                std::uint64_t word = 0;
                std::memcpy(&word, row + b, sizeof word);
                ored[b / sizeof(std::uint64_t)] |= word;
            }
            if (b < bytes) {
                std::uint64_t word = 0;
                std::memcpy(&word, row + b, bytes - b);
                ored[b / sizeof(std::uint64_t)] |= word;
            }
        }
        std::memcpy(columns.data(), ored.data(), bytes);
        columns[bytes - 1] &= last_mask;
    } else {
        for (int y = 0; y < image.rows; ++y) {
            const std::uint8_t* row = image.bytes.data() + image.first + y * image.pitch;
            bool inked = false;
            for (int x = 0; x < image.width; ++x)
                if (row[x] >= image.gray_level) {
                    inked = true;
                    first_dot = first_dot < 0 ? x : std::min(first_dot, x);
                    last_dot = std::max(last_dot, x);
                }
            if (inked) {
                first_row = first_row < 0 ? y : first_row;
                last_row = y;
            }
        }
    }
    for (int b = 0; b < row_bytes; ++b) {
        const std::uint8_t bits = columns[static_cast<std::size_t>(b)];
        if (bits == 0)
            continue;
        first_dot = first_dot < 0 ? 8 * b + std::countl_zero(bits) : first_dot;
        last_dot = 8 * b + 7 - std::countr_zero(bits);
    }
    if (first_row < 0)
        return {};
    return {false, left + first_dot, left + last_dot, first_row - top, last_row - top};
}

std::size_t clipped_glyphs(std::span<const ink_extent> glyphs, int width, int height, int baseline)
{
    return static_cast<std::size_t>(std::count_if(glyphs.begin(), glyphs.end(), [&](const ink_extent& ink) {
        return ink_clipped(ink, width, height, baseline);
    }));
}

int fitting_baseline(std::span<const ink_extent> glyphs, int height, int preferred, int lowest, int highest)
{
    lowest = std::clamp(lowest, 0, height);
    highest = std::clamp(highest, lowest, height);
    // fits[b]: glyphs whose rows all lie in the cell on baseline b, counted
    // through the range of baselines each allows.
    std::vector<std::int64_t> starts(static_cast<std::size_t>(height) + 2);
    for (const ink_extent& ink : glyphs) {
        if (ink.blank)
            continue;
        const int low = std::max(0, -ink.top);
        const int high = std::min(height, height - 1 - ink.bottom);
        if (low > high)
            continue;
        ++starts[static_cast<std::size_t>(low)];
        --starts[static_cast<std::size_t>(high) + 1];
    }
    preferred = std::clamp(preferred, lowest, highest);
    int best = preferred;
    std::int64_t best_fits = -1;
    std::int64_t fits = 0;
    for (int b = 0; b <= highest; ++b) {
        fits += starts[static_cast<std::size_t>(b)];
        if (b < lowest)
            continue;
        const bool nearer = std::abs(b - preferred) < std::abs(best - preferred);
        if (fits > best_fits || (fits == best_fits && nearer)) {
            best = b;
            best_fits = fits;
        }
    }
    return best;
}

cell_size holding_cell(std::span<const ink_extent> glyphs)
{
    bool any = false;
    int right = 0, top = 0, bottom = 0;
    for (const ink_extent& ink : glyphs) {
        if (ink.blank)
            continue;
        if (ink.left < 0)
            return {};
        right = any ? std::max(right, ink.right) : ink.right;
        top = any ? std::min(top, ink.top) : ink.top;
        bottom = any ? std::max(bottom, ink.bottom) : ink.bottom;
        any = true;
    }
    return any ? cell_size{right + 1, bottom - top + 1} : cell_size{};
}

namespace {

// The baselines from `low` to `high` on which a glyph's rows lie in the
// cell; none where low > high.
struct fitting_rows {
    int low = 1, high = 0;
    bool has(int baseline) const { return low <= baseline && baseline <= high; }
    bool empty() const { return low > high; }
};

fitting_rows fitting(const ink_extent& rows, int height)
{
    if (rows.blank)
        return {};
    return {std::max(0, -rows.top), std::min(height, height - 1 - rows.bottom)};
}

// What a glyph may add to the count of glyphs that fit on baseline `b` less
// those that fit on `r`: its least and most.
struct spread {
    int least = 0, most = 0;
};

// The same for a glyph whose box fits on the baselines `box` (some).
spread box_difference(fitting_rows box, int b, int r)
{
    // Ink inside the box fits on every baseline the box fits on and maybe
    // on more next to them; a box may hold no ink at all.
    const bool on_b = box.has(b);
    const bool on_r = box.has(r);
    if (on_b && on_r)
        return {0, 0};
    if (on_b)
        return {0, 1};
    if (on_r)
        return {-1, 0};
    // Both beyond the box: the one between it and the other fits wherever
    // the other does.
    const auto between = [&](int x, int other) {
        return (other < x && x < box.low) || (box.high < x && x < other);
    };
    return {between(b, r) ? 0 : -1, between(r, b) ? 0 : 1};
}

spread difference(const known_rows& glyph, int height, int b, int r)
{
    if (glyph.what == known_rows::known::nothing)
        return {-1, 1};
    const fitting_rows box = fitting(glyph.rows, height);
    if (glyph.what == known_rows::known::ink || glyph.rows.blank) {
        const int counted = static_cast<int>(box.has(b)) - static_cast<int>(box.has(r));
        return {counted, counted};
    }
    return box.empty() ? spread{-1, 1} : box_difference(box, b, r);
}

}  // namespace

int known_baseline(std::span<known_rows> glyphs, int height, int preferred, int lowest, int highest,
                   const std::function<void(std::size_t, known_rows&)>& tighten)
{
    using known = known_rows::known;
    lowest = std::clamp(lowest, 0, height);
    highest = std::clamp(highest, lowest, height);
    preferred = std::clamp(preferred, lowest, highest);
    if (lowest == highest)
        return lowest;
    // Of two baselines that fit as many glyphs, fitting_baseline takes the
    // one nearer `preferred`, the higher row of two as near.
    const auto before = [&](int b, int r) {
        const int to_b = std::abs(b - preferred);
        const int to_r = std::abs(r - preferred);
        return to_b < to_r || (to_b == to_r && b < r);
    };
    // The baseline fitting_baseline would choose if every box known were ink.
    const auto guess = [&] {
        std::vector<std::int64_t> starts(static_cast<std::size_t>(height) + 2);
        for (const known_rows& glyph : glyphs) {
            const fitting_rows rows = fitting(glyph.rows, height);
            if (glyph.what == known::nothing || rows.empty())
                continue;
            ++starts[static_cast<std::size_t>(rows.low)];
            --starts[static_cast<std::size_t>(rows.high) + 1];
        }
        int best = lowest;
        std::int64_t best_fits = -1;
        std::int64_t fits = 0;
        for (int b = 0; b <= highest; ++b) {
            fits += starts[static_cast<std::size_t>(b)];
            if (b >= lowest && (fits > best_fits || (fits == best_fits && before(b, best)))) {
                best = b;
                best_fits = fits;
            }
        }
        return best;
    };
    // For the baseline chosen so far, how many more glyphs it fits than each
    // other one at least and at most.
    int chosen = guess();
    const auto rivals = static_cast<std::size_t>(highest - lowest + 1);
    std::vector<std::int64_t> least(rivals);
    std::vector<std::int64_t> most(rivals);
    const auto add = [&](const known_rows& glyph, int sign) {
        for (int r = lowest; r <= highest; ++r) {
            if (r == chosen)
                continue;
            const spread counted = difference(glyph, height, chosen, r);
            least[static_cast<std::size_t>(r - lowest)] += sign * counted.least;
            most[static_cast<std::size_t>(r - lowest)] += sign * counted.most;
        }
    };
    // Counted from the ink's baselines as fitting_baseline counts them, and
    // from the boxes as few as there are other boxes.
    std::vector<std::int64_t> boxes;
    const auto count = [&] {
        const auto span = static_cast<std::int64_t>(height) + 2;
        std::vector<std::int64_t> starts(static_cast<std::size_t>(span));
        std::int64_t unknown = 0;
        boxes.clear();
        for (const known_rows& glyph : glyphs) {
            const fitting_rows rows = fitting(glyph.rows, height);
            if (glyph.what == known::nothing || (glyph.what == known::box && !glyph.rows.blank && rows.empty())) {
                ++unknown;
            } else if (glyph.what == known::box && !glyph.rows.blank) {
                boxes.push_back(rows.low * span + rows.high);
            } else if (!rows.empty()) {
                ++starts[static_cast<std::size_t>(rows.low)];
                --starts[static_cast<std::size_t>(rows.high) + 1];
            }
        }
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (int r = lowest; r <= highest; ++r) {
            const std::int64_t counted = starts[static_cast<std::size_t>(chosen)] - starts[static_cast<std::size_t>(r)];
            least[static_cast<std::size_t>(r - lowest)] = counted - unknown;
            most[static_cast<std::size_t>(r - lowest)] = counted + unknown;
        }
        std::sort(boxes.begin(), boxes.end());
        for (std::size_t i = 0, next = 0; i < boxes.size(); i = next) {
            while (next < boxes.size() && boxes[next] == boxes[i])
                ++next;
            const auto alike = static_cast<std::int64_t>(next - i);
            const fitting_rows box{static_cast<int>(boxes[i] / span), static_cast<int>(boxes[i] % span)};
            for (int r = lowest; r <= highest; ++r) {
                const spread counted = box_difference(box, chosen, r);
                least[static_cast<std::size_t>(r - lowest)] += alike * counted.least;
                most[static_cast<std::size_t>(r - lowest)] += alike * counted.most;
            }
        }
    };
    const auto wins = [&](int r) {
        const std::int64_t margin = least[static_cast<std::size_t>(r - lowest)];
        return margin > 0 || (margin == 0 && before(chosen, r));
    };
    const auto loses = [&](int r) {
        const std::int64_t margin = most[static_cast<std::size_t>(r - lowest)];
        return margin < 0 || (margin == 0 && before(r, chosen));
    };
    // Tells more of a glyph; one tighten cannot tell more of has no ink to count.
    const auto learn = [&](std::size_t i) {
        known_rows& glyph = glyphs[i];
        const known was = glyph.what;
        tighten(i, glyph);
        if (glyph.what <= was)
            glyph = {known::ink, {}};
    };
    count();
    std::vector<std::pair<int, std::size_t>> open;
    for (;;) {
        int rival = -1;
        int better = -1;
        for (int r = lowest; r <= highest && better < 0; ++r) {
            if (r == chosen || wins(r))
                continue;
            if (loses(r))
                better = r;
            else if (rival < 0 || least[static_cast<std::size_t>(r - lowest)] <
                                      least[static_cast<std::size_t>(rival - lowest)])
                rival = r;
        }
        if (better >= 0) {
            chosen = better;
            count();
            continue;
        }
        if (rival < 0)
            return chosen;
        // The glyphs whose ink may change how the two compare.
        open.clear();
        bool unknown = false;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const spread counted = difference(glyphs[i], height, chosen, rival);
            if (counted.least < counted.most) {
                open.emplace_back(counted.least, i);
                unknown = unknown || glyphs[i].what == known::nothing;
            }
        }
        if (unknown) {
            // Boxes first, of all of them at once: far cheaper than ink.
            for (const auto& [counted, i] : open)
                if (glyphs[i].what == known::nothing)
                    learn(i);
            chosen = guess();
            count();
            continue;
        }
        // Ink, one glyph at a time until the two compare: first of those
        // that may count against the baseline chosen.
        std::stable_sort(open.begin(), open.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [counted, i] : open) {
            add(glyphs[i], -1);
            learn(i);
            add(glyphs[i], 1);
            if (wins(rival) || loses(rival))
                break;
        }
    }
}
