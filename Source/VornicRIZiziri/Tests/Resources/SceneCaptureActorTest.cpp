// The scene-capture actor and the scene manager's captures: scene and material modes, the start-up
// mask as the alpha of material previews, the hidden-actor list, pixels read back opaque, and the
// render-state bracket.
#include "ResourcesTestWorld.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Engine/TextureRenderTarget2D.h"
#include "UObject/UnrealType.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "RendererTestScene.h"
#include "Tools/VornicSceneCapture2D.h"

using namespace VornicResourcesTests;

namespace
{
	class SceneCaptureActor : public FResourcesTest
	{
	protected:
		void SetUp() override
		{
			// Tried before the base SetUp, so a machine without a renderer skips the test before
			// any world is built.
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			FResourcesTest::SetUp();
			Scenes = World->GameState->GetSceneManager();
			// The capture actor is fetched only after the manager has been set up.
			Scenes->SetupSceneManager();
			Capture = Scenes->GetSceneCapture();
			ASSERT_NE(Capture, nullptr);
		}
		UVornicViewerSceneManager* Scenes = nullptr;
		AVornicSceneCapture2D* Capture = nullptr;
	};

	// Copies the top mip while it is locked, because the data pointer holds only until Unlock. The
	// texture must have a mip and four bytes per pixel; a preview texture whose mips are cleared,
	// as between a repeated request and its result, must not be passed.
	TArray<FColor> TexturePixels(UTexture2D* Texture)
	{
		TArray<FColor> Pixels;
		const FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
		const FColor* Data = static_cast<const FColor*>(Bulk.LockReadOnly());
		Pixels.Append(Data, Texture->GetSizeX() * Texture->GetSizeY());
		Bulk.Unlock();
		return Pixels;
	}
}

TEST_F(SceneCaptureActor, TheMaskIsTakenAtStartAndIsTheAlphaOfMaterialPreviews)
{
	// Material mode until the settle time has passed.
	UTextureRenderTarget2D* SceneTarget = Scenes->GetCapturedSceneRenderTarget();
	// The width of the target the manager hands out tells which mode the capture is in; the tests
	// here use it that way on both sides of a preview.
	EXPECT_EQ(SceneTarget->SizeX, AVornicSceneCapture2D::MaterialTargetSize) << "the material target while settling";
	EXPECT_FALSE(Capture->IsMaterialMaskReady());
	World->TickFor(0.2f);
	ASSERT_TRUE(Capture->IsMaterialMaskReady());
	// Asked for again, because the answer depends on the mode, which has changed since SceneTarget
	// was fetched.
	UTextureRenderTarget2D* Target = Scenes->GetCapturedSceneRenderTarget();
	EXPECT_EQ(Target->SizeX, AVornicSceneCapture2D::SceneTargetWidth);
	EXPECT_EQ(Target->SizeY, AVornicSceneCapture2D::SceneTargetHeight);
	USceneCaptureComponent2D* Component = Capture->GetCaptureComponent2D();
	// Legacy mode with an empty show-only list means the whole scene is rendered again, not just
	// the preview model.
	EXPECT_EQ(Component->PrimitiveRenderMode, PRM_LegacySceneCapture);
	EXPECT_TRUE(Component->ShowOnlyActors.IsEmpty());
	// After a material capture: no fog, sky lighting on.
	EXPECT_FALSE(Component->ShowFlags.GetFog());
	EXPECT_FALSE(Component->ShowFlags.GetVolumetricFog());
	EXPECT_TRUE(Component->ShowFlags.GetSkyLighting());

	// The red sphere of the mask covers the middle, not the corners.
	const TArray<uint8>& Mask = Capture->GetMaterialMask();
	const int32 Size = AVornicSceneCapture2D::MaterialTargetSize;
	ASSERT_EQ(Mask.Num(), Size * Size);
	// Pixels lie row by row, so the index is row * Size + column. With a Size of 4 the middle
	// would be 2 * 4 + 2 = 10; index 0 is the top left corner.
	const int32 Middle = (Size / 2) * Size + Size / 2;
	EXPECT_GT(Mask[Middle], 100);
	EXPECT_EQ(Mask[0], 0);

	UVornicBasicMaterial* Material = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, nullptr, World->GameState);
	Material->SetVectorParameterValue(TEXT("Color"), FLinearColor(0, 1, 0, 1));
	int32 Done = 0;
	// The lambda holds a reference to a local, so no preview may finish after the test body has
	// ended. Each request below is therefore followed by enough frames to complete it.
	Capture->OnMaterialPreviewDone.BindLambda([&Done] { ++Done; });
	// The request only starts the preview: the texture object exists at once and the target
	// switches to material size, but the pixels and the done callback come with later frames.
	Scenes->CaptureMaterailPreview(Material);
	ASSERT_NE(Material->PreviewTexture, nullptr);
	EXPECT_EQ(Scenes->GetCapturedSceneRenderTarget()->SizeX, Size);
	World->TickFor(0.2f);
	EXPECT_EQ(Done, 1);
	ASSERT_EQ(Material->PreviewTexture->GetSizeX(), Size);
	const TArray<FColor> Preview = TexturePixels(Material->PreviewTexture);
	ASSERT_EQ(Preview.Num(), Size * Size);
	// Samples indices 0, 97, 194 and so on, which spreads the checks over rows and columns without
	// comparing each pixel. The assertion stops at the first mismatch and prints its index.
	for (int32 Index = 0; Index < Preview.Num(); Index += 97)
	{
		ASSERT_EQ(Preview[Index].A, Mask[Index]) << Index;
	}
	EXPECT_EQ(Preview[0].A, 0);

	// A second preview reuses the texture object.
	UTexture2D* First = Material->PreviewTexture;
	Scenes->CaptureMaterailPreview(Material);
	// The same pointer must come back, so whoever already shows this texture gets the new preview
	// without fetching it again.
	EXPECT_EQ(Material->PreviewTexture, First);
	EXPECT_EQ(First->GetNumMips(), 0) << "its mips are cleared until the preview arrives";
	World->TickFor(0.2f);
	// Done counts over the whole test: one for the first preview, one for this one.
	EXPECT_EQ(Done, 2);
	EXPECT_EQ(First->GetNumMips(), 1);
}

