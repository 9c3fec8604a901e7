// The VR camera node: the marker shown only away from the viewer, the marker's highlight colours,
// the 360 ring's scale and placement, the teleport pose and action, and hits against the camera's
// mask.
#include "NodeTestWorld.h"

#include "Actions/VornicActionTeleportComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/ShapeComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/Vornic360ImageData.h"
#include "Engine/Texture2D.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/ConfigCacheIni.h"
#include "SceneNodes/VornicVRCamera.h"

using namespace VornicNodeTests;

namespace
{
	// The colour a dynamic instance's own "Color" override holds.
	TOptional<FLinearColor> ColorOf(const UMaterialInstanceDynamic* Material)
	{
		// Reads the instance's own list of overrides and does not ask the parent material, because
		// the tests use a bare material that defines no such parameter.
		for (const FVectorParameterValue& Value : Material->VectorParameterValues)
		{
			if (Value.ParameterInfo.Name == FName(TEXT("Color")))
			{
				return Value.ParameterValue;
			}
		}
		// An instance whose colour was never set gives an unset value, which callers can tell from
		// any real colour.
		return {};
	}

	// A mask whose red channel is Top in the upper half and Bottom in the lower half.
	UTexture2D* Mask(uint8 Top, uint8 Bottom)
	{
		constexpr int32 Size = 16;
		// The format's byte order matches FColor in memory, which is what lets the mip data be
		// written as an array of FColor.
		UTexture2D* Texture = UTexture2D::CreateTransient(Size, Size, PF_B8G8R8A8);
		FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
		FColor* Texels = static_cast<FColor*>(Bulk.Lock(LOCK_READ_WRITE));
		for (int32 Y = 0; Y < Size; ++Y)
		{
			for (int32 X = 0; X < Size; ++X)
			{
				// Row 0 is the top, so rows 0 to 7 take Top and rows 8 to 15 take Bottom; the
				// first texel of the lower half has index 8 * 16 = 128. Only red varies, as green
				// and blue stay 0.
				Texels[Y * Size + X] = FColor(Y < Size / 2 ? Top : Bottom, 0, 0, 255);
			}
		}
		// The lock has to be released before others can use the data. UpdateResource is not
		// called, so the texels exist only in this bulk data and a reader must take them from
		// there.
		Bulk.Unlock();
		return Texture;
	}
}

class NodeVRCamera : public FNodeTest
{
protected:
	// At is a world position in engine units and goes straight to the component, without the
	// mirrored X of document space. The node is made movable first so that the component accepts
	// it.
	AVornicVRCamera* Camera(const FVector& At)
	{
		AVornicVRCamera* Node = Spawn<AVornicVRCamera>(TEXT("Lens"));
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->GetBaseComponent()->SetWorldLocation(At);
		return Node;
	}
	UVornicViewerSceneManager* Manager() const { return World->GameState->GetSceneManager(); }
};

