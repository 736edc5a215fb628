// The class repository (classes found by name, persistent ones through the run-time class
// registry) and the persistence helpers: persistent bases with virtual constructors, saving and
// loading one object's published properties, objects saved with their class name, cloning.
// Stream form of a saved object: for a collection, the collection value then its defined
// properties; otherwise a list start, the published properties with setters that differ from
// their defaults (in the order of the class's table), the defined properties, a list end.
// Threading: the repository has its own lock; objects and filers belong to one thread.
#pragma once

#include <string>

#include "vcl/Filer.h"
#include "vcl/Persistent.h"
#include "vcl/Stream.h"

namespace Zem {

// Filers with the library's 4,096-byte buffer.
constexpr std::int32_t kPersistentBufferSize = 4096;

class TPersistentReader : public vcl::TReader {
public:
    explicit TPersistentReader(vcl::TStream& stream) : TReader(stream, kPersistentBufferSize) {}
};

class TPersistentWriter : public vcl::TWriter {
public:
    explicit TPersistentWriter(vcl::TStream& stream) : TWriter(stream, kPersistentBufferSize) {}
};

// Persistent objects that a class reference can make through their parameterless constructor
// (their class information has the virtual constructor kind).
class TStreamingPersistent : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

class TPersistentEx : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
};

// Persistent objects made with an owner.
class TOwnedPersistentEx : public vcl::TPersistent {
public:
    explicit TOwnedPersistentEx(vcl::TObject* owner) : m_owner(owner) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    vcl::TObject* Owner() const { return m_owner; }

private:
    vcl::TObject* m_owner;
};

// Registers a class: persistent classes with the run-time class registry, others in the
// repository's own list; nothing when the name is known already.
void RegisterRepositoryClass(vcl::TClass cls);
void RegisterRepositoryClasses(std::initializer_list<vcl::TClass> classes);
// The repository's list first, then the run-time registry; an unknown name raises
// EClassNotFound.
vcl::TClass FindRepositoryClass(const std::string& name);
// As FindRepositoryClass, null for an unknown name.
vcl::TClass GetRepositoryClass(const std::string& name);
bool IsRepositoryClassRegistered(vcl::TClass cls);

void ReadPersistentProperties(vcl::TReader& reader, vcl::TPersistent& object);
void WritePersistentProperties(vcl::TWriter& writer, vcl::TPersistent& object);
void SavePersistentToStream(vcl::TPersistent& object, vcl::TStream& stream);
void LoadPersistentFromStream(vcl::TPersistent& object, vcl::TStream& stream, bool fromStart);
// The class name as a string value, then the object's properties.
void SaveObjectWithClassName(vcl::TPersistent& object, vcl::TMemoryStream& stream);

// Makes an instance of a class that no virtual or component constructor makes.
using TObjectFactory = vcl::TObject* (*)(void* context, vcl::TClass cls);
// Reads the class name, finds the class in the run-time registry (unknown raises
// EClassNotFound), makes the instance (a component with owner) and reads its properties.
vcl::TObject* LoadObjectWithClassName(vcl::TMemoryStream& stream, vcl::TComponent* owner,
                                      TObjectFactory factory, void* factoryContext);
// A memory stream copy of a stream, a new instance of a persistent object with the same
// properties, or null for anything else.
vcl::TObject* CloneObject(vcl::TObject* source);

}  // namespace Zem
