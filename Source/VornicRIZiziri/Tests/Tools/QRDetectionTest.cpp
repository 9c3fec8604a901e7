// QR codes drawn by qrencode and shown to the device camera through a camera of this machine fed
// from the image file: the scanner reports each code once, again after a stop, and the camera
// interface reports its state.
#include "../Play/PlayTestWorld.h"
#include "QRReportListener.h"
#include "RendererTestScene.h"

#include "AndroidCamera2BlueprintLibrary.h"
#include "Components/Border.h"
#include "Components/Image.h"
#include "AndroidCamera2Settings.h"
#include "AndroidCamera2Subsystem.h"
#include "Engine/Engine.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/ContentRegistry.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/VornicPortalQRDetected.h"
#include "GUI/UserPortal/VornicQRLinkPrompt.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicLocalPackage.h"
#include "Tests/ScratchFolder.h"
#include "Misc/CoreDelegates.h"
#include "Tools/VornicQRDetectionComponent.h"
#include "UObject/UObjectGlobals.h"
#include "VirtualCameraDevices.h"

#include <cstdlib>
#include <string>

using namespace VornicPlayTests;

namespace
{
	// Gives each test its own world and an empty list of virtual cameras, and takes both down
	// again. A test adds its camera with AddCodeCamera before it starts the scanner or the camera,
	// then moves time on with TickFor, since frames arrive while the world ticks.
	class QRDetectionTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			// Saved before the next step may replace it, null included, so TearDown can put back
			// exactly what was there.
			SavedViewport = GEngine->GameViewport;
			if (!GEngine->GameViewport)
			{
				GEngine->GameViewport = World->Viewport;
			}
			// A camera left over from elsewhere would show up in the id list that one of the tests
			// compares as a whole.
			FVirtualCameraDevices::Get().RemoveAllDevices();
		}
		void TearDown() override
		{
			// Looks up the scanner without asking for a new one: tests that never touched it get
			// null here and skip the cleanup.
			if (UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetExistingInstance())
			{
				Scanner->StopCapturing(false);
				Scanner->GetOwner()->Destroy();
			}
			FVirtualCameraDevices::Get().RemoveAllDevices();
			// Put back before the world goes: GameViewport may be pointing at that world's own
			// Viewport and would otherwise dangle after the reset.
			GEngine->GameViewport = SavedViewport;
			World.reset();
		}

		// A camera showing a code of Payload drawn by qrencode.
		void AddCodeCamera(const FString& Id, const std::string& Payload)
		{
			// ASSERT macros return from the enclosing function, so this helper has to be void, and
			// a failure ends the helper but not the test that called it.
			ASSERT_TRUE(Folder.IsValid());
			const std::string Png = Folder.Path((TCHAR_TO_UTF8(*Id) + std::string(".png")).c_str());
			// Single quotes let the shell pass ? and & in a payload through unchanged, so a
			// payload must not hold a single quote itself. The options ask for 6 pixels a module
			// and a margin of 4 modules, the quiet zone the QR standard requires.
			const std::string Command = std::string("'") + VORNIC_QRENCODE + "' -s 6 -m 4 -o '" + Png + "' '" + Payload + "'";
			// Zero means the shell found qrencode and it succeeded; otherwise the whole command is
			// printed so it can be run by hand.
			ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
			FVirtualCameraDesc Desc;
			Desc.Name = Id;
			// The id is what InitializeCamera takes and GetCameraIdList returns; it also names the
			// image file, so two cameras in one test need different ids.
			Desc.Id = Id;
			ASSERT_TRUE(FVirtualCameraDevices::Get().AddImageDevice(Desc, {UTF8_TO_TCHAR(Png.c_str())}));
		}

		// Starts the scanner with a listener attached. The start is still pending on return: the
		// caller has to tick the world before a frame or a report can come.
		UVornicQRDetectionComponent* StartScanner(UQRReportListener*& OutListener)
		{
			UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetInstance(World->GetWorld());
			// EXPECT instead of ASSERT, because this function returns a value; the callers assert
			// on the pointer they get.
			EXPECT_NE(Scanner, nullptr);
			OutListener = NewObject<UQRReportListener>();
			// Bound before the camera starts, so that the first report cannot be missed.
			Scanner->OnQRCodeDetected.AddDynamic(OutListener, &UQRReportListener::OnDetected);
			Scanner->InitalizeControlData();
			Scanner->InitializeCamera();
			return Scanner;
		}

		// Whether the camera's luminance plane is there for the scanner.
		static bool HasLuminance(const UAndroidCamera2Subsystem* Camera)
		{
			// The call needs somewhere to put the pointer, size and frame id; here they are
			// dropped and the result alone counts.
			const uint8* Data = nullptr;
			int32 Width = 0;
			int32 Height = 0;
			uint64 FrameId = 0;
			return Camera->GetLuminanceBufferPtr(Data, Width, Height, FrameId);
		}

		// A member of the fixture, so it outlives TearDown, where the cameras reading its images
		// are removed.
		VornicTests::FScratchFolder Folder{"vornic-qr"};
		std::unique_ptr<FPlayWorld> World;
		UGameViewportClient* SavedViewport = nullptr;
	};
}

