// Where the user's pointer meets the scene and where the user stands: screen hit tests (HUD boxes
// in the way, the reach far from the origin) and placing each mode's pawn at an eye position.
#include "../Play/PlayTestWorld.h"
#include "BlockingBoxes.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/UnrealType.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/HUD.h"

#include "GUI/VornicHUD.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// The actor is returned rather than the component because the tests compare it with
	// FHitResult::GetActor() and later move or destroy it as a whole.
	AActor* SpawnBox(UWorld* World, const FVector& Centre, const FVector& HalfSize)
	{
		return SpawnBlockingBox(World, Centre, HalfSize)->GetOwner();
	}

	// A play world with its local player already switched to a walking mode. Player and Pawn point
	// into Play's world, so neither may be used once Play is gone. Pawn stays null when the mode
	// yields another pawn class, which is why the tests assert User.Pawn.IsValid() before anything
	// else.
	struct FDesktopUser
	{
		FPlayWorld Play;
		AVornicController* Player = nullptr;
		TWeakObjectPtr<AVornicDesktopCharacter> Pawn;

		explicit FDesktopUser(ENavigationMode Mode = ENavigationMode::eDesktop)
		{
			Player = Play.LocalController;
			// The mode is set before the pawn is read, since the controller's pawn at that moment
			// is the one kept. The tick then gives the world one frame before a test looks at it.
			Player->SetNavigationType(Mode, FVector(0, 0, 92), FQuat::Identity);
			Pawn = Cast<AVornicDesktopCharacter>(Player->GetPawn());
			Play.Tick();
		}
		// The sizes start at zero, so a player without a viewport gives (0, 0); the hit test
		// asserts Centre.X > 0 to catch that.
		FVector2D ViewportCentre() const
		{
			int32 X = 0;
			int32 Y = 0;
			Player->GetViewportSize(X, Y);
			return FVector2D(X * 0.5, Y * 0.5);
		}
	};
}

TEST(ScreenHits, TheViewCentreHitsTheBoxInFrontUnlessAHudBoxCoversIt)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	// The front face lies at X = 550 and the box spans 800 units in Y and Z, so a small drop of
	// the pawn, which has no floor here, cannot move the view centre off it.
	const TWeakObjectPtr<AActor> Box = SpawnBox(User.Play.GetWorld(), FVector(600, 0, 180), FVector(50, 400, 400));
	const FVector2D Centre = User.ViewportCentre();
	ASSERT_GT(Centre.X, 0.0);
	FHitResult Hit;
	ASSERT_TRUE(User.Player->GetHitAtScreenPos(Hit, Centre));
	EXPECT_EQ(Hit.GetActor(), Box.Get());
	EXPECT_TRUE(User.Player->GetHitAtScreenPosByChannel(Hit, ECC_Visibility, Centre));
	EXPECT_EQ(Hit.GetActor(), Box.Get());
	// With the cursor hidden the mouse variant asks at the centre too.
	User.Player->SetShowMouseCursor(false);
	// The bool overload takes the position from an input device instead of the caller: false asks
	// for the mouse, true for a finger.
	EXPECT_TRUE(User.Player->GetHitAtScreenPos(Hit, false));
	EXPECT_EQ(Hit.GetActor(), Box.Get());
	// No finger is down: nothing is asked.
	EXPECT_FALSE(User.Player->GetHitAtScreenPos(Hit, true));
	// With the touch joysticks on a desktop the cursor decides, whatever position is passed: the
	// corner misses the box, the cursor at the centre does not.
	const FVector2D Corner(1.0, 1.0);
	User.Player->SetShowMouseCursor(true);
	// The cursor and the passed corner must disagree; otherwise the result could not show which of
	// the two was used.
	User.Player->GetLocalPlayer()->ViewportClient->SetMousePosition(Centre);
	// Cleared because Hit still holds the box from the calls above, and a miss that left it
	// untouched would look like a hit.
	Hit = FHitResult();
	User.Player->GetHitAtScreenPos(Hit, Corner);
	EXPECT_NE(Hit.GetActor(), Box.Get());
	User.Player->SetbTouchInterfaceToggled(true);
	EXPECT_TRUE(User.Player->GetHitAtScreenPos(Hit, Corner));
	EXPECT_EQ(Hit.GetActor(), Box.Get());
	User.Player->SetbTouchInterfaceToggled(false);

	AHUD* Hud = User.Player->GetHUD();
	ASSERT_NE(Hud, nullptr);
	// The box covers 10 pixels on each side of the centre and, by its last argument, consumes
	// input. It is added last because the earlier traces need the centre uncovered.
	Hud->AddHitBox(Centre - FVector2D(10, 10), FVector2D(20, 20), TEXT("Button"), true);
	EXPECT_FALSE(User.Player->GetHitAtScreenPos(Hit, Centre));
	EXPECT_FALSE(User.Player->GetHitAtScreenPosByChannel(Hit, ECC_Visibility, Centre));
}

