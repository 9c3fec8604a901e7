// The standalone headset's mixed-reality co-location: a hidden avatar co-locates when collision is
// removed, stick teleports stop, height buttons and bare-hand pinches raise and lower the user, and
// the sync exchange counts every user before telling every machine; the hub-menu gestures toggle
// the hub menu once each.
#include "../VR/VRSessionFixture.h"

#include "Characters/VornicPlayerState.h"
#include "Characters/VornicVROculusMobileCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

using namespace VornicVRTests;

namespace
{
	class FMixedRealityTest : public FVRSessionTest
	{
	protected:
		// The standalone headset pawn; with the room's hide-avatar option it hides its avatar and
		// co-locates once collision is removed.
		AVornicVROculusMobileCharacter* StartMR(const FXRScript& Script, bool bHideAvatar)
		{
			AVornicVROculusMobileCharacter* Character = Start<AVornicVROculusMobileCharacter>(Script);
			if (Character)
			{
				Player->Server_SetMultiplayerHideAvatar(bHideAvatar);
				Character->CreatePassthroughLayer();
				Character->Clients_RemoveCollision();
			}
			return Character;
		}

		// The headset, and the right hand tracked bare with the shape from the given time on.
		static FXRScript BareHandScript(const TCHAR* Shape, double From, double To)
		{
			FXRScript Script;
			Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
			const FTransform Wrist(FRotator::ZeroRotator, FVector(30.0, 20.0, 120.0));
			Script.AddHandGesture(0.0, EControllerHand::Right, FName(TEXT("open")), Wrist);
			Script.AddHandGesture(From, EControllerHand::Right, FName(Shape), Wrist);
			Script.AddHandGesture(To, EControllerHand::Right, FName(TEXT("open")), Wrist);
			return Script;
		}

		double Height() const { return Pawn()->OriginComponent->GetRelativeLocation().Z; }
	};
}

// The avatar hidden for mixed reality is hidden on the machine that hears it (every machine hears
// the multicast), an avatar model that comes later too, and shown again with what it hid only.
TEST_F(FMixedRealityTest, AnAvatarHiddenForMixedRealityIsHiddenAndShownAgain)
{
	AVornicVROculusMobileCharacter* Character = StartMR(StandingScript(), false);
	ASSERT_NE(Character, nullptr);
	auto ModelPart = [this](AVornicCommonCharacter* Wearer, bool bHidden) {
		AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
		UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Node);
		Part->SetupAttachment(Node->GetRootComponent());
		Part->RegisterComponent();
		Part->SetHiddenInGame(bHidden);
		Wearer->AvatarParent = Node;
		return Part;
	};
	UStaticMeshComponent* Face = ModelPart(Character, false);
	Character->Multicast_SetHideAvatarMR(true);
	EXPECT_TRUE(Character->bHideAvatarMR);
	EXPECT_TRUE(Face->bHiddenInGame);
	// A model set up afterwards is hidden within a frame; one hidden already stays hidden when shown.
	UStaticMeshComponent* Later = ModelPart(Character, false);
	Play->Tick(VornicVRTests::Frame);
	EXPECT_TRUE(Later->bHiddenInGame);
	UStaticMeshComponent* Kept = ModelPart(Character, true);
	Play->Tick(VornicVRTests::Frame);
	Character->Multicast_SetHideAvatarMR(false);
	EXPECT_FALSE(Face->bHiddenInGame);
	EXPECT_FALSE(Later->bHiddenInGame);
	EXPECT_TRUE(Kept->bHiddenInGame);
}

TEST_F(FMixedRealityTest, HiddenAvatarCoLocatesAndOnlyThenTheHeightButtonsWork)
{
	for (const bool bHide : {true, false})
	{
		AVornicVROculusMobileCharacter* Character = StartMR(StandingScript(), bHide);
		ASSERT_NE(Character, nullptr);
		EXPECT_EQ(Character->bHideAvatarMR, bHide);
		EXPECT_EQ(Character->GetVRNavigationMode() == EVornicVRNavigationMode::eMRCoLoc, bHide);
		EXPECT_EQ(Character->GetCapsuleComponent()->GetCollisionResponseToChannel(ECC_Pawn) == ECR_Ignore, bHide);
		// The common removal happened either way.
		EXPECT_TRUE(Character->IsBlockerRemovedHere());

		// Holding the add-height button raises the user one unit a frame; co-located only.
		const double Before = Height();
		Character->AddHeightStarted();
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			Play->Tick(VornicVRTests::Frame);
		}
		Character->AddHeightCompleted();
		Play->Tick(VornicVRTests::Frame);
		const double Raised = Height();
		EXPECT_NEAR(Raised - Before, bHide ? 10.0 : 0.0, 1.01) << bHide;
		RunFor(0.2);
		EXPECT_NEAR(Height(), Raised, 1e-6) << bHide;

		// Stick teleports show no arc while co-located.
		Character->BeginTeleportVR(AVornicVRCharacter::RightHandId);
		EXPECT_EQ(Character->RightHandController->bTeleporterActive, !bHide) << bHide;
		TearDown();
	}
}

