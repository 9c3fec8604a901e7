// The headset character's own set-up on the user's machine (render settings, the preview lines),
// mouse look while orbiting a scene-building target, and the tracking-space origin it shares with
// the other machines.
#include "VRSessionFixture.h"

#include "HAL/IConsoleManager.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Tools/VornicPreviewLinesActor.h"

using namespace VornicVRTests;

namespace
{
	// The console keeps each command once, at its latest use: a fresh marker entry tells the commands
	// sent after it from earlier ones.
	FString MarkConsoleHistory()
	{
		static int32 Count = 0;
		const FString Marker = FString::Printf(TEXT("test.marker %d"), ++Count);
		IConsoleManager::Get().AddConsoleHistoryEntry(TEXT(""), *Marker);
		return Marker;
	}

	TArray<FString> CommandsSince(const FString& Marker)
	{
		TArray<FString> History;
		IConsoleManager::Get().GetConsoleHistory(TEXT(""), History);
		TArray<FString> Sent;
		for (int32 Index = History.Find(Marker) + 1; Index > 0 && Index < History.Num(); ++Index)
		{
			Sent.Add(History[Index]);
		}
		return Sent;
	}
}

TEST_F(FVRSessionTest, AStandaloneHeadsetSetsItsRenderingAndOwnsItsPreviewLines)
{
	const FString Marker = MarkConsoleHistory();
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	const TArray<FString> Sent = CommandsSince(Marker);
	const TArray<FString> Expected = {TEXT("r.AntiAliasingMethod 2"), TEXT("r.DynamicGlobalIlluminationMethod 0"), TEXT("r.ReflectionMethod 0")};
	int32 Found = 0;
	for (const FString& Command : Sent)
	{
		if (Found < Expected.Num() && Command == Expected[Found])
		{
			++Found;
		}
	}
	EXPECT_EQ(Found, Expected.Num()) << "the three render settings, in order";

	TWeakObjectPtr<AVornicPreviewLinesActor> Lines = Character->LinesActor;
	ASSERT_TRUE(Lines.IsValid());
	EXPECT_TRUE(Lines->GetActorLocation().IsNearlyZero());
	// A second set-up request keeps the one pair of lines.
	Character->TrySetupVRPawn(Player);
	EXPECT_EQ(Character->LinesActor, Lines.Get());

	Character->Destroy();
	Play->Tick(Frame);
	EXPECT_TRUE(!Lines.IsValid() || Lines->IsActorBeingDestroyed());
}

TEST_F(FVRSessionTest, MouseLookWhileOrbitingMovesTheOrbitNotTheView)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.1);
	Character->InteractionHandler->SetSceneBuildingActive(true);
	// Holding the key with nothing being moved leaves the view free.
	Character->BeginSceneBuildingZooming();
	EXPECT_FALSE(Character->IsSceneBuildingZooming());
	UVornicSceneBuildingMode* Building = Character->InteractionHandler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(Building, nullptr);
	FVornicSetTargetInfo Carry;
	Carry.InteractionID = 0;
	Building->SetSceneBuildingTarget(GrabbableNodeAt(FVector(200, 0, 100)), Carry);
	ASSERT_TRUE(Building->IsInteracting());
	Character->BeginSceneBuildingZooming();
	ASSERT_TRUE(Character->IsSceneBuildingZooming());
	FCharacterMoveTransformInfo Info;
	Character->GetMoveTransformInfo(Info, 0);
	const FRotator Control = Player->GetControlRotation();

	Character->Turn(5.0f);
	Character->LookUp(2.0f);
	Character->LookUp(-1.0f);
	Play->Tick(Frame);
	EXPECT_NEAR(Player->GetControlRotation().Yaw, Control.Yaw, 1e-6);
	EXPECT_NEAR(Player->GetControlRotation().Pitch, Control.Pitch, 1e-6);
	Character->GetMoveTransformInfo(Info, 0);
	EXPECT_NEAR(Info.DistanceFactor, (2.0 - 1.0) * -0.075, 1e-6);
	// The desktop devices took over: the pawn walks.
	EXPECT_EQ(Character->GetVRNavigationMode(), EVornicVRNavigationMode::eWalk);
}

TEST_F(FVRSessionTest, TheTrackingOriginOffsetIsSharedAndAStandaloneHeadsetSnapsItHome)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.1);
	const double Height = Character->OriginComponent->GetRelativeLocation().Z;
	Character->SetVROriginOffset(FVector2D(30.0, -20.0));
	EXPECT_TRUE(Character->ServerOriginComponentTransform.GetLocation().Equals(FVector(30.0, -20.0, Height), 1e-6));
	EXPECT_TRUE(Character->ServerOriginComponentTransform.Equals(Character->OriginComponent->GetRelativeTransform(), 1e-6));

	// Only the standalone headset family puts the origin back at the root.
	Character->SnapCapsuleToHMD();
	EXPECT_TRUE(Character->OriginComponent->GetRelativeLocation().Equals(FVector(30.0, -20.0, Height), 1e-6));
	Character->VRDeviceData.AndroidVRType = EAndroidVRDeviceType::eOculusGo;
	Character->SnapCapsuleToHMD();
	EXPECT_TRUE(Character->OriginComponent->GetRelativeLocation().IsNearlyZero(1e-6));
	EXPECT_TRUE(Character->ServerOriginComponentTransform.Equals(FTransform::Identity, 1e-6));
}

TEST_F(FVRSessionTest, LeavingWalkingForTheHandsHidesTheDesktopDotCursor)
{
	AVornicVROculusCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	// A headset on a desktop computer: walking mode may show the desktop's dot cursor.
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	struct FCase
	{
		EVornicVRNavigationMode Mode;
		bool bCursorStays;
	};
	const FCase Cases[] = {
		{EVornicVRNavigationMode::eTeleport, false},
		{EVornicVRNavigationMode::eFly, false},
		{EVornicVRNavigationMode::eVRWalk, true},
	};
	for (const FCase& Case : Cases)
	{
		Character->Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
		Character->ShowDotCursor(true, FColor::Red);
		ASSERT_TRUE(Character->IsDotCursorRequested());
		Character->Server_SetVRNavigationMode(Case.Mode);
		EXPECT_EQ(Character->GetVRNavigationMode(), Case.Mode);
		EXPECT_EQ(Character->IsDotCursorRequested(), Case.bCursorStays) << int32(Case.Mode);
	}
}