TEST(ScreenHits, FarFromTheOriginTheTraceReachesTwiceTheCamerasDistance)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	// The camera 2000 m out; a box 3500 m beyond it is past TraceDistance but within 4000 m.
	User.Player->SetPawnPositionAndDirection(FVector(200000, 0, 180), FRotator::ZeroRotator);
	// The camera has to follow the moved pawn before a screen position is turned into a trace from
	// it.
	User.Play.Tick();
	// The near face is at X = 549950, about 349950 from the camera, inside the reach of 2 * 200000
	// = 400000. The large half sizes keep the box across the view centre at this range.
	const TWeakObjectPtr<AActor> Box = SpawnBox(User.Play.GetWorld(), FVector(550000, 0, 180), FVector(50, 4000, 4000));
	FHitResult Hit;
	ASSERT_TRUE(User.Player->GetHitAtScreenPos(Hit, User.ViewportCentre()));
	EXPECT_EQ(Hit.GetActor(), Box.Get());
	// A box beyond twice the distance is not reached.
	Box->SetActorLocation(FVector(650000, 0, 180));
	// The near face is now about 449950 from the camera, past the reach of 400000.
	EXPECT_FALSE(User.Player->GetHitAtScreenPos(Hit, User.ViewportCentre()));
}

TEST(Placement, EyePositionsPutTheDesktopPawnAtItsEyeHeightAndFlyingLiftsIt)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	User.Player->SetPawnPositionAndDirection(FVector(100, 200, 250), FRotator(-10, 30, 0));
	// The requested point is the eye, the actor's location the capsule centre: 250 - 90 = 160.
	EXPECT_NEAR(User.Pawn->GetActorLocation().Z, 160.0, 1e-3);
	EXPECT_NEAR(User.Pawn->GetActorLocation().X, 100.0, 1e-3);
	EXPECT_NEAR(User.Pawn->GetActorRotation().Yaw, 30.0, 1e-3);
	// The body takes the yaw alone; the requested pitch of -10 must not tilt the capsule.
	EXPECT_NEAR(User.Pawn->GetActorRotation().Pitch, 0.0, 1e-3);
	EXPECT_NEAR(User.Player->GetControlRotation().Yaw, 30.0, 1e-3);

	User.Player->TeleportToViewUE(FVector(0, 0, 250), FRotator::ZeroRotator);
	// The same eye position is requested on foot and in flight, so the difference in height is the
	// lift itself. No tick runs in between, so falling cannot disturb it.
	const double Walking = User.Pawn->GetActorLocation().Z;
	User.Pawn->SetFlyMode(true);
	User.Player->TeleportToViewUE(FVector(0, 0, 250), FRotator::ZeroRotator);
	EXPECT_NEAR(User.Pawn->GetActorLocation().Z - Walking, AVornicController::FlightLift, 1e-3);
	User.Player->TeleportToLocationUE(FVector(0, 0, 250));
	EXPECT_NEAR(User.Pawn->GetActorLocation().Z - Walking, AVornicController::FlightLift, 1e-3);
}

