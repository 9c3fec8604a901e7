// Scene-logic commands on one user: field of view, speed and navigation words, riding on a moving
// node, investigating a node with the orbiting pawn, watching other users (characters and room
// peers) that may leave, the direction arrow, and vibration requests with their stop times.
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"
#include "BlockingBoxes.h"
#include "HapticHeadset.h"

#include "Camera/CameraComponent.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Components/BoxComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"
#include "Tools/VornicDirectionArrowActor.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	class ViewCommands : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			Player = Play->LocalController;
			Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn());
			ASSERT_TRUE(Desktop.IsValid());
		}

		AVornicTransformNode* BoxNode(const FVector& Centre) { return SpawnBlockingBoxNode(Play->GetWorld(), Centre, false); }
		// A node with a 40 cm mesh around Centre, so that it has bounds to frame.
		AVornicTransformNode* MeshNode(const FVector& Centre)
		{
			AVornic3DObjectNode* Node = Play->GetWorld()->SpawnActor<AVornic3DObjectNode>();
			Node->SetGeometryWithoutUpdate(0, MakeBoxGeometry(Centre - FVector(20), Centre + FVector(20)));
			Node->GetStaticMeshComponent()->UpdateMeshComp();
			return Node;
		}

		FTimerManager& Timers() { return Play->GetWorld()->GetTimerManager(); }

		std::unique_ptr<FPlayWorld> Play;
		AVornicController* Player = nullptr;
		TWeakObjectPtr<AVornicDesktopCharacter> Desktop;
	};
}

TEST_F(ViewCommands, FieldOfViewIsClampedAndZeroRestoresTheScenes)
{
	struct FCase
	{
		float Asked;
		float SceneFOV;
		float Expected;
	};
	const FCase Cases[] = {{60, 0, 60}, {200, 0, 170}, {2, 0, 5}, {0, 0, 90}, {-3, 70, 70}, {0, 400, 170}};
	for (const FCase& Case : Cases)
	{
		Play->GameState->StartData.FieldOfView = Case.SceneFOV;
		Player->SetPlayerFOV(Case.Asked);
		EXPECT_FLOAT_EQ(Desktop->GetCameraFOV(), Case.Expected) << Case.Asked << " in a scene of " << Case.SceneFOV;
	}
}

TEST_F(ViewCommands, SpeedAndNavigationWordsIgnoreCaseAndUnknownWordsChangeNothing)
{
	Player->SetSpeedMode(TEXT("RUN"));
	EXPECT_EQ(Desktop->GetSpeedMode(), ECharacterSpeedMode::eRunSpeed);
	Player->SetSpeedMode(TEXT("sprint"));
	EXPECT_EQ(Desktop->GetSpeedMode(), ECharacterSpeedMode::eRunSpeed);
	Player->SetSpeedMode(TEXT("walk"));
	EXPECT_EQ(Desktop->GetSpeedMode(), ECharacterSpeedMode::eWalkSpeed);
	// The multiplier takes effect at once; a multiplier that is not a number is refused.
	const float Before = Desktop->GetCharacterMovement()->MaxWalkSpeed;
	Player->SetSpeedMultiplier(2.0f);
	EXPECT_FLOAT_EQ(Desktop->GetCharacterMovement()->MaxWalkSpeed, 2.0f * Before);
	Player->SetSpeedMultiplier(std::numeric_limits<float>::quiet_NaN());
	EXPECT_FLOAT_EQ(Desktop->SpeedMultiplier, 2.0f);

	Player->SetUserNavigationMode(TEXT("Explore"));
	EXPECT_TRUE(Desktop->IsExploreMode());
	EXPECT_FALSE(Desktop->IsFlying());
	Player->SetUserNavigationMode(TEXT("fly"));
	EXPECT_TRUE(Desktop->IsFlying());
	EXPECT_FALSE(Desktop->IsExploreMode());
	Player->SetUserNavigationMode(TEXT("anything"));
	EXPECT_FALSE(Desktop->IsFlying());

	// Interaction words ignore case too; any other word leaves no mode.
	const std::pair<const TCHAR*, EInteractionMode> Modes[] = {{TEXT("drawing"), EInteractionMode::Drawing},
		{TEXT("SCENE BUILDING"), EInteractionMode::SceneBuilding}, {TEXT("Measurement"), EInteractionMode::Measurement},
		{TEXT("Capture"), EInteractionMode::None}};
	for (const auto& [Word, Expected] : Modes)
	{
		Player->SetInteractionMode(Word);
		EXPECT_EQ(Desktop->GetInteractionModeType(), Expected) << TCHAR_TO_UTF8(Word);
	}
}

