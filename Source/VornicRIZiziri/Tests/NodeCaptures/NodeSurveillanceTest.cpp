// The surveillance camera node: the size of its picture, the capture's pose after the camera it
// shows, capturing only while its panel is seen, what the picture shows through the engine's scene
// capture, stills on a 3D object's material, and stills in a room.
#include "../SceneNodes/NodeRoomFixture.h"
#include "../SceneNodes/NodeTestWorld.h"
#include "../Play/GeometryFixture.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/Texture2D.h"
#include "UObject/UObjectIterator.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GUI/SceneUI/VornicSurveillanceCameraGUIActor.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "RendererTestScene.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicVRCamera.h"

using namespace VornicNodeTests;

namespace
{
	const FName DiffuseTexture(TEXT("DiffuseTexture"));

	// The share of pixels in the middle third of the picture that are the cube's red (scene colour
	// before tone mapping: the lit red saturates its channel).
	double RedShare(const TArray<FColor>& Pixels, FIntPoint Size)
	{
		// Integer division sets the bounds: for a 500 x 500 picture X and Y run from 166 to 332,
		// so 167 x 167 = 27889 pixels are counted.
		int32 Red = 0;
		int32 Count = 0;
		for (int32 Y = Size.Y / 3; Y < 2 * Size.Y / 3; ++Y)
		{
			for (int32 X = Size.X / 3; X < 2 * Size.X / 3; ++X)
			{
				// Rows lie one after another without padding, so Pixels must hold at least Size.X
				// * Size.Y entries; a Size taken from another picture would read the wrong pixels
				// or run past the end.
				const FColor& C = Pixels[Y * Size.X + X];
				// Green and blue must each be under half of red: (255, 127, 127) counts, since 254
				// < 255, while (255, 128, 128) and white do not. The doubling is done in int, so
				// it can't wrap at 255.
				Red += (C.R > 150 && 2 * C.G < C.R && 2 * C.B < C.R) ? 1 : 0;
				++Count;
			}
		}
		// A picture of 1 x 1 has an empty middle third (0 to 0); the guard then gives 0.0 instead
		// of dividing zero by zero.
		return Count > 0 ? double(Red) / Count : 0.0;
	}

	TArray<FColor> TargetPixels(UTextureRenderTarget2D* Target)
	{
		TArray<FColor> Pixels;
		// This reads back what the target holds now. A capture that is only requested has not
		// drawn yet, so callers run UpdateDeferredCaptures first.
		Target->GameThread_GetRenderTargetResource()->ReadPixels(Pixels);
		return Pixels;
	}

	TArray<FColor> TexturePixels(UTexture2D* Texture)
	{
		TArray<FColor> Pixels;
		// Reads the CPU copy of the largest mip and takes it as four bytes per pixel in FColor's
		// layout. A texture in another format, or one without CPU data, can't be read this way.
		const FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
		const FColor* Data = static_cast<const FColor*>(Bulk.LockReadOnly());
		// The pixels are copied out while the lock is held, because Data must not be used after
		// Unlock.
		Pixels.Append(Data, Texture->GetSizeX() * Texture->GetSizeY());
		Bulk.Unlock();
		return Pixels;
	}

	// The texture this instance's own "DiffuseTexture" override names, null when it sets none.
	UTexture* DiffuseOf(const UMaterialInstance* Material)
	{
		if (!Material)
		{
			return nullptr;
		}
		// Parent materials are not searched, so null means no override here, not that the material
		// draws without a texture.
		for (const FTextureParameterValue& Value : Material->TextureParameterValues)
		{
			if (Value.ParameterInfo.Name == DiffuseTexture)
			{
				return Value.ParameterValue;
			}
		}
		return nullptr;
	}

	// A 3D object node's own scene material, as the scene's build gives it.
	AVornicMaterial* GiveMaterial(AVornic3DObjectNode* Object)
	{
		// The actor is spawned in the object's own world, so in a room the host's board and each
		// client's board get separate materials.
		AVornicMaterial* Material = Object->GetWorld()->SpawnActor<AVornicMaterial>();
		Material->BasicMaterial = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, nullptr, Material);
		Object->SetMaterial(Material);
		return Material;
	}
}

