// Tooltips of headset panels: a laser pointer resting on a widget with a tooltip shows it after the
// dwell on the one tooltip actor, placed above (or below) the widget on the panel and facing the
// viewer; how a widget's tooltip is read; which pointer wins; nothing outside a headset.
#include "../Play/PlayTestWorld.h"
#include "VRTooltipTestCard.h"

#include "Blueprint/WidgetTree.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/Tour/VornicVRTooltipActor.h"
#include "GUI/Tour/VornicVRTooltipSubsystem.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/Pawn.h"
#include "Widgets/Input/SButton.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SConstraintCanvas.h"
#include "Widgets/Text/STextBlock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	// The 400 x 300 panel's buttons: (left, top, width, height) in panel pixels.
	const FMargin VRTipMiddle(150.f, 120.f, 100.f, 40.f);
	const FMargin VRTipTop(150.f, 0.f, 100.f, 30.f);
	const FMargin VRTipLeftEdge(0.f, 130.f, 20.f, 40.f);
	const FMargin VRTipNested(300.f, 200.f, 80.f, 60.f);
	const FVector2D VRTipBlank(390.0, 290.0);

	FVector2D VRTipCentreOf(const FMargin& Box) { return FVector2D(Box.Left + Box.Right * 0.5, Box.Top + Box.Bottom * 0.5); }

	class VRTooltipTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			Play = std::make_unique<FPlayWorld>();
			Player = Play->LocalController;
			ASSERT_NE(Player, nullptr);
			Player->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
			UWorld* World = Play->GetWorld();

			// A pawn in front of the panel (the panel faces +X) with one pointer of its own.
			Pawn = World->SpawnActor<APawn>();
			ASSERT_NE(Pawn, nullptr);
			USceneComponent* Body = NewObject<USceneComponent>(Pawn);
			Pawn->SetRootComponent(Body);
			Body->RegisterComponent();
			Pawn->SetActorLocationAndRotation(FVector(300.0, 0.0, 0.0), FRotator(0.0, 180.0, 0.0));
			Player->Possess(Pawn);
			PawnPointer = AddPointer(Pawn);

			Panel = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			Component = NewObject<UWidgetComponent>(Panel);
			Panel->SetRootComponent(Component);
			Component->SetDrawSize(FVector2D(400.0, 300.0));
			Middle = Button(TEXT("Middle tip"));
			Top = Button(TEXT("Top tip"));
			LeftEdge = Button(TEXT("A rather long tip beside the edge"));
			// A button whose own tooltip is a user widget without a text, inside a box with a tip.
			UVRTooltipTestCard* Silent = CreateWidget<UVRTooltipTestCard>(World);
			ASSERT_NE(Silent, nullptr);
			Nested = SNew(SButton).ToolTip(Silent->TakeWidget().ToSharedPtr());
			Canvas = SNew(SConstraintCanvas);
			for (const TPair<FMargin, TSharedRef<SWidget>>& Placed : TArray<TPair<FMargin, TSharedRef<SWidget>>>{
					 {VRTipMiddle, Middle.ToSharedRef()}, {VRTipTop, Top.ToSharedRef()}, {VRTipLeftEdge, LeftEdge.ToSharedRef()},
					 {VRTipNested, SNew(SBorder).ToolTipText(FText::FromString(TEXT("Box tip")))[Nested.ToSharedRef()]}})
			{
				Canvas->AddSlot().Offset(Placed.Key).Alignment(FVector2D(0.0, 0.0))[Placed.Value];
			}
			Component->SetSlateWidget(Canvas);
			Component->RegisterComponent();
			Tips = World->GetSubsystem<UVornicVRTooltipSubsystem>();
			ASSERT_NE(Tips, nullptr);
			Frames(0.05f);
		}
		void TearDown() override
		{
			Play.reset();
			FSlateApplication::Shutdown();
		}

		UWidgetInteractionComponent* AddPointer(AActor* Owner) const
		{
			UWidgetInteractionComponent* Pointer = NewObject<UWidgetInteractionComponent>(Owner);
			Pointer->InteractionSource = EWidgetInteractionSource::Custom;
			Pointer->VirtualUserIndex = Owner == Pawn ? 4 : 5;
			Pointer->RegisterComponent();
			return Pointer;
		}
		static TSharedPtr<SButton> Button(const TCHAR* Tip) { return SNew(SButton).ToolTipText(FText::FromString(Tip)); }
		void PointAt(UWidgetInteractionComponent* Pointer, const FVector2D& Pixel) const
		{
			FHitResult Hit(Panel, Component, Component->GetWorldLocationOfLocalPoint(Pixel), FVector(1, 0, 0));
			Hit.bBlockingHit = true;
			Pointer->SetCustomHitResult(Hit);
		}
		void Frames(float Seconds) const
		{
			for (int32 Frame = 0; Frame < FMath::Max(1, FMath::RoundToInt(Seconds / 0.05f)); ++Frame)
			{
				Play->Tick(0.05f);
			}
		}
		AVornicVRTooltipActor* Actor() const { return Tips->GetTooltipActor(); }
		bool Shown() const { return Actor() && Actor()->WidgetComponent->IsVisible(); }
		FString ShownText() const { return Shown() && Actor()->Tip ? Actor()->Tip->GetTipText() : FString(); }
		FVector TipLocation() const { return Actor()->WidgetComponent->GetComponentLocation(); }
		FVector2D TipSize() const { return Actor()->WidgetComponent->GetDrawSize(); }

		std::unique_ptr<FPlayWorld> Play;
		AVornicController* Player = nullptr;
		APawn* Pawn = nullptr;
		UWidgetInteractionComponent* PawnPointer = nullptr;
		AActor* Panel = nullptr;
		UWidgetComponent* Component = nullptr;
		TSharedPtr<SConstraintCanvas> Canvas;
		TSharedPtr<SButton> Middle;
		TSharedPtr<SButton> Top;
		TSharedPtr<SButton> LeftEdge;
		TSharedPtr<SButton> Nested;
		UVornicVRTooltipSubsystem* Tips = nullptr;
	};
}