// The listener stays bound throughout, so its count adds up over the whole test: 1 after the first
// run, 2 after the stop and restart.
TEST_F(QRDetectionTest, ACodeInViewIsReportedOnceAndAgainAfterAStop)
{
	AddCodeCamera(TEXT("desk"), "https://example.org/package/42");
	UQRReportListener* Listener = nullptr;
	UVornicQRDetectionComponent* Scanner = StartScanner(Listener);
	ASSERT_NE(Scanner, nullptr);
	// No tick has passed since the start, so the camera is still waiting for its first frame.
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::WAITING_INIT);
	World->TickFor(1.0f);
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::INITIALIZED);
	// A second of frames of the same code: one report.
	ASSERT_EQ(Listener->Texts.Num(), 1);
	EXPECT_EQ(Listener->Texts[0], TEXT("https://example.org/package/42"));
	EXPECT_EQ(Scanner->GetLastQRText(), TEXT("https://example.org/package/42"));
	// The exact place is left open; it has to be a real location, free of NaN.
	EXPECT_FALSE(Listener->Places[0].GetLocation().ContainsNaN());
	// Another component of the scanner's class going away leaves the scanner and its camera running.
	AActor* Other = World->GetWorld()->SpawnActor<AActor>();
	// Registered on an actor of its own, so it goes through the same setup and teardown as the
	// real scanner without being the instance that GetInstance handed out.
	UVornicQRDetectionComponent* Stray = NewObject<UVornicQRDetectionComponent>(Other);
	Stray->RegisterComponent();
	Other->Destroy();
	World->TickFor(0.1f);
	// Destroying the actor ends play for its component, but the object itself goes at garbage
	// collection. Collecting here makes both stages happen before the checks. RF_NoFlags keeps no
	// object alive for its flags.
	CollectGarbage(RF_NoFlags);
	EXPECT_EQ(UVornicQRDetectionComponent::GetExistingInstance(), Scanner);
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::INITIALIZED);

	// After a stop the same code counts as new.
	Scanner->StopCapturing(false);
	// Read without a tick in between: the stop has to take effect within the call.
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::OFF);
	// A restart needs the camera call alone; the control data from StartScanner still holds.
	Scanner->InitializeCamera();
	World->TickFor(0.5f);
	EXPECT_EQ(Listener->Texts.Num(), 2);
}

// Tells two kinds of stop apart: one caused by the background is undone on return and keeps the
// memory of the last code, one made through StopCapturing is final until someone starts the camera
// again.
TEST_F(QRDetectionTest, GoingToTheBackgroundStopsTheCameraAndComingBackStartsItAgain)
{
	AddCodeCamera(TEXT("desk"), "https://example.org/package/7");
	UQRReportListener* Listener = nullptr;
	UVornicQRDetectionComponent* Scanner = StartScanner(Listener);
	ASSERT_NE(Scanner, nullptr);
	World->TickFor(0.5f);
	ASSERT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::INITIALIZED);
	ASSERT_EQ(Listener->Texts.Num(), 1);

	// The engine's own application delegates are fired by hand, in the order a device would send
	// them when the app is left and reopened.
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Broadcast();
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::OFF);
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	// Coming back only begins a start, so time has to pass before the state can be INITIALIZED
	// again.
	World->TickFor(0.5f);
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::INITIALIZED);
	// The code still in view was reported before the pause: it is not reported again.
	EXPECT_EQ(Listener->Texts.Num(), 1);

	// A camera stopped by the user is not restarted by coming back to the foreground.
	Scanner->StopCapturing(false);
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Broadcast();
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	// No tick is needed to catch a wrong restart: a pending start would already read WAITING_INIT
	// instead of OFF.
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::GetCameraState(World->GetWorld()), EAndroidCamera2State::OFF);
}

