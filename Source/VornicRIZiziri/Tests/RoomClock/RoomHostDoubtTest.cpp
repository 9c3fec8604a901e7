// A newcomer whose snapshot came while it could not tell the room's host apart: on a relay that lists
// peers as they say, Mallory's hello names the host's account, so the newcomer refuses the host's
// frames, its snapshot among them. Once Mallory has gone and the host is known again, the newcomer
// asks again, whether it still waits or has gone on without the snapshot, and the host answers a
// peer that asks again once more.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	TSharedRef<FJsonObject> Json(const FString& Text)
	{
		const TSharedPtr<FJsonObject> Object = VornicCollab::FromJson(Text);
		check(Object.IsValid());
		return Object.ToSharedRef();
	}

	// The snapshot asks that travelled, and how many of them asked again.
	TPair<int32, int32> Asks(const FTestRelay& Relay)
	{
		TPair<int32, int32> Counted(0, 0);
		for (const TSharedPtr<FJsonObject>& Ask : Relay.Of(TEXT("syncask")))
		{
			++Counted.Key;
			Counted.Value += VornicCollab::JsonBool(Ask, TEXT("again"), false) ? 1 : 0;
		}
		return Counted;
	}

	void RunSeconds(FViewerMachine& Machine, double Seconds)
	{
		for (int32 Frame = 0; Frame < int32(Seconds * 60.0); ++Frame)
		{
			Machine.Frame();
		}
	}
}

TEST(RoomHostDoubt, ANewcomerWhoseSnapshotCameWhileTheHostCouldNotBeToldApartAsksAgainOnceItIs)
{
	struct FCase
	{
		const char* What;
		// When Mallory leaves, in seconds after the newcomer's ask.
		double LeavesAfter;
	};
	const FCase Cases[] = {
		{"Mallory leaves after the newcomer went on without the snapshot", 9.0},
		{"Mallory leaves while the newcomer still waits", 2.0},
	};
	for (const FCase& Case : Cases)
	{
		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host(Engine.GetGameInstance(), 1, true);
		FViewerMachine Ada(Engine.GetGameInstance(), 2, false);
		FTestRelay Relay;
		Relay.Join(Host.Session, 1);
		Relay.Welcome(Host.Session, 1);
		// The host's lamp is out; the newcomer's scene has it on.
		Host.Node(8)->SetVisibility(false, false);
		AVornicTransformNode* Lamp = Ada.Node(8);
		ASSERT_TRUE(Lamp->IsVisible(false));
		Relay.Deliver();

		Relay.Join(Ada.Session, 2);
		Ada.Session->HandleMessage(Json(TEXT(R"({"t":"welcome","id":2,"peers":[{"id":1,"uid":42,"name":"Host"},{"id":4,"uid":42,"name":"Mallory"}],"syncFrom":1})")));
		ASSERT_TRUE(Ada.Session->bHostInDoubt) << Case.What;
		Host.Session->HandleMessage(Json(TEXT(R"({"t":"join","peer":{"id":2,"uid":1002,"name":"Ada"}})")));
		// The ask reaches the host, whose announcement and answer the newcomer refuses.
		Relay.Deliver();
		EXPECT_EQ(Asks(Relay), (TPair<int32, int32>(1, 0))) << Case.What;
		EXPECT_TRUE(Ada.Session->bAwaitingSnapshot) << Case.What;
		EXPECT_EQ(Ada.Session->HostPeerId, -1) << Case.What;

		RunSeconds(Ada, Case.LeavesAfter);
		EXPECT_EQ(Ada.Session->bCaughtUp, Case.LeavesAfter > 8.0) << Case.What << ": gone on without it after 8 s";
		Ada.Session->HandleMessage(Json(TEXT(R"({"t":"leave","id":4})")));
		EXPECT_EQ(Ada.Session->HostPeerId, 1) << Case.What;
		EXPECT_EQ(Asks(Relay), (TPair<int32, int32>(1, 0))) << Case.What << ": the ask waits in the relay's queue";
		EXPECT_TRUE(Ada.Session->bAwaitingSnapshot) << Case.What;
		EXPECT_FALSE(Ada.Session->bCaughtUp) << Case.What;
		// The first ask's give-up time passes: the ask again is still waited for.
		RunSeconds(Ada, FMath::Max(9.5 - Case.LeavesAfter, 1.0));
		EXPECT_TRUE(Ada.Session->bAwaitingSnapshot) << Case.What;
		EXPECT_FALSE(Ada.Session->bCaughtUp) << Case.What;

		Relay.Deliver();
		EXPECT_EQ(Asks(Relay), (TPair<int32, int32>(2, 1))) << Case.What;
		EXPECT_FALSE(Ada.Session->bAwaitingSnapshot) << Case.What;
		EXPECT_TRUE(Ada.Session->bCaughtUp) << Case.What;
		EXPECT_FALSE(Lamp->IsVisible(false)) << Case.What << ": the host's state arrived";
	}
}

// The host answers each peer once per connection, and a peer that asks again once more: never a
// third time, and never twice for an ordinary ask.
TEST(RoomHostDoubt, TheHostAnswersAPeerThatAsksAgainOnceMore)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FTestRelay Relay;
	Relay.Join(Host.Session, 1);
	Relay.Welcome(Host.Session, 1);
	const auto Syncs = [&Relay] {
		int32 N = 0;
		for (const std::pair<int32, FString>& Sent : Relay.Queue)
		{
			N += Sent.second.Contains(TEXT("\"t\":\"sync\"")) ? 1 : 0;
		}
		return N;
	};
	struct FStep
	{
		const TCHAR* Ask;
		int32 Syncs;
	};
	const FStep Steps[] = {
		{TEXT(R"({"t":"ev","k":"syncask","from":2})"), 1},
		{TEXT(R"({"t":"ev","k":"syncask","from":2})"), 1},
		{TEXT(R"({"t":"syncreq","for":2})"), 1},
		{TEXT(R"({"t":"ev","k":"syncask","from":2,"again":1})"), 2},
		{TEXT(R"({"t":"ev","k":"syncask","from":2,"again":1})"), 2},
		{TEXT(R"({"t":"ev","k":"syncask","from":3,"again":1})"), 3},
		{TEXT(R"({"t":"ev","k":"syncask","from":3})"), 3},
	};
	for (const FStep& Step : Steps)
	{
		Host.Session->HandleMessage(Json(Step.Ask));
		EXPECT_EQ(Syncs(), Step.Syncs) << TCHAR_TO_UTF8(Step.Ask);
	}
	// A new connection gives every peer its snapshot again.
	Host.Session->HandleClosed(true, TEXT("lost"));
	Relay.Welcome(Host.Session, 1);
	Host.Session->HandleMessage(Json(TEXT(R"({"t":"ev","k":"syncask","from":2})")));
	EXPECT_EQ(Syncs(), 4);
}