TEST(SurveillanceCamera, TheRenderTargetKeepsAboutAQuarterMillionPixelsAtThePanelsAspect)
{
	// The size solves width * height = 250000 at the panel's aspect and drops the fraction: for
	// 2:1, sqrt(500000) = 707.1 and half of that is 353.6, giving 707 x 353. Rounding to nearest
	// would give 354 and fail here.
	EXPECT_EQ(AVornicSurveillanceCameraNode::RenderTargetSize(FVector2f(1.0f, 0.5f)), FIntPoint(707, 353));
	EXPECT_EQ(AVornicSurveillanceCameraNode::RenderTargetSize(FVector2f(1.0f, 1.0f)), FIntPoint(500, 500));
	EXPECT_EQ(AVornicSurveillanceCameraNode::RenderTargetSize(FVector2f(0.5f, 1.0f)), FIntPoint(353, 707));
	// A panel not placed yet: square.
	EXPECT_EQ(AVornicSurveillanceCameraNode::RenderTargetSize(FVector2f(0.0f, 0.0f)), FIntPoint(500, 500));
}

TEST(SurveillanceCamera, TheCaptureLooksDownFromACameraWithoutRollAndTurnedByNinetyDegrees)
{
	// The yaw gains 90 degrees (30 becomes 120) and a camera without roll looks straight down. The
	// camera's own pitch of 10 leaves no trace in the result.
	const FRotator Pose = AVornicSurveillanceCameraNode::CapturePoseRotation(FRotator(10, 30, 0));
	EXPECT_DOUBLE_EQ(Pose.Pitch, -90.0);
	EXPECT_DOUBLE_EQ(Pose.Yaw, 120.0);
	EXPECT_DOUBLE_EQ(Pose.Roll, 0.0);
	// A roll of -90 lifts the view to level, and yaw -90 + 90 = 0 points it along +X. The picture
	// tests below use this same rotation to face the cube.
	const FRotator Level = AVornicSurveillanceCameraNode::CapturePoseRotation(FRotator(0, -90, -90));
	EXPECT_DOUBLE_EQ(Level.Pitch, 0.0);
	EXPECT_DOUBLE_EQ(Level.Yaw, 0.0);
}

class NodeSurveillance : public FNodeTest
{
protected:
	// A VR camera of the scene at a place and rotation, and a screen that shows it.
	void MakeScreen(const FVector& CameraAt, const FRotator& CameraRotation, float ScreenFOV = 60.0f)
	{
		Camera = Spawn<AVornicVRCamera>(TEXT("Lens"));
		// The tests move and turn the camera after the screen has loaded, which a static component
		// would not allow.
		Camera->SetNodeMobility(EComponentMobility::Movable);
		Camera->GetBaseComponent()->SetWorldLocationAndRotation(CameraAt, CameraRotation);
		Screen = Spawn<AVornicSurveillanceCameraNode>(TEXT("Screen"));
		Screen->SetCameraFOV(ScreenFOV);
		Screen->SetCameraGUID(Camera->GetEntityGuid());
		// The field of view and the camera's GUID are set before this call, since the tests expect
		// the camera found and the capture set up as soon as it returns.
		Screen->FinalizeLoad();
	}

	// Plain pointers to actors that the test world holds; both stay null until MakeScreen or the
	// test itself fills them.
	AVornicVRCamera* Camera = nullptr;
	AVornicSurveillanceCameraNode* Screen = nullptr;
};