TEST(Placement, SceneScriptsReachTheUsersPlacementViewAndMediaStepsByName)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	UClass* Class = AVornicController::StaticClass();
	// FindFunctionByName sees reflected functions only, so renaming one of these or dropping its
	// UFUNCTION breaks scripts while the C++ still compiles.
	for (const TCHAR* Name : {TEXT("IsVRMode"), TEXT("TeleportToView"), TEXT("TeleportToLocation"), TEXT("GetUserStandingLocation"),
			 TEXT("SetUserStandingLocation"), TEXT("GetUserLocation"), TEXT("GetUserRotation"), TEXT("GetCameraTransform"), TEXT("PointToNode"),
			 TEXT("RemovePointToNode"), TEXT("UserAttach"), TEXT("UserDetach"), TEXT("TakeScreenshotToFile"), TEXT("RecordSound"),
			 TEXT("StopSoundRecording"), TEXT("UploadMediaFromUser"), TEXT("UserSaveVRPackage"), TEXT("SaveScene")})
	{
		EXPECT_NE(Class->FindFunctionByName(FName(Name)), nullptr) << TCHAR_TO_UTF8(Name);
	}
	EXPECT_NE(AVornicCommonCharacter::StaticClass()->FindFunctionByName(FName(TEXT("OnMouseWheel"))), nullptr);

	// A call by name places the pawn as the direct call does, and a query by name answers as it.
	UFunction* Teleport = Class->FindFunctionByName(FName(TEXT("TeleportToLocation")));
	UFunction* Where = Class->FindFunctionByName(FName(TEXT("GetUserLocation")));
	ASSERT_TRUE(Teleport && Where);
	TArray<uint8> Parms;
	// A raw buffer laid out as the function's parameters. InitializeParms constructs them and
	// DestroyParms must follow once the results are read. At least one byte is kept so that a
	// function without parameters still gets a real pointer.
	Parms.SetNumZeroed(FMath::Max<int32>(Teleport->ParmsSize, 1));
	Teleport->InitializeParms(Parms.GetData());
	*Teleport->GetOwnProperties()[0]->ContainerPtrToValuePtr<FVector>(Parms.GetData()) = FVector(120, 250, -40);
	User.Player->ProcessEvent(Teleport, Parms.GetData());
	Teleport->DestroyParms(Parms.GetData());
	// This is the place reached through the call by name. The user is then moved to the origin
	// first, so that the direct call has to bring them back to match it.
	const FVector Direct = User.Player->GetUserLocation();
	User.Player->TeleportToLocation(FVector(0, 0, 0));
	EXPECT_FALSE(User.Player->GetUserLocation().Equals(Direct, 1e-3));
	User.Player->TeleportToLocation(FVector(120, 250, -40));
	EXPECT_TRUE(User.Player->GetUserLocation().Equals(Direct, 1e-3));
	Parms.SetNumZeroed(FMath::Max<int32>(Where->ParmsSize, 1));
	Where->InitializeParms(Parms.GetData());
	User.Player->ProcessEvent(Where, Parms.GetData());
	// ProcessEvent leaves the return value in the same buffer, so it is read before the parameters
	// are destroyed.
	EXPECT_TRUE(Where->GetReturnProperty()->ContainerPtrToValuePtr<FVector>(Parms.GetData())->Equals(Direct, 1e-6));
	Where->DestroyParms(Parms.GetData());

	// Any pawn answers where its user looks from, by name, as its own view does.
	AVornicDesktopCharacter* Pawn = User.Pawn.Get();
	// Body and control rotation get the same yaw, so the two agree on the 35 degrees expected of
	// the view.
	Pawn->SetActorRotation(FRotator(0, 35, 0));
	User.Player->SetControlRotation(FRotator(-10, 35, 0));
	User.Play.Tick();
	UFunction* View = Pawn->FindFunction(FName(TEXT("GetView")));
	ASSERT_NE(View, nullptr);
	Parms.SetNumZeroed(FMath::Max<int32>(View->ParmsSize, 1));
	View->InitializeParms(Parms.GetData());
	Pawn->ProcessEvent(View, Parms.GetData());
	FVector Eye;
	FRotator Look;
	Pawn->GetView(Eye, Look);
	// GetView returns through its two reference parameters: property 0 is the location, property 1
	// the rotation.
	EXPECT_TRUE(View->GetOwnProperties()[0]->ContainerPtrToValuePtr<FVector>(Parms.GetData())->Equals(Eye, 1e-6));
	EXPECT_TRUE(View->GetOwnProperties()[1]->ContainerPtrToValuePtr<FRotator>(Parms.GetData())->Equals(Look, 1e-6));
	EXPECT_NEAR(Look.Yaw, 35.0, 1e-3);
	View->DestroyParms(Parms.GetData());
}

