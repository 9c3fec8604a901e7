// The standalone Meta headset's pawn on an Oculus Go: it tracks from the view and recentres at eye
// height, keeping the floor origin the other machines were told.
#include "../VR/VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Components/CapsuleComponent.h"

using namespace VornicVRTests;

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
