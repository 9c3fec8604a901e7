// The grab action in a listen-server room and on its own: the owning client's early attachment
// confirmed by the server, the release under the scene root on every machine, a refused grab put
// back at the server's pose, implausible client poses ignored, and capped throws; the caps of what a
// server takes of its clients' transforms, hands and throws follow their settings.
#include "../SceneNodes/NodeRoomFixture.h"
#include "../SceneNodes/NodeTestWorld.h"

#include "ActionEventRecorder.h"

#include "Actions/VornicActionDockComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicVRActor.h"
#include "Characters/VornicVRCharacter.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/UnrealType.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "EngineUtils.h"
#include "Managers/VornicDockingManager.h"
#include "Managers/VornicViewerSceneManager.h"

#include <limits>

using namespace VornicNodeTests;

namespace
{
	constexpr int32 Ada = 1;

	class GrabRoom : public FNodeRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			PrepareClientScene(Ada);
			// Ada's desktop character, hers on her machine.
			AdaOnHost = Host->SpawnActor<AVornicDesktopCharacter>();
			ASSERT_NE(AdaOnHost, nullptr);
			ServerPlayer(Ada)->Possess(AdaOnHost);
			ASSERT_TRUE(Session->TickUntil([&] {
				AdaHere = CopyOn(Ada, AdaOnHost);
				return AdaHere && AdaHere->GetLocalRole() == ROLE_AutonomousProxy;
			}));
			AdaOnHost->SetActorLocation(FVector(0, 0, 100));
			// A crate under the scene root, grabbable through its grab action.
			SceneRoot = HostNode<AVornicDocumentNode>(TEXT("Scene"));
			GameState->GetSceneManager()->SetTheScene(SceneRoot);
			Crate = HostNode(TEXT("Crate"));
			Crate->SetParentNode(SceneRoot, TEXT("KeepWorld"));
			Crate->SetNodeGlobalTransform(FTransform(FQuat::Identity, FVector(0.5, 0, 0)));
			Crate->MakeNodeGrabbable(true);
			Grab = Cast<UVornicActionGrabComponent>(Crate->GetInteractionComponent(TriggerChannel::Channel0));
			ASSERT_NE(Grab, nullptr);
			CrateHere = Arrived(Ada, Crate);
			ASSERT_NE(CrateHere, nullptr);
			ASSERT_TRUE(Session->TickUntil([&] { return (GrabHere = CopyOn(Ada, Grab)) != nullptr; }));
			ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Ada, SceneRoot) != nullptr; }));
			Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>()->GetSceneManager()->SetTheScene(CopyOn(Ada, SceneRoot));
		}

		// The parameters of Ada's grab of the crate, on the host or on her machine.
		static FInteractionPropagationParamaters ParamsFor(AVornicDesktopCharacter* Character, AVornicTransformNode* Node)
		{
			FInteractionPropagationParamaters Params;
			Params.Character = Character;
			Params.InteractionID = 0;
			Params.GrabComponent = Character->GrabComponent;
			Params.Node = Node;
			return Params;
		}
		FInteractionPropagationParamaters ServerParams() const { return ParamsFor(AdaOnHost, Crate); }
		FInteractionPropagationParamaters ClientParams() const { return ParamsFor(AdaHere, CrateHere); }

		static FVector WorldLocation(const AVornicTransformNode* Node) { return Node->GetBaseComponent()->GetComponentLocation(); }

		AVornicDesktopCharacter* AdaOnHost = nullptr;
		AVornicDesktopCharacter* AdaHere = nullptr;
		AVornicDocumentNode* SceneRoot = nullptr;
		AVornicTransformNode* Crate = nullptr;
		AVornicTransformNode* CrateHere = nullptr;
		UVornicActionGrabComponent* Grab = nullptr;
		UVornicActionGrabComponent* GrabHere = nullptr;
	};
}

