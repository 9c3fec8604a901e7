/*
 * Draws one tour step as a card, either centred alone or floating over a dimmed canvas with a hole
 * around the anchor widget. ShowStep stores the step and RebuildCardContent fills the card, while
 * NativeTick fades it in and has Arrange follow the anchor. The buttons only broadcast OnSkip,
 * OnBack and OnNext; a listener decides what comes next and calls ShowStep again. Centred mode
 * builds no canvas, dim borders or ring, and its tick does no placing or fading.
 */
#include "GUI/Tour/VornicTourOverlay.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

namespace VornicTourOverlayLayout
{
	using FTokens = FVornicNewPortalStyle;

	// Added on each side of the anchor's rectangle, so the ring does not touch the widget it
	// frames.
	constexpr float HoleGrow = 6.f;
	constexpr float CardGap = 14.f;
	constexpr float EdgeMargin = 16.f;
	constexpr float FadeSeconds = 0.18f;

	// Does nothing for a null widget or one that is not in a canvas slot. Negative sizes become
	// zero.
	void Place(UWidget* Widget, const FVector2D& Position, const FVector2D& Size)
	{
		if (UCanvasPanelSlot* Slot = Widget ? Cast<UCanvasPanelSlot>(Widget->Slot) : nullptr)
		{
			Slot->SetPosition(Position);
			Slot->SetSize(FVector2D(FMath::Max(0.0, Size.X), FMath::Max(0.0, Size.Y)));
		}
	}
}

// The card is built first because both modes need it, each under a different root. Without a card
// no root is set here.
void UVornicTourOverlay::BuildLayout()
{
	using namespace VornicTourOverlayLayout;
	BuildCard();
	if (!Card)
	{
		return;
	}
	if (bCentered)
	{
		UOverlay* Root = NewWidget<UOverlay>(TEXT("TourCenteredRoot"));
		Root->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		AddTo(Root, Card, HAlign_Center, VAlign_Center);
		WidgetTree->RootWidget = Root;
	}
	else
	{
		Layer = NewWidget<UCanvasPanel>(TEXT("TourLayer"));
		Layer->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		WidgetTree->RootWidget = Layer;
		UBorder** DimFields[] = {&DimTop, &DimBottom, &DimLeft, &DimRight};
		const TCHAR* DimNames[] = {TEXT("TourDimTop"), TEXT("TourDimBottom"), TEXT("TourDimLeft"), TEXT("TourDimRight")};
		for (int32 Side = 0; Side < 4; ++Side)
		{
			UBorder* Dim = NewRoundedBorder(FLinearColor(0.f, 0.f, 0.f, 0.62f), 0.f, FLinearColor::Transparent, 0.f, DimNames[Side]);
			// Visible rather than hit-test invisible, so the dimmed area takes pointer input
			// itself.
			Dim->SetVisibility(ESlateVisibility::Visible);
			UCanvasPanelSlot* Slot = Layer->AddChildToCanvas(Dim);
			// Point anchors at the top left make slot positions plain offsets in the overlay's
			// local space, which is what Arrange computes.
			Slot->SetAnchors(FAnchors(0.f, 0.f));
			Slot->SetAutoSize(false);
			*DimFields[Side] = Dim;
		}
		Ring = NewRoundedBorder(FLinearColor::Transparent, 12.f, FTokens::Accent(), 2.f, TEXT("TourRing"));
		Ring->SetVisibility(ESlateVisibility::Collapsed);
		UCanvasPanelSlot* RingSlot = Layer->AddChildToCanvas(Ring);
		RingSlot->SetAnchors(FAnchors(0.f, 0.f));
		RingSlot->SetAutoSize(false);
		// Added last, after the dim borders and the ring, so that the card draws over them.
		UCanvasPanelSlot* CardSlot = Layer->AddChildToCanvas(Card);
		CardSlot->SetAnchors(FAnchors(0.f, 0.f));
		// The card takes its own desired size; Arrange sets only its position.
		CardSlot->SetAutoSize(true);
	}
	// ShowStep may have run before the layout existed. It then only stored the step, and the card
	// is filled here.
	if (bHasStep)
	{
		RebuildCardContent();
	}
}

