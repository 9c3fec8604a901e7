// Pictures of a real scene: a document read by the reader (a model of Debian's assimp-testmodels
// stored as a draco mesh file), lit, and taken as a camera capture and as a screenshot. Both are
// PNG files that pngcheck accepts and that show the model, not an empty picture.
#include "../Loading/LoadingTestWorld.h"
#include "../LuaHelpers/FinishedRuns.h"
#include "../Readers/ReaderTestKit.h"

#include "Components/DirectionalLightComponent.h"
#include "Components/SceneCaptureComponent2D.h"
#include "Components/SkyLightComponent.h"
#include "Data/VornicData.h"
#include "Engine/DirectionalLight.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/SkyLight.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Readers/VornicProtoSimReader.h"
#include "RendererTestScene.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Tools/VornicResourcesUtils.h"
#include "Tools/VornicSceneCapture2D.h"

using namespace VornicLoadingTests;

namespace
{
	// Used twice in SetUp: as the name of the .drc file and as the GUID of the document's node, so
	// the node and its mesh are tied together by this one text.
	const char* const ModelGuid = "c2000000-0000-0000-0000-000000000001";

	// The shell's exit status is the answer, so a pngcheck that is not installed counts as a
	// rejection just as a damaged file does. The path stands in single quotes and must not hold
	// one itself.
	bool PngcheckAccepts(const ReaderTest::fs::path& File)
	{
		const std::string Check = "pngcheck -q '" + File.string() + "' >/dev/null 2>&1";
		return std::system(Check.c_str()) == 0;
	}

	// The share of pixels of the middle of the picture that differ clearly from its corner (the
	// background).
	double ShownShare(const TArray<FColor>& Pixels, int32 Width, int32 Height)
	{
		// Needs at least one pixel, which is why the tests call this only after ReadPicture has
		// returned true.
		const FColor Corner = Pixels[0];
		int32 Differ = 0, Count = 0;
		// Only the middle half of each side is counted. For 1920 x 1080 that is rows 270 to 809
		// and columns 480 to 1439, so 960 * 540 = 518400 pixels.
		for (int32 Y = Height / 4; Y < 3 * Height / 4; ++Y)
		{
			for (int32 X = Width / 4; X < 3 * Width / 4; ++X)
			{
				const FColor& C = Pixels[Y * Width + X];
				// The three channel differences are summed before the comparison: 10 + 10 + 10 =
				// 30 is still background, 11 + 10 + 10 = 31 counts as the model. This keeps slight
				// shading of the background out of the share.
				Differ += FMath::Abs(int32(C.R) - Corner.R) + FMath::Abs(int32(C.G) - Corner.G) + FMath::Abs(int32(C.B) - Corner.B) > 30 ? 1 : 0;
				++Count;
			}
		}
		// A picture one pixel wide or high gives the loops nothing to count; the divisor of at
		// least 1 then makes the share 0.
		return double(Differ) / FMath::Max(Count, 1);
	}

	class ScenePictures : public testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			const ReaderTest::fs::path Mesh = Folder.Path / (std::string(ModelGuid) + ".drc");
			// The model's faces turned round: an OBJ winds its fronts counter-clockwise in a right-handed
			// frame, the document's mirrored frame keeps the engine's clockwise fronts.
			const ReaderTest::fs::path Turned = Folder.Path / "spider.obj";
			// Each face line is printed again with its entries from last to first, so "f 1 2 3"
			// becomes "f 3 2 1"; every other line passes through unchanged. The loop stops before
			// field 1, which is the letter f itself.
			ASSERT_TRUE(ReaderTest::Run("awk '$1 == \"f\" { printf \"f\"; for (i = NF; i > 1; --i) printf \" %s\", $i; print \"\"; next } { print }' "
										"/usr/share/assimp/models/OBJ/spider.obj > '" + Turned.string() + "'"));
			ASSERT_TRUE(ReaderTest::Run("draco_encoder -i '" + Turned.string() + "' -o '" + Mesh.string() + "'"))
				<< "draco and assimp-testmodels are needed (scripts/install-deps)";
			// The node carries no geometry of its own: its packed part is empty and it is marked
			// as externally loaded. What the pictures show of it has to come from the mesh file
			// above.
			const std::string Document = std::string("Version: 160005 Sections { Scenegraph { scenenodes { GUID: \"") + ModelGuid
				+ "\" Name: \"Spider\" Visibile: true IsExternallyLoaded: true node3DObjectPacked { } } } }";
			ASSERT_TRUE(ReaderTest::EncodeDocument(Document, Folder.Path / "scene.vrsim"));
			// The tests look for their pictures in this folder, which stands beside the document
			// and bears its name without the extension.
			ReaderTest::fs::create_directories(Folder.Path / "scene");
			// The package manager is shared beyond this fixture, so the old path is kept for
			// TearDown to put back.
			SavedDocument = FVornicVRPackageManager::Get().MainDocumentPath;
			FVornicVRPackageManager::Get().MainDocumentPath = Folder.File("scene.vrsim");

