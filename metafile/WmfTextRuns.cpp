#include "metafile/WmfTextRuns.h"

#include "metafile/CodePage.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <optional>

namespace {

// What the sets make of one character: a bit for each set that holds it, with its bytes there.
struct Encodings {
    std::uint32_t sets = 0;
    std::vector<std::vector<std::uint8_t>> bytes; // by the set's place in CodePage::textCharSets()
};

Encodings encodings(const QString& character) {
    const auto sets = CodePage::textCharSets();
    Encodings e;
    e.bytes.resize(sets.size());
    std::uint32_t singleByte = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (std::optional<std::vector<std::uint8_t>> bytes = CodePage::encode(character, sets[i])) {
            e.sets |= 1u << i;
            e.bytes[i] = std::move(*bytes);
        }
        if (CodePage::codePage(sets[i]) >= 1250)
            singleByte |= 1u << i;
    }
    // The double-byte sets hold Greek and Cyrillic too, but in a font of their script: they serve only
    // for what no single-byte set holds (and for what every set holds, such as digits and spaces).
    const std::uint32_t all = (1u << sets.size()) - 1;
    if (e.sets != all && (e.sets & singleByte))
        e.sets &= singleByte;
    return e;
}

std::vector<WmfTextRun> symbolRun(const QString& text) {
    WmfTextRun run;
    run.to = text.size();
    run.charSet = CodePage::symbol;
    for (QChar c : text) {
        run.bytes.push_back(static_cast<std::uint8_t>(c.unicode()));
        run.bytesPerUnit.push_back(1);
    }
    return {run};
}

} // namespace

std::vector<WmfTextRun> WmfTextRuns::split(const QString& text, bool symbolFont) {
    if (symbolFont && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return symbolRun(text);
    const auto sets = CodePage::textCharSets();
    const std::uint32_t allSets = (1u << sets.size()) - 1;
    // Each distinct character is looked up once: a long text of few letters costs little. Characters
    // refer to their encodings by place, as an insertion may move what the hash and the list hold.
    QHash<QString, std::size_t> known;
    std::vector<Encodings> distinct;
    struct Character {
        qsizetype at;
        qsizetype units;
        std::size_t encodings; // in `distinct`
    };
    std::vector<Character> characters;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype units = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, units);
        auto found = known.constFind(character);
        if (found == known.cend()) {
            found = known.insert(character, distinct.size());
            distinct.push_back(encodings(character));
        }
        characters.push_back({at, units, found.value()});
        at += units;
    }

    std::vector<WmfTextRun> runs;
    std::size_t first = 0;
    while (first < characters.size()) {
        // The longest stretch from `first` that some set holds whole; a character no set holds goes along
        // with any.
        std::uint32_t common = allSets;
        std::size_t end = first;
        for (; end < characters.size(); ++end) {
            const std::uint32_t holding = distinct[characters[end].encodings].sets;
            if (holding != 0 && (common & holding) == 0)
                break;
            if (holding != 0)
                common &= holding;
        }
        const auto set = static_cast<std::size_t>(std::countr_zero(common));
        WmfTextRun run;
        run.from = characters[first].at;
        run.to = end < characters.size() ? characters[end].at : text.size();
        run.charSet = sets[set];
        for (std::size_t i = first; i < end; ++i) {
            const Character& c = characters[i];
            const Encodings& e = distinct[c.encodings];
            static const std::vector<std::uint8_t> unknown{'?'};
            const std::vector<std::uint8_t>& bytes = e.sets == 0 ? unknown : e.bytes[set];
            run.bytes.insert(run.bytes.end(), bytes.begin(), bytes.end());
            run.bytesPerUnit.push_back(bytes.size());
            if (c.units == 2)
                run.bytesPerUnit.push_back(0);
        }
        runs.push_back(std::move(run));
        first = end;
    }
    return runs;
}
