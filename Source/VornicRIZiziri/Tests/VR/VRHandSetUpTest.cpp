// A hand set up for the headset in use: where the controller model sits for each kind of headset,
// the model and collision channel each hand name gets, and a hand of an unknown side that leaves
// the user's two hands alone.
#include "VRSessionFixture.h"
#include "../Characters/BlockingBoxes.h"

#include "Characters/VornicHandComponentReplica.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/ArrowComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInstanceDynamic.h"

using namespace VornicVRTests;

namespace
{
	// One row of the seating table: the device handed to SetupForHMD, and the relative rotation
	// and location the controller mesh must have afterwards. Name only labels the trace of a
	// failing row.
	struct FHandSeatCase
	{
		const char* Name;
		FDeviceData Device;
		FRotator Rotation;
		FVector Location;
	};

	// Sets just the inputs the rows vary and marks a headset as present; every other field keeps
	// its FDeviceData default, so rows differ only in the four arguments.
	FDeviceData HandSeatDevice(bool bMeta, bool bPico, const TCHAR* Name, EAndroidVRDeviceType Android)
	{
		FDeviceData Device;
		Device.bHasHMD = true;
		Device.bWithMetaXR = bMeta;
		Device.bWithPicoXR = bPico;
		Device.VRDeviceName = Name;
		Device.AndroidVRType = Android;
		return Device;
	}
}

TEST_F(FVRSessionTest, TheControllerModelIsSeatedForEachKindOfHeadset)
{
	ASSERT_NE(Start(StandingScript()), nullptr);
	const FRotator Pitched(50.0, 0.0, 0.0);
	// The rows also fix which input wins. A device name gives the pitched seat only when it holds
	// both "pico" and "steam", in any case: "pico / STEAM" is seated at (-5, 0, -5), while "Pico
	// 4" alone stays at zero. The last row sets the Meta flag and the Pico Android type together
	// and expects the Meta seat, not (0, 0, -5).
	const FHandSeatCase Cases[] = {
		{"plain headset", HandSeatDevice(false, false, TEXT("OpenXR"), EAndroidVRDeviceType::eUnknown), FRotator::ZeroRotator, FVector::ZeroVector},
		{"meta runtime", HandSeatDevice(true, false, TEXT("OpenXR"), EAndroidVRDeviceType::eUnknown), Pitched, FVector(-5.0, 0.0, -5.0)},
		{"pico runtime", HandSeatDevice(false, true, TEXT("OpenXR"), EAndroidVRDeviceType::eUnknown), Pitched, FVector::ZeroVector},
		{"pico through steam", HandSeatDevice(false, false, TEXT("Pico 4 on SteamVR"), EAndroidVRDeviceType::eUnknown), Pitched, FVector(-5.0, 0.0, -5.0)},
		{"names in any case", HandSeatDevice(false, false, TEXT("pico / STEAM"), EAndroidVRDeviceType::eUnknown), Pitched, FVector(-5.0, 0.0, -5.0)},
		{"pico name alone", HandSeatDevice(false, false, TEXT("Pico 4"), EAndroidVRDeviceType::eUnknown), FRotator::ZeroRotator, FVector::ZeroVector},
		{"pico android", HandSeatDevice(false, false, TEXT("OpenXR"), EAndroidVRDeviceType::ePico), FRotator::ZeroRotator, FVector(0.0, 0.0, -5.0)},
		{"meta over android", HandSeatDevice(true, false, TEXT("OpenXR"), EAndroidVRDeviceType::ePico), Pitched, FVector(-5.0, 0.0, -5.0)},
	};
	for (const FHandSeatCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornicVRActor* Hand = Play->GetWorld()->SpawnActor<AVornicVRActor>();
		ASSERT_NE(Hand, nullptr);
		// A seat left over from an earlier headset is replaced.
		Hand->ControllerMesh->SetRelativeLocationAndRotation(FVector(9.0), FRotator(1.0, 2.0, 3.0));
		Hand->SetupForHMD(Case.Device, TEXT("Right"));
		EXPECT_TRUE(Hand->ControllerMesh->GetRelativeRotation().Equals(Case.Rotation, 1e-4)) << TCHAR_TO_UTF8(*Hand->ControllerMesh->GetRelativeRotation().ToString());
		EXPECT_TRUE(Hand->ControllerMesh->GetRelativeLocation().Equals(Case.Location, 1e-4)) << TCHAR_TO_UTF8(*Hand->ControllerMesh->GetRelativeLocation().ToString());
		// Only the model is moved: ArcDirection keeps a zero offset from its parent, even in rows
		// that seat the mesh at (-5, 0, -5).
		EXPECT_TRUE(Hand->ArcDirection->GetRelativeLocation().IsNearlyZero());
		Hand->Destroy();
	}
}

