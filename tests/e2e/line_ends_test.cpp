// Lines ended by carriage return + line feed, as many Windows hosts send them, through the real
// executable: the carriage return before the feed is not part of the line, anywhere else it is
// (the length limit, which still counts it, is tested with the other long lines).
#include <gtest/gtest.h>

#include <string>

#include "e2e/engine_process.h"
#include "e2e/report_fields.h"

using vorun_test::Engine_process;
using vorun_test::run_engine;
using vorun_test::without_nps;

namespace {

std::string with_crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// Move texts and FEN fields end at the carriage return, or the engine would answer for the wrong
// side (the last move text would not match).
TEST(LineEnds, SessionsReadAsWithALineFeedAlone) {
    const char* const sessions[] = {
        "uci\nposition startpos moves e2e4 e7e5\ngo depth 3\nisready\n",
        "uci\nposition fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 3\nquit\n",
        "uci\nsetoption name Hash value 16\nucinewgame\nposition startpos moves g1f3 g8f6\ngo depth 4\n",
        "position startpos moves e2e4\ngo depth 0\nfoo\nisready\n",
    };
    for (const char* session : sessions) {
        SCOPED_TRACE(session);
        const auto plain = run_engine(session);
        const auto crlf = run_engine(with_crlf(session));
        ASSERT_NE(plain.output.find("bestmove "), std::string::npos) << plain.output;
        EXPECT_EQ(without_nps(crlf.output), without_nps(plain.output));
        EXPECT_EQ(crlf.exit_status, plain.exit_status);
    }
}

TEST(LineEnds, StopAndQuitActDuringASearch) {
    Engine_process engine;
    engine.send("uci\r\nposition startpos moves e2e4\r\ngo infinite\r\n");
    ASSERT_TRUE(engine.wait_for(" depth 3\n", 30)) << engine.output();
    engine.send("stop\r\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", 10)) << "stop + CR LF did not end the search";
    engine.send("isready\r\n");
    ASSERT_TRUE(engine.wait_for("readyok \n\n", 10)) << engine.output();
    engine.send("go infinite\r\n");
    ASSERT_TRUE(engine.wait_for("readyok \n\ninfo currmove", 30)) << engine.output();
    engine.send("quit\r\n");
    EXPECT_EQ(engine.wait_exit(10), 1) << "-1000: quit + CR LF did not end the process";
    const std::string message = "Vorun: quit command. I am terminated.\n";
    const std::string& out = engine.output();
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
    EXPECT_EQ(out.find("bestmove"), out.rfind("bestmove")) << "the second search answered";
}

} // namespace