TEST_F(NodeVRCamera, TheMarkerShowsOnlyFiveMetresFromTheViewer)
{
	AVornicDesktopCharacter* Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	Walker->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Walker->SetActorLocation(FVector::ZeroVector);
	// Possessing the walker at the origin fixes where the viewer is, so a camera's X is its
	// distance along the ground.
	World->LocalController->Possess(Walker);
	struct FCase
	{
		double Distance;
		bool bShown;
	};
	// The marker is hidden at 400 units and shown at 500, so the limit lies between them, with 500
	// already on the shown side.
	for (const FCase& Case : {FCase{400.0, false}, FCase{500.0, true}})
	{
		SCOPED_TRACE(Case.Distance);
		AVornicVRCamera* Lens = Camera(FVector(Case.Distance, 0, 0));
		// Asking for the marker is not enough to show it: the distance still decides, as the 400
		// case proves.
		Lens->Show(true);
		EXPECT_EQ(Lens->StaticMeshComponent->GetVisibleFlag(), Case.bShown);
		// Collision follows visibility, so a marker that is not shown cannot be hit or get in the
		// way.
		EXPECT_EQ(Lens->CollisionShape->GetCollisionEnabled(), Case.bShown ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	}
}

TEST_F(NodeVRCamera, OutsideRenderStateZeroTheTickLeavesTheMarkerAlone)
{
	World->GameState->SetRenderState(EVornicSceneRenderState::Normal, false);
	// This is ten times the distance at which the test above sees a marker shown, so closeness is
	// not what keeps this one hidden.
	AVornicVRCamera* Lens = Camera(FVector(5000, 0, 0));
	Lens->Show(false);
	// The scale is noted before the tick because a tick that leaves the marker alone must not
	// resize its shape either.
	const FVector Scale = Lens->CollisionShape->GetComponentScale();
	Lens->Tick(1.0f / 60.0f);
	EXPECT_FALSE(Lens->StaticMeshComponent->GetVisibleFlag());
	EXPECT_TRUE(Lens->CollisionShape->GetComponentScale().Equals(Scale));
	// Node visibility does not change a camera either.
	Lens->Show(true);
	// The flag is read and not assumed, since Show(true) may still leave the marker hidden; what
	// counts is that SetVisibility does not change it.
	const bool bShown = Lens->StaticMeshComponent->GetVisibleFlag();
	Lens->SetVisibility(false, true);
	EXPECT_EQ(Lens->StaticMeshComponent->GetVisibleFlag(), bShown);
	EXPECT_TRUE(Lens->IsNodeVisible());
}

TEST_F(NodeVRCamera, AHighlightTurnsTheMarkerOrangeAndNoneWhite)
{
	AVornicVRCamera* Lens = Camera(FVector::ZeroVector);
	// The camera gets an instance of an empty material, so the colours can be checked without a
	// material from the content.
	Lens->MaterialInstance = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), Lens);
	ASSERT_NE(Lens->MaterialInstance, nullptr);
	Lens->SetNodeHighlight(ENodeHighlight(3), false, false);
	// Black is the fallback for a colour that was never set. It matches neither orange nor white,
	// so a highlight that does nothing fails.
	EXPECT_EQ(ColorOf(Lens->MaterialInstance).Get(FLinearColor::Black), FLinearColor(1.0f, 0.588887f, 0.005822f, 1.0f));
	Lens->SetNodeHighlight(ENodeHighlight(0), false, false);
	EXPECT_EQ(ColorOf(Lens->MaterialInstance).Get(FLinearColor::Black), FLinearColor::White);
}

TEST_F(NodeVRCamera, TheTeleportPoseLooksAlongTheLocalYAxisInDocumentUnits)
{
	AVornicVRCamera* Lens = Camera(FVector(100, 200, 300));
	Lens->GetBaseComponent()->SetWorldRotation(FRotator(0, 90, 0));
	// At a yaw of 0 the local Y axis points to 90 degrees; the camera's own 90 brings it to 180.
	// The sign matters here, because -180 is the same heading but would fail this comparison.
	EXPECT_NEAR(Lens->GetTeleportRotationUE().Yaw, 180.0, 1e-6);
	EXPECT_NEAR(Lens->GetTeleportRotationUE().Roll, 0.0, 1e-9);
	// Engine units are divided by a hundred and X is mirrored, so (100, 200, 300) becomes (-1, 2,
	// 3).
	EXPECT_TRUE(Lens->GetTeleportLocation().Equals(FVector(-1, 2, 3), 1e-5));
}

