// A world-space widget component in the lit standard scene: its page shows on its quad where the
// quad projects (flat and as a cylinder arc), its back shows only when it is two-sided, and a widget
// interaction trace through a pixel of the page hits the widget drawn at that pixel.
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "Layout/WidgetPath.h"
#include "RendererTestScene.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	const FIntPoint PictureSize(320, 240);
	const FVector2D PageSize(200, 100);

	bool IsBlue(const FLinearColor& C) { return C.B > 0.3f && C.B > 4.f * C.R && C.B > 4.f * C.G; }
	bool IsPageRed(const FLinearColor& C) { return C.R > 0.3f && C.R > 4.f * C.G && C.R > 4.f * C.B; }
}

// The standard scene with a 200 x 100 page (left half blue, right half red) above the cube, facing
// the camera.
class WidgetInScene : public FCubeSceneTest
{
protected:
	void SetUp() override
	{
		FCubeSceneTest::SetUp();
		if (IsSkipped())
		{
			return;
		}
		FSlateApplication::Create();
		bSlate = true;
		UHorizontalBox* Row = NewObject<UHorizontalBox>(World);
		Left = NewObject<UBorder>(World);
		Left->SetBrushColor(FLinearColor(0.f, 0.f, 1.f, 1.f));
		UBorder* Right = NewObject<UBorder>(World);
		Right->SetBrushColor(FLinearColor(1.f, 0.f, 0.f, 1.f));
		Row->AddChildToHorizontalBox(Left)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
		Row->AddChildToHorizontalBox(Right)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
		LeftWidget = Left->TakeWidget();

		// Facing -X, towards the camera: the page's left is the picture's left.
		Panel = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
		Page = NewObject<UWidgetComponent>(Panel);
		Panel->SetRootComponent(Page);
		Page->SetDrawSize(PageSize);
		Page->SetBlendMode(EWidgetBlendMode::Opaque);
		Page->SetSlateWidget(Row->TakeWidget());
		Page->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Page->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
		Page->RegisterComponent();
		Panel->SetActorLocationAndRotation(FVector(0, 0, 170), FRotator(0, 180, 0));
		TestWorld.Tick();
	}

	void TearDown() override
	{
		if (bSlate)
		{
			Page = nullptr;
			FSlateApplication::Shutdown();
		}
	}

	// The world point of a page point on the quad, flat or on a cylinder's arc.
	FVector PagePoint(const FVector2D& Local) const
	{
		if (Page->GetGeometryMode() == EWidgetGeometryMode::Plane)
		{
			return Page->GetWorldLocationOfLocalPoint(Local);
		}
		// Column x of the page lies at angle x / W * arc - arc / 2 around the arc's circle.
		const double Arc = FMath::DegreesToRadians(double(Page->GetCylinderArcAngle()));
		const double R = PageSize.X / Arc;
		const double Apothem = R * std::cos(Arc * 0.5);
		const double Offset = (0.5 - Page->GetPivot().X) * 2.0 * R * std::sin(Arc * 0.5);
		const double Theta = Local.X / PageSize.X * Arc - Arc * 0.5;
		const FVector OnArc(Apothem - R * std::cos(Theta), -(Offset + R * std::sin(Theta)), Page->GetPivot().Y * PageSize.Y - Local.Y);
		return Page->GetComponentTransform().TransformPosition(OnArc);
	}

	// The picture's colour around where a world point projects.
	FLinearColor ColorAt(const FRenderedImage& Image, const FVector& Point) const
	{
		const FSceneView View = CubeSceneView(PictureSize);
		const FVector4 Clip = (View.GetViewMatrix() * View.ProjectionMatrix).TransformPosition(Point);
		const float X = float(Clip.X / Clip.W * 0.5 + 0.5);
		const float Y = float(0.5 - Clip.Y / Clip.W * 0.5);
		return Average(Image, X - 0.01f, Y - 0.01f, X + 0.01f, Y + 0.01f);
	}

	// Hovers with a widget interaction pointer from the camera through the world point.
	UWidgetInteractionComponent* PointAt(const FVector& Point)
	{
		const FSceneView View = CubeSceneView(PictureSize);
		AActor* Holder = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
		UWidgetInteractionComponent* Pointer = NewObject<UWidgetInteractionComponent>(Holder);
		Holder->SetRootComponent(Pointer);
		Pointer->InteractionDistance = 2000.f;
		Pointer->RegisterComponent();
		Holder->SetActorLocationAndRotation(View.ViewLocation, (Point - View.ViewLocation).Rotation());
		Pointer->SimulatePointerMovement();
		return Pointer;
	}

