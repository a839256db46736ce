#include "document/uShare.h"
#include "support/VxTest.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
struct Recorder {
    QStringList calls;
    void* lastSender = nullptr;
    TNotifyEvent handler(const QString& Name) {
        return [this, Name](void* Sender) {
            calls << Name;
            lastSender = Sender;
        };
    }
};
} // namespace

TEST(Share, FileNameChangesOnlyOnDifferentTextAndCallsHandlersInOrder) {
    TShare share;
    Recorder r;
    share.AddFileNameHandler(r.handler("title"));
    share.AddFileNameHandler(r.handler("view"));
    share.SetFileName("a.txt");
    EXPECT_EQ(r.calls, QStringList({"title", "view"}));
    EXPECT_EQ(r.lastSender, &share);
    share.SetFileName("a.txt");
    EXPECT_EQ(r.calls.size(), 2);
    share.SetFileName("A.txt");  // letter case counts
    EXPECT_EQ(r.calls, QStringList({"title", "view", "title", "view"}));
    EXPECT_EQ(share.FileName(), "A.txt");
}

TEST(Share, ModifiedAndHotKeyBroadcastOnlyOnChange) {
    TShare share;
    Recorder modified, hotKey;
    share.AddModifiedHandler(modified.handler("m"));
    share.AddHotKeyHandler(hotKey.handler("h"));
    share.SetModified(true);
    share.SetModified(true);
    EXPECT_EQ(modified.calls.size(), 1);
    share.SetHotKey("");
    EXPECT_TRUE(hotKey.calls.isEmpty());
    share.SetHotKey("Strg+Alt+H");
    share.SetHotKey("");
    EXPECT_EQ(hotKey.calls.size(), 2);
    EXPECT_TRUE(modified.calls.size() == 1 && share.Modified());
}

TEST(Share, HandlerAddedDuringBroadcastRunsFromTheNextOne) {
    TShare share;
    int late = 0;
    share.AddFileNameHandler([&](void*) { share.AddFileNameHandler([&](void*) { ++late; }); });
    share.SetFileName("x");
    EXPECT_EQ(late, 0);
    share.SetFileName("y");
    EXPECT_EQ(late, 1);
}