TEST_F(FVRSessionTest, EachHandNameGetsItsModelAndTheOtherHandsChannel)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	// Overlaps and Ignores are the controller mesh's responses to the two hand channels. A left
	// hand's mesh is itself on channel 5, so a right hand overlaps 5 and ignores 3, and a left
	// hand the reverse. A null Model means that no mesh may be set.
	struct FSideCase
	{
		const TCHAR* Side;
		const TCHAR* Model;
		ECollisionChannel Overlaps;
		ECollisionChannel Ignores;
	};
	// "Middle" expects the same responses as "Right" but no model, so an unknown name must not be
	// given either hand's mesh.
	const FSideCase Cases[] = {
		{TEXT("Right"), TEXT("/Game/VRContent/GenericController/GenericController_Right"), ECC_GameTraceChannel5, ECC_GameTraceChannel3},
		{TEXT("Left"), TEXT("/Game/VRContent/GenericController/GenericController_Left"), ECC_GameTraceChannel3, ECC_GameTraceChannel5},
		{TEXT("Middle"), nullptr, ECC_GameTraceChannel5, ECC_GameTraceChannel3},
	};
	for (const FSideCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Side));
		AVornicVRActor* Hand = Play->GetWorld()->SpawnActor<AVornicVRActor>();
		ASSERT_NE(Hand, nullptr);
		// The device data is left at its defaults, so whatever differs between the rows comes from
		// the side name.
		Hand->SetupForHMD(FDeviceData(), Case.Side);
		UStaticMesh* Model = Hand->ControllerMesh->GetStaticMesh();
		if (Case.Model)
		{
			ASSERT_NE(Model, nullptr);
			// A prefix is compared because an asset's path name repeats the object name after the
			// package path, as in "GenericController_Right.GenericController_Right".
			EXPECT_TRUE(Model->GetPathName().StartsWith(Case.Model));
		}
		else
		{
			EXPECT_EQ(Model, nullptr);
		}
		EXPECT_EQ(Hand->ControllerMesh->GetCollisionResponseToChannel(Case.Overlaps), ECR_Overlap);
		EXPECT_EQ(Hand->ControllerMesh->GetCollisionResponseToChannel(Case.Ignores), ECR_Ignore);
		Hand->Destroy();
	}
}

TEST_F(FVRSessionTest, OnlyAnAndroidHeadsetTurnsOffTheControllersMobileShadows)
{
	ASSERT_NE(Start(StandingScript()), nullptr);
	// The Windows pass is the counterpart: it shows that setup leaves the flag on elsewhere, so a
	// setup that cleared it for every platform would fail.
	for (const EOSPlatform Platform : {EOSPlatform::eAndroid, EOSPlatform::eWindows})
	{
		SCOPED_TRACE(int(Platform));
		AVornicVRActor* Hand = Play->GetWorld()->SpawnActor<AVornicVRActor>();
		ASSERT_NE(Hand, nullptr);
		FDeviceData Device;
		Device.Platform = Platform;
		Hand->SetupForHMD(Device, TEXT("Left"));
		EXPECT_EQ(bool(Hand->ControllerMesh->bReceiveMobileCSMShadows), Platform != EOSPlatform::eAndroid);
		Hand->Destroy();
	}
}