TEST_F(ViewCommands, AnAttachedUserRidesTheNodeAndFliesAgainAfterDetaching)
{
	const TWeakObjectPtr<AVornicTransformNode> Node = BoxNode(FVector(300, 0, 0));
	Desktop->SetFlyMode(true);
	Player->UserAttach_Internal(Node.Get());
	EXPECT_EQ(Player->AttachedNode, Node.Get());
	EXPECT_TRUE(Desktop->bUserAttached);
	EXPECT_EQ(Desktop->GetCharacterMovement()->MovementMode, MOVE_None);
	const FVector Offset = Desktop->GetActorLocation() - Node->GetActorLocation();
	Node->SetActorLocation(FVector(300, 500, 0));
	EXPECT_NEAR((Desktop->GetActorLocation() - Node->GetActorLocation() - Offset).Size(), 0.0, 1e-3);

	Player->UserDetach_Internal();
	EXPECT_EQ(Player->AttachedNode, nullptr);
	EXPECT_FALSE(Desktop->bUserAttached);
	EXPECT_TRUE(Desktop->IsFlying());
	EXPECT_EQ(Desktop->GetAttachParentActor(), nullptr);
	// Detaching again (not attached) restores walking and leaves the pawn where it is.
	Desktop->SetFlyMode(false);
	const FVector Stay = Desktop->GetActorLocation();
	Player->UserDetach_Internal();
	EXPECT_EQ(Desktop->GetCharacterMovement()->MovementMode, MOVE_Walking);
	EXPECT_NEAR((Desktop->GetActorLocation() - Stay).Size(), 0.0, 1e-3);
}

TEST_F(ViewCommands, InvestigatingSwitchesToTheOrbitingPawnAndEndsWhereTheUserWas)
{
	const TWeakObjectPtr<AVornicTransformNode> Node = MeshNode(FVector(500, 300, 92));
	const FVector Start = Desktop->GetActorLocation();
	Player->StartInvestigate(Node.Get());
	EXPECT_TRUE(Player->bIsInvestigating);
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eMechanical);
	EXPECT_NE(Cast<AVornicMechanicalCharacter>(Player->GetPawn()), nullptr);
	EXPECT_EQ(Player->InvestigatedNode.Get(), Node.Get());
	// The orbit frames the node: its centre, one and a half diagonals away.
	const auto ExpectFramed = [this](AVornicTransformNode* Framed) {
		const AVornicMechanicalCharacter* Orbit = Cast<AVornicMechanicalCharacter>(Player->GetPawn());
		ASSERT_NE(Orbit, nullptr);
		const FBox Box = Framed->GetOverallBoundingBox();
		ASSERT_TRUE(Box.IsValid);
		EXPECT_EQ(Orbit->OrbitNode.Get(), Framed);
		EXPECT_NEAR((Orbit->OrbitTarget - Box.GetCenter()).Size(), 0.0, 1e-3);
		EXPECT_NEAR(Orbit->FollowDistance, 1.5 * (Box.Max - Box.Min).Size(), 1e-2);
	};
	ExpectFramed(Node.Get());
	// Investigating again while orbiting only changes the node.
	const TWeakObjectPtr<AVornicTransformNode> Other = MeshNode(FVector(-500, 0, 92));
	Player->StartInvestigate(Other.Get());
	EXPECT_TRUE(Player->bIsInvestigating);
	EXPECT_EQ(Player->InvestigatedNode.Get(), Other.Get());
	ExpectFramed(Other.Get());
	EXPECT_EQ(Player->PreInvestigateMode, ENavigationMode::eDesktop);

	Player->EndInvestigate();
	EXPECT_FALSE(Player->bIsInvestigating);
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::eDesktop);
	const APawn* Back = Player->GetPawn();
	ASSERT_NE(Cast<const AVornicDesktopCharacter>(Back), nullptr);
	EXPECT_NEAR((Back->GetActorLocation() - Start).Size2D(), 0.0, 1.0);
	// Ending twice does nothing more.
	Player->EndInvestigate();
	EXPECT_EQ(Player->GetPawn(), Back);
}

