// The true-colour redraw on the off-screen renderer: a panel in the standard scene, drawn with an
// exposure that changes its look, comes out with its render target's bytes after the tonemapper;
// what the scene puts in front, overlay primitives, nearly transparent texels and HDR output keep
// the picture as it would be without the redraw. Also the registry, the quads of flat and curved
// widgets and the module's start.
#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/Scene.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CoreDelegates.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "RendererTestScene.h"
#include "SceneRendering.h"
#include "TrueColorTestPage.h"
#include "ShaderCore.h"
#include "UObject/UObjectGlobals.h"
#include "UnrealClient.h"
#include "VornicTrueColorUI.h"
#include "VornicTrueColorViewExtension.h"

#include <gtest/gtest.h>

namespace
{
	const FColor PageBytes(200, 120, 40, 255);
	// Only the RGB part is used: SetUp replaces the alpha of 255 with 0.2, which lies under
	// AlphaClip (about 0.333), so the redraw leaves the right half alone.
	const FColor ClearBytes(40, 200, 120, 255);
	constexpr FIntPoint PictureSize(320, 240);
	constexpr int32 PanelW = 96;
	constexpr int32 PanelH = 64;

	// Sets a console variable for the scope of a test.
	struct FScopedCVar
	{
		// Looks the variable up by name. When no such variable is registered the pointer is null
		// and both ends of the scope do nothing, so a test would then run with the normal setting.
		FScopedCVar(const TCHAR* Name, int32 Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
		{
			if (Variable)
			{
				Before = Variable->GetInt();
				Variable->Set(Value, ECVF_SetByCode);
			}
		}
		~FScopedCVar()
		{
			if (Variable)
			{
				// Puts the earlier value back at the closing brace, so renders that need the
				// changed value have to sit inside the block.
				Variable->Set(Before, ECVF_SetByCode);
			}
		}
		IConsoleVariable* Variable;
		int32 Before = 0;
	};

	// A target that reports an HDR display.
	class FHDRTarget : public FRenderTarget
	{
	public:
		FIntPoint GetSizeXY() const override { return PictureSize; }
		EDisplayOutputFormat GetDisplayOutputFormat() const override { return EDisplayOutputFormat::HDR_ACES_1000nit_ST2084; }
	};

	bool Near(const FColor& A, const FColor& B, int32 Tolerance)
	{
		// Compares red, green and blue channel by channel and leaves alpha out. With a tolerance
		// of 1, (200, 120, 40) matches (201, 119, 40) but not (202, 120, 40).
		return FMath::Abs(int32(A.R) - B.R) <= Tolerance && FMath::Abs(int32(A.G) - B.G) <= Tolerance && FMath::Abs(int32(A.B) - B.B) <= Tolerance;
	}