			Scene = std::make_unique<FLoadingWorld>();
			TWeakObjectPtr<AVornicReaderActor> Reader = Scene->Document->GetReaderActor();
			Reader->ReadAsync<FVornicProtoSimReader>(Folder.File("scene.vrsim"), Scene->Document, false, Report.Delegates());
			// The read goes on over several frames, so the world has to be ticked until the report
			// has ended before any node can be looked up.
			Scene->TickUntilEnded(Report, Reader);
			ASSERT_EQ(Report.NumFinished, 1);
			const TArray<AVornicTransformNode*> Found = Scene->Package()->GetNodesByName(TEXT("Spider"));
			ASSERT_EQ(Found.Num(), 1);
			Model = Cast<AVornic3DObjectNode>(Found[0]);
			ASSERT_NE(Model, nullptr);

			UWorld* World = Scene->GetWorld();
			// The document holds only the model, so the light has to be added here for it to stand
			// out from the background.
			ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0, 0, 500), FRotator(-50, 30, 0));
			Sun->GetLightComponent()->SetIntensity(8.f);
			ASkyLight* Sky = World->SpawnActor<ASkyLight>(FVector(0, 0, 300), FRotator::ZeroRotator);
			Sky->GetLightComponent()->SetIntensity(1.0f);

			Scenes = Scene->GameState()->GetSceneManager();
			ASSERT_NE(Scenes, nullptr);
			Scenes->SetupSceneManager();
			ASSERT_NE(Scenes->GetSceneCapture(), nullptr);
			Resources = Scene->GameState()->GetResourcesUtils();
			Book = UVornicLuaExecutionManager::Get(Scene->GameState()->EventManagerActor);
			ASSERT_TRUE(Resources && Book);
			// Listening starts before any capture is asked for, because the tests look up their
			// answers in Runs by request number.
			Runs.Listen(Book);
			// The capture actor's start-up mask rendering settles first.
			Scene->Play->TickFor(0.3f);
			ASSERT_TRUE(Scenes->GetSceneCapture()->IsMaterialMaskReady());
		}
		void TearDown() override
		{
			// The world goes while the main document path is still the test's; only then is the
			// path put back.
			Scene.reset();
			FVornicVRPackageManager::Get().MainDocumentPath = SavedDocument;
		}

		// Moves the model so that it fills the middle of a view from Location along Rotation.
		void PlaceModelBefore(const FVector& Location, const FRotator& Rotation)
		{
			// The actor's location may lie away from the centre of its bounds. Offset makes up for
			// that, so it is the centre of the bounds that lands on the view's axis.
			FVector Origin, Extent;
			Model->GetActorBounds(false, Origin, Extent);
			ASSERT_GT(Extent.Size(), 0.0);
			const FVector Offset = Model->GetActorLocation() - Origin;
			// The engine does not move a static component during play, so the mobility has to
			// change before the location.
			Model->SetNodeMobility(EComponentMobility::Movable);
			// The extent's length is the radius of a sphere around the bounds. At 2.2 radii that
			// sphere reaches about 27 degrees to each side of the axis, within the 30 degrees of a
			// view 60 degrees wide. A radius of 100 puts the centre 220 units ahead.
			Model->SetActorLocation(Location + Rotation.Vector() * (Extent.Size() * 2.2) + Offset);
		}

		bool ReadPicture(const FString& Name, TArray<FColor>& Pixels, int32& Width, int32& Height) const
		{
			return AVornicResourcesUtils::LoadImagePixels(Folder.File(TCHAR_TO_UTF8(*(TEXT("scene/") + Name))), Pixels, Width, Height);
		}

		// Declared first and so destroyed last, after the members that work with files in it.
		ReaderTest::FTempDir Folder;
		FString SavedDocument;
		std::unique_ptr<FLoadingWorld> Scene;
		FReadReport Report;
		// This and the raw pointers below lead into the world held by Scene and must not be used
		// once TearDown has reset it.
		AVornic3DObjectNode* Model = nullptr;
		UVornicViewerSceneManager* Scenes = nullptr;
		AVornicResourcesUtils* Resources = nullptr;
		UVornicLuaExecutionManager* Book = nullptr;
		VornicLuaTests::FFinishedRuns Runs;
	};
}