TEST_F(ViewCommands, ANavigationSwitchEndsObservingAndInvestigating)
{
	AVornicDesktopCharacter* Other = Play->GetWorld()->SpawnActor<AVornicDesktopCharacter>(FVector(300, 0, 92), FRotator::ZeroRotator);
	ASSERT_NE(Other, nullptr);
	const TWeakObjectPtr<AVornicDesktopCharacter> Observed = Other;
	Player->Client_ObserveUser(Other);
	EXPECT_EQ(Player->GetViewTarget(), Other);
	ASSERT_FALSE(Observed->GetHiddenFirstPersonComponents().IsEmpty());
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	EXPECT_FALSE(Player->ObservedCharacter.IsValid());
	ASSERT_TRUE(Observed.IsValid());
	EXPECT_TRUE(Observed->GetHiddenFirstPersonComponents().IsEmpty());
	EXPECT_EQ(Player->GetViewTarget(), Player->GetPawn());

	Player->StartInvestigate(BoxNode(FVector(500, 300, 92)));
	ASSERT_TRUE(Player->bIsInvestigating);
	// The orbiting pawn again keeps the investigation; any other mode ends it.
	Player->SetNavigationType(ENavigationMode::eMechanical, FVector::ZeroVector, FQuat::Identity);
	EXPECT_TRUE(Player->bIsInvestigating);
	Player->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	EXPECT_FALSE(Player->bIsInvestigating);
	const APawn* Walking = Player->GetPawn();
	Player->EndInvestigate();
	EXPECT_EQ(Player->GetPawn(), Walking);

	// From a mode other than walking or orbiting nothing is investigated.
	Player->SetNavigationType(ENavigationMode::e360, FVector::ZeroVector, FQuat::Identity);
	ASSERT_EQ(Player->GetViewerMode(), ENavigationMode::e360);
	const APawn* Panorama = Player->GetPawn();
	Player->StartInvestigate(BoxNode(FVector(500, 300, 92)));
	EXPECT_FALSE(Player->bIsInvestigating);
	EXPECT_EQ(Player->GetViewerMode(), ENavigationMode::e360);
	EXPECT_EQ(Player->GetPawn(), Panorama);
}

TEST_F(ViewCommands, AWatchedPeerIsHiddenUntilTheWatchMovesOnOrEnds)
{
	// Two room peers as this machine shows them, one wearing a gadget.
	const auto Peer = [this](const FVector& At, AVornicCollabPeerAvatar*& OutAvatar) {
		AVornicController* Proxy = Play->GetWorld()->SpawnActor<AVornicController>();
		Proxy->SetIsCollabProxy(true);
		OutAvatar = Play->GetWorld()->SpawnActor<AVornicCollabPeerAvatar>(At, FRotator::ZeroRotator);
		Proxy->Possess(OutAvatar);
		// The peer has streamed a pose with a controller in its right hand.
		OutAvatar->SetPoseTarget(At, FRotator::ZeroRotator, EVornicPeerMode::Walk);
		OutAvatar->SetHandTargets(TOptional<FTransform>(), FTransform(At));
		return Proxy;
	};
	AVornicCollabPeerAvatar* BoAvatar = nullptr;
	AVornicCollabPeerAvatar* CyAvatar = nullptr;
	AVornicController* Bo = Peer(FVector(300, 0, 92), BoAvatar);
	AVornicController* Cy = Peer(FVector(300, 300, 92), CyAvatar);
	ASSERT_TRUE(BoAvatar && CyAvatar);
	AVornicTransformNode* Hat = BoxNode(FVector(300, 0, 200));
	BoAvatar->WearGadget(Hat, -1);
	const auto Shown = [](const AVornicCollabPeerAvatar* Avatar) { return Avatar->YawPivot->IsVisible() && Avatar->RightController->IsVisible(); };
	ASSERT_TRUE(Shown(BoAvatar));

	Player->ObserveUser(Bo);
	EXPECT_TRUE(BoAvatar->IsObserved());
	EXPECT_FALSE(BoAvatar->YawPivot->IsVisible());
	EXPECT_FALSE(BoAvatar->HeadPivot->IsVisible());
	EXPECT_FALSE(BoAvatar->LeftController->IsVisible());
	EXPECT_FALSE(BoAvatar->RightController->IsVisible());
	EXPECT_FALSE(Hat->IsViewerVisible()) << "what the peer wears goes with it";
	EXPECT_EQ(Player->GetViewTarget(), BoAvatar);

	// Watching the next peer shows the first one again.
	Player->ObserveUser(Cy);
	EXPECT_TRUE(Shown(BoAvatar));
	EXPECT_TRUE(Hat->IsViewerVisible());
	EXPECT_FALSE(Shown(CyAvatar));
	Player->StopObserving();
	EXPECT_TRUE(Shown(CyAvatar));
	EXPECT_FALSE(CyAvatar->IsObserved());
	EXPECT_FALSE(Player->ObservedPeerAvatar.IsValid());
	EXPECT_EQ(Player->GetViewTarget(), Player->GetPawn());
}