TEST_F(VRTooltipTest, ATipShowsAfterTheDwellAboveItsWidgetAndGoesTheFrameThePointerLeaves)
{
	PointAt(PawnPointer, VRTipCentreOf(VRTipMiddle));
	Frames(0.2f);
	EXPECT_FALSE(Shown()) << "still within the dwell";
	EXPECT_EQ(Tips->GetHovered().Text, TEXT("Middle tip"));
	Frames(0.2f);
	ASSERT_TRUE(Shown());
	EXPECT_EQ(ShownText(), TEXT("Middle tip"));
	EXPECT_TRUE(Actor()->HasAnyFlags(RF_Transient));
	EXPECT_GT(TipSize().X, 0.0);
	EXPECT_GT(TipSize().Y, 0.0);
	EXPECT_EQ(Actor()->WidgetComponent->TranslucencySortPriority, AVornicVRTooltipActor::TipSortPriority);
	// Centred over the widget, 6 px above its top edge (the panel's pivot is its centre), half a
	// unit in front of the panel, hanging from its bottom edge.
	EXPECT_EQ(Actor()->WidgetComponent->GetPivot(), FVector2D(0.5, 1.0));
	EXPECT_TRUE(TipLocation().Equals(FVector(0.5, 0.0, 150.0 - 114.0), 1e-6)) << TCHAR_TO_UTF8(*TipLocation().ToString());
	EXPECT_TRUE(Actor()->WidgetComponent->GetComponentRotation().Equals(FRotator::ZeroRotator, 1e-6));
	EXPECT_TRUE(Actor()->WidgetComponent->GetComponentScale().Equals(FVector::OneVector, 1e-6));

	AVornicVRTooltipActor* First = Actor();
	PointAt(PawnPointer, VRTipBlank);
	Frames(0.05f);
	EXPECT_FALSE(Shown()) << "gone the frame the pointer left";
	EXPECT_TRUE(Tips->GetHovered().Text.IsEmpty());
	EXPECT_EQ(Tips->GetHoverTime(), 0.f);

	// The same actor serves the next tip; a tooltip widget without a text passes to the box around it.
	PointAt(PawnPointer, VRTipCentreOf(VRTipNested));
	Frames(0.5f);
	EXPECT_EQ(Actor(), First);
	EXPECT_EQ(ShownText(), TEXT("Box tip"));

	// A panel drawn over the scene gets a tip drawn over the scene too.
	EXPECT_EQ(Actor()->WidgetComponent->GetMaterial(0), nullptr);
	const AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_TRUE(Hud && Hud->WidgetDrawOnTopMaterial);
	Component->SetMaterial(0, Hud->WidgetDrawOnTopMaterial);
	Frames(0.05f);
	EXPECT_EQ(Actor()->WidgetComponent->GetMaterial(0), Hud->WidgetDrawOnTopMaterial);
	EXPECT_EQ(Actor()->AppliedMaterial, Hud->WidgetDrawOnTopMaterial);
}