TEST(Placement, EachModeLowersARequestedEyePositionByItsEyeHeight)
{
	struct FCase
	{
		ENavigationMode Mode;
		// What is taken off a requested eye height, in Unreal units: with 90 an eye at 250 puts
		// the pawn at 160, with 0 nothing is lowered.
		double Offset;
	};
	const FCase Cases[] = {{ENavigationMode::eDesktop, 90}, {ENavigationMode::eAR, 180}, {ENavigationMode::eVR, 180},
		{ENavigationMode::eVRFPS, 90}, {ENavigationMode::eMobile, 90}, {ENavigationMode::eVRMobile, 180},
		{ENavigationMode::eMechanical, 0}, {ENavigationMode::eARMech, 0}, {ENavigationMode::e360, 0}, {ENavigationMode::eNone, 180},
		{ENavigationMode::eDirectorCamera, 180}, {ENavigationMode::eDirectorCamera360, 180}, {ENavigationMode::eVROculusMobile, 180}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornicController::GetEyeHeightOffset(Case.Mode), Case.Offset) << int32(Case.Mode);
	}
}

TEST(Placement, TheStandingLocationIsWhereTheFeetEnd)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	// Three different values, one negative, so a swapped axis or a lost sign shows in the round
	// trip.
	const FVector Feet(120.0, -40.0, 35.0);
	User.Player->SetUserStandingLocation(Feet);
	const FVector Back = User.Player->GetUserStandingLocation();
	EXPECT_NEAR(Back.X, Feet.X, 1e-3);
	EXPECT_NEAR(Back.Y, Feet.Y, 1e-3);
	EXPECT_NEAR(Back.Z, Feet.Z, 1e-3);
	// The feet are the capsule's bottom.
	const FVector FeetUE = User.Player->GetUserStandingLocationUE();
	// The actor's location is the capsule centre, so 90 is the capsule's half height.
	EXPECT_NEAR(User.Pawn->GetActorLocation().Z - FeetUE.Z, 90.0, 1e-3);
}

TEST(Placement, TheMechanicalPawnKeepsItsOrbitDistance)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	Player->SetNavigationType(ENavigationMode::eMechanical, FVector(0, 0, 0), FQuat::Identity);
	const TWeakObjectPtr<AVornicMechanicalCharacter> Pawn = Cast<AVornicMechanicalCharacter>(Player->GetPawn());
	ASSERT_TRUE(Pawn.IsValid());
	Pawn->SetTarget(FVector(0, 0, 0), 300.0f, false);
	// The distance is measured, not assumed to be the 300 passed in. It must not be near zero, or
	// keeping it would prove nothing.
	const double Before = FVector::Dist(Pawn->OrbitTarget, Pawn->GetActorLocation());
	ASSERT_GT(Before, 1.0);
	Player->SetPawnPositionAndDirection(FVector(500, 500, 100), FRotator::ZeroRotator);
	// The request moves the orbit's target, not the pawn itself, and with an eye height offset of
	// 0 the target's Z stays at 100.
	EXPECT_NEAR(Pawn->OrbitTarget.X, 500.0, 1e-3);
	EXPECT_NEAR(Pawn->OrbitTarget.Z, 100.0, 1e-3);
	EXPECT_NEAR(FVector::Dist(Pawn->OrbitTarget, Pawn->GetActorLocation()), Before, 1e-2);
}

TEST(Placement, AWalkingUsersSavedPreviewIsTheirView)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	User.Player->SetPawnPositionAndDirection(FVector(100, 200, 250), FRotator(-10, 30, 0));
	FVector Location;
	FRotator Rotation;
	User.Pawn->GetView(Location, Rotation);
	const FTransform Preview = User.Player->GetCharacterPreviewTransform();
	EXPECT_TRUE(Preview.GetLocation().Equals(Location, 1e-3));
	EXPECT_TRUE(Preview.Rotator().Equals(Rotation, 1e-3));
	EXPECT_TRUE(Preview.GetScale3D().Equals(FVector::OneVector));
	// Guards against two default transforms at the origin agreeing with each other.
	EXPECT_GT(Preview.GetLocation().Size(), 1.0);
}

