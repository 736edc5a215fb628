// The exception tree of the libraries, rooted in BaseException: a wide text and, optionally,
// the message record it was made from. Every library declares its own classes with
// ExceptionPattern:
//   class X : public Vrel::ExceptionPattern<X, P> { public: using
//   ExceptionPattern::ExceptionPattern; };
// A copy of such a class keeps the text and drops the record; an assignment keeps both.
#pragma once

#include <cstdint>

#include "VrelBase/MessageInfo.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/WString.h"

namespace platform {
struct EXCEPTION_POINTERS;
}

namespace Vrel {

class BaseException {
public:
    BaseException();
    explicit BaseException(const WChar* text);
    explicit BaseException(const WString& text);
    // The text is the record's message in the current language, without context.
    explicit BaseException(const SmartPtr<MessageInfo>& info);
    BaseException(const BaseException& other);
    BaseException& operator=(const BaseException& other);
    virtual ~BaseException();

    virtual const WString& What() const;
    // A new object of the same dynamic class; the caller owns it.
    virtual BaseException* Copy() const;
    // Throws a copy of this object as its dynamic class.
    [[noreturn]] virtual void Throw() const;

    const WString& GetWhat() const { return m_what; }
    void SetWhat(const WString& text) { m_what = text; }
    const SmartPtrToConst<MessageInfo>& GetMessageInfo() const { return m_info; }

    // An exception filter that only reports: hands the fault to the notification sink and
    // returns 0 (go on searching).
    static std::uint32_t HandleException(const platform::EXCEPTION_POINTERS* pointers);

private:
    WString m_what;
    SmartPtr<MessageInfo> m_info;
};

// The general library exception, root of every module's family; only derived classes are made.
class Exception : public BaseException {
public:
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

protected:
    Exception() = default;
    explicit Exception(const WChar* text) : BaseException(text) {}
    explicit Exception(const WString& text) : BaseException(text) {}
    explicit Exception(const SmartPtr<MessageInfo>& info) : BaseException(info) {}
};

template <class Self, class Parent>
class ExceptionPattern : public Parent {
public:
    ExceptionPattern() : Parent(WString()) {}
    explicit ExceptionPattern(const WChar* text) : Parent(text) {}
    explicit ExceptionPattern(const WString& text) : Parent(text) {}
    explicit ExceptionPattern(const SmartPtr<MessageInfo>& info) : Parent(info) {}
    // A copy keeps the text only.
    ExceptionPattern(const ExceptionPattern& other) : Parent(other.What()) {}
    ExceptionPattern& operator=(const ExceptionPattern& other) {
        Parent::operator=(other);
        return *this;
    }
    ~ExceptionPattern() override = default;

    BaseException* Copy() const override { return new Self(static_cast<const Self&>(*this)); }
    [[noreturn]] void Throw() const override { throw Self(static_cast<const Self&>(*this)); }
};

class MessageException : public ExceptionPattern<MessageException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BinaryStreamException : public ExceptionPattern<BinaryStreamException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace Vrel