TEST_F(FMixedRealityTest, SyncWaitsForEveryUserAndTellsEveryoneEachTime)
{
	AVornicVROculusMobileCharacter* Character = StartMR(StandingScript(), true);
	ASSERT_NE(Character, nullptr);
	AVornicViewerGameState* GameState = Play->GameState;
	int32 Broadcasts = 0;
	GameState->MRPlayersSyncedEvent.AddLambda([&Broadcasts] { ++Broadcasts; });
	GameState->SceneStartLocation = FVector(500.0, 200.0, 0.0);
	GameState->SceneStartDirection = FVector(0.0, 1.0, 0.0);
	AVornicPlayerState* Mine = Player->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(Mine, nullptr);
	AVornicPlayerState* Second = Play->AddRemotePlayer(TEXT("?Name=Two"))->GetPlayerState<AVornicPlayerState>();
	AVornicPlayerState* Third = Play->AddRemotePlayer(TEXT("?Name=Three"))->GetPlayerState<AVornicPlayerState>();
	ASSERT_TRUE(Second && Third);
	Second->bIsMRSynced = true;

	// The third user has not aligned yet: no one is told.
	Character->OnSyncMR();
	EXPECT_TRUE(Mine->bIsMRSynced);
	EXPECT_FALSE(GameState->bMRPlayersSynced);
	EXPECT_EQ(Broadcasts, 0);
	// The user was put at the scene start.
	EXPECT_NEAR(FVector::Dist2D(Character->GetActorLocation(), FVector(500.0, 200.0, 0.0)), 0.0, 1.0);

	Third->bIsMRSynced = true;
	Character->OnSyncMR();
	EXPECT_TRUE(GameState->bMRPlayersSynced);
	EXPECT_EQ(Broadcasts, 1);

	// A fourth user joins; once aligned too, everyone is told again.
	AVornicPlayerState* Fourth = Play->AddRemotePlayer(TEXT("?Name=Four"))->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(Fourth, nullptr);
	Character->Server_SyncMR();
	EXPECT_FALSE(GameState->bMRPlayersSynced);
	Fourth->bIsMRSynced = true;
	Character->Server_SyncMR();
	EXPECT_TRUE(GameState->bMRPlayersSynced);
	EXPECT_EQ(Broadcasts, 2);
}

TEST_F(FMixedRealityTest, SyncOutsideCoLocationDoesNothing)
{
	AVornicVROculusMobileCharacter* Character = StartMR(StandingScript(), false);
	ASSERT_NE(Character, nullptr);
	const FVector Before = Character->GetActorLocation();
	Play->GameState->SceneStartLocation = FVector(500.0, 200.0, 0.0);
	Character->OnSyncMR();
	EXPECT_FALSE(Player->GetPlayerState<AVornicPlayerState>()->bIsMRSynced);
	EXPECT_NEAR(FVector::Dist(Character->GetActorLocation(), Before), 0.0, 1e-6);
}

TEST_F(FMixedRealityTest, BareHandPinchesRaiseLowerAndSync)
{
	struct FCase
	{
		const TCHAR* Shape;
		double ExpectedRise;
		bool bSyncs;
	};
	for (const FCase& Case : {FCase{TEXT("pinch_middle"), 15.0, false}, FCase{TEXT("pinch_ring"), -15.0, false}, FCase{TEXT("pinch_little"), 0.0, true}})
	{
		AVornicVROculusMobileCharacter* Character = StartMR(BareHandScript(Case.Shape, 0.5, 0.8), true);
		ASSERT_NE(Character, nullptr);
		ASSERT_TRUE(Character->RightHandController && Character->RightHandController->IsHandTracked());
		RunTo(0.4);
		const double Before = Height();
		RunTo(1.2);
		// About 0.3 s of pinching at one unit a frame.
		EXPECT_NEAR(Height() - Before, Case.ExpectedRise, 6.0) << TCHAR_TO_UTF8(Case.Shape);
		EXPECT_DOUBLE_EQ(Character->GetThumbValue(AVornicVRCharacter::LeftHandId).Y, 0.0) << TCHAR_TO_UTF8(Case.Shape);
		EXPECT_EQ(Player->GetPlayerState<AVornicPlayerState>()->bIsMRSynced, Case.bSyncs) << TCHAR_TO_UTF8(Case.Shape);
		TearDown();
	}
}

