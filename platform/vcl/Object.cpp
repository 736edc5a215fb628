#include "vcl/Object.h"

namespace vcl {

TClass TObject::StaticClass() {
    static const TClassInfo info{"TObject", nullptr, TConstructorKind::kVirtual,
                                 &ConstructVirtual<TObject>, nullptr};
    return &info;
}

bool TObject::ClassInheritsFrom(TClass cls, TClass other) {
    for (; cls != nullptr; cls = cls->parent) {
        if (cls == other) {
            return true;
        }
    }
    return false;
}

TObject* ConstructInstance(TClass cls, TObject* owner) {
    if (cls == nullptr || cls->construct == nullptr) {
        return nullptr;
    }
    return cls->construct(owner);
}

}  // namespace vcl
