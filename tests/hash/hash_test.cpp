// The transposition table: sizing, entry layout, score probes by bound kind and window side, the
// depth test, the move probe, both replacement rules across ages, clearing, and the fatal paths.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "hash/hash.h"
#include "io/system.h"
#include "uci/command_loop.h"

using namespace vorun;

namespace {

// The high 32 bits of a key are the lock and its low bits the index. In the 1 MB table, with mask
// 0x7fff, this key goes to slot 0x1234 with lock 0x9e3779b9.
constexpr U64 key_a = 0x9e3779b9'00001234ull;
constexpr U64 key_b = 0x7f4a7c15'00001234ull; // same index as key_a in any table, another lock
// The moves need only differ from each other and stand in the list. No position is set up, so they
// are compared as plain words.
constexpr Move move_a = make_move_word(0, quiet_move, 12, 28, pawn);
constexpr Move move_b = make_move_word(5, capture_move, 3, 59, queen);

// The two sort values differ so that a test can tell whether a value travels with its move when
// the list is reordered. Index 0 is move_a and index 1 is move_b, which is what the index argument
// of store() selects.
Move_list two_moves() {
    Move_list list{};
    list.move[0] = move_a;
    list.move[1] = move_b;
    list.sort_value[0] = 7;
    list.sort_value[1] = 45;
    list.count = 2;
    return list;
}

// Masking works as an index because the number of entries is a power of two and hash_mask is one
// less. The reference points into the current table, so it must not be kept across a resize or a
// release.
const Hash_entry& entry_of(U64 key) { return hash.p_hash_moves[key & hash.hash_mask]; }

// Stores score s with the given kind at remaining depth `remaining`, through the search's store.
void store(U64 key, U8 index, int s, U8 kind, U8 remaining) {
    const Move_list list = two_moves();
    // The save takes a ply and a full depth, and what counts afterwards is their difference. With
    // ply 2 and depth 2 + remaining, an entry stored with remaining 5 satisfies a probe at ply 1
    // and depth 6.
    hash.save_best_hash_move(index, key, list, s, kind, 2, static_cast<U8>(2 + remaining));
}

// The table is one global object shared by all tests in the program, so each test here starts from
// an empty 1 MB table at age 0.
class HashTable : public ::testing::Test {
protected:
    void SetUp() override {
        hash.init_hash();
        hash.clear_hash();
        // Clearing leaves the age as it was, so it has to be set back separately. The replacement
        // rules compare ages, and a leftover one would change their outcome.
        hash.hash_age = 0;
    }
    // A test may end with a table of hundreds of megabytes or a changed age, and neither may reach
    // the next test.
    void TearDown() override {
        hash.init_hash(); // back to the 1 MB table
        hash.hash_age = 0;
    }
};

} // namespace

// The entry is two halves of twelve bytes, one for the move and one for the score, each with its
// own lock, depth and age. Bytes 10, 11 and 23 are padding, so reordering the fields could change
// the size and with it every entry count below.
TEST(HashEntry, FieldsInTheirOrderMakeTwentyFourBytes) {
    EXPECT_EQ(sizeof(Hash_entry), 24u);
    EXPECT_EQ(offsetof(Hash_entry, move_lock), 0u);
    EXPECT_EQ(offsetof(Hash_entry, best_move), 4u);
    EXPECT_EQ(offsetof(Hash_entry, move_depth), 8u);
    EXPECT_EQ(offsetof(Hash_entry, move_age), 9u);
    EXPECT_EQ(offsetof(Hash_entry, score_lock), 12u);
    EXPECT_EQ(offsetof(Hash_entry, score), 16u);
    EXPECT_EQ(offsetof(Hash_entry, score_flag), 20u);
    EXPECT_EQ(offsetof(Hash_entry, score_depth), 21u);
    EXPECT_EQ(offsetof(Hash_entry, score_age), 22u);
}

