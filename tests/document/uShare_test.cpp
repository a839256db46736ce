/*
 * Tests TShare's broadcast of file name, modified flag and hot key to registered handlers. Each
 * setter calls the handlers of its kind in the order they were added, passes the share as sender,
 * and does so only when the new value differs from the stored one. Handlers also follow changes
 * made through the share's file state. A handler added during a broadcast first runs on the next
 * one, and a handler whose receiver is destroyed is not called.
 */
#include "document/uShare.h"
#include "support/VxTest.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A QObject, so it can be the receiver that bounds a handler's lifetime; handler(Name) returns a
// callback that logs Name and the sender.
struct Recorder : QObject {
    QStringList calls;
    TShare* lastSender = nullptr;
    auto handler(const QString& Name) {
        return [this, Name](TShare* Sender) {
            calls << Name;
            lastSender = Sender;
        };
    }
};
} // namespace

TEST(Share, FileNameChangesOnlyOnDifferentTextAndCallsHandlersInOrder) {
    TShare share;
    Recorder r;
    share.AddFileNameHandler(&r, r.handler("title"));
    share.AddFileNameHandler(&r, r.handler("view"));
    share.SetFileName("a.txt");
    EXPECT_EQ(r.calls, QStringList({"title", "view"}));
    EXPECT_EQ(r.lastSender, &share);
    share.SetFileName("a.txt");
    EXPECT_EQ(r.calls.size(), 2);
    share.SetFileName("A.txt"); // letter case counts
    EXPECT_EQ(r.calls, QStringList({"title", "view", "title", "view"}));
    EXPECT_EQ(share.FileName(), "A.txt");
}

TEST(Share, ModifiedAndHotKeyBroadcastOnlyOnChange) {
    TShare share;
    Recorder modified, hotKey;
    share.AddModifiedHandler(&modified, modified.handler("m"));
    share.AddHotKeyHandler(&hotKey, hotKey.handler("h"));
    share.SetModified(true);
    share.SetModified(true);
    EXPECT_EQ(modified.calls.size(), 1);
    // The hot key starts empty here, so setting it to empty is no change and calls nothing.
    share.SetHotKey("");
    EXPECT_TRUE(hotKey.calls.isEmpty());
    share.SetHotKey("Strg+Alt+H");
    share.SetHotKey("");
    EXPECT_EQ(hotKey.calls.size(), 2);
    EXPECT_TRUE(modified.calls.size() == 1 && share.Modified());
}

TEST(Share, HandlerAddedDuringBroadcastRunsFromTheNextOne) {
    TShare share;
    Recorder r;
    int late = 0;
    // The outer handler adds another handler on every broadcast: the one added during "x" runs on
    // "y", while the one added during "y" has not run yet.
    share.AddFileNameHandler(&r, [&](TShare*) { share.AddFileNameHandler(&r, [&](TShare*) { ++late; }); });
    share.SetFileName("x");
    EXPECT_EQ(late, 0);
    share.SetFileName("y");
    EXPECT_EQ(late, 1);
}

// The document manager writes the file state; Share's handlers follow it as if Share had been set.
TEST(Share, FollowsTheFileStateOfItsDocument) {
    TShare share;
    Recorder r;
    share.AddFileNameHandler(&r, r.handler("name"));
    share.AddModifiedHandler(&r, r.handler("modified"));
    share.File().SetFileName("b.txt");
    share.File().SetModified(true);
    EXPECT_EQ(r.calls, QStringList({"name", "modified"}));
    EXPECT_EQ(share.FileName(), "b.txt");
    EXPECT_TRUE(share.Modified());
}

// A handler whose receiver is gone is never called: the receiver's end ends the handler.
TEST(Share, AReceiverDestroyedBeforeShareIsNotCalled) {
    TShare share;
    auto gone = std::make_unique<Recorder>();
    Recorder stays;
    share.AddFileNameHandler(gone.get(), gone->handler("gone"));
    share.AddFileNameHandler(&stays, stays.handler("stays"));
    // The receiver is destroyed before the broadcast, so only the remaining handler may log a
    // call.
    gone.reset();
    share.SetFileName("c.txt");
    EXPECT_EQ(stays.calls, QStringList({"stays"}));
}