TEST_F(NodeSurveillance, LoadingMakesACaptureThatFollowsTheCameraAndFeedsThePanel)
{
	MakeScreen(FVector(100, 200, 300), FRotator(0, 30, 0), 75.0f);
	ASSERT_NE(Screen->SurveillanceCameraGUIActor, nullptr);
	EXPECT_EQ(Screen->CameraNode, Camera);
	USceneCaptureComponent2D* Capture = Screen->CaptureComponent;
	ASSERT_NE(Capture, nullptr);
	EXPECT_FLOAT_EQ(Capture->FOVAngle, 75.0f);
	// This source writes scene depth into the alpha channel, so alpha in the picture is not
	// opacity.
	EXPECT_EQ(Capture->CaptureSource, SCS_SceneColorSceneDepth);
	EXPECT_EQ(Capture->PrimitiveRenderMode, PRM_LegacySceneCapture);
	// A square panel on an unscaled node: a 500 x 500 picture, shown by the panel's image.
	EXPECT_FLOAT_EQ(Screen->PanelSize.X, 1.0f);
	ASSERT_NE(Capture->TextureTarget, nullptr);
	EXPECT_EQ(Capture->TextureTarget->SizeX, 500);
	EXPECT_EQ(Capture->TextureTarget->SizeY, 500);
	EXPECT_EQ(Screen->SurveillanceCameraGUIActor->GetSurveillanceCameraWidget()->GetImageResource(), Capture->TextureTarget);
	EXPECT_TRUE(Screen->SurveillanceCameraGUIActor->IsSurveillanceCameraShown());
	// Loading already asks for a picture, so the panel does not have to wait for the camera to
	// move.
	EXPECT_TRUE(Capture->IsCaptureRequested());
	EXPECT_TRUE(Capture->GetComponentLocation().Equals(FVector(100, 200, 300), 1e-6));
	// Only the pitch is compared: looking straight down, yaw and roll turn about the same axis,
	// and their split is not stable once read back from a component.
	EXPECT_NEAR(Capture->GetComponentRotation().Pitch, -90.0, 1e-6);

	// Moving the camera moves the capture and asks for one picture.
	Capture->bCaptureEveryFrame = false;
	// Running the pending captures uses up the request made by loading. Without this and the
	// cleared every-frame flag, the request checked below could not be put down to the move.
	USceneCaptureComponent::UpdateDeferredCaptures(World->GetWorld());
	EXPECT_FALSE(Capture->IsCaptureRequested());
	Camera->GetBaseComponent()->SetWorldLocation(FVector(-50, 0, 10));
	EXPECT_TRUE(Capture->GetComponentLocation().Equals(FVector(-50, 0, 10), 1e-6));
	EXPECT_TRUE(Capture->IsCaptureRequested());
}

TEST_F(NodeSurveillance, AScreenWithoutItsCameraShowsAnEmptyPanel)
{
	// The GUID belongs to a node that exists but is of another type, so this covers the type check
	// and not just a GUID that finds nothing.
	AVornicTransformNode* NotACamera = Spawn(TEXT("Box"));
	Screen = Spawn<AVornicSurveillanceCameraNode>(TEXT("Screen"));
	Screen->SetCameraGUID(NotACamera->GetEntityGuid());
	Screen->FinalizeLoad();
	EXPECT_EQ(Screen->CameraNode, nullptr);
	EXPECT_EQ(Screen->CaptureComponent, nullptr);
	EXPECT_TRUE(Screen->SurveillanceCameraGUIActor->IsSurveillanceCameraShown());
}

TEST_F(NodeSurveillance, CapturingEveryFrameLastsOnlyWhileThePanelIsSeen)
{
	MakeScreen(FVector::ZeroVector, FRotator::ZeroRotator);
	UWidgetComponent* Panel = Screen->SurveillanceCameraGUIActor->SurveillanceCameraWidgetComponent;
	// The clock moves on first so that the render times set below, 0.3 and 0.1 seconds back, are
	// still after the world's start.
	World->TickFor(1.0f);
	const float Now = World->GetWorld()->GetTimeSeconds();
	// Last drawn 0.3 seconds ago counts as unseen and 0.1 seconds ago as seen, so the limit lies
	// between the two. The flag changes in Tick, hence one tick after each new time.
	Panel->SetLastRenderTime(Now - 0.3f, true);
	Screen->Tick(1.0f / 60.0f);
	EXPECT_FALSE(Screen->CaptureComponent->bCaptureEveryFrame);
	Panel->SetLastRenderTime(Now - 0.1f, true);
	Screen->Tick(1.0f / 60.0f);
	EXPECT_TRUE(Screen->CaptureComponent->bCaptureEveryFrame);

	// Hiding the node hides the panel and stops capturing.
	Screen->SetVisibility(false, true);
	EXPECT_FALSE(Screen->SurveillanceCameraGUIActor->IsSurveillanceCameraShown());
	// No tick runs between hiding and this check: SetVisibility itself has to stop the capture.
	EXPECT_FALSE(Screen->CaptureComponent->bCaptureEveryFrame);
	Screen->SetVisibility(true, true);
	EXPECT_TRUE(Screen->SurveillanceCameraGUIActor->IsSurveillanceCameraShown());
}