TEST_F(HashTable, SizeIsTheLargestPowerOfTwoOfEntriesThatFits) {
    // 1 MB is 1048576 bytes, which holds 43690 entries of 24 bytes. The largest power of two below
    // that is 32768, and the mask is one less.
    EXPECT_EQ(hash.hash_mask, 32767u);
    struct Case {
        U16 megabytes;
        U64 entries;
    };
    // 3 MB is exactly 131072 entries of 24 bytes, so an exact fit is not halved. The last row
    // shows the cap: by the power of two rule alone 65535 MB would give 2147483648 entries, yet it
    // gives the same table as 1024 MB.
    const Case cases[] = {
        {1, 32768}, {2, 65536}, {3, 131072}, {64, 2097152}, {1024, 33554432}, {1025, 33554432}, {65535, 33554432},
    };
    for (const Case& c : cases) {
        hash.resize_hash(c.megabytes);
        EXPECT_EQ(hash.hash_mask + 1, c.entries) << c.megabytes << " MB";
        EXPECT_EQ(entry_of(key_a).move_lock, 0u) << "a new table is empty";
        // The alignment is asked only of tables whose entries fill at least one large page;
        // smaller ones are free to start anywhere.
        if (c.entries * sizeof(Hash_entry) >= large_page_bytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(hash.p_hash_moves) % large_page_bytes, 0u)
                << c.megabytes << " MB: a table of large pages starts on their boundary";
        }
    }
    hash.init_hash();
    EXPECT_EQ(hash.hash_mask, 32767u) << "init_hash replaces a larger table by a 1 MB one";
}

TEST_F(HashTable, SetoptionKeepsTheLowSixteenBitsThenClamps) {
    // A nonzero age makes it visible if any of the commands resets it.
    hash.hash_age = 9;
    struct Case {
        const char* line;
        U64 entries;
    };
    // The rows run in order on one table, so a row that changes nothing expects the size left by
    // the row before. 70000 is 65536 + 4464, hence 4464 MB, which is then capped.
    const Case cases[] = {
        {"setoption name Hash value 64", 2097152},
        {"setoption name Hash value 70000", 33554432}, // 4464 MB
        {"setoption name Hash value 3", 131072},
        {"setoption name Hash value -1", 33554432}, // 65535 MB
        {"setoption name Hash value 0", 33554432},  // no change
        {"setoption name Threads value 4", 33554432},
    };
    for (const Case& c : cases) {
        run_command(c.line);
        EXPECT_EQ(hash.hash_mask + 1, c.entries) << c.line;
        EXPECT_EQ(hash.hash_age, 9) << c.line;
    }
    store(key_a, 0, 10, exact_score, 3);
    run_command("setoption name Hash value 2");
    // Score 10 lies below alpha 100 and the needed depth is 0, so a surviving entry would answer
    // here. NO_VALUE can therefore only mean that the entry is gone.
    EXPECT_EQ(hash.look_hash_score_white(key_a, 0, 0, 100, 200), NO_VALUE) << "a resized table is empty";
}