	// Starts the module once for the whole program, as the launcher does before the engine runs.
	void StartModuleOnce()
	{
		// The static flag lives for the whole program, so tests can call this in whatever order
		// they run and a second call changes nothing.
		static bool bStarted = false;
		if (!bStarted)
		{
			bStarted = true;
			// Loading comes first, so that the module can hook into the end of engine start before
			// that event is broadcast; the extension that the tests assert on is made in answer to
			// it.
			FModuleManager::Get().LoadModule(TEXT("VornicTrueColorUI"));
			FCoreDelegates::OnPostEngineInit.Broadcast();
		}
	}
}

TEST(TrueColorQuads, FlatWidgetIsOneQuadFromTheTargetSizeAndPivot)
{
	FTestWorld TestWorld;
	AActor* Owner = TestWorld.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UWidgetComponent* Widget = NewObject<UWidgetComponent>(Owner);
	Owner->SetRootComponent(Widget);
	Widget->SetPivot(FVector2D(0.25, 0.5));
	Widget->SetWorldLocation(FVector(10, 20, 30));
	const TArray<FVornicTrueColorQuad> Quads = FVornicTrueColorViewExtension::BuildQuads(*Widget, 200, 100);
	ASSERT_EQ(Quads.Num(), 1);
	// The quad hangs on its pivot: a quarter of the width 200 gives 50 along Y and half of the
	// height 100 gives 50 along Z. Walking back, Origin + 0.25 * AxisU + 0.5 * AxisV is (10, 70 -
	// 50, 80 - 50), the widget's location again.
	EXPECT_TRUE(Quads[0].Origin.Equals(FVector(10, 20 + 50, 30 + 50), 1e-9));
	EXPECT_TRUE(Quads[0].AxisU.Equals(FVector(0, -200, 0), 1e-9));
	EXPECT_TRUE(Quads[0].AxisV.Equals(FVector(0, 0, -100), 1e-9));
	EXPECT_EQ(Quads[0].UVMin, FVector2f(0.f, 0.f));
	EXPECT_EQ(Quads[0].UVMax, FVector2f(1.f, 1.f));
}

TEST(TrueColorQuads, CylinderSegmentsFollowTheArc)
{
	FTestWorld TestWorld;
	AActor* Owner = TestWorld.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UWidgetComponent* Widget = NewObject<UWidgetComponent>(Owner);
	Owner->SetRootComponent(Widget);
	Widget->SetGeometryMode(EWidgetGeometryMode::Cylinder);
	Widget->SetPivot(FVector2D(0.5, 0.5));
	// The number of segments grows with the arc and stops at 32, the most quads one pass draws;
	// 270 and 360 degrees both reach it. A flat arc of 0 yields none.
	const struct
	{
		float Degrees;
		int32 Quads;
	} Cases[] = {{0.f, 0}, {10.f, 5}, {90.f, 17}, {180.f, 31}, {270.f, 32}, {360.f, 32}};
	for (const auto& Case : Cases)
	{
		const TArray<FVornicTrueColorQuad> Quads = FVornicTrueColorViewExtension::BuildQuadsForArc(Widget->GetComponentTransform(), Widget->GetPivot(),
			Case.Degrees, 300, 100);
		ASSERT_EQ(Quads.Num(), Case.Quads) << Case.Degrees;
		if (Quads.Num() == 0)
		{
			continue;
		}
		// The arc starts and ends on the plane X = 0 a chord apart, bulges towards -X, and its
		// segments share edges and cover the texture left to right.
		const double A = FMath::DegreesToRadians(double(Case.Degrees));
		// The width of 300 is the length along the arc, so the radius is width over angle. At 90
		// degrees that is 300 / 1.5708 = 191, and the chord is 2 * 191 * sin(45 degrees) = 270,
		// which puts the first edge at Y = 135.
		const double R = 300.0 / A;
		const double Chord = 2.0 * R * FMath::Sin(A / 2.0);
		EXPECT_TRUE(Quads[0].Origin.Equals(FVector(0, 0.5 * Chord, 50), 1e-6)) << Case.Degrees;
		const FVornicTrueColorQuad& Last = Quads.Last();
		EXPECT_TRUE((Last.Origin + Last.AxisU).Equals(FVector(0, -0.5 * Chord, 50), 1e-6)) << Case.Degrees;
		double MinX = 0.0;
		for (int32 i = 0; i < Quads.Num(); ++i)
		{
			MinX = FMath::Min(MinX, Quads[i].Origin.X);
			EXPECT_TRUE(Quads[i].AxisV.Equals(FVector(0, 0, -100), 1e-9));
			EXPECT_FLOAT_EQ(Quads[i].UVMin.X, float(i) / float(Quads.Num()));
			if (i > 0)
			{
				EXPECT_TRUE(Quads[i].Origin.Equals(Quads[i - 1].Origin + Quads[i - 1].AxisU, 1e-6));
			}
		}
		EXPECT_EQ(Last.UVMax.X, 1.f);
		// The full bulge is R * (1 - cos(A / 2)), about 56 at 90 degrees. Only a tenth of it is
		// asked for, since this check is about the direction of the bend, not its exact depth.
		EXPECT_LT(MinX, -0.1 * R * (1.0 - FMath::Cos(A / 2.0)));
	}
}

TEST(TrueColorRegistry, RegistersOnceAndDropsDestroyedComponentsAtTheNextFamily)
{
	StartModuleOnce();
	ASSERT_TRUE(GVornicTrueColorViewExtension.IsValid());
	FTestWorld TestWorld;
	UWorld* World = TestWorld.GetWorld();
	AActor* Owner = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UWidgetComponent* First = NewObject<UWidgetComponent>(Owner);
	UWidgetComponent* Second = NewObject<UWidgetComponent>(Owner);
	// The registry is static and outlives each test, so entries of other tests may still be in it.
	// The counts below are therefore measured from this starting number.
	const int32 Before = FVornicTrueColorViewExtension::GetRegistered().Num();
	FVornicTrueColorUI::RegisterWidget(nullptr);
	FVornicTrueColorUI::RegisterWidget(First);
	FVornicTrueColorUI::RegisterWidget(First);
	FVornicTrueColorUI::RegisterWidget(Second);
	ASSERT_EQ(FVornicTrueColorViewExtension::GetRegistered().Num(), Before + 2);

	// A family without a scene purges dead entries and collects nothing.
	First->MarkAsGarbage();
	// Destroying the component makes its weak pointer stale without telling the registry; the
	// entry stays until the next view family is begun.
	First->ConditionalBeginDestroy();
	FSceneViewFamily NoScene;
	GVornicTrueColorViewExtension->BeginRenderViewFamily(NoScene);
	const TArray<TWeakObjectPtr<UWidgetComponent>>& Registered = FVornicTrueColorViewExtension::GetRegistered();
	EXPECT_EQ(Registered.Num(), Before + 1);
	EXPECT_TRUE(Registered.Contains(TWeakObjectPtr<UWidgetComponent>(Second)));
	EXPECT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 0);
	EXPECT_EQ(GVornicTrueColorViewExtension->GetPriority(), 10);
}

