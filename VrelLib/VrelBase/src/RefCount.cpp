// Interlocked counters and the count fields of counted classes.
#include "VrelBase/RefCount.h"

namespace Vrel {

// The read of other and the store here are two separate atomic steps, so a change to other in
// between is not carried over.
InterlockedCounter& InterlockedCounter::operator=(const InterlockedCounter& other) {
    m_value.store(other.GetValue());
    return *this;
}

int InterlockedCounter::operator=(int value) {
    m_value.store(value);
    return value;
}

int InterlockedCounter::GetValue() const {
    return m_value.load();
}
// The new value is worked out from the old one that fetch_add returns. A separate load could pick
// up another thread's change, and two callers might then see the same result.
int InterlockedCounter::operator++() {
    return m_value.fetch_add(1) + 1;
}
int InterlockedCounter::operator--() {
    return m_value.fetch_sub(1) - 1;
}
// Postfix form: returns the value before the step, so a counter at 4 yields 4 and holds 5, where
// the prefix form yields 5.
int InterlockedCounter::operator++(int) {
    return m_value.fetch_add(1);
}
int InterlockedCounter::operator--(int) {
    return m_value.fetch_sub(1);
}
int InterlockedCounter::operator+=(int delta) {
    return m_value.fetch_add(delta) + delta;
}
int InterlockedCounter::operator-=(int delta) {
    return m_value.fetch_sub(delta) - delta;
}
int InterlockedCounter::Exchange(int value) {
    return m_value.exchange(value);
}

// Returns the value found, whether or not the swap took place, so success shows as a result equal
// to comparand. With 5 stored, (9, 5) stores 9 and returns 5, while (9, 4) leaves 5 in place and
// also returns 5.
int InterlockedCounter::CompareExchange(int exchange, int comparand) {
    int expected = comparand;
    // On a mismatch this call writes the stored value into expected, and on success expected keeps
    // comparand, so both cases return what was there.
    m_value.compare_exchange_strong(expected, exchange);
    return expected;
}

std::int32_t SPRefCounter::operator++() const {
    return m_count.fetch_add(1) + 1;
}
// The result belongs to this call's own step, so when several threads drop their counts at once,
// just one of them sees the change from 1 to 0.
std::int32_t SPRefCounter::operator--() const {
    return m_count.fetch_sub(1) - 1;
}
SPRefCounter::operator std::int32_t() const {
    return m_count.load();
}

// Works on a const object, as SPRefCounter does, so holders of a const pointer can count too.
std::int32_t SPRefCounterST::operator++() const {
    return ++m_count;
}
std::int32_t SPRefCounterST::operator--() const {
    return --m_count;
}
SPRefCounterST::operator std::int32_t() const {
    return m_count;
}

}  // namespace Vrel
