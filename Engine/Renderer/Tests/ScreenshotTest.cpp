// Screenshots and high-resolution screenshots of the game view, written as PNG files, and what
// happens to a request when nothing can be drawn.
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "RendererModule.h"
#include "RendererTestScene.h"
#include "SceneViewExtension.h"
#include "Tests/EngineTestFixture.h"
#include "UnrealClient.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace RendererTest;

class ScreenshotTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		TestWorld = MakePlayableWorld();
		World = TestWorld->GetWorld();
		ASSERT_NE(World, nullptr);
		BuildCubeScene(World);
		ASSERT_NE(AddViewportPlayer(*TestWorld, CubeSceneView(FIntPoint(320, 240)), 70.f), nullptr);
		TestWorld->GetEngine()->GameViewport->SetViewportSize(FVector2D(320, 240));
		Folder = FPaths::Combine(FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().string().c_str())),
			FString::Printf(TEXT("vornic-shots-%d"), int32(getpid())));
		IFileManager::Get().MakeDirectory(*Folder, true);
		Handle = FScreenshotRequest::OnScreenshotRequestProcessed().AddLambda([this]() { ++Processed; });
		TestWorld->Tick();
	}
	void TearDown() override
	{
		FScreenshotRequest::OnScreenshotRequestProcessed().Remove(Handle);
		FScreenshotRequest::Reset();
		GIsHighResScreenshot = false;
		TestWorld.Reset();
		if (!Folder.IsEmpty())
		{
			IFileManager::Get().DeleteDirectory(*Folder, false, true);
		}
	}
	TUniquePtr<FTestWorld> TestWorld;
	UWorld* World = nullptr;
	FString Folder;
	FDelegateHandle Handle;
	int32 Processed = 0;
};

TEST_F(ScreenshotTest, RequestWritesThePictureOfTheNextFrame)
{
	const FString Path = Folder / TEXT("shot.png");
	FScreenshotRequest::RequestScreenshot(Path, false, false);
	EXPECT_TRUE(FScreenshotRequest::IsScreenshotRequested());
	TestWorld->Tick();
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
	EXPECT_EQ(Processed, 1);
	const FRenderedImage Image = ReadPng(Path);
	ASSERT_TRUE(Image.IsValid());
	EXPECT_EQ(Image.Size, FIntPoint(320, 240));
	EXPECT_GT(Fraction(Image, 0.45f, 0.45f, 0.55f, 0.6f, IsRed), 0.9f);
	// Written opaque.
	EXPECT_GT(Average(Image, 0.f, 0.f, 1.f, 0.1f).A, 0.99f);
	EXPECT_FALSE(IFileManager::Get().FileExists(*(Path + TEXT(".part"))));

	// A numbered name in the folder when asked for a suffix; no extension given: ".png".
	FScreenshotRequest::RequestScreenshot(Folder / TEXT("numbered"), false, true);
	EXPECT_EQ(FScreenshotRequest::GetFilename(), Folder / TEXT("numbered00000.png"));
	TestWorld->Tick();
	EXPECT_TRUE(IFileManager::Get().FileExists(*(Folder / TEXT("numbered00000.png"))));
}

TEST_F(ScreenshotTest, HighResShotDrawsAtItsOwnSize)
{
	const FString Path = Folder / TEXT("high");
	ASSERT_TRUE(TestWorld->GetEngine()->Exec(World, *FString::Printf(TEXT("HighResShot 640x480 filename=%s"), *Path), *GLog));
	EXPECT_TRUE(GIsHighResScreenshot);
	TestWorld->Tick();
	EXPECT_FALSE(GIsHighResScreenshot);
	const FRenderedImage Image = ReadPng(Path + TEXT(".png"));
	ASSERT_TRUE(Image.IsValid());
	EXPECT_EQ(Image.Size, FIntPoint(640, 480));
	EXPECT_GT(Fraction(Image, 0.45f, 0.45f, 0.55f, 0.6f, IsRed), 0.9f);
	// A multiplier of the viewport's size; bad arguments request nothing.
	ASSERT_TRUE(TestWorld->GetEngine()->Exec(World, *FString::Printf(TEXT("HighResShot 0.5 filename=%s/half.png"), *Folder), *GLog));
	TestWorld->Tick();
	EXPECT_EQ(ReadPng(Folder / TEXT("half.png")).Size, FIntPoint(160, 120));
	TestWorld->GetEngine()->Exec(World, TEXT("HighResShot 0x0"), *GLog);
	EXPECT_FALSE(GIsHighResScreenshot);
	// Larger than a picture may be: refused with a log line, nothing written.
	ASSERT_TRUE(TestWorld->GetEngine()->Exec(World, *FString::Printf(TEXT("HighResShot 16000x16000 filename=%s/huge.png"), *Folder), *GLog));
	TestWorld->Tick();
	EXPECT_FALSE(GIsHighResScreenshot);
	EXPECT_FALSE(IFileManager::Get().FileExists(*(Folder / TEXT("huge.png"))));
}

namespace
{
	// Notes the size of every family drawn.
	class FFamilyLog : public FSceneViewExtensionBase
	{
	public:
		explicit FFamilyLog(const FAutoRegister& AutoRegister) : FSceneViewExtensionBase(AutoRegister) {}
		void BeginRenderViewFamily(FSceneViewFamily& Family) override { Sizes.Add(Family.TargetSize); }
		TArray<FIntPoint> Sizes;
	};
}

TEST_F(ScreenshotTest, OffScreenAHighResShotFrameDrawsOnlyTheShot)
{
	auto Log = FSceneViewExtensions::NewExtension<FFamilyLog>();
	ASSERT_TRUE(TestWorld->GetEngine()->Exec(World, *FString::Printf(TEXT("HighResShot 200x100 filename=%s/one.png"), *Folder), *GLog));
	TestWorld->Tick();
	// No viewport picture beside it: nobody would read it without a window.
	EXPECT_EQ(Log->Sizes, TArray<FIntPoint>({FIntPoint(200, 100)}));
	// Asked for both, both are drawn.
	Log->Sizes.Reset();
	FScreenshotRequest::RequestScreenshot(Folder / TEXT("both.png"), false, false);
	ASSERT_TRUE(TestWorld->GetEngine()->Exec(World, *FString::Printf(TEXT("HighResShot 200x100 filename=%s/two.png"), *Folder), *GLog));
	TestWorld->Tick();
	EXPECT_EQ(Log->Sizes, TArray<FIntPoint>({FIntPoint(200, 100), FIntPoint(320, 240)}));
}

TEST_F(ScreenshotTest, WithoutRendererARequestIsProcessedWithoutAFile)
{
	FRendererModule::Stop();
	const FString Path = Folder / TEXT("never.png");
	FScreenshotRequest::RequestScreenshot(Path, false, false);
	TestWorld->Tick();
	EXPECT_EQ(Processed, 1);
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
	EXPECT_FALSE(IFileManager::Get().FileExists(*Path));
	ASSERT_TRUE(EnsureHeadlessRenderer());
}