TEST_F(HashTable, ScoreProbeAnswersOnlyOnTheFailingSideOfTheWindow) {
    struct Case {
        bool white_node;
        U8 kind;
        int score, alpha, beta;
        bool hit;
    };
    // For white a cut-off score answers at or above beta, and the other two kinds answer strictly
    // below alpha. Black is the mirror image: a cut-off score answers at or below alpha, the
    // others strictly above beta. Rows one point apart pin each edge, as 150 against beta 150 and
    // 151.
    const Case cases[] = {
        {true, cut_off_score, 150, 100, 150, true},
        {true, cut_off_score, 150, 100, 151, false},
        {true, cut_off_score, 150, 200, 300, false}, // a lower bound says nothing below alpha
        {true, exact_score, 40, 41, 100, true},
        {true, exact_score, 40, 40, 100, false},
        {true, exact_score, 40, 0, 100, false}, // inside the window: never answered
        {true, unraised_score, 40, 41, 100, true},
        {true, unraised_score, 40, 40, 100, false},
        {true, unraised_score, 500, 100, 200, false},
        {false, cut_off_score, -20, -20, 50, true},
        {false, cut_off_score, -20, -21, 50, false},
        {false, cut_off_score, -20, -100, -50, false},
        {false, exact_score, 60, 0, 59, true},
        {false, exact_score, 60, 0, 60, false},
        {false, exact_score, 60, 0, 100, false},
        {false, unraised_score, 60, 0, 59, true},
        {false, unraised_score, 60, 0, 60, false},
        {false, unraised_score, -500, -100, 100, false},
    };
    for (const Case& c : cases) {
        hash.clear_hash();
        // Remaining depth 5 is just what the probes at ply 1 and depth 6 need, so the window alone
        // decides between hit and miss.
        store(key_a, 0, c.score, c.kind, 5);
        const int got = c.white_node ? hash.look_hash_score_white(key_a, 1, 6, c.alpha, c.beta)
                                     : hash.look_hash_score_black(key_a, 1, 6, c.alpha, c.beta);
        // The unary plus turns the byte into an int, so the message shows a number and not a
        // character.
        EXPECT_EQ(got, c.hit ? c.score : NO_VALUE) << (c.white_node ? "white" : "black") << " kind " << +c.kind
                                                   << " score " << c.score << " window " << c.alpha << " " << c.beta;
    }
}

TEST_F(HashTable, ScoreProbeNeedsTheRemainingDepth) {
    struct Case {
        U8 stored, ply, depth;
        bool hit;
    };
    // The needed depth is depth minus ply, so the first three rows need 5 and are stored with 4, 5
    // and 6. The last row needs 3 - 7 = -4, which a stored 0 satisfies; the subtraction must stay
    // signed, since as an unsigned byte it would be 252 and miss.
    const Case cases[] = {
        {4, 1, 6, false}, {5, 1, 6, true}, {6, 1, 6, true},
        {0, 4, 4, true},
        {0, 7, 3, true}, // beyond the horizon the needed depth is negative
    };
    for (const Case& c : cases) {
        hash.clear_hash();
        store(key_a, 0, 40, exact_score, c.stored);
        // Score 40 is just below alpha 41 for white and just above beta 39 for black, so both
        // windows accept it and only the depth can refuse.
        EXPECT_EQ(hash.look_hash_score_white(key_a, c.ply, c.depth, 41, 100), c.hit ? 40 : NO_VALUE)
            << "stored " << +c.stored << " ply " << +c.ply << " depth " << +c.depth;
        EXPECT_EQ(hash.look_hash_score_black(key_a, c.ply, c.depth, 0, 39), c.hit ? 40 : NO_VALUE)
            << "stored " << +c.stored << " ply " << +c.ply << " depth " << +c.depth;
    }
}

TEST_F(HashTable, EntryIsFoundByTheLowBitsAndRecognisedByTheHighHalf) {
    store(key_a, 1, 40, exact_score, 5);
    const Hash_entry& e = entry_of(key_a);
    EXPECT_EQ(&e, &hash.p_hash_moves[0x1234]);
    EXPECT_EQ(e.move_lock, 0x9e3779b9u);
    EXPECT_EQ(e.score_lock, 0x9e3779b9u);
    EXPECT_EQ(e.best_move, move_b);

    // key_b reaches the same slot but fails on the lock, while key_a + 1 reaches the next slot,
    // which is empty. The probe after them shows that neither miss disturbed the entry.
    EXPECT_EQ(hash.look_hash_score_white(key_b, 0, 0, 41, 100), NO_VALUE);
    EXPECT_EQ(hash.look_hash_score_white(key_a + 1, 0, 0, 41, 100), NO_VALUE);
    EXPECT_EQ(hash.look_hash_score_white(key_a, 0, 0, 41, 100), 40);

    // Bits of the key above the mask but below the lock do not select another entry.
    const U64 above_mask = key_a | (U64{1} << 20);
    EXPECT_EQ(hash.look_hash_score_white(above_mask, 0, 0, 41, 100), 40);
}