TEST_F(ScenePictures, ACameraCaptureToFileWritesAPictureOfTheScene)
{
	AVornicVRCamera* Camera = Scene->GetWorld()->SpawnActor<AVornicVRCamera>();
	Camera->SetNodeMobility(EComponentMobility::Movable);
	Camera->GetBaseComponent()->SetWorldLocationAndRotation(FVector(-500, 40, 120), FRotator(0, 20, 0));
	PlaceModelBefore(Camera->GetTeleportLocationUE(), Camera->GetTeleportRotationUE());
	Camera->SetCameraFOV(60.0f);

	// The name is trimmed, loses its folder and gains an extension, giving front.png. The 5 is the
	// request number under which the answer is found.
	Camera->CaptureToFile(TEXT("  shots/front  "), 5);
	// No frame is ticked in between: a camera capture has answered by the time the call returns.
	const FVornicFinishedExecution* Answer = Runs.Find(5);
	ASSERT_NE(Answer, nullptr);
	ASSERT_EQ(Answer->Outputs.Num(), 3);
	EXPECT_EQ(static_cast<const FStringData&>(*Answer->Outputs[1]).Value, TEXT("front.png"));
	EXPECT_TRUE(static_cast<const FBooleanData&>(*Answer->Outputs[2]).Value);
	const ReaderTest::fs::path File = Folder.Path / "scene" / "front.png";
	ASSERT_TRUE(ReaderTest::fs::exists(File));
	EXPECT_TRUE(PngcheckAccepts(File));
	TArray<FColor> Pixels;
	int32 Width = 0, Height = 0;
	ASSERT_TRUE(ReadPicture(TEXT("front.png"), Pixels, Width, Height));
	EXPECT_EQ(Width, 1920);
	EXPECT_EQ(Height, 1080);
	// The limit means more than 7776 of the 518400 middle pixels.
	EXPECT_GT(ShownShare(Pixels, Width, Height), 0.015) << "the model is in the picture";
	EXPECT_FLOAT_EQ(Scenes->GetSceneCapture()->GetCaptureComponent2D()->FOVAngle, 60.0f);
	EXPECT_FALSE(Camera->IsHidden()) << "a visible camera is visible again";

	// Without the model the same view is empty.
	Model->SetActorHiddenInGame(true);
	// The camera is hidden beforehand, so the last check can tell restoring the earlier state from
	// simply showing the camera again.
	Camera->SetActorHiddenInGame(true);
	Camera->CaptureToFile(TEXT("empty"), 6);
	ASSERT_NE(Runs.Find(6), nullptr);
	ASSERT_TRUE(ReadPicture(TEXT("empty.png"), Pixels, Width, Height));
	// At most 518 middle pixels may differ, which shows that the share found above came from the
	// model and not from the sky or the lights.
	EXPECT_LT(ShownShare(Pixels, Width, Height), 0.001);
	EXPECT_TRUE(Camera->IsHidden()) << "a hidden camera stays hidden";
}