TEST_F(FVRSessionTest, AHandIsLocallyControlledWhenAnyPawnThatOwnsItIs)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UWorld* World = Play->GetWorld();
	APawn* Pawn = World->SpawnActor<APawn>();
	AActor* NotAPawn = World->SpawnActor<AActor>();
	ASSERT_NE(Pawn, nullptr);
	ASSERT_NE(NotAPawn, nullptr);
	// The owner goes in through the spawn parameters, so it is already set when the hand begins
	// play.
	const auto HandOwnedBy = [World](AActor* Owner) {
		FActorSpawnParameters Params;
		Params.Owner = Owner;
		return World->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FTransform::Identity, Params);
	};
	AVornicVRActor* PawnsHand = HandOwnedBy(Pawn);
	AVornicVRActor* ActorsHand = HandOwnedBy(NotAPawn);
	AVornicVRActor* Ownerless = HandOwnedBy(nullptr);
	ASSERT_TRUE(PawnsHand && ActorsHand && Ownerless);

	// A pawn no controller holds is not locally controlled, nor is its hand.
	EXPECT_FALSE(PawnsHand->IsLocallyControlled());
	// Possession moves from the session's character to the plain pawn. The hand itself is not
	// touched, yet its answer goes from false to true, so the answer has to come from the owner's
	// present state and not from one stored at spawn.
	Player->Possess(Pawn);
	ASSERT_TRUE(Pawn->IsLocallyControlled());
	EXPECT_TRUE(PawnsHand->IsLocallyControlled());
	EXPECT_FALSE(ActorsHand->IsLocallyControlled());
	EXPECT_FALSE(Ownerless->IsLocallyControlled());
}

TEST_F(FVRSessionTest, AHandOfAnUnknownSideLeavesTheUsersHandsAlone)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	// Weak pointers remember which actors the two hands were without keeping them alive.
	const TWeakObjectPtr<AVornicVRActor> LeftHand = Character->LeftHandController;
	const TWeakObjectPtr<AVornicVRActor> RightHand = Character->RightHandController;
	ASSERT_TRUE(LeftHand.IsValid());
	ASSERT_TRUE(RightHand.IsValid());
	UVornicOpenXRHandComponent* Tracked = RightHand->GetOpenXRHandComponent();
	ASSERT_NE(Tracked, nullptr);

	FActorSpawnParameters Params;
	// The stray gets the same owner as the real hands, so its setup could reach that character's
	// hand slots; without an owner the checks below would prove little.
	Params.Owner = Character;
	AVornicVRActor* Stray = Play->GetWorld()->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FTransform::Identity, Params);
	ASSERT_NE(Stray, nullptr);
	Stray->SetupForHMD(Character->VRDeviceData, TEXT("Middle"));
	EXPECT_EQ(Character->LeftHandController, LeftHand.Get());
	EXPECT_EQ(Character->RightHandController, RightHand.Get());
	// The left hand keeps its own channel.
	EXPECT_EQ(LeftHand->ControllerMesh->GetCollisionObjectType(), ECC_GameTraceChannel5);

	// The tracked hand is made once: a second request keeps the first.
	RightHand->InitOpenXRHandComponent();
	EXPECT_EQ(RightHand->GetOpenXRHandComponent(), Tracked);
}

TEST_F(FVRSessionTest, AHandBelowFullOpacityTurnsTranslucent)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	// Opacity is what is asked for and Written what the chosen material must hold. At 1 or above
	// the opaque instance is used and the value is capped, so 1.5 is written as 1; anything lower
	// goes unchanged to the translucent instance.
	const struct
	{
		float Opacity;
		bool bTranslucent;
		float Written;
	} Cases[] = {{1.0f, false, 1.0f}, {1.5f, false, 1.0f}, {0.5f, true, 0.5f}, {0.0f, true, 0.0f}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Opacity);
		// A new component for each row starts without material instances, so each row also tests
		// that they are made on the first call.
		UVornicHandComponentReplica* Hand = NewObject<UVornicHandComponentReplica>(Character);
		Hand->SetSkeletalMesh(LoadObject<USkeletalMesh>(nullptr, UVornicHandComponentReplica::RightHandMeshPath));
		Hand->SetHandOpacity(Case.Opacity);
		ASSERT_NE(Hand->DynHandMat, nullptr);
		ASSERT_NE(Hand->DynHandMat_Translucent, nullptr);
		UMaterialInstanceDynamic* Chosen = Case.bTranslucent ? Hand->DynHandMat_Translucent : Hand->DynHandMat;
		EXPECT_EQ(Hand->GetMaterial(0), Chosen);
		// -1 is a value no row expects, so a failed read cannot pass for the 0 of the last row.
		// The final argument of the read accepts only a value set on this instance, not one
		// inherited from its parent material.
		float Written = -1.0f;
		EXPECT_TRUE(Chosen->GetScalarParameterValue(FMaterialParameterInfo(TEXT("Opacity")), Written, true));
		EXPECT_FLOAT_EQ(Written, Case.Written);
		// The instances are made once and switched between.
		UMaterialInstanceDynamic* Opaque = Hand->DynHandMat;
		// Crosses to the other side of the limit: the 0.5 row goes up to 1 and must show the
		// opaque instance, the 1.5 row goes down to 0.25 and must show the translucent one.
		Hand->SetHandOpacity(Case.bTranslucent ? 1.0f : 0.25f);
		EXPECT_EQ(Hand->DynHandMat, Opaque);
		EXPECT_EQ(Hand->GetMaterial(0), Case.bTranslucent ? Hand->DynHandMat : Hand->DynHandMat_Translucent);
	}
}

