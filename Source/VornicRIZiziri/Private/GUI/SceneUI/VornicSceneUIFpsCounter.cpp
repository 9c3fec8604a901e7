/*
 * Shows the frame rate and an optional detail line in a small pill that sits in one of four
 * corners and keeps clear of given widgets. The setters store a value and update the text or the
 * corner. On each tick ComputeCornerOffset works out the distance from the corner, and ApplyCorner
 * turns it into alignment and padding of the pill's slot. Distances are measured inward from the
 * chosen corner, so the same arithmetic serves all four.
 */
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"

#include "Components/Border.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Layout/Geometry.h"
#include "Widgets/SWidget.h"

namespace VornicFpsCounterLayout
{
	// BaseOffset is the least distance from the edges, and Gap is the distance kept from an
	// obstacle. Both are in the widget's local units.
	constexpr double BaseOffset = 14.0;
	constexpr double Gap = 10.0;

	bool IsRight(EVornicFpsCorner Corner) { return Corner == EVornicFpsCorner::TopRight || Corner == EVornicFpsCorner::BottomRight; }
	bool IsBottom(EVornicFpsCorner Corner) { return Corner == EVornicFpsCorner::BottomRight || Corner == EVornicFpsCorner::BottomLeft; }

	// An obstacle in corner space: x from the corner's vertical edge inward, y from its horizontal edge.
	struct FBox2
	{
		double X0, Y0, X1, Y1;
	};
}

void UVornicSceneUIFpsCounter::BuildLayout()
{
	UOverlay* Root = NewWidget<UOverlay>(TEXT("FpsCounterRoot"));
	UBorder* Border = NewPaddedRoundedBorder(FLinearColor(0.f, 0.f, 0.f, 0.45f), 8.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 4.f, 10.f, 4.f),
		TEXT("FpsCounterPill"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("FpsCounterBox"));
	FpsText = NewMonoText(FString(), 15.f, FVornicNewPortalStyle::Accent(), TEXT("FpsCounterValue"));
	DetailText = NewMonoText(FString(), 9.f, FLinearColor(0.85f, 0.85f, 0.85f, 1.f), TEXT("FpsCounterDetail"));
	// Checked before anything is linked. On failure the tree gets no root here, and without a root
	// NativeTick does nothing.
	if (!Root || !Border || !Column || !FpsText || !DetailText)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Pill = Border;
	Root->AddChild(Border);
	Border->SetContent(Column);
	Column->AddChild(FpsText);
	Column->AddChild(DetailText);
	// An empty detail line takes no room in the pill until SetDetail gives it text.
	DetailText->SetVisibility(ESlateVisibility::Collapsed);
	SetVisibility(ESlateVisibility::HitTestInvisible);
	// Writes the starting value, since SetFps skips a number equal to the stored one once there is
	// text.
	ApplyText();
	ApplyCorner();
}

TSharedRef<SWidget> UVornicSceneUIFpsCounter::RebuildWidget()
{
	// The figures read left to right in every language.
	FlowDirectionPreference = EFlowDirectionPreference::LeftToRight;
	return Super::RebuildWidget();
}

void UVornicSceneUIFpsCounter::ApplyText()
{
	if (FpsText)
	{
		FpsText->SetText(FText::FromString(FString::Printf(TEXT("%d FPS"), Fps)));
		++TextUpdates;
	}
}

void UVornicSceneUIFpsCounter::ApplyCorner()
{
	using namespace VornicFpsCounterLayout;
	UOverlaySlot* PillSlot = Pill ? Cast<UOverlaySlot>(Pill->Slot) : nullptr;
	// Before the layout exists there is no slot. The corner stays stored, and BuildLayout applies
	// it at its end.
	if (!PillSlot)
	{
		return;
	}
	const bool bRight = IsRight(Corner);
	const bool bBottom = IsBottom(Corner);
	PillSlot->SetHorizontalAlignment(bRight ? HAlign_Right : HAlign_Left);
	PillSlot->SetVerticalAlignment(bBottom ? VAlign_Bottom : VAlign_Top);
	// Both lines lean to the screen edge, so that lines of different length line up on that side.
	for (UTextBlock* Line : {FpsText, DetailText})
	{
		if (!Line)
		{
			continue;
		}
		Line->SetJustification(bRight ? ETextJustify::Right : ETextJustify::Left);
		if (UVerticalBoxSlot* LineSlot = Cast<UVerticalBoxSlot>(Line->Slot))
		{
			LineSlot->SetHorizontalAlignment(bRight ? HAlign_Right : HAlign_Left);
		}
	}
	const float X = float(CornerOffset.X);
	const float Y = float(CornerOffset.Y);
	// Padding goes just on the two sides that meet in the corner. BottomRight with an offset of
	// (14, 60) gives right 14, bottom 60, and 0 for left and top.
	PillSlot->SetPadding(FMargin(bRight ? 0.f : X, bBottom ? 0.f : Y, bRight ? X : 0.f, bBottom ? Y : 0.f));
}

