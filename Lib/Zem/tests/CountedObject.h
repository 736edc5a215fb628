// A test object that counts the live instances of its kind, to check what containers free.
#pragma once

#include "vcl/Object.h"

namespace Zem {

class TCounted : public vcl::TObject {
public:
    explicit TCounted(int& alive) : m_alive(alive) { ++m_alive; }
    ~TCounted() override { --m_alive; }

private:
    int& m_alive;
};

}  // namespace Zem