	UWidgetComponent* Page = nullptr;
	AActor* Panel = nullptr;
	UBorder* Left = nullptr;
	TSharedPtr<SWidget> LeftWidget;
	bool bSlate = false;
};

TEST_F(WidgetInScene, PageShowsOnItsFlatAndCylinderQuad)
{
	for (const bool bCylinder : {false, true})
	{
		Page->SetGeometryMode(bCylinder ? EWidgetGeometryMode::Cylinder : EWidgetGeometryMode::Plane);
		Page->SetCylinderArcAngle(120.f);
		const FRenderedImage Image = Render(PictureSize);
		Dump(Image, bCylinder ? TEXT("WidgetCylinder") : TEXT("WidgetPlane"));
		for (const float X : {20.f, 60.f, 90.f})
		{
			EXPECT_TRUE(IsBlue(ColorAt(Image, PagePoint(FVector2D(X, 50))))) << "cylinder " << bCylinder << ", page x " << X;
			EXPECT_TRUE(IsPageRed(ColorAt(Image, PagePoint(FVector2D(PageSize.X - X, 50))))) << "cylinder " << bCylinder << ", page x " << X;
		}
		// Below the page there is no page.
		EXPECT_FALSE(IsBlue(ColorAt(Image, PagePoint(FVector2D(50, 115)))));
	}
}

TEST_F(WidgetInScene, BackFaceShowsOnlyWhenTwoSided)
{
	// Turned away from the camera: a one-sided page is not drawn, a two-sided one shows its back
	// (mirrored: the red half on the left).
	Panel->SetActorRotation(FRotator(0, 0, 0));
	const FVector LeftOfPicture = PagePoint(FVector2D(PageSize.X - 50, 50));
	FRenderedImage Image = Render(PictureSize);
	EXPECT_FALSE(IsPageRed(ColorAt(Image, LeftOfPicture)));
	EXPECT_FALSE(IsBlue(ColorAt(Image, PagePoint(FVector2D(50, 50)))));
	Page->SetTwoSided(true);
	Image = Render(PictureSize);
	EXPECT_TRUE(IsPageRed(ColorAt(Image, LeftOfPicture)));
	EXPECT_TRUE(IsBlue(ColorAt(Image, PagePoint(FVector2D(50, 50)))));
}

TEST_F(WidgetInScene, TraceThroughAPixelHitsTheWidgetDrawnThere)
{
	for (const bool bCylinder : {false, true})
	{
		Page->SetGeometryMode(bCylinder ? EWidgetGeometryMode::Cylinder : EWidgetGeometryMode::Plane);
		Page->SetCylinderArcAngle(120.f);
		TestWorld.Tick();
		const FRenderedImage Image = Render(PictureSize);
		for (const FVector2D Local : {FVector2D(30, 40), FVector2D(170, 60)})
		{
			const FVector Point = PagePoint(Local);
			const bool bDrawnBlue = IsBlue(ColorAt(Image, Point));
			EXPECT_EQ(bDrawnBlue, Local.X < PageSize.X / 2);
			UWidgetInteractionComponent* Pointer = PointAt(Point);
			ASSERT_EQ(Pointer->GetHoveredWidgetComponent(), Page) << "cylinder " << bCylinder;
			EXPECT_NEAR(Pointer->Get2DHitLocation().X, Local.X, 1.5) << "cylinder " << bCylinder;
			EXPECT_NEAR(Pointer->Get2DHitLocation().Y, Local.Y, 1.5) << "cylinder " << bCylinder;
			// The widget under the pointer is the one whose colour is drawn there.
			bool bOverLeft = false;
			for (const FWidgetAndPointer& Hit : Page->GetHitWidgetPath(Pointer->Get2DHitLocation(), false))
			{
				bOverLeft |= Hit.GetWidgetPtr() == LeftWidget.Get();
			}
			EXPECT_EQ(bOverLeft, bDrawnBlue) << "cylinder " << bCylinder << " at page " << TCHAR_TO_UTF8(*Local.ToString());
		}
	}
}