TEST_F(SceneCaptureActor, PicturesAreOpaqueAtTheRectanglesSizeAndHiddenActorsCountTwice)
{
	World->TickFor(0.2f);
	TArray<FColor> Pixels;
	// The rectangle is given by its minimum and maximum corners, so its size is their difference:
	// 64 by 32, or 2048 pixels.
	ASSERT_TRUE(Scenes->CaptureSceneToImage(FTransform::Identity, Pixels, FIntRect(FIntPoint(0, 0), FIntPoint(64, 32))));
	ASSERT_EQ(Pixels.Num(), 64 * 32);
	for (const FColor& Pixel : Pixels)
	{
		ASSERT_EQ(Pixel.A, 255);
	}
	// The target keeps its own size after the capture.
	EXPECT_EQ(Scenes->GetCapturedSceneRenderTarget()->SizeX, AVornicSceneCapture2D::SceneTargetWidth);
	UTexture2D* Texture = Scenes->CaptureSceneToTexture2D(FTransform::Identity, FIntRect(FIntPoint(0, 0), FIntPoint(20, 10)), 60.0f, nullptr);
	ASSERT_NE(Texture, nullptr);
	EXPECT_EQ(Texture->GetSizeX(), 20);
	EXPECT_EQ(Texture->GetSizeY(), 10);
	EXPECT_TRUE(Texture->SRGB);
	// From (5,5) to (5,9) the width is 5 - 5 = 0 though the height is 4. One zero side is enough
	// for a null result, which callers have to check for.
	EXPECT_EQ(Scenes->CaptureSceneToTexture2D(FTransform::Identity, FIntRect(FIntPoint(5, 5), FIntPoint(5, 9)), 60.0f, nullptr), nullptr) << "an empty rectangle";

	AActor* Box = World->GetWorld()->SpawnActor<AActor>();
	// A reference to the component's live list, so each count below shows the effect of the calls
	// just before it.
	TArray<TObjectPtr<AActor>>& Hidden = Capture->GetCaptureComponent2D()->HiddenActors;
	// Each hide needs its own unhide. Two hides and one unhide leave one entry, so the actor stays
	// hidden; the second unhide removes that entry, and a third finds nothing and changes nothing.
	Scenes->HideActorFromSceneCapture(Box);
	Scenes->HideActorFromSceneCapture(Box);
	Scenes->UnhideActorFromSceneCapture(Box);
	EXPECT_EQ(Hidden.Num(), 1);
	Scenes->UnhideActorFromSceneCapture(Box);
	Scenes->UnhideActorFromSceneCapture(Box);
	EXPECT_EQ(Hidden.Num(), 0);
}