// The standard scene with a 96 x 64 panel 2.5 m in front of the camera, facing it: its left half
// opaque orange, its right half green at one fifth alpha.
class TrueColorPicture : public testing::Test
{
protected:
	void SetUp() override
	{
		// A skip ends SetUp here and the test body does not run, but TearDown still does; bSlate
		// tells it that Slate was not created.
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		StartModuleOnce();
		ASSERT_TRUE(GVornicTrueColorViewExtension.IsValid());
		FSlateApplication::Create();
		bSlate = true;
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		TestWorld = MakeUnique<FTestWorld>(Options);
		World = TestWorld->GetWorld();
		RendererTest::BuildCubeScene(World);

		UTrueColorTestPage* Page = CreateWidget<UTrueColorTestPage>(World);
		ASSERT_NE(Page, nullptr);
		UHorizontalBox* Row = Page->WidgetTree->ConstructWidget<UHorizontalBox>();
		UBorder* Left = Page->WidgetTree->ConstructWidget<UBorder>();
		Left->SetBrushColor(FLinearColor::FromSRGBColor(PageBytes));
		UBorder* Right = Page->WidgetTree->ConstructWidget<UBorder>();
		FLinearColor Faint = FLinearColor::FromSRGBColor(ClearBytes);
		Faint.A = 0.2f;
		Right->SetBrushColor(Faint);
		// Both slots fill with the same weight, so each half is 48 pixels wide. X = 24 is the
		// middle of the orange half and X = 72 the middle of the faint one.
		Row->AddChildToHorizontalBox(Left)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
		Row->AddChildToHorizontalBox(Right)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
		Page->WidgetTree->RootWidget = Row;

		View = RendererTest::CubeSceneView(PictureSize);
		View.UpdateViewMatrices();
		const FVector Forward = View.ViewRotation.Vector();
		PanelCentre = View.ViewLocation + Forward * 250.0;
		Panel = World->SpawnActor<AActor>(PanelCentre, (-Forward).Rotation());
		Widget = NewObject<UWidgetComponent>(Panel);
		Panel->SetRootComponent(Widget);
		Widget->SetDrawSize(FVector2D(PanelW, PanelH));
		Widget->SetWidget(Page);
		Widget->RegisterComponent();
		// The actor was spawned before it had this root component, so the location and rotation
		// are set again on the component itself.
		Widget->SetWorldLocationAndRotation(PanelCentre, (-Forward).Rotation());
		FVornicTrueColorUI::RegisterWidget(Widget);
		TestWorld->Tick();
		ASSERT_NE(Widget->GetRenderTarget(), nullptr);

		// The bias counts only while its override flag is set. Two stops of exposure make the page
		// four times as bright before the tone curve, so stored bytes and tonemapped bytes can be
		// told apart.
		Settings.bOverride_AutoExposureBias = true;
		Settings.AutoExposureBias = 2.f;
	}