TEST_F(QRDetectionTest, CameraStatesWithoutACameraOrFrames)
{
	// No camera of that name: the start fails at once.
	UAndroidCamera2Subsystem* Camera = UAndroidCamera2BlueprintLibrary::GetSubsystem(World->GetWorld());
	ASSERT_NE(Camera, nullptr);
	EXPECT_TRUE(Camera->GetCameraIdList().IsEmpty());
	// False alone does not prove a failure, as a start that is still waiting for its first frame
	// returns false too. The state checked next tells the two apart.
	EXPECT_FALSE(UAndroidCamera2BlueprintLibrary::InitializeCamera(World->GetWorld(), TEXT("none"), EAndroidCamera2AEMode::ON,
		EAndroidCamera2AFMode::AUTO, EAndroidCamera2AWBMode::AUTO, EAndroidCamera2ControlMode::AUTO, EAndroidCamera2RotationMode::R0, 640, 480, 30));
	EXPECT_EQ(Camera->GetCameraState(), EAndroidCamera2State::FAIL_INIT);
	// Pausing only pauses a running camera.
	UAndroidCamera2BlueprintLibrary::PauseCapturing(World->GetWorld());
	EXPECT_EQ(Camera->GetCameraState(), EAndroidCamera2State::FAIL_INIT);
	const uint8* Data = nullptr;
	int32 Width = 0;
	int32 Height = 0;
	uint64 Frame = 0;
	// With no frame ever delivered there is no plane to hand out, and the call says so through its
	// result.
	EXPECT_FALSE(Camera->GetLuminanceBufferPtr(Data, Width, Height, Frame));

	FAndroidCamera2LensPose Pose;
	EXPECT_FALSE(UAndroidCamera2BlueprintLibrary::GetCameraLensPose(World->GetWorld(), TEXT("none"), Pose));
	// After the failed lookup the pose reads as the defaults: no rotation (w = 1), the origin and
	// an undefined reference, each number with three decimals.
	EXPECT_EQ(UAndroidCamera2BlueprintLibrary::AndroidCamera2LensPose_ToString(Pose),
		TEXT("OrientationDeviceCoor: (x=0.000, y=0.000, z=0.000, w=1.000), Location: (x=0.000, y=0.000, z=0.000), Reference: "
			 "EAndroidCamera2LensPoseReference::UNDEFINED"));

	// A camera that delivers: running, pausable.
	AddCodeCamera(TEXT("badge"), "hello");
	EXPECT_EQ(Camera->GetCameraIdList(), TArray<FString>{TEXT("badge")});
	// The odd width of 641 is deliberate input: it has to come back unchanged below, not rounded
	// to an even number.
	Camera->InitializeCamera(TEXT("badge"), EAndroidCamera2AEMode::ON, EAndroidCamera2AFMode::AUTO, EAndroidCamera2AWBMode::AUTO,
		EAndroidCamera2ControlMode::AUTO, EAndroidCamera2RotationMode::R0, 641, 480, 30);
	World->TickFor(0.2f);
	ASSERT_EQ(Camera->GetCameraState(), EAndroidCamera2State::INITIALIZED);
	ASSERT_TRUE(Camera->GetLuminanceBufferPtr(Data, Width, Height, Frame));
	EXPECT_EQ(Width, 641);
	// Frame ids count up from zero, so anything above it shows that a frame has really arrived.
	EXPECT_GT(Frame, 0u);
	UAndroidCamera2BlueprintLibrary::PauseCapturing(World->GetWorld());
	EXPECT_EQ(Camera->GetCameraState(), EAndroidCamera2State::PAUSED);
	Camera->StopCamera();
}

TEST_F(QRDetectionTest, AStartingCameraThatNeverDeliversFailsOnlyOnceItsTimeIsUsedUp)
{
	UAndroidCamera2Subsystem* Camera = UAndroidCamera2BlueprintLibrary::GetSubsystem(World->GetWorld());
	ASSERT_NE(Camera, nullptr);
	// The two waits below are built around this limit: 4.5 s stays under 5, and 4.5 + 1.0 = 5.5 s
	// is past it. A different time-out would need different waits.
	ASSERT_EQ(Camera->GetCameraTimeOut(), 5.f);
	// The camera is unplugged right after it started: it never gives a picture.
	AddCodeCamera(TEXT("unplugged"), "never seen");
	// False even though the camera exists, because no frame has come yet at the moment of return.
	EXPECT_FALSE(Camera->InitializeCamera(TEXT("unplugged"), EAndroidCamera2AEMode::ON, EAndroidCamera2AFMode::AUTO, EAndroidCamera2AWBMode::AUTO,
		EAndroidCamera2ControlMode::AUTO, EAndroidCamera2RotationMode::R0, 320, 240, 30));
	// Removed before the first tick, so not a single frame can slip through and complete the
	// start.
	ASSERT_TRUE(FVirtualCameraDevices::Get().RemoveDevice(TEXT("unplugged")));
	World->TickFor(4.5f);
	EXPECT_EQ(Camera->GetCameraState(), EAndroidCamera2State::WAITING_INIT);
	World->TickFor(1.0f);
	EXPECT_EQ(Camera->GetCameraState(), EAndroidCamera2State::FAIL_INIT);
	Camera->StopCamera();
}

