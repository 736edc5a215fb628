// Usage counts: how often the user searches in each category, kept per report in the user's
// registry under scrambled names, and sent only as the query of the update-description request
// (which deletes them once the server has them). Nothing is counted or sent unless the brand
// enables it and does not switch updates off; no query text or file name is ever counted.
// Threading: the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/reports/StreamScrambler.h"

namespace Services::Reports {

class TReportingManager {
public:
    explicit TReportingManager(std::string baseKey);
    virtual ~TReportingManager() = default;

    virtual std::string EncodeName(const std::string& name) const { return name; }
    // "name=value&" for every value of the report, names in their stored form.
    virtual std::string CollectReport(const std::string& report);
    // Counts one event and stamps the report with today's date.
    virtual void StampDate(const std::string& report, const std::string& name);

    // Writes one value; registry errors reach the caller.
    void SetValue(const std::string& report, const std::string& name, const std::string& text);
    void DeleteReport(const std::string& report);
    void SetKeyByte(std::uint8_t key) { m_scrambler.SetKeyByte(key); }
    static std::int32_t Checksum(const std::string& text);

    std::string ScrambledName(const std::string& name) const;
    std::string UnscrambledName(const std::string& hex) const;
    const std::string& BaseKey() const { return m_baseKey; }

    // Tests: the date used as today ("yyyymmdd"); empty: the current UTC date.
    static void SetTodayForTesting(const std::string& today);

private:
    TIAEncryption m_scrambler;
    std::string m_baseKey;
};

class TClientSideReporting : public TReportingManager {
public:
    static constexpr std::uint8_t kUsageKeyByte = 0xA7;
    TClientSideReporting();

    std::string EncodeName(const std::string& name) const override;
    // The relative address of the update-description request.
    std::string CollectReport(const std::string& report) override;
    void StampDate(const std::string& report, const std::string& name) override;
    void SendActivation();

    bool Activated() const { return m_activated; }
    const std::string& UserID() const { return m_userId; }

    // Starts an update check (forced, not asked by the user); set by the update controller.
    std::function<void()> OnActivationCheck;

private:
    bool m_activated = false;
    std::string m_userId;
    bool m_sendingActivation = false;
    // An activation whose request is not built yet (its check waits behind a running one):
    // the next request carries it, with the system fields when the activation was a search's.
    struct TPendingActivation {
        bool waiting = false;
        bool systemFields = false;
        std::string machine;
    } m_pendingActivation;
};

// The version number of a product version text: its middle word when it has three or more
// ("DESKTOPSEARCH 1.61 ENG": "1.61"), the first of two, or the whole of a single word.
std::string ProductVersionNumber(const std::string& productVersion);

TClientSideReporting& GetClientSideReporting();
void FreeClientSideReporting();

// The user identifier under the base key ("UserID"): the stored one, or a new GUID stored
// when it is missing or not a GUID.
std::string GetUserID();

}  // namespace Services::Reports