TEST_F(ScenePictures, CameraCapturesUseAUsableFieldOfViewAndNameTheirFiles)
{
	AVornicVRCamera* Camera = Scene->GetWorld()->SpawnActor<AVornicVRCamera>();
	struct FCase
	{
		float FOV;
		float Used;
	};
	// Both ends of the range are tried: 1 and 169.9 are used as given, while 0.5 and 170 fall back
	// to 90.
	const FCase Cases[] = {{0.5f, 90.0f}, {170.0f, 90.0f}, {169.9f, 169.9f}, {1.0f, 1.0f}};
	int64 ContextID = 40;
	for (const FCase& Case : Cases)
	{
		Camera->SetCameraFOV(Case.FOV);
		// The four captures take requests 41 to 44 and write to the same file name, so one check
		// after the loop is enough.
		Camera->CaptureToFile(TEXT("fov.jpg"), ++ContextID);
		EXPECT_FLOAT_EQ(Scenes->GetSceneCapture()->GetCaptureComponent2D()->FOVAngle, Case.Used) << Case.FOV;
	}
	// A jpeg keeps its extension; any other extension renders but is not saved.
	EXPECT_TRUE(ReaderTest::fs::exists(Folder.Path / "scene" / "fov.jpg"));
	Camera->CaptureToFile(TEXT("still.bmp"), 50);
	ASSERT_NE(Runs.Find(50), nullptr);
	EXPECT_FALSE(static_cast<const FBooleanData&>(*Runs.Find(50)->Outputs[2]).Value);
	EXPECT_FALSE(ReaderTest::fs::exists(Folder.Path / "scene" / "still.bmp"));

	// An unnamed capture is named after the local time.
	const FDateTime At(2026, 2, 3, 14, 5, 9);
	EXPECT_EQ(AVornicResourcesUtils::MakeCaptureFileName(TEXT("  "), TEXT("camera_"), At), TEXT("camera_20260203_140509.png"));
	EXPECT_EQ(AVornicResourcesUtils::MakeCaptureFileName(TEXT(""), TEXT("screenshot_"), At), TEXT("screenshot_20260203_140509.png"));
	EXPECT_EQ(AVornicResourcesUtils::MakeCaptureFileName(TEXT("shots/latest"), TEXT("screenshot_"), At), TEXT("latest.png"));
	EXPECT_EQ(AVornicResourcesUtils::MakeCaptureFileName(TEXT("latest.jpg"), TEXT("screenshot_"), At), TEXT("latest.jpg"));
	// Nothing usable as a file name is left of this path, so it is treated like an unnamed
	// capture.
	EXPECT_EQ(AVornicResourcesUtils::MakeCaptureFileName(TEXT("../.."), TEXT("camera_"), At), TEXT("camera_20260203_140509.png"));

	// A camera that is gone answers failure with the name.
	Camera->Destroy();
	Resources->CaptureCameraToFile(nullptr, TEXT("gone"), 51);
	ASSERT_NE(Runs.Find(51), nullptr);
	EXPECT_EQ(static_cast<const FStringData&>(*Runs.Find(51)->Outputs[1]).Value, TEXT("gone.png"));
	EXPECT_FALSE(static_cast<const FBooleanData&>(*Runs.Find(51)->Outputs[2]).Value);
}

TEST_F(ScenePictures, AScreenshotIsWrittenAndAnsweredThroughTheUsersRelay)
{
	AVornicController* User = Scene->Play->LocalController;
	ASSERT_NE(User, nullptr);
	FVector At;
	FRotator Looking;
	User->GetPlayerViewPoint(At, Looking);
	PlaceModelBefore(At, Looking);
	// The user's viewport draws the frames.
	GEngine->GameViewport = Scene->Play->Viewport;
	Book->ExpectClientResult(7, User);
	Resources->TakeScreenshotToFile(User, TEXT("view"), 7);
	// A screenshot needs drawn frames before it is answered. The loop stops at the answer, or
	// after 300 frames of 0.05 s, which is 15 seconds of game time.
	for (int32 Frame = 0; Frame < 300 && !Runs.Find(7); ++Frame)
	{
		Scene->Play->Tick(0.05f);
	}
	// Cleared before the first assertion, since a failed one leaves the test at once and the
	// engine would keep pointing at this world's viewport.
	GEngine->GameViewport = nullptr;
	const FVornicFinishedExecution* Answer = Runs.Find(7);
	ASSERT_NE(Answer, nullptr);
	EXPECT_TRUE(Answer->bSuccess);
	const ReaderTest::fs::path File = Folder.Path / "scene" / "view.png";
	ASSERT_TRUE(ReaderTest::fs::exists(File));
	EXPECT_TRUE(PngcheckAccepts(File));
	TArray<FColor> Pixels;
	int32 Width = 0, Height = 0;
	ASSERT_TRUE(ReadPicture(TEXT("view.png"), Pixels, Width, Height));
	EXPECT_GT(ShownShare(Pixels, Width, Height), 0.015) << "the model is in the screenshot";
}