	void TearDown() override
	{
		// The world owns the component, so the pointer is dropped before the world goes. Slate is
		// shut down last, after the world whose widgets are built on it.
		Widget = nullptr;
		TestWorld.Reset();
		if (bSlate)
		{
			FSlateApplication::Shutdown();
		}
	}

	FRenderedImage Render(const FRenderTarget* Target = nullptr)
	{
		FSceneViewFamily Family = RendererTest::MakeFamily(World, RendererTest::CubeSceneView(PictureSize), PictureSize);
		Family.PostProcessOverride = &Settings;
		Family.RenderTarget = Target;
		FRenderedImage Image;
		// A plain EXPECT, because gtest's ASSERT macros return without a value and do not compile
		// in a function that returns one.
		EXPECT_TRUE(GetSceneRenderer()->RenderToImage(Family, Image));
		return Image;
	}

	// The world point of a widget pixel.
	FVector PanelPoint(double X, double Y) const { return Widget->GetWorldLocationOfLocalPoint(FVector2D(X, Y)); }

	// The picture pixel a world point lands on.
	FIntPoint Project(const FVector& Point) const
	{
		// After the division by W, X and Y run from -1 to 1 over the picture, with Y pointing up
		// while rows count down. A point at 0, 0 lands on pixel (160, 120) of the 320 x 240
		// picture. The point has to lie in front of the camera, where W is positive.
		const FVector4 Clip = View.ViewMatrices.GetViewProjectionMatrix().TransformFVector4(FVector4(Point.X, Point.Y, Point.Z, 1.0));
		const double X = (Clip.X / Clip.W * 0.5 + 0.5) * PictureSize.X;
		const double Y = (0.5 - Clip.Y / Clip.W * 0.5) * PictureSize.Y;
		return FIntPoint(int32(X), int32(Y));
	}

	static FColor At(const FRenderedImage& Image, FIntPoint P) { return Image.ToColors(true)[P.Y * Image.Size.X + P.X]; }

	// The target's byte at a widget pixel, as stored.
	FColor Stored(int32 X, int32 Y) const
	{
		TArray<FColor> Bytes;
		UTextureRenderTarget2D* Target = Widget->GetRenderTarget();
		EXPECT_TRUE(FVornicTrueColorViewExtension::ReadStoredBytes(*Target, Bytes));
		return Bytes[Y * Target->SizeX + X];
	}

	TUniquePtr<FTestWorld> TestWorld;
	UWorld* World = nullptr;
	AActor* Panel = nullptr;
	UWidgetComponent* Widget = nullptr;
	FSceneView View;
	FVector PanelCentre;
	FPostProcessSettings Settings;
	bool bSlate = false;
};