// Follows one small odd-sized picture from the camera to the three plane targets, then compares
// the luminance target with the buffer the scanner reads.
TEST_F(QRDetectionTest, EachNewFramesPlanesReachTheirRenderTargets)
{
	UAndroidCamera2Subsystem* Camera = UAndroidCamera2BlueprintLibrary::GetSubsystem(World->GetWorld());
	ASSERT_NE(Camera, nullptr);
	for (int32 Plane = 0; Plane < 3; ++Plane)
	{
		// The targets are there before any camera starts. Plane 0 is luminance, 1 and 2 are the
		// chroma planes U and V.
		ASSERT_NE(Camera->GetPlaneTarget(Plane), nullptr) << Plane;
	}
	AddCodeCamera(TEXT("plate"), "planes");
	Camera->InitializeCamera(TEXT("plate"), EAndroidCamera2AEMode::ON, EAndroidCamera2AFMode::AUTO, EAndroidCamera2AWBMode::AUTO,
		EAndroidCamera2ControlMode::AUTO, EAndroidCamera2RotationMode::R0, 161, 120, 30);
	World->TickFor(0.2f);
	ASSERT_EQ(Camera->GetCameraState(), EAndroidCamera2State::INITIALIZED);
	const uint8* Luma = nullptr;
	int32 Width = 0;
	int32 Height = 0;
	uint64 FrameId = 0;
	// Luma points into the camera's buffer and is read again in the pixel loop, after StopCamera,
	// so that loop relies on the stop leaving the buffer in place.
	ASSERT_TRUE(Camera->GetLuminanceBufferPtr(Luma, Width, Height, FrameId));
	// Odd sizes halve by truncation for the chroma planes.
	struct FCase
	{
		int32 Plane;
		int32 Width;
		int32 Height;
	};
	// For the 161 x 120 picture, 161 / 2 = 80.5 is cut to 80 and 120 / 2 gives 60.
	for (const FCase& Case : {FCase{0, 161, 120}, FCase{1, 80, 60}, FCase{2, 80, 60}})
	{
		const UTextureRenderTarget2D* Target = Camera->GetPlaneTarget(Case.Plane);
		EXPECT_EQ(Target->SizeX, Case.Width) << Case.Plane;
		EXPECT_EQ(Target->SizeY, Case.Height) << Case.Plane;
		// One 8-bit channel per pixel, so a target holds the plane's bytes without conversion to
		// colour.
		EXPECT_EQ(Target->OverrideFormat, PF_G8) << Case.Plane;
		// For looking at: the plane as a screen would show it.
		FRenderedImage Shown;
		Shown.Size = FIntPoint(Target->SizeX, Target->SizeY);
		Shown.Pixels = Target->GetPixels();
		RendererTest::Dump(Shown, *FString::Printf(TEXT("camera_plane_%d"), Case.Plane));
	}
	// The luminance target holds the plane the scanner reads, byte for byte; the code is black and white.
	Camera->StopCamera();
	// Taken with the camera stopped, so no later frame can change the target while it is compared.
	const UTextureRenderTarget2D* LumaTarget = Camera->GetPlaneTarget(0);
	int32 Mismatches = 0;
	int32 Dark = 0;
	for (int32 Y = 0; Y < Height; ++Y)
	{
		for (int32 X = 0; X < Width; ++X)
		{
			// The target returns a value from 0 to 1. Rounding recovers the byte even if the float
			// lands a hair low: 199.99998 becomes 200, where truncation would give 199.
			const int32 Byte = FMath::RoundToInt(LumaTarget->GetPixel(X, Y).R * 255.0f);
			// Rows lie back to back without padding: at width 161 the pixel X = 2, Y = 1 is byte
			// 163. Counting mismatches gives one result instead of thousands of failure lines.
			Mismatches += Byte != Luma[Y * Width + X] ? 1 : 0;
			Dark += Byte < 64 ? 1 : 0;
		}
	}
	EXPECT_EQ(Mismatches, 0);
	// Guards against a blank picture, which would match itself without error. Of 161 * 120 = 19320
	// pixels more than 1932 have to be dark.
	EXPECT_GT(Dark, Width * Height / 10);
	// Without a new frame nothing is uploaded again.
	const uint32 Revision = LumaTarget->GetPixelRevision();
	Camera->UpdateRenderTextures();
	// The revision changes with an upload, so an equal number means the call left the pixels
	// alone.
	EXPECT_EQ(LumaTarget->GetPixelRevision(), Revision);
}