TEST_F(NodeSurveillance, ACopyShowsTheSameCamera)
{
	MakeScreen(FVector::ZeroVector, FRotator::ZeroRotator, 50.0f);
	AVornicSurveillanceCameraNode* Copy = Cast<AVornicSurveillanceCameraNode>(Screen->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->CameraGUID, Screen->CameraGUID);
	EXPECT_FLOAT_EQ(Copy->FOV, 50.0f);
	EXPECT_EQ(Copy->GetEntityType(), 13);
	EXPECT_EQ(Copy->GetNodeTypeInfo(), FString(TEXT("SceneNode/SurveillanceCameraPlane")));
}

TEST_F(NodeSurveillance, ThePanelGoesWithTheNode)
{
	MakeScreen(FVector::ZeroVector, FRotator::ZeroRotator);
	// The pointer is taken while the node is alive. IsValid can still be asked after Destroy
	// because the destroyed actor's memory stays until garbage is collected, and nothing collects
	// it in between.
	AVornicSurveillanceCameraGUIActor* Panel = Screen->SurveillanceCameraGUIActor;
	Screen->Destroy();
	EXPECT_FALSE(IsValid(Panel));
}

// The picture ----------------------------------------------------------------------------------------

class NodeSurveillancePicture : public NodeSurveillance
{
protected:
	void SetUp() override
	{
		// The base set-up comes first because BuildCubeScene needs its world. A skip in SetUp also
		// keeps the test body from running, so no test sees an unbuilt Scene.
		NodeSurveillance::SetUp();
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		Scene = RendererTest::BuildCubeScene(World->GetWorld());
	}
	RendererTest::FCubeScene Scene;
};

TEST_F(NodeSurveillancePicture, ThePictureShowsWhatIsInFrontOfTheCamera)
{
	// A camera 3 m before the red cube whose capture looks along +X at the cube's height.
	MakeScreen(FVector(-300, 0, 50), FRotator(0, -90, -90));
	USceneCaptureComponent2D* Capture = Screen->CaptureComponent;
	ASSERT_NE(Capture, nullptr);
	EXPECT_NEAR(Capture->GetComponentRotation().Pitch, 0.0, 1e-6);
	EXPECT_NEAR(Capture->GetComponentRotation().Yaw, 0.0, 1e-6);
	USceneCaptureComponent::UpdateDeferredCaptures(World->GetWorld());
	// However many changes loading made to the capture, they end in one picture, and the turn
	// below adds exactly one more.
	EXPECT_EQ(Capture->GetCaptureCount(), 1);
	const FIntPoint Size(Capture->TextureTarget->SizeX, Capture->TextureTarget->SizeY);
	// With 60 degrees on a square panel the view is 2 * 300 * tan(30) = 346 cm wide at 3 m, so the
	// middle third that RedShare looks at spans about 115 cm there.
	EXPECT_GT(RedShare(TargetPixels(Capture->TextureTarget), Size), 0.9);

	// Turned away from the cube the picture has no red.
	Camera->GetBaseComponent()->SetWorldRotation(FRotator(0, 90, -90));
	USceneCaptureComponent::UpdateDeferredCaptures(World->GetWorld());
	EXPECT_EQ(Capture->GetCaptureCount(), 2);
	EXPECT_LT(RedShare(TargetPixels(Capture->TextureTarget), Size), 0.01);
}