void UVornicSceneUIFpsCounter::SetFps(int32 Value)
{
	EnsureLayoutBuilt();
	// Negative input is shown as zero, so -5 reads "0 FPS".
	const int32 Shown = FMath::Max(Value, 0);
	if (Shown != Fps || !FpsText || FpsText->GetText().IsEmpty())
	{
		Fps = Shown;
		ApplyText();
	}
}

FString UVornicSceneUIFpsCounter::GetDetail() const
{
	return DetailText ? DetailText->GetText().ToString() : FString();
}

void UVornicSceneUIFpsCounter::SetDetail(const FString& Detail)
{
	EnsureLayoutBuilt();
	if (!DetailText || DetailText->GetText().ToString().Equals(Detail, ESearchCase::IgnoreCase))
	{
		return;
	}
	DetailText->SetText(FText::FromString(Detail));
	DetailText->SetVisibility(Detail.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	++TextUpdates;
}

void UVornicSceneUIFpsCounter::SetCorner(EVornicFpsCorner InCorner)
{
	if (InCorner == Corner)
	{
		return;
	}
	// CornerOffset still belongs to the old corner here. The next tick computes the one for the
	// new corner.
	Corner = InCorner;
	ApplyCorner();
}

// Replaces the former list. The widgets are held weakly, so the list doesn't keep them alive, and
// dead ones are skipped when the offset is computed.
void UVornicSceneUIFpsCounter::SetAvoidWidgets(const TArray<UWidget*>& Widgets)
{
	AvoidWidgets.Reset();
	for (UWidget* Widget : Widgets)
	{
		if (Widget)
		{
			AvoidWidgets.Add(Widget);
		}
	}
}

void UVornicSceneUIFpsCounter::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (!WidgetTree || !WidgetTree->RootWidget)
	{
		return;
	}
	// Cached geometry comes from an earlier layout pass, so the pill follows a moving obstacle
	// with a slight delay.
	const FVector2D Offset = ComputeCornerOffset(WidgetTree->RootWidget->GetCachedGeometry());
	// Small changes are ignored to avoid a new layout on every tick: from 14 to 14.4 nothing
	// happens, from 14 to 15 the pill moves.
	if (FMath::Abs(Offset.X - CornerOffset.X) > 0.5 || FMath::Abs(Offset.Y - CornerOffset.Y) > 0.5)
	{
		CornerOffset = Offset;
		ApplyCorner();
	}
}