TEST_F(ViewCommands, AWatchedUserOrAnArrowThatIsGoneLeavesNothingBehind)
{
	// The watched character leaves while it is watched.
	AVornicDesktopCharacter* Other = Play->GetWorld()->SpawnActor<AVornicDesktopCharacter>(FVector(300, 0, 92), FRotator::ZeroRotator);
	ASSERT_NE(Other, nullptr);
	Player->Client_ObserveUser(Other);
	Other->Destroy();
	Play->TickFor(0.5f);
	EXPECT_FALSE(Player->ObservedCharacter.IsValid());
	Player->StopObserving();
	EXPECT_EQ(Player->GetViewTarget(), Player->GetPawn());

	// The arrow is destroyed from outside: the next request makes a new one, removing it is safe.
	AVornicTransformNode* Door = BoxNode(FVector(500, 0, 92));
	Player->PointToNode(Door);
	AVornicDirectionArrowActor* First = Player->DirectionArrowActor.Get();
	ASSERT_NE(First, nullptr);
	First->Destroy();
	Play->TickFor(0.5f);
	EXPECT_FALSE(Player->DirectionArrowActor.IsValid());
	Player->RemovePointToNode();
	Player->PointToNode(Door);
	AVornicDirectionArrowActor* Second = Player->DirectionArrowActor.Get();
	ASSERT_NE(Second, nullptr);
	EXPECT_FALSE(Second->IsActorBeingDestroyed());
	EXPECT_EQ(Second->TrackingActor, Door);
	Player->RemovePointToNode();
	EXPECT_FALSE(Player->DirectionArrowActor.IsValid());
}

TEST_F(ViewCommands, VibrationWordsAndStopTimes)
{
	// The controllers of a scripted headset record the haptic values they are given.
	FHapticHeadset Headset;
	ASSERT_TRUE(Headset.System.IsValid());
	const TArray<FScriptedXRHapticEvent>& Log = Headset.Log();

	// "High" is the longest period; an unknown strength is 0.5; the left hand only.
	Player->EnableControllerVibration(TEXT("left"), TEXT("HIGH"), TEXT("loud"), 2.0f);
	EXPECT_TRUE(Timers().IsTimerActive(Player->LeftVibrationTimer));
	EXPECT_FALSE(Timers().IsTimerActive(Player->RightVibrationTimer));
	EXPECT_FLOAT_EQ(Timers().GetTimerRate(Player->LeftVibrationTimer), 1.0f);
	EXPECT_TRUE(Timers().IsTimerActive(Player->LeftVibrationStopTimer));
	// The first value comes after one period: amplitude 0.5, frequency 0, on the left hand.
	Play->TickFor(0.9f);
	EXPECT_EQ(Log.Num(), 0);
	Play->TickFor(0.2f);
	ASSERT_EQ(Log.Num(), 1);
	EXPECT_EQ(Log[0].Hand, EControllerHand::Left);
	EXPECT_FLOAT_EQ(Log[0].Amplitude, 0.5f);
	EXPECT_FLOAT_EQ(Log[0].Frequency, 0.0f);
	// The stop at two seconds ends the effect on that hand.
	Play->TickFor(1.0f);
	EXPECT_FALSE(Timers().IsTimerActive(Player->LeftVibrationTimer));
	ASSERT_FALSE(Log.IsEmpty());
	EXPECT_EQ(Log.Last().Hand, EControllerHand::Left);
	EXPECT_FLOAT_EQ(Log.Last().Amplitude, 0.0f);
	Headset.Clear();

	// A new request without a duration is not cut short by an earlier request's stop.
	Player->EnableControllerVibration(TEXT("Right"), TEXT("medium"), TEXT("High"), 1.0f);
	Player->EnableControllerVibration(TEXT("Right"), TEXT("x"), TEXT("x"), 0.0f);
	EXPECT_FLOAT_EQ(Timers().GetTimerRate(Player->RightVibrationTimer), 0.25f);
	Play->TickFor(1.5f);
	EXPECT_TRUE(Timers().IsTimerActive(Player->RightVibrationTimer));

	// Any other hand word means both; one disable of both stops both.
	Player->EnableControllerVibration(TEXT("both"), TEXT("x"), TEXT("x"), 0.0f);
	EXPECT_TRUE(Timers().IsTimerActive(Player->LeftVibrationTimer));
	Player->DisableControllerVibration(TEXT("either"));
	EXPECT_FALSE(Timers().IsTimerActive(Player->LeftVibrationTimer));
	EXPECT_FALSE(Timers().IsTimerActive(Player->RightVibrationTimer));
	// A medium strength is 0.75 on both hands, each through its own timer.
	Headset.Clear();
	Player->EnableControllerVibration(TEXT("any"), TEXT("Medium"), TEXT("MEDIUM"), 0.0f);
	Play->TickFor(0.55f);
	Player->DisableControllerVibration(TEXT("any"));
	TArray<EControllerHand> Vibrated;
	for (const FScriptedXRHapticEvent& Event : Log)
	{
		if (Event.Amplitude > 0.0f)
		{
			EXPECT_FLOAT_EQ(Event.Amplitude, 0.75f);
			Vibrated.AddUnique(Event.Hand);
		}
	}
	EXPECT_EQ(Vibrated, (TArray<EControllerHand>{EControllerHand::Right, EControllerHand::Left}));
}