TEST_F(GrabRoom, TheOwningClientsGrabIsConfirmedAndReleasedUnderTheSceneRoot)
{
	// Ada attaches at once; nobody else can take the crate meanwhile.
	GrabHere->SimulateBeginGrabOnClient(ClientParams());
	EXPECT_TRUE(CrateHere->GetBaseComponent()->IsAttachedTo(AdaHere->GrabComponent));
	EXPECT_FALSE(GrabHere->CanBeGrabbed());
	EXPECT_FALSE(GrabHere->IsGrabbingActive());

	// The server grabs with the pose Ada had relative to her hand.
	const FTransform InHand(FQuat::Identity, FVector(20, 0, 0));
	FInteractionPropagationParamaters Begin = ServerParams();
	Begin.SetParam(TEXT("clientbegintrasform"), FVariant(InHand));
	const UActionEventRecorder* Started = UActionEventRecorder::ListenTo(Grab, true);
	const FInteractionPropagationResponse Response = Grab->PropagateBeginInteraction(Begin, TriggerChannel::Channel0);
	EXPECT_TRUE(Response.bHandled);
	EXPECT_EQ(Response.Action, Grab);
	EXPECT_EQ(Started->Heard, TArray<UVornicActionComponent*>({Grab}));
	EXPECT_TRUE(Grab->IsGrabbingActive());
	EXPECT_EQ(Grab->GetGrabbingCharacter(), static_cast<IVornicCharacterInterface*>(AdaOnHost));
	EXPECT_FALSE(Grab->CanBeGrabbed());
	EXPECT_TRUE(Crate->GetBaseComponent()->IsAttachedTo(AdaOnHost->GrabComponent));
	EXPECT_TRUE(Crate->GetBaseComponent()->GetRelativeTransform().Equals(InHand, 1e-6));
	// Ada's machine hears the confirmation and keeps its own attachment.
	ASSERT_TRUE(Session->TickUntil([&] { return GrabHere->IsGrabbingActive(); }));
	EXPECT_FALSE(GrabHere->IsSimulatedOnClient());
	EXPECT_TRUE(CrateHere->GetBaseComponent()->IsAttachedTo(AdaHere->GrabComponent));

	// Ada lets go; her end pose is not a number, so the server keeps the crate where it has it.
	const FVector Held = WorldLocation(Crate);
	GrabHere->SimulateEndGrabOnClient(ClientParams());
	EXPECT_EQ(CrateHere->GetBaseComponent()->GetAttachParent(), CopyOn(Ada, SceneRoot)->GetBaseComponent());
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	FInteractionPropagationParamaters End = ServerParams();
	End.SetParam(UVornicActionGrabComponent::ClientEndTransformKey, FVariant(FTransform(FQuat::Identity, FVector(NaN, 0, 0))));
	const UActionEventRecorder* Ended = UActionEventRecorder::ListenTo(Grab, false);
	Grab->PropagateEndInteraction(End, TriggerChannel::Channel0);
	EXPECT_EQ(Ended->Heard, TArray<UVornicActionComponent*>({Grab}));
	EXPECT_FALSE(Grab->IsGrabbingActive());
	EXPECT_TRUE(Grab->CanBeGrabbed());
	EXPECT_FALSE(Crate->GetBaseComponent()->GetComponentTransform().ContainsNaN());
	EXPECT_TRUE(WorldLocation(Crate).Equals(Held, 1e-6));
	// Released under the scene root itself, not under a pseudo parent.
	EXPECT_EQ(Crate->GetBaseComponent()->GetAttachParent(), SceneRoot->GetBaseComponent());
	EXPECT_EQ(Crate->GetParentNode(), SceneRoot);
	ASSERT_TRUE(Session->TickUntil([&] { return !GrabHere->IsGrabbingActive(); }));
	EXPECT_FALSE(CrateHere->GetBaseComponent()->GetComponentTransform().ContainsNaN());
	ASSERT_TRUE(Session->TickUntil([&] { return WorldLocation(CrateHere).Equals(Held, 1e-3); }));
	EXPECT_EQ(CrateHere->GetBaseComponent()->GetAttachParent(), CopyOn(Ada, SceneRoot)->GetBaseComponent());
}

TEST_F(GrabRoom, ARefusedGrabIsPutBackAtTheServersPose)
{
	const FTransform ServerPose = Crate->GetBaseComponent()->GetComponentTransform();
	AdaHere->SetActorLocation(FVector(300, 200, 100));
	GrabHere->SimulateBeginGrabOnClient(ClientParams());
	AdaHere->GrabComponent->SetWorldLocation(FVector(400, 400, 400));
	ASSERT_FALSE(WorldLocation(CrateHere).Equals(ServerPose.GetTranslation(), 1.0));

	// The server answered no: back under the root at the server's pose, free to grab again.
	USceneComponent* RootHere = CopyOn(Ada, SceneRoot)->GetBaseComponent();
	GrabHere->Client_CancelGrabbing(RootHere, ServerPose);
	EXPECT_FALSE(GrabHere->IsSimulatedOnClient());
	EXPECT_TRUE(GrabHere->CanBeGrabbed());
	EXPECT_EQ(CrateHere->GetBaseComponent()->GetAttachParent(), RootHere);
	EXPECT_TRUE(WorldLocation(CrateHere).Equals(ServerPose.GetTranslation(), 1e-6));

	// A cancel with a pose that is not a number re-parents but keeps the node where it is.
	GrabHere->SimulateBeginGrabOnClient(ClientParams());
	const FVector Before = WorldLocation(CrateHere);
	GrabHere->Client_CancelGrabbing(RootHere, FTransform(FQuat::Identity, FVector(0, std::numeric_limits<double>::infinity(), 0)));
	EXPECT_EQ(CrateHere->GetBaseComponent()->GetAttachParent(), RootHere);
	EXPECT_TRUE(WorldLocation(CrateHere).Equals(Before, 1e-6));
}