TEST_F(VRTooltipTest, TheTipGoesBelowAtTheTopEdgeStaysInsideAtTheSidesAndTurnsToAViewerBehind)
{
	// At the top there is no room above: the tip hangs below, from its top edge.
	PointAt(PawnPointer, VRTipCentreOf(VRTipTop));
	Frames(0.5f);
	ASSERT_EQ(ShownText(), TEXT("Top tip"));
	EXPECT_EQ(Actor()->WidgetComponent->GetPivot(), FVector2D(0.5, 0.0));
	EXPECT_TRUE(TipLocation().Equals(FVector(0.5, 0.0, 150.0 - 36.0), 1e-6)) << TCHAR_TO_UTF8(*TipLocation().ToString());

	// Beside the left edge the tip is shifted inward until its edge meets the panel's.
	PointAt(PawnPointer, VRTipCentreOf(VRTipLeftEdge));
	Frames(0.5f);
	ASSERT_EQ(ShownText(), TEXT("A rather long tip beside the edge"));
	const double Width = TipSize().X;
	ASSERT_GT(Width, 20.0);
	ASSERT_LT(Width, 400.0);
	EXPECT_NEAR(TipLocation().Y, 200.0 - Width * 0.5, 1e-6) << "the tip's left edge on the panel's";

	// A viewer behind the panel: the tip turns round and lies on that side.
	Pawn->SetActorLocation(FVector(-300.0, 0.0, 0.0));
	PointAt(PawnPointer, VRTipCentreOf(VRTipMiddle));
	Frames(0.5f);
	ASSERT_EQ(ShownText(), TEXT("Middle tip"));
	EXPECT_NEAR(TipLocation().X, -0.5, 1e-6);
	EXPECT_NEAR(TipLocation().Z, 36.0, 1e-6);
	EXPECT_TRUE(Actor()->WidgetComponent->GetForwardVector().Equals(FVector(-1.0, 0.0, 0.0), 1e-6));
}

TEST_F(VRTooltipTest, AnotherTipRestartsTheDwellButALetterCaseChangeDoesNot)
{
	PointAt(PawnPointer, VRTipCentreOf(VRTipMiddle));
	Frames(0.5f);
	ASSERT_TRUE(Shown());
	const float Before = Tips->GetHoverTime();
	Middle->SetToolTipText(FText::FromString(TEXT("MIDDLE TIP")));
	Frames(0.05f);
	EXPECT_TRUE(Shown());
	EXPECT_GT(Tips->GetHoverTime(), Before);
	EXPECT_EQ(ShownText(), TEXT("Middle tip")) << "the same tip: its text is not set again";

	PointAt(PawnPointer, VRTipCentreOf(VRTipTop));
	Frames(0.05f);
	EXPECT_FALSE(Shown());
	Frames(0.15f);
	EXPECT_FALSE(Shown());
	Frames(0.3f);
	EXPECT_EQ(ShownText(), TEXT("Top tip"));
}

