#include "Zem/StateMachine.h"

#include <cstdint>

namespace Zem {

TStateInfo::TStateInfo(std::int32_t number, bool final) : m_number(number), m_final(final) {}

void TStateInfo::AddRange(unsigned char low, unsigned char high,
                          const TStateTransition& transition) {
    auto* record = new TRecord(transition);
    m_records.Add(record);
    m_transitions.AddObject(low, high, record);
}

void TStateInfo::SetDefault(const TStateTransition& transition) {
    m_default = transition;
    m_hasDefault = true;
}

void TStateInfo::SetEnd(const TStateTransition& transition) {
    m_end = transition;
    m_hasEnd = true;
}

const TStateTransition* TStateInfo::ForChar(unsigned char c) {
    vcl::TObjectList* records = m_transitions.GetObjects(c);
    if (records != nullptr && records->Count() > 0) {
        return &static_cast<TRecord*>(records->GetItem(0))->transition;
    }
    return m_hasDefault ? &m_default : nullptr;
}

TStateInfoList::TStateInfoList() : TZemObjectList<>(true, false) {
    SetSorted(true);
    SetDuplicates(TDuplicates::dupError);
}

std::int32_t TStateInfoList::CompareItems(vcl::TObject* const& a, vcl::TObject* const& b) {
    return CompareValues(static_cast<TStateInfo*>(a)->Number(),
                         static_cast<TStateInfo*>(b)->Number());
}

TStateInfo* TStateInfoList::Lookup(std::int32_t number) {
    std::int32_t index = BinarySearch(
        number, 0, Count() - 1,
        [this](std::int32_t i, std::int32_t key) {
            return CompareValues(static_cast<TStateInfo*>(*GetItemPointer(i))->Number(), key);
        },
        false, false);
    if (index < 0) {
        return nullptr;
    }
    return static_cast<TStateInfo*>(*GetItemPointer(index));
}

TStateMachine::TStateMachine() : m_states(std::make_unique<TStateInfoList>()) {}

TStateMachine::~TStateMachine() = default;

void TStateMachine::EnsureBuilt() {
    if (!m_built) {
        m_built = true;
        BuildStates();
    }
}

TStateInfo& TStateMachine::StateFor(std::int32_t number) {
    TStateInfo* info = m_states->Lookup(number);
    if (info == nullptr) {
        throw EStateMachineError(vcl::FormatText("State %d does not exist", number));
    }
    return *info;
}

void TStateMachine::SetStateCapacity(std::int32_t count) {
    m_states->Grow(count);
}

void TStateMachine::AddState(std::int32_t number, bool final) {
    auto info = std::make_unique<TStateInfo>(number, final);
    vcl::TObject* object = info.get();
    m_states->Add(object);
    info.release();
}

void TStateMachine::AddTransition(std::int32_t state, unsigned char ch, std::int32_t nextState,
                                  TStateAction action, std::int32_t step) {
    AddRangeTransition(state, ch, ch, nextState, action, step);
}

void TStateMachine::AddRangeTransition(std::int32_t state, unsigned char lowCh,
                                       unsigned char highCh, std::int32_t nextState,
                                       TStateAction action, std::int32_t step) {
    StateFor(state).AddRange(lowCh, highCh, TStateTransition{action, step, nextState});
}

void TStateMachine::AddSetTransitions(std::int32_t state, const std::string& chars,
                                      std::int32_t nextState, TStateAction action,
                                      std::int32_t step) {
    for (char c : chars) {
        AddTransition(state, static_cast<unsigned char>(c), nextState, action, step);
    }
}

void TStateMachine::SetDefaultTransition(std::int32_t state, std::int32_t nextState,
                                         TStateAction action, std::int32_t step) {
    StateFor(state).SetDefault(TStateTransition{action, step, nextState});
}

void TStateMachine::SetEndTransition(std::int32_t state, std::int32_t nextState,
                                     TStateAction action, std::int32_t step) {
    StateFor(state).SetEnd(TStateTransition{action, step, nextState});
}

bool TStateMachine::StopRequested() const {
    return m_stopFlag != nullptr && m_stopFlag->load();
}

std::int32_t TStateMachine::Execute(std::int32_t startState, const char* text, std::int32_t length,
                                    const std::atomic<bool>* stopFlag) {
    EnsureBuilt();
    const std::int32_t status = kStateMachineDone;
    // Positions are indexes into the text: 0 ... length - 1, length past the end.
    std::int64_t cur = 0;
    const std::int64_t last = static_cast<std::int64_t>(length) - 1;
    // The address of the last character (one before text for an empty text), for actions.
    const char* lastPointer =
        reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(text) + last);
    std::int32_t state = startState;
    std::int32_t previousState = -1;
    TStateInfo* info = nullptr;
    m_tokenStart = nullptr;
    Reset();
    m_stopFlag = stopFlag;
    for (;;) {
        if (state == kStopState || StopRequested()) {
            return cur > last ? status : kStateMachineStopped;
        }
        if (state == kErrorState) {
            return kStateMachineErrorState;
        }
        if (info == nullptr || state != previousState) {
            info = m_states->Lookup(state);
            if (info == nullptr) {
                return kStateMachineUnknownState;
            }
        }
        const bool atEnd = cur > last;
        const TStateTransition* transition;
        if (atEnd) {
            transition = info->End();
            if (transition == nullptr) {
                return info->Final() ? status : kStateMachineNotFinal;
            }
        } else {
            transition = info->ForChar(static_cast<unsigned char>(text[cur]));
            if (transition == nullptr) {
                return kStateMachineNoTransition;
            }
        }
        TStateAction action = transition->action;
        std::int32_t step = transition->step;
        std::int32_t nextState = transition->nextState;
        if (action != nullptr) {
            const char* curPointer = text + (atEnd ? length : cur);
            (this->*action)(text, lastPointer, curPointer, atEnd, state, step, nextState);
        }
        if (atEnd && step > 0) {
            step = 0;  // the position stays just past the end
        }
        cur += step;
        if (cur < 0) {
            return kStateMachineBeforeText;
        }
        if (cur > length) {
            cur = length;
        }
        previousState = state;
        state = nextState;
    }
}

