/*
 * Keeps classes findable by name and streams persistent objects in and out. Descendants of
 * vcl::TPersistent go to the registry of vcl, other classes to a list here, and lookups try the
 * local list first. Objects are saved either as bare properties, to be loaded into an existing
 * object, or with the class name in front, from which the loader builds a new one. CloneObject
 * uses the second form for a round trip through memory.
 */
#include "Zem/ClassRepository.h"

#include <memory>
#include <mutex>

#include "vcl/Exception.h"
#include "vcl/Strings.h"

namespace Zem {

// The record is a function-local static, so the class has one address, which serves as its
// identity in comparisons.
vcl::TClass TStreamingPersistent::StaticClass() {
    static const vcl::TClassInfo info{"TStreamingPersistent", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TStreamingPersistent>, nullptr};
    return &info;
}

vcl::TClass TPersistentEx::StaticClass() {
    static const vcl::TClassInfo info{"TPersistentEx", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TPersistentEx>, nullptr};
    return &info;
}

vcl::TClass TOwnedPersistentEx::StaticClass() {
    // This kind takes an owner in its constructor, hence the lambda of its own;
    // LoadObjectWithClassName offers such classes to the factory first.
    static const vcl::TClassInfo info{
        "TOwnedPersistentEx", vcl::TPersistent::StaticClass(), vcl::TConstructorKind::kOwned,
        [](vcl::TObject* owner) -> vcl::TObject* { return new TOwnedPersistentEx(owner); },
        nullptr};
    return &info;
}

namespace {

// The classes outside the persistent hierarchy, by name (sorted string list, classes as
// objects).
class TClassRepository {
public:
    // Find works on a sorted list, so sorting is switched on before the first entry.
    TClassRepository() { m_classes.SetSorted(true); }

    std::mutex mutex;

    vcl::TClass Lookup(const std::string& name) {
        std::int32_t index;
        if (!m_classes.Find(name, index)) {
            return nullptr;
        }
        return reinterpret_cast<vcl::TClass>(m_classes.GetObject(index));
    }
    // The object slot only carries the class pointer, which Lookup casts back; it must not be used
    // as an object.
    void Add(vcl::TClass cls) {
        m_classes.AddObject(cls->name,
                            reinterpret_cast<vcl::TObject*>(const_cast<vcl::TClassInfo*>(cls)));
    }

private:
    vcl::TStringList m_classes;
};

// Built on the first call, so classes can also be registered from static initialisers.
TClassRepository& Repository() {
    static TClassRepository repository;
    return repository;
}

bool IsPersistentClass(vcl::TClass cls) {
    return vcl::TObject::ClassInheritsFrom(cls, vcl::TPersistent::StaticClass());
}

}  // namespace

// The first class to claim a name in either registry keeps it; later ones are ignored without an
// error. The lock spans test and insertion, so two threads registering here cannot both find the
// name free.
void RegisterRepositoryClass(vcl::TClass cls) {
    TClassRepository& repository = Repository();
    std::lock_guard<std::mutex> lock(repository.mutex);
    if (repository.Lookup(cls->name) != nullptr || vcl::GetClass(cls->name) != nullptr) {
        return;
    }
    if (IsPersistentClass(cls)) {
        vcl::RegisterClass(cls);
    } else {
        repository.Add(cls);
    }
}

void RegisterRepositoryClasses(std::initializer_list<vcl::TClass> classes) {
    for (vcl::TClass cls : classes) {
        RegisterRepositoryClass(cls);
    }
}

vcl::TClass GetRepositoryClass(const std::string& name) {
    TClassRepository& repository = Repository();
    {
        std::lock_guard<std::mutex> lock(repository.mutex);
        vcl::TClass cls = repository.Lookup(name);
        if (cls != nullptr) {
            return cls;
        }
    }
    return vcl::GetClass(name);
}

vcl::TClass FindRepositoryClass(const std::string& name) {
    vcl::TClass cls = GetRepositoryClass(name);
    if (cls == nullptr) {
        return vcl::FindClass(name);  // raises the class-not-found error
    }
    return cls;
}

// Compares addresses, so a different class registered under the same name gives false.
bool IsRepositoryClassRegistered(vcl::TClass cls) {
    return GetRepositoryClass(cls->name) == cls;
}

void ReadPersistentProperties(vcl::TReader& reader, vcl::TPersistent& object) {
    if (auto* collection = dynamic_cast<vcl::TCollection*>(&object)) {
        // The marker has to be consumed before ReadCollection, which starts at the items.
        reader.CheckValue(vcl::TValueType::vaCollection);
        reader.ReadCollection(collection);
        return;
    }
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        reader.ReadProperty(object);
    }
    reader.ReadListEnd();
}

