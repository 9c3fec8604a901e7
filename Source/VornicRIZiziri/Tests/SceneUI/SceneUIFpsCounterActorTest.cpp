// The headset's frame counter actor: a world panel attached to the user's camera when the headset
// offers no stereo layers, a stereo-layer quad drawn from the widget when it does; each corner's
// place, re-placing only on a corner or camera change, the other presentation hidden on a switch,
// and the widget renderer released through the deferred cleanup.
#include "../Play/PlayTestWorld.h"

#include "Camera/CameraComponent.h"
#include "Components/StereoLayerComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounterActor.h"
#include "IStereoLayers.h"
#include "Misc/App.h"
#include "RenderingThread.h"
#include "Slate/WidgetRenderer.h"
#include "StereoRendering.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// A headset that offers stereo layers and keeps what it is given.
	class FFpsCounterLayerDevice : public IStereoRendering, public IStereoLayers
	{
	public:
		// Reported as on, so the actor finds a headset in use; together with GetStereoLayers this
		// is what makes Present choose the layer instead of the world panel.
		bool IsStereoEnabled() const override { return true; }
		bool EnableStereo(bool bStereo) override { return bStereo; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
		// One object serves as both the stereo device and its layer interface, so putting it in
		// the engine's device slot is enough to offer layers.
		IStereoLayers* GetStereoLayers() override { return this; }

		uint32 CreateLayer(const FLayerDesc& Desc) override
		{
			// The id is raised before use, so the first layer gets 1 and 0 is never handed out.
			Layers.Add(++NextId, Desc);
			return NextId;
		}
		void DestroyLayer(uint32 LayerId) override { Layers.Remove(LayerId); }
		// Add replaces the value under an existing key, so updating a layer keeps the map at one
		// entry per id.
		void SetLayerDesc(uint32 LayerId, const FLayerDesc& Desc) override { Layers.Add(LayerId, Desc); }
		bool GetLayerDesc(uint32 LayerId, FLayerDesc& OutDesc) override
		{
			const FLayerDesc* Found = Layers.Find(LayerId);
			if (Found)
			{
				// OutDesc is written only for a known id; for an unknown one it keeps what the
				// caller had and the result is false.
				OutDesc = *Found;
			}
			return Found != nullptr;
		}

		TMap<uint32, FLayerDesc> Layers;
		uint32 NextId = 0;
	};

	// Y and Z are only signs, multiplied by the distances of the presentation under test: the top
	// left panel is at 22 * -1 = -22 across and 15 * 1 = 15 up.
	struct FFpsCornerCase
	{
		EVornicFpsCorner Corner;
		double Y;
		double Z;
	};

	class SceneUIFpsCounterActorTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Slate is created only if no earlier test left one running, and bOwnSlate remembers
			// it so that TearDown shuts down just the one made here.
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			// The flag belongs to the whole process and UseLayerDevice turns it on, so its first
			// value is kept for TearDown.
			bCouldRender = FApp::CanEverRender();
			Play = std::make_unique<FPlayWorld>();
			UWorld* World = Play->GetWorld();
			Head = NewHead();
			Actor = World->SpawnActor<AVornicSceneUIFpsCounterActor>();
			ASSERT_NE(Actor, nullptr);
			Counter = CreateWidget<UVornicSceneUIFpsCounter>(Play->LocalController, UVornicSceneUIFpsCounter::StaticClass());
			ASSERT_NE(Counter, nullptr);
			Counter->SetFps(72);
		}
		void TearDown() override
		{
			// The device slot and the render flag outlive the fixture, so both are put back for
			// the next test. The world goes before Slate, because its widgets hold Slate widgets.
			GetEngineStereoRenderingDevice().Reset();
			FApp::SetCanEverRender(bCouldRender);
			Play.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}
		// Each call spawns a separate holder with the camera as its root, so a second call stands
		// for the camera of a new pawn. The actor is never moved, which leaves relative placements
		// easy to read.
		UCameraComponent* NewHead()
		{
			AActor* Holder = Play->GetWorld()->SpawnActor<AActor>();
			UCameraComponent* Camera = NewObject<UCameraComponent>(Holder, TEXT("Head"));
			Holder->SetRootComponent(Camera);
			Camera->RegisterComponent();
			return Camera;
		}
		// Installs the device and allows rendering, since the widget is drawn into the texture
		// only where the process can render. Call it between two Present calls to test the switch.
		// The engine's slot shares ownership, so the result may be ignored.
		TSharedPtr<FFpsCounterLayerDevice, ESPMode::ThreadSafe> UseLayerDevice()
		{
			TSharedPtr<FFpsCounterLayerDevice, ESPMode::ThreadSafe> Device = MakeShared<FFpsCounterLayerDevice, ESPMode::ThreadSafe>();
			GetEngineStereoRenderingDevice() = Device;
			FApp::SetCanEverRender(true);
			return Device;
		}

		// BottomLeft must stay last: the tests go on from the corner the loop ended with and
		// present it again as the unchanged one.
		static constexpr FFpsCornerCase Corners[] = {
			{EVornicFpsCorner::TopRight, 1.0, 1.0},
			{EVornicFpsCorner::TopLeft, -1.0, 1.0},
			{EVornicFpsCorner::BottomRight, 1.0, -1.0},
			{EVornicFpsCorner::BottomLeft, -1.0, -1.0},
		};

		bool bOwnSlate = false;
		bool bCouldRender = false;
		std::unique_ptr<FPlayWorld> Play;
		UCameraComponent* Head = nullptr;
		AVornicSceneUIFpsCounterActor* Actor = nullptr;
		UVornicSceneUIFpsCounter* Counter = nullptr;
	};
}

