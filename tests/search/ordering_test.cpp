// Move ordering: the capture sort's exact exchange order, killer placement from a start index,
// the killer update and bringing the table move to the front.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "search/ordering.h"

using namespace vorun;

namespace {

// Lists are written as text: each entry is a letter naming a move word, optionally followed by
// its sort value ("a2 b1"); "|" ends the capture block and "/" ends the valid entries, so that
// what follows it stands in slots beyond `count`. Without a written value an entry gets a value
// derived from its letter, so that every operation can be checked to carry values along.
Move named(char letter) { return make_move_word(0, quiet_move, static_cast<unsigned>(letter - 'a'), h8, knight); }
char letter_of(Move m) { return static_cast<char>('a' + from(m)); }
int derived_value(char letter) { return 100 + (letter - 'a'); }

Move_list list_of(const std::string& text) {
    Move_list list{};
    std::istringstream in(text);
    std::string token;
    unsigned n = 0, captures = 0, count = 0;
    bool captures_seen = false, count_seen = false;
    while (in >> token) {
        if (token == "|") {
            captures = n, captures_seen = true;
            continue;
        }
        if (token == "/") {
            count = n, count_seen = true;
            continue;
        }
        list.move[n] = named(token[0]);
        list.sort_value[n] = token.size() > 1 ? std::stoi(token.substr(1)) : derived_value(token[0]);
        ++n;
    }
    list.count = static_cast<U8>(count_seen ? count : n);
    list.capture_count = static_cast<U8>(captures_seen ? captures : 0);
    return list;
}

// The valid entries, with values ("d3 c2 a2 b1").
std::string with_values(const Move_list& list) {
    std::string s;
    for (unsigned i = 0; i < list.count; ++i) {
        if (i) s += ' ';
        s += letter_of(list.move[i]) + std::to_string(list.sort_value[i]);
    }
    return s;
}

// The valid entries by letter only ("a e c b d"), after checking each still has its own value.
std::string letters(const Move_list& list) {
    std::string s;
    for (unsigned i = 0; i < list.count; ++i) {
        EXPECT_EQ(list.sort_value[i], derived_value(letter_of(list.move[i]))) << "entry " << i;
        if (i) s += ' ';
        s += letter_of(list.move[i]);
    }
    return s;
}

Move killer_word(char letter) { return letter == '-' ? 0 : named(letter); }

} // namespace

TEST(SortCaptures, ExchangeSortOrdersTheCaptureBlockOnly) {
    struct Case {
        const char* list;
        const char* sorted;
    };
    const Case cases[] = {
        // Two entries of value 2 end up in reverse order: the sort is not stable.
        {"a2 b1 c2 d3 |", "d3 c2 a2 b1"},
        // Equal values are never exchanged with each other directly.
        {"a2 b2 c2 |", "a2 b2 c2"},
        // Quiet moves behind the block keep their places whatever their values.
        {"a1 b5 | c9 d7", "b5 a1 c9 d7"},
        {"| a1 b9", "a1 b9"},
        {"a9 b49 c5 d25 e25 f34 |", "b49 f34 e25 d25 a9 c5"},
    };
    for (const Case& c : cases) {
        Move_list list = list_of(c.list);
        sort_captures(list);
        EXPECT_EQ(with_values(list), c.sorted) << c.list;
    }
}

TEST(InsertKillers, PlacesKillersAtStartAndAfterIt) {
    struct Case {
        const char* list;
        char first, second; // '-' for no killer
        U8 start;
        const char* result;
    };
    const Case cases[] = {
        {"a b c d e", 'e', 'c', 1, "a e c b d"},
        {"a b c d", 'c', 'd', 0, "c d a b"},
        {"a b c", 'c', 'b', 0, "c b a"},
        {"a b c d", 'a', 'b', 0, "a b c d"},
        // A killer standing before the start index (the best capture) is not found and stays.
        {"a b c d", 'a', 'd', 1, "a b d c"},
        // Without the first killer the second still goes to start + 1.
        {"a b c d", 'z', 'c', 0, "a c b d"},
        {"a b c d", '-', 'c', 0, "a c b d"},
        // The second killer is looked for from start + 1 only.
        {"a b c d", 'z', 'a', 0, "a b c d"},
        {"a b c d", '-', '-', 0, "a b c d"},
        // Slots beyond the count hold moves of an earlier list; they are not looked at.
        {"a b c / d e", 'd', 'e', 0, "a b c"},
    };
    for (const Case& c : cases) {
        Move_list list = list_of(c.list);
        Killer_table killers{};
        const U8 ply = 9;
        killers[0][ply] = killer_word(c.first);
        killers[1][ply] = killer_word(c.second);
        insert_killers(killers, list, ply, c.start);
        EXPECT_EQ(letters(list), c.result) << c.list << " killers " << c.first << c.second << " start " << +c.start;
    }
}

TEST(UpdateKillers, NewMoveBecomesFirstAndTheOldFirstSecond) {
    Killer_table killers{};
    const U8 ply = 4;
    const Move_list list = list_of("a b c");
    struct Step {
        U8 index;
        char first, second;
    };
    const Step steps[] = {
        {0, 'a', '-'},
        {1, 'b', 'a'},
        {1, 'b', 'a'}, // the same move again: the second killer keeps its earlier value
        {0, 'a', 'b'},
        {2, 'c', 'a'},
    };
    for (const Step& s : steps) {
        update_killers(killers, s.index, list, ply);
        EXPECT_EQ(killers[0][ply], killer_word(s.first)) << "after index " << +s.index;
        EXPECT_EQ(killers[1][ply], killer_word(s.second)) << "after index " << +s.index;
    }
    for (int p = 0; p < ply_slots; ++p)
        EXPECT_TRUE(p == ply || (killers[0][p] == 0 && killers[1][p] == 0)) << "ply " << p;
}

TEST(MoveToFront, MovesTheFoundEntryAndReportsWhetherItWasThere) {
    struct Case {
        const char* list;
        char move;
        U8 found;
        const char* result;
    };
    const Case cases[] = {
        {"a b c d", 'c', 2, "c a b d"},
        {"a b c d", 'd', 2, "d a b c"},
        {"a b c d", 'a', 2, "a b c d"},
        {"a b c d", 'z', 1, "a b c d"},
        {"a b / c", 'c', 1, "a b"},
    };
    for (const Case& c : cases) {
        Move_list list = list_of(c.list);
        U8 found = 0;
        move_to_front(list, named(c.move), found);
        EXPECT_EQ(found, c.found) << c.list << " move " << c.move;
        EXPECT_EQ(letters(list), c.result) << c.list << " move " << c.move;
    }
}

TEST(MoveOrdering, QuietListGetsKillersFirstThenTheTableMoveInFront) {
    Move_list list = list_of("a b c d e");
    Killer_table killers{};
    killers[0][3] = named('d');
    killers[1][3] = named('e');
    insert_killers(killers, list, 3, 0);
    EXPECT_EQ(letters(list), "d e a b c");
    U8 found = 0;
    move_to_front(list, named('c'), found);
    EXPECT_EQ(letters(list), "c d e a b");
}
