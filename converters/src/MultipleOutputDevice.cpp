/*
 * Passes the events of one conversion on to several devices and keeps no output of its own.
 * Ordinary events go through ForEach, which leaves out full members, while font definitions and
 * the end of the document reach all of them. WriteString is where members drop out one by one,
 * until none is left and the overflow goes to the caller. Members are best added before
 * StartDocument, since earlier events are not replayed.
 */
#include "MultipleOutputDevice.h"

#include "ConverterExceptions.h"

namespace DudovOduvuzaruvNS {

// With no main buffer and a maximum of 0, the base class part writes nothing and has no size limit
// of its own.
MultipleOutputDevice::MultipleOutputDevice(const std::string& tempFolder)
    : OutputDevice(nullptr, tempFolder, 0, 0) {}

// A null device is ignored. The added one loses its own DocumentInfo for the shared one, which
// GetDocumentInfo creates if needed; the first style manager found among the members becomes that
// of the combined device.
void MultipleOutputDevice::AddOutputDevice(const Vrel::SmartPtr<OutputDevice>& device) {
    if (device.IsNull()) {
        return;
    }
    m_devices.push_back(device);
    device->SetDocumentInfo(GetDocumentInfo());
    if (GetStyleManager().IsNull() && !device->GetStyleManager().IsNull()) {
        SetStyleManager(device->GetStyleManager());
    }
}

unsigned MultipleOutputDevice::GetOutputTypes() const {
    unsigned types = 0;
    for (const auto& device : m_devices) {
        // The kinds are bits: a text member (1) and an HTML member (2) together give 3.
        types |= device->GetOutputTypes();
    }
    return types;
}

void MultipleOutputDevice::SetDocumentInfo(const Vrel::SmartPtr<DocumentInfo>& info) {
    OutputDevice::SetDocumentInfo(info);
    for (auto& device : m_devices) {
        device->SetDocumentInfo(info);
    }
}

bool MultipleOutputDevice::OverrideOutputBuffer(Vrel::BinaryStreamBuf& source,
                                                VrelDetection::DocumentTypes type) {
    bool any = false;
    for (auto& device : m_devices) {
        // An earlier member may have moved the read position, so each one starts again from the
        // beginning.
        source.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
        // The call stands left of the ||, so it is made even when an earlier member has already
        // accepted the source.
        any = device->OverrideOutputBuffer(source, type) || any;
    }
    return any;
}

// A full member has had its document ended in WriteString, so further events must not reach it.
template <class Event>
void MultipleOutputDevice::ForEach(Event event) {
    for (auto& device : m_devices) {
        if (!device->IsFull()) {
            event(*device);
        }
    }
}

void MultipleOutputDevice::WriteString(ConverterString& run, const Vrel::WString& link,
                                       const Vrel::WString& second) {
    if (!link.empty()) {
        AddLink(link);
    }
    // Becomes true when at least one member took the run. It stays false when the last open member
    // overflows on this very run, and also when there are no members.
    bool open = false;
    for (auto& device : m_devices) {
        if (device->IsFull()) {
            continue;
        }
        // The devices only clean the run (the same for all of them): one run serves all.
        try {
            device->WriteString(run, link, second);
            open = true;
        } catch (const OverflowException&) {
            // The base class marks a device full before it throws, so this member is skipped from
            // the next event on. The exception stops here to let the remaining members receive the
            // run.
            device->EndDocument();
        }
    }
    if (!open) {
        throw OverflowException();
    }
}

void MultipleOutputDevice::StartDocument(const StartDocumentParams& params) {
    // The base call records that the document has started; without it the base EndDocument would
    // return at once.
    OutputDevice::StartDocument(params);
    ForEach([&](OutputDevice& d) { d.StartDocument(params); });
}

void MultipleOutputDevice::EndDocument() {
    OutputDevice::EndDocument();
    // Does not use ForEach, so full members are called too; for those already ended, the base
    // class makes the second call do nothing.
    for (auto& device : m_devices) {
        device->EndDocument();
    }
}

void MultipleOutputDevice::StartSection(const StartSectionParams& p) {
    ForEach([&](OutputDevice& d) { d.StartSection(p); });
}
void MultipleOutputDevice::EndSection() {
    ForEach([](OutputDevice& d) { d.EndSection(); });
}
void MultipleOutputDevice::StartPage(const StartPageParams& p) {
    ForEach([&](OutputDevice& d) { d.StartPage(p); });
}
void MultipleOutputDevice::EndPage() {
    ForEach([](OutputDevice& d) { d.EndPage(); });
}
void MultipleOutputDevice::StartParagraph(const StartParagraphParams& p) {
    ForEach([&](OutputDevice& d) { d.StartParagraph(p); });
}
void MultipleOutputDevice::EndParagraph() {
    ForEach([](OutputDevice& d) { d.EndParagraph(); });
}
void MultipleOutputDevice::StartAlignment(unsigned a) {
    ForEach([&](OutputDevice& d) { d.StartAlignment(a); });
}
void MultipleOutputDevice::EndAlignment() {
    ForEach([](OutputDevice& d) { d.EndAlignment(); });
}
void MultipleOutputDevice::StartBullet() {
    ForEach([](OutputDevice& d) { d.StartBullet(); });
}
void MultipleOutputDevice::EndBullet() {
    ForEach([](OutputDevice& d) { d.EndBullet(); });
}
void MultipleOutputDevice::StartTable(const StartTableParams& p) {
    ForEach([&](OutputDevice& d) { d.StartTable(p); });
}
void MultipleOutputDevice::EndTable() {
    ForEach([](OutputDevice& d) { d.EndTable(); });
}
void MultipleOutputDevice::StartRow(const StartRowParams& p) {
    ForEach([&](OutputDevice& d) { d.StartRow(p); });
}
void MultipleOutputDevice::EndRow() {
    ForEach([](OutputDevice& d) { d.EndRow(); });
}
void MultipleOutputDevice::StartCell(const StartCellParams& p) {
    ForEach([&](OutputDevice& d) { d.StartCell(p); });
}
void MultipleOutputDevice::EndCell() {
    ForEach([](OutputDevice& d) { d.EndCell(); });
}

// The loop does not stop at the first identifier, because the later members must learn of the font
// as well. Results of not set, 4 and 7 return 4; if no member gives one, the result is kNotSet.
template <class Define>
unsigned MultipleOutputDevice::FirstDefined(Define define) {
    unsigned first = kNotSet;
    for (auto& device : m_devices) {
        const unsigned id = define(*device);
        if (first == kNotSet) {
            first = id;
        }
    }
    return first;
}

unsigned MultipleOutputDevice::DefineFontName(const DefineFontNameParams& p) {
    return FirstDefined([&](OutputDevice& d) { return d.DefineFontName(p); });
}

unsigned MultipleOutputDevice::DefineFont(const DefineFontParams& p) {
    return FirstDefined([&](OutputDevice& d) { return d.DefineFont(p); });
}

void MultipleOutputDevice::StartFont(unsigned font) {
    ForEach([&](OutputDevice& d) { d.StartFont(font); });
}
void MultipleOutputDevice::EndFont() {
    ForEach([](OutputDevice& d) { d.EndFont(); });
}
void MultipleOutputDevice::AddAnchor(const Vrel::WString& name) {
    ForEach([&](OutputDevice& d) { d.AddAnchor(name); });
}

}  // namespace DudovOduvuzaruvNS