TEST_F(QRDetectionTest, EachPlaneFollowsItsSettingsAndTheUploadIsTimedWhereItRuns)
{
	// The settings a project could configure, put back at the end.
	UAndroidCamera2Settings* Settings = GetMutableDefault<UAndroidCamera2Settings>();
	// The settings are the class default object, shared by the whole process. Restoring them in a
	// destructor also covers the early return of a failed ASSERT, so later tests do not see the
	// changes.
	struct FPutBack
	{
		UAndroidCamera2Settings* Settings;
		// Members are initialised in the order they are declared, so Settings has to stay above
		// this line, which copies through it.
		const FAndroidCamera2OutputDataSettings Shipped[3] = {Settings->RenderTargetDataYPlane, Settings->RenderTargetDataUPlane, Settings->RenderTargetDataVPlane};
		~FPutBack()
		{
			Settings->RenderTargetDataYPlane = Shipped[0];
			Settings->RenderTargetDataUPlane = Shipped[1];
			Settings->RenderTargetDataVPlane = Shipped[2];
		}
	} PutBack{Settings};
	// A new game instance reads them when its camera subsystem starts.
	const auto Restart = [this] {
		// The same order as in TearDown: the engine must let go of the old world's viewport before
		// that world is destroyed.
		GEngine->GameViewport = SavedViewport;
		// Dropped first, because assigning the new world directly would build it while the old one
		// still lived.
		World.reset();
		World = std::make_unique<FPlayWorld>();
		if (!GEngine->GameViewport)
		{
			GEngine->GameViewport = World->Viewport;
		}
		// Belongs to the new game instance; a subsystem pointer obtained before a restart must not
		// be used after it.
		return UAndroidCamera2BlueprintLibrary::GetSubsystem(World->GetWorld());
	};
	const auto Start = [this](UAndroidCamera2Subsystem* Camera) {
		Camera->InitializeCamera(TEXT("plate"), EAndroidCamera2AEMode::ON, EAndroidCamera2AFMode::AUTO, EAndroidCamera2AWBMode::AUTO,
			EAndroidCamera2ControlMode::AUTO, EAndroidCamera2RotationMode::R0, 161, 120, 30);
		World->TickFor(0.2f);
	};
	AddCodeCamera(TEXT("plate"), "planes");

	// Y's target is no render target (nothing is shown, the plane is still kept for the scanner), U
	// is not shown and V is not kept (but shown).
	Settings->RenderTargetDataYPlane.RenderTarget2D = FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube"));
	Settings->RenderTargetDataUPlane.bRender = false;
	Settings->RenderTargetDataVPlane.bCaptureBuffer = false;
	UAndroidCamera2Subsystem* Camera = Restart();
	ASSERT_NE(Camera, nullptr);
	// An asset of another type counts as no target at all.
	EXPECT_EQ(Camera->GetPlaneTarget(0), nullptr);
	ASSERT_NE(Camera->GetPlaneTarget(1), nullptr);
	ASSERT_NE(Camera->GetPlaneTarget(2), nullptr);
	const TSharedRef<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe> Frame = Camera->GetFrameData();
	// Showing a plane needs a target, keeping it does not: Y loses the first and retains the
	// second.
	EXPECT_FALSE(Frame->bRenderY);
	EXPECT_TRUE(Frame->bCaptureY);
	EXPECT_FALSE(Frame->bRenderU);
	EXPECT_TRUE(Frame->bRenderV);
	EXPECT_FALSE(Frame->bCaptureV);
	// Taken before the camera starts, as a baseline: U's revision must stay the same and V's must
	// grow.
	const uint32 RevisionU = Camera->GetPlaneTarget(1)->GetPixelRevision();
	const uint32 RevisionV = Camera->GetPlaneTarget(2)->GetPixelRevision();
	Start(Camera);
	ASSERT_EQ(Camera->GetCameraState(), EAndroidCamera2State::INITIALIZED);
	EXPECT_TRUE(HasLuminance(Camera));
	EXPECT_EQ(Camera->GetPlaneTarget(1)->GetPixelRevision(), RevisionU);
	EXPECT_TRUE(Frame->CapturedV.IsEmpty());
	EXPECT_GT(Camera->GetPlaneTarget(2)->GetPixelRevision(), RevisionV);
	// V is sized and filled for display although its captured buffer stays empty.
	EXPECT_EQ(Camera->GetPlaneTarget(2)->SizeX, 80);
	EXPECT_EQ(Camera->GetPlaneTarget(2)->SizeY, 60);
	// The uploads ran (here at once, there being no render thread of its own), each timed on the
	// render thread's counter and the fetch steps on the game thread's.
	EXPECT_GT(UAndroidCamera2Subsystem::RT_W1s().GetCount(), 0);
	EXPECT_GT(UAndroidCamera2Subsystem::GT_W1s().GetCount(), 0);
	// Cleared once an upload is done; left set, it would mean that one is still outstanding.
	EXPECT_FALSE(Frame->bUploadInFlight);
	Camera->StopCamera();

	// With no render target at all no upload is ever queued.
	for (FAndroidCamera2OutputDataSettings* Plane : {&Settings->RenderTargetDataYPlane, &Settings->RenderTargetDataUPlane, &Settings->RenderTargetDataVPlane})
	{
		*Plane = FAndroidCamera2OutputDataSettings();
		// The plane was reset to its defaults just before, which undoes the bRender and
		// bCaptureBuffer changes made earlier, so the missing asset is the sole reason for having
		// no target.
		Plane->RenderTarget2D = FSoftObjectPath(TEXT("/AndroidCamera2/DefaultRenderTextures/Missing.Missing"));
	}
	Camera = Restart();
	ASSERT_NE(Camera, nullptr);
	// The counter is static and still holds the uploads of the first half, so its count proves
	// nothing here. An unchanged last bucket shows that no upload was added.
	const uint64 LastUpload = UAndroidCamera2Subsystem::RT_W1s().LastBucket;
	Start(Camera);
	ASSERT_EQ(Camera->GetCameraState(), EAndroidCamera2State::INITIALIZED);
	EXPECT_TRUE(HasLuminance(Camera));
	EXPECT_EQ(UAndroidCamera2Subsystem::RT_W1s().LastBucket, LastUpload);
	EXPECT_FALSE(Camera->GetFrameData()->bUploadInFlight);
	Camera->StopCamera();
}