TEST(Placement, The360PawnIgnoresPlacementRequests)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	Player->SetNavigationType(ENavigationMode::e360, FVector::ZeroVector, FQuat::Identity);
	APawn* Pawn = Player->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	// Both placement calls below ask for points and a yaw away from this transform, so obeying
	// either one would show.
	const FTransform Before = Pawn->GetActorTransform();
	Player->SetPawnPositionAndDirection(FVector(500, 500, 300), FRotator(0, 45, 0));
	Player->TeleportToLocationUE(FVector(-300, 0, 200));
	EXPECT_TRUE(Pawn->GetActorTransform().Equals(Before, 1e-3));
}

TEST(Placement, ACharacterFallingOutOfTheSceneFliesFromTheStartAndFadesIn)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	// Set before the fall, since this is where the pawn is taken when no floor was ever recorded.
	User.Play.GameState->StartData.StartPosition = FVector(10, 20, 300);
	User.Pawn->LowestAllowedHeight = -200.0f;
	// No floor anywhere: the pawn falls and, never having stood anywhere, is flown back.
	for (int32 Frame = 0; Frame < 600 && !User.Pawn->IsFlying(); ++Frame)
	{
		User.Play.Tick();
	}
	// The frame limit above makes a missing rescue fail here instead of looping forever.
	ASSERT_TRUE(User.Pawn->IsFlying());
	EXPECT_NEAR((User.Pawn->GetActorLocation() - FVector(10, 20, 300)).Size(), 0.0, 1.0);
	ASSERT_NE(User.Player->PlayerCameraManager, nullptr);
	// Checked before the next 30 frames, which would use up the fade.
	EXPECT_GT(User.Player->PlayerCameraManager->FadeTimeRemaining, 0.0f);
	// The fall's speed does not go on in flight: the user stays at the start.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		User.Play.Tick();
	}
	EXPECT_NEAR((User.Pawn->GetActorLocation() - FVector(10, 20, 300)).Size(), 0.0, 1.0);
}

TEST(Placement, ACharacterFallingOutOfTheSceneReturnsToTheLastFlatFloorItStoodOn)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	// The start lies about 22 units to the side of where the pawn stands, so a return to the start
	// instead of the floor fails the Dist2D check.
	User.Play.GameState->StartData.StartPosition = FVector(10, 20, 300);
	User.Pawn->LowestAllowedHeight = -200.0f;
	// A flat floor under the pawn: where it stands is recorded.
	AActor* Floor = SpawnBox(User.Play.GetWorld(), FVector(0, 0, -50), FVector(500, 500, 50));
	for (int32 Frame = 0; Frame < 300 && !User.Pawn->bSafeLocationKnown; ++Frame)
	{
		User.Play.Tick();
	}
	ASSERT_TRUE(User.Pawn->bSafeLocationKnown);
	// Copied, because the pawn may record another location while the test goes on.
	const FVector Safe = User.Pawn->LastSafeLocation;
	// The floor goes; the pawn falls out of the scene and is put back where it stood, walking.
	Floor->Destroy();
	bool bPutBack = false;
	double Lowest = Safe.Z;
	for (int32 Frame = 0; Frame < 600 && !bPutBack; ++Frame)
	{
		User.Play.Tick();
		const double Z = User.Pawn->GetActorLocation().Z;
		// Compared with the lowest height of earlier frames, so Lowest is updated afterwards. With
		// Lowest at -210, a frame at Z = 90 counts: -210 is below the limit of -200 and 90 is
		// above -110. Plain falling cannot match, as Z then stays at or under Lowest.
		bPutBack = Lowest < User.Pawn->LowestAllowedHeight && Z > Lowest + 100.0;
		Lowest = FMath::Min(Lowest, Z);
	}
	ASSERT_TRUE(bPutBack);
	EXPECT_FALSE(User.Pawn->IsFlying());
	// Height is left out: the floor is gone, so the pawn may already be falling again.
	EXPECT_NEAR(FVector::Dist2D(User.Pawn->GetActorLocation(), Safe), 0.0, 1.0);
	EXPECT_LT(User.Pawn->GetCharacterMovement()->Velocity.Size(), 1000.0);
	ASSERT_NE(User.Player->PlayerCameraManager, nullptr);
	EXPECT_GT(User.Player->PlayerCameraManager->FadeTimeRemaining, 0.0f);
}