TEST_F(FVRSessionTest, TeleportGroundIsANodeMarkedGroundOrAGentleSlopeWhenTheSceneSaysSo)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	AActor* NoNode = Play->GetWorld()->SpawnActor<AActor>();
	AVornicTransformNode* Plain = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	AVornicTransformNode* Marked = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Marked->SetNodeAttribute(TEXT("ground"), TEXT(""));
	// bSlopes picks the rule. When it is false the mark alone decides, so even a vertical face
	// (NormalZ 0) of the marked node is valid. When it is true the mark no longer helps and the
	// normal decides: 0.9, about 26 degrees from level, passes, while 0.86, about 31 degrees, does
	// not. An actor that is not a node is refused under both.
	const struct
	{
		const char* Name;
		AActor* Actor;
		bool bSlopes;
		double NormalZ;
		bool bValid;
	} Cases[] = {
		{"no node", NoNode, false, 1.0, false},
		{"no node on a slope scene", NoNode, true, 1.0, false},
		{"node without the mark", Plain, false, 1.0, false},
		{"marked node, any slope", Marked, false, 0.0, true},
		{"gentle slope", Plain, true, 0.9, true},
		{"slope at the limit", Plain, true, 0.86, false},
		{"steep marked node on a slope scene", Marked, true, 0.5, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Play->GameState->StartData.bNoGroundNode = Case.bSlopes;
		// The hit is filled in by hand, with no trace run, so the actors' places in the world do
		// not matter.
		FHitResult Hit;
		Hit.bBlockingHit = true;
		Hit.HitObjectHandle = FActorInstanceHandle(Case.Actor);
		// X makes up the rest of a unit normal: NormalZ 0.5 gives X of about 0.866, and NormalZ 0
		// gives X of 1.
		Hit.ImpactNormal = FVector(FMath::Sqrt(1.0 - Case.NormalZ * Case.NormalZ), 0.0, Case.NormalZ);
		EXPECT_EQ(Hand->IsValidGroundHit(Hit), Case.bValid);
	}
	// The last row leaves the flag set on the session's game state, so it is put back.
	Play->GameState->StartData.bNoGroundNode = false;
}

// A hand of another user follows that user's replicated wish for a beam every frame: shown while
// it is set and the hand points at something, hidden once it is cleared.
TEST_F(FVRSessionTest, AnotherUsersHandShowsItsBeamWhileItIsWanted)
{
	ASSERT_NE(Start(StandingScript()), nullptr);
	// Spawned without an owner, so it is not locally controlled, and 5000 units to the side, well
	// away from the session's user.
	AVornicVRActor* Hand = Play->GetWorld()->SpawnActor<AVornicVRActor>(FVector(0.0, 5000.0, 100.0), FRotator::ZeroRotator);
	ASSERT_NE(Hand, nullptr);
	ASSERT_FALSE(Hand->IsLocallyControlled());
	const FVector From = Hand->ArcDirection->GetComponentLocation();
	// The box stands 300 units along the pointing direction through all passes, so bShowBeam is
	// the only thing that changes between them.
	VornicPlayTests::SpawnBlockingBox(Play->GetWorld(), From + Hand->ArcDirection->GetForwardVector() * 300.0, FVector(20.0, 200.0, 200.0));
	// The third pass shows that a beam once hidden comes back when the flag is set again.
	for (const bool bWanted : {true, false, true})
	{
		Hand->bShowBeam = bWanted;
		// The flag is acted on as the hand ticks, so some frames must run between setting it and
		// looking at the spline.
		RunFor(0.05);
		EXPECT_EQ(Hand->BeamSpline->IsVisible(), bWanted) << (bWanted ? "wanted" : "cleared");
	}
}