TEST_F(NodeVRCamera, AMaskDecidesWhichDirectionsAreHits)
{
	AVornicVRCamera* Lens = Camera(FVector::ZeroVector);
	// Without a mask every direction is a hit.
	EXPECT_TRUE(AVornicVRCamera::IsValidHit(Lens, FVector(1, 0, 0)));
	// The image data is new and gets its mask further down; each mask then replaces the one before
	// it on the same object.
	Lens->ImageData = NewObject<UVornic360ImageData>(Lens);
	// All five have unit length, the slanted one because 0.36 + 0.64 = 1. Straight up and straight
	// down are the ends of the vertical range, where a row index is closest to leaving the
	// texture.
	const FVector Directions[] = {FVector(1, 0, 0), FVector(0, -1, 0), FVector(0.6, 0.8, 0), FVector(0, 0, 1), FVector(0, 0, -1)};
	// With the same value in every texel the answer does not depend on which texel a direction
	// reads, so this tests the value's meaning alone: 255 is a hit and, further down, 0 is none.
	Lens->ImageData->TextureMask = Mask(255, 255);
	for (const FVector& Direction : Directions)
	{
		EXPECT_TRUE(AVornicVRCamera::IsValidHit(Lens, Direction));
	}
	Lens->ImageData->TextureMask = Mask(0, 0);
	for (const FVector& Direction : Directions)
	{
		EXPECT_FALSE(AVornicVRCamera::IsValidHit(Lens, Direction));
	}
	// Straight up reads the top row, straight down the bottom row.
	Lens->ImageData->TextureMask = Mask(255, 0);
	EXPECT_TRUE(AVornicVRCamera::IsValidHit(Lens, FVector(0, 0, 1)));
	EXPECT_FALSE(AVornicVRCamera::IsValidHit(Lens, FVector(0, 0, -1)));
}

// Runs the same fixture in a 360 scene with the root node as the scene, which is what the ring's
// scale is measured against.
class NodeVRCamera360 : public NodeVRCamera
{
protected:
	void SetUp() override
	{
		// The base has to run first, because it creates the world that Manager() reads and the
		// Root passed on below.
		NodeVRCamera::SetUp();
		Manager()->SetSceneType(EVornicSceneType::eScene360);
		Manager()->SetTheScene(Root);
	}
};

TEST_F(NodeVRCamera360, TheRingScaleFollowsTheCamerasScaleOverTheScenes)
{
	AVornicVRCamera* Lens = Camera(FVector(0, 0, 500));
	ASSERT_TRUE(Lens->Is360());
	Root->SetNodeMobility(EComponentMobility::Movable);
	Root->SetActorScale3D(FVector(3.0));
	// The ring scales below are ratios to this value, so the test stops here if the root did not
	// take it.
	ASSERT_TRUE(Root->GetActorScale3D().Equals(FVector(3.0)));
	// The ratio to the scene is 1.00005. The next line still expects 1 to within float rounding,
	// so a deviation this small has to be snapped to exactly 1.
	Lens->SetActorScale3D(FVector(3.0 * (1.0 + 5e-5)));
	EXPECT_FLOAT_EQ(Lens->Get360RingScale(), 1.0f);
	Lens->SetScale(FVector(1, 1, 1));
	// These are world scales: the actor is scaled by about 3, yet the mesh comes out at 0.05 and
	// the shape at 1.
	EXPECT_TRUE(Lens->StaticMeshComponent->GetComponentScale().Equals(FVector(0.05), 1e-9));
	EXPECT_TRUE(Lens->CollisionShape->GetComponentScale().Equals(FVector(1.0), 1e-9));

	Lens->SetActorScale3D(FVector(6.0));
	// The camera's 6 over the scene's 3 gives 2.
	EXPECT_FLOAT_EQ(Lens->Get360RingScale(), 2.0f);
	// The argument is a distance downwards: from a camera at a height of 500 the ring goes to 400.
	Lens->Place360Ring(100.0f);
	EXPECT_NEAR(Lens->Get360RingLocation().Z, Lens->GetBaseComponent()->GetComponentLocation().Z - 100.0, 1e-4);
	// In a 360 scene a highlight leaves the ring's material to the scene manager.
	UMaterialInterface* Before = Lens->StaticMeshComponent->GetMaterial(0);
	Lens->SetNodeHighlight(ENodeHighlight(3), false, false);
	EXPECT_EQ(Lens->StaticMeshComponent->GetMaterial(0), Before);
}