namespace
{
	// Falls back to the key itself when the lookup finds no text, so an expected prompt is not
	// silently empty.
	FString PortalText(const TCHAR* Key)
	{
		FString Text;
		return VornicNewPortalLocFind(Key, Text) ? Text : FString(Key);
	}
}

// Works on text alone and needs neither world nor camera, hence no fixture.
TEST(QRScreen, APromptNamesTheKindOfTheCodeAndWhereItLeads)
{
	// The rows show what is named as the target: the host for a link, without a user@ part, path
	// or query; the host inside url= for an enterprise package or list; the attribute's name for a
	// device setting.
	const struct
	{
		const TCHAR* Text;
		const TCHAR* Key;
		// Null when the prompt stands alone, with no target in brackets.
		const TCHAR* Target;
	} Cases[] = {
		{TEXT("vornicvr://packages.example.org/42"), TEXT("QRPackageDetectedPrompt"), TEXT("packages.example.org")},
		{TEXT("vornicinvite://room.example.org/x"), TEXT("QRInvitationDetectedPrompt"), TEXT("room.example.org")},
		{TEXT("https://web.example.org/invite.html?invite=abc"), TEXT("QRInvitationDetectedPrompt"), TEXT("web.example.org")},
		{TEXT("https://user@web.example.org/join-session/7"), TEXT("QRInvitationDetectedPrompt"), TEXT("web.example.org")},
		{TEXT("vornic://device_attribute.set?a=1"), TEXT("SetDeviceAttributesPrompt"), TEXT("a")},
		{TEXT("vornic://enterprise_package.add?url=https://store.example.org/p.zip"), TEXT("AddEnterprisePackagePrompt"), TEXT("store.example.org")},
		{TEXT("vornic://enterprise_package.add_list?url=https://lists.example.org/a.evrpackagelist"), TEXT("AddEnterprisePackageListPrompt"),
			TEXT("lists.example.org")},
		// A key is named by its name, never by its secret ("s3cret").
		{TEXT("vornic://enterprise_key.add?key_name=UGxhbnQga2V5&key_secret=czNjcmV0"), TEXT("AddEnterpriseKeyPrompt"), TEXT("Plant key")},
		{TEXT("vornic://nothing.known?x=1"), TEXT("QRUnrecognized"), nullptr},
		{TEXT("https://example.org/package/42"), TEXT("QRUnrecognized"), nullptr},
		{TEXT("hello"), TEXT("QRUnrecognized"), nullptr},
	};
	for (const auto& Case : Cases)
	{
		const FString Expected = Case.Target ? FString::Printf(TEXT("%s (%s)"), *PortalText(Case.Key), Case.Target) : PortalText(Case.Key);
		EXPECT_EQ(VornicQRLinkPrompt::PromptFor(Case.Text), Expected) << TCHAR_TO_UTF8(Case.Text);
	}
	// A computer's address is named as it normalises.
	EXPECT_TRUE(VornicQRLinkPrompt::PromptFor(TEXT("http://192.168.0.151:8080/")).Contains(TEXT("192.168.0.151:8080")));
}

