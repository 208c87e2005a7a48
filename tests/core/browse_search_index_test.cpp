#include "screens/search_index.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::size_t> search(const std::vector<std::string>& names, std::string_view query,
                                std::size_t limit = 20) {
    const auto index = NameIndex::build(names, [](const std::string& n) { return std::string_view(n); });
    return index.firstMatches(lowerText(query), limit);
}
using V = std::vector<std::size_t>;
} // namespace

TEST(NameIndex, CaseFoldingAndSubstrings) {
    const std::vector<std::string> names{"City NEWS", "news 24", "Newsroom", "Sports", "BBC News HD"};
    EXPECT_EQ(search(names, "News"), (V{0, 1, 2, 4}));
    EXPECT_EQ(search(names, "news"), (V{0, 1, 2, 4}));
    EXPECT_EQ(search(names, "NEWS"), (V{0, 1, 2, 4}));
    // a leading space matches only names with that space before the letters
    EXPECT_EQ(search(names, " news"), (V{0, 4}));
    EXPECT_EQ(search(names, "s 2"), (V{1}));
    EXPECT_EQ(search(names, "zzz"), V{});
    EXPECT_EQ(search(names, ""), V{});
}

TEST(NameIndex, NeverMatchesAcrossTwoNames) {
    EXPECT_EQ(search({"ab", "cd", "abcd"}, "bc"), (V{2}));
    EXPECT_EQ(search({"ab", "cd"}, "b"), (V{0}));
    // a name that matches twice is listed once
    EXPECT_EQ(search({"aaaa", "xa"}, "a"), (V{0, 1}));
    EXPECT_EQ(search({"", "a", ""}, "a"), (V{1}));
}

TEST(NameIndex, LimitKeepsCatalogueOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back((i % 2 ? "Movie " : "Film ") + std::to_string(i));
    const auto found = search(names, "movie", 20);
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(found.front(), 1u);
    EXPECT_EQ(found.back(), 39u);
    EXPECT_EQ(search(names, "movie", 0), V{});
}

TEST(NameIndex, UnicodeLowerCaseWithoutAccents) {
    EXPECT_EQ(lowerText("ÉCOLE Ça"), "ecole ca");
    // Accents are ignored on both sides: "cafe" finds "Café", and the reverse.
    EXPECT_EQ(search({"NOTÍCIAS", "noticias", "Notícias 24"}, "notícias"), (V{0, 1, 2}));
    EXPECT_EQ(search({"Café Brasil", "CAFÉ", "Cafeteria", "Caffè"}, "cafe"), (V{0, 1, 2}));
    EXPECT_EQ(search({"Café Brasil", "Télé-Québec"}, "quebec"), (V{1}));
    EXPECT_EQ(search({"ΑΘΗΝΑ"}, "αθ"), (V{0}));
    // a query with a NUL still works, one name at a time
    EXPECT_EQ(search({std::string("a\0b", 3), "ab"}, std::string_view("a\0b", 3)), (V{0}));
}