TEST_F(TrueColorPicture, PanelShowsItsStoredBytesAndTheTonemappedLookWhenSwitchedOff)
{
	const FRenderedImage On = Render();
	ASSERT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 1);
	EXPECT_EQ(GVornicTrueColorViewExtension->GetItems()[0].Quads.Num(), 1);
	// The expectation is read from the render target itself. The assertion after it makes sure
	// that this target really holds the orange page, since a wrong target would otherwise be
	// compared with itself.
	const FColor Expected = Stored(PanelW / 4, PanelH / 2);
	ASSERT_TRUE(Near(Expected, PageBytes, 1));
	// A block of pixels around the centre of the opaque half.
	const FIntPoint Centre = Project(PanelPoint(PanelW / 4.0, PanelH / 2.0));
	for (int32 dY = -4; dY <= 4; ++dY)
	{
		for (int32 dX = -4; dX <= 4; ++dX)
		{
			const FColor Got = At(On, Centre + FIntPoint(dX, dY));
			EXPECT_TRUE(Near(Got, Expected, 1)) << dX << "," << dY << ": " << TCHAR_TO_UTF8(*Got.ToString());
		}
	}
	{
		FScopedCVar Off(TEXT("r.Vornic.TrueColorUI"), 0);
		const FRenderedImage Tonemapped = Render();
		// Near is false as soon as one channel differs by more than 6. This shows that the
		// tonemapped panel does not already have the stored bytes, so the match above came from
		// the redraw.
		EXPECT_FALSE(Near(At(Tonemapped, Centre), Expected, 6)) << TCHAR_TO_UTF8(*At(Tonemapped, Centre).ToString());
	}
	// Back on at run time: the next frame has it again.
	EXPECT_TRUE(Near(At(Render(), Centre), Expected, 1));
}

TEST_F(TrueColorPicture, OccludersOverlaysFaintTexelsAndHDROutputKeepTheScenePixels)
{
	// A cube in front of the upper left of the panel, and a marked cube behind its lower left.
	UStaticMesh* Cube = RendererTest::MakeCube(12.f);
	const FVector Forward = View.ViewRotation.Vector();
	const FVector UpperLeft = PanelPoint(PanelW * 0.25, PanelH * 0.2);
	const FVector LowerLeft = PanelPoint(PanelW * 0.25, PanelH * 0.8);
	RendererTest::Place(World, Cube, RendererTest::MakeMaterial(FLinearColor(0.1f, 0.1f, 0.9f)), UpperLeft - Forward * 40.0);
	// The cube stands behind the panel, so the scene's depth alone would let the redraw paint
	// here. Custom depth is drawn apart from the scene's depth, so the stencil mark is there
	// although the panel hides the cube.
	AStaticMeshActor* Beam = RendererTest::Place(World, Cube, RendererTest::MakeMaterial(FLinearColor(0.9f, 0.9f, 0.1f)), LowerLeft + Forward * 30.0);
	FVornicTrueColorUI::MarkAsOverlay(Beam->GetStaticMeshComponent());

	const FRenderedImage On = Render();
	FRenderedImage Off;
	{
		FScopedCVar Switch(TEXT("r.Vornic.TrueColorUI"), 0);
		Off = Render();
	}
	const FColor Expected = Stored(PanelW / 4, PanelH / 2);
	const FIntPoint Open = Project(PanelPoint(PanelW * 0.25, PanelH * 0.5));
	const FIntPoint Occluded = Project(UpperLeft);
	const FIntPoint Marked = Project(LowerLeft);
	const FIntPoint Faint = Project(PanelPoint(PanelW * 0.75, PanelH * 0.5));
	// The open spot between the cubes proves that the redraw ran in this frame; without it the
	// equalities below would hold trivially.
	EXPECT_TRUE(Near(At(On, Open), Expected, 1));
	for (const FIntPoint& Kept : {Occluded, Marked, Faint})
	{
		// Compared exactly, without a tolerance: these pixels must not have been written at all.
		EXPECT_EQ(At(On, Kept), At(Off, Kept)) << Kept.X << "," << Kept.Y;
	}
	EXPECT_FALSE(Near(At(On, Occluded), Expected, 6));

	// An HDR display gets no redraw at all.
	const FHDRTarget HDR;
	const FRenderedImage Wide = Render(&HDR);
	EXPECT_EQ(At(Wide, Open), At(Off, Open));
}

