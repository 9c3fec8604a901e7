#include "RendererTestScene.h"

#include "Camera/CameraComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/SkyLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/ContentRegistry.h"
#include "Engine/DirectionalLight.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/SkyLight.h"
#include "Engine/StaticMesh.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "RHICommandList.h"
#include "RHIStaticStates.h"
#include "RendererModule.h"
#include "ShaderCore.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace RendererTest
{
	bool EnsureHeadlessRenderer()
	{
		static int32 State = 0;
		if (State == 0)
		{
			FRendererStartOptions Options;
			Options.Mode = ERendererMode::Headless;
			State = FRendererModule::CanOpenHeadlessDevice() && FRendererModule::Start(Options) ? 1 : -1;
		}
		else if (State == 1 && FRendererModule::GetRunningMode() != ERendererMode::Headless)
		{
			FRendererStartOptions Options;
			Options.Mode = ERendererMode::Headless;
			State = FRendererModule::Start(Options) ? 1 : -1;
		}
		return State == 1;
	}

	namespace
	{
		UStaticMesh* Build(const TArray<FVector3f>& P, const TArray<FVector3f>& N, const TArray<FVector2f>& UV, const TArray<uint32>& I)
		{
			UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
			Mesh->AddToRoot();
			Mesh->BuildFromArrays(P, I, TArray<FStaticMeshSection>(), N, UV);
			return Mesh;
		}
	}

	UStaticMesh* MakeCube(float Size)
	{
		const float H = Size * 0.5f;
		// Per face: the outward normal and two axes U, V with U ^ V = normal.
		const FVector3f Faces[6][3] = {
			{FVector3f(1, 0, 0), FVector3f(0, 1, 0), FVector3f(0, 0, 1)},
			{FVector3f(-1, 0, 0), FVector3f(0, 0, 1), FVector3f(0, 1, 0)},
			{FVector3f(0, 1, 0), FVector3f(0, 0, 1), FVector3f(1, 0, 0)},
			{FVector3f(0, -1, 0), FVector3f(1, 0, 0), FVector3f(0, 0, 1)},
			{FVector3f(0, 0, 1), FVector3f(1, 0, 0), FVector3f(0, 1, 0)},
			{FVector3f(0, 0, -1), FVector3f(0, 1, 0), FVector3f(1, 0, 0)},
		};
		TArray<FVector3f> P;
		TArray<FVector3f> N;
		TArray<FVector2f> UV;
		TArray<uint32> I;
		for (const auto& F : Faces)
		{
			const uint32 Base = uint32(P.Num());
			const FVector3f C = F[0] * H;
			const FVector3f U = F[1] * H;
			const FVector3f V = F[2] * H;
			P.Append({C - U - V, C + U - V, C + U + V, C - U + V});
			N.Append({F[0], F[0], F[0], F[0]});
			UV.Append({FVector2f(0, 1), FVector2f(1, 1), FVector2f(1, 0), FVector2f(0, 0)});
			I.Append({Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
		}
		return Build(P, N, UV, I);
	}

	UStaticMesh* MakePlane(float Size, float Tiles)
	{
		const float H = Size * 0.5f;
		const TArray<FVector3f> P = {FVector3f(-H, -H, 0), FVector3f(H, -H, 0), FVector3f(H, H, 0), FVector3f(-H, H, 0)};
		const TArray<FVector3f> N = {FVector3f(0, 0, 1), FVector3f(0, 0, 1), FVector3f(0, 0, 1), FVector3f(0, 0, 1)};
		const TArray<FVector2f> UV = {FVector2f(0, 0), FVector2f(Tiles, 0), FVector2f(Tiles, Tiles), FVector2f(0, Tiles)};
		return Build(P, N, UV, {0, 1, 2, 0, 2, 3});
	}

	UStaticMesh* MakeGrid(float Size, int32 Cells)
	{
		TArray<FVector3f> P;
		TArray<FVector3f> N;
		TArray<FVector2f> UV;
		TArray<uint32> I;
		const int32 Side = Cells + 1;
		P.Reserve(Side * Side);
		for (int32 Y = 0; Y < Side; ++Y)
		{
			for (int32 X = 0; X < Side; ++X)
			{
				const float U = float(X) / Cells;
				const float V = float(Y) / Cells;
				P.Add(FVector3f((U - 0.5f) * Size, (V - 0.5f) * Size, 0.f));
				N.Add(FVector3f(0, 0, 1));
				UV.Add(FVector2f(U, V));
			}
		}
		I.Reserve(Cells * Cells * 6);
		for (int32 Y = 0; Y < Cells; ++Y)
		{
			for (int32 X = 0; X < Cells; ++X)
			{
				const uint32 A = uint32(Y * Side + X);
				I.Append({A, A + 1, A + 1 + uint32(Side), A, A + 1 + uint32(Side), A + uint32(Side)});
			}
		}
		return Build(P, N, UV, I);
	}

	UMaterialInterface* MakeMaterial(const FLinearColor& Color, UTexture2D* Texture, float Roughness)
	{
		UMaterial* Master = NewObject<UMaterial>(GetTransientPackage());
		Master->AddToRoot();
		Master->SetVectorParameterDefault(TEXT("Color"), FLinearColor::White);
		Master->SetScalarParameterDefault(TEXT("Roughness"), 0.5f);
		Master->SetTextureParameterDefault(TEXT("DiffuseTexture"), nullptr);
		UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(Master, GetTransientPackage());
		MID->AddToRoot();
		MID->SetVectorParameterValue(TEXT("Color"), Color);
		MID->SetScalarParameterValue(TEXT("Roughness"), Roughness);
		if (Texture)
		{
			MID->SetTextureParameterValue(TEXT("DiffuseTexture"), Texture);
		}
		return MID;
	}

	UTexture2D* MakeChecker(int32 Size, int32 Cells, const FColor& A, const FColor& B)
	{
		UTexture2D* Texture = UTexture2D::CreateTransient(Size, Size, PF_B8G8R8A8);
		Texture->AddToRoot();
		FColor* Pixels = static_cast<FColor*>(Texture->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE));
		const int32 Cell = FMath::Max(Size / Cells, 1);
		for (int32 Y = 0; Y < Size; ++Y)
		{
			for (int32 X = 0; X < Size; ++X)
			{
				Pixels[Y * Size + X] = ((X / Cell + Y / Cell) % 2 == 0) ? A : B;
			}
		}
		Texture->GetPlatformData()->Mips[0].BulkData.Unlock();
		Texture->UpdateResource();
		return Texture;
	}

	AStaticMeshActor* Place(UWorld* World, UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Location, const FRotator& Rotation, const FVector& Scale)
	{
		AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(Location, Rotation);
		UStaticMeshComponent* Comp = Actor->GetStaticMeshComponent();
		Comp->SetMobility(EComponentMobility::Movable);
		Comp->SetStaticMesh(Mesh);
		Comp->SetMaterial(0, Material);
		Comp->SetWorldScale3D(Scale);
		return Actor;
	}

	FCubeScene BuildCubeScene(UWorld* World)
	{
		FCubeScene Scene;
		UTexture2D* Checker = MakeChecker(64, 8, FColor(230, 230, 230), FColor(40, 40, 160));
		Scene.Plane = Place(World, MakePlane(1000.f, 4.f), MakeMaterial(FLinearColor::White, Checker, 0.9f), FVector(0, 0, 0));
		Scene.Cube = Place(World, MakeCube(100.f), MakeMaterial(FLinearColor(0.8f, 0.02f, 0.02f)), FVector(0, 0, 50));
		ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0, 0, 500), FRotator(-50, 30, 0));
		Sun->GetLightComponent()->SetIntensity(8.f);
		ASkyLight* Sky = World->SpawnActor<ASkyLight>(FVector(0, 0, 300), FRotator::ZeroRotator);
		Sky->GetLightComponent()->SourceType = SLS_SpecifiedCubemap;
		Sky->GetLightComponent()->SetIntensity(0.5f);
		return Scene;
	}

	FSceneView CubeSceneView(FIntPoint Size)
	{
		const FVector Eye(-400, 0, 150);
		const FRotator Look = (FVector(0, 0, 40) - Eye).Rotation();
		return FSceneView::Make(Eye, Look, 70.f, Size);
	}

	FSceneViewFamily MakeFamily(UWorld* World, const FSceneView& View, FIntPoint Size)
	{
		FSceneViewFamily Family;
		Family.World = World;
		Family.TargetSize = Size;
		Family.Views.Add(View);
		return Family;
	}

	TUniquePtr<FTestWorld> MakePlayableWorld()
	{
		FContentRegistry::Get().AddDescriptionFromText(
			TEXT("Type = Map\nPath = /Game/Tests/RenderLevel\nGameMode = /Script/Engine.GameModeBase\n"), TEXT("RenderLevel"));
		FTestWorld::FOptions Options;
		Options.Map = TEXT("/Game/Tests/RenderLevel");
		return MakeUnique<FTestWorld>(Options);
	}

	APlayerController* AddViewportPlayer(FTestWorld& TestWorld, const FSceneView& View, float FOV)
	{
		UWorld* World = TestWorld.GetWorld();
		UGameInstance* GI = TestWorld.GetGameInstance();
		UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GI);
		Viewport->Init(*GI->GetWorldContext(), GI);
		TestWorld.GetEngine()->GameViewport = Viewport;
		ULocalPlayer* Player = NewObject<ULocalPlayer>(GI);
		GI->AddLocalPlayer(Player, 0);
		if (Player->ViewportClient == nullptr)
		{
			Player->PlayerAdded(Viewport, 0);
		}
		AGameModeBase* GameMode = World->GetAuthGameMode();
		if (GameMode == nullptr)
		{
			return nullptr;
		}
		GameMode->DefaultPawnClass = nullptr;
		FString Error;
		APlayerController* PC = GameMode->Login(Player, ROLE_SimulatedProxy, TEXT(""), TEXT(""), FUniqueNetIdRepl(), Error);
		if (PC == nullptr)
		{
			return nullptr;
		}
		PC->SetPlayer(Player);
		GameMode->PostLogin(PC);
		AActor* CameraActor = World->SpawnActor<AActor>(View.ViewLocation, View.ViewRotation);
		UCameraComponent* Camera = NewObject<UCameraComponent>(CameraActor);
		CameraActor->SetRootComponent(Camera);
		Camera->RegisterComponent();
		Camera->SetWorldLocationAndRotation(View.ViewLocation, View.ViewRotation);
		Camera->FieldOfView = FOV;
		PC->SetViewTarget(CameraActor);
		return PC;
	}

	FLinearColor Average(const FRenderedImage& Image, float X0, float Y0, float X1, float Y1)
	{
		FLinearColor Sum(0, 0, 0, 0);
		int32 Count = 0;
		for (int32 Y = int32(Y0 * Image.Size.Y); Y < int32(Y1 * Image.Size.Y); ++Y)
		{
			for (int32 X = int32(X0 * Image.Size.X); X < int32(X1 * Image.Size.X); ++X)
			{
				Sum += Image.At(X, Y);
				++Count;
			}
		}
		return Count > 0 ? Sum / float(Count) : Sum;
	}

	float Fraction(const FRenderedImage& Image, float X0, float Y0, float X1, float Y1, TFunctionRef<bool(const FLinearColor&)> Test)
	{
		int32 Hits = 0;
		int32 Count = 0;
		for (int32 Y = int32(Y0 * Image.Size.Y); Y < int32(Y1 * Image.Size.Y); ++Y)
		{
			for (int32 X = int32(X0 * Image.Size.X); X < int32(X1 * Image.Size.X); ++X)
			{
				Hits += Test(Image.At(X, Y)) ? 1 : 0;
				++Count;
			}
		}
		return Count > 0 ? float(Hits) / float(Count) : 0.f;
	}

	bool IsRed(const FLinearColor& C)
	{
		return C.R > 0.15f && C.R > 3.f * C.G && C.R > 3.f * C.B;
	}

	void Dump(const FRenderedImage& Image, const TCHAR* Name)
	{
		const char* Dir = std::getenv("VORNIC_RENDER_TEST_OUTPUT");
		if (Dir == nullptr || Dir[0] == '\0' || !Image.IsValid())
		{
			return;
		}
		const TArray<FColor> Colors = Image.ToColors(true);
		IImageWrapperModule& Wrappers = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
		TSharedPtr<IImageWrapper> Png = Wrappers.CreateImageWrapper(EImageFormat::PNG);
		Png->SetRaw(Colors.GetData(), int64(Colors.Num()) * 4, Image.Size.X, Image.Size.Y, ERGBFormat::BGRA, 8);
		const TArray64<uint8> Bytes = Png->GetCompressed();
		FFileHelper::SaveArrayToFile(TArrayView<const uint8>(Bytes.GetData(), int32(Bytes.Num())), *(FString(UTF8_TO_TCHAR(Dir)) / FString(Name) + TEXT(".png")));
	}

	FRenderedImage ReadPng(const FString& Path)
	{
		FRenderedImage Image;
		TArray<uint8> Bytes;
		if (!FFileHelper::LoadFileToArray(Bytes, *Path))
		{
			return Image;
		}
		IImageWrapperModule& Wrappers = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
		TSharedPtr<IImageWrapper> Png = Wrappers.CreateImageWrapper(EImageFormat::PNG);
		TArray<uint8> Raw;
		if (!Png->SetCompressed(Bytes.GetData(), Bytes.Num()) || !Png->GetRaw(ERGBFormat::BGRA, 8, Raw))
		{
			return Image;
		}
		Image.Size = FIntPoint(int32(Png->GetWidth()), int32(Png->GetHeight()));
		for (int32 i = 0; i + 3 < Raw.Num(); i += 4)
		{
			Image.Pixels.Add(FLinearColor::FromSRGBColor(FColor(Raw[i + 2], Raw[i + 1], Raw[i], Raw[i + 3])));
		}
		return Image;
	}

	FTestShaderFolder::FTestShaderFolder(const TCHAR* VirtualFolder, const TMap<FString, FString>& Files)
	{
		FString Name(VirtualFolder);
		Name.ReplaceInline(TEXT("/"), TEXT("-"));
		Folder = FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().string().c_str()))
			/ FString::Printf(TEXT("vornic-shaders%s-%d"), *Name, int32(getpid()));
		IFileManager::Get().MakeDirectory(*Folder, true);
		for (const TPair<FString, FString>& File : Files)
		{
			FFileHelper::SaveStringToFile(File.Value, *(Folder / File.Key));
		}
		AddShaderSourceDirectoryMapping(VirtualFolder, Folder);
	}

	FTestShaderFolder::~FTestShaderFolder()
	{
		IFileManager::Get().DeleteDirectory(*Folder, false, true);
	}

	void SetDrawPipeline(FRHICommandList& RHICmdList, FRHIVertexShader* VS, FRHIPixelShader* PS, FRHIRasterizerState* Raster)
	{
		FGraphicsPipelineStateInitializer State;
		State.BoundShaderState.VertexShaderRHI = VS;
		State.BoundShaderState.PixelShaderRHI = PS;
		State.BlendState = TStaticBlendState<>::GetRHI();
		State.RasterizerState = Raster ? Raster : TStaticRasterizerState<>::GetRHI();
		State.DepthStencilState = TStaticDepthStencilState<false, CF_Always>::GetRHI();
		State.PrimitiveType = PT_TriangleStrip;
		SetGraphicsPipelineState(RHICmdList, State, 0);
	}
}
