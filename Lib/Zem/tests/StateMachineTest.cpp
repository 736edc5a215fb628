#include "Zem/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zem {
namespace {

// A small tokenizer: words of letters and digits, quoted strings, and separators.
// States: 0 between tokens (final), 1 in a word, 2 in a quoted string.
class TTokenizer : public TStateMachine {
public:
    std::vector<std::string> tokens;

protected:
    void BuildStates() override {
        SetStateCapacity(3);
        AddState(0, true);
        AddState(1, false);
        AddState(2, false);
        const auto mark = static_cast<TStateAction>(&TTokenizer::MarkTokenStart);
        const auto emit = static_cast<TStateAction>(&TTokenizer::Emit);
        const auto emitQuoted = static_cast<TStateAction>(&TTokenizer::EmitQuoted);
        AddRangeTransition(0, 'a', 'z', 1, mark, 1);
        AddRangeTransition(0, '0', '9', 1, mark, 1);
        AddTransition(0, '"', 2, mark, 1);
        AddSetTransitions(0, " ,;", 0, nullptr, 1);
        AddRangeTransition(1, 'a', 'z', 1, nullptr, 1);
        AddRangeTransition(1, '0', '9', 1, nullptr, 1);
        SetDefaultTransition(1, 0, emit, 0);  // the separator is read again in state 0
        SetEndTransition(1, kStopState, emit, 0);
        AddTransition(2, '"', 0, emitQuoted, 1);
        SetDefaultTransition(2, 2, nullptr, 1);
    }
    void Reset() override { tokens.clear(); }

private:
    void Emit(const char* text, const char* last, const char* cur, bool, std::int32_t,
              std::int32_t&, std::int32_t&) {
        tokens.push_back(GetToken(text, last, cur));
    }
    void EmitQuoted(const char* text, const char* last, const char* cur, bool, std::int32_t,
                    std::int32_t&, std::int32_t&) {
        tokens.push_back(GetToken(text, last, cur + 1));  // with the closing quote
    }
};

TEST(StateMachineTest, TokenizesWordsAndQuotedStrings) {
    TTokenizer machine;
    EXPECT_EQ(machine.Run("abc, 12 \"x y\" end"), kStateMachineDone);
    EXPECT_EQ(machine.tokens, (std::vector<std::string>{"abc", "12", "\"x y\"", "end"}));
    EXPECT_EQ(machine.Run("ab"), kStateMachineDone);
    EXPECT_EQ(machine.tokens, (std::vector<std::string>{"ab"}));  // covers the whole text
}

TEST(StateMachineTest, FailureStatuses) {
    TTokenizer machine;
    // '#' ends the word, and is read again in state 0, which has no transition for it.
    EXPECT_EQ(machine.Run("ab#"), kStateMachineNoTransition);
    EXPECT_EQ(machine.tokens, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(machine.Run("\"open"), kStateMachineNotFinal);  // input ends inside a string
    EXPECT_EQ(machine.RunFrom(7, "x"), kStateMachineUnknownState);
    EXPECT_EQ(machine.RunFrom(kErrorState, "x"), kStateMachineErrorState);
    EXPECT_LT(kStateMachineNoTransition, 0);
}

TEST(StateMachineTest, EmptyTextAndStopState) {
    TTokenizer machine;
    EXPECT_EQ(machine.Run(""), kStateMachineDone);         // state 0 is final
    EXPECT_EQ(machine.RunFrom(1, ""), kStateMachineDone);  // through the end transition
    EXPECT_EQ(machine.RunFrom(2, ""), kStateMachineNotFinal);
    EXPECT_EQ(machine.RunFrom(kStopState, ""), kStateMachineDone);
    EXPECT_EQ(machine.RunFrom(kStopState, "abc"), kStateMachineStopped);
}

// One state that reads every byte, and can step back or stop on request.
class TByteMachine : public TStateMachine {
public:
    std::vector<int> seen;
    std::int32_t backStep = 0;
    std::atomic<bool>* stopAfterFirst = nullptr;

protected:
    void BuildStates() override {
        AddState(0, true);
        SetDefaultTransition(0, 0, static_cast<TStateAction>(&TByteMachine::See), 1);
    }

private:
    void See(const char*, const char*, const char* cur, bool, std::int32_t, std::int32_t& step,
             std::int32_t&) {
        seen.push_back(static_cast<unsigned char>(*cur));
        if (backStep != 0) {
            step = backStep;
        }
        if (stopAfterFirst != nullptr) {
            stopAfterFirst->store(true);
        }
    }
};

TEST(StateMachineTest, HighBytesStepsBackAndStopFlag) {
    TByteMachine machine;
    const std::string text = "\xE9\x80";
    EXPECT_EQ(machine.Run(text), kStateMachineDone);
    EXPECT_EQ(machine.seen, (std::vector<int>{0xE9, 0x80}));

    TByteMachine back;
    back.backStep = -1;
    EXPECT_EQ(back.Run("a"), kStateMachineBeforeText);

    TByteMachine stoppable;
    std::atomic<bool> stop{false};
    stoppable.stopAfterFirst = &stop;
    EXPECT_EQ(stoppable.RunBufferStoppable("abc", 3, &stop), kStateMachineStopped);
    EXPECT_EQ(stoppable.seen.size(), 1u);
    stop = false;
    EXPECT_EQ(stoppable.RunBufferStoppable("a", 1, &stop), kStateMachineDone);
}

class TBadDeclaration : public TStateMachine {
protected:
    void BuildStates() override {
        AddState(0, true);
        AddTransition(3, 'a', 0, nullptr, 1);
    }
};

TEST(StateMachineTest, TransitionOfAMissingStateIsRefused) {
    TBadDeclaration machine;
    EXPECT_THROW(machine.Run("a"), EStateMachineError);
}

}  // namespace
}  // namespace Zem
