// TStateMachine: the table-driven scanner of 8-bit text on which the hand-written parsers
// stand. A subclass declares its states and transitions in BuildStates; Execute runs the
// machine, and actions (methods of the subclass) fire on transitions and collect tokens.
// Not thread-safe: a machine runs on one thread at a time; the stop flag may be set from
// another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zem/TypedList.h"
#include "Zem/ZemException.h"
#include "Zem/ZemRangeList.h"

namespace Zem {

class TStateMachine;

// Status codes of Execute; negative values are failures.
constexpr std::int32_t kStateMachineDone = 0x00040000;
constexpr std::int32_t kStateMachineStopped = 0x00040001;
constexpr std::int32_t kStateMachineNoTransition = static_cast<std::int32_t>(0x80040010u);
constexpr std::int32_t kStateMachineUnknownState = static_cast<std::int32_t>(0x80040011u);
constexpr std::int32_t kStateMachineBeforeText = static_cast<std::int32_t>(0x80040012u);
constexpr std::int32_t kStateMachineNotFinal = static_cast<std::int32_t>(0x80040013u);
constexpr std::int32_t kStateMachineErrorState = static_cast<std::int32_t>(0x80040014u);

constexpr std::int32_t kErrorState = -1;
constexpr std::int32_t kStopState = -2;

// An action: Text is the first character, Last the last one, Cur the current one (past Last
// at the end of input); Step and NextState arrive with the transition's values and may be
// changed. Subclass methods are given with static_cast<TStateAction>(&TSubclass::Method).
using TStateAction = void (TStateMachine::*)(const char* text, const char* last, const char* cur,
                                             bool atEnd, std::int32_t state, std::int32_t& step,
                                             std::int32_t& nextState);

struct TStateTransition {
    TStateAction action;
    std::int32_t step;
    std::int32_t nextState;
};

class EStateMachineError : public ZemExceptionT<EStateMachineError, EZemException> {
public:
    static constexpr char kClassName[] = "EStateMachineError";
    using ExceptionT::ExceptionT;
};

// One state: its number, final flag and transitions (it owns their records).
class TStateInfo : public vcl::TObject {
public:
    TStateInfo(std::int32_t number, bool final);

    std::int32_t Number() const { return m_number; }
    bool Final() const { return m_final; }
    void AddRange(unsigned char low, unsigned char high, const TStateTransition& transition);
    void SetDefault(const TStateTransition& transition);
    void SetEnd(const TStateTransition& transition);
    // The transition of a character: its range's first record, else the default; or null.
    const TStateTransition* ForChar(unsigned char c);
    const TStateTransition* End() const { return m_hasEnd ? &m_end : nullptr; }

private:
    class TRecord : public vcl::TObject {
    public:
        explicit TRecord(const TStateTransition& t) : transition(t) {}
        TStateTransition transition;
    };

    std::int32_t m_number;
    bool m_final;
    TZemRangeList m_transitions{1, nullptr};
    vcl::TObjectList m_records{true};
    TStateTransition m_default{};
    TStateTransition m_end{};
    bool m_hasDefault = false;
    bool m_hasEnd = false;
};

// The states, owned, sorted by number, duplicates refused.
class TStateInfoList : public TZemObjectList<> {
public:
    TStateInfoList();
    std::int32_t CompareItems(vcl::TObject* const& a, vcl::TObject* const& b) override;
    // Binary search by number; null when absent.
    TStateInfo* Lookup(std::int32_t number);
};

class TStateMachine : public vcl::TObject {
public:
    TStateMachine();
    ~TStateMachine() override;

    // Runs over length bytes at text from startState; stopFlag may be null.
    virtual std::int32_t Execute(std::int32_t startState, const char* text, std::int32_t length,
                                 const std::atomic<bool>* stopFlag);
    std::int32_t RunFrom(std::int32_t startState, const std::string& s);
    std::int32_t Run(const std::string& s);
    std::int32_t RunBuffer(const char* text, std::int32_t length);
    std::int32_t RunBufferStoppable(const char* text, std::int32_t length,
                                    const std::atomic<bool>* stopFlag);
    bool StopRequested() const;

    // An action: remembers Cur as the token start.
    void MarkTokenStart(const char* text, const char* last, const char* cur, bool atEnd,
                        std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void GetTokenBounds(const char* text, const char* last, const char* cur, const char*& start,
                        std::int32_t& length) const;
    void ReadToken(const char* text, const char* last, const char* cur, std::string& s) const;
    std::string GetToken(const char* text, const char* last, const char* cur) const;
    const char* TokenStart() const { return m_tokenStart; }

protected:
    // Declares the states and transitions; called once, before the first run.
    virtual void BuildStates() = 0;
    virtual std::int32_t GetInitialState() { return 0; }
    // Called at the start of every run.
    virtual void Reset() {}

    void SetStateCapacity(std::int32_t count);
    // A number already present raises the state list's duplicate error.
    void AddState(std::int32_t number, bool final);
    void AddTransition(std::int32_t state, unsigned char ch, std::int32_t nextState,
                       TStateAction action, std::int32_t step);
    void AddRangeTransition(std::int32_t state, unsigned char lowCh, unsigned char highCh,
                            std::int32_t nextState, TStateAction action, std::int32_t step);
    void AddSetTransitions(std::int32_t state, const std::string& chars, std::int32_t nextState,
                           TStateAction action, std::int32_t step);
    void SetDefaultTransition(std::int32_t state, std::int32_t nextState, TStateAction action,
                              std::int32_t step);
    void SetEndTransition(std::int32_t state, std::int32_t nextState, TStateAction action,
                          std::int32_t step);

    const char* m_tokenStart = nullptr;

private:
    void EnsureBuilt();
    // Raises EStateMachineError for a state that was never added.
    TStateInfo& StateFor(std::int32_t number);

    std::unique_ptr<TStateInfoList> m_states;
    const std::atomic<bool>* m_stopFlag = nullptr;
    bool m_built = false;
};

}  // namespace Zem