TEST_F(SceneUIFpsCounterActorTest, StartsHiddenWithoutTickOrCollision)
{
	EXPECT_FALSE(Actor->CanEverTick());
	EXPECT_FALSE(Actor->GetActorEnableCollision());
	EXPECT_EQ(Actor->GetRootComponent(), Actor->Root);
	UWidgetComponent* Panel = Actor->WidgetComponent;
	ASSERT_NE(Panel, nullptr);
	ASSERT_NE(Actor->StereoLayer, nullptr);
	EXPECT_FALSE(Panel->IsVisible());
	EXPECT_FALSE(Actor->StereoLayer->IsVisible());
	// A uniform scale from widget units to world units: a pill 100 units wide is 6.5 wide in the
	// world.
	EXPECT_EQ(Panel->GetRelativeScale3D(), FVector(0.065));
	EXPECT_TRUE(Panel->GetDrawAtDesiredSize());
	EXPECT_EQ(Panel->GetBlendMode(), EWidgetBlendMode::Transparent);
	EXPECT_EQ(Panel->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_EQ(Actor->StereoLayer->GetPriority(), 1000);
	EXPECT_TRUE(Actor->StereoLayer->bLiveTexture);

	// A camera and a corner alone are not enough to place anything.
	Actor->Present(nullptr, Head, EVornicFpsCorner::TopLeft);
	EXPECT_FALSE(Panel->IsVisible()) << "no widget, nothing shown";
	EXPECT_FALSE(Actor->IsPlaced());
}

TEST_F(SceneUIFpsCounterActorTest, WithoutLayersAPanelOnTheCameraSitsInTheCornerAndMovesOnlyOnAChange)
{
	UWidgetComponent* Panel = Actor->WidgetComponent;
	for (const FFpsCornerCase& Case : Corners)
	{
		Actor->Present(Counter, Head, Case.Corner);
		EXPECT_EQ(Panel->GetWidget(), Counter);
		EXPECT_EQ(Panel->GetAttachParent(), Head);
		EXPECT_TRUE(Panel->IsVisible());
		EXPECT_EQ(Panel->GetRelativeLocation(), FVector(60.0, 22.0 * Case.Y, 15.0 * Case.Z)) << int32(Case.Corner);
		// A widget component's front looks along its own +X, away from the camera it hangs on, so
		// it needs half a turn to be readable.
		EXPECT_NEAR(Panel->GetRelativeRotation().Yaw, 180.0, 1e-9) << "facing the camera";
		EXPECT_EQ(Actor->GetPlacedCorner(), Case.Corner);
	}

	// The same corner again leaves the panel where it is (it is refreshed every half second).
	Panel->SetRelativeLocation(FVector(1.0, 2.0, 3.0));
	// The loop ended on this corner, so nothing has changed; placing again would overwrite the
	// marker position with (60, -22, -15).
	Actor->Present(Counter, Head, EVornicFpsCorner::BottomLeft);
	EXPECT_EQ(Panel->GetRelativeLocation(), FVector(1.0, 2.0, 3.0));
	// A new camera (a new pawn) takes the panel and places it again; without one nothing changes.
	UCameraComponent* Other = NewHead();
	// Only the camera differs from the last call, so the new attachment and position come from
	// that alone.
	Actor->Present(Counter, Other, EVornicFpsCorner::BottomLeft);
	EXPECT_EQ(Panel->GetAttachParent(), Other);
	EXPECT_EQ(Panel->GetRelativeLocation(), FVector(60.0, -22.0, -15.0));
	// The asked-for and the placed corner part here: the request is remembered as TopRight while
	// the panel stays in BottomLeft on the old camera.
	Actor->Present(Counter, nullptr, EVornicFpsCorner::TopRight);
	EXPECT_EQ(Panel->GetAttachParent(), Other);
	EXPECT_EQ(Actor->GetPlacedCorner(), EVornicFpsCorner::BottomLeft);
	EXPECT_EQ(Actor->GetCorner(), EVornicFpsCorner::TopRight) << "the corner asked for";
	EXPECT_EQ(Actor->GetRenderer(), nullptr) << "the world panel draws nothing itself";
}

TEST_F(SceneUIFpsCounterActorTest, WithLayersTheWidgetIsDrawnIntoTheLayersTextureAtTwiceItsSize)
{
	// The world panel first, then the headset offers layers: the panel gives its widget up.
	Actor->Present(Counter, Head, EVornicFpsCorner::TopRight);
	ASSERT_TRUE(Actor->WidgetComponent->IsVisible());
	TSharedPtr<FFpsCounterLayerDevice, ESPMode::ThreadSafe> Device = UseLayerDevice();
	UStereoLayerComponent* Layer = Actor->StereoLayer;

	const TSharedRef<SWidget> Slate = Counter->TakeWidget();
	// The desired size is zero until a prepass has measured the widget. It is taken from the
	// widget itself, so the expected sizes below follow its text and font.
	Slate->SlatePrepass(1.f);
	const FVector2D Desired = Slate->GetDesiredSize();
	ASSERT_GE(Desired.X, 1.0);
	ASSERT_GE(Desired.Y, 1.0);
	Actor->Present(Counter, Head, EVornicFpsCorner::TopRight);
	EXPECT_EQ(Actor->WidgetComponent->GetWidget(), nullptr);
	EXPECT_FALSE(Actor->WidgetComponent->IsVisible());
	ASSERT_NE(Actor->LayerTarget, nullptr);
	EXPECT_EQ(Layer->GetTexture(), Actor->LayerTarget);
	// Rounded up so that no part of a pixel is cut off: a desired width of 50.3 gives 100.6 and so
	// a texture 101 wide.
	EXPECT_EQ(Actor->LayerTarget->SizeX, int32(FMath::CeilToDouble(2.0 * Desired.X)));
	EXPECT_EQ(Actor->LayerTarget->SizeY, int32(FMath::CeilToDouble(2.0 * Desired.Y)));
	EXPECT_EQ(Actor->GetLayerSize(), FIntPoint(Actor->LayerTarget->SizeX, Actor->LayerTarget->SizeY));
	// The quad follows the unrounded desired size, so 50.3 gives 5.533 and not a value derived
	// from the 101 pixels.
	EXPECT_NEAR(Layer->GetQuadSize().X, Desired.X * 0.11, 1e-6);
	EXPECT_NEAR(Layer->GetQuadSize().Y, Desired.Y * 0.11, 1e-6);
	EXPECT_TRUE(Layer->IsVisible());
	// The layer is farther away and larger in step with the panel: scaled by 60 / 100, 36 becomes
	// 21.6, 25 becomes 15 and 0.11 becomes 0.066, close to the panel's 22, 15 and 0.065. Both look
	// about alike to the eye.
	EXPECT_EQ(Layer->GetRelativeLocation(), FVector(100.0, 36.0, 25.0)) << "the switch places the layer, though the corner is the same";
	ASSERT_NE(Actor->GetRenderer(), nullptr);
	// The first Present went to the world panel, so only the second one counts as a draw.
	EXPECT_EQ(Actor->GetRenderer()->GetNumDraws(), 1);
	// Sends the component's state to the device at once, so that its record can be read below.
	Layer->UpdateLayer();
	EXPECT_EQ(Layer->GetNumTextureUpdates(), 1);
	ASSERT_EQ(Device->Layers.Num(), 1);
	EXPECT_EQ(Device->Layers.begin()->Value.Flags & IStereoLayers::LAYER_FLAG_HIDDEN, 0u);

	for (const FFpsCornerCase& Case : Corners)
	{
		Actor->Present(Counter, Head, Case.Corner);
		EXPECT_EQ(Layer->GetRelativeLocation(), FVector(100.0, 36.0 * Case.Y, 25.0 * Case.Z)) << int32(Case.Corner);
		// Unlike the world panel, the quad needs no half turn to face the viewer.
		EXPECT_EQ(Layer->GetRelativeRotation(), FRotator::ZeroRotator);
	}
	// Every Present draws the texture again and sends it; the same corner is not re-placed.
	Layer->SetRelativeLocation(FVector(5.0, 0.0, 0.0));
	UTextureRenderTarget2D* Target = Actor->LayerTarget;
	Actor->Present(Counter, Head, EVornicFpsCorner::BottomLeft);
	EXPECT_EQ(Layer->GetRelativeLocation(), FVector(5.0, 0.0, 0.0));
	EXPECT_EQ(Actor->LayerTarget, Target) << "the same size keeps the target";
	// One draw at the switch, four in the loop and one for the repeated corner: 1 + 4 + 1 = 6.
	EXPECT_EQ(Actor->GetRenderer()->GetNumDraws(), 6);
	Layer->UpdateLayer();
	// Five draws since the last UpdateLayer still make a single texture update, so the count goes
	// from 1 to 2.
	EXPECT_EQ(Layer->GetNumTextureUpdates(), 2);

	// A process that can never render draws nothing; then back to the world panel, which hides the
	// layer and is placed again.
	FApp::SetCanEverRender(false);
	// The device still offers layers here; only the render flag stops the draw, so the count stays
	// at 6.
	Actor->Present(Counter, Head, EVornicFpsCorner::BottomLeft);
	EXPECT_EQ(Actor->GetRenderer()->GetNumDraws(), 6);
	// With the device gone the next Present falls back to the panel. Corner and camera are the
	// same as before, so only the switch can cause the new placement.
	GetEngineStereoRenderingDevice().Reset();
	Actor->Present(Counter, Head, EVornicFpsCorner::BottomLeft);
	EXPECT_FALSE(Layer->IsVisible());
	EXPECT_TRUE(Actor->WidgetComponent->IsVisible());
	EXPECT_EQ(Actor->WidgetComponent->GetWidget(), Counter);
	EXPECT_EQ(Actor->WidgetComponent->GetRelativeLocation(), FVector(60.0, -22.0, -15.0)) << "placed again after the switch";
}

TEST_F(SceneUIFpsCounterActorTest, TheRendererGoesThroughTheDeferredCleanupAtEndPlay)
{
	UseLayerDevice();
	Actor->Present(Counter, Head, EVornicFpsCorner::TopRight);
	ASSERT_NE(Actor->GetRenderer(), nullptr);
	// Read after Present, so that commands from drawing are not counted and the difference belongs
	// to Destroy alone.
	const int64 Before = GetNumRenderCommandsRun();
	Actor->Destroy();
	EXPECT_EQ(GetNumRenderCommandsRun(), Before + 1) << "one cleanup command, run on this thread";
}