TEST_F(NodeSurveillancePicture, AStillGoesOnTheObjectsMaterialAndOnEveryNodeUsingIt)
{
	MakeScreen(FVector(-300, 0, 50), FRotator(0, -90, -90));
	AVornic3DObjectNode* Board = Spawn<AVornic3DObjectNode>(TEXT("Board"));
	AVornic3DObjectNode* Twin = Spawn<AVornic3DObjectNode>(TEXT("Twin"));
	AVornicMaterial* Material = GiveMaterial(Board);
	Twin->SetMaterial(Material);
	// Twin's mesh draws with an instance of its own, not with the shared scene material's
	// BasicMaterial. The still has to be set on both for Twin to show it.
	UMaterialInstanceDynamic* TwinOwn = UMaterialInstanceDynamic::Create(RendererTest::MakeMaterial(FLinearColor::White), Twin);
	Twin->SetNodeMobility(EComponentMobility::Movable);
	Twin->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-5.0), FVector(5.0)));
	// The slot is set after the geometry, and the check below confirms that the mesh really holds
	// TwinOwn before the capture relies on it.
	Twin->GetStaticMeshComponent()->SetMaterial(0, TwinOwn);
	ASSERT_NE(TwinOwn, nullptr);
	ASSERT_EQ(Twin->GetStaticMeshComponent()->GetMaterial(0), TwinOwn);

	Screen->Capture(Board);
	// The still is read right after the call without running deferred captures or a tick, so
	// Capture has to draw and store the picture before it returns.
	UTexture2D* Still = Cast<UTexture2D>(DiffuseOf(Material->BasicMaterial));
	ASSERT_NE(Still, nullptr);
	EXPECT_EQ(DiffuseOf(TwinOwn), Still);
	EXPECT_GT(RedShare(TexturePixels(Still), FIntPoint(Still->GetSizeX(), Still->GetSizeY())), 0.9);

	// The still keeps what it saw: the camera turning away later changes the live picture only.
	Camera->GetBaseComponent()->SetWorldRotation(FRotator(0, 90, -90));
	USceneCaptureComponent::UpdateDeferredCaptures(World->GetWorld());
	EXPECT_GT(RedShare(TexturePixels(Still), FIntPoint(Still->GetSizeX(), Still->GetSizeY())), 0.9);

	// Without an object or its material nothing changes.
	Screen->Capture(nullptr);
	// Bare never gets a material, so it stands for the second case: an object with nowhere to put
	// the still.
	AVornic3DObjectNode* Bare = Spawn<AVornic3DObjectNode>(TEXT("Bare"));
	Screen->Capture(Bare);
	EXPECT_EQ(DiffuseOf(Material->BasicMaterial), Still);

	// The still is the material's, and a new one takes its place: captures again and again hold one.
	EXPECT_EQ(Still->GetOuter(), Material);
	// A weak pointer does not keep the texture alive and can tell when it is gone. The raw Still
	// must not be followed after the collection below, only compared before it.
	const TWeakObjectPtr<UTexture2D> First = Still;
	for (int32 Again = 0; Again < 3; ++Again)
	{
		Screen->Capture(Board);
	}
	UTexture2D* Last = Cast<UTexture2D>(DiffuseOf(Material->BasicMaterial));
	ASSERT_NE(Last, nullptr);
	EXPECT_NE(Last, Still);
	EXPECT_EQ(DiffuseOf(TwinOwn), Last);
	// Replaced stills stay in memory until garbage is collected, so counting before this could
	// include them.
	CollectGarbage();
	EXPECT_FALSE(First.IsValid());
	int32 Stills = 0;
	for (TObjectIterator<UTexture2D> It; It; ++It)
	{
		// The iterator walks the textures of the whole process, so the outer picks out this
		// material's stills. Four captures were made for Board; a count of 1 shows that the three
		// earlier stills are gone.
		Stills += It->GetOuter() == Material ? 1 : 0;
	}
	EXPECT_EQ(Stills, 1);
}

// A room ------------------------------------------------------------------------------------------------

class SurveillanceRoom : public FNodeRoomTest
{
protected:
	// These are the session's client numbers, not positions in the arrays below: Ada is client 1
	// but stands at 0 in Boards and Screens.
	static constexpr int32 Ada = 1;
	static constexpr int32 Bob = 2;

