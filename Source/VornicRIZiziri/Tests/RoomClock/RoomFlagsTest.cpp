// A node made to glow, grabbable or hidden by a user on one machine changes the same node on the
// other; an event naming no known node changes nothing; what the applier changes goes back to nobody.
#include "RoomMachines.h"

#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

TEST(RoomFlags, GlowGrabbableAndVisibilityReachThePeerAndGoNoFurther)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	Relay.Deliver();
	AVornicTransformNode* LampOnHost = Host.Node(4);
	AVornicTransformNode* LampOnGuest = Guest.Node(4);
	const FString Guid = Host.Session->NodeGuid(LampOnHost);

	Host.Session->NotifyGlow(LampOnHost, true);
	Host.Session->NotifyGrabbable(LampOnHost, false);
	Host.Session->NotifyVisibility(LampOnHost, false);
	const int32 Sent = Relay.Seen.Num();
	Relay.Deliver();
	EXPECT_EQ(Relay.Seen.Num() - Sent, 3) << "the peer sends nothing back";
	EXPECT_TRUE(LampOnGuest->IsNodeGlowing());
	EXPECT_FALSE(LampOnGuest->IsViewerVisible());
	EXPECT_TRUE(Guest.Session->RoomGlows.Contains(Guid));
	EXPECT_TRUE(Host.Session->RoomGlows.Contains(Guid));
	ASSERT_TRUE(Guest.Session->GrabbableFlags.Contains(Guid));
	EXPECT_FALSE(Guest.Session->GrabbableFlags[Guid]);

	Host.Session->NotifyGlow(LampOnHost, false);
	Host.Session->NotifyVisibility(LampOnHost, true);
	Relay.Deliver();
	EXPECT_FALSE(LampOnGuest->IsNodeGlowing());
	EXPECT_TRUE(LampOnGuest->IsViewerVisible());
	EXPECT_FALSE(Guest.Session->RoomGlows.Contains(Guid));

	// Events for nodes nobody has, or with ids that are no GUIDs, change nothing.
	for (const TCHAR* Text : {TEXT("{\"t\":\"ev\",\"k\":\"glow\",\"guid\":\"00000000-0000-0000-0000-0000000000ff\",\"on\":1}"),
			 TEXT("{\"t\":\"ev\",\"k\":\"vis\",\"guid\":[1],\"on\":0}"), TEXT("{\"t\":\"ev\",\"k\":\"grabon\",\"guid\":\"../x\",\"on\":\"no\"}")})
	{
		Relay.Queue.push_back({1, Text});
		Relay.Deliver();
	}
	EXPECT_EQ(Guest.Session->RoomGlows.Num(), 0);
	EXPECT_EQ(Guest.Session->GrabbableFlags.Num(), 1);
	EXPECT_TRUE(LampOnGuest->IsViewerVisible());
}

TEST(RoomFlags, AForwardedBatchOfAMissedChainSetsTheNodeFamiliesOnTheJoiner)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Joiner(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Joiner});
	Relay.Deliver();
	ASSERT_EQ(Joiner.Session->HostPeerId, 1);
	AVornicTransformNode* Lamp = Joiner.Node(8);
	Lamp->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	const FString Guid = Joiner.Session->NodeGuid(Lamp);
	// The joiner missed chains up to 3.
	Joiner.Session->JoinLineage = 3;
	const auto Batch = [&](int32 Lineage, int32 From) {
		const FString Text = FString::Printf(
			TEXT("{\"t\":\"ev\",\"k\":\"fx\",\"e\":%d,\"x\":{\"vis\":[[\"%s\",0]],\"cglow\":[[\"%s\",1,0,0]],\"grabon\":[[\"%s\",0]],\"zz\":5},\"q\":[]}"),
			Lineage, *Guid, *Guid, *Guid);
		Relay.Queue.push_back({From, Text});
		Relay.Deliver();
		Joiner.Frame();
	};
	Batch(4, 1);
	EXPECT_TRUE(Lamp->IsVisible(true)) << "a chain the joiner runs itself is not applied twice";
	Batch(2, 3);
	EXPECT_TRUE(Lamp->IsVisible(true)) << "batches come from the host only";
	Batch(2, 1);
	EXPECT_FALSE(Lamp->IsVisible(true));
	EXPECT_TRUE(Lamp->IsNodeGlowing());
	ASSERT_TRUE(Joiner.Session->GrabbableFlags.Contains(Guid));
	EXPECT_FALSE(Joiner.Session->GrabbableFlags[Guid]);
}

// A room variable written on one machine takes the value on the other; a value the receiver already
// holds writes nothing there, and a variable that is not a room variable is not sent.
TEST(RoomFlags, ARoomVariableReachesThePeerOnlyWhenItsValueChanges)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	Relay.Deliver();
	UEventsVariable* OnHost = Host.Machine.AddVariable(TEXT("Answer"), EVariableType::STRING, 7, TEXT("none"));
	UEventsVariable* OnGuest = Guest.Machine.AddVariable(TEXT("Answer"), EVariableType::STRING, 7, TEXT("none"));
	int32 Writes = 0;
	OnGuest->OnValueWritten.AddLambda([&Writes] { ++Writes; });

	OnHost->ValueFromString(TEXT("forty-two"));
	Host.Session->NotifyVariable(OnHost);
	Relay.Deliver();
	EXPECT_EQ(OnGuest->ValueToString(), TEXT("forty-two"));
	EXPECT_EQ(Writes, 1);
	// The same value again, and what the guest's own applier wrote, change nothing more.
	Host.Session->NotifyVariable(OnHost);
	Relay.Deliver();
	EXPECT_EQ(Writes, 1);

	// A variable outside the main package stays on its machine.
	UEventsVariable* Local = Host.Machine.AddVariable(TEXT("Local"), EVariableType::STRING, 8, TEXT("a"));
	Local->VariableGUID.PackageID = UVornicData::MainPackageID + 1;
	const int32 Sent = Relay.Seen.Num();
	Host.Session->NotifyVariable(Local);
	Relay.Deliver();
	EXPECT_EQ(Relay.Seen.Num(), Sent);
}