std::int32_t TStateMachine::RunFrom(std::int32_t startState, const std::string& s) {
    return Execute(startState, s.data(), static_cast<std::int32_t>(s.size()), nullptr);
}

std::int32_t TStateMachine::Run(const std::string& s) {
    EnsureBuilt();
    return RunFrom(GetInitialState(), s);
}

std::int32_t TStateMachine::RunBuffer(const char* text, std::int32_t length) {
    EnsureBuilt();
    return Execute(GetInitialState(), text, length, nullptr);
}

std::int32_t TStateMachine::RunBufferStoppable(const char* text, std::int32_t length,
                                               const std::atomic<bool>* stopFlag) {
    EnsureBuilt();
    return Execute(GetInitialState(), text, length, stopFlag);
}

void TStateMachine::MarkTokenStart(const char*, const char*, const char* cur, bool, std::int32_t,
                                   std::int32_t&, std::int32_t&) {
    m_tokenStart = cur;
}

void TStateMachine::GetTokenBounds(const char* text, const char* last, const char* cur,
                                   const char*& start, std::int32_t& length) const {
    const auto at = [](const char* p) { return reinterpret_cast<std::intptr_t>(p); };
    if (m_tokenStart == nullptr) {
        // No token was marked: an empty token.
        start = cur;
        length = 0;
        return;
    }
    if (at(m_tokenStart) < at(cur)) {
        start = m_tokenStart;
        length = static_cast<std::int32_t>(at(cur) <= at(last) ? at(cur) - at(start)
                                                               : at(last) - at(start) + 1);
        return;
    }
    start = at(cur) < at(text) ? text : cur + 1;
    length = static_cast<std::int32_t>(at(m_tokenStart) - at(start) + 1);
}

void TStateMachine::ReadToken(const char* text, const char* last, const char* cur,
                              std::string& s) const {
    s.clear();
    const char* start;
    std::int32_t length;
    GetTokenBounds(text, last, cur, start, length);
    if (length > 0) {
        s.assign(start, static_cast<std::size_t>(length));
    }
}

std::string TStateMachine::GetToken(const char* text, const char* last, const char* cur) const {
    std::string s;
    ReadToken(text, last, cur, s);
    return s;
}

}  // namespace Zem