TEST_F(TrueColorPicture, OnlyVisibleWorldSpaceWidgetsOfTheFamilysWorldAreCollected)
{
	Render();
	ASSERT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 1);
	// Break makes the panel unfit and Mend undoes it, so each case starts from a panel that would
	// be collected. The case without a user widget comes last and mends nothing, because a new
	// page is set after the loop.
	const struct
	{
		const char* Name;
		TFunction<void()> Break;
		TFunction<void()> Mend;
	} Cases[] = {
		{"hidden", [this] { Widget->SetVisibility(false); }, [this] { Widget->SetVisibility(true); }},
		{"owner hidden", [this] { Panel->SetActorHiddenInGame(true); }, [this] { Panel->SetActorHiddenInGame(false); }},
		{"screen space", [this] { Widget->SetWidgetSpace(EWidgetSpace::Screen); }, [this] { Widget->SetWidgetSpace(EWidgetSpace::World); }},
		{"no user widget", [this] { Widget->SetWidget(nullptr); }, [] {}},
	};
	for (const auto& Case : Cases)
	{
		Case.Break();
		Render();
		EXPECT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 0) << Case.Name;
		Case.Mend();
	}

	// A curved panel is drawn in segments.
	UTrueColorTestPage* Page = CreateWidget<UTrueColorTestPage>(World);
	Page->WidgetTree->RootWidget = Page->WidgetTree->ConstructWidget<UBorder>();
	Widget->SetWidget(Page);
	Widget->SetGeometryMode(EWidgetGeometryMode::Cylinder);
	for (const auto& [Degrees, Quads] : {TPair<float, int32>(90.f, 17), TPair<float, int32>(180.f, 31)})
	{
		Widget->SetCylinderArcAngle(Degrees);
		TestWorld->Tick();
		Render();
		ASSERT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 1);
		EXPECT_EQ(GVornicTrueColorViewExtension->GetItems()[0].Quads.Num(), Quads) << Degrees;
	}

	// A widget of another world is not drawn in this one.
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	AActor* Elsewhere = Other->SpawnActor<AActor>(PanelCentre, FRotator::ZeroRotator);
	UWidgetComponent* Foreign = NewObject<UWidgetComponent>(Elsewhere);
	Elsewhere->SetRootComponent(Foreign);
	Foreign->SetWidget(CreateWidget<UTrueColorTestPage>(Other));
	Foreign->RegisterComponent();
	// This world is not ticked here, so the page is drawn into its target by hand; otherwise a
	// missing target could be why the widget is left out.
	Foreign->DrawWidgetToRenderTarget(0.f);
	FVornicTrueColorUI::RegisterWidget(Foreign);
	// With the fixture's own panel hidden, an item could only come from the foreign widget.
	Widget->SetVisibility(false);
	Render();
	EXPECT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 0);
	Other->DestroyWorld(false);
}

