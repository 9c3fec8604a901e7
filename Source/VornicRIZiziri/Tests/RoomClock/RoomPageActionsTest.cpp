// A scene page's requests in a room: what the user did travels from any machine and runs on each;
// what the page did by itself (a timer, a load script) travels and runs only from the host, so that
// every guest's copy of the page does not repeat it.
#include "RoomMachines.h"

#include "EventsSystems/VornicEventManager.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	using RoomPageActions = FHostAndGuestRoom;

	UVornicWebPageBridgeComponent* PageActionsBridgeOn(AVornicTransformNode* Node)
	{
		UVornicWebPageBridgeComponent* Bridge = NewObject<UVornicWebPageBridgeComponent>(Node, TEXT("PageBridge"));
		Bridge->RegisterComponent();
		return Bridge;
	}

	void PageActionsRecordDoor(FViewerMachine& On, TArray<FString>& Into)
	{
		On.Machine.Events->GetOrCreateDynamicCustomEvent(TEXT("OpenDoor")).AddLambda([&Into](const FString& Value) { Into.Add(Value); });
	}
}

TEST_F(RoomPageActions, WhatThePageDidByItselfTravelsFromTheHostOnlyAndWhatTheUserDidFromAnyone)
{
	UVornicWebPageBridgeComponent* HostPage = PageActionsBridgeOn(Host.Node(1));
	UVornicWebPageBridgeComponent* GuestPage = PageActionsBridgeOn(Guest.Node(1));
	TArray<FString> OnHost;
	TArray<FString> OnGuest;
	PageActionsRecordDoor(Host, OnHost);
	PageActionsRecordDoor(Guest, OnGuest);
	Relay.Deliver();
	const int32 Before = Relay.Of(TEXT("panel")).Num();

	// The guest's page by itself: neither sent nor run, here or there.
	GuestPage->JS_TriggerEvent(TEXT("OpenDoor"), TEXT("timer"), false);
	Relay.Deliver();
	EXPECT_EQ(Relay.Of(TEXT("panel")).Num(), Before);
	EXPECT_TRUE(OnGuest.IsEmpty());
	EXPECT_TRUE(OnHost.IsEmpty());

	// The guest's user: sent with the node, the action word and the value, and run on both machines.
	GuestPage->JS_TriggerEvent(TEXT("OpenDoor"), TEXT("click"), true);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("panel"));
	ASSERT_EQ(Sent.Num(), Before + 1);
	EXPECT_EQ(Sent.Last()->GetStringField(TEXT("a")), TEXT("ev"));
	EXPECT_EQ(Sent.Last()->GetStringField(TEXT("id")), TEXT("OpenDoor"));
	EXPECT_EQ(Sent.Last()->GetStringField(TEXT("v")), TEXT("click"));
	EXPECT_EQ(OnGuest, TArray<FString>{TEXT("click")});
	EXPECT_EQ(OnHost, TArray<FString>{TEXT("click")});

	// The host's page by itself: sent and run on both.
	HostPage->JS_TriggerEvent(TEXT("OpenDoor"), TEXT("load"), false);
	Relay.Deliver();
	EXPECT_EQ(Relay.Of(TEXT("panel")).Num(), Before + 2);
	EXPECT_EQ(OnHost, (TArray<FString>{TEXT("click"), TEXT("load")}));
	EXPECT_EQ(OnGuest, (TArray<FString>{TEXT("click"), TEXT("load")}));
}
