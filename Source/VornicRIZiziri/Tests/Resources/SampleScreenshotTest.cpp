// A screenshot of the sample scene that the build makes (the package of Debian's assimp-testmodels
// models, with its floor, lights and camera): read by the reader, seen from the scene's camera, and
// written into the scene's resources folder as a PNG that pngcheck accepts and that shows the scene,
// its floor drawn and lit.
#include "../Loading/LoadingTestWorld.h"
#include "../LuaHelpers/FinishedRuns.h"
#include "../Readers/ReaderTestKit.h"

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Readers/VornicProtoSimReader.h"
#include "RendererTestScene.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Tools/VornicResourcesUtils.h"
#include "VornicZipInside.h"

#include <set>

using namespace VornicLoadingTests;

TEST(SampleScreenshot, AScreenshotOfTheSampleSceneIsAPngThatShowsIt)
{
#ifndef VORNIC_SAMPLE_PACKAGE
	GTEST_SKIP() << "the sample package is built only with assimp-testmodels";
#else
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	namespace fs = ReaderTest::fs;
	ReaderTest::FTempDir Folder;
	ASSERT_TRUE(FVornicZipInside::Extract(TEXT(VORNIC_SAMPLE_PACKAGE), Folder.Str()));
	fs::path Document;
	for (const fs::directory_entry& Entry : fs::directory_iterator(Folder.Path))
	{
		Document = Entry.path().extension() == ".vrsim" ? Entry.path() : Document;
	}
	ASSERT_FALSE(Document.empty());
	// The scene's resources folder is the one of the main document, until the test ends.
	struct FMainDocument
	{
		explicit FMainDocument(const FString& Path) : Saved(FVornicVRPackageManager::Get().MainDocumentPath) { FVornicVRPackageManager::Get().MainDocumentPath = Path; }
		~FMainDocument() { FVornicVRPackageManager::Get().MainDocumentPath = Saved; }
		FString Saved;
	};
	const FString DocumentPath = UTF8_TO_TCHAR(Document.string().c_str());
	const FMainDocument Main(DocumentPath);
	{
		FLoadingWorld Scene;
		FReadReport Report;
		TWeakObjectPtr<AVornicReaderActor> Reader = Scene.Document->GetReaderActor();
		Reader->ReadAsync<FVornicProtoSimReader>(DocumentPath, Scene.Document, false, Report.Delegates());
		Scene.TickUntilEnded(Report, Reader);
		ASSERT_EQ(Report.NumFinished, 1);

		// The user looks through the scene's own camera.
		const TArray<AVornicTransformNode*> Cameras = Scene.Package()->GetNodesByName(TEXT("Camera"));
		ASSERT_EQ(Cameras.Num(), 1);
		const TWeakObjectPtr<AVornicVRCamera> Camera = Cast<AVornicVRCamera>(Cameras[0]);
		ASSERT_TRUE(Camera.IsValid());
		AVornicController* User = Scene.Play->LocalController;
		ASSERT_NE(User, nullptr);
		User->SetViewTarget(Camera.Get());
		FVector At;
		FRotator Looking;
		User->GetPlayerViewPoint(At, Looking);
		EXPECT_TRUE(At.Equals(Camera->GetActorLocation(), 1.0)) << TCHAR_TO_UTF8(*At.ToString());

		AVornicResourcesUtils* Resources = Scene.GameState()->GetResourcesUtils();
		UVornicLuaExecutionManager* Book = UVornicLuaExecutionManager::Get(Scene.GameState()->EventManagerActor);
		ASSERT_TRUE(Resources && Book);
		const VornicLuaTests::FFinishedRuns Runs(Book);
		GEngine->GameViewport = Scene.Play->Viewport;
		Book->ExpectClientResult(3, User);
		Resources->TakeScreenshotToFile(User, TEXT("sample"), 3);
		for (int32 Frame = 0; Frame < 300 && !Runs.Find(3); ++Frame)
		{
			Scene.Play->Tick(0.05f);
		}
		GEngine->GameViewport = nullptr;
		const FVornicFinishedExecution* Answer = Runs.Find(3);
		ASSERT_NE(Answer, nullptr);
		EXPECT_TRUE(Answer->bSuccess);

		const FString Shot = AVornicResourcesUtils::GetResourcePath(TEXT("sample.png"));
		ASSERT_TRUE(fs::exists(TCHAR_TO_UTF8(*Shot))) << TCHAR_TO_UTF8(*Shot);
		EXPECT_TRUE(ReaderTest::Run("pngcheck -q '" + std::string(TCHAR_TO_UTF8(*Shot)) + "'"));
		TArray<FColor> Pixels;
		int32 Width = 0, Height = 0;
		ASSERT_TRUE(AVornicResourcesUtils::LoadImagePixels(Shot, Pixels, Width, Height));
		ASSERT_GT(Width * Height, 0);
		// Not one flat colour: the models give many distinct colours, and the middle of the view
		// differs from its corner (the background) wherever they are.
		std::set<uint32> Colours;
		int32 Differ = 0, Count = 0;
		const FColor Corner = Pixels[0];
		for (int32 Y = Height / 4; Y < 3 * Height / 4; ++Y)
		{
			for (int32 X = Width / 4; X < 3 * Width / 4; ++X)
			{
				const FColor& C = Pixels[Y * Width + X];
				Colours.insert(C.DWColor());
				Differ += FMath::Abs(int32(C.R) - Corner.R) + FMath::Abs(int32(C.G) - Corner.G) + FMath::Abs(int32(C.B) - Corner.B) > 30 ? 1 : 0;
				++Count;
			}
		}
		EXPECT_GT(Colours.size(), 64u);
		EXPECT_GT(double(Differ) / Count, 0.015) << "the scene is in the screenshot";
		// The floor fills the bottom of the view in front of the models, lit from above: it is drawn
		// (its front faces up) and its normals face the lights.
		int32 Floor = 0, Bottom = 0;
		for (int32 Y = Height * 9 / 10; Y < Height; ++Y)
		{
			for (int32 X = Width / 4; X < 3 * Width / 4; ++X)
			{
				const FColor& C = Pixels[Y * Width + X];
				Floor += int32(C.R) + C.G + C.B - Corner.R - Corner.G - Corner.B > 150 ? 1 : 0;
				++Bottom;
			}
		}
		EXPECT_GT(double(Floor) / Bottom, 0.9) << "the floor is drawn and lit";
	}
#endif
}