TEST_F(QRDetectionTest, TheScreenClassifiesCodesAndAcceptGoesToTheLinkManager)
{
	AddCodeCamera(TEXT("desk"), "vornicvr://packages.example.org/42");
	UQRReportListener* Listener = nullptr;
	UVornicQRDetectionComponent* Scanner = StartScanner(Listener);
	ASSERT_NE(Scanner, nullptr);
	// The camera is started but the world has not ticked, so the screen is up before the first
	// code can be reported. False selects prompts, true the mode that shows the raw text.
	Scanner->ShowUI(false);
	UVornicPortalQRDetected* Screen = Scanner->GetQRPanel();
	ASSERT_NE(Screen, nullptr);
	EXPECT_EQ(Screen->GetStatusText(), TEXT("Searching for a QR code..."));
	EXPECT_FALSE(Screen->IsAcceptShown());
	EXPECT_NE(Screen->CornersBoarder, nullptr) << "the widgets come from the content layout";

	// A package link: its prompt, green, Accept offered.
	World->TickFor(1.0f);
	ASSERT_EQ(Listener->Texts.Num(), 1);
	EXPECT_EQ(Screen->GetScannedText(), TEXT("vornicvr://packages.example.org/42"));
	EXPECT_TRUE(Screen->IsAcceptShown());
	EXPECT_EQ(Screen->GetStatusColor(), FLinearColor(0.f, 1.f, 0.f, 1.f));
	// Compared by its start, since the target follows in brackets.
	EXPECT_TRUE(Screen->GetStatusText().StartsWith(PortalText(TEXT("QRPackageDetectedPrompt"))));

	// A web link the viewer does not handle: Accept shows the not-supported box and stays.
	UVornicUIManager* UI = World->GetWorld()->GetGameInstance()->GetSubsystem<UVornicUIManager>();
	ASSERT_NE(UI, nullptr);
	EXPECT_EQ(UI->GetVRGUIActor(), nullptr) << "a scan at the desk puts no headset menu into the world";
	const int32 Boxes = UI->NumMessageBoxes();
	// From here on texts are handed straight to the screen and the world is not ticked, so the
	// code still in the camera's view does not interfere.
	Screen->SetQRTextMessage(TEXT("https://example.org/package/42"), true);
	EXPECT_EQ(Screen->GetStatusText(), PortalText(TEXT("QRUnrecognized")));
	Screen->OnAcceptPressed();
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 1);
	EXPECT_TRUE(Screen->IsInViewport());

	// An invalid report leaves Accept as it was; show-text mode shows the text and offers no Accept.
	Screen->ResetQRDetectionGUI(true);
	Screen->SetQRTextMessage(TEXT("vornic://device_attribute.set?a=1"), false);
	// The reset hid Accept and an invalid report does not bring it back, yet the prompt is updated
	// all the same.
	EXPECT_FALSE(Screen->IsAcceptShown());
	EXPECT_TRUE(Screen->GetStatusText().EndsWith(TEXT("(a)")));
	Scanner->ShowUI(true);
	EXPECT_EQ(Scanner->GetQRPanel(), Screen) << "made once";
	Screen->SetQRTextMessage(TEXT("hello"), true);
	// In the other mode this text would give the QRUnrecognized prompt.
	EXPECT_EQ(Screen->GetStatusText(), TEXT("hello"));
	EXPECT_FALSE(Screen->IsAcceptShown());

	// Close leaves the screen.
	Screen->OnCloseBtnPressed();
	EXPECT_FALSE(Screen->IsInViewport());
}

// The layout below has a root and a close button but no Accept. It loads and an object can be made
// from it; the refusal comes from Initialize.
TEST_F(QRDetectionTest, ALayoutWithoutAcceptCannotMakeTheScreen)
{
	ASSERT_TRUE(FContentRegistry::Get().AddDescriptionFromText(TEXT(R"(Type = WidgetBlueprint
Path = /Game/Tests/QRNoAccept
ParentClass = /Script/VornicRIZiziri.VornicPortalQRDetected

[Widget]
Name = Root
Class = VerticalBox

[Widget]
Name = CloseBtn
Class = Button
Parent = Root
)"),
		TEXT("QRNoAccept.asset")));
	// The _C suffix names the class generated from a widget blueprint, as opposed to the asset
	// itself.
	UClass* Class = FContentRegistry::Get().ResolveClass(TEXT("/Game/Tests/QRNoAccept.QRNoAccept_C"));
	ASSERT_NE(Class, nullptr);
	// Made with NewObject so that the test can call Initialize itself and see its result.
	UVornicPortalQRDetected* Screen = NewObject<UVornicPortalQRDetected>(World->GetWorld()->GetGameInstance(), Class);
	ASSERT_NE(Screen, nullptr);
	EXPECT_FALSE(Screen->Initialize());
}

