// Pictures of Debian's public skinned model (assimp-testmodels, glTF2/simple_skin) drawn off
// screen: turning a joint moves the drawn strip away from where it stood and into where its
// vertices went.

#include "Components/DirectionalLightComponent.h"
#include "Components/PoseableMeshComponent.h"
#include "Engine/DirectionalLight.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Math/QuatRotationTranslationMatrix.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"
#include "glTFRuntimeAsset.h"
#include "glTFRuntimeFunctionLibrary.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	// The pixel a world point is drawn at (fractions of the picture, top left origin).
	FVector2D ToPicture(const FSceneView& View, const FVector& World)
	{
		const FVector4 ViewSpace = View.GetViewMatrix().TransformPosition(World);
		const FVector4 Clip = View.ProjectionMatrix.TransformFVector4(FVector4(ViewSpace.X, ViewSpace.Y, ViewSpace.Z, 1.0));
		return FVector2D(0.5 + 0.5 * Clip.X / Clip.W, 0.5 - 0.5 * Clip.Y / Clip.W);
	}

	float RedAround(const FRenderedImage& Image, const FSceneView& View, const FVector& World)
	{
		const FVector2D P = ToPicture(View, World);
		return Fraction(Image, float(P.X - 0.02), float(P.Y - 0.02), float(P.X + 0.02), float(P.Y + 0.02), IsRed);
	}
}

TEST(SkinnedPicture, TurningAJointMovesThePicture)
{
	if (!EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(TEXT("/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf"), false, FglTFRuntimeConfig());
	ASSERT_NE(Asset, nullptr) << "assimp-testmodels is needed (scripts/install-deps)";
	USkeletalMesh* Mesh = Asset->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig());
	ASSERT_NE(Mesh, nullptr);

	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	AActor* Actor = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UPoseableMeshComponent* Pose = NewObject<UPoseableMeshComponent>(Actor);
	Actor->SetRootComponent(Pose);
	Pose->SetSkeletalMesh(Mesh);
	Pose->SetMaterial(0, MakeMaterial(FLinearColor(0.8f, 0.02f, 0.02f)));
	Pose->RegisterComponent();
	// The strip stands in the plane x = 0 (Y -50..50, Z 0..200): look at its front side.
	const float Facing = Pose->GetSkinnedVertexData()->Normals[0].X >= 0.f ? 1.f : -1.f;
	const FVector Eye(Facing * 500.0, 0, 100);
	const FIntPoint Size(240, 240);
	const FSceneView View = FSceneView::Make(Eye, (FVector(0, 0, 100) - Eye).Rotation(), 60.f, Size);
	ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(Eye, (FVector(0, 0, 100) - Eye).Rotation());
	Sun->GetLightComponent()->SetIntensity(8.f);

	FRenderedImage Before;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, View, Size), Before));
	Dump(Before, TEXT("SkinnedBefore"));
	const FVector Top(0, 0, 175);
	const FVector Swung(0, 80, 100);
	EXPECT_GT(RedAround(Before, View, Top), 0.9f);
	EXPECT_GT(RedAround(Before, View, FVector(0, 0, 40)), 0.9f);
	EXPECT_LT(RedAround(Before, View, Swung), 0.1f);

	// The file's own animation: a quarter turn of joint 2 about glTF's Z (the engine's X, turned
	// the other way by the mirror of the basis).
	FMatrix B(ForceInit);
	B.M[0][1] = -1;
	B.M[1][2] = 1;
	B.M[2][0] = 1;
	B.M[3][3] = 1;
	const FMatrix Turn = B.GetTransposed() * FQuatRotationTranslationMatrix(FQuat(FVector(0, 0, 1), UE_HALF_PI), FVector::ZeroVector) * B;
	const int32 Joint = Pose->GetBoneIndex(FName(TEXT("Bone_2")));
	ASSERT_NE(Joint, INDEX_NONE);
	Pose->BoneSpaceTransforms[Joint].SetRotation(FQuat(Turn));
	TestWorld.Tick();

	FRenderedImage After;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, View, Size), After));
	Dump(After, TEXT("SkinnedAfter"));
	// The top swung away, the part on the root joint stayed, and red now shows where the turned
	// vertices went.
	EXPECT_LT(RedAround(After, View, Top), 0.1f);
	EXPECT_GT(RedAround(After, View, FVector(0, 0, 40)), 0.9f);
	EXPECT_GT(RedAround(After, View, Swung), 0.9f);
}
