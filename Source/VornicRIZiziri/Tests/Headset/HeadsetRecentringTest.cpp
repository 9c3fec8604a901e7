// Recentring the headset pawns: a user's own machine in a room tells the host the floor origin, which
// reaches the other users; the standalone Meta headset's pawn on an Oculus Go tracks from the view
// and recentres at eye height, keeping the floor origin the other machines were told.
#include "../VR/VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"

using namespace VornicVRTests;

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;

	class FHeadsetRecentringRoom : public FHeadsetRoomTest
	{
	protected:
		void SetUp() override { OpenHeadsetRoom(StandingScript(), 3); }
	};
}

TEST_F(FHeadsetRecentringRoom, ARecentringOnTheUsersMachineReachesTheHostAndTheOtherUsers)
{
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	AVornicVRPicoNeo2Pawn* OnHost = Host->SpawnActor<AVornicVRPicoNeo2Pawn>(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
	ASSERT_NE(OnHost, nullptr);
	AdaOnHost->Possess(OnHost);
	const TWeakObjectPtr<AVornicVRPicoNeo2Pawn> Pawn = OnHost;
	AVornicVRPicoNeo2Pawn* OnAda = nullptr;
	AVornicVRPicoNeo2Pawn* OnBob = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		OnAda = Pawn.IsValid() ? CopyOn(Ada, Pawn.Get()) : nullptr;
		OnBob = Pawn.IsValid() ? CopyOn(Bob, Pawn.Get()) : nullptr;
		return OnAda && OnBob && OnAda->IsLocallyControlled() && OnAda->IsVRPawnSetUp();
	}, 240));
	Session->TickFrames(20);
	// The host holds something else; Ada's pawn keeps a turned origin (the Pico pawn keeps rotations).
	OnHost->ServerCapsuleHalfHeight = 77.0f;
	OnHost->ServerOriginComponentTransform = FTransform(FVector(1.0, 2.0, 3.0));
	OnAda->OriginComponent->SetRelativeRotation(FRotator(0.0, 30.0, 0.0));
	OnAda->ResetVRTransform();
	const FTransform Camera = OnAda->CameraComponent->GetRelativeTransform();
	ASSERT_TRUE(Session->TickUntil([&] { return Pawn.IsValid() && Pawn->ServerCapsuleHalfHeight == 25.0f; }, 120));
	EXPECT_TRUE(OnHost->ServerOriginComponentTransform.GetLocation().Equals(FVector(0.0, 0.0, -25.0), 1e-3));
	EXPECT_NEAR(OnHost->ServerOriginComponentTransform.Rotator().Yaw, 30.0, 1e-3);
	EXPECT_TRUE(OnHost->ServerFPSCamTransform.GetLocation().Equals(Camera.GetLocation(), 1e-3));
	// ... and Bob's copy shows Ada's floor origin.
	EXPECT_TRUE(Session->TickUntil([&] { return OnBob->ServerCapsuleHalfHeight == 25.0f && FMath::Abs(OnBob->ServerOriginComponentTransform.Rotator().Yaw - 30.0) < 1e-3; }, 120));
}

TEST_F(FVRSessionTest, TheStandaloneMetaPawnOnAnOculusGoTracksFromTheViewAndRecentresAtEyeHeight)
{
	AVornicVROculusMobileCharacter* Meta = Start<AVornicVROculusMobileCharacter>(StandingScript());
	ASSERT_NE(Meta, nullptr);
	RunTo(0.2);
	// The tracking origin follows the controller's device description.
	EXPECT_EQ(Meta->GetTrackingOrigin(), EHMDTrackingOrigin::LocalFloor);
	Player->DeviceData.AndroidVRType = EAndroidVRDeviceType::eOculusGo;
	EXPECT_EQ(Meta->GetTrackingOrigin(), EHMDTrackingOrigin::View);

	// The recentring follows the pawn's own.
	const float Published = Meta->ServerCapsuleHalfHeight;
	const FTransform PublishedOrigin = Meta->ServerOriginComponentTransform;
	Meta->VRDeviceData.AndroidVRType = EAndroidVRDeviceType::eOculusGo;
	Meta->CameraComponent->SetRelativeLocation(FVector(5.0, 5.0, 5.0));
	System->SetBasePosition(FVector(50.0, 0.0, 0.0));
	Meta->ResetVRTransform();
	EXPECT_FLOAT_EQ(Meta->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 180.0f);
	EXPECT_TRUE(Meta->OriginComponent->GetComponentLocation().Equals(FVector(0.0, 0.0, 90.0), 1e-6));
	EXPECT_TRUE(Meta->CameraComponent->GetRelativeLocation().IsNearlyZero(1e-6));
	EXPECT_TRUE(System->GetBasePosition().IsNearlyZero(1e-6));
	EXPECT_EQ(Meta->ServerCapsuleHalfHeight, Published);
	EXPECT_TRUE(Meta->ServerOriginComponentTransform.Equals(PublishedOrigin, 1e-6));
}