TEST(Placement, TheClimbStateFollowsTheGripsAndTheEndStaysUntilTheNextClimb)
{
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	AVornicDesktopCharacter* Pawn = User.Pawn.Get();
	struct FStep
	{
		int32 Count;
		bool bIsClimbing;
		bool bEnded;
		int32 CountAfter;
	};
	// Grips counted up and down by the climb action; a negative count is reset.
	const FStep Steps[] = {{2, true, false, 2}, {0, false, true, 0}, {0, false, true, 0}, {-1, false, true, 0}, {1, true, false, 1}};
	// The order matters, as each step starts from the state the last one left: the end set by
	// dropping from 2 to 0 survives another 0 and the -1, and is cleared by the new grip.
	for (const FStep& Step : Steps)
	{
		Pawn->ClimbingHandCount = Step.Count;
		// The flags and the corrected count are worked out in the tick, not when the count is
		// assigned.
		User.Play.Tick();
		EXPECT_EQ(Pawn->bIsClimbing, Step.bIsClimbing) << Step.Count;
		EXPECT_EQ(Pawn->bClimbEnded, Step.bEnded) << Step.Count;
		EXPECT_EQ(Pawn->ClimbingHandCount, Step.CountAfter) << Step.Count;
	}
}

TEST(Placement, TheDotCursorSitsThreeMetresAheadAndHidesWhenAskedTwice)
{
	// The common characters' dot (the desktop character draws the HUD's crosshair instead).
	FDesktopUser User;
	ASSERT_TRUE(User.Pawn.IsValid());
	AVornicCommonCharacter* Common = User.Pawn.Get();
	UStaticMeshComponent* Dot = Common->SphereTargetComponent;
	ASSERT_NE(Dot, nullptr);
	EXPECT_FALSE(Dot->IsVisible());
	// The qualified name bypasses the desktop override, which would otherwise be called through
	// the virtual function.
	Common->AVornicCommonCharacter::ShowDotCursor(true, FColor::Red);
	EXPECT_TRUE(Dot->IsVisible());
	const FVector Camera = Common->CameraComponent->GetComponentLocation();
	EXPECT_NEAR((Dot->GetComponentLocation() - Camera).Size(), 300.0, 1e-3);
	FLinearColor Colour;
	ASSERT_NE(Common->TargetMaterialSphere, nullptr);
	ASSERT_TRUE(Common->TargetMaterialSphere->GetVectorParameterValue(TEXT("Color"), Colour));
	EXPECT_NEAR(Colour.R, 1.0, 1e-6);
	EXPECT_NEAR(Colour.G, 0.0, 1e-6);
	// The indicator's pairing: a hide right after a show keeps the dot; the next hide removes it.
	Common->AVornicCommonCharacter::ShowDotCursor(false, FColor::White);
	EXPECT_TRUE(Dot->IsVisible());
	Common->AVornicCommonCharacter::ShowDotCursor(false, FColor::White);
	EXPECT_FALSE(Dot->IsVisible());
	// Without anything to point at, the frame's indicator asks for no cursor.
	User.Player->GetHUD<AVornicHUD>()->SetupViewerWidgets();
	// Called through the virtual function this time, so the desktop character's own version runs.
	User.Pawn->ShowDotCursor(true, FColor::White);
	EXPECT_TRUE(User.Pawn->bDotCursorShown);
	// Two frames, because a hide that directly follows a show may be passed over.
	User.Play.Tick();
	User.Play.Tick();
	EXPECT_FALSE(User.Pawn->bDotCursorShown);
	EXPECT_FALSE(Dot->IsVisible());
}