void WritePersistentProperties(vcl::TWriter& writer, vcl::TPersistent& object) {
    if (auto* collection = dynamic_cast<vcl::TCollection*>(&object)) {
        writer.WriteCollection(collection);
        collection->DefineProperties(writer);
        return;
    }
    writer.WriteListBegin();
    writer.WriteProperties(object);
    writer.WriteListEnd();
}

void SavePersistentToStream(vcl::TPersistent& object, vcl::TStream& stream) {
    TPersistentWriter writer(stream);
    WritePersistentProperties(writer, object);
    // The writer buffers its output, so the stream is complete only after this.
    writer.FlushBuffer();
}

void LoadPersistentFromStream(vcl::TPersistent& object, vcl::TStream& stream, bool fromStart) {
    if (fromStart) {
        stream.SetPosition(0);
    }
    TPersistentReader reader(stream);
    ReadPersistentProperties(reader, object);
}

void SaveObjectWithClassName(vcl::TPersistent& object, vcl::TMemoryStream& stream) {
    TPersistentWriter writer(stream);
    writer.WriteString(object.ClassName());
    WritePersistentProperties(writer, object);
    writer.FlushBuffer();
}

// Components are built with the owner and virtual kinds without one. Other kinds go to the
// factory; without one, or when it returns null, plain construction is used. The name is resolved
// by vcl::FindClass, so classes kept only in the local list are not found.
vcl::TObject* LoadObjectWithClassName(vcl::TMemoryStream& stream, vcl::TComponent* owner,
                                      TObjectFactory factory, void* factoryContext) {
    TPersistentReader reader(stream);
    vcl::TClass cls = vcl::FindClass(reader.ReadString());
    vcl::TObject* made = nullptr;
    if (cls->constructorKind == vcl::TConstructorKind::kComponent) {
        made = vcl::ConstructInstance(cls, owner);
    } else if (cls->constructorKind == vcl::TConstructorKind::kVirtual) {
        made = vcl::ConstructInstance(cls);
    } else if (factory != nullptr) {
        made = factory(factoryContext, cls);
    }
    if (made == nullptr) {
        made = vcl::ConstructInstance(cls);
    }
    // Destroys the object if the cast or the reading fails; release hands it to the caller.
    std::unique_ptr<vcl::TObject> instance(made);
    auto* persistent = dynamic_cast<vcl::TPersistent*>(instance.get());
    if (persistent == nullptr) {
        throw vcl::EReadError(vcl::FormatText("Class %s cannot be loaded", cls->name));
    }
    ReadPersistentProperties(reader, *persistent);
    return instance.release();
}

// A stream becomes a memory stream whatever its own type, with a count of 0 meaning the whole
// content. A persistent object must belong to a class known to vcl::FindClass. Anything else, null
// included, gives null.
vcl::TObject* CloneObject(vcl::TObject* source) {
    if (auto* stream = dynamic_cast<vcl::TStream*>(source)) {
        auto copy = std::make_unique<vcl::TMemoryStream>();
        copy->CopyFrom(*stream, 0);
        return copy.release();
    }
    if (auto* persistent = dynamic_cast<vcl::TPersistent*>(source)) {
        vcl::TMemoryStream temporary;
        SaveObjectWithClassName(*persistent, temporary);
        temporary.SetPosition(0);
        return LoadObjectWithClassName(temporary, nullptr, nullptr, nullptr);
    }
    return nullptr;
}

}  // namespace Zem