TEST_F(HashTable, MoveProbeBringsTheStoredMoveToTheFront) {
    store(key_a, 1, 0, exact_score, 0);
    hash.hash_age = 40; // the move probe makes no age or depth test

    Move_list list = two_moves();
    U8 found = 0;
    // The stored move is found at index 1 and changes places with the one at index 0, taking its
    // sort value 45 along.
    hash.look_hash_move(key_a, list, found);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(list.move[0], move_b);
    EXPECT_EQ(list.sort_value[0], 45);
    EXPECT_EQ(list.move[1], move_a);

    Move_list other = two_moves();
    // This list lacks the stored move_b, so nothing can be brought forward and the order stays.
    // The probe still sets found, to 1 here against 2 when the move was in the list.
    other.move[1] = make_move_word(0, quiet_move, 1, 18, knight);
    found = 0;
    hash.look_hash_move(key_a, other, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(other.move[0], move_a);

    Move_list foreign = two_moves();
    hash.look_hash_move(key_b, foreign, found);
    EXPECT_EQ(foreign.move[0], move_a) << "another position's move is not used";
}

TEST_F(HashTable, ReplacementRulesOfTheMoveHalfAndTheScoreHalf) {
    struct Case {
        U8 first_age, first_depth, second_age, second_depth;
        bool same_position;
        bool move_replaced, score_replaced;
    };
    // The rows fit two rules. The move half is replaced when the age differs or the new depth is
    // at least the old one. The score half is replaced on the same depth condition, or when the
    // new age exceeds the old by more than one: 1 to 3 replaces, 1 to 2 does not. Whether the
    // position is the same makes no difference.
    const Case cases[] = {
        {1, 6, 1, 3, true, false, false},
        {1, 6, 1, 6, true, true, true},
        {1, 3, 1, 6, true, true, true},
        {1, 6, 2, 3, true, true, false},
        {1, 6, 3, 3, true, true, true},
        {0, 6, 2, 3, true, true, true},
        {1, 6, 1, 3, false, false, false},
        {1, 6, 2, 3, false, true, false},
        {1, 6, 3, 3, false, true, true},
        // After the age wraps, old scores are not recognised as old; moves are.
        {251, 6, 1, 3, true, true, false},
        {250, 6, 1, 3, false, true, false},
    };
    for (const Case& c : cases) {
        hash.clear_hash();
        hash.hash_age = c.first_age;
        store(key_a, 0, 111, exact_score, c.first_depth);
        hash.hash_age = c.second_age;
        const U64 second_key = c.same_position ? key_a : key_b;
        // The second store differs from the first in move, score and kind, so each half can be
        // traced to one store even where depth and age are equal.
        store(second_key, 1, -222, cut_off_score, c.second_depth);

        // Both keys mask to the same slot, so this one entry shows the outcome for either
        // position.
        const Hash_entry& e = entry_of(key_a);
        const auto where = ::testing::Message() << "ages " << +c.first_age << "->" << +c.second_age << " depths "
                                                << +c.first_depth << "->" << +c.second_depth
                                                << (c.same_position ? " same" : " other") << " position";
        // The two halves are checked apart, because one store may replace the move and leave the
        // score, as in the row with ages 1 to 2 and depths 6 to 3.
        if (c.move_replaced) {
            EXPECT_EQ(e.move_lock, static_cast<U32>(second_key >> 32)) << where;
            EXPECT_EQ(e.best_move, move_b) << where;
            EXPECT_EQ(e.move_depth, c.second_depth) << where;
            EXPECT_EQ(e.move_age, c.second_age) << where;
        } else {
            EXPECT_EQ(e.move_lock, static_cast<U32>(key_a >> 32)) << where;
            EXPECT_EQ(e.best_move, move_a) << where;
            EXPECT_EQ(e.move_depth, c.first_depth) << where;
            EXPECT_EQ(e.move_age, c.first_age) << where;
        }
        if (c.score_replaced) {
            EXPECT_EQ(e.score_lock, static_cast<U32>(second_key >> 32)) << where;
            EXPECT_EQ(e.score, -222) << where;
            EXPECT_EQ(e.score_flag, cut_off_score) << where;
            EXPECT_EQ(e.score_depth, c.second_depth) << where;
            EXPECT_EQ(e.score_age, c.second_age) << where;
        } else {
            EXPECT_EQ(e.score_lock, static_cast<U32>(key_a >> 32)) << where;
            EXPECT_EQ(e.score, 111) << where;
            EXPECT_EQ(e.score_flag, exact_score) << where;
            EXPECT_EQ(e.score_depth, c.first_depth) << where;
            EXPECT_EQ(e.score_age, c.first_age) << where;
        }
    }
}

TEST_F(HashTable, ClearedEntriesMissAndTakeAnyStore) {
    hash.hash_age = 5;
    // In the 1 MB table the second key falls in slot 0 and the third in slot 32767, so a clearing
    // loop that missed either end would be caught.
    const U64 keys[] = {key_a, 0x00000001'00000000ull, 0xffffffff'00007fffull};
    for (const U64 k : keys) store(k, 1, 40, exact_score, 9);
    hash.clear_hash();
    EXPECT_EQ(hash.hash_age, 5);
    for (const U64 k : keys) {
        // Score 40 is below alpha 41 and depth 9 is more than enough, so the miss comes from the
        // cleared lock and not from the window or the depth.
        EXPECT_EQ(hash.look_hash_score_white(k, 0, 0, 41, 100), NO_VALUE);
        Move_list list = two_moves();
        U8 found = 0;
        hash.look_hash_move(k, list, found);
        EXPECT_EQ(list.move[0], move_a);
        EXPECT_EQ(entry_of(k).best_move, move_b) << "clearing touches only the locks";
        EXPECT_EQ(entry_of(k).score, 40) << "clearing touches only the locks";
    }

    // The deeper, same-age contents left behind do not hold off a new store.
    store(key_a, 0, 7, unraised_score, 1);
    EXPECT_EQ(entry_of(key_a).best_move, move_a);
    EXPECT_EQ(entry_of(key_a).score, 7);

    // Unlike clear_hash alone, the command also sets the age back, from 5 to 0. The score 7 stored
    // just before would answer the probe below if it had survived.
    run_command("ucinewgame");
    EXPECT_EQ(hash.hash_age, 0);
    EXPECT_EQ(hash.look_hash_score_white(key_a, 0, 0, 41, 100), NO_VALUE);
}

namespace {

// Runs `body` in a child process with its standard output going to a file; gives back the bytes.
template <typename Body>
std::string output_of_fatal(Body body, const std::string& name) {
    // The process id keeps the file apart from the other build's tests running at the same time.
    const std::string path =
        ::testing::TempDir() + "vorun_hash_" + std::to_string(getpid()) + "_" + name + ".out";
    std::remove(path.c_str());
    // A death test matches only the standard error of the child, and the empty pattern accepts
    // anything there. The message goes to standard output, so that is redirected to a file before
    // the body runs. A body that returns without exiting fails the test.
    EXPECT_EXIT(
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            body();
        },
        ::testing::ExitedWithCode(1), "")
        << name;
    // This stays empty if the file cannot be opened, and the comparison in the caller then fails.
    std::string output;
    {
        std::ifstream in(path, std::ios::binary);
        output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    return output;
}

} // namespace

TEST(HashFatal, EveryOperationWithoutATableWritesItsMessageAndExits) {
    // The bodies below run in child processes, so the table has to be released here in the parent,
    // once, for all of them.
    hash.free_hash();
    Move_list list = two_moves();
    U8 found = 0;
    EXPECT_EQ(output_of_fatal([&] { hash.look_hash_move(key_a, list, found); }, "look_move"),
              "Hash::look_hash_move  p_hash_moves == NULL \n");
    EXPECT_EQ(output_of_fatal([] { hash.look_hash_score_white(key_a, 0, 0, 0, 1); }, "look_white"),
              "Hash::look_hash_score_white  p_hash_moves == NULL \n");
    EXPECT_EQ(output_of_fatal([] { hash.look_hash_score_black(key_a, 0, 0, 0, 1); }, "look_black"),
              "Hash::look_hash_score_black  p_hash_moves == NULL \n");
    EXPECT_EQ(output_of_fatal([&] { hash.save_best_hash_move(0, key_a, list, 0, exact_score, 0, 1); }, "save_move"),
              "Hash::save_best_hash_move  p_hash_moves == NULL \n");
    EXPECT_EQ(output_of_fatal([] { hash.save_hash_score(1, 0, exact_score, 1, 0); }, "save_score"),
              "Hash::save_hash_score  p_hash_moves == NULL \n");
    // A search node's one test names the node's first probe: the move's on the principal
    // variation, else the score's.
    EXPECT_EQ(output_of_fatal([] { hash.node_entry<white>(key_a, 1); }, "node_pv"),
              "Hash::look_hash_move  p_hash_moves == NULL \n");
    EXPECT_EQ(output_of_fatal([] { hash.node_entry<white>(key_a, 0); }, "node_white"),
              "Hash::look_hash_score_white  p_hash_moves == NULL \n");
    EXPECT_EQ(output_of_fatal([] { hash.node_entry<black>(key_a, 0); }, "node_black"),
              "Hash::look_hash_score_black  p_hash_moves == NULL \n");
    // "освобождать нечего " in Windows-1251.
    EXPECT_EQ(output_of_fatal([] { hash.resize_hash(8); }, "resize"),
              "\xee\xf1\xe2\xee\xe1\xee\xe6\xe4\xe0\xf2\xfc \xed\xe5\xf7\xe5\xe3\xee \n");

    // Without a table the set-up and release operations are harmless.
    hash.clear_hash();
    hash.free_hash();
    // Unlike resize_hash, init_hash starts from no table at all. It also leaves the 1 MB table in
    // place for the tests that follow.
    hash.init_hash();
    EXPECT_EQ(hash.hash_mask, 32767u);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while clang answers through __has_feature. That call sits in
// an inner #if because a preprocessor without it could not parse the expression.
#define VORUN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORUN_ADDRESS_SANITIZER 1
#endif
#endif

TEST(HashFatal, FailedAllocationWritesItsMessageAndExits) {
#ifdef VORUN_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator does not return null on failure";
#else
    // A table must exist first, since resize_hash without one exits with its other message before
    // it tries to allocate.
    hash.init_hash();
    // "памяти нет " in Windows-1251; the address space is capped below the 1024 MB table.
    EXPECT_EQ(output_of_fatal(
                  [] {
                      long pages = 0;
                      std::ifstream("/proc/self/statm") >> pages;
                      // The first number in statm is the size of the address space in pages, so
                      // the cap is the present size plus 256 MB. The table asked for takes
                      // 33554432 entries of 24 bytes, which is 768 MB, and cannot fit, while small
                      // allocations still can.
                      const rlim_t cap = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (256u << 20);
                      const rlimit limit{cap, cap};
                      ::setrlimit(RLIMIT_AS, &limit);
                      hash.resize_hash(1024);
                  },
                  "no_memory"),
              "\xef\xe0\xec\xff\xf2\xe8 \xed\xe5\xf2 \n");
#endif
}