TEST_F(VRTooltipTest, TheTipShownKeepsItsPointerUntilThatPointerLeavesIt)
{
	// A hand the pawn owns points first; the pawn's own pointer, searched first, comes later.
	AActor* Hand = Play->GetWorld()->SpawnActor<AActor>(FVector(300.0, 0.0, 0.0), FRotator::ZeroRotator);
	Hand->SetOwner(Pawn);
	UWidgetInteractionComponent* HandPointer = AddPointer(Hand);
	PointAt(PawnPointer, VRTipBlank);
	PointAt(HandPointer, VRTipCentreOf(VRTipMiddle));
	Frames(0.5f);
	ASSERT_EQ(ShownText(), TEXT("Middle tip"));
	PointAt(PawnPointer, VRTipCentreOf(VRTipTop));
	Frames(0.5f);
	EXPECT_EQ(ShownText(), TEXT("Middle tip"));
	PointAt(HandPointer, VRTipBlank);
	Frames(0.05f);
	EXPECT_FALSE(Shown());
	EXPECT_EQ(Tips->GetHovered().Text, TEXT("Top tip"));
	Frames(0.5f);
	EXPECT_EQ(ShownText(), TEXT("Top tip"));
}

TEST_F(VRTooltipTest, OutsideAHeadsetNoTipIsShown)
{
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	ASSERT_FALSE(Player->IsVRMode());
	PointAt(PawnPointer, VRTipCentreOf(VRTipMiddle));
	Frames(1.f);
	EXPECT_EQ(Actor(), nullptr);
	EXPECT_TRUE(Tips->GetHovered().Text.IsEmpty());
}

TEST_F(VRTooltipTest, ATooltipIsReadFromItsTextAPortalTipOrTheFirstTextOfAUserWidget)
{
	UWorld* World = Play->GetWorld();
	UVornicNewPortalTooltip* PortalTip = CreateWidget<UVornicNewPortalTooltip>(World);
	ASSERT_NE(PortalTip, nullptr);
	PortalTip->SetTipText(TEXT("Portal words"));
	// A card whose first text block is empty and whose second, deeper down, reads "Second".
	UVRTooltipTestCard* Card = CreateWidget<UVRTooltipTestCard>(World);
	ASSERT_NE(Card, nullptr);
	UVerticalBox* Column = Card->WidgetTree->ConstructWidget<UVerticalBox>();
	UVerticalBox* Inner = Card->WidgetTree->ConstructWidget<UVerticalBox>();
	UTextBlock* Empty = Card->WidgetTree->ConstructWidget<UTextBlock>();
	UTextBlock* Second = Card->WidgetTree->ConstructWidget<UTextBlock>();
	Second->SetText(FText::FromString(TEXT("Second")));
	Column->AddChild(Empty);
	Column->AddChild(Inner);
	Inner->AddChild(Second);
	Card->WidgetTree->RootWidget = Column;
	UVRTooltipTestCard* Blank = CreateWidget<UVRTooltipTestCard>(World);

	struct FCase
	{
		const char* Name;
		TSharedPtr<SWidget> ToolTip;
		const TCHAR* Text;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{"a text", nullptr, TEXT("Plain words"), TEXT("Plain words")},
		{"no tooltip", nullptr, TEXT(""), TEXT("")},
		{"a portal tip", PortalTip->TakeWidget().ToSharedPtr(), TEXT(""), TEXT("Portal words")},
		{"a user widget's first text", Card->TakeWidget().ToSharedPtr(), TEXT(""), TEXT("Second")},
		{"a user widget without a text", Blank->TakeWidget().ToSharedPtr(), TEXT("Hidden words"), TEXT("")},
		{"another widget", SNew(STextBlock).Text(FText::FromString(TEXT("Slate words"))), TEXT(""), TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		TSharedRef<SButton> Owner = SNew(SButton).ToolTipText(FText::FromString(Case.Text));
		Owner->SetToolTip(Case.ToolTip);
		EXPECT_EQ(UVornicVRTooltipSubsystem::ReadTipText(*Owner), FString(Case.Expected)) << Case.Name;
	}
}