TEST_F(FMixedRealityTest, GesturesOfAHandHoldingAControllerAreIgnored)
{
	AVornicVROculusMobileCharacter* Character = StartMR(StandingScript(), true);
	ASSERT_NE(Character, nullptr);
	ASSERT_FALSE(Character->RightHandController->IsHandTracked());
	Character->OnGesturePressed(TEXT("RightMiddlePinch"), AVornicVRCharacter::RightHandId);
	EXPECT_DOUBLE_EQ(Character->GetThumbValue(AVornicVRCharacter::LeftHandId).Y, 0.0);
	Character->OnGestureReleased(TEXT("rightpinkypinch"), AVornicVRCharacter::RightHandId);
	EXPECT_FALSE(Player->GetPlayerState<AVornicPlayerState>()->bIsMRSynced);
}

TEST_F(FMixedRealityTest, InAnActiveRoomTheSessionDecidesWhoIsAligned)
{
	AVornicVROculusMobileCharacter* Character = StartMR(StandingScript(), true);
	ASSERT_NE(Character, nullptr);
	AVornicViewerGameState* GameState = Play->GameState;
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(GameState);
	Room->bActive = true;
	ASSERT_EQ(UVornicCollabSceneSession::GetActive(Character), Room);
	int32 Broadcasts = 0;
	GameState->MRPlayersSyncedEvent.AddLambda([&Broadcasts] { ++Broadcasts; });
	// A user of this machine's server who has not aligned does not hold the room back: the room
	// counts its own peers.
	AVornicPlayerState* Other = Play->AddRemotePlayer(TEXT("?Name=Other"))->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(Other, nullptr);
	Character->Server_SyncMR();
	EXPECT_TRUE(Player->GetPlayerState<AVornicPlayerState>()->bIsMRSynced);
	EXPECT_FALSE(Other->bIsMRSynced);
	EXPECT_TRUE(GameState->bMRPlayersSynced);
	EXPECT_EQ(Broadcasts, 1);
}

TEST_F(FMixedRealityTest, HubMenuGesturesToggleTheHubMenuOnceUnlessTheMainMenuIsShown)
{
	AVornicVROculusMobileCharacter* Character = StartMR(BareHandScript(TEXT("open"), 0.5, 0.8), false);
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	ASSERT_TRUE(Character->RightHandController && Character->RightHandController->IsHandTracked());
	auto Shown = [Character] { return Character->GetHubMenu() && Character->GetHubMenu()->IsMenuShown(); };
	struct FStep
	{
		const TCHAR* Gesture;
		bool bPressed;
		bool bShownAfter;
	};
	// The button gesture toggles when it starts, the hand gesture when it ends; each exactly once.
	const FStep Steps[] = {
		{TEXT("HubMenuButton"), true, true},
		{TEXT("HubMenuButton"), false, true},
		{TEXT("hubmenuhand"), true, true},
		{TEXT("hubmenuhand"), false, false},
	};
	for (const FStep& Step : Steps)
	{
		if (Step.bPressed)
		{
			Character->OnGesturePressed(Step.Gesture, AVornicVRCharacter::RightHandId);
		}
		else
		{
			Character->OnGestureReleased(Step.Gesture, AVornicVRCharacter::RightHandId);
		}
		EXPECT_EQ(Shown(), Step.bShownAfter) << TCHAR_TO_UTF8(Step.Gesture) << (Step.bPressed ? " pressed" : " released");
	}
	// With the portal's main menu up the button gesture changes nothing.
	UVornicUIManager* UI = Play->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI->GetOrSpawnPortalMainGUIActor(), nullptr);
	UI->SetUIMode(EUIMode::ePORTAL);
	Character->OnGesturePressed(TEXT("HubMenuButton"), AVornicVRCharacter::RightHandId);
	EXPECT_FALSE(Shown());
}
