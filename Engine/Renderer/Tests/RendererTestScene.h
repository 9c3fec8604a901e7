// Small scenes for the renderer's tests and benchmarks: meshes built in code, a headless renderer
// for the whole test program, and picture regions to check.
#pragma once

#include "CoreMinimal.h"
#include <gtest/gtest.h>
#include "SceneRendering.h"
#include "Tests/EngineTestFixture.h"
#include "Templates/UniquePtr.h"

class AStaticMeshActor;
class FRHICommandList;
class FRHIPixelShader;
class FRHIRasterizerState;
class FRHIVertexShader;
class APlayerController;
class FTestWorld;
class UMaterialInterface;
class UStaticMesh;
class UTexture2D;
class UWorld;

namespace RendererTest
{
	// Starts the off-screen renderer once; false (the caller skips) when no EGL device opens at all.
	bool EnsureHeadlessRenderer();

	// A cube of side Size centred on the origin (24 vertices with normals and UVs).
	UStaticMesh* MakeCube(float Size);
	// A square of side Size in the XY plane facing +Z, with UVs repeated Tiles times.
	UStaticMesh* MakePlane(float Size, float Tiles = 1.f);
	// A grid of Cells x Cells quads (2 triangles each) over a square of side Size facing +Z.
	UStaticMesh* MakeGrid(float Size, int32 Cells);
	// An opaque lit material with the base colour (and texture).
	UMaterialInterface* MakeMaterial(const FLinearColor& Color, UTexture2D* Texture = nullptr, float Roughness = 0.6f);
	// A checker texture of Size x Size pixels in Cells x Cells squares of the two colours.
	UTexture2D* MakeChecker(int32 Size, int32 Cells, const FColor& A, const FColor& B);
	AStaticMeshActor* Place(UWorld* World, UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Location,
		const FRotator& Rotation = FRotator::ZeroRotator, const FVector& Scale = FVector(1, 1, 1));

	// The standard picture: a red cube (100 cm, on the floor at the origin) on a checkered plane,
	// lit by a sun and a sky light.
	struct FCubeScene
	{
		AStaticMeshActor* Cube = nullptr;
		AStaticMeshActor* Plane = nullptr;
	};
	FCubeScene BuildCubeScene(UWorld* World);
	// The camera of the standard picture: 4 m in front of the cube (-X), 1.5 m up, looking at it.
	FSceneView CubeSceneView(FIntPoint Size);
	FSceneViewFamily MakeFamily(UWorld* World, const FSceneView& View, FIntPoint Size);

	// A world on a map with the engine's game mode, ready for a logged-in player.
	TUniquePtr<FTestWorld> MakePlayableWorld();
	// Gives the engine a game viewport and a local player that logs in and looks through a camera
	// placed as the view (with that horizontal field of view); null when the login fails.
	APlayerController* AddViewportPlayer(FTestWorld& TestWorld, const FSceneView& View, float FOV);

	// Average colour of the pixels in the rectangle given as fractions of the picture.
	FLinearColor Average(const FRenderedImage& Image, float X0, float Y0, float X1, float Y1);
	// Fraction of pixels in the rectangle for which the test holds.
	float Fraction(const FRenderedImage& Image, float X0, float Y0, float X1, float Y1, TFunctionRef<bool(const FLinearColor&)> Test);
	bool IsRed(const FLinearColor& C);
	// Writes the picture as a PNG under $VORNIC_RENDER_TEST_OUTPUT (when set), for looking at by hand.
	void Dump(const FRenderedImage& Image, const TCHAR* Name);
	// Decodes a PNG file into a picture (linear colour); invalid when the file is not a PNG.
	FRenderedImage ReadPng(const FString& Path);

	// The pipeline of a test draw: the two shaders, no vertex streams, opaque, no depth test, the
	// rasterizer given (none culled when null), triangle strips.
	void SetDrawPipeline(FRHICommandList& RHICmdList, FRHIVertexShader* VS, FRHIPixelShader* PS, FRHIRasterizerState* Raster = nullptr);

	// Shader sources of a test, written into a temporary folder of their own that a virtual shader
	// folder names; the folder is removed with the object.
	class FTestShaderFolder
	{
	public:
		FTestShaderFolder(const TCHAR* VirtualFolder, const TMap<FString, FString>& Files);
		~FTestShaderFolder();
		const FString& GetFolder() const { return Folder; }

	private:
		FString Folder;
	};
}

// A test with the standard scene in a fresh world; skipped when no EGL device opens at all.
class FCubeSceneTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		World = TestWorld.GetWorld();
		Scene = RendererTest::BuildCubeScene(World);
	}
	// The standard view of the scene.
	FRenderedImage Render(FIntPoint Size = FIntPoint(160, 120))
	{
		FRenderedImage Image;
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(RendererTest::MakeFamily(World, RendererTest::CubeSceneView(Size), Size), Image));
		return Image;
	}

	FTestWorld TestWorld;
	UWorld* World = nullptr;
	RendererTest::FCubeScene Scene;
};
