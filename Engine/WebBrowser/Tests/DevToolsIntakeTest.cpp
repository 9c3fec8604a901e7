// What of the browser's messages goes on to the game thread: what the ends of a message say (and
// what a page's own text inside it cannot make them say), and which messages a session's caps let
// through, without a browser.
#include "DevToolsIntake.h"
#include "HAL/PlatformTime.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	const std::string Session = "FCAF0F314BFC3B3A49F7772CD90DD17B";

	std::string Event(const std::string& Method, const std::string& Params = "{}", const std::string& To = Session)
	{
		return "{\"method\":\"" + Method + "\",\"params\":" + Params + (To.empty() ? "" : ",\"sessionId\":\"" + To + "\"") + "}";
	}

	bool Admit(FDevToolsIntake& Intake, const std::string& Message) { return Intake.Admit(Message.data(), Message.size()); }

	// A page's bridge call whose payload has Bytes characters.
	std::string Call(size_t Bytes) { return Event(std::string(FDevToolsIntake::BridgeCallMethod), "{\"name\":\"b\",\"payload\":\"" + std::string(Bytes, 'p') + "\"}"); }
}

TEST(DevToolsIntakeTest, TheEndsOfAMessageTellItsKindAndSession)
{
	struct FCase
	{
		std::string Message;
		int64 ReplyId;
		std::string Method;
		std::string SessionId;
	};
	const FCase Cases[] = {
		{"{\"id\":12,\"result\":{},\"sessionId\":\"" + Session + "\"}", 12, "", Session},
		{"{\"id\":3,\"result\":{\"sessionId\":\"" + Session + "\"}}", 3, "", ""},
		{Event("Page.loadEventFired"), -1, "Page.loadEventFired", Session},
		{Event("Target.targetCreated", "{\"targetInfo\":{}}", ""), -1, "Target.targetCreated", ""},
		// A field of the same name inside the event is not its session.
		{Event("Page.screencastFrame", "{\"data\":\"x\",\"sessionId\":1}"), -1, "Page.screencastFrame", Session},
		// A page's text cannot end the message: its quotes are escaped.
		{Event("Runtime.consoleAPICalled", "{\"args\":[{\"value\":\"\\\",\\\"sessionId\\\":\\\"FAKE\\\"}\"}]}", ""), -1, "Runtime.consoleAPICalled", ""},
		{"{\"id\":\"x\"}", -1, "", ""},
		{"not json", -1, "", ""},
		{"", -1, "", ""},
	};
	for (const FCase& Case : Cases)
	{
		const FDevToolsIntake::FShape Shape = FDevToolsIntake::ShapeOf(Case.Message, Case.Message);
		EXPECT_EQ(Shape.ReplyId, Case.ReplyId) << Case.Message;
		EXPECT_EQ(std::string(Shape.Method), Case.Method) << Case.Message;
		EXPECT_EQ(std::string(Shape.SessionId), Case.SessionId) << Case.Message;
	}
	// A message dropped for its size is told by its two ends alone.
	const std::string Start = "{\"method\":\"Runtime.consoleAPICalled\",\"params\":{\"args\":[{\"va";
	const std::string End = "xxxx\"}]},\"sessionId\":\"" + Session + "\"}";
	const FDevToolsIntake::FShape Dropped = FDevToolsIntake::ShapeOf(Start, End);
	EXPECT_EQ(std::string(Dropped.Method), "Runtime.consoleAPICalled");
	EXPECT_EQ(std::string(Dropped.SessionId), Session);
}