// Returns how far the pill should stand from its corner, sideways in X and up or down in Y. It
// changes no state; NativeTick decides whether to apply the result.
FVector2D UVornicSceneUIFpsCounter::ComputeCornerOffset(const FGeometry& Geometry) const
{
	using namespace VornicFpsCounterLayout;
	const bool bRight = IsRight(Corner);
	const bool bBottom = IsBottom(Corner);
	const double Scale = Geometry.Scale;
	FVector2D Base(BaseOffset, BaseOffset);
	if (FSlateApplication::IsInitialized() && Scale > 1e-4)
	{
		FMargin Safe;
		FSlateApplication::Get().GetSafeZoneSize(Safe, FVector2D::ZeroVector);
		const double Horizontal = bRight ? Safe.Right : Safe.Left;
		const double Vertical = bBottom ? Safe.Bottom : Safe.Top;
		// The safe zone is divided by the scale to get local units. An inset of 60 at scale 2
		// gives 60 / 2 + 14 = 44.
		Base = FVector2D(FMath::Max(0.0, Horizontal) / Scale + BaseOffset, FMath::Max(0.0, Vertical) / Scale + BaseOffset);
	}
	const FVector2D Size = Geometry.GetLocalSize();
	const FVector2D PillSize = Pill ? Pill->GetDesiredSize() : FVector2D::ZeroVector;
	// With nothing to avoid, or before the first layout has given sizes, the plain offset is the
	// answer.
	if (AvoidWidgets.IsEmpty() || Size.X <= 0.0 || Size.Y <= 0.0 || PillSize.X <= 0.0)
	{
		return Base;
	}

	// The chrome's boxes in this widget's space, then in corner space.
	const FSlateRenderTransform ToLocal = Geometry.GetAccumulatedRenderTransform().Inverse();
	TArray<FBox2, TInlineAllocator<16>> Obstacles;
	for (const TWeakObjectPtr<UWidget>& Weak : AvoidWidgets)
	{
		const UWidget* Widget = Weak.Get();
		if (!Widget || !Widget->IsVisible() || Widget->GetRenderOpacity() < 0.05f)
		{
			continue;
		}
		const FSlateRect Bounds = Widget->GetCachedGeometry().GetRenderBoundingRect();
		const FVector2D A = ToLocal.TransformPoint(FVector2D(Bounds.Left, Bounds.Top));
		const FVector2D B = ToLocal.TransformPoint(FVector2D(Bounds.Right, Bounds.Bottom));
		// Min and max put the edges back in order should the transform mirror them.
		const double Left = FMath::Min(A.X, B.X);
		const double Right = FMath::Max(A.X, B.X);
		const double Top = FMath::Min(A.Y, B.Y);
		const double Bottom = FMath::Max(A.Y, B.Y);
		// Widgets under one unit in either direction, such as those not laid out yet, don't count
		// as obstacles.
		if (Right - Left < 1.0 || Bottom - Top < 1.0)
		{
			continue;
		}
		FBox2 Box;
		// For a right corner the distances run from the right edge: in a width of 1000, a widget
		// from 900 to 980 becomes 20 to 100.
		Box.X0 = bRight ? Size.X - Right : Left;
		Box.X1 = bRight ? Size.X - Left : Right;
		Box.Y0 = bBottom ? Size.Y - Bottom : Top;
		Box.Y1 = bBottom ? Size.Y - Top : Bottom;
		Obstacles.Add(Box);
	}

	// Below (or above) the wide bars first, then clear of whatever still overlaps sideways.
	double Y = Base.Y;
	for (const FBox2& Box : Obstacles)
	{
		// A bar at least half as wide as the view is passed vertically. With Y at 14, a pill 30
		// high and a bar from 0 to 48, 0 is less than 44, so Y becomes 58.
		if (Box.X1 - Box.X0 >= 0.5 * Size.X && Box.Y0 < Y + PillSize.Y)
		{
			Y = FMath::Max(Y, Box.Y1 + Gap);
		}
	}
	double X = Base.X;
	// Stepping past one box can run into another that was already tested, so the boxes are gone
	// through again until nothing moves. X grows with each step, and the number of passes is
	// capped by the number of boxes.
	for (int32 Pass = 0; Pass < Obstacles.Num(); ++Pass)
	{
		bool bMoved = false;
		for (const FBox2& Box : Obstacles)
		{
			const bool bOverlapX = Box.X0 < X + PillSize.X && X < Box.X1;
			const bool bOverlapY = Box.Y0 < Y + PillSize.Y && Y < Box.Y1;
			if (bOverlapX && bOverlapY)
			{
				X = Box.X1 + Gap;
				bMoved = true;
			}
		}
		if (!bMoved)
		{
			break;
		}
	}
	// Keeps the pill inside the view, even if it then still covers an obstacle. Most is at least
	// Base, so a pill larger than the view stays at Base and the clamp range remains valid.
	const FVector2D Most(FMath::Max(Base.X, Size.X - PillSize.X), FMath::Max(Base.Y, Size.Y - PillSize.Y));
	return FVector2D(FMath::Clamp(X, Base.X, Most.X), FMath::Clamp(Y, Base.Y, Most.Y));
}