TEST_F(SceneCaptureActor, CapturesRenderInTheNormalStateAndPutTheUsersStateBack)
{
	World->TickFor(0.2f);
	AVornicViewerGameState* State = World->GameState;
	TArray<FColor> Pixels;
	const FIntRect Rect(FIntPoint(0, 0), FIntPoint(8, 8));
	// The state is compared after a capture from XRay and then after one from Normal. Together
	// they show that the capture restores what it found: always ending in Normal would fail the
	// first check, always ending in XRay the second.
	State->SetRenderState(EVornicSceneRenderState::XRay, false);
	ASSERT_TRUE(Scenes->CaptureSceneToImage(FTransform::Identity, Pixels, Rect));
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::XRay);
	State->SetRenderState(EVornicSceneRenderState::Normal, false);
	ASSERT_TRUE(Scenes->CaptureSceneToImage(FTransform::Identity, Pixels, Rect));
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	// A view for a preview renders in the state asked for and puts the current one back.
	State->SetRenderState(EVornicSceneRenderState::XRay, false);
	// The wanted state travels as an integer and differs from the current one here, so a missing
	// restore would show up as Normal in the next check.
	Scenes->CaputreSceneFromView(FTransform::Identity, int32(EVornicSceneRenderState::Normal), 0);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::XRay);
	EXPECT_EQ(Capture->GetCaptureComponent2D()->CaptureSource, SCS_SceneColorHDR);
	// The render state is read through a static getter, not through this world, so it is set to
	// Normal again before the test ends.
	State->SetRenderState(EVornicSceneRenderState::Normal, false);
}

TEST_F(SceneCaptureActor, MaterialModeWearsTheMaterialLitByTheCubemapAndSceneModeUndoesIt)
{
	// The start-up mask is itself a material capture; it has to be over before this test looks at
	// what material mode changes.
	World->TickFor(0.2f);
	// The cubemap is the Blueprint's (an editable property); give the actor one.
	UTextureCube* Cubemap = UTextureCube::CreateTransient(4);
	// The property is looked up by its name at run time, so renaming it still compiles and fails
	// at the assertion below. The cubemap has to be in place before the preview is requested,
	// since that is when the settings take it.
	FProperty* CubemapProperty = AVornicSceneCapture2D::StaticClass()->FindPropertyByName(TEXT("MaterialAmbientCubemap"));
	ASSERT_NE(CubemapProperty, nullptr);
	*CubemapProperty->ContainerPtrToValuePtr<UTextureCube*>(Capture) = Cubemap;

	TArray<UPrimitiveComponent*> Primitives;
	Capture->GetComponents(Primitives);
	// Compares pointers in slot 0 only, over the components gathered once above. A component
	// wearing an instance derived from the material would not be counted.
	auto Wearers = [&Primitives](UMaterialInterface* Material) {
		int32 Count = 0;
		for (UPrimitiveComponent* Primitive : Primitives)
		{
			Count += Primitive->GetMaterial(0) == Material ? 1 : 0;
		}
		return Count;
	};

	UVornicBasicMaterial* Material = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, nullptr, World->GameState);
	Scenes->CaptureMaterailPreview(Material);
	// Also a live reference: the checks after the frames below read the settings as they are then,
	// not a copy from material mode.
	const FPostProcessSettings& Settings = Capture->GetCaptureComponent2D()->PostProcessSettings;
	EXPECT_EQ(Wearers(Material), 1) << "the preview model wears the material in slot 0";
	// A post-process value counts only while its override flag is set, so flags and values are
	// both checked. An occlusion intensity of 0 switches ambient occlusion off for the preview.
	EXPECT_TRUE(Settings.bOverride_AmbientCubemapTint);
	EXPECT_TRUE(Settings.bOverride_AmbientCubemapIntensity);
	EXPECT_TRUE(Settings.bOverride_AmbientOcclusionIntensity);
	EXPECT_EQ(Settings.AmbientCubemapTint, FLinearColor(1, 1, 1, 1));
	EXPECT_EQ(Settings.AmbientCubemapIntensity, 1.0f);
	EXPECT_EQ(Settings.AmbientOcclusionIntensity, 0.0f);
	EXPECT_EQ(Settings.AmbientCubemap, Cubemap);

	// These frames let the preview finish, after which the actor returns to scene mode by itself;
	// the test makes no call for it.
	World->TickFor(0.2f);
	EXPECT_EQ(Wearers(Material), 0) << "slot 0 is emptied again";
	EXPECT_FALSE(Settings.bOverride_AmbientCubemapTint);
	EXPECT_FALSE(Settings.bOverride_AmbientCubemapIntensity);
	EXPECT_FALSE(Settings.bOverride_AmbientOcclusionIntensity);
	// The cubemap has no override flag of its own, so the pointer itself must be cleared or it
	// would go on lighting scene captures.
	EXPECT_EQ(Settings.AmbientCubemap, nullptr);
}
