// Slider attack sets by lookup: the occupancy of a rook's or bishop's lines, multiplied by a
// number found for its square, selects an entry of one table that holds every attack set. The
// 32-bit build multiplies the two 32-bit words of the occupancy apart and folds them, so that
// it needs no 64-bit multiply; the two builds share the table's layout.
#pragma once

#include <array>
#include <bit>
#include <type_traits>

#include "board/bitboard.h"
#include "board/tables.h"

namespace vorun {

namespace slider_detail {

struct Word_multipliers {
    U32 low, high;
};

// Found by a random search for sparse numbers that send every occupancy of a square's lines to a
// slot of its own attack set; the tests walk every occupancy of every square against the rule.
// clang-format off
constexpr U64 rook_multipliers[64] = {
    0x4080024008218010ull, 0x0040014010002006ull, 0x0080200050025880ull, 0x00800c0800821000ull,
    0x02002200088c1020ull, 0x0100080204000100ull, 0xc2000400880a0009ull, 0x0080010000204480ull,
    0x0010800140002281ull, 0x1182401000200140ull, 0x282a0041809200a2ull, 0x8002004012002028ull,
    0x1202000820706600ull, 0x8026000802000410ull, 0x1005800200010080ull, 0x0010800241800100ull,
    0x81800040012000c0ull, 0x0000610040028100ull, 0x88008080100a2000ull, 0x0243050020081000ull,
    0x0001010010440802ull, 0x4002008014004280ull, 0x0010240069081210ull, 0x130012002282c104ull,
    0x0000400080042086ull, 0x02032000c0005004ull, 0x0000100080802000ull, 0x101100210010000cull,
    0x000a001200046008ull, 0x241a000200041008ull, 0xb310100c00180502ull, 0x84a1841200208141ull,
    0x0080614000800098ull, 0x8000824008802000ull, 0x0b00c10031002008ull, 0x0106800800801000ull,
    0x0801000c11000800ull, 0x0200810200800400ull, 0x101050012c00a628ull, 0x0029008102000064ull,
    0x2241e04000808000ull, 0x00100144600a4002ull, 0x002a003140860020ull, 0x0410002009010010ull,
    0x0100080101050010ull, 0x002400020080802cull, 0x0020450810040002ull, 0x00000040a4020001ull,
    0x0000462080110100ull, 0x00029021c0010100ull, 0x0400900020028180ull, 0x0802080010068080ull,
    0x2000800400080080ull, 0x09000c0080020080ull, 0x0000082110020400ull, 0x05010018520a8300ull,
    0x1124228001025041ull, 0x0004108024400101ull, 0x8102201082084202ull, 0x8008089001002025ull,
    0x0002002008100482ull, 0x3401000802940001ull, 0x0c0600381410890aull, 0xd080204100802402ull,
};
constexpr U64 bishop_multipliers[64] = {
    0x00081000c8110220ull, 0x0008500302082400ull, 0x1084080081088010ull, 0x2024242081000000ull,
    0x001404a204000421ull, 0x0802080208000183ull, 0x0000430460204200ull, 0x8408e02802101000ull,
    0x0000410803210204ull, 0x0800100c02940040ull, 0x0000042808810234ull, 0x1510380841000000ull,
    0x0000020210000080ull, 0x01002a011008c010ull, 0x0001020104202412ull, 0x0808204528011000ull,
    0x00081c4010050200ull, 0x8010801885190c00ull, 0x0008020400640010ull, 0x8008008a20805000ull,
    0x0020804402a00600ull, 0x6426022108020201ull, 0x3040441486101010ull, 0x4002840504210500ull,
    0x4204202040480302ull, 0x0810040008180282ull, 0x1241880010084010ull, 0x00100c0028401020ull,
    0x1209010000904000ull, 0x00280a0000628428ull, 0x001a0c210a010109ull, 0x0102408021dc0400ull,
    0x0002200c20a00800ull, 0x2004090839201210ull, 0x0100403000e20400ull, 0x0042010040140040ull,
    0x4000520020020080ull, 0x0080b512003f0088ull, 0x002888008018c200ull, 0x00020c00241100a0ull,
    0x00009008602008a2ull, 0x580100c80c202081ull, 0x8000140201000800ull, 0x0a30e04601804800ull,
    0x0000040494008600ull, 0x10819010048004c0ull, 0x2044444812001a40ull, 0x81a4008881000201ull,
    0x0401081114200020ull, 0x0002004218440001ull, 0x0000820084048201ull, 0x21100020840c08e5ull,
    0x4040001020a602c0ull, 0x0804404608124000ull, 0x0041880800818084ull, 0x4018012c0c014010ull,
    0x04a6008c14010400ull, 0x6042060211211800ull, 0x80801e0500809000ull, 0x0a00a00418840450ull,
    0x1100010920242c00ull, 0x0000002004c42822ull, 0x0007280828428404ull, 0x06c050020282208cull,
};
constexpr Word_multipliers rook_word_multipliers[64] = {
    {0xa0080a20u, 0x00500400u}, {0x20802040u, 0x20201080u}, {0x03001025u, 0x20074008u}, {0x00808008u, 0x04003810u},
    {0x22400542u, 0x00080401u}, {0x02000102u, 0x00ca9410u}, {0x160000a2u, 0x080b1834u}, {0x11000121u, 0xc00089c2u},
    {0x00004020u, 0x00628348u}, {0x00008020u, 0x90816003u}, {0x18402004u, 0x0e1000a0u}, {0x04501001u, 0x01180224u},
    {0x00501009u, 0x00840010u}, {0x0002005eu, 0x08100209u}, {0x00020402u, 0x010a0480u}, {0x81408101u, 0x80402480u},
    {0x02004040u, 0x30cc0020u}, {0x01002020u, 0x14488040u}, {0x00100408u, 0x81220421u}, {0x00201808u, 0x04831002u},
    {0x14082404u, 0x01114084u}, {0x01004404u, 0x1010a200u}, {0xb1004101u, 0x61040200u}, {0x80000401u, 0x14010802u},
    {0x00012082u, 0x14463204u}, {0x40082442u, 0x02008102u}, {0x08452001u, 0x00402810u}, {0x01001001u, 0x01000821u},
    {0x02010011u, 0x00080004u}, {0x1000100au, 0x02080205u}, {0x08022c01u, 0x01010200u}, {0x494420c1u, 0x10408300u},
    {0x10010040u, 0x01008000u}, {0x00100048u, 0x00402000u}, {0x02411002u, 0x12080414u}, {0x00100008u, 0x80801080u},
    {0x00020848u, 0x20404400u}, {0x40808004u, 0x00800211u}, {0x30044122u, 0x00404080u}, {0x00410045u, 0x40400080u},
    {0x2400a043u, 0x00404028u}, {0x01100102u, 0x40820808u}, {0x10001029u, 0x3000404au}, {0x2535000au, 0x02501001u},
    {0x18012058u, 0x40040400u}, {0x4000510au, 0x00220005u}, {0x0000c80au, 0x49100828u}, {0x82400041u, 0x10208080u},
    {0x04908201u, 0x00204200u}, {0x00404014u, 0x30200420u}, {0x00008022u, 0x08104a00u}, {0x40210032u, 0x01182100u},
    {0x00001458u, 0x44020040u}, {0xb0008082u, 0x18440080u}, {0x00000601u, 0x00440100u}, {0xa11014a1u, 0x40400040u},
    {0x00010080u, 0x04142841u}, {0x440880c2u, 0x0410a502u}, {0x44010064u, 0x60089031u}, {0x48084450u, 0x00200901u},
    {0x00001006u, 0x08082402u}, {0x00010004u, 0x00381201u}, {0x00000402u, 0x25000091u}, {0x80100041u, 0x20068c33u},
};
constexpr Word_multipliers bishop_word_multipliers[64] = {
    {0x0c8a2353u, 0x04040840u}, {0x8020020cu, 0x80448820u}, {0x12180204u, 0x14202020u}, {0xa0840506u, 0x02000020u},
    {0x4104050cu, 0x00202000u}, {0x00021210u, 0x14000180u}, {0x02140082u, 0x1092000au}, {0x2400208cu, 0x10011082u},
    {0x80180420u, 0x98910124u}, {0x10242684u, 0x16808200u}, {0x23281808u, 0x08e08100u}, {0x0400a112u, 0x016c2002u},
    {0x00004407u, 0x34080828u}, {0x8a501a02u, 0x50040940u}, {0x01000084u, 0xa1084095u}, {0x09020209u, 0x80890400u},
    {0x06082428u, 0x320400c8u}, {0x00140002u, 0x02082518u}, {0x81010008u, 0x1a0c0810u}, {0x00042202u, 0x02420912u},
    {0x00502005u, 0x11480000u}, {0x20081209u, 0x00421000u}, {0xa0084051u, 0x04100404u}, {0x00010a26u, 0x248e4100u},
    {0x08100802u, 0x040a3000u}, {0x20280800u, 0x12108100u}, {0x08008840u, 0xb0804204u}, {0x88058820u, 0x10404008u},
    {0x01302020u, 0x41100800u}, {0x02010100u, 0x924080a4u}, {0x84024088u, 0x14040104u}, {0x40230106u, 0x02004700u},
    {0x00410440u, 0x40214808u}, {0x40340938u, 0x4e141080u}, {0xc0182428u, 0x00100088u}, {0x00080428u, 0x020400d0u},
    {0x00200404u, 0x81104311u}, {0x02210102u, 0x02a44040u}, {0x31280204u, 0x08009084u}, {0x000414a2u, 0x80088048u},
    {0x1400a208u, 0x40282800u}, {0x400890a8u, 0x7a012010u}, {0x00008c04u, 0x22000c00u}, {0x48802014u, 0x00c20408u},
    {0x20040122u, 0x19025890u}, {0x03021002u, 0x00220304u}, {0x00441504u, 0x11040401u}, {0x10050c0cu, 0x00201040u},
    {0x00008201u, 0x11450008u}, {0x000300c2u, 0x81200800u}, {0x12291084u, 0x04880032u}, {0x08010221u, 0x0488108au},
    {0x00820008u, 0xa1044000u}, {0x00042821u, 0x02109408u}, {0x6108120cu, 0x0c040000u}, {0x04041012u, 0x20490008u},
    {0x00904308u, 0x40a80410u}, {0x08050032u, 0x28920882u}, {0x48220803u, 0x64010410u}, {0x02040040u, 0x0120a800u},
    {0x61021128u, 0xc1350100u}, {0x00020210u, 0x20110900u}, {0x80638820u, 0x0c888208u}, {0x00400139u, 0x00812640u},
};
// clang-format on

// A ray without its last square: what stands on the board's edge changes no attack set.
constexpr U64 inner_ray(const std::array<U64, 64>& ray, Scan scan, unsigned s) {
    const U64 r = ray[s];
    if (!r) return 0;
    const U64 last = scan == Scan::forward ? U64{1} << (63 - std::countl_zero(r)) : r & (0 - r);
    return r & ~last;
}

constexpr U64 rook_lines(unsigned s) {
    return inner_ray(ray_north, Scan::forward, s) | inner_ray(ray_west, Scan::reverse, s) |
           inner_ray(ray_south, Scan::reverse, s) | inner_ray(ray_east, Scan::forward, s);
}

constexpr U64 bishop_lines(unsigned s) {
    return inner_ray(ray_north_east, Scan::forward, s) | inner_ray(ray_north_west, Scan::forward, s) |
           inner_ray(ray_south_west, Scan::reverse, s) | inner_ray(ray_south_east, Scan::reverse, s);
}

// The rook's slots of all squares, then the bishop's: each square has one slot per occupancy
// of its lines.
constexpr unsigned rook_first_slot(unsigned s) {
    unsigned first = 0;
    for (unsigned q = 0; q < s; ++q) first += 1u << std::popcount(rook_lines(q));
    return first;
}
constexpr unsigned rook_slots = rook_first_slot(64);
constexpr unsigned bishop_first_slot(unsigned s) {
    unsigned first = rook_slots;
    for (unsigned q = 0; q < s; ++q) first += 1u << std::popcount(bishop_lines(q));
    return first;
}
constexpr unsigned table_size = bishop_first_slot(64);
static_assert(rook_slots == 102400 && table_size == rook_slots + 5248);

} // namespace slider_detail

// Every attack set, in the slots the rules below select; filled when the program starts.
struct Slider_table {
    U64 sets[slider_detail::table_size];
    Slider_table();
};
extern const Slider_table slider_table;

namespace slider_detail {

// The numbers that select a slot: one multiplier, or one per word in the 32-bit build.
using Slot_multiplier = std::conditional_t<wide_registers, U64, Word_multipliers>;

// The slot of a square's line occupancy `seen` under its multiplier and shift.
constexpr unsigned select_slot(U64 seen, U64 multiplier, unsigned shift) {
    return static_cast<unsigned>((seen * multiplier) >> shift);
}
constexpr unsigned select_slot(U64 seen, Word_multipliers m, unsigned shift) {
    return (static_cast<U32>(seen) * m.low ^ static_cast<U32>(seen >> 32) * m.high) >> shift;
}

// How one square's line occupancy selects its slot. Each rule fills 32 bytes, so that a rule
// is found by one shift of the square.
struct alignas(32) Slot_rule {
    U64 lines;                  // squares whose occupancy decides the attack set
    Slot_multiplier multiplier; // of this build
    const U64* first;           // the square's first slot
    unsigned shift;             // 64 (or 32) - number of squares of lines
};
static_assert(sizeof(Slot_rule) == 32);

template <class M = Slot_multiplier>
constexpr M multiplier_of(bool rook, unsigned s) {
    if constexpr (std::is_same_v<M, U64>) return rook ? rook_multipliers[s] : bishop_multipliers[s];
    else return rook ? rook_word_multipliers[s] : bishop_word_multipliers[s];
}

constexpr std::array<Slot_rule, 64> slot_rules(bool rook) {
    std::array<Slot_rule, 64> t{};
    for (unsigned s = 0; s < 64; ++s) {
        const U64 lines = rook ? rook_lines(s) : bishop_lines(s);
        const unsigned bits = static_cast<unsigned>(std::popcount(lines));
        t[s] = {lines, multiplier_of(rook, s), slider_table.sets + (rook ? rook_first_slot(s) : bishop_first_slot(s)),
                (wide_registers ? 64 : 32) - bits};
    }
    return t;
}

inline constexpr std::array<Slot_rule, 64> rook_rules = slot_rules(true);
inline constexpr std::array<Slot_rule, 64> bishop_rules = slot_rules(false);

constexpr unsigned slot_offset(const Slot_rule& r, U64 occupied) {
    return select_slot(occupied & r.lines, r.multiplier, r.shift);
}

} // namespace slider_detail

// Squares a rook (or a bishop) on s attacks: each of its rays up to and including the nearest
// occupied square.
inline U64 rook_attacks(unsigned s, U64 occupied) {
    const slider_detail::Slot_rule& r = slider_detail::rook_rules[s];
    return r.first[slider_detail::slot_offset(r, occupied)];
}
inline U64 bishop_attacks(unsigned s, U64 occupied) {
    const slider_detail::Slot_rule& r = slider_detail::bishop_rules[s];
    return r.first[slider_detail::slot_offset(r, occupied)];
}

} // namespace vorun