TEST_F(GrabRoom, AnImplausibleBeginPoseIsNotApplied)
{
	struct FCase
	{
		const char* Name;
		FTransform Pose;
	};
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const FCase Cases[] = {
		{"not a number", FTransform(FQuat::Identity, FVector(NaN, 0, 0))},
		{"beyond reach", FTransform(FQuat::Identity, FVector(1e12, 0, 0))},
		{"zero scale", FTransform(FQuat::Identity, FVector(1, 0, 0), FVector::ZeroVector)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FInteractionPropagationParamaters Begin = ServerParams();
		Begin.SetParam(UVornicActionGrabComponent::ClientBeginTransformKey, FVariant(Case.Pose));
		Grab->PropagateBeginInteraction(Begin, TriggerChannel::Channel0);
		EXPECT_TRUE(Grab->IsGrabbingActive());
		EXPECT_FALSE(Crate->GetBaseComponent()->GetComponentTransform().ContainsNaN());
		EXPECT_FALSE(Crate->GetBaseComponent()->GetComponentScale().IsNearlyZero());
		Grab->PropagateEndInteraction(ServerParams(), TriggerChannel::Channel0);
	}
}

// Throws ------------------------------------------------------------------------------------------------

class GrabThrow : public FNodeTest
{
protected:
	// A grabbable crate on its own, and a desktop user whose hand holds what it grabs.
	void SpawnCrateAndUser()
	{
		Crate = Spawn(TEXT("Crate"));
		Crate->FinalizeLoad();
		Crate->MakeNodeGrabbable(true);
		Grab = Cast<UVornicActionGrabComponent>(Crate->GetInteractionComponent(TriggerChannel::Channel0));
		User = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
		ASSERT_NE(Grab, nullptr);
		ASSERT_NE(User, nullptr);
		Params.Character = User;
		Params.InteractionID = 0;
		Params.GrabComponent = User->GrabComponent;
	}

	AVornicTransformNode* Crate = nullptr;
	UVornicActionGrabComponent* Grab = nullptr;
	AVornicDesktopCharacter* User = nullptr;
	FInteractionPropagationParamaters Params;
};

TEST_F(GrabThrow, EveryThrowIsCapped)
{
	AVornicVRCharacter* Headset = World->GetWorld()->SpawnActor<AVornicVRCharacter>();
	AVornicCommonCharacter* Desktop = World->GetWorld()->SpawnActor<AVornicCommonCharacter>();
	ASSERT_TRUE(Headset && Desktop);
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	struct FCase
	{
		const char* Name;
		AVornicCommonCharacter* Character;
		float Strength;
		FVector Hand;
		FVector Expected;
	};
	const double Factor = static_cast<double>(1.7f);
	const FCase Cases[] = {
		{"headset hand", Headset, 1.0f, FVector(100, 0, 0), FVector(100 * Factor, 0, 0)},
		{"strong headset throw capped", Headset, 20.0f, FVector(100, 0, 0), FVector(1500, 0, 0)},
		{"desktop hand kept", Desktop, 1.0f, FVector(1000, 0, 0), FVector(1000, 0, 0)},
		{"desktop hand capped", Desktop, 1.0f, FVector(3000, 0, 0), FVector(1500, 0, 0)},
		{"diagonal capped to its length", Desktop, 1.0f, FVector(3000, 4000, 0), FVector(900, 1200, 0)},
		{"not a number thrown still", Desktop, 1.0f, FVector(NaN, 0, 0), FVector::ZeroVector},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Headset->PhysicsThrowStrength = Case.Strength;
		Case.Character->PhysicsHands.Add(3, FPhysicsHandInfo{Case.Hand});
		EXPECT_TRUE(UVornicActionGrabComponent::ThrowVelocity(Case.Character, 3).Equals(Case.Expected, 1e-9));
	}
	EXPECT_TRUE(UVornicActionGrabComponent::ThrowVelocity(nullptr, 3).IsZero());
}

TEST_F(GrabThrow, WhatTheServerTakesOfClientTransformsHandsAndThrowsFollowsItsSettings)
{
	// The settings of the game ini, for this test only.
	struct FSettings
	{
		const TCHAR* Section = TEXT("/Script/VornicRIZiziri.VornicViewerGameMode");
		const TCHAR* Keys[4] = {TEXT("MaxClientDistance"), TEXT("MaxHandSpeed"), TEXT("MaxThrowSpeed"), TEXT("MaxHandBones")};
		FSettings(std::initializer_list<const TCHAR*> Values)
		{
			int32 Index = 0;
			for (const TCHAR* Value : Values)
			{
				GConfig->SetString(Section, Keys[Index++], Value, GGameIni);
			}
		}
		~FSettings()
		{
			for (const TCHAR* Key : Keys)
			{
				GConfig->RemoveKey(Section, Key, GGameIni);
			}
		}
	} Settings{TEXT("1000"), TEXT("200"), TEXT("50"), TEXT("2")};

	// A transform or pose within the distance is taken, one past it is not, whoever sends it.
	for (const double X : {999.0, 1001.0})
	{
		SCOPED_TRACE(X);
		const FTransform Pose(FQuat::Identity, FVector(X, 0, 0));
		const bool bWithin = X < 1000.0;
		EXPECT_EQ(UVornicActionGrabComponent::IsPlausibleTransform(Pose), bWithin);
		EXPECT_EQ(AVornicVRCharacter::IsAcceptablePose(Pose), bWithin);
		EXPECT_EQ(AVornicVRActor::IsAcceptableHandPose({NAME_None}, {Pose.GetLocation()}, {FQuat::Identity}), bWithin);
	}
	// Bones of a hand pose.
	EXPECT_TRUE(AVornicVRActor::IsAcceptableHandPose({NAME_None, NAME_None}, {}, {}));
	EXPECT_FALSE(AVornicVRActor::IsAcceptableHandPose({NAME_None, NAME_None, NAME_None}, {}, {}));

	// A hand's reported speed is cut to its cap, a throw to its own.
	AVornicCommonCharacter* Desktop = World->GetWorld()->SpawnActor<AVornicCommonCharacter>();
	ASSERT_NE(Desktop, nullptr);
	Desktop->PhysicsHands.Add(3, FPhysicsHandInfo{FVector::ZeroVector});
	Desktop->Server_SendHandVelocity(FVector(0, 300, 0), 3);
	EXPECT_TRUE(Desktop->GetPhysicsHandInfo(3).HandVelocity.Equals(FVector(0, 200, 0), 1e-9));
	EXPECT_TRUE(UVornicActionGrabComponent::ThrowVelocity(Desktop, 3).Equals(FVector(0, 50, 0), 1e-9));
}

TEST_F(GrabThrow, StandaloneGrabsNeedNoClientPoseAndHoverNeverHighlights)
{
	SpawnCrateAndUser();
	ASSERT_FALSE(HasFatalFailure());

	Crate->SetNodeHighlight(9, true, false);
	for (TriggerChannel Channel : {TriggerChannel::Channel0, TriggerChannel::Channel2})
	{
		EXPECT_TRUE(Grab->PropagateBeginHover({}, Channel).bHandled);
		EXPECT_TRUE(Grab->PropagateEndHover({}, Channel).bHandled);
	}
	EXPECT_TRUE(Grab->PropagateBeginOverlap({}).bHandled);
	EXPECT_EQ(Crate->GetNodeHighlight(), 9);

	const FVector Before = Crate->GetBaseComponent()->GetComponentLocation();
	Grab->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
	EXPECT_TRUE(Crate->GetBaseComponent()->IsAttachedTo(User->GrabComponent));
	EXPECT_TRUE(Crate->GetBaseComponent()->GetComponentLocation().Equals(Before, 1e-6));
	Grab->PropagateEndInteraction(Params, TriggerChannel::Channel0);
	EXPECT_FALSE(Crate->GetBaseComponent()->IsAttachedTo(User->GrabComponent));
	EXPECT_TRUE(Crate->GetBaseComponent()->GetComponentLocation().Equals(Before, 1e-6));
}

// Scene scripts bind an action's start and end events by name and read its answers' fields.
TEST_F(GrabThrow, AnActionsStartAndEndEventsAndItsAnswerAreReachableByName)
{
	SpawnCrateAndUser();
	ASSERT_FALSE(HasFatalFailure());
	UActionEventRecorder* Recorder = NewObject<UActionEventRecorder>(Grab);
	for (const TCHAR* Event : {TEXT("OnStartAction"), TEXT("OnEndAction")})
	{
		const FMulticastDelegateProperty* Property = CastField<FMulticastDelegateProperty>(UVornicActionComponent::StaticClass()->FindPropertyByName(Event));
		ASSERT_NE(Property, nullptr) << TCHAR_TO_UTF8(Event);
		Property->ContainerPtrToValuePtr<FMulticastScriptDelegate>(Grab)->AddUnique(FScriptDelegate(Recorder, TEXT("Hear")));
	}
	Grab->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
	Grab->PropagateEndInteraction(Params, TriggerChannel::Channel0);
	EXPECT_EQ(Recorder->Heard, TArray<UVornicActionComponent*>({Grab, Grab}));

	const UScriptStruct* Answer = FInteractionPropagationResponse::StaticStruct();
	ASSERT_NE(Answer, nullptr);
	for (const TCHAR* Field : {TEXT("bHandled"), TEXT("Node"), TEXT("Action")})
	{
		EXPECT_NE(Answer->FindPropertyByName(Field), nullptr) << TCHAR_TO_UTF8(Field);
	}
}

// The docks that take the grabbed node hear of the grab once it is made, on every machine; a grab
// that stops early (a physics grab with no body to carry) tells them nothing.
TEST_F(GrabThrow, DocksHearOfAGrabOnceItIsMadeOnEveryMachine)
{
	AVornicTransformNode* Socket = Spawn(TEXT("Socket"));
	AVornicTransformNode* Plug = Spawn(TEXT("Plug"));
	Plug->FinalizeLoad();
	Plug->MakeNodeGrabbable(true);
	auto* Dock = NewObject<UVornicActionDockComponent>(Socket);
	Dock->DockTargetsByGuid.Add(Plug->GetEntityGuid(), FMatrix::Identity);
	Dock->RegisterComponent();
	auto* Grab = Cast<UVornicActionGrabComponent>(Plug->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_NE(Grab, nullptr);
	AVornicDesktopCharacter* User = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	ASSERT_NE(User, nullptr);
	UVornicDockingManager* Docking = World->GameState->DockingManagerInstance;
	ASSERT_NE(Docking, nullptr);
	const int32 Named = Docking->Docks.Num();

	Grab->PerformGrabbing(User, User->GrabComponent, false);
	EXPECT_EQ(Docking->Docks.Num(), Named) << "a grab that did not happen";
	EXPECT_FALSE(Plug->GetBaseComponent()->IsAttachedTo(User->GrabComponent));

	// A machine without authority over the node (a client) tells its docks too.
	Plug->SetRole(ROLE_SimulatedProxy);
	Grab->PerformGrabbing(User, User->GrabComponent, true);
	EXPECT_TRUE(Plug->GetBaseComponent()->IsAttachedTo(User->GrabComponent));
	EXPECT_EQ(Docking->Docks.Num(), Named + 1);
	Plug->SetRole(ROLE_Authority);
}

// A client that lets go of a node whose parent is an ordinary node puts it under a local stand-in
// of that parent, made on the first release and taken again by later ones (the node then hangs
// under the stand-in, which is no reason for a stand-in of the stand-in).
TEST_F(GrabRoom, ClientReleasesUnderAParentNodeShareOneLocalStandIn)
{
	AVornicTransformNode* Shelf = HostNode(TEXT("Shelf"));
	Shelf->SetParentNode(SceneRoot, TEXT("KeepWorld"));
	Crate->SetParentNode(Shelf, TEXT("KeepWorld"));
	AVornicTransformNode* ShelfHere = Arrived(Ada, Shelf);
	ASSERT_NE(ShelfHere, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return CrateHere->GetParentNode() == ShelfHere; }));
	const auto StandIns = [&] {
		TArray<AVornicTransformNode*> Found;
		for (TActorIterator<AVornicTransformNode> It(Session->GetClientWorld(Ada)); It; ++It)
		{
			if (It->IsPseudoParent() && !It->IsActorBeingDestroyed())
			{
				Found.Add(*It);
			}
		}
		return Found;
	};
	ASSERT_TRUE(StandIns().IsEmpty());
	for (int32 Release = 0; Release < 3; ++Release)
	{
		GrabHere->SimulateBeginGrabOnClient(ClientParams());
		GrabHere->SimulateEndGrabOnClient(ClientParams());
		Session->TickFrames(2);
		const TArray<AVornicTransformNode*> Now = StandIns();
		ASSERT_EQ(Now.Num(), 1) << "release " << Release;
		EXPECT_EQ(Now[0]->GetReplacementNode(), ShelfHere);
		EXPECT_EQ(CrateHere->GetParentNode(), Now[0]);
	}
}