TEST_F(NodeVRCamera, ItsTeleportActionPreviewsOnHoverAndMovesTheUserOnRelease)
{
	AVornicDesktopCharacter* Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	Walker->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	World->LocalController->Possess(Walker);
	AVornicVRCamera* Lens = Camera(FVector(600, 0, 0));
	Lens->GetBaseComponent()->SetWorldRotation(FRotator(0, 90, 0));
	auto* Teleport = NewObject<UVornicActionTeleportComponent>(Lens);
	Teleport->SetChannel(TriggerChannel::Channel3);
	// The component's own channel and the one it is registered under on the node are the same, so
	// only Channel3 triggers it.
	Lens->SetInteractionComponent(Teleport, TriggerChannel::Channel3);
	FInteractionPropagationParamaters Params;
	Params.Character = Walker;

	EXPECT_TRUE(Teleport->PropagateBeginHover(Params, TriggerChannel::Channel1).IsEmpty());
	// The hover on the wrong channel must leave no trace, or the preview found after the next
	// hover would prove nothing.
	EXPECT_EQ(Manager()->PreviewedVRCamera.Get(), nullptr);
	EXPECT_TRUE(Teleport->PropagateBeginHover(Params, TriggerChannel::Channel3).bHandled);
	EXPECT_EQ(Manager()->PreviewedVRCamera.Get(), Lens);
	ASSERT_NE(Walker->PreviewPlane, nullptr);
	EXPECT_TRUE(Walker->PreviewPlane->IsVisible());

	// Without the orientation attribute the user keeps the direction they look in.
	World->LocalController->SetControlRotation(FRotator(0, 33, 0));
	// A frame runs so that the view can take up the new control rotation before GetView reads it.
	World->Tick();
	FVector Eye;
	FRotator View;
	Walker->GetView(Eye, View);
	EXPECT_TRUE(Teleport->PropagateEndInteraction(Params, TriggerChannel::Channel3).bHandled);
	// Both angles are brought into the same range first, so that one heading written in two ways,
	// such as 33 and 393, compares as equal.
	EXPECT_NEAR(FRotator::NormalizeAxis(World->LocalController->GetControlRotation().Yaw), FRotator::NormalizeAxis(View.Yaw), 1e-3);
	EXPECT_NEAR(Walker->GetActorLocation().X, Lens->GetTeleportLocationUE().X, 1.0);
	// With the attribute set, the release also turns the user. The camera's heading is 180, far
	// from the 33 set above, so a missing turn would show.
	Lens->SetNodeAttribute(TEXT("ApplyOrientation"), TEXT("1"));
	Teleport->PropagateEndInteraction(Params, TriggerChannel::Channel3);
	EXPECT_NEAR(FRotator::NormalizeAxis(World->LocalController->GetControlRotation().Yaw),
		FRotator::NormalizeAxis(Lens->GetTeleportRotationUE().Yaw), 1e-3);

	// A viewer in touch-screen mode does not go at the end of the press.
	GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT("eTouchScreen"), GGameIni);
	*FVornicHardwareManager::Get() = FVornicHardwareManager();
	FVornicHardwareManager::Get()->Init();
	// Init has to run while the key is set, since that is when the category is read. The key goes
	// again straight away so that it does not reach later users of the config.
	GConfig->RemoveKey(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), GGameIni);
	// In any other mode the release would teleport the walker, so the checks below depend on this
	// one.
	ASSERT_TRUE(FVornicHardwareManager::IsTouchScreenMode(true));
	// This is 900 units from the camera, so a teleport could not hide within the tolerance of 1.
	Walker->SetActorLocation(FVector(-300, 0, 0));
	EXPECT_TRUE(Teleport->PropagateBeginInteraction(Params, TriggerChannel::Channel3).bHandled);
	// The release is still reported as handled, although it moves nobody.
	EXPECT_TRUE(Teleport->PropagateEndInteraction(Params, TriggerChannel::Channel3).bHandled);
	EXPECT_NEAR(Walker->GetActorLocation().X, -300.0, 1.0);
	*FVornicHardwareManager::Get() = FVornicHardwareManager();
}