// Key serves as both the widget name and the text lookup key, so each button needs a different
// one.
UVornicNewPortalTextButton* UVornicTourOverlay::MakeCardButton(const TCHAR* Key, const TCHAR* English, uint8 Variant)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), FName(Key));
	if (Button)
	{
		Button->Configure(VornicNewPortalLoc(Key, English), static_cast<EVornicNewPortalTextButtonVariant>(Variant), NAME_None, 15.f, 13,
			FMargin(14.f, 8.f, 14.f, 8.f), 0.f, HAlign_Center, NAME_None);
	}
	return Button;
}

void UVornicTourOverlay::BuildCard()
{
	using namespace VornicTourOverlayLayout;
	Card = NewPaddedRoundedBorder(FTokens::Surface2(), 16.f, FTokens::Border(0.35f), 1.f, FMargin(20.f, 18.f, 20.f, 18.f), TEXT("TourCard"));
	CardSize = NewWidget<USizeBox>(TEXT("TourCardSize"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	CardBody = NewWidget<UVerticalBox>(TEXT("TourCardBody"));
	Dots = NewWidget<UHorizontalBox>(TEXT("TourDots"));
	UHorizontalBox* Buttons = NewWidget<UHorizontalBox>();
	if (!Card || !CardSize || !Column || !CardBody || !Dots || !Buttons)
	{
		// A null Card is how BuildLayout learns that building failed.
		Card = nullptr;
		return;
	}
	Card->SetVisibility(ESlateVisibility::Visible);
	// Only a starting value outside centred mode, where Arrange narrows it on small screens.
	CardSize->SetWidthOverride(bCentered ? 420.f : 340.f);
	Card->AddChild(CardSize);
	CardSize->AddChild(Column);
	AddTo(Column, CardBody, HAlign_Fill, VAlign_Top);
	AddTo(Column, Dots, HAlign_Left, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	AddTo(Column, Buttons, HAlign_Fill, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	// The spacer takes the spare width and so pushes the buttons to the right edge.
	AddTo(Buttons, NewWidget<USpacer>(), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	SkipButton = MakeCardButton(TEXT("TourSkip"), TEXT("Skip"), uint8(EVornicNewPortalTextButtonVariant::Ghost));
	BackButton = MakeCardButton(TEXT("TourBack"), TEXT("Back"), uint8(EVornicNewPortalTextButtonVariant::Outlined));
	NextButton = MakeCardButton(TEXT("TourNext"), TEXT("Next"), uint8(EVornicNewPortalTextButtonVariant::Primary));
	if (!SkipButton || !BackButton || !NextButton)
	{
		return;
	}
	// Both labels this button can show are passed in, because RebuildCardContent swaps between
	// them on the last step.
	NextButton->SetLabelMinWidthFor({VornicNewPortalLoc(TEXT("TourNext"), TEXT("Next")), VornicNewPortalLoc(TEXT("TourDone"), TEXT("Got it"))});
	// The handlers hold a weak pointer, so a click arriving after the overlay is gone does
	// nothing.
	TWeakObjectPtr<UVornicTourOverlay> WeakThis(this);
	SkipButton->OnClicked.AddLambda([WeakThis]()
	{
		if (UVornicTourOverlay* Self = WeakThis.Get())
		{
			Self->OnSkip.Broadcast();
		}
	});
	BackButton->OnClicked.AddLambda([WeakThis]()
	{
		if (UVornicTourOverlay* Self = WeakThis.Get())
		{
			Self->OnBack.Broadcast();
		}
	});
	NextButton->OnClicked.AddLambda([WeakThis]()
	{
		if (UVornicTourOverlay* Self = WeakThis.Get())
		{
			Self->OnNext.Broadcast();
		}
	});
	for (UVornicNewPortalTextButton* Button : {SkipButton, BackButton, NextButton})
	{
		AddTo(Buttons, Button, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
}

// Can be called before or after the layout is built. The anchor name is kept apart from the step:
// Arrange looks up AnchorName, while the card content checks the step's own Anchor.
void UVornicTourOverlay::ShowStep(const FVornicTourStep& Step, int32 InIndex, int32 InCount, const FName& InAnchor, UUserWidget* InScope)
{
	AnchorName = InAnchor;
	AnchorScope = InScope;
	CurrentStep = Step;
	StepIndex = InIndex;
	StepCount = InCount;
	bHasStep = true;
	if (IsLayoutBuilt())
	{
		RebuildCardContent();
	}
}

// Rebuilds the body and dots from CurrentStep, but keeps the buttons and only changes their
// visibility and label.
void UVornicTourOverlay::RebuildCardContent()
{
	using namespace VornicTourOverlayLayout;
	if (!CardBody || !Dots)
	{
		return;
	}
	CardBody->ClearChildren();
	// The icon badge is for steps that point at nothing; an anchored step shows none even if it
	// has an icon.
	if (CurrentStep.Anchor.IsNone() && !CurrentStep.Icon.IsNone())
	{
		UBorder* Badge = NewPaddedRoundedBorder(FTokens::AccentA(0.14f), 14.f, FLinearColor::Transparent, 0.f, FMargin(10.f));
		Badge->AddChild(NewIcon(CurrentStep.Icon, 24.f, FTokens::Accent()));
		AddTo(CardBody, Badge, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	}
	// StepIndex counts from zero, so index 0 of 3 reads "1 / 3". A single-step tour shows neither
	// this text nor the dots.
	if (StepCount >= 2)
	{
		AddTo(CardBody, NewMonoText(FString::Printf(TEXT("%d / %d"), StepIndex + 1, StepCount), 11.f, FTokens::Accent(), TEXT("TourProgress")), HAlign_Left,
			VAlign_Top, FMargin(0.f, 0.f, 0.f, 6.f));
	}
	UTextBlock* Title = NewHeading(CurrentStep.Title, 18.f, FTokens::Text(), TEXT("TourTitle"));
	Title->SetAutoWrapText(true);
	AddTo(CardBody, Title, HAlign_Fill, VAlign_Top);
	if (!CurrentStep.Body.IsEmpty())
	{
		UTextBlock* Body = NewText(CurrentStep.Body, 13.f, FTokens::Text3(), TEXT("Regular"), TEXT("TourBody"));
		Body->SetAutoWrapText(true);
		AddTo(CardBody, Body, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
	}
	for (int32 RowIndex = 0; RowIndex < CurrentStep.Controls.Num(); ++RowIndex)
	{
		const FVornicTourControl& Control = CurrentStep.Controls[RowIndex];
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		for (int32 KeyIndex = 0; KeyIndex < Control.Keys.Num(); ++KeyIndex)
		{
			UBorder* Cap = NewPaddedRoundedBorder(FTokens::Surface4(), 6.f, FTokens::Border(0.25f), 1.f, FMargin(7.f, 3.f, 7.f, 3.f));
			Cap->AddChild(NewMonoText(Control.Keys[KeyIndex], 11.f, FTokens::Text()));
			// The gap goes before each key cap except the first, so the row starts flush left.
			AddTo(Row, Cap, HAlign_Left, VAlign_Center, FMargin(KeyIndex > 0 ? 4.f : 0.f, 0.f, 0.f, 0.f));
		}
		UTextBlock* Label = NewText(Control.Label, 12.f, FTokens::Text3(), TEXT("Regular"));
		Label->SetAutoWrapText(true);
		AddTo(Row, Label, HAlign_Fill, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f), 1.f);
		AddTo(CardBody, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, RowIndex == 0 ? 14.f : 8.f, 0.f, 0.f));
	}

	Dots->ClearChildren();
	Dots->SetVisibility(StepCount >= 2 ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	// Eleven or more steps use smaller dots to keep the row short: ten steps take 9 * 6 + 15 + 9 *
	// 5 = 114 units, eleven take 10 * 5 + 12.5 + 10 * 4 = 102.5.
	const float D = StepCount < 11 ? 6.f : 5.f;
	const float Gap = StepCount < 11 ? 5.f : 4.f;
	for (int32 Dot = 0; Dot < StepCount && StepCount >= 2; ++Dot)
	{
		const bool bCurrent = Dot == StepIndex;
		USizeBox* Box = NewWidget<USizeBox>();
		// The current step's dot is a pill two and a half times as wide as it is high, for example
		// 15 by 6.
		Box->SetWidthOverride(bCurrent ? D * 2.5f : D);
		Box->SetHeightOverride(D);
		Box->AddChild(NewRoundedBorder(bCurrent ? FTokens::Accent() : FTokens::Border(0.3f), D / 2.f, FLinearColor::Transparent, 0.f));
		AddTo(Dots, Box, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, Dot + 1 < StepCount ? Gap : 0.f, 0.f));
	}

	// In a single-step tour the step is both first and last, so Skip and Back are collapsed and
	// only the "Got it" button remains.
	const bool bLast = StepIndex + 1 >= StepCount;
	if (SkipButton)
	{
		SkipButton->SetVisibility(bLast ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	if (BackButton)
	{
		BackButton->SetVisibility(StepIndex == 0 ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	if (NextButton)
	{
		NextButton->SetLabel(bLast ? VornicNewPortalLoc(TEXT("TourDone"), TEXT("Got it")) : VornicNewPortalLoc(TEXT("TourNext"), TEXT("Next")));
	}
	// New content changes the card's height, so Arrange must measure again before it places the
	// card.
	bNeedsPrepass = true;
	FadeTime = 0.f;
	if (!bCentered && Card)
	{
		// Hidden until the next tick has placed it, so the new content does not flash at the old
		// position. A centred card is left opaque, because NativeTick would never fade it back in.
		Card->SetRenderOpacity(0.f);
	}
}

void UVornicTourOverlay::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (bCentered || !Card)
	{
		return;
	}
	FadeTime += InDeltaTime;
	// Linear fade: 0.09 seconds after the rebuild the opacity is 0.5, and from 0.18 on it stays at
	// 1.
	Card->SetRenderOpacity(FMath::Clamp(FadeTime / VornicTourOverlayLayout::FadeSeconds, 0.f, 1.f));
	// Runs on each tick because the anchor can move, resize, appear or vanish while the step is
	// showing.
	Arrange(MyGeometry);
}

// Works in the overlay's local space in a fixed order: card width, hole, dim borders and ring,
// card measurement, card position. The later stages depend on the earlier ones.
void UVornicTourOverlay::Arrange(const FGeometry& Geometry)
{
	using namespace VornicTourOverlayLayout;
	const FVector2D S = Geometry.GetLocalSize();
	if (S.X <= 1.0 || S.Y <= 1.0 || !Card || !CardSize || !Layer)
	{
		return;
	}
	// Leaves 16 units on either side where possible: an overlay 300 wide gives a 268 card, 1000
	// gives 340, and 220 gives the minimum of 200.
	const float Width = FMath::Clamp(float(S.X) - 32.f, 200.f, 340.f);
	// The width is written only on a real change, since a new width rewraps the text and costs
	// another prepass.
	if (FMath::Abs(Width - CardSize->WidthOverride) > 0.5f)
	{
		CardSize->SetWidthOverride(Width);
		bNeedsPrepass = true;
	}

	FVector2D Lo = FVector2D::ZeroVector;
	FVector2D Hi = FVector2D::ZeroVector;
	bHasHole = false;
	if (!AnchorName.IsNone())
	{
		if (UWidget* Anchor = FVornicTourAnchors::Find(AnchorName, AnchorScope.Get()))
		{
			const FGeometry& AnchorGeometry = Anchor->GetCachedGeometry();
			// The anchor has its own position and scale, so its corners go through absolute space
			// to reach the overlay's local space.
			const FVector2D A = Geometry.AbsoluteToLocal(AnchorGeometry.LocalToAbsolute(FVector2D::ZeroVector));
			const FVector2D B = Geometry.AbsoluteToLocal(AnchorGeometry.LocalToAbsolute(AnchorGeometry.GetLocalSize()));
			// Sorts the corners, grows the rectangle and cuts it to the overlay. An anchor from
			// (100, 50) to (200, 90) gives a hole from (94, 44) to (206, 96).
			Lo = FVector2D(FMath::Clamp(FMath::Min(A.X, B.X) - HoleGrow, 0.0, S.X), FMath::Clamp(FMath::Min(A.Y, B.Y) - HoleGrow, 0.0, S.Y));
			Hi = FVector2D(FMath::Clamp(FMath::Max(A.X, B.X) + HoleGrow, 0.0, S.X), FMath::Clamp(FMath::Max(A.Y, B.Y) + HoleGrow, 0.0, S.Y));
			// An anchor wholly outside the overlay is clamped to a flat rectangle, which counts as
			// no hole.
			bHasHole = Hi.X - Lo.X > 1.0 && Hi.Y - Lo.Y > 1.0;
		}
	}
	if (!bHasHole)
	{
		// With no hole one border covers the whole overlay and the other three shrink to nothing.
		Place(DimTop, FVector2D::ZeroVector, S);
		Place(DimBottom, FVector2D::ZeroVector, FVector2D::ZeroVector);
		Place(DimLeft, FVector2D::ZeroVector, FVector2D::ZeroVector);
		Place(DimRight, FVector2D::ZeroVector, FVector2D::ZeroVector);
		Ring->SetVisibility(ESlateVisibility::Collapsed);
	}
	else
	{
		const double H = Hi.Y - Lo.Y;
		// Four strips surround the hole without overlapping, as an overlap would look darker. In
		// an 800 by 600 overlay the hole above gives a top strip 800 by 44, a bottom 800 by 504, a
		// left 94 by 52 and a right 594 by 52.
		Place(DimTop, FVector2D::ZeroVector, FVector2D(S.X, Lo.Y));
		Place(DimBottom, FVector2D(0.0, Hi.Y), FVector2D(S.X, S.Y - Hi.Y));
		Place(DimLeft, FVector2D(0.0, Lo.Y), FVector2D(Lo.X, H));
		Place(DimRight, FVector2D(Hi.X, Lo.Y), FVector2D(S.X - Hi.X, H));
		Place(Ring, Lo, Hi - Lo);
		Ring->SetVisibility(ESlateVisibility::Visible);
	}

	if (bNeedsPrepass)
	{
		// Forces a measurement now; otherwise the desired size below could still belong to the
		// previous content or width.
		Card->TakeWidget()->SlatePrepass(Geometry.Scale > 0.f ? Geometry.Scale : 1.f);
		bNeedsPrepass = false;
	}
	const FVector2D C = Card->TakeWidget()->GetDesiredSize();
	// Centred by default, which also stands when the card fits on none of the hole's four sides.
	FVector2D Position = (S - C) / 2.0;
	if (bHasHole)
	{
		const FVector2D Middle = (Lo + Hi) / 2.0 - C / 2.0;
		// Tries below, above, right, then left, and takes the first side with room. With that same
		// hole and a card 200 high, 96 + 14 + 200 = 310 is within 584, so the card goes below at y
		// = 110.
		if (Hi.Y + CardGap + C.Y <= S.Y - EdgeMargin)
		{
			Position = FVector2D(Middle.X, Hi.Y + CardGap);
		}
		else if (Lo.Y - CardGap - C.Y >= EdgeMargin)
		{
			Position = FVector2D(Middle.X, Lo.Y - CardGap - C.Y);
		}
		else if (Hi.X + CardGap + C.X <= S.X - EdgeMargin)
		{
			Position = FVector2D(Hi.X + CardGap, Middle.Y);
		}
		else if (Lo.X - CardGap - C.X >= EdgeMargin)
		{
			Position = FVector2D(Lo.X - CardGap - C.X, Middle.Y);
		}
	}
	// Centring on an anchor near an edge can push the card out: a 340 wide card centred on x = 150
	// starts at -20 and is moved to 16. The inner Max keeps the upper bound from falling below the
	// lower one when the card is larger than the overlay.
	Position.X = FMath::Clamp(Position.X, double(EdgeMargin), FMath::Max(double(EdgeMargin), S.X - C.X - EdgeMargin));
	Position.Y = FMath::Clamp(Position.Y, double(EdgeMargin), FMath::Max(double(EdgeMargin), S.Y - C.Y - EdgeMargin));
	if (UCanvasPanelSlot* Slot = Cast<UCanvasPanelSlot>(Card->Slot))
	{
		Slot->SetPosition(Position);
	}
}

// Gives zero in centred mode too, because the card then sits in an overlay slot, not a canvas
// slot.
FVector2D UVornicTourOverlay::GetCardPosition() const
{
	const UCanvasPanelSlot* Slot = Card ? Cast<UCanvasPanelSlot>(Card->Slot) : nullptr;
	return Slot ? Slot->GetPosition() : FVector2D::ZeroVector;
}