TEST_F(TrueColorPicture, DumpWritesReadableTargetsNumberedInOrder)
{
	const FString Saved = FPaths::Combine(FString(UTF8_TO_TCHAR(testing::TempDir().c_str())), FString::Printf(TEXT("truecolor-%d"), int32(getpid())));
	FPaths::SetProjectSavedDir(Saved);
	// A second panel without a render target, and a third with one.
	AActor* Blank = World->SpawnActor<AActor>(PanelCentre, FRotator::ZeroRotator);
	UWidgetComponent* NoTarget = NewObject<UWidgetComponent>(Blank);
	Blank->SetRootComponent(NoTarget);
	AActor* Third = World->SpawnActor<AActor>(PanelCentre, FRotator::ZeroRotator);
	UWidgetComponent* Another = NewObject<UWidgetComponent>(Third);
	Third->SetRootComponent(Another);
	Another->SetDrawSize(FVector2D(8, 8));
	Another->SetWidget(CreateWidget<UTrueColorTestPage>(World));
	Another->RegisterComponent();
	FVornicTrueColorUI::RegisterWidget(NoTarget);
	FVornicTrueColorUI::RegisterWidget(Another);
	TestWorld->Tick();
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.TrueColorUI.Dump"), *GLog, World);
	const FString Folder = FPaths::Combine(Saved, TEXT("TrueColorUI"));
	TArray<FString> Files;
	IFileManager::Get().FindFiles(Files, *FPaths::Combine(Folder, TEXT("*.png")), true, false);
	Files.Sort();
	// The numbers count the files written, not the places in the registry: Third is the third
	// component registered here but gets number 1, as the blank one in between takes none.
	EXPECT_EQ(Files, TArray<FString>({FString(TEXT("Widget_0_")) + Panel->GetName() + TEXT(".png"), FString(TEXT("Widget_1_")) + Third->GetName() + TEXT(".png")}));
	const FRenderedImage First = RendererTest::ReadPng(FPaths::Combine(Folder, Files.Num() > 0 ? Files[0] : FString()));
	ASSERT_TRUE(First.IsValid());
	EXPECT_EQ(First.Size, FIntPoint(PanelW, PanelH));
	EXPECT_TRUE(Near(First.ToColors(true)[(PanelH / 2) * PanelW + PanelW / 4], Stored(PanelW / 4, PanelH / 2), 1));
	IFileManager::Get().DeleteDirectory(*Saved, false, true);
	FPaths::SetProjectSavedDir(FString());
}

TEST_F(TrueColorPicture, TheRedrawIsSubscribedOnlyAfterAnEnabledTonemapWithItemsAndAFittingView)
{
	Render();
	ASSERT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 1);
	using EPass = ISceneViewExtension::EPostProcessingPass;
	// Each call starts from an empty callback array, so the returned count is what this one
	// subscription added: 1 for a redraw, 0 for none.
	auto Subscribed = [](EPass Pass, const FSceneView& AView, bool bEnabled) {
		FAfterPassCallbackDelegateArray Callbacks;
		GVornicTrueColorViewExtension->SubscribeToPostProcessingPass(Pass, AView, Callbacks, bEnabled);
		return Callbacks.Num();
	};
	FSceneView Eye = View;
	EXPECT_EQ(Subscribed(EPass::Tonemap, Eye, true), 1);
	EXPECT_EQ(Subscribed(EPass::Tonemap, Eye, false), 0);
	EXPECT_EQ(Subscribed(EPass::MotionBlur, Eye, true), 0);
	EXPECT_EQ(Subscribed(EPass::FXAA, Eye, true), 0);
	// Below shader model 5 a stereo eye or a multi-view view is left alone; a plain view is not.
	Eye.FeatureLevel = ERHIFeatureLevel::ES3_1;
	EXPECT_EQ(Subscribed(EPass::Tonemap, Eye, true), 1);
	Eye.StereoViewIndex = 0;
	EXPECT_EQ(Subscribed(EPass::Tonemap, Eye, true), 0);
	// Stereo is cleared before the multi-view flag is set, so that the flag alone has to cause the
	// refusal.
	Eye.StereoViewIndex = INDEX_NONE;
	Eye.bIsMobileMultiViewEnabled = true;
	EXPECT_EQ(Subscribed(EPass::Tonemap, Eye, true), 0);
	{
		FScopedCVar Off(TEXT("r.Vornic.TrueColorUI"), 0);
		// View is used here because Eye is refused already for its multi-view flag, and a 0 would
		// then say nothing about the variable.
		EXPECT_EQ(Subscribed(EPass::Tonemap, View, true), 0);
	}
	// A frame without qualifying widgets leaves nothing to draw.
	Widget->SetVisibility(false);
	Render();
	EXPECT_EQ(GVornicTrueColorViewExtension->GetItems().Num(), 0);
	EXPECT_EQ(Subscribed(EPass::Tonemap, View, true), 0);
}