TEST(DevToolsIntakeTest, RepliesAlwaysPassAndEventsOnlyForASessionThatListensForThem)
{
	FDevToolsIntake Intake;
	const FString Page(Session.c_str());
	const std::string Reply = "{\"id\":5,\"result\":{},\"sessionId\":\"" + Session + "\"}";
	EXPECT_TRUE(Admit(Intake, Reply));
	EXPECT_FALSE(Admit(Intake, Event("Page.loadEventFired"))) << "nobody listens to the session";
	Intake.Listen(Page, {TEXT("Page.loadEventFired")});
	EXPECT_TRUE(Admit(Intake, Event("Page.loadEventFired")));
	EXPECT_FALSE(Admit(Intake, Event("Runtime.consoleAPICalled"))) << "nobody handles the event";
	EXPECT_FALSE(Admit(Intake, Event("Page.loadEventFired", "{}", "")));
	Intake.Forget(Page);
	EXPECT_FALSE(Admit(Intake, Event("Page.loadEventFired")));
	EXPECT_TRUE(Admit(Intake, Reply));
	EXPECT_EQ(Intake.GetDrops(Page).Total(), 0) << "what nobody wants is not a drop";
}

// Bridge calls fill half of what a session may have waiting; its other events (which must be
// answered) find room beside them, up to the whole.
TEST(DevToolsIntakeTest, WhatASessionHasWaitingIsCappedUntilTheGameThreadHandlesIt)
{
	FDevToolsIntake Intake;
	const FString Page(Session.c_str());
	const FString Other(TEXT("0123456789ABCDEF0123456789ABCDEF"));
	Intake.Listen(Page, {TEXT("Fetch.requestPaused"), FString(FDevToolsIntake::BridgeCallMethod)});
	Intake.Listen(Other, {TEXT("Fetch.requestPaused")});
	const std::string BigCall = Call(1 << 20);
	const std::string BigEvent = Event("Fetch.requestPaused", "{\"x\":\"" + std::string(1 << 20, 'r') + "\"}");
	auto Fill = [&](const std::string& Message) {
		int64 Through = 0;
		while (Admit(Intake, Message))
		{
			++Through;
		}
		return Through;
	};
	const int64 Calls = Fill(BigCall);
	EXPECT_EQ(Calls, FDevToolsIntake::MaxWaitingCallBytes / int64(BigCall.size()));
	const int64 Events = Fill(BigEvent);
	EXPECT_EQ(Events, (FDevToolsIntake::MaxWaitingBytes - Calls * int64(BigCall.size())) / int64(BigEvent.size()));
	EXPECT_EQ(Intake.GetDrops(Page).Waiting, 2);
	EXPECT_EQ(Intake.GetDrops(Page).Calls, 0) << "within its rate";
	// Replies still pass, and so do other sessions' events.
	EXPECT_TRUE(Admit(Intake, "{\"id\":1,\"result\":{}}"));
	EXPECT_TRUE(Admit(Intake, Event("Fetch.requestPaused", "{}", "0123456789ABCDEF0123456789ABCDEF")));
	// Handled in the order let through: the oldest (a call) makes room for one more event.
	Intake.Handled();
	EXPECT_TRUE(Admit(Intake, BigEvent));
	EXPECT_FALSE(Admit(Intake, BigEvent));
	EXPECT_EQ(Intake.GetDrops(Page).Waiting, 3);
	EXPECT_EQ(Intake.GetDrops(Other).Total(), 0);
}

TEST(DevToolsIntakeTest, BridgeCallsHaveARateInCallsAndInBytes)
{
	FPlatformTime::EnableManualClock();
	FDevToolsIntake Intake;
	const FString Page(Session.c_str());
	Intake.Listen(Page, {FString(FDevToolsIntake::BridgeCallMethod)});
	auto Handle = [&](int32 Count) {
		for (int32 I = 0; I < Count; ++I)
		{
			Intake.Handled();
		}
	};
	int32 Through = 0;
	for (int32 I = 0; I < 1000; ++I)
	{
		Through += Admit(Intake, Call(10)) ? 1 : 0;
	}
	EXPECT_EQ(Through, int32(FDevToolsIntake::CallBurst));
	EXPECT_EQ(Intake.GetDrops(Page).Calls, 1000 - Through);
	Handle(Through);
	FPlatformTime::AdvanceManualClock(0.5);
	Through = 0;
	for (int32 I = 0; I < 1000; ++I)
	{
		Through += Admit(Intake, Call(10)) ? 1 : 0;
	}
	EXPECT_EQ(Through, int32(FDevToolsIntake::CallsPerSecond / 2));
	Handle(Through);

	// Big calls run out of bytes first: a second's worth after a long quiet is its byte burst.
	FPlatformTime::AdvanceManualClock(60.0);
	const std::string Big = Call(512 * 1024);
	Through = 0;
	for (int32 I = 0; I < 100; ++I)
	{
		if (Admit(Intake, Big))
		{
			++Through;
			Intake.Handled();
		}
	}
	EXPECT_EQ(Through, int32(FDevToolsIntake::CallBytesBurst / double(Big.size())));
	FPlatformTime::DisableManualClock();
}

