/*
 * Sends notifications to listeners that write "name:id/argument count" into a log shared by the
 * test, so the log shows which handlers ran and in what order. Links are made through a TNotifier,
 * but sending goes through free functions that name no notifier. A listener's onCall lets a test
 * change links, release notifiers or throw while the dispatch is still running.
 */
#include "Zem/NotificationCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Exception.h"

namespace Zem {
namespace {

// Records the notifications it receives; can act from inside a handler.
class TListener : public vcl::TObject {
public:
    explicit TListener(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log) {}

    void OnNotify(std::int32_t id, vcl::TObject*, const TNotifyArgs& args) {
        log.push_back(name + ":" + std::to_string(id) + "/" + std::to_string(args.size()));
        if (onCall) {
            // The call goes through a copy because the closure may clear onCall itself, as two
            // tests do; that would destroy the stored closure and its captures while it runs.
            auto call = onCall;
            call();
        }
    }
    // Gives a new handler value at each call, so the calls that look up a link by handler have to
    // match it by content.
    TNotifyHandler Handler() { return MakeNotifyHandler<&TListener::OnNotify>(this); }

    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onCall;
};

TEST(NotificationCtrlTest, RangesAndSenderFilters) {
    std::vector<std::string> log;
    TListener any("any", log);
    TListener filtered("filtered", log);
    vcl::TObject senderA;
    vcl::TObject senderB;
    vcl::IPtr<INotifier> notifier(new TNotifier(&any));
    notifier->RegisterRange(100, 199, any.Handler(), nullptr);
    notifier->Register(150, filtered.Handler(), &senderA);
    // The sender is not senderA, so only the unfiltered link takes it. The next two ids lie one
    // below and one above the range 100 to 199.
    SendNotificationNoArgs(&senderB, 150);
    SendNotificationNoArgs(&senderB, 99);
    SendNotificationNoArgs(&senderB, 200);
    vcl::TObject arg;
    SendNotification(&senderA, 150, {&arg});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "any:150/0");
    // Order among the links of one range is the range list's, not registration order.
    EXPECT_TRUE((log[1] == "any:150/1" && log[2] == "filtered:150/1") ||
                (log[2] == "any:150/1" && log[1] == "filtered:150/1"));
    SendNotificationNoArgs(&senderA, 12345);  // nobody: nothing happens
    EXPECT_EQ(log.size(), 3u);
}

TEST(NotificationCtrlTest, SelfRemovalAndRegistrationDuringADispatch) {
    std::vector<std::string> log;
    TListener once("once", log);
    TListener late("late", log);
    vcl::IPtr<INotifier> notifier(new TNotifier(nullptr));
    std::int32_t onceLink = notifier->Register(7, once.Handler(), nullptr);
    // The handler removes its own link and adds another for the same id. The dispatch in progress
    // still reaches the new link, so one send logs both listeners.
    once.onCall = [&] {
        notifier->UnregisterLink(onceLink);
        notifier->Register(7, late.Handler(), nullptr);
        once.onCall = nullptr;
    };
    SendNotificationNoArgs(nullptr, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"once:7/0", "late:7/0"}));
    log.clear();
    SendNotificationNoArgs(nullptr, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"late:7/0"}));
    // Handlers compare by code: the one remaining link is the late one.
    notifier->Unregister(7, late.Handler(), nullptr);
    EXPECT_FALSE(notifier->IsRegistered(7, 7, late.Handler(), nullptr));
}

TEST(NotificationCtrlTest, ReleasingANotifierInsideAHandlerDefersItsRemoval) {
    std::vector<std::string> log;
    TListener first("first", log);
    TListener second("second", log);
    vcl::IPtr<INotifier> a(new TNotifier(nullptr));
    vcl::IPtr<INotifier> b(new TNotifier(nullptr));
    a->Register(9, first.Handler(), nullptr);
    b->Register(9, second.Handler(), nullptr);
    // Whichever handler runs first releases both notifiers, so the test holds for either order.
    // The releases happen while the dispatch is still walking the links.
    auto release = [&] {
        b.Reset();
        a.Reset();
    };
    first.onCall = release;
    second.onCall = release;
    SendNotificationNoArgs(nullptr, 9);
    EXPECT_EQ(log.size(), 1u);  // the other one was released before its turn
    log.clear();
    SendNotificationNoArgs(nullptr, 9);
    EXPECT_TRUE(log.empty());
}

TEST(NotificationCtrlTest, DisabledLinksAndErrors) {
    std::vector<std::string> log;
    TListener listener("l", log);
    vcl::IPtr<INotifier> notifier(new TNotifier(nullptr));
    std::int32_t link = notifier->Register(5, listener.Handler(), nullptr);
    notifier->DisableLink(link);
    SendNotificationNoArgs(nullptr, 5);
    EXPECT_TRUE(log.empty());
    // Link 5 lies inside 0 to 10, so enabling the range undoes the DisableLink above.
    notifier->EnableRange(0, 10);
    SendNotificationNoArgs(nullptr, 5);
    EXPECT_EQ(log.size(), 1u);
    notifier->DisableHandler(5, 5, listener.Handler(), nullptr);
    SendNotificationNoArgs(nullptr, 5);
    EXPECT_EQ(log.size(), 1u);
    // An empty id list makes no link and gives -1 instead of raising.
    EXPECT_EQ(notifier->RegisterList({}, listener.Handler(), nullptr), -1);
    notifier->Unregister(5, listener.Handler(), nullptr);
    // Removing a link that is already gone raises, and so does using its old link number.
    EXPECT_THROW(notifier->Unregister(5, listener.Handler(), nullptr), vcl::EListError);
    EXPECT_THROW(notifier->EnableLink(link), vcl::EListError);
}

TEST(NotificationCtrlTest, HandlerExceptionStillAppliesPendingChanges) {
    std::vector<std::string> log;
    TListener thrower("t", log);
    TListener added("added", log);
    vcl::IPtr<INotifier> notifier(new TNotifier(nullptr));
    notifier->Register(3, thrower.Handler(), nullptr);
    thrower.onCall = [&] {
        thrower.onCall = nullptr;
        // The link for id 4 is added during the dispatch and the throw follows at once, so the
        // change has to be applied while the exception passes through.
        notifier->Register(4, added.Handler(), nullptr);
        throw vcl::Exception(std::string("handler failed"));
    };
    EXPECT_THROW(SendNotificationNoArgs(nullptr, 3), vcl::Exception);
    // The exception reaches the sender, yet the controller must have left its dispatching state.
    EXPECT_FALSE(GetNotificationCtrl().Dispatching());
    SendNotificationNoArgs(nullptr, 4);
    EXPECT_EQ(log.back(), "added:4/0");
}

}  // namespace
}  // namespace Zem