TEST_F(TrueColorPicture, DebugModesPaintTheQuadsOrTheWholeView)
{
	const FColor Magenta(255, 0, 255, 255);
	const FIntPoint OnPanel = Project(PanelPoint(PanelW * 0.75, PanelH * 0.5));
	const FIntPoint OffPanel(5, 5);
	{
		// Every rasterised pixel of the quads, before any test (also under faint texels).
		FScopedCVar Debug(TEXT("r.Vornic.TrueColorUI.Debug"), 2);
		const FRenderedImage Image = Render();
		EXPECT_TRUE(Near(At(Image, OnPanel), Magenta, 1));
		EXPECT_FALSE(Near(At(Image, OffPanel), Magenta, 1));
	}
	{
		// Values above 3 act as 3: the whole view.
		FScopedCVar Debug(TEXT("r.Vornic.TrueColorUI.Debug"), 7);
		const FRenderedImage Image = Render();
		EXPECT_TRUE(Near(At(Image, OffPanel), Magenta, 1));
		EXPECT_TRUE(Near(At(Image, FIntPoint(PictureSize.X - 3, PictureSize.Y - 3)), Magenta, 1));
	}
}

namespace
{
	// The log lines written while it lives that contain a text.
	class FTrueColorLogLines : public FOutputDevice
	{
	public:
		FTrueColorLogLines() { GLog->AddOutputDevice(this); }
		~FTrueColorLogLines() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override { Lines.Add(Message); }
		int32 Count(const TCHAR* Text) const
		{
			// FString::Contains ignores letter case unless told otherwise; the test needs to tell
			// the two spellings of one message apart.
			return int32(Lines.FilterByPredicate([Text](const FString& Line) { return Line.Contains(Text, ESearchCase::CaseSensitive); }).Num());
		}
		TArray<FString> Lines;
	};
}

TEST_F(TrueColorPicture, EachReasonIsLoggedOnceAndTheCornerDiagnosticStopsAfterEightLines)
{
	FTrueColorLogLines Log;
	const FHDRTarget HDR;
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Render(&HDR);
	}
	// At most one rather than exactly one: the extension and its set of logged messages live on
	// between tests, so an HDR frame of an earlier test may already have logged this reason.
	EXPECT_LE(Log.Count(TEXT("Pass skipped: output is not SDR")), 1) << "however many frames follow";
	GVornicTrueColorViewExtension->LogOnce_RenderThread(TEXT("A reason seen for the first time."));
	GVornicTrueColorViewExtension->LogOnce_RenderThread(TEXT("A REASON SEEN FOR THE FIRST TIME."));
	EXPECT_EQ(Log.Count(TEXT("A reason seen for the first time.")), 1);
	EXPECT_EQ(Log.Count(TEXT("A REASON")), 0) << "letter case does not make another message";

	// Any debug value from 1 on logs the first quad's corners, at most eight times in a run.
	FScopedCVar Debug(TEXT("r.Vornic.TrueColorUI.Debug"), 1);
	// Twelve frames are more than the eight lines allowed, so the limit is reached. Earlier tests
	// with a debug value may have used up some of the eight, which is why the count is only
	// bounded from both sides.
	for (int32 Frame = 0; Frame < 12; ++Frame)
	{
		Render();
	}
	const int32 Corners = Log.Count(TEXT("corners"));
	EXPECT_GE(Corners, 1);
	EXPECT_LE(Corners, 8);
}