TEST(DevToolsIntakeTest, DropsAreReportedOnceABurst)
{
	FDevToolsDropReport Report;
	FDevToolsDrops Drops;
	Drops.Calls = 3;
	EXPECT_EQ(Report.Update(Drops, 100.0).Calls, 3);
	Drops.Calls = 50;
	Drops.Waiting = 1;
	EXPECT_EQ(Report.Update(Drops, 101.0).Total(), 0) << "the same burst";
	EXPECT_EQ(Report.Update(Drops, 110.0).Total(), 0) << "nothing new";
	Drops.Waiting = 2;
	const FDevToolsDrops Next = Report.Update(Drops, 110.0 + FDevToolsDropReport::QuietSeconds);
	EXPECT_EQ(Next.Calls, 0);
	EXPECT_EQ(Next.Waiting, 1) << "a new burst after a quiet while";
}

// A session takes its caps from the settings when it starts listening: lowered, they hold for its
// calls and for what it has waiting; the drop report's quiet time is a setting too.
TEST(DevToolsIntakeTest, ASessionsCapsAndTheReportsQuietTimeAreSettings)
{
	const VornicTests::FScopedSetting Burst(TEXT("WebBrowser"), TEXT("BridgeCallBurst"), TEXT("10"));
	const VornicTests::FScopedSetting Rate(TEXT("WebBrowser"), TEXT("BridgeCallsPerSecond"), TEXT("4"));
	const VornicTests::FScopedSetting Waiting(TEXT("WebBrowser"), TEXT("MaxWaitingCallBytes"), TEXT("65536"));
	const VornicTests::FScopedSetting Quiet(TEXT("WebBrowser"), TEXT("DropReportQuietSeconds"), TEXT("1"));
	FPlatformTime::EnableManualClock();
	FDevToolsIntake Intake;
	const FString Page(Session.c_str());
	Intake.Listen(Page, {FString(FDevToolsIntake::BridgeCallMethod)});
	int32 Through = 0;
	for (int32 I = 0; I < 100; ++I)
	{
		if (Admit(Intake, Call(10)))
		{
			++Through;
			Intake.Handled();
		}
	}
	EXPECT_EQ(Through, 10);
	FPlatformTime::AdvanceManualClock(0.5);
	EXPECT_TRUE(Admit(Intake, Call(10)));
	EXPECT_TRUE(Admit(Intake, Call(10)));
	EXPECT_FALSE(Admit(Intake, Call(10))) << "4 a second";
	Intake.Handled();
	Intake.Handled();

	// Calls of 20,000 characters: three fit in 64 KiB waiting, the fourth is dropped.
	FPlatformTime::AdvanceManualClock(60.0);
	Through = 0;
	for (int32 I = 0; I < 5; ++I)
	{
		Through += Admit(Intake, Call(20000)) ? 1 : 0;
	}
	EXPECT_EQ(Through, 3);
	EXPECT_EQ(Intake.GetDrops(Page).Waiting, 2);
	FPlatformTime::DisableManualClock();

	FDevToolsDropReport Report;
	FDevToolsDrops Drops;
	Drops.Calls = 1;
	EXPECT_EQ(Report.Update(Drops, 100.0).Calls, 1);
	Drops.Calls = 2;
	EXPECT_EQ(Report.Update(Drops, 101.5).Calls, 1) << "a new burst after the setting's second";
}