TEST_F(QRDetectionTest, LocalPackageOnlyModeOpensOnlyLinksToADesktopNearby)
{
	const struct
	{
		const TCHAR* Text;
		bool bLocal;
	} Cases[] = {
		{TEXT("http://192.168.1.20:8080/"), true},
		{TEXT("  HTTP://10.0.0.7  "), true},
		{TEXT("http://studio.local:9000"), true},
		{TEXT("http://localhost/"), true},
		{TEXT("http://172.31.2.2:8080"), true},
		{TEXT("https://192.168.1.20:8080/"), false},
		{TEXT("http://192.168.1.20:8080/info.json"), false},
		{TEXT("http://192.168.1.20/?pin=1"), false},
		{TEXT("http://172.32.0.1/"), false},
		{TEXT("http://169.254.1.1/"), false},
		{TEXT("http://example.org/"), false},
		{TEXT("http://192.168.1.20:99999/"), false},
		{TEXT("192.168.1.20:8080"), false},
		{TEXT(""), false},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(VornicLocalPackage::IsLocalPackageLink(Case.Text), Case.bLocal) << TCHAR_TO_UTF8(Case.Text);
	}

	UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetInstance(World->GetWorld());
	ASSERT_NE(Scanner, nullptr);
	Scanner->ShowUI(false);
	UVornicPortalQRDetected* Screen = Scanner->GetQRPanel();
	ASSERT_NE(Screen, nullptr);
	// Set after the screen was made, so the mode has to reach an existing screen too.
	Scanner->SetLocalPackageOnly(true);
	// Any other code is refused in red with no Accept, a package link too.
	Screen->SetQRTextMessage(TEXT("vornicvr://packages.example.org/42"), true);
	EXPECT_FALSE(Screen->IsAcceptShown());
	EXPECT_EQ(Screen->GetStatusColor(), UVornicPortalQRDetected::RefusedColor);
	EXPECT_TRUE(Screen->GetStatusText().Contains(TEXT("not a computer address")));
	UVornicUIManager* UI = World->GetWorld()->GetGameInstance()->GetSubsystem<UVornicUIManager>();
	// Without a UI manager both counts are 0, and the check below fails as 0 against 1 instead of
	// crashing on a null pointer.
	const int32 Boxes = UI ? UI->NumMessageBoxes() : 0;
	// Called directly although the button is hidden, so the refusal must not depend on the button
	// alone.
	Screen->OnAcceptPressed();
	EXPECT_EQ(UI ? UI->NumMessageBoxes() : 0, Boxes + 1) << "a direct Accept opens nothing and says so";
	Screen->SetQRTextMessage(TEXT("http://192.168.1.20:8080/"), true);
	// An accepted address brings Accept back without a reset after the refused code.
	EXPECT_TRUE(Screen->IsAcceptShown());
	EXPECT_TRUE(Screen->GetStatusText().Contains(TEXT("192.168.1.20:8080")));
}

TEST_F(QRDetectionTest, TheCameraPictureHidesTheFrameAndAnUnknownActionFailsInABox)
{
	UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetInstance(World->GetWorld());
	ASSERT_NE(Scanner, nullptr);
	Scanner->ShowUI(false);
	UVornicPortalQRDetected* Screen = Scanner->GetQRPanel();
	// The widgets come from the layout, so they are checked once before the loop uses them.
	ASSERT_TRUE(Screen && Screen->StreamingText && Screen->CornersBoarder);
	// The designer frame shows only while there is no picture.
	for (const ESlateVisibility Shown : {ESlateVisibility::Visible, ESlateVisibility::Collapsed, ESlateVisibility::Hidden})
	{
		Screen->SetStreamingVisibility(Shown);
		EXPECT_EQ(Screen->StreamingText->GetVisibility(), Shown);
		// Collapsed and Hidden both count as no picture: either one makes the frame Visible, and
		// Visible collapses it.
		EXPECT_EQ(Screen->CornersBoarder->GetVisibility(), Shown == ESlateVisibility::Visible ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}

	// Every vornic link is supported, but one with an action nobody handles fails: a box, and the
	// screen stays and searches again once the box is answered.
	UVornicUIManager* UI = World->GetWorld()->GetGameInstance()->GetSubsystem<UVornicUIManager>();
	ASSERT_NE(UI, nullptr);
	Screen->SetQRTextMessage(TEXT("vornic://nothing.known?x=1"), true);
	EXPECT_EQ(Screen->GetStatusText(), PortalText(TEXT("QRUnrecognized")));
	// The scheme decides whether Accept is offered, the action decides the prompt, so an
	// unrecognized text and a shown Accept can go together.
	EXPECT_TRUE(Screen->IsAcceptShown());
	const int32 Boxes = UI->NumMessageBoxes();
	Screen->OnAcceptPressed();
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 1);
	EXPECT_TRUE(Screen->IsInViewport());
}