	void SetUp() override
	{
		// A still is what a capture drew: the machines draw with the off-screen renderer.
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		OpenRoom(3);
		// A fatal failure inside OpenRoom only leaves that function, so it is checked here before
		// the session is used.
		ASSERT_FALSE(HasFatalFailure());
		for (const int32 Index : {Ada, Bob})
		{
			ASSERT_TRUE(Session->ConnectClient(Index, Index == Ada ? TEXT("?Name=Ada") : TEXT("?Name=Bob")));
			PrepareClientScene(Index);
		}
		Camera = HostNode<AVornicVRCamera>(TEXT("Lens"));
		Board = HostNode<AVornic3DObjectNode>(TEXT("Board"));
		Screen = HostSpawn<AVornicSurveillanceCameraNode>(TEXT("Screen"));
		Screen->SetCameraGUID(Camera->GetEntityGuid());
		Screen->SetCameraFOV(60.0f);
		Screen->FinalizeLoad();
		// The host's material goes in first and the clients' follow in connection order; Stills
		// and the expected arrays depend on this order.
		Materials.Add(GiveMaterial(Board));
		for (const int32 Index : {Ada, Bob})
		{
			ASSERT_NE(Arrived(Index, Camera), nullptr);
			AVornic3DObjectNode* BoardCopy = Arrived(Index, Board);
			ASSERT_NE(BoardCopy, nullptr);
			Boards.Add(BoardCopy);
			Materials.Add(GiveMaterial(BoardCopy));
			AVornicSurveillanceCameraNode* ScreenCopy = Arrived(Index, Screen);
			ASSERT_NE(ScreenCopy, nullptr);
			Screens.Add(ScreenCopy);
		}
	}

	// Whether each machine's board (host, Ada, Bob) got a still.
	TArray<bool> Stills() const
	{
		TArray<bool> Got;
		for (const AVornicMaterial* Material : Materials)
		{
			Got.Add(DiffuseOf(Material->BasicMaterial) != nullptr);
		}
		return Got;
	}

	AVornicVRCamera* Camera = nullptr;
	AVornic3DObjectNode* Board = nullptr;
	AVornicSurveillanceCameraNode* Screen = nullptr;
	// Boards and Screens hold the clients' copies only (0 is Ada, 1 is Bob), while Materials
	// starts with the host and is one longer.
	TArray<AVornic3DObjectNode*> Boards;
	TArray<AVornicSurveillanceCameraNode*> Screens;
	TArray<AVornicMaterial*> Materials;
};

TEST_F(SurveillanceRoom, EveryMachineResolvesTheCameraAndMakesItsOwnCapture)
{
	for (const AVornicSurveillanceCameraNode* Copy : Screens)
	{
		EXPECT_EQ(Copy->CameraGUID, Screen->CameraGUID);
		EXPECT_FLOAT_EQ(Copy->FOV, 60.0f);
		ASSERT_NE(Copy->CameraNode, nullptr);
		// Each machine has its own actor for the camera, so the copies are matched by GUID and not
		// by pointer.
		EXPECT_EQ(Copy->CameraNode->GetEntityGuid(), Camera->GetEntityGuid());
		EXPECT_NE(Copy->CaptureComponent, nullptr);
		EXPECT_NE(Copy->SurveillanceCameraGUIActor, nullptr);
	}
}

TEST_F(SurveillanceRoom, AClientsStillStaysOnThatClientAndTheServersReachesEveryone)
{
	ASSERT_EQ(Stills(), TArray<bool>({false, false, false}));
	Screens[0]->Capture(Boards[0]);
	// That something does not arrive can't be waited for, so a fixed eight frames give a still
	// sent by mistake time to reach the host or Bob.
	Session->TickFrames(8);
	EXPECT_EQ(Stills(), TArray<bool>({false, true, false}));

	Screen->Capture(Board);
	// Ada's entry was already true, so it is the host's and Bob's that show the server's still
	// arriving. The wait ends as soon as all three are set, as the number of frames this takes is
	// not fixed.
	EXPECT_TRUE(Session->TickUntil([&] { return Stills() == TArray<bool>({true, true, true}); }));
}
